/*
 * Stores device records in a SQLite table and supplies the grid's model from it. A raw record is
 * checked and converted to a row, then inserted; it reaches the grid only when ShowAll or ShowDays
 * runs its query again. Export rows are read back from that same model, so they follow the current
 * filter. The database methods share one named connection that Open must set up first; until then
 * they report failure or do nothing.
 */
#include "record_table.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#include "text/gbk_text.h"

namespace qv::setuptool {

namespace {

// Used for storing, reading back and the filter bounds alike. With fixed widths and the year
// first, text order equals time order, which the comparison in ShowDays depends on.
constexpr const char* kTimeFormat = "yyyy-MM-dd hh:mm:ss";
// Position of clockid in kSelect, counted from 0; it must change with the column order there.
constexpr int kColClockId = 7;

// A fixed-width text field up to its first NUL (or its whole width), from GBK.
QString FieldText(const char* field, size_t width) {
  // The length is bounded by the width, so a completely filled field needs no terminating NUL.
  return QString::fromStdString(text::FromGbk(std::string_view(field, strnlen(field, width))));
}

RecordRow RowOf(const QSqlRecord& r) {
  RecordRow row;
  row.list_no = r.value("listNo").toInt();
  row.datetime = QDateTime::fromString(r.value("datetime").toString(), kTimeFormat);
  row.cardno = r.value("cardno").toString();
  row.empno = r.value("empno").toString();
  row.empname = r.value("empname").toString();
  row.cardresult = r.value("cardresult").toInt();
  row.clockid = r.value("clockid").toInt();
  row.mark = r.value("Mark").toString();
  return row;
}

// The grid's captions; `empno` and `empname` have none of their own and show their names.
void SetCaptions(QSqlQueryModel& model) {
  // Same order as the columns of kSelect. A model has no columns before its query is set, so this
  // runs after setQuery.
  const char* captions[] = {"id", "记录号", "时间", "卡号", "empno", "empname", "打卡结果", "机号", "标识"};
  for (int c = 0; c < model.columnCount() && c < 9; ++c)
    model.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(captions[c]));
}

const char* const kSelect =
    "SELECT id, listNo, datetime, cardno, empno, empname, cardresult, clockid, Mark FROM Record";

}  // namespace

// Accepts exactly 14 digits: "20240309123456" becomes 2024-03-09 12:34:56. Checking each character
// first keeps signs and spaces away from toInt, which would accept some of them. Impossible values
// such as 30 February or hour 24 give nullopt.
std::optional<QDateTime> ParseRecordTime(const QString& text) {
  if (text.size() != 14) return std::nullopt;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return std::nullopt;
  auto number = [&](int at, int width) { return text.mid(at, width).toInt(); };
  const QDate date(number(0, 4), number(4, 2), number(6, 2));
  const int hour = number(8, 2), minute = number(10, 2), second = number(12, 2);
  if (!date.isValid() || !QTime::isValid(hour, minute, second)) return std::nullopt;
  return QDateTime(date, QTime(hour, minute, second));
}

std::optional<RecordRow> RowFromDeviceRecord(const TDeviceRecord& record) {
  const size_t time_length = strnlen(record.DateTime, sizeof record.DateTime);
  if (time_length != 14) return std::nullopt;
  const auto when = ParseRecordTime(QString::fromLatin1(record.DateTime, 14));
  if (!when) return std::nullopt;
  RecordRow row;
  row.datetime = *when;
  row.cardno = FieldText(record.CardNo, sizeof record.CardNo);
  row.empno = FieldText(record.EmpNo, sizeof record.EmpNo);
  const std::string name = text::FromGbk(std::string_view(record.EmpName, strnlen(record.EmpName, sizeof record.EmpName)));
  // The name is converted from GBK before it is cut, because GbkPrefix is given the converted
  // text.
  row.empname = QString::fromStdString(text::GbkPrefix(name, kEmpNameBytes));
  row.cardresult = record.CardResult;
  row.clockid = record.ClockId;
  // Lowercase hex without padding: 26 becomes "1a" and 5 becomes "5".
  row.mark = QString::asprintf("%x", static_cast<unsigned>(record.DeviceMark));
  return row;
}

QString RecordExportLine(const RecordRow& row) {
  // The time returns to its 14-digit form. The clock number has at least two hex digits, so 10
  // gives "0a" and 300 gives "12c". The last field is a constant.
  return QStringList({row.cardno, row.datetime.toString("yyyyMMddhhmmss"),
                      QString::asprintf("%.2x", static_cast<unsigned>(row.clockid)), QString::number(row.cardresult),
                      row.mark, QStringLiteral("0")})
      .join('\t');
}

QString WithTxtExtension(const QString& name) {
  // The comparison is case-sensitive and looks only after the last dot: "a.TXT" becomes
  // "a.TXT.txt".
  return QFileInfo(name).suffix() == QStringLiteral("txt") ? name : name + QStringLiteral(".txt");
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
  const QVariant value = QSqlQueryModel::data(index, role);
  // Only the displayed text becomes hex. Other roles keep the number, which RowOf needs when it
  // reads clockid as an integer.
  if (role == Qt::DisplayRole && index.column() == kColClockId && value.isValid())
    return QString::asprintf("%.2x", static_cast<unsigned>(value.toInt()));
  return value;
}

RecordTable::RecordTable() {
  static std::atomic<int> next{0};
  // Qt keeps connections in a process-wide registry by name, so each table needs its own; a
  // repeated name would replace the other table's connection.
  connection_ = QStringLiteral("qv_tickbench_records_%1").arg(next++);
}

RecordTable::~RecordTable() {
  // The order matters: the model's query and the local handle must be gone before removeDatabase,
  // or Qt warns that the connection is still in use. The inner block ends the handle's life in
  // time.
  model_.clear();
  {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.isValid()) db.close();
  }
  if (QSqlDatabase::contains(connection_)) QSqlDatabase::removeDatabase(connection_);
}

bool RecordTable::Open(const std::filesystem::path& file) {
  // A repeated call reuses the registered connection instead of adding it again.
  QSqlDatabase db = QSqlDatabase::contains(connection_) ? QSqlDatabase::database(connection_, false)
                                                        : QSqlDatabase::addDatabase("QSQLITE", connection_);
  db.setDatabaseName(QString::fromStdString(file.string()));
  if (!db.open()) return false;
  QSqlQuery create(db);
  open_ = create.exec(
      "CREATE TABLE IF NOT EXISTS Record ("
      "id INTEGER PRIMARY KEY AUTOINCREMENT, listNo INTEGER, datetime DATETIME, cardno VARCHAR(16), "
      "empno TEXT, empname TEXT, cardresult SMALLINT, clockid INTEGER, Mark VARCHAR(6))");
  if (open_) ShowAll();
  return open_;
}

int RecordTable::RowCount() const {
  // -1 keeps a failed count apart from an empty table.
  if (!open_) return -1;
  QSqlQuery count(QSqlDatabase::database(connection_));
  if (!count.exec("SELECT COUNT(*) FROM Record") || !count.next()) return -1;
  return count.value(0).toInt();
}

bool RecordTable::Clear() {
  if (!open_) return false;
  QSqlQuery clear(QSqlDatabase::database(connection_));
  // AUTOINCREMENT does not reuse ids after this, so later rows continue from the highest id given
  // so far.
  return clear.exec("DELETE FROM Record");
}

bool RecordTable::Insert(const RecordRow& row) {
  if (!open_) return false;
  QSqlQuery insert(QSqlDatabase::database(connection_));
  insert.prepare(
      "INSERT INTO Record (listNo, datetime, cardno, empno, empname, cardresult, clockid, Mark) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  // Values bind by position and must follow the column list above; id is left to SQLite.
  insert.addBindValue(row.list_no);
  insert.addBindValue(row.datetime.toString(kTimeFormat));
  insert.addBindValue(row.cardno);
  insert.addBindValue(row.empno);
  insert.addBindValue(row.empname);
  insert.addBindValue(row.cardresult);
  insert.addBindValue(row.clockid);
  insert.addBindValue(row.mark);
  return insert.exec();
}

void RecordTable::ShowAll() {
  if (!open_) return;
  QSqlQuery all(QSqlDatabase::database(connection_));
  all.exec(QString::fromLatin1(kSelect) + " ORDER BY id");
  model_.setQuery(std::move(all));
  SetCaptions(model_);
}

void RecordTable::ShowDays(const QDate& start, const QDate& end) {
  if (!open_) return;
  QSqlQuery days(QSqlDatabase::database(connection_));
  days.prepare(QString::fromLatin1(kSelect) + " WHERE datetime >= ? AND datetime <= ? ORDER BY id");
  // The bounds run from the first to the last second of the range, so the same date twice selects
  // that one whole day.
  days.addBindValue(QDateTime(start, QTime(0, 0, 0)).toString(kTimeFormat));
  days.addBindValue(QDateTime(end, QTime(23, 59, 59)).toString(kTimeFormat));
  days.exec();
  model_.setQuery(std::move(days));
  SetCaptions(model_);
}

std::vector<RecordRow> RecordTable::ShownRows() const {
  // The model loads large results in batches and rowCount counts only loaded rows, so everything
  // is fetched first. Fetching is not const, hence the cast.
  auto& model = const_cast<RecordGridModel&>(model_);
  while (model.canFetchMore()) model.fetchMore();
  std::vector<RecordRow> rows;
  for (int i = 0; i < model.rowCount(); ++i) rows.push_back(RowOf(model.record(i)));
  return rows;
}

}  // namespace qv::setuptool
