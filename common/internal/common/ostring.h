// Hex texts, bit texts and text splitting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace qv {

// One record of OString::SplitNulStrings: the text, NUL-padded, then its length.
struct SplitRecord {
  static constexpr size_t kTextSize = 300;
  char text[kTextSize];
  int32_t length;
};
static_assert(sizeof(SplitRecord) == 304);

class OString {
 public:
  OString() = delete;

  // Records of one SplitNulStrings output buffer (91,504 bytes).
  static constexpr size_t kSplitRecords = 301;

  // Two upper-case hex digits and a blank per byte ("0A FF "). An absent buffer gives "00 "
  // `count` times.
  static std::string BytesToHex(const void* bytes, size_t count);
  static std::string BytesToHex(ByteView bytes) { return BytesToHex(bytes.data(), bytes.size()); }

  // True when the first `count` bytes of both are equal (true for count 0); false when either
  // holds fewer than `count` bytes.
  static bool CompareBytes(ByteView a, ByteView b, size_t count);

  // Bit mask of a text of '0'/'1': every '1' sets a bit, any other character counts as '0'.
  // With `first_is_bit0` the first character is bit 0, otherwise the last one is. Bit numbers
  // are taken modulo 32.
  static uint32_t BitTextToInt(std::string_view text, bool first_is_bit0);
  // The inverse: `bits` characters '1'/'0' (empty for bits <= 0). With `first_is_bit0` the
  // first character is bit 0, otherwise bit bits-1. Bit numbers are taken modulo 32 (so up to
  // 32 bits, most significant first, it is IntToBinText of digits.h).
  static std::string IntToBitText(uint32_t value, int bits, bool first_is_bit0);

  // Reads a text in the layout "0a 1b " (two hex digits in either case, then one separator
  // character; the last separator may be missing) into out[0..count). The first four bytes of
  // `out` (as far as it has them) are zeroed and count set to 0 first. False, with nothing more
  // written, when a pair is not hex or the bytes do not fit in `out`; an empty text is 0 bytes.
  static bool HexTextToBytes(std::string_view text, MutableByteView out, size_t& count);

  // Mask from the `count` characters from 0-based index `start` on: with `msb_first` the first of
  // them is bit count-1, otherwise it is bit 0. -1 when count is not 0..32, the characters do not
  // all lie inside the text, or one of them is not '0' or '1' (a 32-bit field of all ones also
  // reads as -1).
  static int32_t BitFieldFromText(std::string_view text, int count, bool msb_first, int start);

  // Copies the text into `out` with every `ch` replaced by `replacement`, returning the number of
  // replacements. `out` holds `count` bytes (0: the text's length): the text is copied up to that
  // size and the rest is NUL-filled, so a count longer than the text never reads past it.
  // A count that is not positive gives 0 and an empty `out`.
  static int ReplaceChar(std::string_view text, char ch, int count, std::string& out, char replacement);

  // Items of a text split at `separator` (also at CR and LF). Quotes (' or ") keep separators
  // inside an item and stay part of it; empty items are dropped.
  static std::vector<std::string> SplitText(std::string_view text, char separator);

  // Splits NUL-separated texts into records: a zero byte closes the pending text, a zero byte with
  // nothing pending (two in a row) ends the walk. `out` is zeroed first; at most out.size()
  // (normally kSplitRecords) records are written, a text longer than 300 bytes keeps its first 300.
  // Returns the number of records.
  static int SplitNulStrings(ByteView bytes, std::span<SplitRecord> out);
};

}  // namespace qv
