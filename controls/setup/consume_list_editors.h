// The four lists of the consumption pages that the user edits on the page and writes with a
// button of each list's own: meal periods and enterprise ids (tsConsumeSetup), menu prices and AID
// rows (tsMenuAIDSetup); also the CPU-card diversification factor button of tsConsumeCardFormat and
// the three buttons that open the consumption dialogs.
//
// The sheets build the widgets (lvmealtime, lvEntpID, lvPriceList, lvAIDData, their buttons, lbl3,
// edt1 ...); ConsumeListEditors finds them by name on their sheets and binds the handlers. A widget
// that is missing leaves its handler unbound. Nothing here is cached: every write sends every row.
// Success is a plain message box; a failed write shows nothing (the AID write reports neither).
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qv::controls {

class TFDevSetup;
class SetupSheet;

// The texts the write buttons send, from the rows' column texts (column 0 is the caption).
// Meal periods: "start,end,mode,amount,count" CRLF per row (the mode-name column is not sent).
QString MealPeriodsText(const QList<QStringList>& rows);
// Enterprise ids: "length,id" CRLF per row.
QString EnterpriseIdsText(const QList<QStringList>& rows);
// Menu prices: each price in yuan shifted exactly to cents ("1.5" -> "150", "1.234" -> "123.4", no
// number -> "0"), joined by ",".
QString MenuPricesText(const QStringList& prices);
// AID rows: "n,length,format,index,value,name" CRLF per row, n counted from 0; the fields are
// separated by commas so the device server can split them (the AID list reads back the same way).
QString AidRowsText(const QList<QStringList>& rows);

// The column texts of every row of a list, in list order.
QList<QStringList> RowTexts(const QTreeWidget& list);
// The first selected row in list order; nullptr when none is selected.
QTreeWidgetItem* FirstSelected(const QTreeWidget& list);

class ConsumeListEditors final : public QObject {
  Q_OBJECT
 public:
  // Binds the handlers to the widgets found on the three sheets (any may be nullptr). Adds the
  // button Button4 to tsConsumeCardFormat's CPU group when the sheet has none.
  ConsumeListEditors(TFDevSetup& control, QWidget* consume_sheet, QWidget* menu_sheet, QWidget* card_format_sheet);

  // Meal periods.
  void btnmealtimeaddClick();
  void lvmealtimeDblClick();
  void btnmealtimedelClick();
  void btnmealtimeWrtClick();
  // Enterprise ids.
  void btIDaddClick();
  void lvEntpIDDblClick();
  void btIDDelClick();
  void IDwriteClick();
  // Menu prices.
  void lvPriceListDblClick();
  void edt1Change();
  void btnEditPriceListClick();
  void btnSetPriceListClick();
  // AID rows.
  void btAddAIDDataClick();
  void btdelAIDDataClick();
  void btsetAIDDataClick();
  // CPU-card diversification factor.
  void Button4Click();
  // The consumption dialogs.
  void btn5Click();
  void btn8Click();
  void Button2Click();

 private:
  void Message(const QString& text);
  void DeleteSelected(QTreeWidget* list);

  TFDevSetup& control_;
  QTreeWidget* lvmealtime_ = nullptr;
  QTreeWidget* lvEntpID_ = nullptr;
  QTreeWidget* lvPriceList_ = nullptr;
  QTreeWidget* lvAIDData_ = nullptr;
  QLabel* lbl3_ = nullptr;
  QLineEdit* edt1_ = nullptr;
  QPushButton* btnEditPriceList_ = nullptr;
};

// The editors of a control (nullptr before they are attached).
ConsumeListEditors* ConsumeListEditorsOf(TFDevSetup& control);
// The module attach: runs with tsConsumeCardFormat, after the two consumption sheets are built.
void AttachConsumeListEditors(SetupSheet& sheet);

}  // namespace qv::controls
