// Decoding raw device records into TDeviceRecord: by the device's record-format text (the
// device API's decoder and the upload server's variant of it), by the fixed 15-byte layout that
// current-protocol devices return over a link, and from first-generation batch records.
// Every reader is bounded by the bytes it is given; bytes past the end read as 0.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "deviceapi/device_records.h"

namespace qv::deviceapi {

// Where "now" comes from: the system clock, or a fixed time in tests.
using NowFunction = std::chrono::system_clock::time_point (*)();

// The two decoders that share the field-code table. They differ as the table rows and
// FinishRecord say: the upload variant keeps the whole result byte, copies the balance before
// and the card number, adds the service-rating, allowance-balance and cargo codes, writes
// decimal cards as exactly 10 digits, keeps 11 digits of the enterprise id and 18 characters
// of the time.
enum class RecordDecoder : uint8_t { kDeviceApi = 1, kUpload = 2 };

// The codes of a record-format text: the bytes before its NUL, within the buffer.
ByteView FormatCodes(std::span<const char> format_buffer);
ByteView FormatCodes(ByteView format_buffer);

// Width in bytes of the field a code describes for `decoder`; 0 for a code it does not know
// (such a code consumes nothing).
size_t FieldCodeWidth(RecordDecoder decoder, uint8_t code);

// Card-number codes: 0x70-0x7F hex digits of (code - 0x70) / 2 + 1 bytes; 0x82-0x85 and 0x88 a
// number of (code - 0x80) bytes; employee numbers 0x90-0x9F, (code - 0x8F) bytes of text.
constexpr bool IsHexCardCode(uint8_t code) { return code >= 0x70 && code <= 0x7F; }
constexpr bool IsNumberCardCode(uint8_t code) { return (code >= 0x82 && code <= 0x85) || code == 0x88; }
constexpr bool IsCardCode(uint8_t code) { return IsHexCardCode(code) || IsNumberCardCode(code); }
constexpr bool IsEmployeeCode(uint8_t code) { return code >= 0x90 && code <= 0x9F; }
constexpr size_t HexCardBytes(uint8_t code) { return static_cast<size_t>((code - 0x70) / 2 + 1); }
constexpr size_t NumberCardBytes(uint8_t code) { return static_cast<size_t>(code - 0x80); }
constexpr size_t EmployeeBytes(uint8_t code) { return static_cast<size_t>(code - 0x8F); }

// Decodes `raw` as the codes of `format` describe into `out` (zeroed first), with `clock_id`
// as the record's ClockId. A year the record does not carry comes from `now`. Always 0.
int32_t DecodeRecordByFormat(RecordDecoder decoder, ByteView format, ByteView raw, TDeviceRecord& out,
                             int32_t clock_id, NowFunction now = std::chrono::system_clock::now);

// A record-format text read once for one decoder: the fields of its known codes in order, each
// with its width. A device's records all go by the same text, so whoever decodes many of them
// keeps its layout instead of looking every code up again per record.
class RecordLayout {
 public:
  RecordLayout() = default;
  // The codes of `format` up to its NUL (see FormatCodes).
  RecordLayout(RecordDecoder decoder, ByteView format);

  RecordDecoder decoder() const { return decoder_; }
  size_t fields() const { return fields_.size(); }

 private:
  template <class TimeSource>
  friend void DecodeWith(const RecordLayout&, ByteView, TDeviceRecord&, int32_t, const TimeSource&);
  struct Field {
    uint8_t row;    // into the field-code table
    uint8_t width;  // bytes
  };
  RecordDecoder decoder_ = RecordDecoder::kUpload;
  std::vector<Field> fields_;
};

// DecodeRecordByFormat with the format's layout: the same record.
int32_t DecodeRecordByLayout(const RecordLayout& layout, ByteView raw, TDeviceRecord& out, int32_t clock_id,
                             NowFunction now = std::chrono::system_clock::now);
// The same with "now" read beforehand: the records of one upload, decoded one after another,
// take a year they lack from the time the upload is decoded (one clock read for them all).
int32_t DecodeRecordByLayout(const RecordLayout& layout, ByteView raw, TDeviceRecord& out, int32_t clock_id,
                             std::chrono::system_clock::time_point now);

// The fixed layout of records read over a link (15 bytes; a shorter record reads as if padded
// with zeros): card bytes 0-6 last first, byte 7, BCD time in bytes 13..8, mark and result in
// byte 14. Fills `out` over what it holds (the caller zeroes it).
void DecodeRawRecord(ByteView raw, TDeviceRecord& out, int32_t clock_id);
inline constexpr size_t kRawRecordLayoutBytes = 15;

// Copies first-generation batch records into the block (zeroed first): at most `count`, at
// most `capacity` (the records the old buffer holds) and at most 16. Returns how many.
int32_t OldRecordsToDeviceRecords(int32_t count, const TOldBatchRecord* old_records, TDeviceRecordBlock& block,
                                  int32_t capacity);

// "yyyy" of the local date at `now`.
std::string CurrentYearText(NowFunction now);

}  // namespace qv::deviceapi
