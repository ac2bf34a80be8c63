/*
 * Converts card number texts to and from 8-byte fields stored low byte first, and extends them to
 * 16-byte entries whose upper half is a name. EncodeListCard picks a layout from the requested
 * format, while DecodeListCard has to recognise it from the bytes, mainly from the mark in byte 7.
 * DecodeCardNo reads the same kind of field but also lets the identity of the reader decide.
 * Encoders return nullopt when the input does not fit the layout. The functions share no state, so
 * they can be called in any order.
 */
#include "oldprotocol/card_codec.h"
#include "oldprotocol/old_text_utils.h"

#include <algorithm>
#include <charconv>

#include "common/hex.h"

namespace qv::old {
namespace {

// Hex digit pairs into the field, the last pair into byte 0.
bool PutHexRightAligned(CardField& f, std::string_view hex) {
  // An odd digit count gets a leading zero: "123" becomes "0123", giving byte 0 = 0x23 and byte 1
  // = 0x01. Bytes above the text keep their values, and a bad digit may leave the field partly
  // written, so callers discard it on false.
  std::string text(hex.size() % 2, '0');
  text.append(hex);
  if (text.size() > 16) return false;
  const size_t pairs = text.size() / 2;
  for (size_t i = 0; i < pairs; ++i) {
    const int v = HexPairValue(text[2 * i], text[2 * i + 1]);
    if (v < 0) return false;
    f[pairs - 1 - i] = static_cast<uint8_t>(v);
  }
  return true;
}

std::optional<CardField> EncodeCompact(std::string_view card, const CardExtras& x, bool k09) {
  const std::string_view t = TrimText(card);
  for (char c : t)
    if (!IsDecimalDigit(c)) return std::nullopt;
  const auto n = ParseWholeNumber<uint32_t>(t, 10);
  // The number may use 20 bits only, because the upper half of byte 2 holds the marker. With k09
  // false, 100000 (0x186A0) is stored as A0 86 61.
  if (!n || *n > 0xFFFFF || x.a > 0xFFFF || x.b > 0xFFFF) return std::nullopt;
  CardField f{};
  f[0] = static_cast<uint8_t>(*n);
  f[1] = static_cast<uint8_t>(*n >> 8);
  f[2] = static_cast<uint8_t>((*n >> 16) | (k09 ? 0x80 : 0x60));
  if (k09) {
    // Positions outside 3..6 are ignored: bytes 0 to 2 hold the number, and byte 7 must stay zero
    // for DecodeListCard to recognise this layout.
    if (x.byte_pos >= 3 && x.byte_pos <= 6) f[x.byte_pos] = x.byte_value;
  } else {
    f[3] = static_cast<uint8_t>(x.b);
    f[4] = static_cast<uint8_t>(x.b >> 8);
    f[5] = static_cast<uint8_t>(x.a);
    f[6] = static_cast<uint8_t>(x.a >> 8);
  }
  return f;
}

// Sixteen characters are taken as the raw field in hex, and an empty or 15-character card gives an
// all-zero field. Anything shorter is split into a prefix and trailing digits: "AB123" with b = 5
// gives bytes 23 51 'B' 'A' and a mark of 0x23 in byte 7.
std::optional<CardField> EncodeK68(std::string_view card, const CardExtras& x) {
  CardField f{};
  if (card.size() == 16) {
    if (!PutHexRightAligned(f, card)) return std::nullopt;
    return f;
  }
  if (card.empty() || card.size() == 15) return f;
  if (card.size() > 16 || x.b > 15 || x.a > 0) return std::nullopt;
  // The prefix runs through the last non-digit, so digits may occur inside it: "A1B23" splits into
  // "A1B" and "23".
  size_t p = 0;
  for (size_t i = 0; i < card.size(); ++i)
    if (!IsDecimalDigit(card[i])) p = i + 1;
  const std::string_view prefix = card.substr(0, p);
  const std::string_view digits = card.substr(p);
  const size_t n = digits.size();
  const size_t k = (n + 1) / 2;
  if (p + k > 7) return std::nullopt;
  // The high half is the prefix length, the low half the digit count. The check above keeps them
  // to 7 and 14, so neither spills over and the mark stays at or below 0x70, as the decoder
  // expects.
  f[7] = static_cast<uint8_t>(p * 16 + n);
  std::string packed;
  if (n % 2 != 0) packed.push_back(kHexDigits[x.b & 0x0F]);
  packed.append(digits);
  if (!PutHexRightAligned(f, packed)) return std::nullopt;
  // The prefix letters follow the digits, last letter first (p + k <= 7 keeps them in the field).
  for (size_t at = k; at < k + p && at < f.size(); ++at) f[at] = static_cast<uint8_t>(prefix[k + p - 1 - at]);
  // With an odd digit count b already fills the spare half byte. With an even one it needs a byte
  // of its own above the prefix, and a nonzero b is refused when none is left.
  if (n % 2 == 0) {
    if (p + k < 7)
      f[p + k] = static_cast<uint8_t>(x.b);
    else if (x.b != 0)
      return std::nullopt;
  }
  if (x.byte_pos >= 0 && x.byte_pos < 8) f[x.byte_pos] = x.byte_value;
  return f;
}


// The prefixed form: a 10-digit card behind the prefix area; the prefix is what follows the
// last 'F' of the area (from digit `area_from`), without leading zeros.
void DecodePrefixed(const std::string& hex, size_t area_from, DecodedCard& d) {
  // Example: "EF00120000012345" has the area "EF0012", so the prefix is "12" and the card
  // "0000012345".
  d.format = kCardPrefixed;
  d.card = hex.substr(6);
  const std::string area = hex.substr(area_from, 6 - area_from);
  const size_t last_f = area.find_last_of('F');
  std::string pre = last_f == std::string::npos ? area : area.substr(last_f + 1);
  const size_t nz = pre.find_first_not_of('0');
  d.prefix = nz == std::string::npos ? std::string() : pre.substr(nz);
}

std::string Decimal5(uint32_t n) { return FormatDecimalPadded(n, 5); }

uint16_t LE16At(ByteView v, size_t i) { return static_cast<uint16_t>(ByteAt(v, i) | ByteAt(v, i + 1) << 8); }

}  // namespace

namespace {

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) != 0xFF; }

// Moves double-byte characters to even positions: a single-byte character standing where one
// should begin gets a blank after it while there is room, else it is dropped.
std::string AlignWideName(std::string_view name) {
  std::string t(name);
  size_t i = 0;
  while (i < t.size() && i < 8) {
    if (IsLeadByte(t[i])) {
      i += 2;
    } else if (i + 1 < t.size() && IsLeadByte(t[i + 1])) {
      if (t.size() < 8) {
        t.insert(i + 1, 1, ' ');
        i += 2;
      } else {
        // The index stays put, since the double-byte character has just moved down to this even
        // position and is examined next.
        t.erase(i, 1);
      }
    } else {
      i += 2;
    }
  }
  return t;
}

}  // namespace

std::optional<CardNameEntry> EncodeListCardName(std::string_view card, std::string_view name,
                                                const CardExtras& extras, int format) {
  const auto field = EncodeListCard(card, std::nullopt, extras, format);
  if (!field) return std::nullopt;
  CardNameEntry e{};
  std::copy(field->begin(), field->end(), e.begin());
  if (format == kCardK56) {
    // 0x80 is a blank (0x20) plus the 0x60 added to each name byte, so unfilled places decode to
    // blanks and are trimmed.
    std::fill(e.begin() + 8, e.end(), 0x80);
    const std::string t = AlignWideName(name);
    for (size_t i = 0; i < t.size() && i < 8; ++i) e[8 + i] = static_cast<uint8_t>(t[i] + 0x60);
  } else {
    std::fill(e.begin() + 8, e.end(), ' ');
    for (size_t i = 0; i < name.size() && i < 8; ++i) e[8 + i] = static_cast<uint8_t>(name[i]);
  }
  return e;
}

DecodedCardName DecodeListCardName(const CardNameEntry& e, int byte_pos) {
  DecodedCardName out;
  CardField f{};
  std::copy(e.begin(), e.begin() + 8, f.begin());
  out.card = DecodeListCard(f, byte_pos);
  // DecodeListCard covers positions 0 to 7 only; the name half has to be served here.
  if (byte_pos >= 8 && byte_pos < 16) out.card.byte_value = e[byte_pos];
  if (out.card.format == kCardK56) {
    for (size_t i = 8; i < 16; i += 2) {
      const bool blank = (e[i] == '7' && e[i + 1] == 'Z') || (e[i] < 2 && e[i + 1] < 2);
      if (blank) {
        out.name += "  ";
      } else {
        out.name.push_back(static_cast<char>(e[i] - 0x60));
        out.name.push_back(static_cast<char>(e[i + 1] - 0x60));
      }
    }
  } else {
    out.name.assign(e.begin() + 8, e.end());
  }
  while (!out.name.empty() && out.name.back() == ' ') out.name.pop_back();
  return out;
}

RecordCard DecodeShortRecord(ByteView r) {
  RecordCard out;
  out.card = Decimal5((ByteAt(r, 2) & 0x0Fu) * 65536 + LE16At(r, 0));
  out.value1 = LE16At(r, 6);
  out.value2 = LE16At(r, 4);
  // Three pieces make up the word: byte 3 is the low byte, the high half of byte 2 gives bits 8 to
  // 11, and that of byte 12 bits 12 to 15. Bytes 0x34, 0x20 and 0x10 in that order yield 0x1234.
  out.word = static_cast<uint16_t>(ByteAt(r, 3) | (ByteAt(r, 12) & 0xF0) << 8 | (ByteAt(r, 2) & 0xF0) << 4);
  return out;
}

RecordCard DecodeBcdCard(ByteView r) {
  RecordCard out;
  for (int i = 4; i >= 0; --i) AppendHex2(out.card, ByteAt(r, static_cast<size_t>(i)));
  out.value1 = LE16At(r, 6);
  return out;
}

std::string CardFieldHex(const CardField& field) {
  std::string s;
  for (int i = 7; i >= 0; --i) AppendHex2(s, field[i]);
  return s;
}

// Builds 16 characters, six of prefix area and ten of card: prefix "12" with card "12345" gives
// "EFFF120000012345". A prefix that is too long, unparsable or zero counts as none.
std::optional<std::string> FormatListCardField(std::string_view card, std::optional<std::string_view> prefix) {
  if (card.size() > 10) return std::nullopt;
  std::string out;
  bool with_prefix = false;
  if (prefix && prefix->size() <= 6) {
    const auto v = ParseWholeNumber<uint32_t>(*prefix, 16);
    with_prefix = v && *v >= 1 && *v <= 0xFFFFFF;
  }
  if (with_prefix) {
    out.assign(6 - prefix->size(), 'F');
    out.append(*prefix);
    for (char& c : out)
      if (c == ' ') c = 'F';
    if (out.compare(0, 2, "FF") == 0) out[0] = 'E';
  } else {
    out.assign(6, 'F');
  }
  out.append(10 - card.size(), '0');
  out.append(card);
  for (size_t i = 6; i < out.size(); ++i)
    if (out[i] == ' ') out[i] = '0';
  return out;
}

std::optional<CardField> EncodeListCard(std::string_view card, std::optional<std::string_view> prefix,
                                        const CardExtras& extras, int format) {
  CardField f{};
  switch (format) {
    case kCardPlain:
      if (card.size() > 16 || !PutHexRightAligned(f, card)) return std::nullopt;
      return f;
    case kCardPrefixed: {
      if (prefix && prefix->size() > 6) prefix.reset();
      const auto text = FormatListCardField(card, prefix);
      if (!text || !PutHexRightAligned(f, *text)) return std::nullopt;
      // Without a prefix the area is all F, so byte 7 would be 0xFF and DecodeListCard would
      // return plain hex; 0xEF makes it take the prefixed path.
      if (!prefix || prefix->size() == 4) f[7] = 0xEF;
      return f;
    }
    case kCardK09:
      return EncodeCompact(card, extras, true);
    case kCardK56:
      return EncodeCompact(card, extras, false);
    case kCardK68:
      return EncodeK68(card, extras);
    default:
      return std::nullopt;
  }
}

DecodedCard DecodeListCard(const CardField& f, int byte_pos) {
  DecodedCard d;
  if (byte_pos >= 0 && byte_pos < 8) d.byte_value = f[byte_pos];
  bool empty = true;
  // Byte 7 is left out, so a field holding nothing but a mark still counts as empty.
  for (int i = 0; i < 7; ++i) empty = empty && f[i] == 0;
  if (empty) return d;
  const std::string hex = CardFieldHex(f);
  const uint8_t mark = f[7];
  if (mark == 0) {
    d.card = Decimal5((f[0] | f[1] << 8 | f[2] << 16) & 0xFFFFF);
    if (f[2] >= 0x80 && f[2] <= 0x8F) {
      d.format = kCardK09;
    } else {
      d.format = kCardK56;
      d.b = f[3] | f[4] << 8;
      d.a = f[5] | f[6] << 8;
    }
  } else if (mark <= 0x70) {
    // Reverses EncodeK68: mark 0x23 means two prefix characters and three digits, so the prefix
    // comes from bytes 3 and 2, the digits from the last three hex places, and b from the high
    // half of byte 1.
    d.format = kCardK68;
    const size_t p = mark >> 4, n = mark & 0x0F, k = (n + 1) / 2;
    // Prefix bytes sit above the digits, first character highest; byte 7 is never one of them.
    for (size_t i = 0; i < p; ++i) {
      const size_t at = k + p - 1 - i;
      if (at < 7) d.card.push_back(static_cast<char>(f[at]));
    }
    d.card.append(hex.substr(16 - n));
    if (n % 2 != 0)
      d.b = f[n / 2] >> 4;
    else if (p + n / 2 < 7)
      d.b = f[p + n / 2] & 0x0F;
  } else if (mark == 0xEF) {
    DecodePrefixed(hex, 0, d);
  } else {
    d.card = hex;
  }
  return d;
}

// The mark alone does not settle the layout here: a zero mark means the prefixed form when
// id.reader is zero or negative, and a compact number otherwise. Unlike DecodeListCard, an empty
// field yields "00000".
DecodedCard DecodeCardNo(const CardField& f, const CardSlotIdentity& id) {
  DecodedCard d;
  bool empty = true;
  for (int i = 0; i < 7; ++i) empty = empty && f[i] == 0;
  if (empty) {
    d.card = "00000";
    return d;
  }
  const std::string hex = CardFieldHex(f);
  const uint8_t mark = f[7];
  if (mark == 0 && id.reader <= 0) {
    DecodePrefixed(hex, 1, d);  // byte 7 is part of the area here, never its 'F'
  } else if (mark == 0) {
    d.format = kCardK56;
    if (id.reader_suffix) {
      d.card = hex;
    } else if (IsSpecialCardModel(id.model) && id.version >= 1.25 && id.version < 1.3) {
      d.card = hex.substr(11);
    } else {
      // Keeps the last seven hex digits less up to two leading zeros, so the result has five to
      // seven: "0012345" becomes "12345".
      size_t from = 9;
      while (from < 11 && hex[from] == '0') ++from;  // at most two leading zeros
      d.card = hex.substr(from);
    }
  } else if (id.reader > 0 && mark <= 0x70) {
    d = DecodeListCard(f);
  } else if (id.reader != 0 && mark < 0xEF) {
    d.card = hex;
  } else {
    DecodePrefixed(hex, 0, d);
  }
  return d;
}

// Right-aligns the card behind the mark, so "12345" becomes "EF00000000012345". A full
// 16-character card passes only if its first two places already hold the mark or blanks.
std::optional<std::string> FormatListCardFieldEF(std::string_view card) {
  if (card.size() > 16) return std::nullopt;
  std::string out(16 - card.size(), ' ');
  out.append(card);
  // The mark takes the first two places: only blanks or the mark itself may stand there.
  if ((out[0] != ' ' && out[0] != 'E') || (out[1] != ' ' && out[1] != 'F')) return std::nullopt;
  out[0] = 'E';
  out[1] = 'F';
  for (char& c : out)
    if (c == ' ') c = '0';
  return out;
}

}  // namespace qv::old
