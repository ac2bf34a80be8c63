// The card-list manager's import from a database: the quoting of names and connection values,
// the settings with their sealed password, the dialog on a scripted SQL source (through the
// control's action), and the ODBC source on a temporary SQLite database.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <map>

#include "controls/control_helpers.h"
#include "manage/db_import.h"
#include "manage/db_import_dialog.h"
#include "manage/flistcardmgr.h"
#include "manage/odbc_sql_source.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::UiAnswer;

// The name is put in brackets and each "]" in it is doubled, while "[" needs no change. For "]]"
// that gives "[", four "]" and the closing one. Without the doubling, the name "x] ; drop table t;
// --" would end at its own bracket and the rest would run as SQL.
TEST(DbImportQuoting, IdentifiersStayOneName) {
  const struct {
    QString name;
    QString quoted;
  } rows[] = {
      {"Emp", "[Emp]"},
      {"a]b", "[a]]b]"},
      {"a[b", "[a[b]"},
      {"x] ; drop table t; --", "[x]] ; drop table t; --]"},
      {"]]", "[]]]]]"},
      {"", "[]"},
      {QStringLiteral("人事 表"), QStringLiteral("[人事 表]")},
  };
  for (const auto& row : rows) EXPECT_EQ(QuoteSqlIdentifier(row.name), row.quoted) << row.name.toStdString();
}

// The value is put in braces and each "}" is doubled, while "{" stays single. "a}b" becomes
// "{a}}b}". Inside the braces a ";" no longer ends the value, so "p;Database=master" cannot add a
// keyword of its own.
TEST(DbImportQuoting, ConnectionValuesAddNoKeyword) {
  const struct {
    QString value;
    QString quoted;
  } rows[] = {
      {"sa", "{sa}"},
      {"p;Database=master", "{p;Database=master}"},
      {"a}b", "{a}}b}"},
      {"}};PWD=x", "{}}}};PWD=x}"},
      {"{a", "{{a}"},
      {"", "{}"},
  };
  for (const auto& row : rows) EXPECT_EQ(QuoteConnectionValue(row.value), row.quoted) << row.value.toStdString();

  // The connection string: values that could end the value braced, plain ones as they are.
  SqlConnection c{"FreeTDS", ".", "sa", "p}w;d", false, "HR;x"};
  // The server "." is written as localhost. "HR;x" and "p}w;d" are braced because of their ";" and
  // "}", while "sa" stays plain.
  EXPECT_EQ(OdbcConnectionString(c), "DRIVER={FreeTDS};SERVER=localhost;DATABASE={HR;x};UID=sa;PWD={p}}w;d}");
  c = {"FreeTDS", "db1", "a=b", " pw", false, "HR"};
  // An "=" and a leading blank also call for braces.
  EXPECT_EQ(OdbcConnectionString(c), "DRIVER={FreeTDS};SERVER=db1;DATABASE=HR;UID={a=b};PWD={ pw}");
  c = {"FreeTDS", "db1", "sa", "", false, "{x"};
  // An empty password is written as "{}", so the keyword still has a value, and a leading "{" in
  // the database name is braced as well.
  EXPECT_EQ(OdbcConnectionString(c), "DRIVER={FreeTDS};SERVER=db1;DATABASE={{x};UID=sa;PWD={}");
  // A trusted connection replaces both UID and PWD, even though the user is still set in the
  // struct.
  c.trusted = true;
  EXPECT_EQ(OdbcConnectionString(c), "DRIVER={FreeTDS};SERVER=db1;DATABASE={{x};Trusted_Connection=Yes");
}

using DbImportSettingsTest = test::ControlFixture;

TEST_F(DbImportSettingsTest, ThePasswordIsStoredSealedAndAPlainOneIsMigrated) {
  const QString ini = TimeClockIniPath();
  DbImportSettings s;
  s.edServerName = "srv";
  s.edSQLUser = "import";
  s.edSQLPass = "Pa55;word}";
  s.cbTrust = true;
  s.cbDBName = "HR";
  s.cbTableName = QStringLiteral("人事");
  s.cbCardNo = "c";
  s.cbEmpNo = "e";
  s.cbEmpName = "n";
  ASSERT_TRUE(SaveDbImportSettings(ini, s));
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is read raw, because LoadDbImportSettings would open the sealed password and hide how
  // it is stored.
  const QByteArray bytes = file.readAll();
  file.close();
  EXPECT_FALSE(bytes.contains("Pa55"));
  EXPECT_TRUE(bytes.contains("[ImportNameList]"));
  EXPECT_TRUE(bytes.contains("edSQLPass=$qvsb1$"));
  EXPECT_TRUE(bytes.contains("cbTrust=1"));

  const DbImportSettings read = LoadDbImportSettings(ini);
  EXPECT_EQ(read.edServerName, "srv");
  EXPECT_EQ(read.edSQLUser, "import");
  EXPECT_EQ(read.edSQLPass, "Pa55;word}");
  EXPECT_TRUE(read.cbTrust);
  EXPECT_EQ(read.cbTableName, QStringLiteral("人事"));
  // The driver was never set above, so this is the default coming back.
  EXPECT_EQ(read.driver, "FreeTDS");

  // A value written in clear text before is taken as it is and sealed at once.
  ASSERT_TRUE(WriteIniText(ini, "ImportNameList", "edSQLPass", "legacy1"));
  // Loading also writes: a password without the "$qvsb1$" prefix is returned as it is and replaced
  // in the file by its sealed form. The second load below then reads that sealed form and must
  // give the same text.
  EXPECT_EQ(LoadDbImportSettings(ini).edSQLPass, "legacy1");
  // ReadIniText gives the stored text without opening the seal, so the prefix can be seen.
  const QString stored = ReadIniText(ini, "ImportNameList", "edSQLPass", {});
  EXPECT_TRUE(stored.startsWith("$qvsb1$")) << stored.toStdString();
  EXPECT_EQ(LoadDbImportSettings(ini).edSQLPass, "legacy1");

  // A sealed text this user's key does not open reads empty.
  ASSERT_TRUE(WriteIniText(ini, "ImportNameList", "edSQLPass", "$qvsb1$AAAA"));
  // The prefix alone marks a value as sealed. When it cannot be opened the password is empty, and
  // the sealed text is never handed out as if it were the password.
  EXPECT_TRUE(LoadDbImportSettings(ini).edSQLPass.isEmpty());
}

// A temporary SQLite database of two tables, Emp holding two rows.
void MakeSqliteDb(const QString& file) {
  {
    // The connection and the query live in an inner block because Qt wants no object using a
    // connection when removeDatabase is called.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE Emp (CardNo TEXT, EmpNo TEXT, EmpName TEXT)"));
    ASSERT_TRUE(q.exec("CREATE TABLE Dept (DeptNo INTEGER)"));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Emp VALUES ('1001', 'A01', '张三'), ('1002', 'A02', '李四')")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

// The SQLite ODBC driver: by its registered name, else by its library; empty when neither opens.
QString SqliteDriver(const QString& file) {
  // Each driver is tried by really opening the file, with a new source each time so that a failed
  // attempt leaves nothing behind for the next.
  for (const QString& driver : {QStringLiteral("SQLite3"), QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so")}) {
    OdbcSqlSource source;
    if (source.Open({driver, ".", "sa", "pw", false, file})) return driver;
  }
  return {};
}

using OdbcSqlSourceTest = test::ControlFixture;

TEST_F(OdbcSqlSourceTest, ListsTablesAndColumnsAndSelectsOnSqlite) {
  const QString file = CurrentFile("hr.db");
  MakeSqliteDb(file);
  const QString driver = SqliteDriver(file);
  ASSERT_FALSE(driver.isEmpty()) << "the SQLite ODBC driver (libsqliteodbc) is missing";

  OdbcSqlSource source;
  ASSERT_TRUE(source.Open({driver, ".", "sa", "pw", false, file})) << source.LastError().toStdString();
  QStringList tables = source.Tables();
  // The order of the tables is up to the driver, so the list is sorted before it is compared.
  tables.sort();
  EXPECT_EQ(tables, (QStringList{"Dept", "Emp"}));
  EXPECT_EQ(source.Columns("Emp"), (QStringList{"CardNo", "EmpNo", "EmpName"}));
  EXPECT_TRUE(source.Columns("Nope").isEmpty());
  ASSERT_TRUE(source.Exec("select [CardNo], [EmpName] from [Emp]")) << source.LastError().toStdString();
  QVariantList row;
  QStringList rows;
  while (source.Next(row)) rows << row.value(0).toString() + QLatin1Char('/') + row.value(1).toString();
  // Next returns false both at the end of the rows and on an error. Only an empty LastError shows
  // that all rows were read.
  EXPECT_TRUE(source.LastError().isEmpty());
  EXPECT_EQ(rows, (QStringList{QStringLiteral("1001/张三"), QStringLiteral("1002/李四")}));
  EXPECT_FALSE(source.Exec("select [x] from [Missing]"));
  EXPECT_FALSE(source.LastError().isEmpty());
  source.Close();
  // A closed source answers with an empty list or false, so callers need no check of their own
  // before asking.
  EXPECT_TRUE(source.Tables().isEmpty());
  EXPECT_FALSE(source.Exec("select 1"));
}

// A SQL source playing a server: its tables (columns and rows); a select is answered from the
// table it names when it is exactly the import's form, else from `results`.
struct ScriptedSql {
  bool open_ok = true;
  // Failed attempts are recorded as well, so a test can look at the login used even when open_ok
  // is false.
  std::vector<SqlConnection> opens;
  int closes = 0;
  bool open = false;
  std::map<QString, QStringList> columns;      // table -> its columns
  // The key is the exact select text. A difference in quoting, column order or blanks makes Exec
  // fail, which is how the tests check the SQL that is built.
  std::map<QString, std::vector<QVariantList>> results;  // select text -> rows
  QStringList selects;
  // -1 means no failure. With 2, two rows are delivered and the third call to Next fails.
  int fail_after_rows = -1;  // Next fails after that many rows
  QString failure = QStringLiteral("[FreeTDS][SQL Server]Invalid object name");
  // the rows of the running select
  std::vector<QVariantList> pending;
  size_t next = 0;
  QString error;
};

// All state lives in the ScriptedSql it refers to, which must outlive it. The factory makes a new
// source on each call, and the test can still read the recorded logins and selects when the source
// is gone.
class FakeSqlSource final : public ISqlSource {
 public:
  explicit FakeSqlSource(ScriptedSql& s) : s_(s) {}
  bool Open(const SqlConnection& c) override {
    s_.opens.push_back(c);
    s_.open = s_.open_ok;
    s_.error = s_.open ? QString() : QStringLiteral("Login failed");
    return s_.open;
  }
  void Close() override {
    ++s_.closes;
    s_.open = false;
  }
  QStringList Tables() override {
    QStringList names;
    if (s_.open)
      for (const auto& [name, columns] : s_.columns) names << name;
    return names;
  }
  QStringList Columns(const QString& table) override {
    // The count is checked before indexing because operator[] on a map would add the unknown
    // table, and Tables would then list it.
    return s_.open && s_.columns.count(table) != 0 ? s_.columns[table] : QStringList();
  }
  bool Exec(const QString& select) override {
    s_.selects << select;
    s_.error.clear();
    if (!s_.open || s_.results.count(select) == 0) {
      s_.error = s_.failure;
      return false;
    }
    // The rows are copied, so the same select can be run again from its first row.
    s_.pending = s_.results[select];
    s_.next = 0;
    return true;
  }
  bool Next(QVariantList& row) override {
    // This is tested before the end of the rows. `next` does not move on failure, so further calls
    // fail in the same way.
    if (s_.fail_after_rows >= 0 && s_.next == static_cast<size_t>(s_.fail_after_rows)) {
      s_.error = QStringLiteral("[FreeTDS][SQL Server]Conversion failed");
      return false;
    }
    // At the normal end the error stays empty, as Exec cleared it. That is what tells this false
    // from the failure above.
    if (s_.next >= s_.pending.size()) return false;
    row = s_.pending[s_.next++];
    return true;
  }
  QString LastError() const override { return s_.error; }

 private:
  ScriptedSql& s_;
};

class DbImportTest : public test::ControlFixture {
 protected:
  TFListCardMgr* Make() {
    mgr = MakeControl<TFListCardMgr>("FListCardMgr");
    mgr->SetSqlSourceFactory([this] { return std::make_unique<FakeSqlSource>(sql); });
    return mgr;
  }
  // Writes the dialog's settings as a user left them.
  void Settings(const QString& table, const QString& card, const QString& emp = {}, const QString& name = {}) {
    // Fields not set here, such as the user and the driver, keep their defaults. The tests rely on
    // this when they expect "sa" and "FreeTDS".
    DbImportSettings s;
    s.edServerName = "10.0.0.5";
    s.edSQLPass = "secret";
    s.cbDBName = "HR";
    s.cbTableName = table;
    s.cbCardNo = card;
    s.cbEmpNo = emp;
    s.cbEmpName = name;
    ASSERT_TRUE(SaveDbImportSettings(TimeClockIniPath(), s));
  }
  // Runs ActImportFromDB; the dialog is handed to `inside`, then "导入" is pressed when `press`.
  int RunImport(std::function<void(TFDBImportNameList&)> inside = {}, bool press = true) {
    // -1 is neither Accepted nor Rejected, so it shows that the dialog was never opened.
    int result = -1;
    // The answer is queued before the action is triggered, since the dialog is handed to it while
    // trigger() is running. Capturing locals by reference works for the same reason: the callback
    // is done before RunImport returns.
    ui->Answer(UiAnswer::Dialog([&](QDialog& d) {
      // The cast to a reference throws if the action opens some other dialog.
      auto& dialog = dynamic_cast<TFDBImportNameList&>(d);
      if (inside) inside(dialog);
      if (press) dialog.btnImport()->click();
      // A dialog that is still open has the result 0, which equals Rejected. This is how the tests
      // see that a failed import did not close it.
      result = dialog.result();
      return result;
    }));
    mgr->Action(QStringLiteral("ActImportFromDB"))->trigger();
    return result;
  }
  QStringList Column(const char* field) const {
    QStringList values;
    for (int r = 0; r < mgr->cdsList()->rowCount(); ++r) values << mgr->cdsList()->Text(r, QString::fromLatin1(field));
    return values;
  }
  // Reads the list's file through a connection of its own, so it shows what was saved and not what
  // the control holds in memory, which is what Column reads.
  QStringList FileCards() const {
    QStringList cards;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
      db.setDatabaseName(mgr->ListCardFile());
      if (db.open()) {
        QSqlQuery q(QStringLiteral("SELECT CardNo FROM ListCard ORDER BY rowid"), db);
        while (q.next()) cards << q.value(0).toString();
      }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return cards;
  }

  ScriptedSql sql;
  TFListCardMgr* mgr = nullptr;
};

TEST_F(DbImportTest, CardOnlyImportReplacesTheListAndLeavesTheOtherFieldsEmpty) {
  ASSERT_NE(Make(), nullptr);
  mgr->AppendListRow({"9", "old", QStringLiteral("旧")}, 1);
  Settings("Emp", "CardNo");
  // The values come as a text with blanks around it and as a number. Both must arrive as plain
  // text, trimmed: "1001" and "1002".
  sql.results["select [CardNo] from [Emp]"] = {{QStringLiteral(" 1001 ")}, {qlonglong{1002}}};

  EXPECT_EQ(RunImport(), QDialog::Accepted);
  EXPECT_EQ(Column("CardNo"), (QStringList{"1001", "1002"}));
  EXPECT_EQ(Column("EmpNo"), (QStringList{"", ""}));
  EXPECT_EQ(Column("Name"), (QStringList{"", ""}));
  EXPECT_EQ(FileCards(), (QStringList{"1001", "1002"}));
  // Connected to the chosen database with the login of the dialog.
  ASSERT_FALSE(sql.opens.empty());
  EXPECT_EQ(sql.opens.back().database, "HR");
  EXPECT_EQ(sql.opens.back().server, "10.0.0.5");
  EXPECT_EQ(sql.opens.back().user, "sa");
  EXPECT_EQ(sql.opens.back().password, "secret");
  EXPECT_EQ(sql.opens.back().driver, "FreeTDS");
}

TEST_F(DbImportTest, MappedColumnsAreQueriedInFieldOrderAsQuotedNames) {
  ASSERT_NE(Make(), nullptr);
  // Blank combos are left out; a table name holding "]" stays one name.
  Settings("Staff]x", "Card]No", "  ", QStringLiteral("姓名"));
  // The blank employee column drops out of the select, so the second value of the row belongs to
  // Name and not to EmpNo. Each "]" in the names is doubled within its brackets.
  sql.results[QStringLiteral("select [Card]]No], [姓名] from [Staff]]x]")] = {
      {"1001", QStringLiteral("张三丰张三丰张三丰张三丰")}};

  // The name has 12 characters of 2 GBK bytes each, 24 in all. The limit of 20 bytes leaves the
  // first 10 characters.
  EXPECT_EQ(RunImport(), QDialog::Accepted);
  EXPECT_EQ(Column("CardNo"), QStringList{"1001"});
  EXPECT_EQ(Column("EmpNo"), QStringList{""});
  // Cut to the list's 20 GBK bytes.
  EXPECT_EQ(Column("Name"), QStringList{QStringLiteral("张三丰张三丰张三丰张")});
}

TEST_F(DbImportTest, NoMappedColumnClosesTheDialogAndKeepsTheList) {
  ASSERT_NE(Make(), nullptr);
  mgr->AppendListRow({"9", "old", QStringLiteral("旧")}, 1);
  Settings("Emp", "");
  // With no column chosen the dialog still closes as accepted, but nothing is connected or
  // queried, so the old row stays.
  EXPECT_EQ(RunImport(), QDialog::Accepted);
  EXPECT_EQ(Column("CardNo"), QStringList{"9"});
  EXPECT_TRUE(sql.opens.empty());
  EXPECT_TRUE(sql.selects.isEmpty());
}

TEST_F(DbImportTest, FailuresKeepTheDialogOpenAndSaySo) {
  ASSERT_NE(Make(), nullptr);
  mgr->AppendListRow({"9", "old", QStringLiteral("旧")}, 1);
  Settings("Emp", "CardNo", "EmpNo");

  // The connection fails: the list stays.
  sql.open_ok = false;
  // The connection is made before the list is touched, so a failed login loses nothing.
  EXPECT_EQ(RunImport(), QDialog::Rejected);
  EXPECT_EQ(Column("CardNo"), QStringList{"9"});
  EXPECT_TRUE(ui->RecordTexts().contains(QStringLiteral("MessageBox: 通知: 数据库连接失败!")));

  // The select fails (an unknown table): the driver's text, the list stays.
  ui->ClearRecords();
  sql.open_ok = true;
  // No select is scripted yet, so Exec fails with sql.failure. The old row is still there, so the
  // list is not emptied until the select has succeeded.
  EXPECT_EQ(RunImport(), QDialog::Rejected);
  EXPECT_EQ(Column("CardNo"), QStringList{"9"});
  EXPECT_TRUE(ui->RecordTexts().contains(QStringLiteral("MessageBox: ERROR: ") + sql.failure));

  // A row fails part way: the rows before it stay.
  ui->ClearRecords();
  // Three rows are ready but the third fails. Row "9" is gone by then, and the two rows already
  // read remain in the list and are saved to its file.
  sql.results["select [CardNo], [EmpNo] from [Emp]"] = {{"1", "A1"}, {"2", "A2"}, {"3", "A3"}};
  sql.fail_after_rows = 2;
  EXPECT_EQ(RunImport(), QDialog::Rejected);
  EXPECT_EQ(Column("CardNo"), (QStringList{"1", "2"}));
  EXPECT_EQ(Column("EmpNo"), (QStringList{"A1", "A2"}));
  EXPECT_TRUE(ui->RecordTexts().contains(QStringLiteral("MessageBox: ERROR: [FreeTDS][SQL Server]Conversion failed")));
  EXPECT_EQ(FileCards(), (QStringList{"1", "2"}));
}

TEST_F(DbImportTest, TheCombosGetTheirItemsFromTheServer) {
  ASSERT_NE(Make(), nullptr);
  Settings("", "");
  // The blanks are part of the key, so they must match the control's select exactly.
  sql.results["select   name   from   master..sysdatabases"] = {{"master"}, {"model"}, {"HR"}};
  sql.columns["Emp"] = {"CardNo", "EmpNo", "EmpName"};
  sql.columns["Dept"] = {"DeptNo"};
  RunImport(
      [&](TFDBImportNameList& d) {
        // The databases, by the login's catalogue; the typed text stays.
        d.cbDBName()->setEditText("HR");
        // Opening the popup is what fetches the databases, over a connection to master, as the
        // chosen database may not be known yet.
        d.cbDBName()->showPopup();
        d.cbDBName()->hidePopup();
        EXPECT_EQ(sql.opens.back().database, "master");
        QStringList items;
        for (int i = 0; i < d.cbDBName()->count(); ++i) items << d.cbDBName()->itemText(i);
        EXPECT_EQ(items, (QStringList{"master", "model", "HR"}));
        EXPECT_EQ(d.cbDBName()->currentText(), "HR");
        // Trusted: the integrated login, on model; a failing server leaves the items.
        d.cbTrust()->setChecked(true);
        sql.open_ok = false;
        d.ListDatabases();
        EXPECT_TRUE(sql.opens.back().trusted);
        // The settings hold a password, but a trusted login must not pass it on.
        EXPECT_TRUE(sql.opens.back().password.isEmpty());
        EXPECT_EQ(sql.opens.back().database, "model");
        // The failed listing leaves the three earlier items in place and, unlike the connection
        // test below, shows no message.
        EXPECT_EQ(d.cbDBName()->count(), 3);
        EXPECT_TRUE(ui->RecordTexts().filter("MessageBox").isEmpty());

        // "测试连接": a failure, then the tables.
        d.btnTestConnect()->click();
        EXPECT_TRUE(ui->RecordTexts().contains(QStringLiteral("Beep: 2500: 1000")));
        EXPECT_TRUE(ui->RecordTexts().contains(QStringLiteral("MessageBox: 通知: 数据库连接失败!")));
        sql.open_ok = true;
        d.btnTestConnect()->click();
        EXPECT_TRUE(ui->RecordTexts().contains(QStringLiteral("MessageBox: 通知: 数据库连接成功!")));
        // The connection test uses the database typed in the dialog, not master or model.
        EXPECT_EQ(sql.opens.back().database, "HR");
        EXPECT_EQ(d.cbTableName()->count(), 2);

        // A table chosen: its columns in every column combo.
        d.cbTableName()->setCurrentIndex(d.cbTableName()->findText("Emp"));
        EXPECT_EQ(d.cbEmpName()->count(), 3);
        EXPECT_EQ(d.cbEmpName()->itemText(2), "EmpName");
        // Filling the combo must not select its first item, or a column the user never chose would
        // be imported.
        EXPECT_TRUE(d.cbEmpName()->currentText().isEmpty());
        d.btnCancel()->click();
      },
      false);
  // Cancelled: the settings are not saved.
  EXPECT_EQ(LoadDbImportSettings(TimeClockIniPath()).cbDBName, "HR");
  // cbTrust was ticked in the dialog, so reading false here shows that cancelling wrote nothing
  // back.
  EXPECT_FALSE(LoadDbImportSettings(TimeClockIniPath()).cbTrust);
}

TEST_F(DbImportTest, TheDialogIsFilledFromTheSettings) {
  ASSERT_NE(Make(), nullptr);
  Settings(QStringLiteral("人事资料"), "CardNo", "EmpNo", "EmpName");
  RunImport(
      [&](TFDBImportNameList& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("从数据库导入名单"));
        EXPECT_EQ(d.edServerName()->text(), "10.0.0.5");
        EXPECT_EQ(d.edSQLUser()->text(), "sa");
        EXPECT_EQ(d.edSQLPass()->text(), "secret");
        EXPECT_EQ(d.edSQLPass()->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(d.cbTrust()->isChecked());
        EXPECT_EQ(d.cbDBName()->currentText(), "HR");
        EXPECT_EQ(d.cbTableName()->currentText(), QStringLiteral("人事资料"));
        EXPECT_EQ(d.cbCardNo()->currentText(), "CardNo");
        EXPECT_EQ(d.cbEmpNo()->currentText(), "EmpNo");
        EXPECT_EQ(d.cbEmpName()->currentText(), "EmpName");
        EXPECT_EQ(d.Pages()->tabText(0), QStringLiteral("人事资料表"));
        // The combos have no items until a server is asked. Being editable lets them show the
        // saved names, and lets a user type one without a connection.
        for (QComboBox* combo : {d.cbDBName(), d.cbTableName(), d.cbCardNo(), d.cbEmpNo(), d.cbEmpName()})
          EXPECT_TRUE(combo->isEditable()) << combo->objectName().toStdString();
        // Set only when someone wants a picture of the dialog; a normal run skips this.
        const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
          d.show();
          EXPECT_TRUE(d.grab().toImage().save(QDir(folder).filePath("TFDBImportNameList.png")));
        }
        d.btnCancel()->click();
      },
      false);
}

// The control's own source on the SQLite ODBC driver named in the settings: the tables, the
// columns and a card-only import.
TEST_F(DbImportTest, CardOnlyImportThroughOdbcOnSqlite) {
  const QString file = CurrentFile("hr.db");
  MakeSqliteDb(file);
  const QString driver = SqliteDriver(file);
  ASSERT_FALSE(driver.isEmpty()) << "the SQLite ODBC driver (libsqliteodbc) is missing";

  // Made directly and not through Make, which would install the scripted source in place of the
  // control's own.
  mgr = MakeControl<TFListCardMgr>("FListCardMgr");
  ASSERT_NE(mgr, nullptr);
  mgr->AppendListRow({"9", "old", QStringLiteral("旧")}, 1);
  DbImportSettings s;
  s.cbDBName = file;
  ASSERT_TRUE(SaveDbImportSettings(TimeClockIniPath(), s));
  // Replaces the default driver with the one found above. The database name is the SQLite file's
  // path.
  ASSERT_TRUE(WriteIniText(TimeClockIniPath(), "ImportNameList", "OdbcDriver", driver));
  RunImport([&](TFDBImportNameList& d) {
    // The connection test fills the table combo, choosing Emp then fills the column combos, and
    // index 0 is CardNo. The other two column combos stay blank, so the import, pressed by
    // RunImport afterwards, selects the card numbers alone.
    d.btnTestConnect()->click();
    EXPECT_TRUE(ui->RecordTexts().contains(QStringLiteral("MessageBox: 通知: 数据库连接成功!")));
    d.cbTableName()->setCurrentIndex(d.cbTableName()->findText("Emp"));
    EXPECT_EQ(d.cbCardNo()->count(), 3);
    d.cbCardNo()->setCurrentIndex(0);
  });
  EXPECT_EQ(Column("CardNo"), (QStringList{"1001", "1002"}));
  EXPECT_EQ(Column("EmpNo"), (QStringList{"", ""}));
  EXPECT_EQ(Column("Name"), (QStringList{"", ""}));
  EXPECT_EQ(FileCards(), (QStringList{"1001", "1002"}));
}

}  // namespace
}  // namespace qv::controls
