/*
 * Carries name lists between the control's database and the devices, and runs the counting,
 * clearing, deleting and capacity requests. Download hands the checked devices one by one to
 * SendTo, which turns rows into lines and passes them on in batches through SendBatch and
 * SendLines. ReadBack goes the other way: ReadDevice gathers pages and stores them with a single
 * replace. The operations share the control's tree items, actions and progress bar, plus a Link
 * copied at their start. Events run inside the loops and dialogs, so the control, its items and
 * this object may be gone afterwards; the guard tells.
 */
#include "manage/namelist_device_ops.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "common/result_codes.h"
#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"
#include "manage/fnamelistmgr.h"
#include "manage/namelist_line.h"
#include "text/exact_decimal.h"

namespace qv::controls {
namespace {

// The most lines in one download call. The last batch may be shorter: 20 sendable entries go as 8,
// 8 and 4.
constexpr int kBatchLines = 8;
// Both the number of lines asked for per page and the most an answer may claim before ReadDevice
// takes it as failed.
constexpr int32_t kPageLines = 16;
constexpr int kTimingEntries = 1000;

// A raised call has no code of its own; mapping it to a failure code keeps it from passing the
// comparisons with 0.
int32_t CodeOf(const CallResult& call) { return call.raised() ? static_cast<int32_t>(kE_FAIL) : call.code(); }

// The list counts of ReadDeviceNameListCount; a key the text lacks is empty.
struct NameListCounts {
  std::optional<int32_t> max_total, white, black, remain, charge;
};

// asprintf does not check its arguments, so the text must hold exactly one %d. Texts with more
// values call asprintf directly.
QString Format(const char* text, int32_t dev_id) { return QString::asprintf(text, dev_id); }

}  // namespace

// ---- Dialogs ------------------------------------------------------------------------------

TFDelNameList::TFDelNameList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FDelNameList"));
  setWindowTitle(QStringLiteral("删除名单"));
  auto* form = new QFormLayout;
  card_no_ = new QLineEdit(this);
  card_no_->setObjectName(QStringLiteral("edCardNo"));
  card_no_->setMinimumWidth(180);
  form->addRow(QStringLiteral("卡号:"), card_no_);
  // Kept from the dialog's design; it plays no part.
  auto* times_label = new QLabel(QStringLiteral("黑名单次数:"), this);
  auto* times = new QSpinBox(this);
  times->setObjectName(QStringLiteral("edBlacktimes"));
  times_label->hide();
  times->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  AddOkCancelButtons(*this, layout, QStringLiteral("确定"), QStringLiteral("取消"));
  // The layout holds the dialog at its size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TFSetMaxCount::TFSetMaxCount(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FSetMaxCount"));
  setWindowTitle(QStringLiteral("设置名单容量"));
  auto* label = new QLabel(QStringLiteral("输入新的名单容量"), this);
  label->setObjectName(QStringLiteral("Label1"));
  max_count_ = new QSpinBox(this);
  max_count_->setObjectName(QStringLiteral("edMaxCount"));
  // A QSpinBox starts with the range 0 to 99 and setValue clamps to it; without this line a
  // capacity of 5000 would be preset as 99.
  max_count_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  max_count_->setMinimumWidth(200);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(max_count_);
  AddOkCancelButtons(*this, layout, QStringLiteral("确定"), QStringLiteral("取消"));
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// ---- The operations -----------------------------------------------------------------------

NameListDeviceOps::NameListDeviceOps(TFNameListMgr& control)
    : control_(control), link_(std::make_shared<Link>(control.context(), &control)) {}

NameListDeviceOps::~NameListDeviceOps() = default;

std::optional<int32_t> NameListDeviceOps::DeleteListType(int page, const std::optional<NameListEntry>& download_row) {
  if (page == TFNameListMgr::kAllPage) {
    // An empty type column must end here: Int gives 0 for it, which is kListBlack, and the delete
    // would then name the black list.
    if (!download_row || !(*download_row)[NameListField::kListType].isValid()) return std::nullopt;
    return download_row->Int(NameListField::kListType);
  }
  return PageListType(page);
}

// The stop action's enabled state is itself the stop flag: Download enables the action, Stop
// disables it, and no other variable records the request.
bool NameListDeviceOps::stop_requested() const { return !control_.Action(QStringLiteral("ActStopDownLoad"))->isEnabled(); }

void NameListDeviceOps::Log(const QString& line) { control_.Log(line); }

// Walks the device items once, so an item that is both selected and checked is returned a single
// time.
std::vector<QTreeWidgetItem*> NameListDeviceOps::SelectedOrChecked() const {
  std::vector<QTreeWidgetItem*> items;
  QTreeWidgetItem* selected = control_.SelectedDevice();
  for (QTreeWidgetItem* item : control_.DeviceItems())
    if (item == selected || item->checkState(TFNameListMgr::kColDevId) == Qt::Checked) items.push_back(item);
  return items;
}

// Gives nullopt both for a failed call and for an absent key. A key that is there with no text
// gives an empty string, which callers can tell apart.
std::optional<QString> NameListDeviceOps::LineValue(ServerWrappers& s, const QString& line, const QString& key) {
  QString value;
  bool present = false;
  if (!s.Data.GetLineValue(line, key, value, present).ok() || !present) return std::nullopt;
  return value;
}

// ---- Download -----------------------------------------------------------------------------

void NameListDeviceOps::Download() {
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  QAction* start = control_.Action(QStringLiteral("ActStartDownLoad"));
  QAction* stop = control_.Action(QStringLiteral("ActStopDownLoad"));
  QWidget* manage = control_.findChild<QWidget*>(QStringLiteral("GroupBox2"));
  // SendTo lets events through, so this method can be called again from inside its own loop; while
  // the start action is disabled such a call ends here.
  if (!start->isEnabled()) return;
  control_.ShowDownloadView();
  // This also clears an earlier stop request, so it has to come before the first SendTo, which
  // would otherwise end at row 0.
  stop->setEnabled(true);
  start->setEnabled(false);
  manage->setEnabled(false);
  for (QTreeWidgetItem* item : control_.CheckedDevices()) {
    const int32_t dev_id = TFNameListMgr::DeviceIdOf(item);
    const QDateTime began = ui.Now();
    const SendEnd end = SendTo(link, item);
    // Comes before any further use of the control or the item, as both may have been destroyed
    // during the send.
    if (end.gone || !guard) return;
    BeepResult(ui, end.result);
    switch (end.result) {
      case kNameListCommFailure:
      case kNameListNetTimeout: Log(Format(kLogCommFailed, dev_id)); break;
      case kNameListFormatWrong: Log(Format(kLogBadFormat, dev_id)); break;
      case kNameListSpaceFull: Log(Format(kLogListFull, dev_id)); break;
      case kNameListCardTooWide: Log(Format(kLogCardTooWide, dev_id)); break;
      case 0: break;
      default: Log(QString::asprintf(kLogDownloadFailed, dev_id, end.result)); break;
    }
    const auto seconds = static_cast<int>(began.secsTo(ui.Now()));
    // Written after a failure line too, with the entries stored before the failure. A failed
    // device does not end the loop; the next one is still served.
    Log(QString::asprintf(kLogDownloaded, dev_id, end.sent, seconds));
  }
  manage->setEnabled(true);
  stop->setEnabled(false);
  start->setEnabled(true);
}

int32_t NameListDeviceOps::SendLines(ServerWrappers& s, int32_t dev_id, const QStringList& lines) {
  const auto count = static_cast<int32_t>(lines.size());
  return CodeOf(s.List.DownLoadNameListByString(dev_id, count, JoinNameListLines(lines)));
}

// Returns 0 when refused entries were merely logged. For a batch of 8 with one bad entry, the
// whole call is refused, 8 single calls follow, `sent` grows by 7 and the download goes on.
int32_t NameListDeviceOps::SendBatch(ServerWrappers& s, int32_t dev_id, PendingBatch& pending, int& sent) {
  const qsizetype count = pending.lines.size();
  int32_t code = SendLines(s, dev_id, pending.lines);
  if (code == 0) {
    sent += static_cast<int>(count);
  } else if (code == kBadParameter) {
    // The device API refuses a whole batch for one entry the device's list format cannot hold:
    // the entries go again one by one, and only those refused again stay behind.
    code = 0;
    // Any code other than 0 and kBadParameter ends the retry. Entries accepted up to then stay
    // counted in `sent`; the rest of the batch is not tried.
    for (qsizetype i = 0; i < count && code == 0; ++i) {
      // A batch of one has just been refused on its own, so that answer is used again instead of
      // sending the same line twice.
      const int32_t one = count == 1 ? kBadParameter : SendLines(s, dev_id, {pending.lines[i]});
      if (one == kBadParameter)
        Log(RefusedEntryText(dev_id, *pending.entries[static_cast<size_t>(i)]));
      else if (one == 0)
        ++sent;
      else
        code = one;
    }
  }
  // Both lists are emptied together whatever the result, since entries[i] must stay the source of
  // lines[i].
  pending.lines.clear();
  pending.entries.clear();
  return code;
}

void NameListDeviceOps::ShowSent(IUiServices& ui, int before, int sent, int rows, QDateTime& noted) {
  control_.Label1()->setText(QString::asprintf("当前下载%d/%d", sent, rows));
  // Entries skipped on the way move the counts off multiples of 8: the label changes when a
  // thousand is passed.
  if (sent / kTimingEntries > before / kTimingEntries) {
    // Integer division finds the crossing: going from 998 to 1005 changes 0 to 1, while 1005 to
    // 1013 stays at 1. The time shown runs from the previous crossing, or from the device's start
    // for the first.
    const QDateTime now = ui.Now();
    const std::string seconds = text::FormatDecimalFixed(noted.msecsTo(now), 3, 2);
    control_.Label3()->setText(QStringLiteral("每下载1000条耗时%1秒").arg(QString::fromStdString(seconds)));
    noted = now;
  }
  // Only stored entries count, so the bar stops short of its maximum when rows were skipped or
  // refused.
  control_.PB1()->setValue(sent);
}

NameListDeviceOps::SendEnd NameListDeviceOps::SendTo(const std::shared_ptr<Link>& link, QTreeWidgetItem* item) {
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  const int32_t dev_id = TFNameListMgr::DeviceIdOf(item);
  // The rows as they are now: edits made while the loop lets events through wait for the next
  // download.
  const std::vector<NameListEntry> rows = control_.DownloadRowsShown();
  const auto total = static_cast<int>(rows.size());
  QTableView* grid = control_.CurrentGrid();
  control_.PB1()->setRange(0, total);
  control_.PB1()->setValue(0);
  // Painting stays off until the line after the loop. Each break leads there; only the return for
  // a destroyed control passes it by.
  grid->setUpdatesEnabled(false);
  QDateTime noted = ui.Now();
  SendEnd end;
  PendingBatch pending;
  // Returns false when the device is to get no more. `end.sent` may have grown even then, from
  // single entries accepted during a retry.
  const auto send = [&] {
    const int before = end.sent;
    end.result = SendBatch(s, dev_id, pending, end.sent);
    if (end.result == 0) ShowSent(ui, before, end.sent, total, noted);
    return end.result == 0;
  };
  // The loop makes one pass beyond the last row, so that the normal end and a stop share one
  // branch. With 20 sendable rows, batches leave at rows 7 and 15, and the last 4 lines at row 20.
  for (size_t row = 0;; ++row) {
    if (row == rows.size() || stop_requested()) {
      // After a failed last batch the counts are not read; the columns keep their texts.
      if (!pending.lines.isEmpty() && !send()) break;
      int32_t value = 0, capacity = 0, white = 0, black = 0;
      // A failure here leaves the columns alone and does not touch `end.result`: the download
      // itself has succeeded.
      if (CodeOf(s.Data.ReadListCardTotal(dev_id, value, capacity, white, black)) == 0) {
        item->setText(TFNameListMgr::kColCapacity, QString::number(capacity));
        item->setText(TFNameListMgr::kColWhite, QString::number(white));
        item->setText(TFNameListMgr::kColBlack, QString::number(black));
      }
      break;
    }
    ui.ProcessEvents();
    // Lines still pending are dropped, and `gone` tells Download to return without using the
    // control.
    if (!guard) return {0, end.sent, true};
    // A row that gives no line is logged and takes no place in the batch: a batch is full at 8
    // lines, not at 8 rows.
    const std::optional<QString> line = NameListLine(rows[row]);
    if (!line) {
      Log(SkippedEntryText(rows[row]));
      continue;
    }
    pending.lines << *line;
    // The pointer stays valid because `rows` is a const local copy that outlives `pending`; the
    // refusal message reads the entry through it.
    pending.entries.push_back(&rows[row]);
    if (pending.lines.size() == kBatchLines && !send()) break;
  }
  grid->setUpdatesEnabled(true);
  return end;
}

// Ends nothing by itself: SendTo sees the changed action before taking its next row and still
// sends its part batch. For the devices after it, Download still calls SendTo, which only reads
// the counts, and logs 0 entries.
void NameListDeviceOps::Stop() {
  control_.Action(QStringLiteral("ActStopDownLoad"))->setEnabled(false);
  control_.Action(QStringLiteral("ActStartDownLoad"))->setEnabled(true);
}

// ---- Read-back ----------------------------------------------------------------------------

void NameListDeviceOps::ReadBack() {
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  // The first checked device is kept and the others are unchecked, so the check marks afterwards
  // name the one device read.
  QTreeWidgetItem* chosen = nullptr;
  for (QTreeWidgetItem* item : control_.CheckedDevices()) {
    if (chosen == nullptr)
      chosen = item;
    else
      item->setCheckState(TFNameListMgr::kColDevId, Qt::Unchecked);
  }
  if (chosen == nullptr) {
    link->ui->MessageBox(nullptr, QStringLiteral("请选择设备"), QStringLiteral("提示"), MsgIcon::kInformation);
    return;
  }
  // The device view shows the selected device: the one read.
  control_.LvDevice()->clearSelection();
  control_.LvDevice()->setCurrentItem(chosen);
  chosen->setSelected(true);
  control_.ShowDeviceView();
  QTableView* grid = control_.CurrentGrid();
  grid->setUpdatesEnabled(false);
  // Only a destroyed control returns here. A failed read comes back as true, so the view is
  // refreshed and painting is switched on again.
  if (!ReadDevice(link, chosen) || !guard) return;
  control_.RefreshView();
  // Devices give card numbers back at their full width (ten digits): the column grows to show
  // them whole.
  for (int c = 0; c < grid->model()->columnCount(); ++c) {
    // The column is found by the name kept in the header's user role, not by its position or its
    // visible title.
    if (grid->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(
            QLatin1String(FieldColumn(NameListField::kCardNo)), Qt::CaseInsensitive) != 0)
      continue;
    const int before = grid->columnWidth(c);
    grid->resizeColumnToContents(c);
    // The column never shrinks: at 90 before, contents needing 70 leave it at 90 and contents
    // needing 120 widen it to 120.
    grid->setColumnWidth(c, std::max(before, grid->columnWidth(c)));
  }
  grid->setUpdatesEnabled(true);
}

// Rows gather in `read` and reach the database only after the last page, so a read that breaks off
// halfway changes nothing stored.
bool NameListDeviceOps::ReadDevice(const std::shared_ptr<Link>& link, QTreeWidgetItem* item) {
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  const int32_t dev_id = TFNameListMgr::DeviceIdOf(item);
  QProgressBar* pb1 = control_.PB1();
  {
    int32_t value = 0, capacity = 0, white = 0, black = 0;
    const bool counted = CodeOf(s.List.ReadListCardCount(dev_id, value, capacity, white, black)) == 0;
    // White plus black is only an estimate of the lines to come. When the count fails the range is
    // 0 to 0, which QProgressBar shows as a busy bar.
    pb1->setRange(0, counted ? std::max(0, white + black) : 0);
    pb1->setValue(0);
  }
  static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
  std::vector<NameListEntry> read;
  int32_t start = 0;
  for (;;) {
    QString text;
    // Goes in as the number of lines wanted and comes back as the number given, so it has to be
    // set anew for each page.
    int32_t count = kPageLines;
    // A page claiming more lines than asked is a failed read too: a device answering so could
    // be asked for ever.
    if (CodeOf(s.List.ReadDeviceNameListByString(dev_id, start, text, count)) != 0 || count > kPageLines) {
      // The rows of the last good read stay.
      Log(Format(kLogReadFailed, dev_id));
      // True says only that the control is still there; the failure itself is told in the memo.
      return true;
    }
    // Only an empty page ends the read, not a short one: with 20 entries the starts are 0, 16 and
    // 20, the last answering 0.
    if (count < 1) break;
    for (const QString& line : text.split(kLineBreak, Qt::SkipEmptyParts)) {
      ui.ProcessEvents();
      if (!guard) return false;
      const std::optional<QString> type = LineValue(s, line, QStringLiteral("ListType"));
      if (!type) continue;
      bool number = false;
      const int32_t list_type = type->trimmed().toInt(&number);
      // Type 16 is kept and 17 is skipped. A type that is no number is kept as well, while a line
      // without the key was already passed over.
      if (number && list_type >= kFirstDeviceListType) continue;
      NameListEntry entry;
      for (const ReadBackKey& key : ReadBackKeys()) {
        const std::optional<QString> value = LineValue(s, line, QString::fromLatin1(key.key));
        // A key the line lacks leaves its field an invalid QVariant, which is an empty column.
        if (value) SetReadBackValue(entry, key.field, *value);
      }
      read.push_back(std::move(entry));
      // Capped at the maximum, since the device may give more lines than the white and black
      // counts promised.
      pb1->setValue(std::min(pb1->maximum(), pb1->value() + 1));
    }
    // Moves on by the device's count, not by the rows kept: skipped lines take up positions in its
    // list too.
    start += count;
  }
  // An empty read is stored as well, so a device without entries ends up with no rows in the
  // table.
  if (!control_.Db().ReplaceDeviceRows(dev_id, read)) Log(Format(kLogReadFailed, dev_id));
  return true;
}

// ---- Counts, clears, delete, capacity -----------------------------------------------------

bool NameListDeviceOps::ReadCountsOf(const std::shared_ptr<Link>& link, QTreeWidgetItem* item) {
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  const int32_t dev_id = TFNameListMgr::DeviceIdOf(item);
  QString text;
  const int32_t code = BeepResult(ui, CodeOf(s.List.ReadDeviceNameListCount(dev_id, text)));
  if (!guard) return false;
  // The columns keep their former texts, and true lets ReadCounts go on to the next device.
  if (code != 0) return true;
  // An absent key gives nullopt, a value that is no number gives 0. The column shows the first as
  // blank and the second as 0, while the memo line prints 0 for both.
  const auto count = [&](const char* key) -> std::optional<int32_t> {
    const std::optional<QString> value = LineValue(s, text, QString::fromLatin1(key));
    if (!value) return std::nullopt;
    bool number = false;
    const int32_t n = value->trimmed().toInt(&number);
    return number ? n : 0;
  };
  NameListCounts counts{count("MaxTotal"), count("White"), count("Black"), count("Remain"), count("Charge")};
  const auto shown = [](const std::optional<int32_t>& n) { return n ? QString::number(*n) : QString(); };
  item->setText(TFNameListMgr::kColCapacity, shown(counts.max_total));
  item->setText(TFNameListMgr::kColWhite, shown(counts.white));
  item->setText(TFNameListMgr::kColBlack, shown(counts.black));
  item->setText(TFNameListMgr::kColAllowance, shown(counts.charge));
  // The arguments follow the text of kLogCounts, where the allowance count stands before the
  // remaining space, unlike the order in NameListCounts.
  Log(QString::asprintf(kLogCounts, dev_id, counts.max_total.value_or(0), counts.white.value_or(0),
                        counts.black.value_or(0), counts.charge.value_or(0), counts.remain.value_or(0)));
  return true;
}

void NameListDeviceOps::ReadCounts() {
  const std::shared_ptr<Link> link = link_;
  // Stops at once when the control is gone, because the remaining item pointers went with it.
  for (QTreeWidgetItem* item : SelectedOrChecked())
    if (!ReadCountsOf(link, item)) return;
}

void NameListDeviceOps::Clear(ClearKind kind) {
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  // Indexed by ClearKind, so the order must match the enumerators: white, black, all.
  static constexpr const char* kQuestions[] = {"确定清空机号[%d]设备的白名单?", "确定清空机号[%d]设备的黑名单?",
                                               "确定清空机号[%d]设备所有名单?"};
  for (QTreeWidgetItem* item : SelectedOrChecked()) {
    const int32_t dev_id = TFNameListMgr::DeviceIdOf(item);
    const bool yes = ShowMsg(ui, Format(kQuestions[static_cast<int>(kind)], dev_id), QStringLiteral("YN"));
    if (!guard) return;
    // A refusal skips this device only; the question still comes up for the next one.
    if (!yes) continue;
    switch (kind) {
      case ClearKind::kWhite: s.List.DeleteAllAllowedCard(dev_id); break;
      case ClearKind::kBlack: s.List.DeleteAllBlackCard(dev_id); break;
      case ClearKind::kAll: s.List.ClearAllNamelist(dev_id); break;
    }
    // Reads the counts of all selected or checked devices again, not only of the one just cleared.
    // It returns nothing, hence the look at the guard after it.
    ReadCounts();
    if (!guard) return;
  }
}

void NameListDeviceOps::DeleteCard() {
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  // No owner window: a host closing the control while the dialog is up must not take it along.
  TFDelNameList dialog(nullptr);
  const bool confirmed = ui.ExecDialog(dialog) == QDialog::Accepted;
  if (!guard) return;
  if (confirmed) {
    const QString card_no = dialog.edCardNo()->text();
    const int page = control_.PageIndex();
    NameListDb& db = control_.Db();
    // Looked up before any device is called, because on the page of all types this row supplies
    // the list type the calls need.
    const std::optional<NameListEntry> row = db.DownloadRowOfCard(page, card_no);
    const std::optional<int32_t> list_type = DeleteListType(page, row);
    if (!list_type) {
      ShowMsg(ui, QStringLiteral("下载列表中没有卡号[%1]的名单,无法确定名单类型.").arg(card_no), QStringLiteral("ERR"));
    } else {
      QTreeWidgetItem* selected = control_.SelectedDevice();
      std::vector<QTreeWidgetItem*> items;
      // The selected device goes first and is left out of the checked ones below, so it gets the
      // delete once.
      if (selected != nullptr) items.push_back(selected);
      for (QTreeWidgetItem* item : control_.CheckedDevices())
        if (item != selected) items.push_back(item);
      for (QTreeWidgetItem* item : items)
        s.List.DeleteNameList(TFNameListMgr::DeviceIdOf(item), *list_type, 0, card_no);
      // A page with its own type allows a card the download list lacks: the devices get the
      // delete, and there is no row to remove here.
      if (row && db.Remove({row->row_id})) control_.RefreshView();
    }
    if (!guard) return;
  }
  // Reached after a cancelled dialog too, so the counts are refreshed either way.
  ReadCounts();
}

void NameListDeviceOps::SetCapacity() {
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  for (QTreeWidgetItem* item : SelectedOrChecked()) {
    const int32_t dev_id = TFNameListMgr::DeviceIdOf(item);
    int32_t value = 0, capacity = 0, white = 0, black = 0;
    if (CodeOf(s.List.ReadListCardCount(dev_id, value, capacity, white, black)) == 0) {
      item->setText(TFNameListMgr::kColCapacity, QString::number(capacity));
      item->setText(TFNameListMgr::kColWhite, QString::number(white));
      item->setText(TFNameListMgr::kColBlack, QString::number(black));
    }
    // The counts as last shown: a failed read keeps those of the previous one.
    if (item->text(TFNameListMgr::kColWhite).toInt() > 0 || item->text(TFNameListMgr::kColBlack).toInt() > 0) {
      ShowMsg(ui, QStringLiteral("设置名单容量前,请先清空名单!"), QStringLiteral("OK"));
      // Ends the whole operation, so the devices after this one are not asked either; cancelling
      // the dialog below skips just one device.
      return;
    }
    TFSetMaxCount dialog(nullptr);
    // Presets the capacity last shown; a blank column converts to 0.
    dialog.edMaxCount()->setValue(item->text(TFNameListMgr::kColCapacity).toInt());
    const bool confirmed = ui.ExecDialog(dialog) == QDialog::Accepted;
    if (!guard) return;
    if (!confirmed) continue;
    int32_t wanted = dialog.edMaxCount()->value();
    if (BeepResult(ui, CodeOf(s.List.SetListCardMaxCount(dev_id, wanted))) == 0)
      item->setText(TFNameListMgr::kColCapacity, QString::number(wanted));
    if (!guard) return;
  }
}

}  // namespace qv::controls
