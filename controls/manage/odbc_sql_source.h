// The SQL source over ODBC, through Qt's QODBC driver: SQL Server through FreeTDS by default,
// any ODBC driver by its registered name or its library's path.
#pragma once
#include <QString>
#include <memory>

#include "manage/db_import.h"

class QSqlQuery;

namespace qv::controls {

// The ODBC connection string of a connection: DRIVER, SERVER, DATABASE and either
// Trusted_Connection=Yes or UID and PWD. The driver is always in braces; any other value is in
// braces (QuoteConnectionValue) when it is empty, holds ";", "{", "}" or "=", or starts or ends
// with a blank, and plain otherwise, so no value can add or change a keyword. The server "." or
// "(local)" becomes "localhost". The string carries the password: it is built
// when a connection is opened and never kept.
QString OdbcConnectionString(const SqlConnection& connection);

class OdbcSqlSource final : public ISqlSource {
 public:
  OdbcSqlSource();
  ~OdbcSqlSource() override;
  OdbcSqlSource(const OdbcSqlSource&) = delete;
  OdbcSqlSource& operator=(const OdbcSqlSource&) = delete;

  bool Open(const SqlConnection& connection) override;
  void Close() override;
  QStringList Tables() override;
  QStringList Columns(const QString& table) override;
  bool Exec(const QString& select) override;
  bool Next(QVariantList& row) override;
  QString LastError() const override { return error_; }

 private:
  QString name_;  // the Qt connection's name, unique to this source
  bool open_ = false;
  std::unique_ptr<QSqlQuery> query_;
  QString error_;
};

}  // namespace qv::controls
