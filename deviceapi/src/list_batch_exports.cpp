// The list-card and record batch exports: card-list downloads and name-list reads of
// current-protocol devices, batch record reads with their text forms, the LAN search, the two
// card-list entries without a handle, and the K31 and dining-clock exports of old-protocol
// devices. The text forms go into the caller's 1,024-byte buffer as whole lines only.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/export_texts.h"
#include "common/result_codes.h"
#include "common/text_fields.h"
#include "export_rows.h"
#include "name_list_codec.h"
#include "record_conversion.h"

namespace qv::deviceapi {
namespace {

static_assert(sizeof(TOldBatchRecord) == 231 && offsetof(TOldBatchRecord, ResultFlags) == 54 &&
                  offsetof(TOldBatchRecord, Value4) == 70 && offsetof(TOldBatchRecord, Marker) == 102 &&
                  offsetof(TOldBatchRecord, EmpName) == 110,
              "the old batch record's offsets are the host's");

constexpr int32_t kUnknownHandle = -1;
// The failure value of the card-list download and the card deletion.
constexpr int32_t kNotDone = -1;
// Records the text form of the batch read asks for.
constexpr int32_t kRecordsOfTextRead = 15;
// The card deletion reads name-list formats of at most this many field codes.
constexpr size_t kLongestDeletionFormat = 32;
// Entry kinds of SetAllowedCardExt.
constexpr int32_t kEntryAllowed = 1;
constexpr int32_t kEntryBlack = 2;
constexpr int32_t kEntryAllowCharge = 3;
// Punch results of a device record and the old batch record's result flags they become.
constexpr int32_t kPunchAccepted = 15;
constexpr int32_t kPunchRefusedByList = 14;
constexpr int32_t kFlagsAccepted = 0;
constexpr int32_t kFlagsRefusedByList = 4;
constexpr int32_t kFlagsOther = 3;
constexpr int32_t kDeleteReadRecords = 2;

// Lines of an out text, each ended by ",\r\n", kept whole within the caller's buffer: a line
// that does not fit with the terminating NUL is dropped with every line after it.
class LineText {
 public:
  bool Add(const std::string& line) {
    if (full_ || text_.size() + line.size() + 1 > QV_LIST_TEXT_SIZE) {
      full_ = true;
      return false;
    }
    text_ += line;
    ++lines_;
    return true;
  }
  int32_t lines() const { return lines_; }
  // The buffer is zeroed, then receives the text.
  void WriteTo(char* out) const {
    if (out == nullptr) return;
    std::memset(out, 0, QV_LIST_TEXT_SIZE);
    std::memcpy(out, text_.data(), text_.size());
  }

 private:
  std::string text_;
  int32_t lines_ = 0;
  bool full_ = false;
};

std::string RecordLine(std::string_view card, std::string_view time, int32_t result) {
  return std::string(card) + "  " + std::string(time) + "  0  " + std::to_string(result) + ",\r\n";
}

std::string NameListLine(const TNameListEntry& e) {
  return std::to_string(e.listtype) + "   " + std::string(FieldText(e.cardno)) + "   " +
         std::string(FieldText(e.emp_no)) + "   " + std::string(FieldText(e.emp_name)) + ",\r\n";
}

// Lines of the old batch records: card text, time text, 0 and the result flags.
LineText OldRecordLines(const TOldBatchRecord* records, int32_t count) {
  LineText text;
  for (int32_t i = 0; i < count; ++i)
    if (!text.Add(RecordLine(FieldText(records[i].CardNo), FieldText(records[i].DateTime), records[i].ResultFlags)))
      break;
  return text;
}

int32_t ResultFlagsOf(int32_t card_result) {
  if (card_result == kPunchAccepted) return kFlagsAccepted;
  if (card_result == kPunchRefusedByList) return kFlagsRefusedByList;
  return kFlagsOther;
}

// One deleted record in the old batch layout. Each text field takes its own field's bytes only:
// a full 16-digit card number or a 17-byte name never picks up the bytes of the field behind it.
void ToOldDeletedRecord(const TDeviceRecord& r, TOldBatchRecord& o) {
  std::memcpy(o.CardNo, r.CardNo, sizeof r.CardNo);
  std::memcpy(o.EmpNo, r.EmpNo, sizeof o.EmpNo);
  std::memcpy(o.DateTime, r.DateTime, 16);
  std::memcpy(o.EmpName, r.EmpName, sizeof r.EmpName);
  o.State = 0;
  o.Marker = r.ClockId;
  o.ResultFlags = ResultFlagsOf(r.CardResult);
  o.Value4 = r.RecordIndex;
}

// Deleted records re-read (mode 1..3) into the caller's 16 old batch records.
QvBool ReadDeletedRecords(DriverController& c, int32_t mode, int32_t* count, TOldBatchRecord* records) {
  if (count == nullptr || records == nullptr) return 0;
  *count = 0;
  int32_t length = 0;
  char format[kTextBufferSize] = {};
  if (c.ReadRecordReturnFormat(&length, format) != kOk) return 0;
  std::memset(records, 0, sizeof(TOldBatchRecord) * QV_DEVICE_RECORDS_PER_BLOCK);
  TDeviceRecordBlock block;
  std::memset(&block, 0, sizeof block);
  int32_t n = 0;
  if (c.FetchRecordsByFormat(mode, &n, &block) != kOk) return 0;
  n = std::clamp(n, 0, QV_DEVICE_RECORDS_PER_BLOCK);
  std::memset(records, 0, sizeof(TOldBatchRecord) * QV_DEVICE_RECORDS_PER_BLOCK);
  for (int32_t i = 0; i < n; ++i) ToOldDeletedRecord(block.Records[i], records[i]);
  *count = n;
  return 1;
}

QvBool DeletedRecordLines(int32_t handle, int32_t mode, int32_t* count, char* text) {
  return WithController(handle, QvBool{0}, [&](DriverController& c) -> QvBool {
    if (!c.IsNewProtocol() || count == nullptr) return 0;
    TOldBatchRecord records[QV_DEVICE_RECORDS_PER_BLOCK];
    if (!ReadDeletedRecords(c, mode, count, records)) return 0;
    const LineText lines = OldRecordLines(records, *count);
    lines.WriteTo(text);
    *count = lines.lines();
    return 1;
  });
}

QvBool RecordBlockLines(DriverController& c, int32_t start, int32_t* count, char* text) {
  if (count == nullptr) return 0;
  int32_t length = 0;
  char format[kTextBufferSize] = {};
  if (c.ReadRecordReturnFormat(&length, format) != kOk) return 0;
  TDeviceRecordBlock block;
  std::memset(&block, 0, sizeof block);
  if (c.ReadRecordBlock(format, start, count, &block) != kOk) return 0;
  LineText lines;
  for (int32_t i = 0; i < std::clamp(*count, 0, QV_DEVICE_RECORDS_PER_BLOCK); ++i) {
    const TDeviceRecord& r = block.Records[i];
    if (!lines.Add(RecordLine(FieldText(r.CardNo), FieldText(r.DateTime), r.CardResult))) break;
  }
  lines.WriteTo(text);
  *count = lines.lines();
  return 1;
}

QvBool RecordBlockAsOld(DriverController& c, int32_t start, int32_t* count, TOldBatchRecord* records) {
  if (count == nullptr || records == nullptr) return 0;
  TDeviceRecordBlock block;
  std::memset(&block, 0, sizeof block);
  if (c.ReadRecordBlock(nullptr, start, count, &block) != kOk) return 0;
  NewRecordsToOldRecords(std::clamp(*count, 0, QV_DEVICE_RECORDS_PER_BLOCK), block, records);
  return 1;
}

QvBool NameListLines(DriverController& c, int32_t start, int32_t* count, char* text) {
  if (count == nullptr) return 0;
  int32_t length = 0;
  char format[kTextBufferSize] = {};
  if (c.ReadListCardSaveFormat(&length, format) != kOk) return 0;
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  std::memset(block, 0, sizeof block);
  if (c.ReadDeviceListCard(count, start, block) != kOk) return 0;
  LineText lines;
  for (int32_t i = 0; i < std::clamp(*count, 0, QV_NAME_LIST_ENTRIES_PER_BLOCK); ++i)
    if (!lines.Add(NameListLine(block[i]))) break;
  lines.WriteTo(text);
  *count = lines.lines();
  return 1;
}

// The third, fourth and fifth counters of the device's list counts.
QvBool ReadListCounts(DriverController& c, int32_t* first, int32_t* second, int32_t* third) {
  int32_t values[5] = {};
  if (c.protocol().ReadListCardTotal(&values[0], &values[1], &values[2], &values[3], &values[4]) != kOk) return 0;
  int32_t* const outs[] = {first, second, third};
  for (size_t i = 0; i < std::size(outs); ++i)
    if (outs[i] != nullptr) *outs[i] = values[2 + i];
  return 1;
}

int32_t DownLoadCards(DriverController& c, int32_t list_flag, int32_t time_group, const char* start, const char* end,
                      const char* cards, const char* emp_nos, const char* emp_names) {
  int32_t length = 0;
  char format[kTextBufferSize] = {};
  if (c.ReadListCardSaveFormat(&length, format) != kOk) return kNotDone;
  return c.DownLoadCardList(format, list_flag, time_group, start, end, cards, emp_nos, emp_names);
}

int32_t ListTypeOfEntryKind(int32_t kind) {
  switch (kind) {
    case kEntryAllowed: return list_kind::kAllowed;
    case kEntryBlack: return list_kind::kBlack;
    case kEntryAllowCharge: return list_kind::kAllowCharge;
    default: return list_kind::kBlack;
  }
}

int32_t SendEntryOnFirstController(int32_t kind, const char* card, int32_t allowance, int32_t allowance_time,
                                   int32_t allowance_type, int32_t black_times, const char* emp_no,
                                   const char* emp_name) {
  return Guarded(kUnknownHandle, [&]() -> int32_t {
    if (Controllers().size() == 0) return kUnknownHandle;
    const auto controller = Controllers().GetDefault(0);
    if (!controller) return kUnknownHandle;
    TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK];
    std::memset(block, 0, sizeof block);
    TNameListEntry& e = block[0];
    e.listtype = ListTypeOfEntryKind(kind);
    if (!PutWholeFieldText(e.cardno, TextOf(card)) || !PutWholeFieldText(e.emp_no, TextOf(emp_no)) ||
        !PutWholeFieldText(e.emp_name, TextOf(emp_name)))
      return kBadParameter;
    e.allowance = allowance;
    e.allowance_time = allowance_time;
    e.AllowanceType = allowance_type;
    e.Blacknametimes = black_times;
    return controller->DownLoadNameList(1, block);
  });
}

// Deletes a card from the allowed list of a current-protocol device. The card is keyed by the
// device's name-list format as a whole number: a card that does not fit the format's field is
// refused, never shortened into another card.
int32_t DeleteAllowedByFormat(DriverController& c, const char* card) {
  int32_t length = 0;
  char format[kTextBufferSize] = {};
  if (const int32_t read = c.ReadListCardSaveFormat(&length, format); read != kOk) return read;
  if (strnlen(format, sizeof format) > kLongestDeletionFormat) return kNotDone;
  return c.DeleteAllowedCard(card) == kOk ? kOk : kNotDone;
}

QvBool SearchLan(void* records, int32_t* count) {
  return Guarded(QvBool{0}, [&]() -> QvBool {
    if (count != nullptr) *count = 0;
    if (records == nullptr) return 0;
    std::memset(records, 0, QV_LAN_SEARCH_BUFFER_SIZE);
    const auto controller = Controllers().GetDefault(0);
    if (!controller) return 0;
    const int32_t found = controller->SearchLanOnLink(static_cast<TLanDeviceInfo*>(records), 0, 0, 0);
    if (count != nullptr) *count = found;
    return AsBool(found > 0);
  });
}


}  // namespace
}  // namespace qv::deviceapi


namespace dapi = ::qv::deviceapi;

// ---- card lists and name lists -----------------------------------------------------------------
QV_EXPORT_ROW(int32_t, DownLoadCardList,
              (int32_t handle, int32_t listFlag, int32_t timeGroup, const char* startTimes, const char* endTimes,
               const char* cards, const char* empNos, const char* empNames),
              handle, dapi::kUnknownHandle,
              dapi::DownLoadCards(c, listFlag, timeGroup, startTimes, endTimes, cards, empNos, empNames),
              dapi::kUnknownHandle)
QV_EXPORT_ROW(QvBool, ReadListCardTotal, (int32_t handle, int32_t* value1, int32_t* value2, int32_t* value3), handle, 0,
              dapi::ReadListCounts(c, value1, value2, value3), 0)
QV_EXPORT_ROW(QvBool, ReadDeviceListCard, (int32_t handle, int32_t start, int32_t* count, TNameListEntry* entries),
              handle, 0, dapi::Succeeded(c.ReadDeviceListCard(count, start, entries)), 0)
QV_EXPORT_ROW(QvBool, SetListCardTotal, (int32_t handle, int32_t total), handle, 0,
              dapi::Succeeded(c.protocol().SetListCardTotal(&total)), 0)
QV_EXPORT_ROW(QvBool, ReadDeviceListCardAsString, (int32_t handle, int32_t start, int32_t* count, char* text), handle,
              0, dapi::NameListLines(c, start, count, text), 0)

QUORVANEX_API(int32_t)
SetAllowedCardExt(int32_t entryKind, const char* card, int32_t allowance, int32_t allowanceTime, int32_t allowanceType,
                  int32_t blackTimes, const char* empNo, const char* empName, int32_t, int32_t, int32_t, int32_t,
                  int32_t) {
  return dapi::SendEntryOnFirstController(entryKind, card, allowance, allowanceTime, allowanceType, blackTimes, empNo,
                                          empName);
}

QV_EXPORT_ROW(int32_t, DeleteAllowedCardExt, (int32_t handle, const char* card), handle, dapi::kUnknownHandle,
              dapi::DeleteAllowedByFormat(c, card), 0)

QUORVANEX_API(QvBool) SearchLanDevice(void* records, int32_t* count) { return dapi::SearchLan(records, count); }

// ---- records ---------------------------------------------------------------------------------
// The deleted-record re-read reaches the current-protocol driver whatever the device speaks.
QV_EXPORT_ROW(int32_t, BatchReadDelRecordEx,
              (int32_t handle, const char* format, int32_t mode, int32_t* count, TDeviceRecordBlock* records), handle,
              dapi::kUnknownHandle, c.BatchReadDelRecord(format, mode, count, records), kAsCurrent)
QV_EXPORT_ROW(QvBool, BatchReadDelRecord, (int32_t handle, int32_t mode, int32_t* count, TOldBatchRecord* records),
              handle, 0, dapi::ReadDeletedRecords(c, mode, count, records), 0)
QUORVANEX_API(QvBool) BatchReadDelRecordAsString(int32_t handle, int32_t mode, int32_t* count, char* text) {
  return dapi::DeletedRecordLines(handle, mode, count, text);
}
// The next records through the first-generation batch read, as lines; its count (the lines
// written), or its answer when that is not above 0 (the text is then empty).
QUORVANEX_API(int32_t) BatchReadRecordAsString(int32_t handle, char* text) {
  return qv::Guarded(int32_t{0}, [&]() -> int32_t {
    if (!dapi::Controllers().FindByHandle(handle)) return 0;
    TOldBatchRecord records[QV_DEVICE_RECORDS_PER_BLOCK];
    std::memset(records, 0, sizeof records);
    const int32_t count = BatchReadRecord(handle, records, dapi::kRecordsOfTextRead);
    const dapi::LineText lines =
        dapi::OldRecordLines(records, std::min<int32_t>(count, QV_DEVICE_RECORDS_PER_BLOCK));
    lines.WriteTo(text);
    return count > 0 ? lines.lines() : count;
  });
}
QV_EXPORT_ROW(QvBool, BatchReadRecordNotDel,
              (int32_t handle, int32_t start, int32_t* count, TOldBatchRecord* records, int32_t), handle, 0,
              dapi::RecordBlockAsOld(c, start, count, records), 0)
QV_EXPORT_ROW(QvBool, BatchReadRecordNotDelAsString, (int32_t handle, int32_t start, int32_t* count, char* text),
              handle, 0, dapi::RecordBlockLines(c, start, count, text), 0)
QV_EXPORT_ROW(QvBool, ReadDeviceRecordInfo, (int32_t handle, int32_t* totals, int32_t* value), handle, 0,
              dapi::Succeeded(c.protocol().ReadDeviceRecordTotal(totals, value)), 0)
QV_EXPORT_ROW(QvBool, DeleteRecord, (int32_t handle, int32_t count), handle, 0,
              dapi::Succeeded(c.DelRecord(dapi::kDeleteReadRecords, count)), 0)

// ---- K31 cards ---------------------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadCardManyGroupChecksK31, (int32_t, int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
// The K31 cards: the old-protocol operation whatever the device speaks.
QV_EXPORT_ROW(QvBool, WriteCardManyGroupChecksK31, (int32_t handle, const char* groups, int32_t block), handle, 0,
              kAsOld, dapi::AsBool(old.WriteCardManyGroupChecksK31(handle, groups, block)))
QV_EXPORT_ROW(QvBool, WriteCardMessageK31, (int32_t handle, const uint8_t* buffer, int32_t block), handle, 0, kAsOld,
              dapi::AsBool(old.WriteCardMessageK31(handle, buffer, block)))

// ---- dining clocks and two-period clocking -----------------------------------------------------
QV_EXPORT_ROW(QvBool, SetDinClockModel, (int32_t handle, int32_t value), handle, 0, 0,
              dapi::AsBool(old.SetDinClockModel(handle, value)))
QV_EXPORT_ROW(QvBool, SetDinClockdModel, (int32_t handle, int32_t value), handle, 0, 0,
              dapi::AsBool(old.SetDinClockdModel(handle, value)))
QV_EXPORT_ROW(QvBool, SetDinClockTimes, (int32_t handle, int32_t value), handle, 0, 0,
              dapi::AsBool(old.SetDinClockTimes(handle, value)))
QV_EXPORT_ROW(QvBool, SetDinClockInfos, (int32_t handle, const char* text), handle, 0, 0,
              dapi::AsBool(old.SetDinClockInfos(handle, text)))
QV_EXPORT_ROW(QvBool, SetDinInfoDown,
              (int32_t handle, const char* text1, const char* text2, const char* text3, const char* text4), handle, 0,
              0, dapi::AsBool(old.SetDinInfoDown(handle, text1, text2, text3, text4)))
QV_EXPORT_ROW(QvBool, ReadDinClockkModel, (int32_t handle, int32_t* value), handle, 0, 0,
              dapi::AsBool(old.ReadDinClockkModel(handle, value)))
QV_EXPORT_ROW(QvBool, ReadDinClockInfo,
              (int32_t handle, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6,
               int32_t* v7, int32_t* v8, int32_t* v9, int32_t* v10, int32_t* v11, int32_t* v12, int32_t* v13,
               int32_t* v14, int32_t* v15, int32_t* v16, int32_t* v17, int32_t* v18, int32_t* v19),
              handle, 0, 0,
              dapi::AsBool(old.ReadDinClockInfo(handle, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14,
                                                v15, v16, v17, v18, v19)))
QV_EXPORT_ROW(QvBool, ReadDinClockdModel, (int32_t handle, int32_t* value), handle, 0, 0,
              dapi::AsBool(old.ReadDinClockdModel(handle, value)))
QV_EXPORT_ROW(QvBool, ReadDinClockDinLev, (int32_t handle, int32_t* value), handle, 0, 0,
              dapi::AsBool(old.ReadDinClockDinLev(handle, value)))
QV_EXPORT_ROW(QvBool, ReadDinStartEntTimeAndPrice, (int32_t handle, char* text), handle, 0, 0,
              dapi::AsBool(old.ReadDinStartEntTimeAndPrice(handle, text)))
QV_EXPORT_ROW(QvBool, SetClockerTimeFor2, (int32_t handle, const char* start, const char* end, const char* third),
              handle, 0, 0, dapi::AsBool(old.SetClockerTimeFor2(handle, start, end, third)))
QV_EXPORT_ROW(QvBool, ReadClockerTimeFor2, (int32_t handle, const char** text), handle, 0, 0,
              dapi::AsBool(old.ReadClockerTimeFor2(handle, text)))
