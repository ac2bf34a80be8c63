// The card-list manager's import from a database: the quoting of names and connection values,
// the settings with their sealed password, and the ODBC source on a temporary SQLite database.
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
#include "manage/odbc_sql_source.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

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
  EXPECT_EQ(OdbcConnectionString(c), "DRIVER={FreeTDS};SERVER=localhost;DATABASE={HR;x};UID=sa;PWD={p}}w;d}");
  c = {"FreeTDS", "db1", "a=b", " pw", false, "HR"};
  EXPECT_EQ(OdbcConnectionString(c), "DRIVER={FreeTDS};SERVER=db1;DATABASE=HR;UID={a=b};PWD={ pw}");
  c = {"FreeTDS", "db1", "sa", "", false, "{x"};
  EXPECT_EQ(OdbcConnectionString(c), "DRIVER={FreeTDS};SERVER=db1;DATABASE={{x};UID=sa;PWD={}");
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
  EXPECT_EQ(read.driver, "FreeTDS");

  // A value written in clear text before is taken as it is and sealed at once.
  ASSERT_TRUE(WriteIniText(ini, "ImportNameList", "edSQLPass", "legacy1"));
  EXPECT_EQ(LoadDbImportSettings(ini).edSQLPass, "legacy1");
  const QString stored = ReadIniText(ini, "ImportNameList", "edSQLPass", {});
  EXPECT_TRUE(stored.startsWith("$qvsb1$")) << stored.toStdString();
  EXPECT_EQ(LoadDbImportSettings(ini).edSQLPass, "legacy1");

  // A sealed text this user's key does not open reads empty.
  ASSERT_TRUE(WriteIniText(ini, "ImportNameList", "edSQLPass", "$qvsb1$AAAA"));
  EXPECT_TRUE(LoadDbImportSettings(ini).edSQLPass.isEmpty());
}

// A temporary SQLite database of two tables, Emp holding two rows.
void MakeSqliteDb(const QString& file) {
  {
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
  tables.sort();
  EXPECT_EQ(tables, (QStringList{"Dept", "Emp"}));
  EXPECT_EQ(source.Columns("Emp"), (QStringList{"CardNo", "EmpNo", "EmpName"}));
  EXPECT_TRUE(source.Columns("Nope").isEmpty());
  ASSERT_TRUE(source.Exec("select [CardNo], [EmpName] from [Emp]")) << source.LastError().toStdString();
  QVariantList row;
  QStringList rows;
  while (source.Next(row)) rows << row.value(0).toString() + QLatin1Char('/') + row.value(1).toString();
  EXPECT_TRUE(source.LastError().isEmpty());
  EXPECT_EQ(rows, (QStringList{QStringLiteral("1001/张三"), QStringLiteral("1002/李四")}));
  EXPECT_FALSE(source.Exec("select [x] from [Missing]"));
  EXPECT_FALSE(source.LastError().isEmpty());
  source.Close();
  EXPECT_TRUE(source.Tables().isEmpty());
  EXPECT_FALSE(source.Exec("select 1"));
}

}  // namespace
}  // namespace qv::controls
