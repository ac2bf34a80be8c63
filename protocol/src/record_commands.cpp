// Record and photo commands of group 0x04: the record formats, batch reads of raw records, the
// record totals, deletions, the warning level and the photo reads. Records travel as raw bytes;
// the device API decodes them with the return format.
#include <cstring>
#include <string>

#include "format_text.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr Command kReadStorageFormat{.code = 0x0401};
constexpr Command kReadReturnFormat{.code = 0x0402};
constexpr Command kSetStorageFormat{.code = 0x0481, .timeout_ms = timeout::kReorganise};
constexpr Command kSetReturnFormat{.code = 0x0482, .timeout_ms = timeout::kReorganise};
constexpr Command kReadRecords{.code = 0x0441, .timeout_ms = timeout::kBatch, .reply = kDataReply};
constexpr Command kReadTotals{.code = 0x0442};
// A deletion answers with a status byte: a device that refuses it reports 1000 + status.
constexpr Command kDeleteRecords{.code = 0x04C1, .timeout_ms = timeout::kReorganise, .reply = kAnyReply.Status()};
constexpr Command kDeleteBeforeDate{.code = 0x04C1, .preset = kFunctionFailed, .reply = kDataReply};
constexpr Command kReadWarning{.code = 0x0403, .preset = kFunctionFailed, .reply = kDataReply};
constexpr Command kSetWarning{.code = 0x0483, .preset = kFunctionFailed, .reply = kDataReply};
constexpr Command kReadPhotoStorage{.code = 0x0443, .preset = kBadParameter};
constexpr Command kReadPhotoInfo{.code = 0x0444, .preset = kBadParameter};
constexpr Command kReadPhotoData{.code = 0x0445, .preset = kBadParameter};

constexpr uint8_t kDeleteAll = 1;
constexpr uint8_t kDeleteCount = 2;
constexpr uint8_t kDeleteOlderThan = 3;
constexpr int32_t kHighestWarning = 100;
constexpr size_t kPhotoEcho = 12;  // the photo data reply repeats the three request values

}  // namespace

int32_t QVProtocol::ReadRecordStorageFormatEx(int32_t* record_length, char* format) {
  return ReadFormatText(*this, kReadStorageFormat, record_length, format);
}

int32_t QVProtocol::ReadRecordReturnFormatEx(int32_t* record_length, char* format) {
  return ReadFormatText(*this, kReadReturnFormat, record_length, format);
}

// The record length travels with the facades but is not sent: the device derives it.
int32_t QVProtocol::SetRecordStorageFormatEx(const char* format, int32_t) {
  return SetFormatText(*this, kSetStorageFormat, format);
}

int32_t QVProtocol::SetRecordReturnFormatEx(int32_t, const char* format) {
  return SetFormatText(*this, kSetReturnFormat, format);
}

int32_t QVProtocol::ReadRecordSaveFormat(int32_t* record_length, char* format) {
  return ReadRecordStorageFormatEx(record_length, format);
}

int32_t QVProtocol::ReadRecordReturnFormat(int32_t* record_length, char* format) {
  return ReadRecordReturnFormatEx(record_length, format);
}

int32_t QVProtocol::SetRecordSaveFormat(const char* format, int32_t record_length) {
  return SetRecordStorageFormatEx(format, record_length);
}

int32_t QVProtocol::SetRecordReturnFormat(int32_t record_length, const char* format) {
  return SetRecordReturnFormatEx(record_length, format);
}

// Mode 1 reads the records after the last ones taken, mode 2 (count 0) confirms they were
// taken, mode 3 reads from `position`. Out: the count of whole records in the buffer (never
// more than the device announced), their length, and the records (1024 bytes, cleared first).
// Records that do not all fit the buffer are not handed out at all (9, logged): a host that
// confirmed the block would otherwise lose the ones it never got.
int32_t QVProtocol::BatchReadRecordEx(int32_t mode, int32_t* count, int32_t position, int32_t* record_length,
                                      uint8_t* records) {
  return Guarded(kReadRecords, [&]() -> int32_t {
    if (count == nullptr || record_length == nullptr || records == nullptr) return kBadParameter;
    std::memset(records, 0, kCallerBuffer);
    Reply r;
    if (int32_t rc = Run(kReadRecords, Request{}.U8(mode).U8(*count).BE32(position), r)) return rc;
    const ReplyView d = r.data();
    const int32_t sent = RecordsHeld(d.U8(0), d.U8(1), d.From(2).size());
    if (static_cast<size_t>(sent) * d.U8(1) > kCallerBuffer) {
      WriteCommErrorLog("record read: " + std::to_string(sent) + " records of " + std::to_string(d.U8(1)) +
                        " bytes do not fit the 1024-byte buffer; none handed out");
      *count = 0;
      *record_length = 0;
      return int32_t{kFunctionFailed};
    }
    d.CopyOut(2, d.size(), records, kCallerBuffer);
    *count = sent;
    *record_length = d.U8(1);
    return kOk;
  });
}

int32_t QVProtocol::ReadDeviceRecord(int32_t mode, int32_t* count, int32_t position, int32_t* record_length,
                                     uint8_t* records) {
  return BatchReadRecordEx(mode, count, position, record_length, records);
}

// Two big-endian counts; an empty reply gives both 0.
int32_t QVProtocol::CmdReadDeviceRecordTotal(int32_t* first_count, int32_t* second_count) {
  return Guarded(kReadTotals, [&]() -> int32_t {
    if (first_count == nullptr || second_count == nullptr) return kBadParameter;
    *first_count = 0;
    *second_count = 0;
    Reply r;
    if (int32_t rc = Run(kReadTotals, Request{}, r)) return rc;
    *first_count = static_cast<int32_t>(r.data().BE32(0));
    *second_count = static_cast<int32_t>(r.data().BE32(4));
    return kOk;
  });
}

int32_t QVProtocol::ReadDeviceRecordTotal(int32_t* first_count, int32_t* second_count) {
  return CmdReadDeviceRecordTotal(first_count, second_count);
}

// Type 1 deletes every record, type 2 the `count` oldest (4 bytes, most significant first).
int32_t QVProtocol::ClearAllReadCard(int32_t type, const uint8_t* count) {
  return Guarded(kDeleteRecords, [&]() -> int32_t {
    Request q;
    if (type == kDeleteAll) {
      q.U8(kDeleteAll);
    } else if (type == kDeleteCount && count != nullptr) {
      q.U8(kDeleteCount).Bytes(count, 4);
    } else {
      return kBadParameter;
    }
    Reply r;
    return Run(kDeleteRecords, q, r);
  });
}

int32_t QVProtocol::DeleteRecord(int32_t type, int32_t count) {
  const uint32_t n = static_cast<uint32_t>(count);
  const uint8_t wire[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n)};
  return ClearAllReadCard(type, wire);
}

// Deletes the records before a date; out: how many the device deleted (0 until a reply passed).
int32_t QVProtocol::DeleteRecrodBeforeDate(int32_t year, int32_t month, int32_t day, int32_t* count) {
  return Guarded(kDeleteBeforeDate, [&]() -> int32_t {
    if (count == nullptr) return kBadParameter;
    *count = 0;
    Reply r;
    if (int32_t rc = Run(kDeleteBeforeDate, Request{}.U8(kDeleteOlderThan).BE16(year).U8(month).U8(day), r))
      return rc;
    if (r.data().U8(0) != 0) return kFunctionFailed;
    *count = static_cast<int32_t>(r.data().BE32(1));
    return kOk;
  });
}

// A level above 100 in the caller's variable is lowered first; the reply then replaces it.
int32_t QVProtocol::ReadRecordWarning(int32_t* level) {
  return Guarded(kReadWarning, [&]() -> int32_t {
    if (level == nullptr) return kBadParameter;
    if (*level > kHighestWarning) *level = kHighestWarning;
    Reply r;
    if (int32_t rc = Run(kReadWarning, Request{}, r)) return rc;
    *level = r.data().U8(0);
    return kOk;
  });
}

int32_t QVProtocol::SetRecordWarning(int32_t level) {
  return Guarded(kSetWarning, [&]() -> int32_t {
    Reply r;
    return Run(kSetWarning, Request{}.U8(level), r);
  });
}

// Out: record maximum, records stored, last photo index (32-bit each) and the stored photo type.
int32_t QVProtocol::ReadPhotoStorageInfo(int32_t* record_max, int32_t* record_storage, int32_t* photo_last_index,
                                         int32_t* photo_type) {
  return Guarded(kReadPhotoStorage, [&]() -> int32_t {
    if (!record_max || !record_storage || !photo_last_index || !photo_type) return kBadParameter;
    *record_max = *record_storage = *photo_last_index = *photo_type = 0;
    Reply r;
    if (int32_t rc = Run(kReadPhotoStorage, Request{}, r)) return rc;
    const ReplyView d = r.data();
    *record_max = static_cast<int32_t>(d.BE32(0));
    *record_storage = static_cast<int32_t>(d.BE32(4));
    *photo_last_index = static_cast<int32_t>(d.BE32(8));
    *photo_type = d.U8(12);
    return kOk;
  });
}

// The reply repeats the photo number, then the photo's value (32-bit).
int32_t QVProtocol::ReadPhotoInfo(int32_t photo, int32_t* value) {
  return Guarded(kReadPhotoInfo, [&]() -> int32_t {
    if (value == nullptr) return kBadParameter;
    Reply r;
    if (int32_t rc = Run(kReadPhotoInfo, Request{}.BE32(photo), r)) return rc;
    *value = static_cast<int32_t>(r.data().BE32(4));
    return kOk;
  });
}

// One chunk of photo data into a 1024-byte buffer (cleared first); nothing when the reply holds
// no more than the repeated request.
int32_t QVProtocol::ReadPhotoData(int32_t first, int32_t second, int32_t third, uint8_t* photo) {
  return Guarded(kReadPhotoData, [&]() -> int32_t {
    if (photo == nullptr) return kBadParameter;
    std::memset(photo, 0, kCallerBuffer);
    Reply r;
    if (int32_t rc = Run(kReadPhotoData, Request{}.BE32(first).BE32(second).BE32(third), r)) return rc;
    r.data().CopyOut(kPhotoEcho, r.data().size(), photo, kCallerBuffer);
    return kOk;
  });
}

}  // namespace qv::protocol
