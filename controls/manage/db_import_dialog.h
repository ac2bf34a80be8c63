// TFDBImportNameList ("从数据库导入名单"): the card-list manager's import of a database table.
// The top panel names the server, the login and the database ("测试连接" tries it); the sheet
// "人事资料表" names the table and the columns that give card number, employee number and name;
// "导入" replaces the target list's rows by the table's. Every combo is editable (a name may be
// typed) and gets its items from the server. The dialog reaches the server only through the
// ISqlSource it is given.
#pragma once
#include <QDialog>
#include <QString>

#include "controls/forms.h"
#include "manage/db_import.h"
#include "uiservices/ui_services.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv::controls {

class TFDBImportNameList final : public QDialog {
  Q_OBJECT
 public:
  // `ini` is the settings file (TimeClock.ini of the host folder); the widgets are filled from it.
  TFDBImportNameList(ISqlSource& source, IUiServices& ui, QString ini, QWidget* parent = nullptr);

  // The list the import fills (CardNo, EmpNo and Name fields); set before the dialog is shown.
  void SetTarget(DatasetModel* target) { target_ = target; }

  QLineEdit* edServerName() const { return server_; }
  QLineEdit* edSQLUser() const { return user_; }
  QLineEdit* edSQLPass() const { return password_; }
  QCheckBox* cbTrust() const { return trust_; }
  QComboBox* cbDBName() const { return db_name_; }
  QComboBox* cbTableName() const { return table_; }
  QComboBox* cbCardNo() const { return card_no_; }
  QComboBox* cbEmpNo() const { return emp_no_; }
  QComboBox* cbEmpName() const { return emp_name_; }
  PageControl* Pages() const { return pages_; }
  QPushButton* btnTestConnect() const { return test_; }
  QPushButton* btnImport() const { return import_; }
  QPushButton* btnCancel() const { return cancel_; }

  // The widgets' values as settings (the driver as read from the file).
  DbImportSettings Settings() const;

  // The drop-down of cbDBName: the server's databases become its items (the text kept); a
  // failure leaves the items as they were and says nothing.
  void ListDatabases();
  // "测试连接": connects to the chosen database, beeps the result and says so; on success the
  // database's tables become cbTableName's items. True when connected.
  bool TestConnection();
  // A table chosen or typed: its columns become the items of the three column combos.
  void TableChosen(const QString& table);
  // "导入": saves the settings, connects, queries the mapped columns of every row and replaces
  // the target's rows by them, then closes the dialog. A failed connection says
  // "数据库连接失败!", any other failure the driver's text; the dialog stays open then and rows
  // appended before the failure stay. With no column mapped the dialog closes and nothing changes.
  void Import();

 private:
  SqlConnection ConnectionTo(const QString& database) const;
  void Fill(const DbImportSettings& settings);

  ISqlSource& source_;
  IUiServices& ui_;
  QString ini_;
  QString driver_;
  DatasetModel* target_ = nullptr;
  QLineEdit* server_ = nullptr;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
  QCheckBox* trust_ = nullptr;
  QComboBox* db_name_ = nullptr;
  PageControl* pages_ = nullptr;
  QComboBox* table_ = nullptr;
  QComboBox* card_no_ = nullptr;
  QComboBox* emp_no_ = nullptr;
  QComboBox* emp_name_ = nullptr;
  QPushButton* test_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace qv::controls
