// The transfer codec of the whole-memory download and the record decoders of clocks, door
// controllers and dining terminals.
#include <algorithm>
#include <cstring>

#include "common/device_models.h"
#include "common/digits.h"
#include "common/hex.h"
#include "common/verify.h"
#include "hex_fields.h"
#include "oldprotocol/download_codec.h"
#include "oldprotocol/old_text_utils.h"

namespace qv::old {
namespace {

// Both ends of the range are included and the byte at `first` weighs most: 01 02 gives 258. A
// range of more than four bytes would shift the leading ones out of the result.
uint32_t BigEndianOf(ByteView r, size_t first, size_t last) {
  uint32_t v = 0;
  for (size_t i = first; i <= last; ++i) v = v << 8 | ByteAt(r, i);
  return v;
}
// Counts down from `last` with the decrement inside the test, so the loop still ends when `first`
// is 0, where an unsigned `i >= first` would never fail. Bytes 34 12 give 0x1234.
uint32_t LittleEndianOf(ByteView r, size_t first, size_t last) {
  uint32_t v = 0;
  for (size_t i = last + 1; i-- > first;) v = v << 8 | ByteAt(r, i);
  return v;
}

std::string HexOf(ByteView r, size_t first, size_t last) {
  std::string text;
  for (size_t i = first; i <= last; ++i) AppendHex2(text, ByteAt(r, i));
  return text;
}
// Bytes from `first` down to `last`, as hex.
std::string HexDown(ByteView r, size_t first, size_t last) {
  std::string text;
  for (size_t i = first + 1; i-- > last;) AppendHex2(text, ByteAt(r, i));
  return text;
}
std::string TwoDigits(uint32_t v) { return FormatDecimalPadded(v, 2); }

// XORs the bytes before `check_at` and compares the result with the byte stored there. The `min`
// keeps `first()` within the view when the record is shorter than that.
bool XorFails(ByteView r, size_t check_at) {
  return Verify::XorCheck(r.first(std::min(check_at, r.size()))) != ByteAt(r, check_at);
}

// Byte 7 of a consumption record is a result code only in these values.
int32_t ResultCodeOf(uint8_t b) { return (b >= 236 && b <= 239) || (b >= 250 && b <= 253) || b == 255 ? b : 0; }

void PutCard(TOldDownloadRecord& out, const RecordCard& c) {
  PutField(out.CardNo, c.card);
  out.ValueA = AsInt(c.value1);
  out.ValueB = AsInt(c.value2);
  out.ValueC = AsInt(c.word);  // 0 for the BCD form
}

// Sets the card number alone; ValueA to ValueC keep the zeros that Begin left.
void PutFieldCard(TOldDownloadRecord& out, ByteView r, const CardSlotIdentity& slot) {
  CardField field{};
  for (size_t i = 0; i < field.size(); ++i) field[i] = ByteAt(r, i);
  PutField(out.CardNo, DecodeCardNo(field, slot).card);
}

// "20" + bytes 13 down to 8, the month (byte 12) as its low nibble in two decimal digits.
std::string TimeWithNibbleMonth(ByteView r) {
  // Bytes 13 down to 8 of 24 0C 31 23 59 58 give "20241231235958"; plain hex would put "0C" where
  // the month belongs. The high nibble of byte 12 is dropped.
  return "20" + Hex2(ByteAt(r, 13)) + TwoDigits(ByteAt(r, 12) & 0x0Fu) + HexDown(r, 11, 8);
}

// A failed check is recorded but does not stop the decoding, so callers must look at CheckFailed
// before they use the other fields.
void DecodeSixteen(ByteView r, const DownloadLayout& layout, TOldDownloadRecord& out) {
  out.CheckFailed = XorFails(r, 15) ? 1 : 0;
  std::string time = "20" + HexDown(r, 13, 8);
  if (layout.compact_card_models) {
    if (layout.slot.reader < 1) {
      PutCard(out, DecodeBcdCard(r));
    } else {
      PutCard(out, DecodeShortRecord(r));
      // Of the three card forms, the short record alone has its month in a nibble, so its time
      // replaces the plain hex one.
      time = TimeWithNibbleMonth(r);
    }
  } else {
    PutFieldCard(out, r, layout.slot);
  }
  PutField(out.TimeText, time);
  out.StatusByte = ByteAt(r, 14);
  out.ResultCode = ResultCodeOf(ByteAt(r, 7));
}

void DecodeTwentyOne(ByteView r, TOldDownloadRecord& out) {
  // The mask keeps 20 bits, because the high nibble of byte 2 belongs to ValueC. Bytes 39 30 10 05
  // give card "12345" here and 1 * 256 + 5 = 261 below.
  PutField(out.CardNo, FormatDecimalPadded(LittleEndianOf(r, 0, 2) & 0xFFFFF, 5));
  out.ValueC = AsInt((ByteAt(r, 2) >> 4) * 256u + ByteAt(r, 3));
  out.ValueB = AsInt(ByteAt(r, 15) * 65536u + LittleEndianOf(r, 4, 5));
  // Byte 16 lends its low nibble alone, so ValueA ends at 20 bits, while ValueB takes the whole of
  // byte 15 and has 24.
  out.ValueA = AsInt((ByteAt(r, 16) & 0x0Fu) * 65536u + LittleEndianOf(r, 6, 7));
  out.StatusByte = ByteAt(r, 14);
  out.ByteValue = ByteAt(r, 17);
  out.Word2 = AsInt(LittleEndianOf(r, 18, 19));
  PutField(out.TimeText, "20" + HexDown(r, 13, 8));
}

// Writes each byte's value in decimal, so 0C becomes "12", where HexOf would write its hex digits.
std::string DecimalPairs(ByteView r, size_t first, size_t last) {
  std::string text;
  for (size_t i = first; i <= last; ++i) text += TwoDigits(ByteAt(r, i));
  return text;
}

// Type 1 has a layout of its own and returns early; the other types share the second layout up to
// byte 23. What follows depends on the type, and for type 3 on the status byte too, so StatusByte
// must be set before those tests. Text fields that no case fills stay empty.
void DecodeThirtyTwo(ByteView r, TOldDownloadRecord& out) {
  out.RecordType = ByteAt(r, 0);
  out.Word1 = AsInt(BigEndianOf(r, 1, 2));
  out.Word2 = AsInt(BigEndianOf(r, 3, 4));
  if (out.RecordType == 1) {
    PutField(out.TimeText, "20" + HexDown(r, 10, 5));
    out.Word3 = AsInt(BigEndianOf(r, 11, 12));
    out.ValueB = AsInt(BigEndianOf(r, 13, 15));
    out.ValueA = AsInt(BigEndianOf(r, 16, 18));
    // The one low-byte-first number in this record; its neighbours are read high byte first.
    PutField(out.CardNo, std::to_string(LittleEndianOf(r, 21, 24)));
    PutField(out.NumberText, std::to_string(BigEndianOf(r, 25, 28)));
    out.StatusByte = ByteAt(r, 29);
    return;
  }
  out.Word3 = AsInt(BigEndianOf(r, 5, 6));
  out.ValueC = AsInt(BigEndianOf(r, 7, 8));
  out.StatusByte = ByteAt(r, 28);
  PutField(out.TimeText, "20" + HexOf(r, 9, 14));
  out.ValueA = AsInt(BigEndianOf(r, 15, 17));
  out.ValueB = AsInt(BigEndianOf(r, 18, 20));
  PutField(out.CardNo, std::to_string(BigEndianOf(r, 21, 23)));
  if (out.RecordType == 2) PutField(out.NumberText, std::to_string(BigEndianOf(r, 24, 26)));
  if (out.RecordType == 3 && out.StatusByte == 10) PutField(out.DigitsText2, DecimalPairs(r, 24, 26));
  if (out.RecordType == 3 && out.StatusByte == 13) PutField(out.DigitsText, DecimalPairs(r, 24, 27));
  if (out.RecordType == 4) PutField(out.DigitsText, HexOf(r, 24, 26));
}

// Must run before any field is set, since it clears the whole record. The raw hex stops at the
// bytes that fit, two characters each, with one place left for the NUL.
void Begin(ByteView r, TOldDownloadRecord& out) {
  std::memset(&out, 0, sizeof out);
  std::string raw;
  for (uint8_t b : r.first(std::min(r.size(), (sizeof out.RawHex - 1) / 2))) AppendHex2(raw, b);
  PutField(out.RawHex, raw);
}

}  // namespace

// With width 2 each address byte is followed by its complement: 0x1234 gives 12 ED 34 CB and then
// 'S' 'S'. Any other width sends the low address byte twice.
Bytes DownloadAcknowledge(uint32_t address, int width) {
  if (width == 2) {
    const uint8_t h = static_cast<uint8_t>(address >> 8), l = static_cast<uint8_t>(address);
    return {h, static_cast<uint8_t>(~h), l, static_cast<uint8_t>(~l), 'S', 'S'};
  }
  const uint8_t a = static_cast<uint8_t>(address);
  return {a, a, 'S', 'S'};
}

// Mirrors the acknowledgement with every byte complemented: 0x1234 gives ED 12 CB 34 AC AC, where
// AC is the complement of 'S'.
Bytes DownloadRefuse(uint32_t address, int width) {
  if (width == 2) {
    const uint8_t h = static_cast<uint8_t>(address >> 8), l = static_cast<uint8_t>(address);
    return {static_cast<uint8_t>(~h), h, static_cast<uint8_t>(~l), l, 0xAC, 0xAC};
  }
  const uint8_t na = static_cast<uint8_t>(~address);
  return {na, na, 0xAC, 0xAC};
}

DownloadHeader CheckDownloadHeader(ByteView header, int width) {
  DownloadHeader h;
  // Tested before the size, because this four-byte answer may be shorter than a header.
  if (header.size() >= 4 && std::memcmp(header.data(), "NSPT", 4) == 0) {
    h.verdict = HeaderVerdict::kNotSupported;
    return h;
  }
  const size_t size = DownloadHeaderSize(width);
  if (header.size() < size) return h;
  header = header.first(size);
  const size_t address_bytes = width == 2 ? 2 : 1;
  // Address and count are filled in before the verdict, so a rejected header of full length
  // carries them too. With width 2 they are bytes 1-2 and 3-4, otherwise byte 1 and bytes 2-3.
  h.address = BigEndianOf(header, 1, address_bytes);
  h.count = BigEndianOf(header, 1 + address_bytes, 2 + address_bytes);
  // The range includes the check byte, so an intact header XORs to 0. The marker lies outside it
  // and is tested afterwards; a header wrong in both reports kBadXor.
  if (Verify::XorCheck(header.subspan(1)) != 0) {
    h.verdict = HeaderVerdict::kBadXor;
  } else if (header[0] != kDownloadHeaderMarker) {
    h.verdict = HeaderVerdict::kBadMarker;
  } else {
    h.verdict = HeaderVerdict::kAccepted;
  }
  return h;
}

// Two wire bytes make one decoded byte. On a pair that cannot be decoded, `out` already holds the
// bytes before it, so its content counts only when the result is true.
bool DecodeHammingBytes(ByteView wire, MutableByteView out) {
  if (wire.size() % 2 != 0 || out.size() < wire.size() / 2) return false;
  for (size_t i = 0; i < wire.size() / 2; ++i) {
    const auto b = DecodeHammingByte(wire[2 * i], wire[2 * i + 1]);
    if (!b) return false;
    out[i] = *b;
  }
  return true;
}

std::optional<uint16_t> DecodeBlockTrailer(ByteView wire) {
  uint8_t sum[2];
  if (wire.size() != kDownloadTrailerSize || !DecodeHammingBytes(wire, sum)) return std::nullopt;
  return static_cast<uint16_t>(sum[0] << 8 | sum[1]);
}

// The sum wraps at 65536, so 0xFFFF plus 2 gives 1. Passing one part's result as `start` for the
// next gives the same sum as a single run.
uint16_t BlockSum(ByteView decoded, uint16_t start) {
  uint32_t sum = start;
  for (uint8_t b : decoded) sum += b;
  return static_cast<uint16_t>(sum);
}

// Spreads the block's time over its records, then scales it down when less than a full block
// remains: half a block left gives about half the pacing. Negative inputs count as 0, and the
// result is at least 1.
int32_t DownloadPacing(int64_t block_ms, int64_t remaining_after_block) {
  int64_t pacing = std::max<int64_t>(block_ms, 0) / static_cast<int64_t>(kDownloadBlockRecords);
  if (remaining_after_block < static_cast<int64_t>(kDownloadBlockRecords))
    pacing = pacing * std::max<int64_t>(remaining_after_block, 0) / static_cast<int64_t>(kDownloadBlockRecords);
  return static_cast<int32_t>(std::clamp<int64_t>(pacing, 1, INT32_MAX));
}

// The format counts hex characters, two to a byte, so 42 means 21 bytes. An unlisted format gives
// 0, which callers must not take for a record size.
size_t DownloadRecordBytes(int32_t record_format) {
  switch (record_format) {
    case 32:
    case 42:
    case 64:
    case 128:
    case 256: return static_cast<size_t>(record_format) / 2;
    default: return 0;
  }
}

void DecodeClockDownload(ByteView r, const DownloadLayout& layout, TOldDownloadRecord& out) {
  Begin(r, out);
  switch (layout.record_format) {
    case 32: DecodeSixteen(r, layout, out); break;
    case 42: DecodeTwentyOne(r, out); break;
    case 64: DecodeThirtyTwo(r, out); break;
    default: break;  // larger records travel as their hex text only
  }
}

// Handles the two layouts peculiar to dining terminals and leaves other formats to the clock
// decoder, which calls Begin itself. A 64 format here differs from the clocks' 32-byte record.
void DecodeDiningDownload(ByteView r, const DownloadLayout& layout, TOldDownloadRecord& out) {
  if (layout.record_format == 32 && layout.slot.model == kModelK78) {
    Begin(r, out);
    out.CheckFailed = XorFails(r, 15) ? 1 : 0;
    PutField(out.CardNo, FormatDecimalPadded(LittleEndianOf(r, 0, 2) & 0xFFFFF, 5));
    out.ValueC = AsInt((ByteAt(r, 2) >> 4) * 256u + ByteAt(r, 3));
    // Byte 13 extends both values: 0x21 adds 2 * 65536 to ValueB and 1 * 65536 to ValueA.
    out.ValueB = AsInt((ByteAt(r, 13) >> 4) * 65536u + LittleEndianOf(r, 4, 5));
    out.ValueA = AsInt((ByteAt(r, 13) & 0x0Fu) * 65536u + LittleEndianOf(r, 6, 7));
    out.StatusByte = ByteAt(r, 14);
    // Month, day and hour packed in the word of bytes 10-11 (bit 1 the most significant):
    // month bits 5-8, day bits 3-4 then 9-11, hour bits 12-16.
    const uint32_t w = LittleEndianOf(r, 10, 11);
    // Bytes ED 16 make the word 0x16ED: month 6, day 1 * 8 + 7 = 15, hour 13.
    const uint32_t month = (w >> 8) & 0x0F;
    const uint32_t day = ((w >> 12) & 0x03) << 3 | ((w >> 5) & 0x07);
    const uint32_t hour = w & 0x1F;
    // The unpacked numbers are written in decimal, while bytes 12, 9 and 8 already carry their
    // digits as hex.
    PutField(out.TimeText, "20" + Hex2(ByteAt(r, 12)) + TwoDigits(month) + TwoDigits(day) + TwoDigits(hour) +
                               Hex2(ByteAt(r, 9)) + Hex2(ByteAt(r, 8)));
    out.ResultCode = ResultCodeOf(ByteAt(r, 7));
    return;
  }
  if (layout.record_format != 64) {
    DecodeClockDownload(r, layout, out);
    return;
  }
  Begin(r, out);
  out.CheckFailed = XorFails(r, 31) ? 1 : 0;
  if (layout.slot.reader > 0)
    PutCard(out, DecodeShortRecord(r));
  else
    PutFieldCard(out, r, layout.slot);
  PutField(out.TimeText, TimeWithNibbleMonth(r));
  out.StatusByte = ByteAt(r, 14);
  out.ResultCode = ResultCodeOf(ByteAt(r, 7));
  const int32_t byte15 = ByteAt(r, 15), byte16 = ByteAt(r, 16);
  // These values are placed by byte offset; memcpy needs no alignment there. The tail takes 16 hex
  // characters and a NUL, so 17 bytes must be free at its offset.
  auto* base = reinterpret_cast<uint8_t*>(&out);
  std::memcpy(base + kDiningByte15Offset, &byte15, sizeof byte15);
  std::memcpy(base + kDiningByte16Offset, &byte16, sizeof byte16);
  const std::string tail = HexOf(r, 17, 24);
  std::memcpy(base + kDiningTailHexOffset, tail.c_str(), tail.size() + 1);
}

}  // namespace qv::old
