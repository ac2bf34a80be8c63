/*
 * Converts 16-byte card blocks to and from the texts and values the protocol uses, with no state
 * kept between calls. Purse encoding and decoding share one check-byte routine that also covers a
 * second card block, so both need the same card_block. Group text becomes a list of bytes first,
 * and that list then turns into either a 256-bit set or the sixteen bytes of a card block. The
 * parsers and the purse decoder answer unusable input with an empty optional.
 */
#include "oldprotocol/ic_card_codec.h"

#include <algorithm>

#include "common/hex.h"

namespace qv::old {

std::string CardBlockHex(const CardBlock& block) {
  std::string hex;
  hex.reserve(32);
  for (uint8_t b : block) AppendHex2(hex, b);
  return hex;
}

std::optional<CardBlock> CardBlockFromHex(std::string_view hex) {
  if (hex.size() != 32) return std::nullopt;
  CardBlock block{};
  for (size_t i = 0; i < block.size(); ++i) {
    const int v = HexPairValue(hex[2 * i], hex[2 * i + 1]);
    if (v < 0) return std::nullopt;
    block[i] = static_cast<uint8_t>(v);
  }
  return block;
}

CardBlock Reversed(const CardBlock& block) {
  CardBlock r = block;
  std::reverse(r.begin(), r.end());
  return r;
}

bool TrailerAccessBitsValid(const CardBlock& trailer) {
  // Byte 6: inverted C2 (high nibble), inverted C1 (low); byte 7: C1, inverted C3; byte 8: C3, C2.
  const uint8_t c1 = trailer[7] >> 4, c2 = trailer[8] & 0x0F, c3 = trailer[8] >> 4;
  const uint8_t not_c1 = trailer[6] & 0x0F, not_c2 = trailer[6] >> 4, not_c3 = trailer[7] & 0x0F;
  // Each nibble and its inverted copy must XOR to 0x0F. Bytes FF 07 80 pass: c1 is 0 against F, c2
  // is 0 against F, c3 is 8 against 7.
  return (c1 ^ not_c1) == 0x0F && (c2 ^ not_c2) == 0x0F && (c3 ^ not_c3) == 0x0F;
}

namespace {

uint8_t XorOf(const CardBlock& card_block, const CardBlock& purse) {
  uint8_t x = 0;
  for (uint8_t b : card_block) x ^= b;
  // Byte 15 is left out because it holds the result, so encoder and decoder compute the same
  // value.
  for (size_t i = 0; i < 15; ++i) x ^= purse[i];
  return x;
}

void Put16(CardBlock& block, size_t at, uint16_t v) {
  block[at] = static_cast<uint8_t>(v);
  block[at + 1] = static_cast<uint8_t>(v >> 8);
}
uint16_t Get16(const CardBlock& block, size_t at) {
  return static_cast<uint16_t>(block[at] | block[at + 1] << 8);
}

}  // namespace

CardBlock EncodePurseBlock(const CardBlock& card_block, const PurseValues& v) {
  CardBlock p{};
  // With v.a = 100 the first four bytes are 64 00 9B FF: the value low byte first, then its
  // complement.
  Put16(p, 0, v.a);
  Put16(p, 2, static_cast<uint16_t>(~v.a));
  Put16(p, 4, v.b);
  p[6] = static_cast<uint8_t>(v.number);
  p[7] = static_cast<uint8_t>(v.number >> 8);
  p[8] = static_cast<uint8_t>(v.number >> 16);
  Put16(p, 9, v.c);
  p[11] = v.d;
  p[12] = v.e;
  p[13] = v.f;
  p[14] = v.g;
  p[15] = XorOf(card_block, p);
  return p;
}

std::optional<PurseValues> DecodePurseBlock(const CardBlock& card_block, const CardBlock& p) {
  // An all-zero block is refused here, because 0 needs 0xFFFF as its complement.
  if (Get16(p, 2) != static_cast<uint16_t>(~Get16(p, 0))) return std::nullopt;
  if (p[15] != XorOf(card_block, p)) return std::nullopt;
  PurseValues v;
  v.a = Get16(p, 0);
  v.b = Get16(p, 4);
  v.number = static_cast<uint32_t>(p[6] | p[7] << 8 | p[8] << 16);
  v.c = Get16(p, 9);
  v.d = p[11];
  v.e = p[12];
  v.f = p[13];
  v.g = p[14];
  return v;
}

// ---- groups ----------------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> ParseGroupList(std::string_view text) {
  // For "1,3-5" the comma adds 1, the '-' opens a range at 3, and the end of the text adds 3, 4
  // and 5.
  constexpr int kMaxGroup = 255;
  std::vector<uint8_t> groups;
  int number = 0;  // digits since the last non-digit (capped: any value above 255 fails)
  bool in_range = false;  // a '-' or '_' has opened a range at range_start
  int range_start = 0;
  // The terminating zero of the text separates too.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '\0';
    if (c >= '0' && c <= '9') {
      number = std::min(number * 10 + (c - '0'), kMaxGroup + 1);
      continue;
    }
    if (c == ' ' || c == '\t') {
      number = 0;
      continue;
    }
    if (number > kMaxGroup) return std::nullopt;
    // Whatever ends the second number closes the range, so "1-3-5" gives 1, 2, 3, 5; a descending
    // range adds nothing.
    if (in_range) {
      for (int g = range_start; g <= number; ++g) groups.push_back(static_cast<uint8_t>(g));
      in_range = false;
    } else if (c == '-' || c == '_') {
      range_start = number;
      in_range = true;
    } else {
      // Without digits the number is 0, so an empty text yields the single group 0.
      groups.push_back(static_cast<uint8_t>(number));
    }
    number = 0;
  }
  return groups;
}

GroupSet GroupSetOf(const std::vector<uint8_t>& groups) {
  GroupSet set{};
  for (uint8_t g : groups) set[g / 8] |= static_cast<uint8_t>(1u << (g % 8));
  return set;
}

std::string FormatGroupSet(const GroupSet& set) {
  auto has = [&](int n) { return (set[static_cast<size_t>(n / 8)] >> (n % 8) & 1) != 0; };
  std::string text;
  for (int n = 0; n < 256; ++n) {
    if (!has(n)) continue;
    int last = n;
    while (last < 255 && has(last + 1)) ++last;
    text += ',' + std::to_string(n);
    if (last > n) text += '-' + std::to_string(last);
    n = last;
  }
  return text.empty() ? text : text.substr(1);
}

CardBlock CardGroupBlock(const std::vector<uint8_t>& groups) {
  CardBlock block{};
  const size_t taken = std::min(groups.size(), block.size());
  std::copy_n(groups.begin(), taken, block.begin());
  // Groups past the sixteenth are not carried. Unused bytes repeat the last group, so {3, 7}
  // becomes one 3 and fifteen 7s; FormatCardGroups folds such repeats back to "3,7".
  const uint8_t last = taken > 0 ? groups[taken - 1] : 0;
  std::fill(block.begin() + static_cast<std::ptrdiff_t>(taken), block.end(), last);
  return block;
}

std::string FormatCardGroups(const CardBlock& block) {
  std::string text;
  for (size_t i = 0; i < block.size(); ++i) {
    if (i + 1 < block.size() && block[i] == block[i + 1]) continue;
    text += ',' + std::to_string(block[i]);
  }
  return text.substr(1);
}

std::optional<uint8_t> ProcessStyleByte(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  const int first = HexPairValue(text[0], text[1]);
  const int second = HexPairValue(text[2], text[3]);
  // Each value is one nibble of the byte; a larger one would spill into the other.
  if (first < 0 || second < 0 || first > 15 || second > 15) return std::nullopt;
  // "0102" gives 0x21: the first pair is the low nibble.
  return static_cast<uint8_t>(first | second << 4);
}

std::string ProcessStyleText(uint8_t style) { return Hex2(style & 0x0F) + Hex2(style >> 4); }

}  // namespace qv::old
