/*
 * Builds the widgets of two setup sheets and moves their values between the screen and the
 * terminal through the server's Meal calls. A sheet object creates its widgets in the constructor,
 * then the Attach functions register its loaders and its page write as named steps that the setup
 * control runs later. Loaders open a FillGuard before they touch a widget and return the summed
 * codes of their calls. The page writes ignore what their calls return and press some of the
 * sheet's own buttons, so the handlers attached to those buttons do that part of the writing.
 * Amounts are yuan text on screen and whole cents in the calls.
 */
#include "setup/page_consume.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/comma_text.h"
#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/consume_money.h"
#include "setup/fdevsetup.h"
#include "setup/qv_edit.h"
#include "setup/setup_pages.h"
#include "text/exact_decimal.h"

namespace qv::controls {
namespace {

// A read-only report list: whole-row selection, several rows selectable.
QTreeWidget* ReportList(const QString& name, const QStringList& columns, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setColumnCount(static_cast<int>(columns.size()));
  list->setHeaderLabels(columns);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setAllColumnsShowFocus(true);
  // Columns follow the width of their contents, and the last one takes whatever width remains.
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list->header()->setStretchLastSection(true);
  return list;
}

// The parent owns the button. No click handler is connected here, so the object name must stay the
// one the list editors expect.
QPushButton* Button(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

// The position of an item is the value exchanged with the terminal: the loaders select by index
// and the page write sends currentIndex(). Reordering or inserting items therefore changes what is
// sent.
QComboBox* Combo(const QString& name, const QStringList& items, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->addItems(items);
  combo->setCurrentIndex(0);
  return combo;
}

// The maximum is given as yuan text, so 6553.4 stands for 655340 cents in the calls. The field
// starts at "0", so a save before any read sends 0 cents.
TQVEdit* MoneyEdit(const QString& name, int integrals, int decimals, const QString& max, QWidget* parent) {
  auto* edit = new TQVEdit(parent);
  edit->setObjectName(name);
  edit->SetInputStyle(TQVEdit::IsFloat);
  edit->SetIntegrals(integrals);
  edit->SetDecimals(decimals);
  edit->SetMaxValueText(max);
  edit->setText(QStringLiteral("0"));
  return edit;
}

// The label takes the field's own parent, so both sit in the same group box as the grid that
// places them in columns 0 and 1.
void AddLabelled(QGridLayout* grid, int row, const QString& label, QWidget* field) {
  auto* text = new QLabel(label, field->parentWidget());
  text->setBuddy(field);
  grid->addWidget(text, row, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(field, row, 1);
}

// Cents as yuan in the shortest form.
QString CentsText(int32_t cents) { return QString::fromStdString(text::FormatDecimal(cents, 2)); }

// Used for the three amounts of the page write. The text is cut and not rounded: "12.349" gives
// 1234 cents.
int32_t Cents(const TQVEdit* edit) { return YuanToCents(edit->text(), text::DecimalRounding::kCut); }

// A combo set from an index read: an index it does not have selects nothing.
void SelectIndex(QComboBox* combo, int32_t index) { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1); }

// A flag read: 1 checks the box, 0 clears it, any other value leaves it.
void ShowFlag(QCheckBox* box, int32_t flag) {
  if (flag == 1) box->setChecked(true);
  if (flag == 0) box->setChecked(false);
}

// The list filled in one bulk update.
class BulkUpdate {
 public:
  // Painting stops for the lifetime of this object and comes back in the destructor, so an early
  // return or a break out of a fill loop cannot leave the list frozen. The list is only borrowed
  // and must outlive the object.
  explicit BulkUpdate(QTreeWidget* list) : list_(list) { list_->setUpdatesEnabled(false); }
  ~BulkUpdate() { list_->setUpdatesEnabled(true); }
  // A copy would switch painting back on when it is destroyed, while the first object is still
  // filling the list.
  BulkUpdate(const BulkUpdate&) = delete;
  BulkUpdate& operator=(const BulkUpdate&) = delete;

 private:
  QTreeWidget* list_;
};

// Constructing the item with the list as its parent appends it and hands it to the list, which
// deletes it on clear(). That is why the pointer is not kept.
void AddRow(QTreeWidget* list, const QStringList& fields) { new QTreeWidgetItem(list, fields); }

}  // namespace

// The list is built once, on the first call, and covers the modes 0 to 6. The range check comes
// first because indexing a QStringList out of range is not allowed.
QString ConsumeModeName(int mode) {
  static const QStringList names = {QStringLiteral("普通"), QStringLiteral("定值"), QStringLiteral("计次"),
                                    QStringLiteral("固次"), QStringLiteral("菜单"), QStringLiteral("充值"),
                                    QStringLiteral("自动补贴")};
  return mode >= 0 && mode < names.size() ? names[mode] : QString();
}

// Text of four or more characters comes back unchanged, and an empty text becomes "0000".
// LoadConsumeTimeSpans depends on the latter for a row without a start time.
QString PadTimeText(const QString& text) {
  QString padded = text;
  while (padded.size() < 4) padded.prepend(QLatin1Char('0'));
  return padded;
}

QStringList TextLines(const QString& text) {
  // CR LF must be the first alternative: with a single CR tried before it, a Windows line end
  // would count as two breaks and add an empty line between rows.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(breaks);
  // Splitting "a\r\nb\r\n" gives "a", "b" and an empty rest, which goes here. Just one entry is
  // removed, so "a\n\n" still yields "a" and one empty line. An empty text splits into one empty
  // entry and ends as an empty list.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// ---- tsConsumeSetup -------------------------------------------------------------------------

ConsumeSetupSheet::ConsumeSetupSheet(TFDevSetup& control, QWidget* sheet)
    : QObject(sheet), control_(control), sheet_(sheet) {
  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(8, 8, 8, 8);

  auto* mode = new QGroupBox(QStringLiteral("消费方式"), sheet);
  mode->setObjectName(QStringLiteral("grpConsumeMode"));
  auto* m = new QGridLayout(mode);
  // cbsta carries the trade kind and cbmodel the amount mode. Both are passed as item indexes in
  // ReadConsumeMode and SetConsumeMode, where the amount mode comes first.
  cbsta_ = Combo(QStringLiteral("cbsta"),
                 {QStringLiteral("普通交易"), QStringLiteral("联机交易"), QStringLiteral("记账交易")}, mode);
  cbmodel_ = Combo(QStringLiteral("cbmodel"),
                   {QStringLiteral("输入金额"), QStringLiteral("定值金额\t"), QStringLiteral("输入次数"),
                    QStringLiteral("定值次数"), QStringLiteral("菜号消费"), QStringLiteral("出纳充值"),
                    QStringLiteral("自动补贴")},
                   mode);
  // The fixed amount takes two decimals, while the two limits take one.
  fix_price_ = MoneyEdit(QStringLiteral("edFixPrice"), 5, 2, QStringLiteral("10000"), mode);
  per_max_ = MoneyEdit(QStringLiteral("edperMaxExpend"), 4, 1, QStringLiteral("6553.4"), mode);
  day_max_ = MoneyEdit(QStringLiteral("edDayMaxExpend"), 4, 1, QStringLiteral("6553.4"), mode);
  AddLabelled(m, 0, QStringLiteral("交易方式"), cbsta_);
  AddLabelled(m, 1, QStringLiteral("工作模式"), cbmodel_);
  AddLabelled(m, 2, QStringLiteral("定值消费额"), fix_price_);
  AddLabelled(m, 3, QStringLiteral("每次消费限额"), per_max_);
  AddLabelled(m, 4, QStringLiteral("每日消费限额"), day_max_);
  encrypt_ = Combo(QStringLiteral("Cmencrypttype"),
                   {QStringLiteral("厂商密钥"), QStringLiteral("PSAM卡认证"), QStringLiteral("读头认证"),
                    QStringLiteral("固定密钥")},
                   mode);
  card_read_ = Combo(QStringLiteral("cbcardreadtype"), {QStringLiteral("读卡序列号"), QStringLiteral("读卡号")}, mode);
  AddLabelled(m, 5, QStringLiteral("设置机具认证模式"), encrypt_);
  AddLabelled(m, 6, QStringLiteral("联机交易读卡方式"), card_read_);
  // The note tells the user that a zero amount or count switches a function off. Text that is no
  // number is also sent as 0, so an emptied amount field has the same meaning on save.
  auto* note = new QLabel(QStringLiteral("说明:当设置某功能金额和次数为0时，则取消此功能"), mode);
  note->setObjectName(QStringLiteral("lblConsumeNote"));
  note->setWordWrap(true);
  m->addWidget(note, 7, 0, 1, 2);
  auto* dialogs = new QHBoxLayout();
  dialogs->addWidget(Button(QStringLiteral("btn5"), QStringLiteral("高级消费策略"), mode));
  dialogs->addWidget(Button(QStringLiteral("Button2"), QStringLiteral("消费机登陆管理"), mode));
  auto* reservation = Button(QStringLiteral("btn8"), QStringLiteral("订餐验餐管理"), mode);
  // The button exists under its name but is hidden, and a hidden widget takes no room in the row.
  reservation->setVisible(false);
  dialogs->addWidget(reservation);
  m->addLayout(dialogs, 8, 0, 1, 2);
  m->setRowStretch(9, 1);

  auto* periods = new QGroupBox(QStringLiteral("消费时间段"), sheet);
  periods->setObjectName(QStringLiteral("grpMealTime"));
  auto* p = new QGridLayout(periods);
  cbmealtime_ = new QCheckBox(QStringLiteral("启用时间段自动切换功能"), periods);
  cbmealtime_->setObjectName(QStringLiteral("cbmealtime"));
  cballowtime_ = new QCheckBox(QStringLiteral("允许段外消费"), periods);
  cballowtime_->setObjectName(QStringLiteral("cballowtime"));
  p->addWidget(cbmealtime_, 0, 0);
  p->addWidget(cballowtime_, 0, 1);
  lvmealtime_ = ReportList(QStringLiteral("lvmealtime"),
                           {QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("消费模式"),
                            QStringLiteral("模式名称"), QStringLiteral("定值金额(次数)"), QStringLiteral("限次次数")},
                           periods);
  p->addWidget(lvmealtime_, 1, 0, 1, 2);
  auto* period_buttons = RightAlignedRow({Button(QStringLiteral("btnmealtimeadd"), QStringLiteral("添加"), periods),
                                          Button(QStringLiteral("btnmealtimedel"), QStringLiteral("删除"), periods),
                                          Button(QStringLiteral("btnmealtimeWrt"), QStringLiteral("设置"), periods)});
  p->addLayout(period_buttons, 2, 0, 1, 2);

  auto* ids = new QGroupBox(QStringLiteral("企业ID"), sheet);
  ids->setObjectName(QStringLiteral("grpEntpID"));
  auto* i = new QGridLayout(ids);
  cbsetID_ = new QCheckBox(QStringLiteral("企业ID设置"), ids);
  cbsetID_->setObjectName(QStringLiteral("cbsetID"));
  i->addWidget(cbsetID_, 0, 0);
  lvEntpID_ = ReportList(QStringLiteral("lvEntpID"), {QStringLiteral("ID长度"), QStringLiteral("企业ID")}, ids);
  i->addWidget(lvEntpID_, 1, 0);
  auto* id_buttons = RightAlignedRow({Button(QStringLiteral("btIDadd"), QStringLiteral("添加"), ids),
                                      Button(QStringLiteral("btIDDel"), QStringLiteral("删除"), ids)});
  // Kept in a member because SaveConsumeSetup presses it. It joins the two other buttons in the
  // same right-aligned row.
  id_write_ = Button(QStringLiteral("IDwrite"), QStringLiteral("设置"), ids);
  id_buttons->addWidget(id_write_);
  i->addLayout(id_buttons, 2, 0);

  // The mode group fills the left column over both rows. On the right, the periods and the
  // enterprise ids share the height 3 to 2, and the extra width goes to that column.
  grid->addWidget(mode, 0, 0, 2, 1);
  grid->addWidget(periods, 0, 1);
  grid->addWidget(ids, 1, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 3);
  grid->setRowStretch(1, 2);
}

// The two reads do not depend on each other: the fixed amount is still read when the mode read
// fails, and the result is the sum of both codes.
CallResult ConsumeSetupSheet::LoadConsumeMode() {
  TMealControl& meal = control_.server().Meal;
  const int32_t dev = control_.devId();
  int32_t amount_mode = 0, trade_kind = 0, cents = 0;
  const CallResult mode = meal.ReadConsumeMode(dev, amount_mode, trade_kind);
  // Opened before the first widget changes and kept until the return, so all the filling below
  // happens inside it.
  FillGuard filling(sheet_);
  // After a failed read the combos keep what they showed.
  if (mode.ok()) {
    SelectIndex(cbmodel_, amount_mode);
    SelectIndex(cbsta_, trade_kind);
  }
  const CallResult price = meal.ReadConsumeFixPrice(dev, cents);
  if (price.ok()) fix_price_->setText(CentsText(cents));
  return CallResult::Code(StepCode(mode, -1) + StepCode(price, -1));
}

// Each limit is shown only when its own read succeeded, so after one failure that field keeps its
// old text while the other is refreshed.
CallResult ConsumeSetupSheet::LoadConsumeLimits() {
  TMealControl& meal = control_.server().Meal;
  const int32_t dev = control_.devId();
  int32_t per = 0, day = 0;
  const CallResult per_call = meal.ReadPerConsumeLimit(dev, per);
  FillGuard filling(sheet_);
  if (per_call.ok()) per_max_->setText(CentsText(per));
  const CallResult day_call = meal.ReadDayConsumeLimit(dev, day);
  if (day_call.ok()) day_max_->setText(CentsText(day));
  return CallResult::Code(StepCode(per_call, -1) + StepCode(day_call, -1));
}

CallResult ConsumeSetupSheet::LoadConsumeTimeSpans() {
  TMealControl& meal = control_.server().Meal;
  const int32_t dev = control_.devId();
  FillGuard filling(sheet_);
  BulkUpdate bulk(lvmealtime_);
  int32_t auto_switch = 0, outside = 0;
  const CallResult flags = meal.ReadConsumeTimeParam(dev, auto_switch, outside);
  if (flags.ok()) {
    ShowFlag(cbmealtime_, auto_switch);
    ShowFlag(cballowtime_, outside);
  }
  // Cleared before the read, so a failed read leaves an empty list and not rows of an earlier one.
  // The two check boxes above behave differently: they keep their state after a failure.
  lvmealtime_->clear();
  QString rows;
  int32_t count = 0;
  const CallResult spans = meal.ReadConsumeTimeSpan(dev, rows, count);
  if (spans.ok()) {
    const QStringList lines = TextLines(rows);
    // Both bounds are needed. The count and the text arrive separately, so a count of 3 with two
    // lines adds two rows, and lines beyond the count are ignored.
    for (int n = 0; n < count && n < lines.size(); ++n) {
      QStringList fields = SplitCommaText(lines[n]);
      // A line may split into no fields at all, and the next statement needs a first one.
      if (fields.isEmpty()) fields.append(QString());
      // The first field is the start time, so "30" is shown as "0030".
      fields[0] = PadTimeText(fields[0]);
      AddRow(lvmealtime_, fields);
    }
  }
  return CallResult::Code(StepCode(flags, -1) + StepCode(spans, -1));
}

CallResult ConsumeSetupSheet::LoadEnterpriseIds() {
  FillGuard filling(sheet_);
  BulkUpdate bulk(lvEntpID_);
  lvEntpID_->clear();
  QString rows;
  const CallResult call = control_.server().Meal.ReadEnterpriseClockId(control_.devId(), rows);
  if (call.ok()) {
    for (const QString& line : TextLines(rows)) {
      const QStringList fields = SplitCommaText(line);
      // The first field is the id length, and a length of 0 ends the list: that line and the ones
      // after it are not shown. The isEmpty test must come first because a line may have no
      // fields.
      if (!fields.isEmpty() && fields[0] == QLatin1String("0")) break;
      // value() yields an empty text for a field that is not there, so a short line still makes a
      // row of two cells.
      AddRow(lvEntpID_, {fields.value(0), fields.value(1)});
    }
  }
  return CallResult::Code(StepCode(call, -1));
}

// The mode is the item index of the authentication combo. A failed read leaves the selection
// alone.
CallResult ConsumeSetupSheet::LoadAuthorMode() {
  int32_t mode = 0;
  const CallResult call = control_.server().Meal.ReadAuthorMode(control_.devId(), mode);
  FillGuard filling(sheet_);
  if (call.ok()) SelectIndex(encrypt_, mode);
  return CallResult::Code(StepCode(call, -1));
}

// Works like LoadAuthorMode, on the combo that chooses between serial and card number for online
// trades.
CallResult ConsumeSetupSheet::LoadOnlineCardMode() {
  int32_t mode = 0;
  const CallResult call = control_.server().Meal.ReadOnlineCardMode(control_.devId(), mode);
  FillGuard filling(sheet_);
  if (call.ok()) SelectIndex(card_read_, mode);
  return CallResult::Code(StepCode(call, -1));
}

CallResult ConsumeSetupSheet::SaveConsumeSetup() {
  TMealControl& meal = control_.server().Meal;
  const int32_t dev = control_.devId();
  // The amount mode goes before the trade kind, the same order LoadConsumeMode reads them in.
  meal.SetConsumeMode(dev, cbmodel_->currentIndex(), cbsta_->currentIndex());
  meal.SetConsumeFixPrice(dev, Cents(fix_price_));
  meal.SetPerConsumeLimit(dev, Cents(per_max_));
  meal.SetDayConsumeLimit(dev, Cents(day_max_));
  meal.SetAuthorMode(dev, encrypt_->currentIndex());
  meal.SetOnlineCardMode(dev, card_read_->currentIndex());
  // The ids are written by the button's click handler, and only while the check box is set. A
  // disabled button ignores click(), so nothing would be written then.
  if (cbsetID_->isChecked()) id_write_->click();
  // Sends the two switches alone. The rows of the period list are not part of this page write and
  // have their own button, btnmealtimeWrt.
  meal.SetConsumeTimeParam(dev, cbmealtime_->isChecked() ? 1 : 0, cballowtime_->isChecked() ? 1 : 0);
  return CallResult::Code(0);
}

// ---- tsMenuAIDSetup -------------------------------------------------------------------------

MenuAidSheet::MenuAidSheet(TFDevSetup& control, QWidget* sheet) : QObject(sheet), control_(control), sheet_(sheet) {
  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(8, 8, 8, 8);

  auto* menu = new QGroupBox(QStringLiteral(" 菜单价格表"), sheet);
  menu->setObjectName(QStringLiteral("pnlPriceList"));
  auto* m = new QGridLayout(menu);
  // Built by hand and not through ReportList, which allows several selected rows. This list keeps
  // Qt's single selection, matching the one key label and one price field below it.
  prices_ = new QTreeWidget(menu);
  prices_->setObjectName(QStringLiteral("lvPriceList"));
  prices_->setHeaderLabels({QStringLiteral("编号(按键)"), QStringLiteral("单价(元)")});
  prices_->setRootIsDecorated(false);
  prices_->setItemsExpandable(false);
  prices_->setSelectionBehavior(QAbstractItemView::SelectRows);
  prices_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  prices_->setAllColumnsShowFocus(true);
  prices_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // All ten rows exist from the start, with the key as their position and a price of 0.
  // LoadMenuPrices overwrites them by index, so rows must not be added, removed or sorted.
  for (int key = 0; key < kPriceRows; ++key) AddRow(prices_, {QString::number(key), QStringLiteral("0")});
  m->addWidget(prices_, 0, 0, 1, 4);
  auto* key = new QLabel(QStringLiteral("0"), menu);
  key->setObjectName(QStringLiteral("lbl3"));
  key->setMinimumWidth(24);
  auto* price = new TQVEdit(menu);
  price->setObjectName(QStringLiteral("edt1"));
  auto* edit = Button(QStringLiteral("btnEditPriceList"), QStringLiteral("修改"), menu);
  // Starts disabled; nothing in this constructor enables it.
  edit->setEnabled(false);
  m->addWidget(key, 1, 0);
  m->addWidget(price, 1, 1);
  m->addWidget(edit, 1, 2);
  // Kept in a member because SaveMenuAidPage presses it.
  set_prices_ = Button(QStringLiteral("btnSetPriceList"), QStringLiteral("设置"), menu);
  m->addWidget(set_prices_, 1, 3);
  m->setColumnStretch(1, 1);

  auto* aid = new QGroupBox(QStringLiteral("AID"), sheet);
  aid->setObjectName(QStringLiteral("grpAIDData"));
  auto* a = new QGridLayout(aid);
  cbAIDdataset_ = new QCheckBox(QStringLiteral("AID数据设置"), aid);
  cbAIDdataset_->setObjectName(QStringLiteral("cbAIDdataset"));
  a->addWidget(cbAIDdataset_, 0, 0);
  aids_ = ReportList(QStringLiteral("lvAIDData"),
                     {QStringLiteral("卡长度"), QStringLiteral("卡格式"), QStringLiteral("卡格式索引"),
                      QStringLiteral("AID值"), QStringLiteral("AID名称")},
                     aid);
  a->addWidget(aids_, 1, 0);
  auto* aid_buttons = RightAlignedRow({Button(QStringLiteral("btAddAIDData"), QStringLiteral("添加"), aid),
                                       Button(QStringLiteral("btdelAIDData"), QStringLiteral("删除"), aid)});
  set_aids_ = Button(QStringLiteral("btsetAIDData"), QStringLiteral("设置"), aid);
  aid_buttons->addWidget(set_aids_);
  a->addLayout(aid_buttons, 2, 0);

  grid->addWidget(menu, 0, 0);
  grid->addWidget(aid, 0, 1);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 3);
}

// A failed read leaves the prices as they are. Unlike the other lists here, this one is
// overwritten in place and not cleared.
CallResult MenuAidSheet::LoadMenuPrices() {
  QString text;
  const CallResult call = control_.server().Meal.ReadPriceOfmenu(control_.devId(), text);
  if (call.ok()) {
    FillGuard filling(sheet_);
    BulkUpdate bulk(prices_);
    const QStringList values = SplitCommaText(text);
    // Values past the tenth are ignored, and with fewer than ten the remaining rows keep their
    // price.
    for (int n = 0; n < kPriceRows && n < values.size(); ++n) {
      // The values arrive as cents in text form. Moving the decimal point two places left turns
      // "1250" into 12.5 yuan without floating point, and a value that cannot be shifted shows as
      // "0".
      const auto yuan = text::ShiftDecimal(values[n].trimmed().toStdString(), -2);
      prices_->topLevelItem(n)->setText(1, yuan ? QString::fromStdString(*yuan) : QStringLiteral("0"));
    }
  }
  return CallResult::Code(StepCode(call, -1));
}

CallResult MenuAidSheet::LoadAidList() {
  FillGuard filling(sheet_);
  BulkUpdate bulk(aids_);
  // Cleared before the call, so the list is empty after a failed read.
  aids_->clear();
  QString rows;
  const CallResult call = control_.server().Meal.ReadClockAIDData(control_.devId(), rows);
  if (call.ok()) {
    for (const QString& line : TextLines(rows)) {
      // A plain split at the commas. It returns at least one field even for an empty line, so
      // fields[0] below needs no check.
      const QStringList fields = line.split(QLatin1Char(','));
      // The first column is the card length; 0 there marks the end of the list.
      if (fields[0] == QLatin1String("0")) break;
      AddRow(aids_, fields);
    }
  }
  return CallResult::Code(StepCode(call, -1));
}

// The price button is pressed on each page write, the application list's button only while its
// check box is set. Both rely on the click handlers attached to them.
CallResult MenuAidSheet::SaveMenuAidPage() {
  set_prices_->click();
  if (cbAIDdataset_->isChecked()) set_aids_->click();
  return CallResult::Code(0);
}

void AttachConsumeSetupSheet(SetupSheet& setup) {
  // The page is a child of the sheet widget, so the pointer captured by the steps stays valid as
  // long as the sheet exists.
  auto* page = new ConsumeSetupSheet(setup.control(), setup.sheet());
  setup.RegisterRead(QStringLiteral("ConsumeModePrice"), [page] { return page->LoadConsumeMode(); });
  setup.RegisterRead(QStringLiteral("ConsumeLimits"), [page] { return page->LoadConsumeLimits(); });
  setup.RegisterRead(QStringLiteral("ConsumePeriods"), [page] { return page->LoadConsumeTimeSpans(); });
  setup.RegisterRead(QStringLiteral("EnterpriseId"), [page] { return page->LoadEnterpriseIds(); });
  setup.RegisterRead(QStringLiteral("ConsumeAuthMode"), [page] { return page->LoadAuthorMode(); });
  setup.RegisterRead(QStringLiteral("OnlineCardMode"), [page] { return page->LoadOnlineCardMode(); });
  // One write step covers the values of all six read steps above.
  setup.RegisterWrite(QStringLiteral("ConsumeSettings"), [page] { return page->SaveConsumeSetup(); });
}

void AttachMenuAidSheet(SetupSheet& setup) {
  auto* page = new MenuAidSheet(setup.control(), setup.sheet());
  setup.RegisterRead(QStringLiteral("MenuPrices"), [page] { return page->LoadMenuPrices(); });
  setup.RegisterRead(QStringLiteral("AidData"), [page] { return page->LoadAidList(); });
  // Both reads share this write step, which presses the buttons of the two groups.
  setup.RegisterWrite(QStringLiteral("MenuAidSettings"), [page] { return page->SaveMenuAidPage(); });
}

}  // namespace qv::controls
