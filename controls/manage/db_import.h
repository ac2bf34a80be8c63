// The card-list manager's import from a database server: the SQL source the import dialog talks
// to, the quoting of names and connection values, and the dialog's settings in TimeClock.ini.
//
// The dialog never builds a driver connection itself: it hands an ISqlSource the connection's
// parts (SqlConnection) and reads tables, columns and rows through it. OdbcSqlSource
// (odbc_sql_source.h) is the one for real servers; tests hand in a source of their own.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qv::controls {

// What a connection is made of. Nothing of it is kept by a source after the connection is open.
struct SqlConnection {
  QString driver;    // the ODBC driver: its registered name or its library's path
  QString server;    // "." (or "(local)") stands for this machine
  QString user;
  QString password;
  bool trusted = false;  // the driver's integrated login instead of user and password
  QString database;
};

class ISqlSource {
 public:
  virtual ~ISqlSource() = default;
  // Closes any connection and opens one with `connection`; false when it cannot be opened.
  virtual bool Open(const SqlConnection& connection) = 0;
  virtual void Close() = 0;
  // The names of the open database's tables, from the driver's catalogue; empty when none or
  // not open.
  virtual QStringList Tables() = 0;
  // The column names of a table, in table order, from the driver's catalogue; empty when the
  // table is unknown or nothing is open.
  virtual QStringList Columns(const QString& table) = 0;
  // Runs a select; false (with LastError) when it fails. Its rows are then taken by Next.
  virtual bool Exec(const QString& select) = 0;
  // The next row of the last Exec into `row`; false at the end, or on a failure (LastError not
  // empty then).
  virtual bool Next(QVariantList& row) = 0;
  // The driver's text of the last failure; empty when the last call did not fail.
  virtual QString LastError() const = 0;
};

// A name as a bracket-quoted identifier: "[" + the name with every "]" doubled + "]". Whatever
// the name holds, it stays one identifier.
QString QuoteSqlIdentifier(const QString& name);
// A connection-string value in braces: "{" + the value with every "}" doubled + "}". Whatever
// the value holds, it can add or change no keyword.
QString QuoteConnectionValue(const QString& value);

// The settings of the import dialog: TimeClock.ini of the host folder, section ImportNameList,
// keys the names of the dialog's widgets. The password (edSQLPass) is stored sealed with the
// protected-values helper; a value written in clear text before is taken as it stands and
// replaced by its sealed form when it is read. OdbcDriver names the ODBC driver (default
// "FreeTDS"); it is read, never written.
struct DbImportSettings {
  QString edServerName = QStringLiteral(".");
  QString edSQLUser = QStringLiteral("sa");
  QString edSQLPass;
  bool cbTrust = false;
  QString cbDBName;
  QString cbTableName;
  QString cbCardNo;
  QString cbEmpNo;
  QString cbEmpName;
  QString driver = QStringLiteral("FreeTDS");
};

inline const char* const kDbImportSection = "ImportNameList";

// Reads the settings from the INI file `ini` (missing keys keep their defaults). A password that
// cannot be opened with this user's key reads empty.
DbImportSettings LoadDbImportSettings(const QString& ini);
// Writes the nine widget settings; the password sealed (and stored empty when the key cannot be
// had, so it never lands in clear text). False when the file cannot be written.
bool SaveDbImportSettings(const QString& ini, const DbImportSettings& settings);

}  // namespace qv::controls
