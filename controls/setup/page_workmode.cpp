/*
 * Builds the work-parameter sheet and carries its data between the widgets, two in-memory tables
 * and the device. The constructor turns the specs of Page() into widgets, and AttachWorkModeSheet
 * registers the read and write steps that the setup control runs. Ring times and backlight periods
 * take the same path: a read copies the reply into a fixed-size block, remembers its hex text and
 * decodes it into rows; a write encodes the rows and calls the device when the hex text differs
 * from the remembered one. Adding or deleting a row changes just the table until a write step
 * runs. The WiFi values have no table and go straight between their widgets and the device.
 */
#include "setup/page_workmode.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"
#include "setup/clock_dialogs.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"

namespace qv::controls {
namespace {

constexpr int kWifiTextBytes = 32;

// Keys follow the order of the texts: 0, step, 2 * step and so on, so with step 8 the third text
// has key 16. Moving a text within the list changes the key it stands for.
PickList Picks(std::initializer_list<const char*> texts, int step = 1) {
  PickList picks;
  int key = 0;
  for (const char* t : texts) {
    picks.push_back({key, QString::fromUtf8(t)});
    key += step;
  }
  return picks;
}

// Both relays offer the same seven choices. Step 1 gives keys 0 to 6, which fit in three bits; any
// other argument gives the multiples of 8 up to 48, which use the three bits above, so the
// electric lock is 2 for one relay and 16 for the other. The lists are function statics, so the
// returned references stay valid after the call.
const PickList& RelayPicks(int step) {
  static const PickList one =
      Picks({"无外接设备", "外接报警器", "外接电锁", "外接错误指示灯", "外接正确指示灯", "外接刷卡确认", "外接电铃"});
  static const PickList two = Picks(
      {"无外接设备", "外接报警器", "外接电锁", "外接错误指示灯", "外接正确指示灯", "外接刷卡确认", "外接电铃"}, 8);
  return step == 1 ? one : two;
}

QTableView* Grid(const QString& name, DatasetModel* model, QWidget* parent) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(name);
  // setModel gives the view a new selection model, so whoever connects to selectionModel() has to
  // do it after this call, as the constructor does for the ring grid.
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

// The button takes its text and enabled state from the action and triggers it when clicked. Its
// name is built from the action's, so the action must already be named: actAddRing gives
// btnactAddRing.
QToolButton* ActionButton(QAction* action, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("btn") + action->objectName());
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

// A grid without a current cell counts as being on row 0. An empty table has no such row, so
// callers check rowCount() before they use the result.
int CurrentRow(const QTableView* grid) {
  const QModelIndex current = grid->currentIndex();
  return current.isValid() ? current.row() : 0;
}

FieldSpec NumberField(const QString& name, const QString& label) {
  return {name, label, FieldSpec::Kind::kNumber, INT_MAX, 0, {}};
}

// The index is the bit number in a ring's week mask: Sunday is bit 0 and Saturday bit 6. The
// captions and the boxes made from them must keep this order.
const char* const kWeekdayBoxes[7] = {"日", "一", "二", "三", "四", "五", "六"};

}  // namespace

// The widget names given here are the link to the rest of the sheet: the constructor picks each
// spec by name to place it, and the WiFi steps find their widgets by the same names. A name
// changed here has to change there too.
PageSpec WorkModeSheet::Page() {
  PageSpec page;
  page.sheet = QStringLiteral("tsWorkMode");
  page.caption = QStringLiteral("工作参数");
  // The items get the keys 0, 1, ... from their position, so the first caption of each group
  // stands for 0.
  auto radio = [&](const char* name, const char* caption, std::initializer_list<const char*> items) {
    page.widgets.push_back(
        WidgetSpec(QString::fromLatin1(name), WidgetKind::kRadioGroup, QString::fromUtf8(caption)).Picks(Picks(items)));
  };
  radio("rgpRecordSave", "记录满处理方式", {"停止存储并提示", "覆盖最早的记录"});
  radio("rgp_nopassrec", "存储控制方式", {"非允许时段不存储", "非允许时段存储"});
  radio("rgp_passedrec", "记录存储方式", {"不存储", "存储正常卡"});
  radio("rgp_blackrec", "黑名单卡记录", {"不存储", "存储"});
  radio("rgp_grayrec", "灰名单卡记录", {"不存储", "存储"});
  page.widgets.push_back(
      WidgetSpec("cbRelay1", WidgetKind::kComboKey, QStringLiteral("继电器1:")).Picks(RelayPicks(1)));
  page.widgets.push_back(
      WidgetSpec("cbRelay2", WidgetKind::kComboKey, QStringLiteral("继电器2:")).Picks(RelayPicks(8)));
  auto check = [&](const char* name, const char* caption) {
    page.widgets.push_back(WidgetSpec(QString::fromLatin1(name), WidgetKind::kCheck, QString::fromUtf8(caption)));
  };
  check("CBawork0001", "正常刷卡有提示音");
  check("CBawork0010", "非允许时段，发出相对应提示音");
  check("cbBlackRing", "黑名单刷卡报警，否则静音");
  check("CBawork1000", "灰名单刷卡报警，否则静音");
  check("cbEnableAlarm", "启用外部报警器报警");
  check("cbEnableBuzzing", "启用蜂鸣器报警");
  // The value of this combo is its position, which the WiFi steps pass to the device as the entry
  // number, 0 to 2.
  page.widgets.push_back(
      WidgetSpec("cbwid", WidgetKind::kComboIndex, QStringLiteral("编号")).Picks(Picks({"0", "1", "2"})));
  // The device keeps the network name and the key in 32 GBK bytes each: the edits hold no more,
  // and never half a character.
  page.widgets.push_back(WidgetSpec("edtwname", WidgetKind::kGbkEdit, QStringLiteral("网络名称")).Max(kWifiTextBytes));
  // The position in this list is the security number exchanged with the device, from 0 for OPEN to
  // 6 for WPA2-PSK(CCMP/AES), so entries must not be reordered or inserted in between.
  page.widgets.push_back(WidgetSpec("cbwstype", WidgetKind::kComboIndex, QStringLiteral("安全模式"))
                             .Picks(Picks({"OPEN", "WEP64", "WEP128", "WPA-PSK(TKIP)", "WPA-PSK(CCMP/AES)",
                                           "WPA2-PSK(TKIP)", "WPA2-PSK(CCMP/AES)"})));
  page.widgets.push_back(
      WidgetSpec("edtwpsw", WidgetKind::kGbkEdit, QStringLiteral("密码")).Max(kWifiTextBytes).Masked());
  page.widgets.push_back(
      WidgetSpec("cbb1", WidgetKind::kComboIndex, QStringLiteral("当前所用WIFI编号")).Picks(Picks({"0", "1", "2"})));
  return page;
}

// The object is a child of the sheet widget and is destroyed with it. The top row holds record
// saving, outputs and WiFi; the second row holds the ring times across two columns and the
// backlight periods in the third.
WorkModeSheet::WorkModeSheet(TFDevSetup& control, QWidget* sheet) : QObject(sheet), control_(control), sheet_(sheet) {
  const PageSpec page = Page();
  // Returns a reference into the local page, so it may be used only while the constructor runs. A
  // name that is not found yields the first spec, so the names in the lists below must match those
  // of Page() letter for letter.
  auto spec = [&page](const char* name) -> const WidgetSpec& {
    for (const WidgetSpec& w : page.widgets)
      if (w.name == QLatin1String(name)) return w;
    return page.widgets.front();
  };
  auto* layout = new QGridLayout(sheet);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setHorizontalSpacing(10);
  layout->setVerticalSpacing(6);

  // Record saving: one radio group per bit.
  auto* records = new QWidget(sheet);
  auto* records_layout = new QVBoxLayout(records);
  records_layout->setContentsMargins(0, 0, 0, 0);
  records_layout->setSpacing(2);
  for (const char* name : {"rgpRecordSave", "rgp_nopassrec", "rgp_passedrec", "rgp_blackrec", "rgp_grayrec"})
    records_layout->addWidget(MakeWidget(spec(name), records));
  layout->addWidget(records, 0, 0);

  // Relays and sounds.
  auto* outputs = new QGroupBox(QStringLiteral("外接设备与提示音"), sheet);
  outputs->setObjectName(QStringLiteral("gbOutputs"));
  auto* outputs_grid = new QGridLayout(outputs);
  int row = 0;
  for (const char* name : {"cbRelay1", "cbRelay2"}) {
    auto* label = new QLabel(spec(name).label, outputs);
    QWidget* combo = MakeWidget(spec(name), outputs);
    label->setBuddy(combo);
    outputs_grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    outputs_grid->addWidget(combo, row++, 1);
  }
  for (const char* name :
       {"CBawork0001", "CBawork0010", "cbBlackRing", "CBawork1000", "cbEnableAlarm", "cbEnableBuzzing"})
    outputs_grid->addWidget(MakeWidget(spec(name), outputs), row++, 0, 1, 2);
  // The two combos and six boxes have brought row to 8; the stretch on this empty row takes the
  // spare height and keeps the widgets together at the top.
  outputs_grid->setRowStretch(row, 1);
  layout->addWidget(outputs, 0, 1);

  // WiFi: the control's group grp2.
  QGroupBox* wifi = control.wifiGroup();
  wifi->setTitle(QStringLiteral("WIFI 参数设置  "));
  auto* wifi_grid = new QGridLayout(wifi);
  row = 0;
  for (const char* name : {"cbwid", "edtwname", "cbwstype", "edtwpsw"}) {
    auto* label = new QLabel(spec(name).label, wifi);
    QWidget* w = MakeWidget(spec(name), wifi);
    label->setBuddy(w);
    wifi_grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    // The editor spans two columns because the read and set buttons further down sit side by side
    // in columns 1 and 2.
    wifi_grid->addWidget(w, row++, 1, 1, 2);
  }
  // The name serves twice: as the object name and, with "Click" added, as the handler name, so
  // btn6 is handled as btn6Click.
  auto button = [this, wifi](const char* name, const char* caption, std::function<void()> handler) {
    auto* b = new QPushButton(QString::fromUtf8(caption), wifi);
    b->setObjectName(QString::fromLatin1(name));
    ConnectHandler(b, &QPushButton::clicked, this, QString::fromLatin1(name) + QStringLiteral("Click"),
                   std::move(handler));
    return b;
  };
  IUiServices& ui = control.ui();
  wifi_grid->addWidget(button("btn6", "读 取", [this, &ui] { BeepResult(ui, StepCode(LoadWifiEntry(), -1)); }), row, 1);
  // The read button above leaves row as it is and this one advances it, which puts both on the
  // same line of the grid.
  wifi_grid->addWidget(button("btn7", "设 置",
                              [this, &ui] {
                                // The success message needs a result of 0. The other three WiFi
                                // buttons call BeepResult and show no message of their own.
                                if (BeepResult(ui, StepCode(SaveWifiEntry(), -1)) == 0)
                                  ShowMsg(ui, QStringLiteral("设置成功"), QStringLiteral("OK"));
                              }),
                       row++, 2);
  auto* in_use_label = new QLabel(spec("cbb1").label, wifi);
  QWidget* in_use = MakeWidget(spec("cbb1"), wifi);
  in_use_label->setBuddy(in_use);
  wifi_grid->addWidget(in_use_label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
  wifi_grid->addWidget(in_use, row++, 1, 1, 2);
  wifi_grid->addWidget(button("btn9", "读取", [this, &ui] { BeepResult(ui, StepCode(LoadWifiInUse(), -1)); }), row, 1);
  wifi_grid->addWidget(button("btn10", "设置", [this, &ui] { BeepResult(ui, StepCode(SaveWifiInUse(), -1)); }), row++,
                       2);
  wifi_grid->setRowStretch(row, 1);
  // Adding the group to this layout makes the sheet its parent widget, and the WiFi steps start
  // their search for cbwid, edtwname and the others from the sheet.
  layout->addWidget(wifi, 0, 2);

  // Ring times.
  auto* ring_box = new QGroupBox(QStringLiteral("打铃时间(最多32个)"), sheet);
  ring_box->setObjectName(QStringLiteral("gbRing"));
  auto* ring_layout = new QGridLayout(ring_box);
  // The order of the fields matters: the four columns the user sees come first, because the grid
  // hides everything from column 4 on.
  std::vector<FieldSpec> ring_fields = {NumberField(QStringLiteral("Hour"), QStringLiteral("时")),
                                        NumberField(QStringLiteral("Minute"), QStringLiteral("分")),
                                        NumberField(QStringLiteral("second"), QStringLiteral("秒")),
                                        NumberField(QStringLiteral("continue"), QStringLiteral("持续(秒)")),
                                        NumberField(QStringLiteral("week"), QStringLiteral("星期"))};
  for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Sixday"})
    ring_fields.push_back(NumberField(QString::fromLatin1(day), QString::fromLatin1(day)));
  rings_ = new DatasetModel(QStringLiteral("cdsRing"), ring_fields, this);
  rings_->setObjectName(rings_->name());
  ring_grid_ = Grid(QStringLiteral("dbgRing"), rings_, ring_box);
  // Columns 0 to 3 stay visible: hour, minute, second and duration. Column 4 is the week mask,
  // which the weekday boxes show in readable form, and columns 5 to 11 are the seven day fields.
  for (int c = 4; c < rings_->columnCount(); ++c) ring_grid_->setColumnHidden(c, true);
  ring_layout->addWidget(ring_grid_, 0, 0, 1, 7);
  for (int d = 0; d < 7; ++d) {
    weekdays_[d] = new QCheckBox(QString::fromUtf8(kWeekdayBoxes[d]), ring_box);
    weekdays_[d]->setObjectName(QStringLiteral("CBweek%1").arg(d));
    ring_layout->addWidget(weekdays_[d], 1, d);
  }
  auto* ring_buttons = new QHBoxLayout;
  ring_buttons->addWidget(ActionButton(
      MakeAction(sheet, QStringLiteral("actAddRing"), QStringLiteral("添加"), [this] { AddRing(); }), ring_box));
  ring_buttons->addWidget(ActionButton(
      MakeAction(sheet, QStringLiteral("actDelRing"), QStringLiteral("删除"), [this] { DeleteRing(); }), ring_box));
  ring_buttons->addStretch(1);
  ring_layout->addLayout(ring_buttons, 2, 0, 1, 7);
  connect(ring_grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { RunHandler(QStringLiteral("cdsRingAfterScroll"), [this] { ShowRingWeekdays(); }); });
  // Clicking the row that is already current raises no row change, so the click is connected as
  // well; it sets the boxes back to the mask stored in the row.
  ConnectHandler(ring_grid_, &QTableView::clicked, this, QStringLiteral("dbgRingCellClick"),
                 [this] { ShowRingWeekdays(); });
  layout->addWidget(ring_box, 1, 0, 1, 2);

  // Backlight periods.
  auto* light_box = new QGroupBox(QStringLiteral("背光时间段(1-8个)"), sheet);
  light_box->setObjectName(QStringLiteral("gbLight"));
  auto* light_layout = new QVBoxLayout(light_box);
  // Start and end are held as text of at most five characters and converted from and to minutes by
  // the read and write steps; the brightness stays a number.
  lights_ =
      new DatasetModel(QStringLiteral("cdsLight"),
                       {{QStringLiteral("StartTime"), QStringLiteral("开始时间"), FieldSpec::Kind::kText, 0, 5, {}},
                        {QStringLiteral("EndTime"), QStringLiteral("结束时间"), FieldSpec::Kind::kText, 0, 5, {}},
                        NumberField(QStringLiteral("Light"), QStringLiteral("亮度"))},
                       this);
  lights_->setObjectName(lights_->name());
  light_grid_ = Grid(QStringLiteral("dbgLight"), lights_, light_box);
  light_layout->addWidget(light_grid_);
  auto* light_buttons = new QHBoxLayout;
  light_buttons->addWidget(ActionButton(
      MakeAction(sheet, QStringLiteral("actAddLight"), QStringLiteral("添加"), [this] { AddLight(); }), light_box));
  light_buttons->addWidget(ActionButton(
      MakeAction(sheet, QStringLiteral("actDelLight"), QStringLiteral("删除"), [this] { DeleteLight(); }), light_box));
  light_buttons->addStretch(1);
  light_layout->addLayout(light_buttons);
  layout->addWidget(light_box, 1, 2);
  layout->setRowStretch(1, 1);
}

// --- ring times ----------------------------------------------------------------------------------

void WorkModeSheet::ShowRingWeekdays() {
  // Without rows there is no mask to show, and the boxes are left as they were.
  if (rings_->rowCount() == 0) return;
  const int week = rings_->Int(CurrentRow(ring_grid_), QStringLiteral("week"));
  // Bit d of the mask decides box d: a mask of 62 is binary 0111110 and ticks Monday to Friday,
  // while 65 ticks Sunday and Saturday.
  for (int d = 0; d < 7; ++d) weekdays_[d]->setChecked(((week >> d) & 1) != 0);
}

// Collects the rows in table order for the encoder. The week mask comes first in RingEntry
// although it is the fifth column, so the values must not be rearranged to match the grid.
std::vector<RingEntry> WorkModeSheet::RingRows() const {
  std::vector<RingEntry> rows;
  for (int r = 0; r < rings_->rowCount(); ++r)
    rows.push_back({rings_->Int(r, QStringLiteral("week")), rings_->Int(r, QStringLiteral("Hour")),
                    rings_->Int(r, QStringLiteral("Minute")), rings_->Int(r, QStringLiteral("second")),
                    rings_->Int(r, QStringLiteral("continue"))});
  return rows;
}

CallResult WorkModeSheet::ReadRingTimes() {
  int32_t count = 0;
  QByteArray bytes;
  const CallResult call = control_.server().Dev.ReadRingTime(control_.devId(), count, bytes);
  // A failed call returns before the remembered text and the table are touched, so the sheet keeps
  // what it last showed.
  if (!call.ok()) return call;
  // The block starts out as zeros, so a reply shorter than kRingBlockBytes leaves a defined tail,
  // and the hex text made from it does not depend on leftover memory.
  QByteArray block(kRingBlockBytes, '\0');
  VariantToBuffer(QVariant(bytes), block.data(), block.size());
  // The text comes from the device's bytes and not from the decoded rows. A later write is
  // therefore skipped just when encoding the rows yields exactly these bytes again.
  control_.cache().Remember(QStringLiteral("RingArray"), BlockHexText(block));
  rings_->Clear();
  for (const RingEntry& e : DecodeRingBlock(block, count)) {
    const int row = rings_->Append();
    rings_->Set(row, QStringLiteral("Hour"), e.hour);
    rings_->Set(row, QStringLiteral("Minute"), e.minute);
    rings_->Set(row, QStringLiteral("second"), e.second);
    rings_->Set(row, QStringLiteral("continue"), e.duration);
    rings_->Set(row, QStringLiteral("week"), e.week);
  }
  // The new rows do not make any of them current, so the first is chosen here and its weekdays are
  // shown next.
  if (rings_->rowCount() > 0) ring_grid_->setCurrentIndex(rings_->index(0, 0));
  ShowRingWeekdays();
  return call;
}

CallResult WorkModeSheet::WriteRingTimes() {
  const std::vector<RingEntry> rows = RingRows();
  const std::optional<QByteArray> block = EncodeRingBlock(rows);
  // An empty result means the encoder refused the rows; the step ends here with -1 and the
  // remembered text stays as it was.
  if (!block) return CallResult::Code(-1);
  const QString hex = BlockHexText(*block);
  // An unchanged table is reported as code 0, the same as a successful write, so callers cannot
  // tell that no call was made.
  if (control_.cache().IsUnchanged(QStringLiteral("RingArray"), hex)) return CallResult::Code(0);
  const CallResult call = control_.server().Dev.SetRingTime(control_.devId(), static_cast<int32_t>(rows.size()),
                                                            BufferToVariant(block->constData(), block->size()));
  // The new text is remembered after success only. After a failed write the rows still differ from
  // the remembered text, so the next write tries again.
  if (call.ok()) control_.cache().Remember(QStringLiteral("RingArray"), hex);
  return call;
}

// Adds the row to the table only; the device receives it with the next WriteRingTimes. A cancelled
// dialog leaves the table as it was. Rows are not counted here, since the encoder decides at
// writing whether they fit.
void WorkModeSheet::AddRing() {
  RingRow row;
  if (!EditRingRow(control_.ui(), &control_, row)) return;
  const int r = rings_->Append();
  rings_->Set(r, QStringLiteral("Hour"), row.hour);
  rings_->Set(r, QStringLiteral("Minute"), row.minute);
  rings_->Set(r, QStringLiteral("second"), row.second);
  rings_->Set(r, QStringLiteral("continue"), row.duration);
  rings_->Set(r, QStringLiteral("week"), row.week);
  // Making the new row current lets the boxes show its days and makes it the row a following
  // delete would remove.
  ring_grid_->setCurrentIndex(rings_->index(r, 0));
  ShowRingWeekdays();
}

void WorkModeSheet::DeleteRing() {
  if (rings_->rowCount() == 0) return;
  // With no current cell this removes the first row, because CurrentRow then returns 0.
  rings_->Remove(CurrentRow(ring_grid_));
  ShowRingWeekdays();
}

// --- backlight periods ---------------------------------------------------------------------------

CallResult WorkModeSheet::ReadBacklight() {
  int32_t count = 0;
  QByteArray bytes;
  const CallResult call = control_.server().Display.ReadDisplayBackLight(control_.devId(), count, bytes);
  // As with the ring times, a failed call leaves both the table and the remembered text alone.
  if (!call.ok()) return call;
  QByteArray block(kLightBlockBytes, '\0');
  VariantToBuffer(QVariant(bytes), block.data(), block.size());
  control_.cache().Remember(QStringLiteral("LightArray"), BlockHexText(block));
  lights_->Clear();
  for (const LightPeriod& p : DecodeLightBlock(block, count)) {
    const int row = lights_->Append();
    // The device's minute values become text here; WriteBacklight turns the text back with
    // MinutesOfText, so the two conversions must stay inverse or an untouched table would look
    // changed.
    lights_->Set(row, QStringLiteral("StartTime"), MinutesText(p.start));
    lights_->Set(row, QStringLiteral("EndTime"), MinutesText(p.end));
    lights_->Set(row, QStringLiteral("Light"), p.level);
  }
  return call;
}

CallResult WorkModeSheet::WriteBacklight() {
  // LightPeriod starts with the brightness, followed by start and end, while the table has the
  // brightness last; the initializer follows the structure.
  std::vector<LightPeriod> rows;
  for (int r = 0; r < lights_->rowCount(); ++r)
    rows.push_back({lights_->Int(r, QStringLiteral("Light")),
                    MinutesOfText(lights_->Text(r, QStringLiteral("StartTime"))),
                    MinutesOfText(lights_->Text(r, QStringLiteral("EndTime")))});
  const std::optional<QByteArray> block = EncodeLightBlock(rows);
  if (!block) return CallResult::Code(-1);
  const QString hex = BlockHexText(*block);
  if (control_.cache().IsUnchanged(QStringLiteral("LightArray"), hex)) return CallResult::Code(0);
  const CallResult call = control_.server().Display.SetDisplayBackLight(
      control_.devId(), static_cast<int32_t>(rows.size()), BufferToVariant(block->constData(), block->size()));
  // Remembered after success only, so a write that failed is repeated by the next one.
  if (call.ok()) control_.cache().Remember(QStringLiteral("LightArray"), hex);
  return call;
}

void WorkModeSheet::AddLight() {
  // The present number of rows is passed along, and an empty result adds nothing, whatever the
  // reason for it.
  const std::optional<LightRow> row = ActAddLight(control_.ui(), &control_, lights_->rowCount());
  if (!row) return;
  const int r = lights_->Append();
  lights_->Set(r, QStringLiteral("StartTime"), row->start_time);
  lights_->Set(r, QStringLiteral("EndTime"), row->end_time);
  lights_->Set(r, QStringLiteral("Light"), row->light);
}

void WorkModeSheet::DeleteLight() {
  if (lights_->rowCount() == 0) return;
  lights_->Remove(CurrentRow(light_grid_));
}

// --- WiFi ------------------------------------------------------------------------------------------

CallResult WorkModeSheet::LoadWifiEntry() {
  // The entry number is taken from the combo at the moment of the call, so the values read belong
  // to the entry chosen then. Choosing another entry does not read it by itself.
  const int32_t entry = WidgetValue(FindWidget(sheet_, QStringLiteral("cbwid")), WidgetKind::kComboIndex).toInt();
  int32_t security = 0;
  QString name;
  QString password;
  const CallResult call = control_.server().Dev.ReadClockWIFI(control_.devId(), entry, security, name, password);
  // The widgets are changed only after a successful call; until then the user's input stays in
  // place.
  if (!call.ok()) return call;
  SetWidgetValue(FindWidget(sheet_, QStringLiteral("cbwstype")), WidgetKind::kComboIndex, security);
  SetWidgetValue(FindWidget(sheet_, QStringLiteral("edtwname")), WidgetKind::kGbkEdit, name);
  SetWidgetValue(FindWidget(sheet_, QStringLiteral("edtwpsw")), WidgetKind::kGbkEdit, password);
  return call;
}

CallResult WorkModeSheet::SaveWifiEntry() {
  const int32_t entry = WidgetValue(FindWidget(sheet_, QStringLiteral("cbwid")), WidgetKind::kComboIndex).toInt();
  const int32_t security = WidgetValue(FindWidget(sheet_, QStringLiteral("cbwstype")), WidgetKind::kComboIndex).toInt();
  // Spaces at both ends of the name and the password are dropped from what is sent, so " office "
  // goes out as "office". The text in the edits is not changed.
  const QString name =
      WidgetValue(FindWidget(sheet_, QStringLiteral("edtwname")), WidgetKind::kGbkEdit).toString().trimmed();
  const QString password =
      WidgetValue(FindWidget(sheet_, QStringLiteral("edtwpsw")), WidgetKind::kGbkEdit).toString().trimmed();
  // Sent on every call: there is no comparison with an earlier read, as there is for the two
  // tables.
  return control_.server().Dev.SetClockWIFI(control_.devId(), entry, security, name, password);
}

CallResult WorkModeSheet::LoadWifiInUse() {
  int32_t entry = 0;
  const CallResult call = control_.server().Dev.ReadClockWIFIID(control_.devId(), entry);
  if (call.ok()) SetWidgetValue(FindWidget(sheet_, QStringLiteral("cbb1")), WidgetKind::kComboIndex, entry);
  return call;
}

CallResult WorkModeSheet::SaveWifiInUse() {
  return control_.server().Dev.SetClockWIFIID(
      control_.devId(), WidgetValue(FindWidget(sheet_, QStringLiteral("cbb1")), WidgetKind::kComboIndex).toInt());
}

// The sheet object belongs to the sheet widget through Qt's parent relation. The registered steps
// hold a plain pointer to it, so they may run only while that widget exists.
void AttachWorkModeSheet(SetupSheet& setup) {
  auto* sheet = new WorkModeSheet(setup.control(), setup.sheet());
  setup.RegisterRead(QStringLiteral("RingTimes"), [sheet] { return sheet->ReadRingTimes(); });
  setup.RegisterWrite(QStringLiteral("RingTimes"), [sheet] { return sheet->WriteRingTimes(); });
  setup.RegisterRead(QStringLiteral("BacklightPeriods"), [sheet] { return sheet->ReadBacklight(); });
  setup.RegisterWrite(QStringLiteral("BacklightPeriods"), [sheet] { return sheet->WriteBacklight(); });
  // This step covers the entry chosen in cbwid. The number of the entry in use is not part of it
  // and moves only through btn9 and btn10.
  setup.RegisterRead(QStringLiteral("WifiParams"), [sheet] { return sheet->LoadWifiEntry(); });
  setup.RegisterWrite(QStringLiteral("WifiParams"), [sheet] { return sheet->SaveWifiEntry(); });
}

}  // namespace qv::controls
