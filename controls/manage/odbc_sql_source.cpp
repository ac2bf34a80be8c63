/*
 * Reads tables from an SQL server through Qt's ODBC driver, with one connection and one running
 * query per object. Open registers the connection under the object's own name, and later calls
 * look it up by that name. Exec starts a query and Next hands out its rows until none are left. A
 * failure leaves its message in the shared error text, which the next Open or Exec clears.
 */
#include "manage/odbc_sql_source.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace qv::controls {

namespace {

// A value in braces when anything in it could end the value or start another keyword; a plain
// value as it is (some drivers take the text between braces as the value itself).
QString Value(const QString& value) {
  // "abc" passes unchanged, while "a;b", "a=b", " abc" and an empty value are quoted.
  const bool plain = !value.isEmpty() && !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
                     !value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char('=')) &&
                     value.trimmed() == value;
  return plain ? value : QuoteConnectionValue(value);
}

}  // namespace

// "." and "(local)" become "localhost", but a named instance such as ".\X" is left as it is. With
// a trusted connection the user and password are left out of the string altogether.
QString OdbcConnectionString(const SqlConnection& c) {
  QString server = c.server.trimmed();
  if (server == QLatin1String(".") || server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
    server = QStringLiteral("localhost");
  QString text = QStringLiteral("DRIVER=") + QuoteConnectionValue(c.driver) + QStringLiteral(";SERVER=") + Value(server) +
                 QStringLiteral(";DATABASE=") + Value(c.database);
  if (c.trusted)
    text += QStringLiteral(";Trusted_Connection=Yes");
  else
    text += QStringLiteral(";UID=") + Value(c.user) + QStringLiteral(";PWD=") + Value(c.password);
  return text;
}

// Qt keeps connections in one application-wide registry, where adding a name again replaces the
// earlier connection; the random part keeps several sources apart.
OdbcSqlSource::OdbcSqlSource()
    : name_(QStringLiteral("SqlSource-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

OdbcSqlSource::~OdbcSqlSource() { Close(); }

// Opening again drops the previous connection and its query first, even if the new login then
// fails.
bool OdbcSqlSource::Open(const SqlConnection& connection) {
  Close();
  error_.clear();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
    if (!db.isValid()) {
      error_ = db.lastError().text();
      QSqlDatabase::removeDatabase(name_);
      return false;
    }
    // A server that does not answer fails the login instead of holding the screen.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
    db.setDatabaseName(OdbcConnectionString(connection));
    open_ = db.open();
    // The string carries the password: it is not kept once the login is done.
    db.setDatabaseName(QString());
    if (!open_) error_ = db.lastError().text();
  }
  // Done outside the block because Qt wants no handle to a connection alive when it is removed.
  if (!open_) QSqlDatabase::removeDatabase(name_);
  return open_;
}

// The query goes first, since it must not outlive the connection it runs on. Calling this twice,
// or without an open connection, does no harm.
void OdbcSqlSource::Close() {
  query_.reset();
  if (!open_) return;
  open_ = false;
  // The false stops Qt from opening a closed connection by itself, which could not work here as
  // the connection string has been cleared.
  QSqlDatabase::database(name_, false).close();
  QSqlDatabase::removeDatabase(name_);
}

QStringList OdbcSqlSource::Tables() {
  if (!open_) return {};
  return QSqlDatabase::database(name_, false).tables(QSql::Tables);
}

// A table the driver does not find gives an empty record and so an empty list.
QStringList OdbcSqlSource::Columns(const QString& table) {
  if (!open_) return {};
  const QSqlRecord record = QSqlDatabase::database(name_, false).record(table);
  QStringList names;
  for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
  return names;
}

bool OdbcSqlSource::Exec(const QString& select) {
  query_.reset();
  error_.clear();
  if (!open_) {
    error_ = QStringLiteral("no connection");
    return false;
  }
  query_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(name_, false));
  // Has to be set before exec. Rows are read once in order, so Qt need not cache them for moving
  // back.
  query_->setForwardOnly(true);
  if (!query_->exec(select)) {
    error_ = query_->lastError().text();
    query_.reset();
    return false;
  }
  return true;
}

// False means either the end of the rows or a failed fetch; the error text, cleared by Exec, tells
// which. The query is released in both cases, so further calls return false too.
bool OdbcSqlSource::Next(QVariantList& row) {
  row.clear();
  if (!query_) return false;
  if (!query_->next()) {
    if (query_->lastError().isValid()) error_ = query_->lastError().text();
    query_.reset();
    return false;
  }
  const int columns = query_->record().count();
  for (int i = 0; i < columns; ++i) row << query_->value(i);
  return true;
}

}  // namespace qv::controls
