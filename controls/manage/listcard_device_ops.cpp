/*
 * Carries out the card-list work on the devices ticked in the device tree: sending the local list,
 * reading lists and counts back, clearing, deleting a card and setting the capacity. Entries
 * travel through the one NameListArray of the server wrappers, which the download fills and the
 * read-back empties into a grid, so the two must not overlap; downloading_ and reading_ keep them
 * apart. Dialogs, progress and event processing can destroy the control in the middle of an
 * operation. Operations that can meet this hold their own reference to Link and test its guard
 * before touching members or widgets again.
 */
#include "manage/listcard_device_ops.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/result_codes.h"
#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"

namespace qv::controls {
namespace {

// Entries gathered for one DownLoadNameList call: a list of 20 goes out as 8, 8 and 4.
constexpr int32_t kBatchSize = 8;
// Counts the first attempt too, so a batch is sent at most three times.
constexpr int kTries = 3;
// The server's communication failures: a batch answered with one of them is sent again.
constexpr int32_t kCommFailure = 7;
// Also the starting value in SendBatch, which gets its loop to run the first time.
constexpr int32_t kNetTimeout = 10060;
// The device refused the entries' layout.
constexpr int32_t kListFormatWrong = 1010;
// The text DownloadTo shows with the timing has 1000 written into it, so the two have to change
// together.
constexpr int kTimingRecords = 1000;

// A call's code; a raised call counts as a failure that no retry mends.
int32_t CodeOf(const CallResult& call) { return call.raised() ? static_cast<int32_t>(kE_FAIL) : call.code(); }

QString Progress(int done, int total) { return QString::asprintf("%d/%d", done, total); }

}  // namespace

// The wrappers and the relay of the list events. A running operation holds a reference, so
// both outlive a control destroyed under them; the relay then asks the server to stop.
struct ListCardDeviceOps::Link final : IListControlEvents {
  Link(const ControlContext& context, QObject* owner, IListControlEvents* target)
      : guard(owner), target(target), ui(context.ui), server(context.server, this) {}

  void OnAfterDownLoad(int32_t max, int32_t position, bool& stop) override {
    // The target may let events through and lose the control during this call, which is why guard
    // is asked a second time below. After that point only members of Link may be used.
    if (guard) target->OnAfterDownLoad(max, position, stop);
    if (!guard) stop = true;
  }
  void OnReadNameList(int32_t max, int32_t position, bool& stop) override {
    if (guard) target->OnReadNameList(max, position, stop);
    if (!guard) stop = true;
  }

  QPointer<QObject> guard;
  // A plain pointer, so it is followed only while guard is still set.
  IListControlEvents* target;
  std::shared_ptr<IUiServices> ui;
  ServerWrappers server;
};

// Reads the device number from the row's first text: "12" gives 12, while blank or non-numeric
// text gives 0.
int32_t CaptionDevId(const QTreeWidgetItem* item) {
  bool ok = false;
  const int32_t id = item->text(kColId).toInt(&ok);
  return ok ? id : 0;
}

// Card and person data come from the row; the list type and the pass times come from the caller
// and so are the same for each entry of one device's download.
TNameList NameListOfRow(const DatasetModel& local, int row, int32_t list_type, const PassTimeTriple& pass_time) {
  TNameList e;
  e.ListType = list_type;
  e.CardNo = local.Text(row, QStringLiteral("CardNo"));
  e.EmpNo = local.Text(row, QStringLiteral("EmpNo"));
  e.Name = local.Text(row, QStringLiteral("Name"));
  e.CustomInfo1 = local.Text(row, QStringLiteral("CustomInfo1"));
  e.CustomInfo2 = local.Text(row, QStringLiteral("CustomInfo2"));
  e.CustomInfo3 = local.Text(row, QStringLiteral("CustomInfo3"));
  e.CustomInfo4 = local.Text(row, QStringLiteral("CustomInfo4"));
  e.Week = pass_time.week;
  e.BeginTime = pass_time.begin;
  e.EndTime = pass_time.end;
  e.Password = local.Text(row, QStringLiteral("Password"));
  e.Right = local.Int(row, QStringLiteral("Right"));
  return e;
}

// ---- Dialogs ------------------------------------------------------------------------------

TFDelListCard::TFDelListCard(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FDelListCard"));
  setWindowTitle(QStringLiteral("删除名单"));
  auto* form = new QFormLayout;
  card_no_ = new QLineEdit(this);
  card_no_->setObjectName(QStringLiteral("edCardNo"));
  card_no_->setMinimumWidth(160);
  form->addRow(QStringLiteral("卡号:"), card_no_);
  // Kept from the dialog's design; they play no part.
  for (const char* name : {"edEmpNo", "edEmpName"}) {
    auto* hidden = new QLineEdit(this);
    hidden->setObjectName(QString::fromLatin1(name));
    hidden->hide();
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  AddOkCancelButtons(*this, layout, QStringLiteral("确定删除"), QStringLiteral("取消"));
  // Ties the dialog to its size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TFInputBox::TFInputBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FInputBox"));
  setWindowTitle(QStringLiteral("请输入"));
  prompt_ = new QLabel(QStringLiteral("输入新的名单容量"), this);
  prompt_->setObjectName(QStringLiteral("lbPrompt"));
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("edValue"));
  // Five digit places, each may stay blank.
  edit_->setInputMask(QStringLiteral("00000; "));
  edit_->setMinimumWidth(200);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(edit_);
  AddOkCancelButtons(*this, layout, QStringLiteral("确定"), QStringLiteral("取消"));
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFInputBox::SetPrompt(const QString& prompt) { prompt_->setText(prompt); }

// A blank edit fails the conversion and comes back as nullopt, which keeps it apart from a typed
// 0. The five-place mask limits the value to 99999.
std::optional<int32_t> TFInputBox::Value() const {
  bool ok = false;
  const int32_t value = edit_->text().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// ---- The operations -----------------------------------------------------------------------

ListCardDeviceOps::ListCardDeviceOps(ControlFrame& control, IListControlEvents& progress, ListCardScreen screen)
    : screen_(std::move(screen)),
      link_(std::make_shared<Link>(control.context(), &control, &progress)) {}

ListCardDeviceOps::~ListCardDeviceOps() = default;

ServerWrappers& ListCardDeviceOps::server() { return link_->server; }

// The result is fixed at the call: a box ticked later does not join a loop already running over
// it. The tree keeps ownership of the items.
std::vector<QTreeWidgetItem*> ListCardDeviceOps::CheckedItems() const {
  std::vector<QTreeWidgetItem*> items;
  for (int i = 0; i < screen_.devices->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = screen_.devices->topLevelItem(i);
    if (item->checkState(kColId) == Qt::Checked) items.push_back(item);
  }
  return items;
}

// Gives -1 only for an empty list. Without a usable current row the first one is taken, so a
// caller can get row 0 although nothing is selected.
int ListCardDeviceOps::CurrentLocalRow() const {
  const int rows = screen_.local->rowCount();
  if (rows == 0) return -1;
  const int row = screen_.local_grid->currentIndex().row();
  return row >= 0 && row < rows ? row : 0;
}

// The Start button's enabled state is the stop flag: Download disables it and Stop enables it. Any
// code that enables Start while a download runs therefore ends that download.
bool ListCardDeviceOps::stop_requested() const { return screen_.start->isEnabled(); }

void ListCardDeviceOps::ShowProgress(int sent, int rows) {
  screen_.pb1->setValue(sent);
  screen_.label1->setText(Progress(sent, rows));
}

void ListCardDeviceOps::ShowCounts(QTreeWidgetItem* item, int32_t capacity, int32_t white, int32_t black) {
  item->setText(kColCapacity, QString::number(capacity));
  item->setText(kColWhite, QString::number(white));
  item->setText(kColBlack, QString::number(black));
}

// When the call fails, the row keeps the figures it had and the caller gets the code; a raised
// call comes back as kE_FAIL.
int32_t ListCardDeviceOps::ShowTotals(ServerWrappers& s, QTreeWidgetItem* item, int32_t dev_id) {
  int32_t value = 0, capacity = 0, white = 0, black = 0;
  const int32_t code = CodeOf(s.Data.ReadListCardTotal(dev_id, value, capacity, white, black));
  if (code == 0) ShowCounts(item, capacity, white, black);
  return code;
}

// Sends the local list to one ticked device after another, with the screen locked except for Stop.
// A device that is offline or refuses the list does not end the run; only a stop or the loss of
// the control does.
void ListCardDeviceOps::Download() {
  if (downloading_ || reading_) return;
  // This copy keeps the wrappers and the event relay alive if the control, and this object's link_
  // with it, goes away during the run.
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  downloading_ = true;
  // Must happen before the first DownloadTo: with Start still enabled, stop_requested would be
  // true and no row would be sent.
  screen_.start->setEnabled(false);
  screen_.stop->setEnabled(true);
  screen_.manage_group->setEnabled(false);
  // A read-back or a count read would work on the same name-list array mid-download.
  screen_.read->setEnabled(false);
  screen_.read_counts->setEnabled(false);
  screen_.local_grid->setUpdatesEnabled(false);
  for (QTreeWidgetItem* item : CheckedItems()) {
    link->server.List.ResetDownLoad();
    // The array also carries the read-back: what a read left in it is no part of the local list.
    link->server.NameListArray.Clear();
    const DeviceEnd end = DownloadTo(item, link);
    // Returns without restoring anything, because the buttons, the grid and downloading_ belong to
    // what has just been destroyed.
    if (end == DeviceEnd::kGone || !guard) return;
    // Leaves the loop instead of returning, so the controls below are enabled again after a stop.
    if (end == DeviceEnd::kStopped) break;
  }
  screen_.manage_group->setEnabled(true);
  screen_.read->setEnabled(true);
  screen_.read_counts->setEnabled(true);
  screen_.local_grid->setUpdatesEnabled(true);
  screen_.start->setEnabled(true);
  screen_.stop->setEnabled(false);
  downloading_ = false;
}

// Queues the local rows one by one, sends each full batch, then sends the remainder and writes the
// outcome to the device's row. With 20 rows, batches leave at sent 8 and 16, and the last 4 go
// after the loop. The caller must hold link for the whole call, as ui and s refer into it.
ListCardDeviceOps::DeviceEnd ListCardDeviceOps::DownloadTo(QTreeWidgetItem* item, const std::shared_ptr<Link>& link) {
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  const DatasetModel& local = *screen_.local;
  const int rows = local.rowCount();
  screen_.pb1->setRange(0, rows);
  screen_.pb1->setValue(0);
  QDateTime started = ui.Now();
  const int32_t dev_id = CaptionDevId(item);
  screen_.label1->setText(Progress(0, rows));

  int32_t value1 = 0, value2 = 0;
  QByteArray data;
  // The connection is tested before any row is queued. A device that does not answer costs one
  // message, and kDone lets the run go on to the next one.
  if (CodeOf(s.Data.CheckConnect(dev_id, value1, data, value2)) != 0) {
    ShowMsg(ui, QString::fromUtf8(kStatusOffline), QStringLiteral("OK"));
    if (!guard) return DeviceEnd::kGone;
    screen_.local_grid->setUpdatesEnabled(true);
    return DeviceEnd::kDone;
  }

  // List type and pass times are read once, so a change made on the screen during the loop does
  // not mix two settings within one device's list.
  const int32_t list_type = screen_.list_type->currentIndex();
  const PassTimeTriple pass_time = screen_.pass_time();
  int row = 0;
  int batch = 0;
  int sent = 0;
  int32_t failure = 0;
  // The list is at its end when the row is past its last one: the user may delete rows while
  // the loop lets events through. The loop neither sleeps nor repaints the progress per record:
  // both cost more than sending the records (the progress moves per batch, as the name-list
  // manager's does).
  while (row < local.rowCount() && !stop_requested()) {
    ui.ProcessEvents();
    if (!guard) return DeviceEnd::kGone;
    // The loop condition was tested before the events ran. At row 9 of 10, deleting a row in
    // between leaves 9 rows, and reading row 9 would go past the end.
    if (row >= local.rowCount()) break;
    s.NameListArray.Add(NameListOfRow(local, row, list_type, pass_time));
    // The array and the counter are reset together whether or not the batch went through, so after
    // a failure nothing is left for the remainder step to send.
    if (++batch == kBatchSize) {
      failure = SendBatch(s, dev_id, batch);
      s.NameListArray.Clear();
      batch = 0;
    }
    // Counts rows queued, not rows sent; the two agree whenever batch is 0, which is when the
    // progress is shown.
    ++sent;
    if (sent % kTimingRecords == 0) {
      const QDateTime now = ui.Now();
      screen_.label3->setText(
          QString::asprintf("每下载1000条耗时%.2f秒", static_cast<double>(started.msecsTo(now)) / 1000.0));
      // Restarts the clock, so each figure covers the last 1000 rows and not the whole run.
      started = now;
    }
    if (batch == 0) ShowProgress(sent, rows);
    if (failure != 0) break;
    ++row;
  }
  // A stop ends the run; the list of this device counts as cut short when rows were left.
  const bool stopped = stop_requested();
  // A stop that arrives after the last row was queued does not count as cut short: with 20 of 20
  // the status still says downloaded.
  const bool cut_short = stopped && sent < rows;
  // Also runs after a stop: stopped at 11 rows, 8 have gone out and the 3 waiting are sent here,
  // so the number shown matches what was handed over.
  if (failure == 0 && batch > 0) {
    failure = SendBatch(s, dev_id, batch);
    s.NameListArray.Clear();
  }
  ShowProgress(sent, rows);
  QString status;
  // A failure takes precedence over a stop, so a list that was refused is not reported as merely
  // stopped.
  if (failure == kListFormatWrong)
    status = QString::fromUtf8(kStatusBadFormat);
  else if (failure != 0)
    status = QString::fromUtf8(kStatusDownloadFailed);
  else if (cut_short)
    status = QString::fromUtf8(kStatusStopped);
  else
    status = QString::fromUtf8(kStatusDownloaded);
  item->setText(kColStatus, status);
  // A card number the device's card field cannot hold: the batch was refused whole.
  if (failure == kCardNumberError) {
    ShowMsg(ui, QString::asprintf(kCardTooWide, dev_id), QStringLiteral("ERR"));
    if (!guard) return DeviceEnd::kGone;
  }
  // Read after a failure or a stop too, because earlier batches may already have changed what the
  // device holds.
  ShowTotals(s, item, dev_id);
  return stopped ? DeviceEnd::kStopped : DeviceEnd::kDone;
}

// Sends what is in the array and repeats only on the two communication codes. Answers of 7, 10060
// and 0 make three calls, two signalled failures and a success; a 1010 returns after the first
// call, since sending the same entries again would not change their layout.
int32_t ListCardDeviceOps::SendBatch(ServerWrappers& s, int32_t dev_id, int32_t count) {
  IUiServices& ui = *link_->ui;
  int32_t result = kNetTimeout;
  for (int tries = 0; tries < kTries && (result == kNetTimeout || result == kCommFailure);) {
    // The array stays filled between attempts, so each one sends the same entries; the caller
    // empties it afterwards.
    result = CodeOf(s.List.DownLoadNameList(dev_id, count, &s.NameListArray));
    if (result == 0) break;
    BeepResult(ui, result);
    ++tries;
  }
  return result;
}

// Only sets the flag that stop_requested reads. A batch being sent is not interrupted; the
// download loop notices at its next turn and still sends the rows it has queued.
void ListCardDeviceOps::Stop() {
  screen_.start->setEnabled(true);
  screen_.stop->setEnabled(false);
}

// Fetches the list of each ticked device into the array and copies it to the read-back grid. The
// grid's rows are cleared for each device, so those left at the end come from the last one ticked.
void ListCardDeviceOps::ReadBack() {
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  ServerWrappers& s = link->server;
  if (downloading_ || reading_) return;
  screen_.pages->setCurrentIndex(1);
  screen_.read_back_grid->setUpdatesEnabled(false);
  // The progress lets events through while the server holds the device's link: another device
  // action started from there would wait on that link for ever.
  reading_ = true;
  SetDeviceActionsEnabled(false);
  for (QTreeWidgetItem* item : CheckedItems()) {
    screen_.read_back->Clear();
    s.NameListArray.Clear();
    s.List.ReadDeviceListCard(CaptionDevId(item), &s.NameListArray);
    // Progress events during the read may have destroyed the control; screen_ and reading_ are
    // then gone and must not be reset.
    if (!guard) return;
    int32_t count = 0;
    // If the count cannot be had, it is taken as 0 and the device adds no rows.
    if (!s.NameListArray.Count(count).ok()) count = 0;
    for (int32_t i = 0; i < count; ++i) {
      TNameList e;
      // An entry that cannot be fetched is passed over before Append, so it leaves no blank row.
      if (!s.NameListArray.GetItem(i, e).ok()) continue;
      DatasetModel& set = *screen_.read_back;
      const int row = set.Append();
      set.Set(row, QStringLiteral("ListType"), e.ListType);
      set.Set(row, QStringLiteral("CardNo"), e.CardNo);
      set.Set(row, QStringLiteral("EmpNo"), e.EmpNo);
      set.Set(row, QStringLiteral("Name"), e.Name);
      set.Set(row, QStringLiteral("Dev_id"), e.Dev_id);
    }
  }
  SetDeviceActionsEnabled(true);
  reading_ = false;
  screen_.read_back_grid->setUpdatesEnabled(true);
}

// Start is one of these, and its state doubles as the stop flag, so passing true during a download
// would end it. ReadBack avoids that by returning early while downloading_ is set.
void ListCardDeviceOps::SetDeviceActionsEnabled(bool enabled) {
  screen_.start->setEnabled(enabled);
  screen_.read->setEnabled(enabled);
  screen_.read_counts->setEnabled(enabled);
  screen_.manage_group->setEnabled(enabled);
}

void ListCardDeviceOps::ReadProgress(int32_t max, int32_t position) {
  screen_.pb2->setMinimum(1);
  screen_.pb2->setMaximum(max);
  screen_.pb2->setValue(position);
  // Has to stay the last statement: the events may destroy the control, and nothing of this object
  // is used after it.
  link_->ui->ProcessEvents();
}

// Takes the first selected row and then the ticked ones, so counts can be read without ticking
// anything. The device number comes from record_id here, not from the row's caption.
void ListCardDeviceOps::ReadCounts() {
  const std::shared_ptr<Link> link = link_;
  IUiServices& ui = *link->ui;
  std::vector<QTreeWidgetItem*> items;
  const QList<QTreeWidgetItem*> selected = screen_.devices->selectedItems();
  if (!selected.isEmpty()) items.push_back(selected.first());
  for (QTreeWidgetItem* item : CheckedItems()) items.push_back(item);
  for (QTreeWidgetItem* item : items) BeepResult(ui, ShowTotals(link->server, item, screen_.record_id(item)));
}

void ListCardDeviceOps::Clear(ClearKind kind) {
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  QString devices;
  // Builds the list for the question, such as "机号[3],机号[5],", so that one answer covers the ticked
  // devices together.
  for (QTreeWidgetItem* item : CheckedItems()) devices += QString::asprintf("机号[%d],", CaptionDevId(item));
  const bool yes = ShowMsg(ui, QStringLiteral("确定清空%1的名单?").arg(devices), QStringLiteral("YN"));
  if (!guard) return;
  if (yes) {
    // The ticked rows are fetched again after the question, as item pointers from before it may no
    // longer be valid.
    for (QTreeWidgetItem* item : CheckedItems()) {
      const int32_t dev_id = CaptionDevId(item);
      CallResult call;
      switch (kind) {
        case ClearKind::kAll: call = s.List.ClearAllNamelist(dev_id); break;
        case ClearKind::kWhite: call = s.List.DeleteAllAllowedCard(dev_id); break;
        case ClearKind::kBlack: call = s.List.DeleteAllBlackCard(dev_id); break;
      }
      // A device's failure is signalled, and the loop carries on with the next one.
      BeepResult(ui, CodeOf(call));
      ShowTotals(s, item, dev_id);
    }
  }
  // Reached after either answer; only the loss of the control skips it.
  screen_.write_list_file();
}

void ListCardDeviceOps::DeleteCard() {
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  // The dialogs have no owner window: a host closing the control while one is up must not take
  // the dialog with it.
  TFDelListCard dialog(nullptr);
  const int current = CurrentLocalRow();
  // Offers the current row's card number as a suggestion; the user may type another one.
  if (current >= 0) dialog.cardNo()->setText(screen_.local->Text(current, QStringLiteral("CardNo")));
  const bool confirmed = ui.ExecDialog(dialog) == QDialog::Accepted;
  // guard comes first because screen_ is used right below. The dialog is a local without a parent,
  // so its text can still be read.
  if (!guard || !confirmed) return;
  const QString card_no = dialog.cardNo()->text();
  // Black-list cards have their own delete; the white lists (attendance, door, both) are the
  // device's allowed cards.
  const bool black = screen_.list_type->currentIndex() == 0;
  for (QTreeWidgetItem* item : CheckedItems()) {
    const int32_t dev_id = CaptionDevId(item);
    const CallResult call = black ? s.List.DeleteBlackCard(dev_id, card_no) : s.List.DeleteAllowedCard(dev_id, card_no);
    BeepResult(ui, CodeOf(call));
    int32_t value = 0, capacity = 0, white = 0, black_count = 0;
    // The counts are read again after the delete whatever its result; if that read fails, the row
    // keeps its old figures.
    if (CodeOf(s.List.ReadListCardCount(dev_id, value, capacity, white, black_count)) == 0)
      ShowCounts(item, capacity, white, black_count);
  }
  // The local row goes too when it holds that card.
  const int row = CurrentLocalRow();
  // The row is looked up afresh and compared with the number from the dialog. If the user typed a
  // card other than the current row's, the local list stays as it is.
  if (row >= 0 && screen_.local->Text(row, QStringLiteral("CardNo")) == card_no) screen_.local->Remove(row);
}

// Treats each ticked device in turn: read its counts, ask for a capacity, check the conditions,
// then set it. Unreadable counts or a cancelled dialog skip that device only, while a failed check
// ends the whole run, so devices further down are not asked about.
void ListCardDeviceOps::SetCapacity() {
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  for (QTreeWidgetItem* item : CheckedItems()) {
    const int32_t dev_id = CaptionDevId(item);
    int32_t value = 0, capacity = 0, white = 0, black = 0;
    if (CodeOf(s.List.ReadListCardCount(dev_id, value, capacity, white, black)) != 0) continue;
    ShowCounts(item, capacity, white, black);

    TFInputBox input(nullptr);
    input.SetPrompt(QStringLiteral("设置名单容量(条)"));
    // Starts from the present capacity, so confirming without typing asks for the same value
    // again.
    input.edit()->setText(QString::number(capacity));
    const bool confirmed = ui.ExecDialog(input) == QDialog::Accepted;
    if (!guard) return;
    if (!confirmed) continue;
    // A blank edit is no capacity: sending 0 would take the device's whole list space away.
    const std::optional<int32_t> typed = input.Value();
    if (!typed) {
      ShowMsg(ui, QString::fromUtf8(kCapacityNotANumber), QStringLiteral("ERR"));
      return;
    }
    int32_t wanted = *typed;

    int32_t records = 0, uncollected = 0;
    // Asked after the dialog, so that records which came in while it was open are counted too.
    if (CodeOf(s.Data.ReadRecordCount(dev_id, records, uncollected)) != 0) {
      item->setText(kColStatus, QString::fromUtf8(kStatusOffline));
      return;
    }
    if (uncollected > 0) {
      ShowMsg(ui, QStringLiteral("设置名单容前必须先采集完数据."), QStringLiteral("ERR"));
      return;
    }
    // Uses the counts read at the top of this turn; one entry of either kind is enough to refuse
    // the change.
    if (white > 0 || black > 0) {
      ShowMsg(ui, QStringLiteral("设置名单容前必须先清空名单"), QStringLiteral("ERR"));
      return;
    }
    const int32_t code = BeepResult(ui, CodeOf(s.List.SetListCardMaxCount(dev_id, wanted)));
    if (code == 0) {
      // Shows the value that was asked for once the device has accepted it; the capacity is not
      // read back.
      item->setText(kColCapacity, QString::number(wanted));
      item->setText(kColStatus, QString::fromUtf8(kStatusCapacitySet));
    } else {
      item->setText(kColStatus, QString::fromUtf8(kStatusCapacityFailed));
    }
  }
}

}  // namespace qv::controls
