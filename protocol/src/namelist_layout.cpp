/*
 * Turns a batch of entries into fixed-length binary records whose layout is given by a format
 * text, one code byte per field. The format is first resolved into fields with running offsets.
 * Those are checked against the record length, and then each entry is written field by field into
 * a zeroed scratch record and appended to the request. The bounds check has to come before the
 * writes, because the field writer trusts its offsets and widths.
 */
#include "namelist_layout.h"

#include <cstring>

#include "common/result_codes.h"

namespace qv::protocol {
namespace {

constexpr uint8_t kFillField = 0x10;   // the batch's fill byte, then two zero bytes
constexpr uint8_t kTimeField = 0x11;   // the entry's 7-byte time block
constexpr uint8_t kMoneyField = 0xF0;  // two 32-bit numbers and a byte
constexpr uint8_t kTimesField = 0xF1;  // one byte
constexpr size_t kTimeBlock = 7;

bool IsPackedCardField(uint8_t code) { return (code >= 0x82 && code <= 0x85) || code == 0x88; }
bool IsBlockField(uint8_t code) { return code >= 0x90 && code <= 0xEF; }

// Card digits as packed decimal, the last two digits in the first byte.
bool PackCardNumber(const char* text, uint8_t width, uint8_t* out) {
  const size_t digits = size_t{width} * 2;
  if (std::strlen(text) != digits) return false;
  // For "1234" and width 2, the first pass reads '3' and '4' into 0x34 and the second gives 0x12.
  // The length check above keeps both indexes inside the text.
  for (size_t j = 0; j < width; ++j) {
    const char hi = text[digits - 2 * j - 2];
    const char lo = text[digits - 2 * j - 1];
    if (hi < '0' || hi > '9' || lo < '0' || lo > '9') return false;
    out[j] = static_cast<uint8_t>((hi - '0') << 4 | (lo - '0'));
  }
  return true;
}

void PutBE32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

// One field of one record; `at` has the field's width.
int32_t PutField(const NameListField& f, uint8_t fill, const NameListEntry& e, uint8_t* at) {
  if (f.code == kFillField) {
    // Only the first of the three bytes is written; the other two stay zero because the caller
    // clears the record.
    at[0] = fill;
  } else if (f.code == kTimeField) {
    if (e.time_block == nullptr) return kBadParameter;
    std::memcpy(at, e.time_block, kTimeBlock);
  } else if (IsPackedCardField(f.code)) {
    if (e.card_number == nullptr) return kBadParameter;
    if (!PackCardNumber(e.card_number, f.width, at)) return kUnknownError;
  } else if (IsBlockField(f.code)) {
    // The high nibble picks the block: 0x9x gives index 0 and 0xEx gives index 5. The source must
    // hold at least the field's width, 1 to 16 bytes.
    const uint8_t* block = e.blocks[(f.code >> 4) - 0x9];
    if (block == nullptr) return kBadParameter;
    std::memcpy(at, block, f.width);
  } else if (f.code == kMoneyField) {
    PutBE32(at, static_cast<uint32_t>(e.first_number));
    PutBE32(at + 4, static_cast<uint32_t>(e.second_number));
    at[8] = static_cast<uint8_t>(e.third_value);
  } else if (f.code == kTimesField) {
    at[0] = static_cast<uint8_t>(e.fourth_value);
  }
  return kOk;
}

}  // namespace

uint8_t NameListFieldWidth(uint8_t code) {
  if (code == kFillField) return 3;
  if (code == kTimeField) return 7;
  if (IsPackedCardField(code)) return static_cast<uint8_t>(code - 0x80);
  if (code >= 0x90 && code <= 0x9F) return static_cast<uint8_t>(code - 0x8F);
  if (code >= 0xA0 && code <= 0xEF) return static_cast<uint8_t>((code & 0x0F) + 1);
  if (code == kMoneyField) return 9;
  if (code == kTimesField) return 1;
  return 0;
}

std::vector<NameListField> NameListFields(std::string_view format) {
  const size_t nul = format.find('\0');
  if (nul != format.npos) format = format.substr(0, nul);
  std::vector<NameListField> fields;
  fields.reserve(format.size());
  size_t offset = 0;
  for (char c : format) {
    const uint8_t code = static_cast<uint8_t>(c);
    const uint8_t width = NameListFieldWidth(code);
    // Capping keeps a long format from wrapping to a small offset that would pass the record
    // check; 0xFFFF exceeds any record length.
    fields.push_back({code, width, static_cast<uint16_t>(offset < 0xFFFF ? offset : 0xFFFF)});
    offset += width;
  }
  return fields;
}

int32_t LayOutNameList(int32_t count, int32_t total_length, uint8_t fill, std::string_view format,
                       const NameListEntry* entries, Request& out) {
  if (count < 1 || count > 0xFF || total_length < 0 || entries == nullptr) return kBadParameter;
  // The count check above rules out division by zero. A total of 10 for 3 entries gives 3, and 3 *
  // 3 is not 10, so it is refused.
  const int32_t record_length = total_length / count;
  if (record_length * count != total_length || record_length > 0xFF) return kBadParameter;
  if (size_t{2} + static_cast<size_t>(total_length) > Request::kMaxData) return kBadParameter;
  const std::vector<NameListField> fields = NameListFields(format);
  for (const NameListField& f : fields)
    if (size_t{f.offset} + f.width > static_cast<size_t>(record_length)) return kBadParameter;

  uint8_t record[0x100];
  out.U8(count).U8(record_length);
  for (int32_t k = 0; k < count; ++k) {
    // Clearing per entry keeps one record's bytes out of the next and zeroes any tail the format
    // leaves uncovered.
    std::memset(record, 0, sizeof record);
    for (const NameListField& f : fields)
      if (int32_t rc = PutField(f, fill, entries[k], record + f.offset)) return rc;
    out.Bytes(record, static_cast<size_t>(record_length));
  }
  return out.ok() ? kOk : kBadParameter;
}

}  // namespace qv::protocol
