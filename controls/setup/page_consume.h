// The consumption terminal's setup sheets of the setup control: tsConsumeSetup (消费设置: trade
// kind and amount mode, fixed amount, per-transaction and daily limits, meal periods, enterprise
// ids, terminal authentication mode, online card-read mode) and tsMenuAIDSetup (菜单和AID设置: the
// ten menu prices and the card application list).
//
// Their steps keep nothing in the setting cache, and their page writes always count as written
// (every call's result is ignored). Amounts travel as whole cents: a yuan text is parsed exactly
// and digits below a cent are cut (0.29 is 29 cents, 8.2 is 820), a text that is no number is 0;
// cents read show in the shortest form (1250 shows "12.5", 1200 shows "12").
//
// The list buttons (add, delete, edit, write) are built here under their form names; their click
// handlers are attached by the list editors. The page writes press IDwrite, btnSetPriceList and
// btsetAIDData the way a user would.
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include "controls/device_server.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace qv::controls {

class SetupSheet;
class TFDevSetup;
class TQVEdit;
void AttachConsumeSetupSheet(SetupSheet& sheet);
void AttachMenuAidSheet(SetupSheet& sheet);

// The display name of a meal period's consumption mode ("普通" ... "自动补贴"; empty for any other
// index).
QString ConsumeModeName(int mode);
// "0" put in front until the text is at least four characters long ("800" -> "0800").
QString PadTimeText(const QString& text);
// The lines of a multi-line text as the device server hands them (CR LF, LF or CR ends a line;
// an empty text, or the empty rest after the last line break, adds no line).
QStringList TextLines(const QString& text);

class ConsumeSetupSheet final : public QObject {
  Q_OBJECT
 public:
  ConsumeSetupSheet(TFDevSetup& control, QWidget* sheet);

  // The loaders: each returns the sum of its calls' codes.
  CallResult LoadConsumeMode();
  CallResult LoadConsumeLimits();
  CallResult LoadConsumeTimeSpans();
  CallResult LoadEnterpriseIds();
  CallResult LoadAuthorMode();
  CallResult LoadOnlineCardMode();
  // The page write: always 0.
  CallResult SaveConsumeSetup();

 private:
  TFDevSetup& control_;
  QWidget* sheet_;
  QComboBox* cbsta_ = nullptr;
  QComboBox* cbmodel_ = nullptr;
  TQVEdit* fix_price_ = nullptr;
  TQVEdit* per_max_ = nullptr;
  TQVEdit* day_max_ = nullptr;
  QCheckBox* cbmealtime_ = nullptr;
  QCheckBox* cballowtime_ = nullptr;
  QTreeWidget* lvmealtime_ = nullptr;
  QCheckBox* cbsetID_ = nullptr;
  QTreeWidget* lvEntpID_ = nullptr;
  QComboBox* encrypt_ = nullptr;
  QComboBox* card_read_ = nullptr;
  QPushButton* id_write_ = nullptr;
};

class MenuAidSheet final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPriceRows = 10;
  MenuAidSheet(TFDevSetup& control, QWidget* sheet);

  CallResult LoadMenuPrices();
  CallResult LoadAidList();
  // The page write: always 0.
  CallResult SaveMenuAidPage();

 private:
  TFDevSetup& control_;
  QWidget* sheet_;
  QTreeWidget* prices_ = nullptr;
  QTreeWidget* aids_ = nullptr;
  QCheckBox* cbAIDdataset_ = nullptr;
  QPushButton* set_prices_ = nullptr;
  QPushButton* set_aids_ = nullptr;
};

}  // namespace qv::controls
