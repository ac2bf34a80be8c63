/*
 * Builds a sheet with four linked tables (time periods, groups of up to eight periods, the seven
 * weekdays and special days) and moves them between the device and the screen. A load step
 * disables its box, reads text from the device, remembers it in the setting cache, fills the table
 * and enables the box again only when all of that worked. Editing changes only the tables, through
 * dialogs. A save step turns the table rows back into text and sends it, unless the box is
 * disabled or the text equals what the cache holds. Rows travel by position, so the row number is
 * what identifies an entry to the device.
 */
#include "setup/page_timegroup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"

namespace qv::controls {
namespace {

using Picks = std::vector<std::pair<int, QString>>;

// Every column is a text column, numbers and flags included. The picks pair a stored code with its
// label, so a cell keeps "1" while the pair {1, 是} supplies the wording for it.
FieldSpec Text(const char* name, const char* label, Picks picks = {}) {
  return {QString::fromLatin1(name), QString::fromUtf8(label), FieldSpec::Kind::kText, 0, 0, std::move(picks)};
}

Picks PicksOf(const std::vector<CodeName>& list) {
  Picks picks;
  for (const CodeName& c : list) picks.emplace_back(c.code, QString::fromUtf8(c.name));
  return picks;
}

// Built once at the first call and shared afterwards; callers that need their own list copy it.
const Picks& YesNo() {
  static const Picks picks = {{0, QStringLiteral("否")}, {1, QStringLiteral("是")}};
  return picks;
}

// Flags are stored as "1" and "0", the form IsOn reads back and the codes YesNo lists; the three
// have to stay in step.
QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
// Only the number 1 counts as on. A cell holding 0, 2 or any other number reads as off.
bool IsOn(const DatasetModel* table, int row, const char* field) {
  return table->Int(row, QString::fromLatin1(field)) == 1;
}

// Makes a grid without a parent; NewList puts it into its box later. Typing into cells is switched
// off so that rows change through the dialogs, and single row selection gives the actions one row
// to work on.
QTableView* Grid(const char* name, DatasetModel* model) {
  auto* grid = new QTableView;
  grid->setObjectName(QString::fromLatin1(name));
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid->horizontalHeader()->setMinimumSectionSize(40);
  return grid;
}

// Falls back to row 0 when the grid has no current cell, so the result is a real row only if the
// table has rows. Callers check for an empty table first, except EditWeek, whose table is filled
// with seven rows in the constructor.
int CurrentRow(const QTableView* grid) {
  const QModelIndex current = grid->currentIndex();
  return current.isValid() ? current.row() : 0;
}

// Leaves the grid alone when it is empty, since there would be no cell to make current.
void FirstRow(QTableView* grid) {
  if (grid->model()->rowCount() > 0) grid->setCurrentIndex(grid->model()->index(0, 0));
}

// The position is the weekday number: Sunday is 0 and Saturday is 6. Week rows are read and sent
// in this order without naming the day, so reordering the names would attach the settings to other
// days.
const char* const kWeekNames[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

// The result of a load whose text arrived but could not be taken apart. The loads return it before
// they enable their box, so the matching save sends nothing.
CallResult Unreadable(const char* what) {
  return CallResult::Raised(QStringLiteral("%1: 列表索引越界或数字无效").arg(QString::fromUtf8(what)));
}

// Shared by all eight steps registered below, so a change here alters how every read and write of
// this sheet reports failure.
const StepOptions kEscapes{.failure_value = -1, .raised_is_member_error = true};

}  // namespace

// The sheet widget becomes the parent, so this object lives as long as the page and the handlers
// capturing it stay valid with it. The order matters: tables first, then the grids showing them,
// then the boxes that take the grids in.
TimeGroupSheet::TimeGroupSheet(TFDevSetup& control, QWidget* sheet) : QObject(sheet), control_(control) {
  // The tables are made with the form; the week table gets its seven rows now.
  periods_ = new DatasetModel(QStringLiteral("cdsTimePeriods"),
                              {Text("index", "段编号"), Text("StartTime", "开始时间"), Text("EndTime", "结束时间"),
                               Text("EnableTime", "启用时间", YesNo()), Text("Type", "类型", PicksOf(PeriodTypes())),
                               Text("DoorParam", "门禁选项", PicksOf(DoorOptions())), Text("Amount", "固定金额"),
                               Text("LimitTimes", "固定次数"), Text("PName", "名称"), Text("Memo", "备注")},
                              this);
  // Adds columns P1 to P8 after the number and the name. The loads, saves and dialogs build the
  // same names from an index 0 to 7 plus one, so index 0 is P1 and index 7 is P8.
  std::vector<FieldSpec> group_fields = {Text("index", "组编号"), Text("PName", "名称")};
  for (int i = 1; i <= 8; ++i) {
    const QByteArray name = "P" + QByteArray::number(i);
    group_fields.push_back({QString::fromLatin1(name), QStringLiteral("时段%1").arg(i), FieldSpec::Kind::kText, 0, 0, {}});
  }
  groups_ = new DatasetModel(QStringLiteral("cdsTimeGroup"), group_fields, this);
  // Beware of the group columns: here TimeGroup holds the shown name and iTimeGroup the number,
  // while in the day table below TimeGroup holds the number and PTimeGroup the shown name. The
  // number column is the one that is sent, and it is hidden in both grids.
  weeks_ = new DatasetModel(QStringLiteral("cdsWeekProperty"),
                            {Text("WName", "星期"), Text("Active", "启用", YesNo()), Text("WorkDay", "工作日", YesNo()),
                             Text("TimeGroup", "时间组"), Text("iTimeGroup", "组号")},
                            this);
  days_ = new DatasetModel(QStringLiteral("cdsDayProperty"),
                           {Text("StartDay", "开始日期"), Text("EndDay", "结束日期"), Text("Active", "启用", YesNo()),
                            Text("WorkDay", "工作日", YesNo()), Text("TimeGroup", "组号"), Text("PTimeGroup", "时间组")},
                           this);
  for (DatasetModel* table : {periods_, groups_, weeks_, days_}) table->setObjectName(table->name());
  // The seven rows are made here once and never added or removed afterwards; loading and editing
  // only overwrite their cells. Until then each day is inactive, not a work day and on group 0.
  for (const char* day : kWeekNames) {
    const int row = weeks_->Append();
    weeks_->Set(row, QStringLiteral("WName"), QString::fromUtf8(day));
    weeks_->Set(row, QStringLiteral("Active"), Flag(false));
    weeks_->Set(row, QStringLiteral("WorkDay"), Flag(false));
    weeks_->Set(row, QStringLiteral("TimeGroup"), QStringLiteral("0"));
    weeks_->Set(row, QStringLiteral("iTimeGroup"), QStringLiteral("0"));
  }

  period_grid_ = Grid("dbgTimePeriods", periods_);
  period_grid_->setColumnHidden(periods_->Column(QStringLiteral("Memo")), true);
  group_grid_ = Grid("dbgTimeGroup", groups_);
  week_grid_ = Grid("dbgWeekProperty", weeks_);
  week_grid_->setColumnHidden(weeks_->Column(QStringLiteral("iTimeGroup")), true);
  day_grid_ = Grid("dbgDayProperty", days_);
  day_grid_->setColumnHidden(days_->Column(QStringLiteral("TimeGroup")), true);
  FirstRow(week_grid_);

  auto* layout = new QGridLayout(sheet);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setHorizontalSpacing(10);
  layout->setVerticalSpacing(6);
  // The number passed is that of the read button; the save button gets the next one. The lists
  // therefore use 22 and 23, 24 and 25, 26 and 27, and 28 and 29, so a new list must not start
  // inside these pairs.
  period_box_ = NewList("GroupBox28", "时间段(0-32)", period_grid_, 22,
                        {{"ActAddTime|添加", [this] { AddTime(); }},
                         {"ActEditTime|修改", [this] { EditTime(); }},
                         {"ActDelTime|删除", [this] { DeleteTime(); }}});
  group_box_ = NewList("GroupBox29", "工作时间组(0-16个)(-1代表没有)", group_grid_, 24,
                       {{"ActaddTimeGroup|添加", [this] { AddTimeGroup(); }},
                        {"ActEditTimeGroup|编辑", [this] { EditTimeGroup(); }},
                        {"ActDelTimeGroup|删除", [this] { DeleteTimeGroup(); }}});
  week_box_ = NewList("GroupBox31", "星期", week_grid_, 26, {{"ActEditWeek|编辑", [this] { EditWeek(); }}});
  day_box_ = NewList("GroupBox30", "日期(0-16)", day_grid_, 28,
                     {{"ActAddDay|添加", [this] { AddDay(); }},
                      {"ActEditDay|编辑", [this] { EditDay(); }},
                      {"ActDelDay|删除", [this] { DeleteDay(); }}});
  // NewList makes the boxes without a parent. They are handed to the sheet here, which from then
  // on owns them together with their grids and buttons.
  for (QGroupBox* box : {period_box_, group_box_, week_box_, day_box_}) box->setParent(sheet);
  // The period and group lists span both columns; the week and day lists share the bottom row,
  // with widths in the ratio 2 to 3.
  layout->addWidget(period_box_, 0, 0, 1, 2);
  layout->addWidget(group_box_, 1, 0, 1, 2);
  layout->addWidget(week_box_, 2, 0);
  layout->addWidget(day_box_, 2, 1);
  layout->setRowStretch(0, 3);
  layout->setRowStretch(1, 2);
  layout->setRowStretch(2, 3);
  layout->setColumnStretch(0, 2);
  layout->setColumnStretch(1, 3);

  // A double click runs the same method as the edit button of the list. The clicked cell is
  // current by then, so CurrentRow finds the row meant.
  ConnectHandler(period_grid_, &QTableView::doubleClicked, this, QStringLiteral("dbgTimePeriodsDblClick"),
                 [this] { EditTime(); });
  ConnectHandler(group_grid_, &QTableView::doubleClicked, this, QStringLiteral("dbgTimeGroupDblClick"),
                 [this] { EditTimeGroup(); });
  ConnectHandler(week_grid_, &QTableView::doubleClicked, this, QStringLiteral("dbgWeekPropertyDblClick"),
                 [this] { EditWeek(); });
  ConnectHandler(day_grid_, &QTableView::doubleClicked, this, QStringLiteral("dbgDayPropertyDblClick"),
                 [this] { EditDay(); });
}

// Puts a grid on the left and a column of buttons on the right. Each action is given as
// "name|caption": "ActAddTime|添加" makes an action named ActAddTime with the caption 添加, shown by a
// button named btnActAddTime. Both halves are needed, because the parts are taken by index without
// a check.
QGroupBox* TimeGroupSheet::NewList(const char* name, const char* caption, QTableView* grid, int read_button,
                                   std::initializer_list<std::pair<const char*, std::function<void()>>> actions) {
  auto* box = new QGroupBox(QString::fromUtf8(caption));
  box->setObjectName(QString::fromLatin1(name));
  auto* box_layout = new QHBoxLayout(box);
  grid->setParent(box);
  box_layout->addWidget(grid, 1);
  auto* buttons = new QVBoxLayout;
  for (const auto& [spec, handler] : actions) {
    const QStringList parts = QString::fromUtf8(spec).split(QLatin1Char('|'));
    QAction* action = MakeAction(box, parts[0], parts[1], handler);
    auto* button = new QToolButton(box);
    button->setObjectName(QStringLiteral("btn") + parts[0]);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(56);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  // The page's own read and save buttons of each list do nothing: the page's read and write do.
  for (int i = 0; i < 2; ++i) {
    const QString button_name = QStringLiteral("BitBtn%1").arg(read_button + i);
    auto* button = new QPushButton(i == 0 ? QStringLiteral("读取") : QStringLiteral("保存"), box);
    button->setObjectName(button_name);
    button->setMinimumWidth(56);
    ConnectHandler(button, &QPushButton::clicked, this, button_name + QStringLiteral("Click"), [] {});
    buttons->addWidget(button);
  }
  box_layout->addLayout(buttons);
  return box;
}

// --- rows of the tables --------------------------------------------------------------------------

std::vector<PeriodRow> TimeGroupSheet::PeriodRows() const {
  // Rows are taken in table order, and the index and PName columns are left out. The place in the
  // result is thus the period's number on the device, and removing a row moves the later ones up
  // by one.
  std::vector<PeriodRow> rows;
  for (int r = 0; r < periods_->rowCount(); ++r)
    rows.push_back({periods_->Text(r, QStringLiteral("StartTime")), periods_->Text(r, QStringLiteral("EndTime")),
                    IsOn(periods_, r, "EnableTime"), periods_->Int(r, QStringLiteral("Type")),
                    periods_->Int(r, QStringLiteral("DoorParam")), periods_->Int(r, QStringLiteral("Amount")),
                    periods_->Int(r, QStringLiteral("LimitTimes"))});
  return rows;
}

std::vector<GroupRow> TimeGroupSheet::GroupRows() const {
  std::vector<GroupRow> rows;
  for (int r = 0; r < groups_->rowCount(); ++r) {
    GroupRow row;
    // Unused places are kept as empty texts, so a row has eight entries however many periods the
    // group uses.
    for (int i = 0; i < 8; ++i) row.periods[size_t(i)] = groups_->Text(r, QStringLiteral("P%1").arg(i + 1));
    rows.push_back(row);
  }
  return rows;
}

std::vector<WeekRow> TimeGroupSheet::WeekRows() const {
  std::vector<WeekRow> rows;
  // Uses the hidden iTimeGroup number, because the visible TimeGroup column holds a name once a
  // row has been loaded or edited.
  for (int r = 0; r < weeks_->rowCount(); ++r)
    rows.push_back({IsOn(weeks_, r, "Active"), IsOn(weeks_, r, "WorkDay"), weeks_->Int(r, QStringLiteral("iTimeGroup"))});
  return rows;
}

std::vector<DayRow> TimeGroupSheet::DayRows() const {
  std::vector<DayRow> rows;
  // In this table the number is in TimeGroup; PTimeGroup is for display and is not sent.
  for (int r = 0; r < days_->rowCount(); ++r)
    rows.push_back({days_->Text(r, QStringLiteral("StartDay")), days_->Text(r, QStringLiteral("EndDay")),
                    IsOn(days_, r, "Active"), IsOn(days_, r, "WorkDay"), days_->Int(r, QStringLiteral("TimeGroup"))});
  return rows;
}

// The names come in row order, so the place of a name in the list equals the row of its group.
QStringList TimeGroupSheet::GroupNames() const {
  QStringList names;
  for (int r = 0; r < groups_->rowCount(); ++r) names << groups_->Text(r, QStringLiteral("PName"));
  return names;
}

// Writes the seven values that are exchanged with the device. The index and PName are left to
// whoever appended the row, so an edit keeps them.
void TimeGroupSheet::SetPeriod(int row, const PeriodRow& p) {
  periods_->Set(row, QStringLiteral("StartTime"), p.start_time);
  periods_->Set(row, QStringLiteral("EndTime"), p.end_time);
  periods_->Set(row, QStringLiteral("EnableTime"), Flag(p.enabled));
  periods_->Set(row, QStringLiteral("Type"), QString::number(p.type));
  periods_->Set(row, QStringLiteral("DoorParam"), QString::number(p.door_param));
  periods_->Set(row, QStringLiteral("Amount"), QString::number(p.amount));
  periods_->Set(row, QStringLiteral("LimitTimes"), QString::number(p.limit_times));
}

// Name and number of the group are written together; setting one without the other would show a
// group different from the one sent.
void TimeGroupSheet::SetDay(int row, const DayChoice& day) {
  days_->Set(row, QStringLiteral("StartDay"), day.start_day);
  days_->Set(row, QStringLiteral("EndDay"), day.end_day);
  days_->Set(row, QStringLiteral("Active"), Flag(day.active));
  days_->Set(row, QStringLiteral("WorkDay"), Flag(day.work_day));
  days_->Set(row, QStringLiteral("PTimeGroup"), day.group_text);
  days_->Set(row, QStringLiteral("TimeGroup"), day.group_value);
}

// --- loading and saving --------------------------------------------------------------------------

CallResult TimeGroupSheet::LoadTimePeriodList() {
  // Disabling comes before the read so that each early return below leaves the box disabled. The
  // table is empty by then, and the disabled box is what stops SaveTimePeriodList from sending
  // that empty list over the device's periods.
  period_box_->setEnabled(false);
  periods_->Clear();
  int32_t count = 0;
  QString text;
  const CallResult call = control_.server().Door.ReadTimePeriods(control_.devId(), count, text);
  if (!call.ok()) return call;
  // The text is remembered in the joined form because SaveTimePeriodList compares it with the text
  // it builds from the rows. PeriodRowsText must reproduce that form exactly, or an untouched list
  // would be sent again.
  control_.cache().Remember(QStringLiteral("lsTimePeriods"), JoinedLines(text));
  const auto rows = PeriodRowsOfText(text, count);
  if (!rows) return Unreadable("时间段");
  for (const PeriodRow& p : *rows) {
    const int row = periods_->Append();
    // Number and name both follow from the row's position, as in AddTime, so the first period read
    // has index 0.
    periods_->Set(row, QStringLiteral("index"), QString::number(row));
    periods_->Set(row, QStringLiteral("PName"), PeriodName(row));
    SetPeriod(row, p);
  }
  period_box_->setEnabled(true);
  FirstRow(period_grid_);
  return call;
}

CallResult TimeGroupSheet::SaveTimePeriodList() {
  // A disabled box means the last read failed or could not be understood. The step then reports
  // code 0 without calling the device.
  if (!period_box_->isEnabled()) return CallResult::Code(0);
  const QString text = PeriodRowsText(PeriodRows());
  if (control_.cache().IsUnchanged(QStringLiteral("lsTimePeriods"), text)) return CallResult::Code(0);
  // Count and text come from the same table with no change between them, so they agree.
  return control_.server().Door.SetTimePeriods(control_.devId(), periods_->rowCount(), text);
}

// Works as LoadTimePeriodList does, except that the device gives no separate count: the number of
// groups follows from the text alone.
CallResult TimeGroupSheet::LoadTimeGroupList() {
  group_box_->setEnabled(false);
  groups_->Clear();
  QString text;
  const CallResult call = control_.server().Door.ReadTimeGroup(control_.devId(), text);
  if (!call.ok()) return call;
  control_.cache().Remember(QStringLiteral("lsTimeGroups"), JoinedLines(text));
  const auto rows = GroupRowsOfText(text);
  if (!rows) return Unreadable("时间组");
  for (const GroupRow& g : *rows) {
    const int row = groups_->Append();
    groups_->Set(row, QStringLiteral("index"), QString::number(row));
    groups_->Set(row, QStringLiteral("PName"), GroupName(row));
    for (int i = 0; i < 8; ++i) groups_->Set(row, QStringLiteral("P%1").arg(i + 1), g.periods[size_t(i)]);
  }
  group_box_->setEnabled(true);
  FirstRow(group_grid_);
  return call;
}

CallResult TimeGroupSheet::SaveTimeGroupList() {
  // Without a successful read the group table may be empty or partial, so nothing is sent.
  if (!group_box_->isEnabled()) return CallResult::Code(0);
  const QString text = GroupRowsText(GroupRows());
  if (control_.cache().IsUnchanged(QStringLiteral("lsTimeGroups"), text)) return CallResult::Code(0);
  return control_.server().Door.SetTimeGroup(control_.devId(), text);
}

CallResult TimeGroupSheet::LoadWeekList() {
  // Unlike the other loads, this one does not clear its table, because the seven weekday rows are
  // fixed. After a failed read the old values stay visible, but the disabled box keeps
  // SaveWeekList from sending them.
  week_box_->setEnabled(false);
  QString text;
  const CallResult call = control_.server().Door.ReadWeekProperty(control_.devId(), text);
  if (!call.ok()) return call;
  control_.cache().Remember(QStringLiteral("lsWeekProperty"), JoinedLines(text));
  // Only as many lines are parsed as the table has rows, which keeps the loop below inside the
  // table. With nine lines the last two are ignored; with five, Friday and Saturday keep the
  // values they had.
  const auto rows = WeekRowsOfText(SplitTextLines(text).mid(0, weeks_->rowCount()).join(QStringLiteral("\r\n")));
  if (!rows) return Unreadable("星期属性");
  for (int r = 0; r < int(rows->size()); ++r) {
    const WeekRow& w = (*rows)[size_t(r)];
    weeks_->Set(r, QStringLiteral("Active"), Flag(w.active));
    weeks_->Set(r, QStringLiteral("WorkDay"), Flag(w.work_day));
    // The name is for the grid and the number on the next line is for saving; both come from the
    // same value.
    weeks_->Set(r, QStringLiteral("TimeGroup"), GroupName(w.time_group));
    weeks_->Set(r, QStringLiteral("iTimeGroup"), QString::number(w.time_group));
  }
  week_box_->setEnabled(true);
  FirstRow(week_grid_);
  return call;
}

CallResult TimeGroupSheet::SaveWeekList() {
  if (!week_box_->isEnabled()) return CallResult::Code(0);
  const QString text = WeekRowsText(WeekRows());
  if (control_.cache().IsUnchanged(QStringLiteral("lsWeekProperty"), text)) return CallResult::Code(0);
  return control_.server().Door.SetWeekProperty(control_.devId(), text);
}

CallResult TimeGroupSheet::LoadDayList() {
  // The box stays disabled on each early return, which also keeps an emptied day table from being
  // sent.
  day_box_->setEnabled(false);
  days_->Clear();
  QString text;
  const CallResult call = control_.server().Door.ReadDayProperty(control_.devId(), text);
  if (!call.ok()) return call;
  control_.cache().Remember(QStringLiteral("lsDays"), JoinedLines(text));
  const auto rows = DayRowsOfText(text);
  if (!rows) return Unreadable("日属性");
  for (const DayRow& d : *rows)
    SetDay(days_->Append(), {d.start_day, d.end_day, d.active, d.work_day, GroupName(d.time_group),
                             QString::number(d.time_group)});
  day_box_->setEnabled(true);
  FirstRow(day_grid_);
  return call;
}

CallResult TimeGroupSheet::SaveDayList() {
  if (!day_box_->isEnabled()) return CallResult::Code(0);
  const QString text = DayRowsText(DayRows());
  if (control_.cache().IsUnchanged(QStringLiteral("lsDays"), text)) return CallResult::Code(0);
  return control_.server().Door.SetDayProperty(control_.devId(), text);
}

// --- actions -------------------------------------------------------------------------------------

void TimeGroupSheet::AddTime() {
  PeriodRow period;
  // The row is appended only after the dialog is accepted, so cancelling leaves no blank period
  // behind.
  if (!EditTimePeriod(control_.ui(), &control_, period)) return;
  const int row = periods_->Append();
  periods_->Set(row, QStringLiteral("index"), QString::number(row));
  periods_->Set(row, QStringLiteral("PName"), PeriodName(row));
  SetPeriod(row, period);
  // Makes the new row current, so a following edit or delete applies to it.
  period_grid_->setCurrentIndex(periods_->index(row, 0));
}

void TimeGroupSheet::EditTime() {
  if (periods_->rowCount() == 0) return;
  const int row = CurrentRow(period_grid_);
  // Works on a copy of the row, so a cancelled dialog changes nothing in the table.
  PeriodRow period = PeriodRows()[size_t(row)];
  if (EditTimePeriod(control_.ui(), &control_, period)) SetPeriod(row, period);
}

void TimeGroupSheet::DeleteTime() {
  if (periods_->rowCount() > 0) periods_->Remove(CurrentRow(period_grid_));
}

void TimeGroupSheet::AddTimeGroup() {
  // At the limit the action ends before the dialog opens, so no input is lost.
  if (groups_->rowCount() >= kMaxTimeGroups) return;
  QStringList all;
  for (int r = 0; r < periods_->rowCount(); ++r) all << periods_->Text(r, QStringLiteral("PName"));
  QStringList chosen;
  // The qualified name is required: inside the class, EditTimeGroup alone finds the member without
  // parameters and hides the dialog function.
  if (!qv::controls::EditTimeGroup(control_.ui(), &control_, all, chosen)) return;
  const int row = groups_->Append();
  groups_->Set(row, QStringLiteral("index"), QString::number(row));
  groups_->Set(row, QStringLiteral("PName"), GroupName(row));
  // value(i) gives an empty text past the end of the list. With three periods chosen, P1 to P3 are
  // filled and P4 to P8 are blank.
  for (int i = 0; i < 8; ++i) groups_->Set(row, QStringLiteral("P%1").arg(i + 1), chosen.value(i));
  group_grid_->setCurrentIndex(groups_->index(row, 0));
}

void TimeGroupSheet::EditTimeGroup() {
  if (groups_->rowCount() == 0) return;
  const int row = CurrentRow(group_grid_);
  QStringList all;
  for (int r = 0; r < periods_->rowCount(); ++r) all << periods_->Text(r, QStringLiteral("PName"));
  QStringList chosen;
  // Empty cells are skipped, so gaps close on editing: with P1 and P3 filled and P2 empty, the
  // dialog gets two names, and accepting them unchanged puts them in P1 and P2.
  for (int i = 1; i <= 8; ++i) {
    const QString cell = groups_->Text(row, QStringLiteral("P%1").arg(i));
    if (!cell.isEmpty()) chosen << cell;
  }
  if (!qv::controls::EditTimeGroup(control_.ui(), &control_, all, chosen)) return;
  // All eight cells are rewritten, so places no longer used are blanked instead of keeping an old
  // period.
  for (int i = 0; i < 8; ++i) groups_->Set(row, QStringLiteral("P%1").arg(i + 1), chosen.value(i));
}

void TimeGroupSheet::DeleteTimeGroup() {
  if (groups_->rowCount() > 0) groups_->Remove(CurrentRow(group_grid_));
}

void TimeGroupSheet::EditWeek() {
  // No check for an empty table is needed, as the seven rows are always there.
  const int row = CurrentRow(week_grid_);
  DayChoice day;
  day.active = IsOn(weeks_, row, "Active");
  day.work_day = IsOn(weeks_, row, "WorkDay");
  // The dialog is given the current group by its number. On acceptance both the name and the
  // number are taken from it and stored in their two columns.
  day.group_value = weeks_->Text(row, QStringLiteral("iTimeGroup"));
  if (!EditWeekDay(control_.ui(), &control_, weeks_->Text(row, QStringLiteral("WName")), GroupNames(), day)) return;
  weeks_->Set(row, QStringLiteral("Active"), Flag(day.active));
  weeks_->Set(row, QStringLiteral("WorkDay"), Flag(day.work_day));
  weeks_->Set(row, QStringLiteral("TimeGroup"), day.group_text);
  weeks_->Set(row, QStringLiteral("iTimeGroup"), day.group_value);
}

void TimeGroupSheet::AddDay() {
  // As with the groups, a full table ends the action before the dialog is shown.
  if (days_->rowCount() >= kMaxSpecialDays) return;
  DayChoice day;
  if (!EditSpecialDay(control_.ui(), &control_, GroupNames(), day)) return;
  const int row = days_->Append();
  SetDay(row, day);
  day_grid_->setCurrentIndex(days_->index(row, 0));
}

void TimeGroupSheet::EditDay() {
  if (days_->rowCount() == 0) return;
  const int row = CurrentRow(day_grid_);
  // The last two values are the name and then the number, which in this table means PTimeGroup
  // before TimeGroup.
  DayChoice day{days_->Text(row, QStringLiteral("StartDay")),   days_->Text(row, QStringLiteral("EndDay")),
                IsOn(days_, row, "Active"),                       IsOn(days_, row, "WorkDay"),
                days_->Text(row, QStringLiteral("PTimeGroup")), days_->Text(row, QStringLiteral("TimeGroup"))};
  if (EditSpecialDay(control_.ui(), &control_, GroupNames(), day)) SetDay(row, day);
}

void TimeGroupSheet::DeleteDay() {
  if (days_->rowCount() > 0) days_->Remove(CurrentRow(day_grid_));
}

// Creates the page object and registers a read and a write step for each of the four lists. The
// steps capture a plain pointer; the object belongs to the sheet widget, so they must not run
// after that widget is gone.
void AttachTimeGroupSheet(SetupSheet& setup) {
  auto* sheet = new TimeGroupSheet(setup.control(), setup.sheet());
  setup.RegisterRead(QStringLiteral("TimePeriods"), [sheet] { return sheet->LoadTimePeriodList(); }, kEscapes);
  setup.RegisterWrite(QStringLiteral("TimePeriods"), [sheet] { return sheet->SaveTimePeriodList(); }, kEscapes);
  setup.RegisterRead(QStringLiteral("TimeGroups"), [sheet] { return sheet->LoadTimeGroupList(); }, kEscapes);
  setup.RegisterWrite(QStringLiteral("TimeGroups"), [sheet] { return sheet->SaveTimeGroupList(); }, kEscapes);
  setup.RegisterRead(QStringLiteral("WeekProperties"), [sheet] { return sheet->LoadWeekList(); }, kEscapes);
  setup.RegisterWrite(QStringLiteral("WeekProperties"), [sheet] { return sheet->SaveWeekList(); }, kEscapes);
  setup.RegisterRead(QStringLiteral("DayProperties"), [sheet] { return sheet->LoadDayList(); }, kEscapes);
  setup.RegisterWrite(QStringLiteral("DayProperties"), [sheet] { return sheet->SaveDayList(); }, kEscapes);
  // The fixed amount and count of a period mean something only on a consumption terminal.
  setup.OnCheckModel([sheet](int32_t device_type) {
    const bool consumption = IsConsumptionClass(device_type);
    for (const char* field : {"Amount", "LimitTimes"})
      sheet->periodGrid()->setColumnHidden(sheet->periods()->Column(QString::fromLatin1(field)), !consumption);
  });
}

}  // namespace qv::controls
