// The re-collected records: table `Record` of an SQLite file in the tool's folder, the rows made
// from the records a device hands back, the grid's view of the table (all rows or a span of
// days) and the text lines the rows are saved as.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QSqlQueryModel>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

#include "deviceapi/quorvanex.h"

namespace qv::setuptool {

// One row of `Record` (its `id` is the table's own).
struct RecordRow {
  int32_t list_no = 0;
  QDateTime datetime;
  QString cardno;
  QString empno;
  QString empname;
  int32_t cardresult = 0;
  int32_t clockid = 0;
  QString mark;
};

// The employee name keeps this many GBK bytes of the record's, cut at a character boundary.
inline constexpr size_t kEmpNameBytes = 8;

// The row a device record gives (list_no left 0), or nullopt when its date-time text is not 14
// characters or its digits name no valid date and time.
std::optional<RecordRow> RowFromDeviceRecord(const TDeviceRecord& record);
// "yyyymmddhhnnss" read digit by digit, without the locale; invalid: nullopt.
std::optional<QDateTime> ParseRecordTime(const QString& text);
// The saved line of a row: card, time as yyyyMMddhhmmss, clock id "%.2x", card result, mark and
// "0", tab-separated.
QString RecordExportLine(const RecordRow& row);
// The file name a save uses: ".txt" added unless the name's extension is exactly ".txt".
QString WithTxtExtension(const QString& name);

// The grid's rows: clock ids shown as "%.2x" and times as "yyyy-MM-dd hh:mm:ss".
class RecordGridModel : public QSqlQueryModel {
 public:
  using QSqlQueryModel::QSqlQueryModel;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// The table in its file; one connection per object.
class RecordTable {
 public:
  RecordTable();
  ~RecordTable();
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  // Opens (making when missing) the file and its table. False when either fails.
  bool Open(const std::filesystem::path& file);
  bool is_open() const { return open_; }

  // Rows the table holds; -1 when it cannot be read.
  int RowCount() const;
  bool Clear();
  bool Insert(const RecordRow& row);

  // What the grid shows: every row, or the rows from `start` 00:00:00 through `end` 23:59:59.
  RecordGridModel& model() { return model_; }
  void ShowAll();
  void ShowDays(const QDate& start, const QDate& end);
  // The rows the grid shows, in its order.
  std::vector<RecordRow> ShownRows() const;

 private:
  QString connection_;
  bool open_ = false;
  RecordGridModel model_;
};

}  // namespace qv::setuptool
