/*
 * Keeps name lists in an SQLite file: the rows for download, the rows per device, and device
 * parameters. The column table drives the SQL, and its order is also that of NameListField, of the
 * selected columns and of the bound values, so they must change together. Open creates a
 * connection under a unique name, which the other methods look up again by that name. Passwords
 * are sealed when a row is bound and revealed when it is selected, so callers handle plain text.
 * Bulk writes are transactions, and an import is one long transaction from BeginImport to
 * EndImport.
 */
#include "manage/namelist_db.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "controls/control_helpers.h"
#include "platform/protected_values.h"

namespace qv::controls {
namespace {

// The integer flag decides how a value is converted on reading and which type of null is bound on
// writing.
struct ColumnRow {
  const char* name;
  bool integer;
};
// In NameListField order.
const ColumnRow kColumns[kNameListFieldCount] = {
    {"listtype", true},        {"cardno", false},         {"emp_no", false},        {"emp_name", false},
    {"Week", true},            {"BeginPass", false},      {"EndPass", false},       {"CustomInfo1", false},
    {"CustomInfo2", false},    {"CustomInfo3", false},    {"CustomInfo4", false},   {"sPassword", false},
    {"iRight", true},          {"Allowance", true},       {"Allowance_time", true}, {"AllowanceType", true},
    {"Blacknametimes", true},  {"AllowanceStart", false}, {"AllowanceEnd", false},  {"Dev_Id", true},
};

// Works only while Dev_Id is the last row of kColumns: the rows before it are exactly the columns
// of DownLoadNameList, and index kListColumns is Dev_Id itself.
constexpr int kListColumns = kNameListFieldCount - 1;  // all but Dev_Id

// Open cuts this text at each semicolon, so no statement may contain one inside it. IF NOT EXISTS
// leaves an existing table as it is, even one with fewer columns; MissingColumns looks for those
// afterwards.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS DownLoadNameList (\n"
    "  listtype INTEGER, cardno TEXT, emp_no TEXT, emp_name TEXT, Week INTEGER, BeginPass TEXT, EndPass TEXT,\n"
    "  CustomInfo1 TEXT, CustomInfo2 TEXT, CustomInfo3 TEXT, CustomInfo4 TEXT, sPassword TEXT, iRight INTEGER,\n"
    "  Allowance INTEGER, Allowance_time INTEGER, AllowanceType INTEGER, Blacknametimes INTEGER,\n"
    "  AllowanceStart TEXT, AllowanceEnd TEXT);\n"
    "CREATE TABLE IF NOT EXISTS DeviceNameList (\n"
    "  listtype INTEGER, cardno TEXT, emp_no TEXT, emp_name TEXT, Week INTEGER, BeginPass TEXT, EndPass TEXT,\n"
    "  CustomInfo1 TEXT, CustomInfo2 TEXT, CustomInfo3 TEXT, CustomInfo4 TEXT, sPassword TEXT, iRight INTEGER,\n"
    "  Allowance INTEGER, Allowance_time INTEGER, AllowanceType INTEGER, Blacknametimes INTEGER,\n"
    "  AllowanceStart TEXT, AllowanceEnd TEXT, Dev_Id INTEGER);\n"
    "CREATE INDEX IF NOT EXISTS DeviceNameListDev ON DeviceNameList (Dev_Id);\n"
    "CREATE TABLE IF NOT EXISTS DeviceParam (devid INTEGER, Serial TEXT, NameListFmt TEXT, NameListLen TEXT);\n";

// The names come in kColumns order, which the positional binding in BindEntry and the reading loop
// in Select rely on.
QString ColumnList(bool with_dev_id) {
  QString list;
  for (int c = 0; c < (with_dev_id ? kNameListFieldCount : kListColumns); ++c) {
    if (c > 0) list += QStringLiteral(", ");
    list += QString::fromLatin1(kColumns[c].name);
  }
  return list;
}

// Placeholders(3) gives "?, ?, ?"; the count must equal the number of names ColumnList puts in the
// same statement.
QString Placeholders(int n) {
  QString list;
  for (int i = 0; i < n; ++i) list += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
  return list;
}

}  // namespace

const char* FieldColumn(NameListField field) { return kColumns[static_cast<int>(field)].name; }
bool FieldIsInteger(NameListField field) { return kColumns[static_cast<int>(field)].integer; }

// Case is ignored, as SQLite does for column names: "WEEK" finds the row named "Week". An unknown
// name gives nullopt.
std::optional<NameListField> FieldOfColumn(const QString& column) {
  for (int c = 0; c < kNameListFieldCount; ++c)
    if (column.compare(QLatin1String(kColumns[c].name), Qt::CaseInsensitive) == 0) return NameListField(c);
  return std::nullopt;
}

// A value never set and a database null both read as an empty text.
QString NameListEntry::Text(NameListField f) const {
  const QVariant& v = (*this)[f];
  return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Blanks around the number are allowed: " 16 " gives 16. An empty text, "16a" or a number beyond
// 32 bits gives 0, so a result of 0 does not prove that a 0 was stored.
int32_t NameListEntry::Int(NameListField f) const {
  bool ok = false;
  const int32_t n = Text(f).trimmed().toInt(&ok);
  return ok ? n : 0;
}

// Nullopt means no filter by list type, not an empty page: for any page outside 0 to 4, Select
// returns rows of every type and ClearDownload deletes all of them.
std::optional<int32_t> PageListType(int page) {
  switch (page) {
    case 0: return kListWhite;
    case 1: return kListBlack;
    case 2: return kListAllowance;
    case 3: return kListPass;
    case 4: return kListAttendanceDoor;
    default: return std::nullopt;
  }
}

NameListDb::NameListDb() = default;

NameListDb::~NameListDb() { Close(); }

QString NameListDb::DefaultFile() { return GetExeFolder() + QStringLiteral("basedata.db"); }

const char* NameListDb::SchemaScript() { return kSchema; }

// Returns false so that a caller can record the error and leave in one statement.
bool NameListDb::Fail(const QString& what, const QSqlError& error) {
  error_ = what + QStringLiteral(": ") + error.text();
  return false;
}

// Any earlier connection is closed first. The key is fetched before the connection is made, so a
// missing key leaves nothing to undo; each later failure calls Close, which leaves the text in
// error_ alone. After a false return the object is closed and can be opened again.
bool NameListDb::Open(const QString& file) {
  Close();
  platform::ProtectError key_error = platform::ProtectError::kNone;
  auto protector = platform::ValueProtector::Open(platform::ValueProtector::DefaultKeyFile(), &key_error);
  if (!protector) {
    error_ = QStringLiteral("无法取得个人密码的密钥文件%1")
                 .arg(QString::fromStdString(platform::ValueProtector::DefaultKeyFile().string()));
    return false;
  }
  // Select and BindEntry use this without testing it, which holds because they run only on an open
  // database and Open gets this far first.
  protector_ = std::make_unique<platform::ValueProtector>(*protector);

  // Qt's connection names are shared by the whole process, and adding a name again replaces the
  // earlier connection. A fresh UUID lets several of these objects be open side by side, even on
  // the same file.
  connection_ = QStringLiteral("NameList-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db.setDatabaseName(file);
  // A file another program holds locked fails after a short wait instead of hanging.
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
  if (!db.open()) {
    Fail(QStringLiteral("无法打开数据库%1").arg(file), db.lastError());
    Close();
    return false;
  }
  // The schema script: every statement only makes what is missing.
  QSqlQuery query(db);
  // Qt's SQLite driver runs one statement per exec, so the script is cut up and run piece by
  // piece.
  for (const QString& statement : QString::fromLatin1(kSchema).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // The line break after the last semicolon is left over as a piece of its own and must not be
    // executed.
    if (statement.trimmed().isEmpty()) continue;
    if (!query.exec(statement)) {
      Fail(QStringLiteral("无法打开数据库%1").arg(file), query.lastError());
      query.finish();
      Close();
      return false;
    }
  }
  query.finish();
  // Runs after the script, so tables that were absent are complete by now and only tables that
  // existed before can be reported.
  if (const QString missing = MissingColumns(); !missing.isEmpty()) {
    error_ = QStringLiteral("无法打开数据库%1: %2").arg(file, missing);
    Close();
    return false;
  }
  return true;
}

// Returns an empty text when all three tables have their columns. Otherwise it names the gaps of
// every table, not just the first, joined by semicolons.
QString NameListDb::MissingColumns() {
  // A table made by hand or by an older program may lack columns: every read of it would fail,
  // so it is reported now rather than at the first write.
  struct Table {
    const char* name;
    QStringList columns;
  };
  QStringList list_columns;
  for (int c = 0; c < kListColumns; ++c) list_columns << QString::fromLatin1(kColumns[c].name);
  const Table tables[] = {
      {"DownLoadNameList", list_columns},
      {"DeviceNameList", list_columns + QStringList{QString::fromLatin1(kColumns[kListColumns].name)}},
      {"DeviceParam", {QStringLiteral("devid"), QStringLiteral("Serial"), QStringLiteral("NameListFmt"), QStringLiteral("NameListLen")}},
  };
  QStringList problems;
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  for (const Table& table : tables) {
    QStringList have;
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QString::fromLatin1(table.name)))) {
      problems << QStringLiteral("无法读取表%1的列 (%2)").arg(QString::fromLatin1(table.name), query.lastError().text());
      continue;
    }
    while (query.next()) have << query.value(1).toString();
    QStringList missing;
    for (const QString& column : table.columns)
      if (!have.contains(column, Qt::CaseInsensitive)) missing << column;
    if (!missing.isEmpty())
      problems << QStringLiteral("表%1缺少列: %2").arg(QString::fromLatin1(table.name), missing.join(QStringLiteral(", ")));
  }
  query.finish();
  return problems.join(QStringLiteral("; "));
}

// Does nothing more when there is no connection, so Open, its failure paths and the destructor can
// all call it freely.
void NameListDb::Close() {
  // An import still open is rolled back by closing the file.
  importing_ = false;
  if (connection_.isEmpty()) return;
  {
    // The handle lives in its own block because removeDatabase expects no QSqlDatabase for the
    // connection to be left in use.
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.isOpen()) db.close();
  }
  QSqlDatabase::removeDatabase(connection_);
  connection_.clear();
}

bool NameListDb::IsOpen() const {
  // The false keeps database() from opening a closed connection as a side effect of asking about
  // it.
  return !connection_.isEmpty() && QSqlDatabase::database(connection_, false).isOpen();
}

// A dev_id also means the table has the Dev_Id column, so it must be given for DeviceNameList and
// left out for DownLoadNameList. A failed query gives an empty vector and sets error_; a closed
// database gives an empty vector and leaves error_ as it was.
std::vector<NameListEntry> NameListDb::Select(const char* table, int page, std::optional<int32_t> dev_id) {
  std::vector<NameListEntry> rows;
  if (!IsOpen()) return rows;
  const bool device = dev_id.has_value();
  const std::optional<int32_t> type = PageListType(page);
  // The rowid takes result field 0, so column c of kColumns is read from field c + 1 below. It is
  // also the key Update and Remove use later.
  QString sql = QStringLiteral("SELECT rowid, %1 FROM %2").arg(ColumnList(device), QString::fromLatin1(table));
  QStringList where;
  if (device) where << QStringLiteral("Dev_Id = :dev");
  if (type) where << QStringLiteral("listtype = :type");
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  sql += QStringLiteral(" ORDER BY rowid");
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  // Rows are read once from first to last, so the driver need not cache them.
  query.setForwardOnly(true);
  if (!query.prepare(sql)) return (Fail(QStringLiteral("读名单失败"), query.lastError()), rows);
  if (device) query.bindValue(QStringLiteral(":dev"), *dev_id);
  if (type) query.bindValue(QStringLiteral(":type"), *type);
  if (!query.exec()) return (Fail(QStringLiteral("读名单失败"), query.lastError()), rows);
  const int columns = device ? kNameListFieldCount : kListColumns;
  while (query.next()) {
    NameListEntry entry;
    entry.row_id = query.value(0).toLongLong();
    for (int c = 0; c < columns; ++c) {
      QVariant v = query.value(c + 1);
      // A null leaves the entry's value invalid; Text shows it as empty and BindEntry writes it
      // back as null.
      if (v.isNull()) continue;
      if (kColumns[c].integer) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (ok) v = n;  // a text that is no number stays as it is
      } else {
        v = v.toString();
      }
      entry.values[static_cast<size_t>(c)] = v;
    }
    const QString password = entry.Text(NameListField::kPassword);
    // A password stored without a seal, for instance by another program, is passed on as it
    // stands.
    if (platform::ValueProtector::IsSealed(password.toStdString())) {
      // A value that does not open with this user's key shows empty.
      const auto clear = protector_->Reveal(password.toStdString());
      entry[NameListField::kPassword] = clear ? QVariant(QString::fromStdString(*clear)) : QVariant();
    }
    rows.push_back(std::move(entry));
  }
  return rows;
}

std::vector<NameListEntry> NameListDb::DownloadRows(int page) { return Select("DownLoadNameList", page, std::nullopt); }

std::vector<NameListEntry> NameListDb::DeviceRows(int page, int32_t dev_id) {
  return Select("DeviceNameList", page, dev_id);
}

// Reads the whole page and compares card numbers as text, so "007" and "7" are different cards.
// With duplicates the row with the lowest rowid wins.
std::optional<NameListEntry> NameListDb::DownloadRowOfCard(int page, const QString& card_no) {
  for (NameListEntry& row : DownloadRows(page))
    if (row.Text(NameListField::kCardNo) == card_no) return std::move(row);
  return std::nullopt;
}

// Binds by position from 0 in kColumns order, so the statement's first placeholders must come from
// the same order. Placeholders after these, such as the rowid in Update, are bound by the caller.
bool NameListDb::BindEntry(QSqlQuery& query, const NameListEntry& entry, bool with_dev_id) {
  const int columns = with_dev_id ? kNameListFieldCount : kListColumns;
  for (int c = 0; c < columns; ++c) {
    QVariant v = entry.values[static_cast<size_t>(c)];
    // An empty password is stored unsealed, so it still reads back as empty without the key.
    if (c == static_cast<int>(NameListField::kPassword) && v.isValid() && !v.toString().isEmpty())
      v = QString::fromStdString(protector_->Seal(v.toString().toStdString()));
    // A value never set becomes a null of the column's type rather than an empty text or a 0.
    query.bindValue(c, v.isValid() ? v : QVariant(kColumns[c].integer ? QMetaType(QMetaType::Int)
                                                                      : QMetaType(QMetaType::QString)));
  }
  return true;
}

// The entry's row_id is set only after the row is stored; on failure the entry is unchanged.
bool NameListDb::Insert(NameListEntry& entry) {
  if (!IsOpen()) return false;
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  if (!query.prepare(QStringLiteral("INSERT INTO DownLoadNameList (%1) VALUES (%2)")
                         .arg(ColumnList(false), Placeholders(kListColumns))))
    return Fail(QStringLiteral("写名单失败"), query.lastError());
  BindEntry(query, entry, false);
  if (!query.exec()) return Fail(QStringLiteral("写名单失败"), query.lastError());
  entry.row_id = query.lastInsertId().toLongLong();
  return true;
}

// Opens no transaction of its own; the caller must have one, since a failure midway leaves the
// earlier rows inserted until it is rolled back. The ids are added in the order of the entries, so
// ids[i] belongs to entries[i] on success.
bool NameListDb::InsertRows(std::vector<NameListEntry>& entries, std::vector<int64_t>& ids) {
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  bool ok = query.prepare(QStringLiteral("INSERT INTO DownLoadNameList (%1) VALUES (%2)")
                              .arg(ColumnList(false), Placeholders(kListColumns)));
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    BindEntry(query, entries[i], false);
    ok = query.exec();
    if (ok) ids.push_back(query.lastInsertId().toLongLong());
  }
  if (!ok) Fail(QStringLiteral("写名单失败"), query.lastError());
  return ok;
}

bool NameListDb::InsertMany(std::vector<NameListEntry>& entries) {
  if (!IsOpen()) return false;
  if (entries.empty()) return true;
  // SQLite does not nest transactions, so during an import the rows join the one already open and
  // become permanent only with EndImport(true).
  if (importing_) return ImportRows(entries);
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (!db.transaction()) return Fail(QStringLiteral("写名单失败"), db.lastError());
  // Held apart from the entries until the commit has succeeded, so a rollback does not leave them
  // with ids of rows that do not exist.
  std::vector<int64_t> ids;
  const bool ok = InsertRows(entries, ids);
  if (ok && db.commit()) {
    for (size_t i = 0; i < entries.size(); ++i) entries[i].row_id = ids[i];
    return true;
  }
  // Only a failed commit is recorded here, because InsertRows has already recorded its own
  // failure. It must come before the rollback, which may replace the connection's last error.
  if (ok) Fail(QStringLiteral("写名单失败"), db.lastError());
  db.rollback();
  return false;
}

// Clears the page inside the new transaction, so the old rows come back if the import is rolled
// back. A closed database or an import already running gives false without setting error_. After
// true, the caller must finish with EndImport.
bool NameListDb::BeginImport(int page) {
  if (!IsOpen() || importing_) return false;
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  // IMMEDIATE takes the write lock now: a second import waits here (the busy time-out) and is
  // refused before it has deleted anything.
  if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
    return Fail(QStringLiteral("名单数据库正在被另一个导入或程序写入,导入未进行,原名单未改变"), query.lastError());
  // Has to be set before ClearDownload can fail, because EndImport does nothing unless an import
  // is marked as running.
  importing_ = true;
  if (ClearDownload(page)) return true;
  // Keeps the reason the clearing failed, whatever ending the import does to error_.
  const QString error = error_;
  EndImport(false);
  error_ = error;
  return false;
}

// A failure leaves the transaction open with the rows stored so far, and the caller decides with
// EndImport. The row ids are handed out before the commit, so they are valid only if the import is
// committed.
bool NameListDb::ImportRows(std::vector<NameListEntry>& entries) {
  if (!importing_) return false;
  std::vector<int64_t> ids;
  if (!InsertRows(entries, ids)) return false;
  for (size_t i = 0; i < entries.size(); ++i) entries[i].row_id = ids[i];
  return true;
}

// True means the rows are committed. A requested rollback also returns false, so false alone is no
// sign of an error.
bool NameListDb::EndImport(bool commit) {
  if (!importing_) return false;
  // Cleared first, so the import counts as over even when the commit fails and is rolled back.
  importing_ = false;
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  if (commit && query.exec(QStringLiteral("COMMIT"))) return true;
  // Recorded before the same query object runs ROLLBACK and loses the commit's error.
  if (commit) Fail(QStringLiteral("写名单失败"), query.lastError());
  query.exec(QStringLiteral("ROLLBACK"));
  return false;
}

// Writes every column, so the entry must be complete: a field left unset overwrites the stored
// value with null. A row_id that no longer exists changes nothing and still returns true.
bool NameListDb::Update(const NameListEntry& entry) {
  if (!IsOpen()) return false;
  QString set;
  for (int c = 0; c < kListColumns; ++c)
    set += (c == 0 ? QString() : QStringLiteral(", ")) + QString::fromLatin1(kColumns[c].name) + QStringLiteral(" = ?");
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  if (!query.prepare(QStringLiteral("UPDATE DownLoadNameList SET %1 WHERE rowid = ?").arg(set)))
    return Fail(QStringLiteral("写名单失败"), query.lastError());
  BindEntry(query, entry, false);
  // The columns take positions 0 to kListColumns - 1, so the rowid's placeholder is the next one.
  query.bindValue(kListColumns, static_cast<qlonglong>(entry.row_id));
  if (!query.exec()) return Fail(QStringLiteral("写名单失败"), query.lastError());
  return true;
}

// Removes all the rows or none. Beginning the transaction fails while an import is open, so this
// returns false then.
bool NameListDb::Remove(const std::vector<int64_t>& row_ids) {
  if (!IsOpen()) return false;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (!db.transaction()) return Fail(QStringLiteral("删除名单失败"), db.lastError());
  bool ok = true;
  {
    // The block destroys the query before the commit or rollback, so no statement is still active
    // at that point.
    QSqlQuery query(db);
    ok = query.prepare(QStringLiteral("DELETE FROM DownLoadNameList WHERE rowid = ?"));
    for (size_t i = 0; ok && i < row_ids.size(); ++i) {
      query.bindValue(0, static_cast<qlonglong>(row_ids[i]));
      ok = query.exec();
    }
    if (!ok) Fail(QStringLiteral("删除名单失败"), query.lastError());
  }
  if (ok && db.commit()) return true;
  db.rollback();
  return false;
}

// Deletes without a transaction of its own, which lets BeginImport run it inside the import's.
bool NameListDb::ClearDownload(int page) {
  if (!IsOpen()) return false;
  const std::optional<int32_t> type = PageListType(page);
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  const bool prepared = type ? query.prepare(QStringLiteral("DELETE FROM DownLoadNameList WHERE listtype = ?"))
                             : query.prepare(QStringLiteral("DELETE FROM DownLoadNameList"));
  if (!prepared) return Fail(QStringLiteral("清空名单失败"), query.lastError());
  if (type) query.bindValue(0, *type);
  if (!query.exec()) return Fail(QStringLiteral("清空名单失败"), query.lastError());
  return true;
}

// Deleting and inserting share one transaction, so a failure keeps the device's previous rows. An
// empty vector just clears the device's list. Like Remove, it cannot run during an import.
bool NameListDb::ReplaceDeviceRows(int32_t dev_id, const std::vector<NameListEntry>& rows) {
  if (!IsOpen()) return false;
  QSqlDatabase db = QSqlDatabase::database(connection_, false);
  if (!db.transaction()) return Fail(QStringLiteral("写设备名单失败"), db.lastError());
  bool ok = true;
  {
    QSqlQuery query(db);
    ok = query.prepare(QStringLiteral("DELETE FROM DeviceNameList WHERE Dev_Id = ?"));
    if (ok) {
      query.bindValue(0, dev_id);
      ok = query.exec();
    }
    ok = ok && query.prepare(QStringLiteral("INSERT INTO DeviceNameList (%1) VALUES (%2)")
                                 .arg(ColumnList(true), Placeholders(kNameListFieldCount)));
    for (size_t i = 0; ok && i < rows.size(); ++i) {
      NameListEntry row = rows[i];
      // The device id is set on a copy, so whatever id the caller's row carries is overruled and
      // the caller's row stays unchanged.
      row[NameListField::kDevId] = dev_id;
      BindEntry(query, row, true);
      ok = query.exec();
    }
    if (!ok) Fail(QStringLiteral("写设备名单失败"), query.lastError());
  }
  if (ok && db.commit()) return true;
  db.rollback();
  return false;
}

// The table has no unique key on devid, so one device may give several rows, and no order among
// them is asked for. An unknown device and a failed query both give an empty vector; only the
// failure sets error_.
std::vector<DeviceParamRow> NameListDb::DeviceParams(int32_t dev_id) {
  std::vector<DeviceParamRow> rows;
  if (!IsOpen()) return rows;
  QSqlQuery query(QSqlDatabase::database(connection_, false));
  query.setForwardOnly(true);
  if (!query.prepare(QStringLiteral("SELECT Serial, NameListFmt, NameListLen FROM DeviceParam WHERE devid = ?")))
    return (Fail(QStringLiteral("读设备参数失败"), query.lastError()), rows);
  query.bindValue(0, dev_id);
  if (!query.exec()) return (Fail(QStringLiteral("读设备参数失败"), query.lastError()), rows);
  while (query.next())
    rows.push_back({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
  return rows;
}

}  // namespace qv::controls
