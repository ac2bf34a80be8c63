// Name-list commands of group 0x05: the name-list format, list counts and maximum, deletions,
// single card lists, the card test, reading entries back, and the two name-list downloads (one
// with records the caller laid out, one laid out here from entries and the format text).
#include <cstring>
#include <span>
#include <vector>

#include "converters.h"
#include "format_text.h"
#include "handout.h"
#include "namelist_layout.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr Command kReadFormat{.code = 0x0501};
constexpr Command kSetFormat{.code = 0x0581, .timeout_ms = timeout::kReorganise, .preset = kBadParameter};
constexpr Command kReadCounts{.code = 0x0502};
constexpr Command kSetMaximum{.code = 0x0582, .timeout_ms = timeout::kReorganise, .reply = kAnyReply.AtLeast(17)};
constexpr Command kDeleteList{.code = 0x05C1, .timeout_ms = timeout::kReorganise, .reply = kDataReply.Status()};
constexpr Command kDownloadCards{.code = 0x05C2, .reply = kDataReply.Status()};
constexpr Command kTestCard{.code = 0x05C3};
constexpr Command kReadEntries{.code = 0x0541, .preset = kFunctionFailed, .reply = kDataReply};
constexpr Command kDownloadRecords{.code = 0x05C4, .reply = kDataReply.Status()};
// The laid-out download is judged by reply byte 3 alone, so the reply must reach it.
constexpr Command kDownloadEntries{.code = 0x05C4, .reply = kAnyReply.AtLeast(4)};

constexpr uint8_t kAllowedList = 13;
constexpr uint8_t kBlackList = 14;
constexpr uint8_t kWithTimeEntry = 0x01;  // flags bit 0: a time group and bitmap precede the count
constexpr size_t kTimeBitmap = 6;

// The card test's list state: the low four bits of reply byte 0 as a bit pattern.
int32_t ListState(uint8_t byte) {
  switch (byte & 0x0F) {
    case 0x0F: return 0;  // "1111"
    case 0x0D: return 1;  // "1101"
    case 0x0E: return 2;  // "1110"
    case 0x0C: return 3;  // "1100"
    default: return byte;
  }
}

// The list counts (0x0502): every output cleared first, then the four big-endian counts from
// reply byte 1 into outputs 1 to 4; output 0 and any further ones are `read`'s to fill.
template <class Read>
int32_t ReadListCounts(QVProtocol& driver, std::span<int32_t* const> out, Read&& read) {
  for (int32_t* p : out) {
    if (p == nullptr) return kBadParameter;
    *p = 0;
  }
  return driver.Run(kReadCounts, Request{}, [&](ReplyView d) {
    for (size_t i = 0; i < 4; ++i) *out[i + 1] = static_cast<int32_t>(d.BE32(1 + 4 * i));
    return read(d);
  });
}

}  // namespace

int32_t QVProtocol::ReadNameListFormatEx(int32_t* record_length, char* format) {
  return ReadFormatText(*this, kReadFormat, record_length, format);
}

// The record length is not sent: the device derives it from the codes.
int32_t QVProtocol::SetNameListFormatEx(const char* format, int32_t) { return SetFormatText(*this, kSetFormat, format); }

// First: the two nibbles of reply byte 0 added; then four big-endian counts.
int32_t QVProtocol::CmdReadListCardTotal(int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3,
                                         int32_t* count4) {
  return Guarded(kReadCounts, [&]() -> int32_t {
    int32_t* const out[] = {first, count1, count2, count3, count4};
    return ReadListCounts(*this, out, [&](ReplyView d) {
      *first = (d.U8(0) >> 4) + (d.U8(0) & 0x0F);
      return kOk;
    });
  });
}

// Value 1 is reply byte 0 as it stands, values 2 to 5 four big-endian counts; values 6 and 7
// come only from replies long enough to carry them (over 20 and over 24 bytes).
int32_t QVProtocol::ReadDeviceNameListCount(int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4,
                                            int32_t* value5, int32_t* value6, int32_t* value7) {
  return Guarded(kReadCounts, [&]() -> int32_t {
    int32_t* const out[] = {value1, value2, value3, value4, value5, value6, value7};
    return ReadListCounts(*this, out, [&](ReplyView d) {
      *value1 = d.U8(0);
      if (d.size() > 20) *value6 = static_cast<int32_t>(d.BE32(17));
      if (d.size() > 24) *value7 = static_cast<int32_t>(d.BE32(21));
      return kOk;
    });
  });
}

// Asks for a maximum list count; the device answers with the count now in force (bytes 5-8),
// which must be at least the one asked for. The caller's variable takes it on success only.
int32_t QVProtocol::CmdSetListCardTotal(int32_t* maximum) {
  return Guarded(kSetMaximum, [&]() -> int32_t {
    if (maximum == nullptr) return kBadParameter;
    const uint32_t asked = static_cast<uint32_t>(*maximum);
    return Run(kSetMaximum, Request{}.BE32(asked), [&](ReplyView d) {
      const uint32_t in_force = d.BE32(5);
      if (in_force < asked) return kFunctionFailed;
      *maximum = static_cast<int32_t>(in_force);
      return kOk;
    });
  });
}

// List type (1 allowed, 2 allow-charge, 4 black, 7 by employee number; + 16 for every entry),
// then the block that names the entry.
int32_t QVProtocol::DeleteNameList(int32_t list_type, const uint8_t* data, int32_t length) {
  return Guarded(kDeleteList, [&]() -> int32_t {
    if (length < 0 || (length > 0 && data == nullptr)) return kBadParameter;
    Request q;
    q.U8(list_type);
    if (length > 0) q.Bytes(data, static_cast<size_t>(length));
    return Run(kDeleteList, q);
  });
}

// Card entries of the allowed (13) or black (14) list. With flags bit 0 the entry byte and a
// 6-byte bitmap (0xFF when none is given) precede the count; the data length travels as one
// byte, so it must lie in 0..255.
int32_t QVProtocol::CmdDownLoadCardList(int32_t allowed, int32_t flags, int32_t entry_byte, const uint8_t* block,
                                        int32_t count, int32_t length, const uint8_t* data) {
  return Guarded(kDownloadCards, [&]() -> int32_t {
    if (length < 0 || length > 0xFF || (length > 0 && data == nullptr)) return kBadParameter;
    Request q;
    q.U8(allowed != 0 ? kAllowedList : kBlackList).U8(flags);
    if (flags & kWithTimeEntry) {
      q.U8(entry_byte);
      if (block != nullptr) q.Bytes(block, kTimeBitmap);
      else q.Fill(0xFF, kTimeBitmap);
    }
    q.U8(count).U8(length).Bytes(data, static_cast<size_t>(length));
    return Run(kDownloadCards, q);
  });
}

// Tests one card (decimal text; its low 32 bits are sent) against the lists. Out: the list state,
// reply byte 1, and a block allocated with malloc (the caller frees it with free) holding the
// reply data from byte 3 on followed by zero bytes, as long as the reply received minus 4 bytes.
int32_t QVProtocol::TestListCard(const char* card_number, int32_t* result, int32_t* value, uint8_t** block) {
  return Guarded(kTestCard, [&]() -> int32_t {
    if (card_number == nullptr || result == nullptr || value == nullptr || block == nullptr)
      return kBadParameter;
    *result = 0;
    *value = 0;
    *block = nullptr;
    uint64_t card = 0;
    if (!ParseUnsignedDecimal(card_number, card)) return kTestCard.preset;
    Reply r;
    if (int32_t rc = Run(kTestCard, Request{}.BE32(card), r)) return rc;
    const ReplyView d = r.data();
    const ByteView rest = d.From(3);
    size_t size = r.received().size() > 4 ? r.received().size() - 4 : 0;
    if (size < rest.size() + 1) size = rest.size() + 1;  // always text-terminated
    uint8_t* out = HandOutBytes(rest, size - rest.size());
    if (out == nullptr) return kTestCard.preset;
    *result = ListState(d.U8(0));
    *value = d.U8(1);
    *block = out;
    return kOk;
  });
}

// Reads list entries from `position` (count 1..16 asked for). Out: the count of whole entries
// in the buffer (never more than the device announced), the entry length, the entries
// (1024 bytes, cleared first) and the number of bytes placed there.
int32_t QVProtocol::CmdReadDeviceListCard(int32_t* count, int32_t position, int32_t* record_length,
                                          uint8_t* entries, int32_t* data_length) {
  return Guarded(kReadEntries, [&]() -> int32_t {
    if (!count || !record_length || !entries || !data_length) return kBadParameter;
    std::memset(entries, 0, kCallerBuffer);
    return Run(kReadEntries, Request{}.U8(*count).BE32(position), [&](ReplyView d) {
      const size_t copied = d.Bytes(2, kCallerBuffer).size();
      d.CopyOut(2, copied, entries, kCallerBuffer);
      *count = RecordsHeld(d.U8(0), d.U8(1), copied);
      *record_length = d.U8(1);
      *data_length = static_cast<int32_t>(copied);
      return kOk;
    });
  });
}

// Records the caller laid out: count, record length, then `length` record bytes.
int32_t QVProtocol::CmdDownLoadNameList(int32_t count, int32_t record_length, const uint8_t* records, int32_t length) {
  return Guarded(kDownloadRecords, [&]() -> int32_t {
    if (length < 0 || (length > 0 && records == nullptr)) return kBadParameter;
    Request q;
    q.U8(count).U8(record_length).Bytes(records, static_cast<size_t>(length));
    return Run(kDownloadRecords, q);
  });
}

// Lays out `count` entries of entries[0..highest_index] by the format text and sends them;
// reply byte 3 is the device's verdict.
int32_t QVProtocol::NewNameListDownLoad(int32_t count, int32_t total_length, int32_t fill, const char* format,
                                        const NameListEntry* entries, int32_t highest_index) {
  return Guarded(kDownloadEntries, [&]() -> int32_t {
    if (format == nullptr || entries == nullptr || highest_index < 0 || int64_t{count} > int64_t{highest_index} + 1)
      return kBadParameter;
    Request q;
    if (int32_t rc = LayOutNameList(count, total_length, static_cast<uint8_t>(fill), format, entries, q)) return rc;
    return Run(kDownloadEntries, q, [&](ReplyView d) { return d.U8(3) == 0 ? kOk : kFunctionFailed; });
  });
}

}  // namespace qv::protocol
