// The name-list manager's database: an SQLite file in the host program's folder with the
// download list (DownLoadNameList), the entries read back from devices (DeviceNameList, which
// adds Dev_Id) and the devices' USB-stick parameters (DeviceParam). A missing file is made from
// the schema script. Every statement binds its values; the identifiers are fixed here.
//
// Personal passwords (sPassword) are stored sealed (platform/protected_values.h); the entries
// handed out hold them in clear.
#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv::platform {
class ValueProtector;
}

namespace qv::controls {

// The columns of a name-list entry, in table order.
enum class NameListField {
  kListType = 0,
  kCardNo,
  kEmpNo,
  kEmpName,
  kWeek,
  kBeginPass,
  kEndPass,
  kCustomInfo1,
  kCustomInfo2,
  kCustomInfo3,
  kCustomInfo4,
  kPassword,
  kRight,
  kAllowance,
  kAllowanceTime,
  kAllowanceType,
  kBlackNameTimes,
  kAllowanceStart,
  kAllowanceEnd,
  kDevId,  // DeviceNameList only
};
inline constexpr int kNameListFieldCount = static_cast<int>(NameListField::kDevId) + 1;

// A column's name in the tables, and whether it holds integers.
const char* FieldColumn(NameListField field);
bool FieldIsInteger(NameListField field);
// The field of a column name, without regard to case; nullopt for none.
std::optional<NameListField> FieldOfColumn(const QString& column);

// The list types.
inline constexpr int32_t kListBlack = 0;
inline constexpr int32_t kListWhite = 1;
inline constexpr int32_t kListPass = 2;
inline constexpr int32_t kListAttendanceDoor = 3;
inline constexpr int32_t kListAllowance = 12;
// The access rights.
inline constexpr int32_t kRightOrdinary = 1;
inline constexpr int32_t kRightAdvanced = 16;

// One row of either list: a value per field (an invalid QVariant is an empty column), and the
// row's id in its table (0 for a row not stored yet).
struct NameListEntry {
  std::array<QVariant, kNameListFieldCount> values;
  int64_t row_id = 0;

  const QVariant& operator[](NameListField f) const { return values[static_cast<size_t>(f)]; }
  QVariant& operator[](NameListField f) { return values[static_cast<size_t>(f)]; }
  // The column's text: empty for an empty column, numbers in decimal.
  QString Text(NameListField f) const;
  // The column's number; 0 for an empty column or a text that is no number.
  int32_t Int(NameListField f) const;
};

// The list type a page of the control shows: pages 0-4 show one type, page 5 every type.
std::optional<int32_t> PageListType(int page);

// A DeviceParam row as stored.
struct DeviceParamRow {
  QString serial;
  QString name_list_fmt;
  QString name_list_len;
};

class NameListDb {
 public:
  NameListDb();
  ~NameListDb();
  NameListDb(const NameListDb&) = delete;
  NameListDb& operator=(const NameListDb&) = delete;

  // The file of the host program's folder.
  static QString DefaultFile();
  // The statements that make a new file.
  static const char* SchemaScript();

  // Opens the file, making it from the schema script when it is missing; false with LastError()
  // when it cannot be opened or made, a table lacks columns, or the passwords' key cannot be had.
  bool Open(const QString& file);
  void Close();
  bool IsOpen() const;
  const QString& LastError() const { return error_; }

  // The download list's rows the page shows, in table order.
  std::vector<NameListEntry> DownloadRows(int page);
  // The rows read back from the device the page shows.
  std::vector<NameListEntry> DeviceRows(int page, int32_t dev_id);
  // The download list's row of that card number among those the page shows (the first), if any.
  std::optional<NameListEntry> DownloadRowOfCard(int page, const QString& card_no);

  // Download-list changes, written at once. Insert sets the entry's row id.
  bool Insert(NameListEntry& entry);
  // Inserts the entries in one transaction (setting their row ids): all or, on failure, none.
  // During an import they join the import's transaction.
  bool InsertMany(std::vector<NameListEntry>& entries);

  // An import as one transaction: BeginImport takes the file's write lock (waiting a little for
  // another writer, false when it stays busy) and deletes the download-list rows the page shows;
  // ImportRows inserts rows; EndImport(true) commits them, EndImport(false) (or a failed commit)
  // puts everything back. Until the commit other connections see the list as it was, and a
  // process killed meanwhile leaves it so.
  bool BeginImport(int page);
  bool ImportRows(std::vector<NameListEntry>& entries);
  bool EndImport(bool commit);
  bool Update(const NameListEntry& entry);
  bool Remove(const std::vector<int64_t>& row_ids);
  // Deletes every download-list row the page shows.
  bool ClearDownload(int page);

  // Replaces the device's rows in DeviceNameList by `rows` (their Dev_Id set to the device) in
  // one transaction: on failure the old rows stay.
  bool ReplaceDeviceRows(int32_t dev_id, const std::vector<NameListEntry>& rows);

  // The DeviceParam rows of the device.
  std::vector<DeviceParamRow> DeviceParams(int32_t dev_id);

 private:
  std::vector<NameListEntry> Select(const char* table, int page, std::optional<int32_t> dev_id);
  bool BindEntry(class QSqlQuery& query, const NameListEntry& entry, bool with_dev_id);
  // Inserts download-list rows in the transaction that is open, their ids into `ids`.
  bool InsertRows(std::vector<NameListEntry>& entries, std::vector<int64_t>& ids);
  // The tables' columns the file lacks, as a text (empty when none is missing).
  QString MissingColumns();
  bool Fail(const QString& what, const class QSqlError& error);

  QString connection_;
  QString error_;
  bool importing_ = false;
  std::unique_ptr<platform::ValueProtector> protector_;
};

}  // namespace qv::controls
