/*
 * Builds the run-mode sheet and moves its settings between the widgets, the server and the
 * control's cache, with a read and a write step for each setting. Apart from the swipe intervals,
 * which intervals_ handles, a successful read caches what the server returned and fills the
 * widgets. A write collects the widgets, reports 0 without a call if the result equals the cache,
 * and caches new values only after a successful call. Work periods and device groups are edited in
 * one form and compared and sent in the server's form. The work-mode words also draw on widgets of
 * other pages.
 */
#include "setup/page_runmode.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"
#include "setup/clock_dialogs.h"
#include "setup/edit_filters.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"
#include "text/exact_decimal.h"

namespace qv::controls {

// The order is that of the Word values and of the eight arguments in the server calls, so one
// index serves all three. Moving a key alone would cache a word under another word's key.
const char* const kWorkModeKeys[kWorkModeWords] = {"WorkMode",      "RecordSave",  "ExtraInter",     "RingControl",
                                                   "AttendMachine", "DoorMachine", "ConsumeMachine", "OperateControl"};

namespace {

enum Word {
  kWorkMode,
  kRecordSave,
  kExtraInter,
  kRingControl,
  kAttendMachine,
  kDoorMachine,
  kConsumeMachine,
  kOperateControl
};

// A box of a word: the bits it stands for (all of them set when checked).
struct WordBox {
  const char* name;
  const char* caption;
  Word word;
  int32_t bits;
};
// tsRunMode's boxes.
constexpr WordBox kRunModeBoxes[] = {
    {"cbA0", "考勤机", kWorkMode, 0x01},
    {"cbA1", "门禁机", kWorkMode, 0x02},
    {"cbA2", "消费机", kWorkMode, 0x04},
    {"cbA3", "读卡器", kWorkMode, 0x05},
    {"cbA4", "出门读卡器", kWorkMode, 0x06},
    {"cbA6", "限制重复刷卡", kWorkMode, 0x10},
    {"Cbgroupcheck", "刷卡进行组别比较", kAttendMachine, 0x01},
    {"cbOperateA0", "启用名单时间段", kOperateControl, 0x01},
    {"cbCheckWhite", "检查白名单", kOperateControl, 0x02},
    {"cbCheckBlack", "检查黑名单", kOperateControl, 0x04},
};
// tsWorkMode's sound boxes.
constexpr WordBox kSoundBoxes[] = {
    {"CBawork0001", "正常刷卡有提示音", kRingControl, 0x01},
    {"CBawork0010", "非允许时段，发出相对应提示音", kRingControl, 0x02},
    {"cbBlackRing", "黑名单刷卡报警，否则静音", kRingControl, 0x04},
    {"CBawork1000", "灰名单刷卡报警，否则静音", kRingControl, 0x08},
    {"cbEnableAlarm", "启用外部报警器报警", kRingControl, 0x40},
    {"cbEnableBuzzing", "启用蜂鸣器报警", kRingControl, 0x80},
};
// The record-saving radio groups, bit 0 to bit 4 (item 1 when the bit is set).
constexpr const char* kRecordGroups[] = {"rgpRecordSave", "rgp_nopassrec", "rgp_passedrec", "rgp_blackrec",
                                         "rgp_grayrec"};

QString Decimal(int32_t v) { return QString::number(v); }

// An integer edit's value: its text as a whole number, 0 when it is none.
int32_t IntOfEdit(const QLineEdit* edit) {
  // Spaces around the number are ignored: " 12 " gives 12, while an empty text, "1.5" and a number
  // beyond 32 bits give 0.
  bool ok = false;
  const int32_t v = edit->text().trimmed().toInt(&ok);
  return ok ? v : 0;
}

QToolButton* ActionButton(QAction* action, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("btn") + action->objectName());
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

QLineEdit* LabelledEdit(QGridLayout* grid, int row, const char* name, const char* label, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaximumWidth(90);
  auto* caption = new QLabel(QString::fromUtf8(label), parent);
  caption->setBuddy(edit);
  grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(edit, row, 1);
  return edit;
}

}  // namespace

PageSpec RunModeSheet::Page() {
  PageSpec page;
  page.sheet = QStringLiteral("tsRunMode");
  page.caption = QStringLiteral("运行模式");
  // The constructor takes its boxes from this list too, so a row added to kRunModeBoxes appears on
  // the sheet and in both conversions of the work-mode words.
  for (const WordBox& box : kRunModeBoxes)
    page.widgets.push_back(
        WidgetSpec(QString::fromLatin1(box.name), WidgetKind::kCheck, QString::fromUtf8(box.caption)));
  return page;
}

RunModeSheet::RunModeSheet(TFDevSetup& control, QWidget* sheet) : QObject(sheet), control_(control), sheet_(sheet) {
  IUiServices& ui = control.ui();
  auto* layout = new QGridLayout(sheet);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setHorizontalSpacing(10);
  layout->setVerticalSpacing(6);

  auto* modes = new QGroupBox(QStringLiteral("工作模式"), sheet);
  modes->setObjectName(QStringLiteral("gbWorkMode"));
  auto* modes_grid = new QGridLayout(modes);
  const std::vector<WidgetSpec> boxes = Page().widgets;
  // Fills columns of five from the top: box 7 goes to row 7 % 5 = 2, column 7 / 5 = 1. The ten
  // boxes make two columns, and the serial label takes row 5 below them.
  for (size_t i = 0; i < boxes.size(); ++i)
    modes_grid->addWidget(MakeWidget(boxes[i], modes), static_cast<int>(i % 5), static_cast<int>(i / 5));
  dev_sn_ = new QLabel(QStringLiteral("设备序列号:"), modes);
  dev_sn_->setObjectName(QStringLiteral("laDevSn"));
  modes_grid->addWidget(dev_sn_, 5, 0, 1, 2);
  layout->addWidget(modes, 0, 0);

  auto* times = new QGroupBox(QStringLiteral("门禁与刷卡设置"), sheet);
  times->setObjectName(QStringLiteral("gbTimes"));
  auto* times_grid = new QGridLayout(times);
  QLineEdit* lock = LabelledEdit(times_grid, 0, "meLockTime", "开锁时间(秒):", times);
  QLineEdit* open_out = LabelledEdit(times_grid, 1, "edopenOut", "开门超时(秒):", times);
  QLineEdit* repeat = LabelledEdit(times_grid, 2, "edRepeatSpace", "同卡刷卡间隔(分):", times);
  QLineEdit* brush = LabelledEdit(times_grid, 3, "edBrushSpace", "两次刷卡间隔(秒):", times);
  QLineEdit* good = LabelledEdit(times_grid, 4, "eGoodLed", "正确指示灯(毫秒):", times);
  QLineEdit* error = LabelledEdit(times_grid, 5, "eErrorLed", "错误指示灯(毫秒):", times);
  // Five of the edits share one key filter. The swipe gap in seconds has its own, and also a
  // handler for leaving the edit.
  for (QLineEdit* e : {lock, open_out, repeat, good, error}) BindRepeatSpaceKeyPress(*e, ui);
  BindBrushSpaceKeyPress(*brush, ui);
  BindBrushSpaceExit(*brush, ui);
  layout->addWidget(times, 0, 1);

  auto* periods = new QGroupBox(QStringLiteral("工作时间段(最多48个)"), sheet);
  periods->setObjectName(QStringLiteral("gbWorkTime"));
  auto* periods_layout = new QGridLayout(periods);
  work_times_ =
      new DatasetModel(QStringLiteral("cdsWorkTime"),
                       {{QStringLiteral("StartTime"), QStringLiteral("开始时间"), FieldSpec::Kind::kText, 0, 5, {}},
                        {QStringLiteral("EndTime"), QStringLiteral("结束时间"), FieldSpec::Kind::kText, 0, 5, {}}},
                       this);
  work_times_->setObjectName(work_times_->name());
  work_time_grid_ = new QTableView(periods);
  work_time_grid_->setObjectName(QStringLiteral("dbgWorkTime"));
  work_time_grid_->setModel(work_times_);
  // Rows are not edited in place. They change through the two actions and through a read, so they
  // keep the order that ShowWorkPeriods gives them.
  work_time_grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  work_time_grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  work_time_grid_->verticalHeader()->setDefaultSectionSize(20);
  work_time_grid_->horizontalHeader()->setStretchLastSection(true);
  act_add_work_time_ =
      MakeAction(sheet, QStringLiteral("actAddWorkTime"), QStringLiteral("添加"), [this] { AddWorkTime(); });
  act_del_work_time_ =
      MakeAction(sheet, QStringLiteral("actDelWorkTime"), QStringLiteral("删除"), [this] { DeleteWorkTime(); });
  periods_layout->addWidget(work_time_grid_, 0, 0, 3, 1);
  periods_layout->addWidget(ActionButton(act_add_work_time_, periods), 0, 1);
  periods_layout->addWidget(ActionButton(act_del_work_time_, periods), 1, 1);
  layout->addWidget(periods, 1, 0);

  auto* groups = new QGroupBox(QStringLiteral("设备分组标识(1-256)"), sheet);
  groups->setObjectName(QStringLiteral("gbDeviceGroup"));
  auto* groups_layout = new QVBoxLayout(groups);
  // Free text in the notation of the example below it, with ranges and single numbers separated by
  // commas. It is not examined until WriteDeviceGroups converts it.
  groups_ = new QPlainTextEdit(groups);
  groups_->setObjectName(QStringLiteral("meDeviceGroup"));
  groups_layout->addWidget(groups_);
  groups_layout->addWidget(new QLabel(QStringLiteral("例: 1-5,9,250-256,"), groups));
  layout->addWidget(groups, 1, 1);
  layout->setRowStretch(1, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
}

// Callers use the result unchecked, so pass only names that the constructor gave to line edits;
// the cast gives null for another kind of widget.
QLineEdit* RunModeSheet::Edit(const char* name) const {
  return qobject_cast<QLineEdit*>(FindWidget(sheet_, QString::fromLatin1(name)));
}

// --- work modes --------------------------------------------------------------------------------

WorkModeWords RunModeSheet::GatherWorkModes() const {
  // Each word starts at 0 and is built from the widgets alone, not from the cached word, so a bit
  // that no widget stands for goes out as 0.
  WorkModeWords words{};
  // The search starts at the control's pages, not at this sheet, because the sound boxes, record
  // groups and relay combos are not built here.
  const QWidget* pages = control_.pages();
  auto checked = [pages](const char* name) {
    return WidgetValue(FindWidget(pages, QString::fromLatin1(name)), WidgetKind::kCheck).toBool();
  };
  for (const WordBox& box : kRunModeBoxes)
    if (checked(box.name)) words[box.word] |= box.bits;
  for (const WordBox& box : kSoundBoxes)
    if (checked(box.name)) words[box.word] |= box.bits;
  // Item 1 of a group sets the bit of its position. With item 1 chosen in the first and third
  // groups only, the word is 1 | 4 = 5.
  for (int bit = 0; bit < 5; ++bit)
    if (WidgetValue(FindWidget(pages, QString::fromLatin1(kRecordGroups[bit])), WidgetKind::kRadioGroup).toInt() == 1)
      words[kRecordSave] |= 1 << bit;
  // The keys of the two combos use separate bits of one word, 0x07 and 0x38 as ShowWorkModes
  // splits them: keys 0x02 and 0x18 give 0x1A.
  words[kExtraInter] = WidgetValue(FindWidget(pages, QStringLiteral("cbRelay1")), WidgetKind::kComboKey).toInt() |
                       WidgetValue(FindWidget(pages, QStringLiteral("cbRelay2")), WidgetKind::kComboKey).toInt();
  // No widget feeds these two words. If the device reported a value other than 0 for one of them,
  // the comparison with the cache fails and the write sends 0.
  words[kDoorMachine] = 0;
  words[kConsumeMachine] = 0;
  return words;
}

void RunModeSheet::ShowWorkModes(const WorkModeWords& words) {
  QWidget* pages = control_.pages();
  // A box is checked only when all its bits are set, which matters where bits overlap. A WorkMode
  // of 0x05 checks cbA0 (0x01), cbA2 (0x04) and cbA3 (0x05), but not cbA4, whose 0x06 needs bit 1.
  // Gathering those three boxes gives 0x05 again.
  auto show = [pages, &words](const WordBox& box) {
    SetWidgetValue(FindWidget(pages, QString::fromLatin1(box.name)), WidgetKind::kCheck,
                   (words[box.word] & box.bits) == box.bits);
  };
  for (const WordBox& box : kRunModeBoxes) show(box);
  for (const WordBox& box : kSoundBoxes) show(box);
  for (int bit = 0; bit < 5; ++bit)
    SetWidgetValue(FindWidget(pages, QString::fromLatin1(kRecordGroups[bit])), WidgetKind::kRadioGroup,
                   (words[kRecordSave] >> bit) & 1);
  // The keys are the masked bits left in place, not shifted down: 0x1A gives key 0x02 for the
  // first combo and 0x18 for the second.
  SetWidgetValue(FindWidget(pages, QStringLiteral("cbRelay1")), WidgetKind::kComboKey, words[kExtraInter] & 0x07);
  SetWidgetValue(FindWidget(pages, QStringLiteral("cbRelay2")), WidgetKind::kComboKey, words[kExtraInter] & 0x38);
}

CallResult RunModeSheet::ReadWorkModes() {
  ServerWrappers& server = control_.server();
  const int32_t dev = control_.devId();
  int32_t serial = 0;
  server.Dev.ReadDeviceSerial(dev, serial);  // its code is not looked at
  // Set before the work modes are read, so the label changes even if that read fails. It shows 0
  // if the call above leaves the serial untouched.
  dev_sn_->setText(QStringLiteral("设备序列号:%1").arg(serial));
  WorkModeWords w{};
  const CallResult call = server.Dev.ReadAllDeviceWorkMode(dev, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  if (!call.ok()) return call;
  for (int i = 0; i < kWorkModeWords; ++i)
    control_.cache().Remember(QString::fromLatin1(kWorkModeKeys[i]), Decimal(w[i]));
  ShowWorkModes(w);
  return call;
}

CallResult RunModeSheet::WriteWorkModes() {
  const WorkModeWords w = GatherWorkModes();
  SettingCache& cache = control_.cache();
  bool unchanged = true;
  for (int i = 0; i < kWorkModeWords; ++i)
    unchanged = unchanged && cache.IsUnchanged(QString::fromLatin1(kWorkModeKeys[i]), Decimal(w[i]));
  if (unchanged) return CallResult::Code(0);
  const CallResult call =
      control_.server().Dev.SetAllDeviceWorkMode(control_.devId(), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  // After a failure the cache still holds the old words, so the next write is not mistaken for
  // unchanged and tries again.
  if (call.ok())
    for (int i = 0; i < kWorkModeWords; ++i) cache.Remember(QString::fromLatin1(kWorkModeKeys[i]), Decimal(w[i]));
  return call;
}

// --- door lock times, swipe intervals, status lamps ---------------------------------------------

namespace {

// A pair of values read into two edits and written back: the shape of the lock times and lamps.
struct EditPair {
  const char* first_edit;
  const char* second_edit;
  const char* first_key;
  const char* second_key;
};
// The edit names and cache keys of a setting stay together here, so its read and its write use the
// same ones.
constexpr EditPair kLockTimes{"meLockTime", "edopenOut", "DoorOpenTime", "DoorOpenTimeOut"};
constexpr EditPair kLamps{"eGoodLed", "eErrorLed", "GoodLed", "ErrorLed"};

bool PairUnchanged(const SettingCache& cache, const EditPair& pair, int32_t a, int32_t b) {
  return cache.IsUnchanged(QString::fromLatin1(pair.first_key), Decimal(a)) &&
         cache.IsUnchanged(QString::fromLatin1(pair.second_key), Decimal(b));
}
void RememberPair(SettingCache& cache, const EditPair& pair, int32_t a, int32_t b) {
  cache.Remember(QString::fromLatin1(pair.first_key), Decimal(a));
  cache.Remember(QString::fromLatin1(pair.second_key), Decimal(b));
}

}  // namespace

CallResult RunModeSheet::ReadDoorLockTimes() {
  int32_t lock = 0, timeout = 0;
  const CallResult call = control_.server().Door.ReadDoorOpenTime(control_.devId(), lock, timeout);
  // A failed read puts 0 into both edits but leaves the cache alone, unlike the work modes, whose
  // boxes keep their state. The next write therefore compares these zeros with the times cached
  // earlier.
  if (!call.ok())
    lock = timeout = 0;
  else
    RememberPair(control_.cache(), kLockTimes, lock, timeout);
  Edit(kLockTimes.first_edit)->setText(Decimal(lock));
  Edit(kLockTimes.second_edit)->setText(Decimal(timeout));
  return call;
}

CallResult RunModeSheet::WriteDoorLockTimes() {
  // An edit without a whole number counts as 0, and that 0 is sent if the pair differs from the
  // cache.
  const int32_t lock = IntOfEdit(Edit(kLockTimes.first_edit));
  const int32_t timeout = IntOfEdit(Edit(kLockTimes.second_edit));
  if (PairUnchanged(control_.cache(), kLockTimes, lock, timeout)) return CallResult::Code(0);
  const CallResult call = control_.server().Door.SetDoorOpenTime(control_.devId(), lock, timeout);
  if (call.ok()) RememberPair(control_.cache(), kLockTimes, lock, timeout);
  return call;
}

CallResult RunModeSheet::ReadStatusLamps() {
  int32_t good = 0, error = 0;
  const CallResult call = control_.server().Dev.ReadStateLampTime(control_.devId(), good, error);
  // As with the lock times, the zeros shown after a failure are not remembered.
  if (!call.ok())
    good = error = 0;
  else
    RememberPair(control_.cache(), kLamps, good, error);
  Edit(kLamps.first_edit)->setText(Decimal(good));
  Edit(kLamps.second_edit)->setText(Decimal(error));
  return call;
}

CallResult RunModeSheet::WriteStatusLamps() {
  const int32_t good = IntOfEdit(Edit(kLamps.first_edit));
  const int32_t error = IntOfEdit(Edit(kLamps.second_edit));
  // A change to one lamp sends both times, since the server call takes the pair.
  if (PairUnchanged(control_.cache(), kLamps, good, error)) return CallResult::Code(0);
  const CallResult call = control_.server().Dev.SetStateLampTime(control_.devId(), good, error);
  if (call.ok()) RememberPair(control_.cache(), kLamps, good, error);
  return call;
}

CallResult RunModeSheet::ReadSwipeIntervals() {
  // The read and the write hand the same two edits to the same intervals_ object, the one in
  // minutes first. Swapping them in one place would mix up the units.
  return intervals_.Read(control_, *Edit("edRepeatSpace"), *Edit("edBrushSpace"));
}

// Minutes to seconds; seconds to milliseconds as they are.
CallResult RunModeSheet::WriteSwipeIntervals() {
  return intervals_.Write(control_, *Edit("edRepeatSpace"), *Edit("edBrushSpace"));
}

// --- work periods --------------------------------------------------------------------------------

namespace {
// One key for each of the six slot words, in the order of the server's arguments. The spelling is
// part of the key, and both the read and the write take it from here.
constexpr const char* kSlotKeys[6] = {"ForthHour",     "EighthHour",    "TwelthHour",
                                      "SixteenthHour", "TwentiethHour", "TwentyFourthHour"};
}

std::vector<TimePeriod> RunModeSheet::WorkPeriodRows() const {
  std::vector<TimePeriod> rows;
  for (int r = 0; r < work_times_->rowCount(); ++r)
    rows.push_back(
        {work_times_->Text(r, QStringLiteral("StartTime")), work_times_->Text(r, QStringLiteral("EndTime"))});
  return rows;
}

void RunModeSheet::ShowWorkPeriods(std::vector<TimePeriod> periods) {
  // Orders the rows by their start text, so "08:00" comes before "13:30"; text order matches time
  // order only while the hours have two digits. Rows with equal starts keep their order. The
  // parameter is a copy, so sorting leaves the caller's list alone.
  std::stable_sort(periods.begin(), periods.end(),
                   [](const TimePeriod& a, const TimePeriod& b) { return a.start < b.start; });
  // The rows are replaced as a whole; without this, a second read would add its periods to the old
  // ones.
  work_times_->Clear();
  for (const TimePeriod& p : periods) {
    const int row = work_times_->Append();
    work_times_->Set(row, QStringLiteral("StartTime"), p.start);
    work_times_->Set(row, QStringLiteral("EndTime"), p.end);
  }
}

CallResult RunModeSheet::ReadWorkPeriods() {
  WorkSlotWords w{};
  const CallResult call =
      control_.server().Dev.ReadDeviceWorkTime(control_.devId(), w[0], w[1], w[2], w[3], w[4], w[5]);
  if (!call.ok()) return call;
  // The words are cached as they came, before decoding, because WriteWorkPeriods compares encoded
  // words and not rows.
  for (size_t i = 0; i < w.size(); ++i) control_.cache().Remember(QString::fromLatin1(kSlotKeys[i]), Decimal(w[i]));
  ShowWorkPeriods(PeriodsOfSlots(w));
  return call;
}

CallResult RunModeSheet::WriteWorkPeriods() {
  const std::optional<WorkSlotWords> w = SlotsOfPeriods(WorkPeriodRows());
  // Rows that cannot be turned into slot words end the write with -1 before the cache or the
  // server is used.
  if (!w) return CallResult::Code(-1);
  SettingCache& cache = control_.cache();
  bool unchanged = true;
  // Different rows that encode to the same six words count as unchanged.
  for (size_t i = 0; i < w->size(); ++i)
    unchanged = unchanged && cache.IsUnchanged(QString::fromLatin1(kSlotKeys[i]), Decimal((*w)[i]));
  if (unchanged) return CallResult::Code(0);
  const auto& v = *w;
  const CallResult call = control_.server().Dev.SetDeviceWorkTime(control_.devId(), v[0], v[1], v[2], v[3], v[4], v[5]);
  if (call.ok())
    for (size_t i = 0; i < v.size(); ++i) cache.Remember(QString::fromLatin1(kSlotKeys[i]), Decimal(v[i]));
  return call;
}

void RunModeSheet::AddWorkTime() {
  WorkTimeRow row;
  // A false result ends the action with the grid untouched.
  if (!EditWorkTimeRow(control_.ui(), &control_, row)) return;
  std::vector<TimePeriod> rows = WorkPeriodRows();
  rows.push_back({row.start_time, row.end_time});
  // Goes through ShowWorkPeriods so that the new row lands in its place by start time. Only the
  // grid changes here; the device gets the periods through WriteWorkPeriods.
  ShowWorkPeriods(std::move(rows));
}

void RunModeSheet::DeleteWorkTime() {
  if (work_times_->rowCount() == 0) return;
  // Without a current row the first one is removed. The empty grid was ruled out above, so row 0
  // exists.
  const int current = work_time_grid_->currentIndex().isValid() ? work_time_grid_->currentIndex().row() : 0;
  work_times_->Remove(current);
}

// --- device groups -------------------------------------------------------------------------------

CallResult RunModeSheet::ReadDeviceGroups() {
  QString text;
  const CallResult call = control_.server().Dev.ReadDeviceGroupSetup(control_.devId(), text);
  if (!call.ok()) return call;
  // The server's own text is cached, while the edit shows it as runs.
  control_.cache().Remember(QStringLiteral("GroupSetup"), text);
  groups_->setPlainText(GroupRunsOfText(text));
  return call;
}

CallResult RunModeSheet::WriteDeviceGroups() {
  // Turns the runs back into the server's text, the form that the cache holds. Text that cannot be
  // converted gives -1 and nothing is sent.
  const std::optional<QString> text = GroupTextOfRuns(groups_->toPlainText());
  if (!text) return CallResult::Code(-1);
  if (control_.cache().IsUnchanged(QStringLiteral("GroupSetup"), *text)) return CallResult::Code(0);
  const CallResult call = control_.server().Dev.SetDeviceGroupSetup(control_.devId(), *text);
  if (call.ok()) control_.cache().Remember(QStringLiteral("GroupSetup"), *text);
  return call;
}

void AttachRunModeSheet(SetupSheet& setup) {
  auto* sheet = new RunModeSheet(setup.control(), setup.sheet());
  // Passed to both steps of the swipe intervals and of the work periods, and to the read of the
  // device groups.
  const StepOptions escapes{.failure_value = -1, .raised_is_member_error = true};
  // The steps hold a bare pointer to an object that the sheet widget owns, so they must not run
  // after that widget is gone.
  setup.RegisterRead(QStringLiteral("WorkModes"), [sheet] { return sheet->ReadWorkModes(); });
  setup.RegisterWrite(QStringLiteral("WorkModes"), [sheet] { return sheet->WriteWorkModes(); });
  setup.RegisterRead(QStringLiteral("DoorLockTimes"), [sheet] { return sheet->ReadDoorLockTimes(); });
  setup.RegisterWrite(QStringLiteral("DoorLockTimes"), [sheet] { return sheet->WriteDoorLockTimes(); });
  setup.RegisterRead(
      QStringLiteral("SwipeIntervals"), [sheet] { return sheet->ReadSwipeIntervals(); }, escapes);
  setup.RegisterWrite(
      QStringLiteral("SwipeIntervals"), [sheet] { return sheet->WriteSwipeIntervals(); }, escapes);
  setup.RegisterRead(QStringLiteral("StatusLamps"), [sheet] { return sheet->ReadStatusLamps(); });
  setup.RegisterWrite(QStringLiteral("StatusLamps"), [sheet] { return sheet->WriteStatusLamps(); });
  setup.RegisterRead(
      QStringLiteral("WorkPeriods"), [sheet] { return sheet->ReadWorkPeriods(); }, escapes);
  setup.RegisterWrite(
      QStringLiteral("WorkPeriods"), [sheet] { return sheet->WriteWorkPeriods(); }, escapes);
  setup.RegisterRead(
      QStringLiteral("DeviceGroups"), [sheet] { return sheet->ReadDeviceGroups(); }, escapes);
  setup.RegisterWrite(QStringLiteral("DeviceGroups"), [sheet] { return sheet->WriteDeviceGroups(); });
}

}  // namespace qv::controls
