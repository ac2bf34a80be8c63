/*
 * Keeps four editable lists of a setup page and turns their rows into the texts sent to the device
 * server. The constructor finds the widgets by name and binds the handlers. Add and double-click
 * handlers run a modal entry dialog or fill the page's own edit, and change a row only from there.
 * Write handlers collect the rows and pass them through the text builders to the server's Meal
 * calls. The list widgets are the only store of the rows, so what the list shows is what is sent,
 * and the column order set on adding must match the order the builders read.
 */
#include "setup/consume_list_editors.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/advance_rule_dialog.h"
#include "setup/card_manager_dialog.h"
#include "setup/consume_dialogs.h"
#include "setup/dinner_params_dialog.h"
#include "setup/fdevsetup.h"
#include "setup/page_consume.h"
#include "setup/setup_pages.h"
#include "text/exact_decimal.h"
#include "uiservices/ui_services.h"

namespace qv::controls {
namespace {

// Shared by the meal-period, enterprise-id and menu-price writes; the CPU-card button shows its
// own text, which ends in an exclamation mark.
const QString kDone = QStringLiteral("设置成功");
const QString kCrLf = QStringLiteral("\r\n");

// Meal-period columns.
enum MealColumn { kStart, kEnd, kMode, kModeName, kAmount, kCount };

// "hhmm" from a masked "hh:mm" edit: characters 1-2 and 4-5.
QString FourDigits(const QString& clock) { return clock.mid(0, 2) + clock.mid(3, 2); }

// Fills from column 0 upwards and leaves columns past the end of the given texts as they are, so
// callers must list the texts in column order.
void SetRow(QTreeWidgetItem* item, const QStringList& columns) {
  for (int c = 0; c < columns.size(); ++c) item->setText(c, columns[c]);
}

}  // namespace

// A row {"0730", "0900", "1", name, "5.5", "2"} becomes "0730,0900,1,5.5,2" and a line end. The
// amount stays in yuan here, unlike the menu prices. A column missing from a short row gives an
// empty field, so the later fields keep their places.
QString MealPeriodsText(const QList<QStringList>& rows) {
  QString text;
  for (const QStringList& row : rows) {
    text += row.value(kStart) + ',' + row.value(kEnd) + ',' + row.value(kMode) + ',' + row.value(kAmount) + ',' +
            row.value(kCount) + kCrLf;
  }
  return text;
}

QString EnterpriseIdsText(const QList<QStringList>& rows) {
  QString text;
  for (const QStringList& row : rows) text += row.value(0) + ',' + row.value(1) + kCrLf;
  return text;
}

// Each price keeps its place, because an unreadable one is replaced and not dropped: "2", "x",
// "3.5" gives "200,0,350". Dropping it would move every later price to the wrong menu position.
QString MenuPricesText(const QStringList& prices) {
  QStringList cents;
  for (const QString& price : prices) {
    cents << QString::fromStdString(text::ShiftDecimal(price.toStdString(), 2).value_or("0"));
  }
  return cents.join(',');
}

// The leading number is the row's present position, not a stored id, so deleting a row renumbers
// those after it at the next write.
QString AidRowsText(const QList<QStringList>& rows) {
  QString text;
  for (int n = 0; n < rows.size(); ++n) {
    const QStringList& row = rows[n];
    text += QString::number(n) + ',' + row.value(0);
    // Columns 1 to 4 are the format, index, value and name, in the order btAddAIDDataClick stores
    // them.
    for (int c = 1; c <= 4; ++c) text += ',' + row.value(c);
    text += kCrLf;
  }
  return text;
}

// Every row gets as many texts as the list has columns, with empty cells included, so the builders
// can address columns by fixed index.
QList<QStringList> RowTexts(const QTreeWidget& list) {
  QList<QStringList> rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    QStringList row;
    for (int c = 0; c < list.columnCount(); ++c) row << item->text(c);
    rows << row;
  }
  return rows;
}

// Goes by the selection, not by the current item. The item still belongs to the list, so the
// pointer is good only until that row is deleted.
QTreeWidgetItem* FirstSelected(const QTreeWidget& list) {
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    if (list.topLevelItem(i)->isSelected()) return list.topLevelItem(i);
  }
  return nullptr;
}

// The control is the parent and so deletes this object; the widget pointers are borrowed from the
// sheets.
ConsumeListEditors::ConsumeListEditors(TFDevSetup& control, QWidget* consume_sheet, QWidget* menu_sheet,
                                       QWidget* card_format_sheet)
    : QObject(&control), control_(control) {
  // ConsumeListEditorsOf finds the object by this name, so the two must stay the same.
  setObjectName(QStringLiteral("ConsumeListEditors"));
  const auto bind = [this](QWidget* sheet, const char* button, void (ConsumeListEditors::*handler)()) {
    if (sheet == nullptr) return;
    auto* b = sheet->findChild<QPushButton*>(QString::fromLatin1(button));
    if (b == nullptr) return;
    ConnectHandler(b, &QPushButton::clicked, this, QString::fromLatin1(button) + QStringLiteral("Click"),
                   [this, handler] { (this->*handler)(); });
  };
  // The list pointer is stored before the handler is looked at, so a list bound without a
  // double-click handler can still be used by its buttons.
  const auto bind_list = [this](QWidget* sheet, const char* name, QTreeWidget*& list,
                                void (ConsumeListEditors::*handler)()) {
    if (sheet == nullptr) return;
    list = sheet->findChild<QTreeWidget*>(QString::fromLatin1(name));
    if (list == nullptr || handler == nullptr) return;
    ConnectHandler(list, &QTreeWidget::itemDoubleClicked, this, QString::fromLatin1(name) + QStringLiteral("DblClick"),
                   [this, handler] { (this->*handler)(); });
  };

  bind_list(consume_sheet, "lvmealtime", lvmealtime_, &ConsumeListEditors::lvmealtimeDblClick);
  bind(consume_sheet, "btnmealtimeadd", &ConsumeListEditors::btnmealtimeaddClick);
  bind(consume_sheet, "btnmealtimedel", &ConsumeListEditors::btnmealtimedelClick);
  bind(consume_sheet, "btnmealtimeWrt", &ConsumeListEditors::btnmealtimeWrtClick);
  bind_list(consume_sheet, "lvEntpID", lvEntpID_, &ConsumeListEditors::lvEntpIDDblClick);
  bind(consume_sheet, "btIDadd", &ConsumeListEditors::btIDaddClick);
  bind(consume_sheet, "btIDDel", &ConsumeListEditors::btIDDelClick);
  bind(consume_sheet, "IDwrite", &ConsumeListEditors::IDwriteClick);
  bind(consume_sheet, "btn5", &ConsumeListEditors::btn5Click);
  bind(consume_sheet, "btn8", &ConsumeListEditors::btn8Click);
  bind(consume_sheet, "Button2", &ConsumeListEditors::Button2Click);

  bind_list(menu_sheet, "lvPriceList", lvPriceList_, &ConsumeListEditors::lvPriceListDblClick);
  bind(menu_sheet, "btnEditPriceList", &ConsumeListEditors::btnEditPriceListClick);
  bind(menu_sheet, "btnSetPriceList", &ConsumeListEditors::btnSetPriceListClick);
  // AID rows have no double-click edit; they are changed by deleting and adding.
  bind_list(menu_sheet, "lvAIDData", lvAIDData_, nullptr);
  bind(menu_sheet, "btAddAIDData", &ConsumeListEditors::btAddAIDDataClick);
  bind(menu_sheet, "btdelAIDData", &ConsumeListEditors::btdelAIDDataClick);
  bind(menu_sheet, "btsetAIDData", &ConsumeListEditors::btsetAIDDataClick);
  if (menu_sheet != nullptr) {
    lbl3_ = menu_sheet->findChild<QLabel*>(QStringLiteral("lbl3"));
    edt1_ = menu_sheet->findChild<QLineEdit*>(QStringLiteral("edt1"));
    btnEditPriceList_ = menu_sheet->findChild<QPushButton*>(QStringLiteral("btnEditPriceList"));
    // textChanged also fires when code sets a different text, so loading a price by double-click
    // enables the edit button just as typing does.
    if (edt1_ != nullptr) {
      ConnectHandler(edt1_, &QLineEdit::textChanged, this, QStringLiteral("edt1Change"), [this] { edt1Change(); });
    }
  }

  if (card_format_sheet != nullptr) {
    // Looking for the button first keeps a sheet that already has one from getting a second.
    if (card_format_sheet->findChild<QPushButton*>(QStringLiteral("Button4")) == nullptr) {
      auto* cpu = card_format_sheet->findChild<QGroupBox*>(QStringLiteral("grpCPU"));
      auto* grid = cpu != nullptr ? qobject_cast<QGridLayout*>(cpu->layout()) : nullptr;
      if (grid != nullptr) {
        auto* button = new QPushButton(QStringLiteral("设置CPU卡分散因子"), cpu);
        button->setObjectName(QStringLiteral("Button4"));
        // rowCount() is one past the last row index, so the button goes below the existing
        // content.
        grid->addWidget(button, grid->rowCount(), 1, Qt::AlignLeft);
      }
    }
    // Has to follow the creation above, since bind looks the button up by name. Without a grid
    // layout in grpCPU no button is made, and this does nothing.
    bind(card_format_sheet, "Button4", &ConsumeListEditors::Button4Click);
  }
}

void ConsumeListEditors::Message(const QString& text) { control_.ui().MessageBox(&control_, text, QString(), MsgIcon::kNone); }

// Deleting a QTreeWidgetItem also takes it out of its list. With no selection this deletes
// nullptr, which does nothing; with several rows selected only the first goes.
void ConsumeListEditors::DeleteSelected(QTreeWidget* list) {
  if (list == nullptr) return;
  delete FirstSelected(*list);
}

// ---- meal periods -------------------------------------------------------------------------------

void ConsumeListEditors::btnmealtimeaddClick() {
  if (lvmealtime_ == nullptr) return;
  TFrmConsumType dialog(control_.ui(), &control_);
  control_.ui().ExecDialog(dialog);
  if (!dialog.ok()) return;
  // The new item appends itself to the list, and it is created only after OK, so cancel leaves no
  // empty row. The texts follow the MealColumn order.
  SetRow(new QTreeWidgetItem(lvmealtime_),
         {dialog.begin_time(), dialog.end_time(), QString::number(dialog.mode()), ConsumeModeName(dialog.mode()),
          dialog.fix_price(), QString::number(dialog.count())});
}

void ConsumeListEditors::lvmealtimeDblClick() {
  if (lvmealtime_ == nullptr) return;
  QTreeWidgetItem* item = FirstSelected(*lvmealtime_);
  if (item == nullptr) return;
  TFrmConsumType dialog(control_.ui(), &control_);
  // The dialog offers no way to load a row, so its edits are found by object name and filled
  // directly. If one is missing, the handler gives up before showing anything, and the row stays
  // unchanged.
  auto* begin = dialog.findChild<QLineEdit*>(QStringLiteral("medtBeginTime"));
  auto* end = dialog.findChild<QLineEdit*>(QStringLiteral("medtEndTime"));
  auto* mode = dialog.findChild<QComboBox*>(QStringLiteral("cbConsumeModel"));
  auto* amount = dialog.findChild<QLineEdit*>(QStringLiteral("edtFixprice"));
  auto* count = dialog.findChild<QLineEdit*>(QStringLiteral("edtnumber"));
  if (begin == nullptr || end == nullptr || mode == nullptr || amount == nullptr || count == nullptr) return;
  const QString start_text = item->text(kStart);
  const QString end_text = item->text(kEnd);
  // Rows hold "0730" while the edits show "07:30"; FourDigits turns it back after OK.
  begin->setText(start_text.mid(0, 2) + ':' + start_text.mid(2, 2));
  end->setText(end_text.mid(0, 2) + ':' + end_text.mid(2, 2));
  // A mode column that is no whole number (or no item) opens with no mode chosen.
  bool whole = false;
  const int mode_index = item->text(kMode).trimmed().toInt(&whole);
  mode->setCurrentIndex(whole && mode_index >= 0 && mode_index < mode->count() ? mode_index : -1);
  amount->setText(item->text(kAmount));
  count->setText(item->text(kCount));
  control_.ui().ExecDialog(dialog);
  if (!dialog.ok()) return;
  // The dialog object outlives its closing, so its edits can still be read. Apart from the mode
  // name, the row takes the edits' own texts, whereas adding a row takes the results the dialog
  // stored on OK.
  item->setText(kStart, FourDigits(begin->text()));
  item->setText(kEnd, FourDigits(end->text()));
  // Without a chosen mode the row keeps its own.
  if (mode->currentIndex() >= 0) {
    item->setText(kMode, QString::number(mode->currentIndex()));
    item->setText(kModeName, dialog.mode_name());
  }
  item->setText(kAmount, amount->text());
  item->setText(kCount, count->text());
}

void ConsumeListEditors::btnmealtimedelClick() { DeleteSelected(lvmealtime_); }

void ConsumeListEditors::btnmealtimeWrtClick() {
  if (lvmealtime_ == nullptr) return;
  // The rows are read once, so the text and the row count sent with it describe the same list. An
  // empty list sends an empty text and 0.
  const QList<QStringList> rows = RowTexts(*lvmealtime_);
  if (control_.server().Meal.SetConsumeTimeSpan(control_.devId(), MealPeriodsText(rows), static_cast<int32_t>(rows.size())).ok()) {
    Message(kDone);
  }
}

// ---- enterprise ids -------------------------------------------------------------------------------

void ConsumeListEditors::btIDaddClick() {
  if (lvEntpID_ == nullptr) return;
  TFrmAID dialog(&control_);
  control_.ui().ExecDialog(dialog);
  if (!dialog.ok()) return;
  SetRow(new QTreeWidgetItem(lvEntpID_), {QString::number(dialog.id_length()), dialog.enterprise_id()});
}

void ConsumeListEditors::lvEntpIDDblClick() {
  if (lvEntpID_ == nullptr) return;
  QTreeWidgetItem* item = FirstSelected(*lvEntpID_);
  if (item == nullptr) return;
  TFrmAID dialog(&control_);
  auto* length = dialog.findChild<QLineEdit*>(QStringLiteral("edt1"));
  auto* id = dialog.findChild<QLineEdit*>(QStringLiteral("edt2"));
  if (length == nullptr || id == nullptr) return;
  length->setText(item->text(0));
  id->setText(item->text(1));
  control_.ui().ExecDialog(dialog);
  if (!dialog.ok()) return;
  // The length is rewritten from the parsed number, so a text that is no number becomes "0" in the
  // row.
  SetRow(item, {QString::number(dialog.id_length()), dialog.enterprise_id()});
}

void ConsumeListEditors::btIDDelClick() { DeleteSelected(lvEntpID_); }

void ConsumeListEditors::IDwriteClick() {
  if (lvEntpID_ == nullptr) return;
  if (control_.server().Meal.SetEnterpriseClockId(control_.devId(), EnterpriseIdsText(RowTexts(*lvEntpID_))).ok()) {
    Message(kDone);
  }
}

// ---- menu prices ----------------------------------------------------------------------------------

void ConsumeListEditors::lvPriceListDblClick() {
  if (lvPriceList_ == nullptr || lbl3_ == nullptr || edt1_ == nullptr) return;
  const QTreeWidgetItem* item = FirstSelected(*lvPriceList_);
  if (item == nullptr) return;
  // The label carries the target row to btnEditPriceListClick, which reads it as an index from 0.
  // Column 0 must therefore hold the row's position in the list.
  lbl3_->setText(item->text(0));
  edt1_->setText(item->text(1));
}

void ConsumeListEditors::edt1Change() {
  // This class has no call that disables the button again.
  if (btnEditPriceList_ != nullptr) btnEditPriceList_->setEnabled(true);
}

void ConsumeListEditors::btnEditPriceListClick() {
  if (lvPriceList_ == nullptr || lbl3_ == nullptr || edt1_ == nullptr) return;
  // A text that is no number counts as -1, as "-1" itself does: both store "0".
  const auto value = text::ShiftDecimal(edt1_->text().toStdString(), 0);
  // The correction goes into the edit itself, so the user sees the "0" that is stored; other
  // numbers are stored as typed.
  if (!value || *value == "-1") edt1_->setText(QStringLiteral("0"));
  bool whole = false;
  // The target is the row named by the label, not the selected one, so moving the selection after
  // the double-click does not redirect the edit. A label that is no whole number means row 0.
  int position = lbl3_->text().trimmed().toInt(&whole);
  if (!whole) position = 0;
  // topLevelItem gives nullptr for an index outside the list, and then nothing is stored.
  QTreeWidgetItem* item = lvPriceList_->topLevelItem(position);
  if (item != nullptr) item->setText(1, edt1_->text());
}

void ConsumeListEditors::btnSetPriceListClick() {
  if (lvPriceList_ == nullptr) return;
  QStringList prices;
  // Only column 1 is sent; a price is tied to its menu item by its place in the list alone.
  for (int i = 0; i < lvPriceList_->topLevelItemCount(); ++i) prices << lvPriceList_->topLevelItem(i)->text(1);
  if (control_.server().Meal.SetPriceOfmenu(control_.devId(), MenuPricesText(prices)).ok()) Message(kDone);
}

// ---- AID rows -------------------------------------------------------------------------------------

void ConsumeListEditors::btAddAIDDataClick() {
  if (lvAIDData_ == nullptr) return;
  TFAIDSetUp dialog(&control_);
  control_.ui().ExecDialog(dialog);
  if (!dialog.ok()) return;
  // AidRowsText reads these five columns by index, so a change of order here changes the text
  // sent.
  SetRow(new QTreeWidgetItem(lvAIDData_), {QString::number(dialog.aid_length()), dialog.card_format(),
                                           QString::number(dialog.format_index()), dialog.aid_value(), dialog.aid_name()});
}

void ConsumeListEditors::btdelAIDDataClick() { DeleteSelected(lvAIDData_); }

void ConsumeListEditors::btsetAIDDataClick() {
  if (lvAIDData_ == nullptr) return;
  // The outcome is not reported.
  (void)control_.server().Meal.SetClockAIDData(control_.devId(), AidRowsText(RowTexts(*lvAIDData_)));
}

// ---- CPU-card diversification factor --------------------------------------------------------------

void ConsumeListEditors::Button4Click() {
  int32_t value = 0;
  QString t1, t2, t3, factor, second;
  // Of the values read, only factor and second are used. A failed read is reported, while a failed
  // write below shows nothing.
  if (!control_.server().Meal.ReadCPUCardSetting(value, t1, t2, t3, factor, second).ok()) {
    Message(QStringLiteral("读取失败！"));
    return;
  }
  // An empty factor ends here with a notice, before any write to the device.
  if (factor.isEmpty()) {
    Message(QStringLiteral("不需要设置分散因子！"));
    return;
  }
  if (control_.server().Meal.SetCPUCardKeySeed(control_.devId(), factor, second).ok()) {
    Message(QStringLiteral("设置成功！"));
  }
}

// ---- consumption dialogs --------------------------------------------------------------------------

void ConsumeListEditors::btn5Click() { ShowAdvanceRuleDialog(control_.context(), control_.devId(), &control_); }

void ConsumeListEditors::btn8Click() { ShowDinnerParamsDialog(control_.context(), control_.devId(), &control_); }

void ConsumeListEditors::Button2Click() { OpenCardManager(control_); }

ConsumeListEditors* ConsumeListEditorsOf(TFDevSetup& control) {
  // Only direct children are searched, which works because the constructor makes the control the
  // parent.
  return control.findChild<ConsumeListEditors*>(QStringLiteral("ConsumeListEditors"), Qt::FindDirectChildrenOnly);
}

void AttachConsumeListEditors(SetupSheet& sheet) {
  // No pointer is kept, since the control owns the object. The widgets are looked up once, in the
  // constructor, so ones added to the sheets later stay unbound.
  new ConsumeListEditors(sheet.control(), sheet.OtherSheet(QStringLiteral("tsConsumeSetup")),
                         sheet.OtherSheet(QStringLiteral("tsMenuAIDSetup")), sheet.sheet());
}

}  // namespace qv::controls
