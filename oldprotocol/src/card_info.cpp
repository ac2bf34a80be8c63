#include "oldprotocol/card_info.h"

#include <algorithm>
#include <vector>

#include "common/digits.h"
#include "common/hex.h"
#include "common/public_func.h"
#include "oldprotocol/card_codec.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/real_record.h"

namespace qv::old {
namespace {

using PublicFunc::ReverseHexBytes;

// Markers in the top four bits of the 24-bit card numbers (types 1 and 4, 2, 5).
constexpr uint32_t kMarkerUnit = 0x100000;
constexpr uint32_t kMaxMarkedNumber = kMarkerUnit - 1;

bool IsHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

// ---- reading ----

class Block {
 public:
  explicit Block(std::string_view text) : text_(text) {}
  // Characters pos..pos + len - 1 (1-based).
  std::string_view Run(size_t pos, size_t len) const { return text_.substr(pos - 1, len); }
  uint32_t Hex(size_t pos, size_t len) const { return Value(Run(pos, len)); }
  uint32_t RevHex(size_t pos, size_t len) const { return Value(ReverseHexBytes(Run(pos, len))); }
  std::string RevText(size_t pos, size_t len) const { return ReverseHexBytes(Run(pos, len)); }
  std::optional<uint32_t> Dec(size_t pos) const { return ParseWholeNumber<uint32_t>(Run(pos, 2), 10); }
  // Character codes, zero pairs left out.
  std::string RawName(size_t pos, size_t len) const {
    std::string name;
    for (size_t i = 0; i + 1 < len; i += 2) {
      const uint8_t c = static_cast<uint8_t>(HexPairValue(text_[pos - 1 + i], text_[pos + i]));
      if (c != 0) name.push_back(static_cast<char>(c));
    }
    return name;
  }
  std::string Name(size_t pos, size_t len) const { return Trimmed(RawName(pos, len)); }
  static std::string Trimmed(const std::string& name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
  }
  // The number under `marker` (positions 1..6); nullopt when the fifth character is not it.
  std::optional<uint32_t> Marked(uint32_t marker) const {
    if (HexDigitValue(text_[4]) != static_cast<int>(marker)) return std::nullopt;
    return RevHex(1, 6) - marker * kMarkerUnit;
  }

 private:
  static uint32_t Value(std::string_view hex) {
    uint32_t v = 0;
    for (char c : hex) v = v << 4 | static_cast<uint32_t>(HexDigitValue(c));
    return v;
  }
  std::string_view text_;
};

std::string Joined(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i == 0 ? "" : ",") + fields[i];
  return text;
}

std::string Num(uint32_t v) { return std::to_string(v); }
std::string MarkedText(std::optional<uint32_t> number) {
  return number ? FormatDecimalPadded(*number, 5) : std::string();
}

// Bits set from bit 15 down, each as its distance from bit 15 in two digits.
std::string DayMaskText(uint32_t mask) {
  std::string text;
  for (int n = 0; n < 16; ++n)
    if (mask >> (15 - n) & 1) text += FormatDecimalPadded(static_cast<uint64_t>(n), 2);
  return text;
}

// ---- writing ----

std::string HexField(uint64_t v, size_t digits) {
  std::string s(digits, '0');
  for (size_t i = digits; i-- > 0; v >>= 4) s[i] = kHexDigits[v & 0xF];
  return s;
}
std::string RevHexField(uint64_t v, size_t digits) { return ReverseHexBytes(HexField(v, digits)); }

// `chars` character codes, blanks after the name; nullopt for a longer name.
std::optional<std::string> NameField(std::string_view name, size_t chars) {
  if (name.size() > chars) return std::nullopt;
  std::string s;
  for (char c : name) AppendHex2(s, static_cast<uint8_t>(c));
  while (s.size() < 2 * chars) s += "20";
  return s;
}

// A text behind F digits, pairs reversed, its first `chars` characters; reads back (rev-text) as
// the text padded with F in front. An empty text fills the whole field with F, so the block keeps
// its width. Nullopt when the text would not come back.
std::optional<std::string> PaddedRevText(std::string_view text, size_t chars) {
  if (text.size() > chars || text.size() % 2 != 0 || !IsHex(text)) return std::nullopt;
  return ReverseHexBytes(std::string(chars, 'F') + std::string(text)).substr(0, chars);
}

std::optional<std::string> RevTextField(std::string_view text, size_t chars) {
  if (text.size() != chars || !IsHex(text)) return std::nullopt;
  return ReverseHexBytes(text);
}

class Fields {
 public:
  Fields(std::string_view text, size_t count) {
    for (size_t i = 0; i + 1 < count; ++i) {
      const size_t comma = text.find(',');
      if (comma == std::string_view::npos) return;
      fields_.push_back(text.substr(0, comma));
      text.remove_prefix(comma + 1);
    }
    fields_.push_back(text);
  }
  bool complete(size_t count) const { return fields_.size() == count; }
  std::string_view Text(size_t n) const { return fields_.at(n - 1); }
  // Field n as a decimal number of at most `max`.
  std::optional<uint32_t> Number(size_t n, uint32_t max) const {
    const auto v = ParseWholeNumber<uint32_t>(Text(n), 10);
    if (!v || *v > max) return std::nullopt;
    return v;
  }
  // A marked card number, or none (empty field: six zeros, which read back as none).
  std::optional<std::string> Marked(size_t n, uint32_t marker, bool may_be_empty) const {
    if (may_be_empty && Text(n).empty()) return std::string(6, '0');
    const auto v = Number(n, kMaxMarkedNumber);
    if (!v) return std::nullopt;
    return RevHexField(*v + marker * kMarkerUnit, 6);
  }

 private:
  std::vector<std::string_view> fields_;
};

// Two decimal digits.
std::optional<std::string> Dec2(const Fields& f, size_t n) {
  const auto v = f.Number(n, 99);
  if (!v) return std::nullopt;
  return FormatDecimalPadded(*v, 2);
}

// Concatenates pieces, failing when one failed.
std::optional<std::string> Cat(std::initializer_list<std::optional<std::string>> pieces) {
  std::string s;
  for (const auto& p : pieces) {
    if (!p) return std::nullopt;
    s += *p;
  }
  return s;
}

std::optional<std::string> Hex(std::optional<uint32_t> v, size_t digits) {
  return v ? std::optional<std::string>(HexField(*v, digits)) : std::nullopt;
}
std::optional<std::string> RevHex(std::optional<uint32_t> v, size_t digits) {
  return v ? std::optional<std::string>(RevHexField(*v, digits)) : std::nullopt;
}

// Block A closed by the XOR of its first 15 bytes (types 0 and 5).
std::string WithOwnXor(const std::string& a30) { return a30 + PublicFunc::HexXorText(a30); }
// Block A closed by the XOR of block B and its own first 15 bytes (types 1 and 4).
std::string WithCardXor(const std::string& b, const std::string& a30) { return a30 + PublicFunc::HexXorText(b + a30); }

constexpr uint32_t k8 = 0xFF, k16 = 0xFFFF, k24 = 0xFFFFFF, k32 = 0xFFFFFFFF;

std::optional<CardInfoBlocks> EncodeType0(const Fields& f) {
  // Name: ten characters, the first eight at the end of block B, the last two in front.
  const auto name = NameField(f.Text(2), 10);
  if (!name) return std::nullopt;
  const auto b = Cat({RevHex(f.Number(1, k32), 8), name->substr(16, 4), Hex(f.Number(5, k8), 2),
                      Hex(f.Number(4, k8), 2), name->substr(0, 16)});
  const auto a = Cat({Hex(f.Number(6, k8), 2), RevTextField(f.Text(7), 10), Hex(f.Number(8, k16), 4),
                      Hex(f.Number(3, k24), 6), Hex(f.Number(9, k24), 6), std::string("00")});
  if (!a || !b) return std::nullopt;
  return CardInfoBlocks{WithOwnXor(*a), *b};
}

// Types 1 and 4 share block B and the order of their fields; type 1 keeps wider values A.
std::optional<CardInfoBlocks> EncodeType1Or4(const Fields& f, bool type4) {
  const auto b = Cat({f.Marked(1, 8, true), std::string(10, '0'), NameField(f.Text(2), 8)});
  std::optional<std::string> a;
  if (type4) {
    const auto value = f.Number(3, k16);
    const auto complement = value ? std::optional<std::string>(RevHexField(~*value & 0xFFFF, 4)) : std::nullopt;
    a = Cat({RevHex(value, 4), complement, RevHex(f.Number(5, k16), 4), PaddedRevText(f.Text(4), 6),
             RevHex(f.Number(6, k16), 4), Hex(f.Number(7, k8), 2), Dec2(f, 8), Dec2(f, 9), std::string("00")});
  } else {
    a = Cat({RevHex(f.Number(3, k24), 6), RevHex(f.Number(5, k16), 4), PaddedRevText(f.Text(4), 6),
             RevHex(f.Number(6, k24), 6), Hex(f.Number(7, k8), 2), Dec2(f, 8), Dec2(f, 9), std::string("00")});
  }
  if (!a || !b) return std::nullopt;
  return CardInfoBlocks{WithCardXor(*b, *a), *b};
}

std::optional<CardInfoBlocks> EncodeType2(const Fields& f) {
  // The packed name of the K56 card form, unfilled bytes 0x80.
  const auto entry = EncodeListCardName("1", f.Text(2), {}, kCardK56);
  if (!entry || f.Text(2).size() > 8) return std::nullopt;
  std::string name;
  for (size_t i = 8; i < 16; ++i) AppendHex2(name, (*entry)[i]);
  const auto b = Cat({f.Marked(1, 6, true), RevHex(f.Number(4, k16), 4), RevHex(f.Number(3, k16), 4),
                      std::string("00"), name});
  if (!b) return std::nullopt;
  return CardInfoBlocks{{}, *b};
}

std::optional<CardInfoBlocks> EncodeType3(const Fields& f) {
  const auto card = f.Text(1).empty() ? std::optional<std::string>(std::string(16, '0')) : EncodeLetterCardField(f.Text(1));
  const auto b = Cat({card, NameField(f.Text(2), 8)});
  if (!b) return std::nullopt;
  return CardInfoBlocks{{}, *b};
}

std::optional<std::string> DayMaskField(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  uint32_t mask = 0;
  for (size_t i = 0; i < text.size(); i += 2) {
    const auto n = ParseWholeNumber<uint32_t>(text.substr(i, 2), 10);
    if (!n || *n > 15) return std::nullopt;
    mask |= 1u << (15 - *n);
  }
  return HexField(mask, 4);
}

std::optional<std::string> NibblePair(std::optional<uint32_t> high, std::optional<uint32_t> low) {
  if (!high || !low) return std::nullopt;
  return HexField(*high << 4 | *low, 2);
}

std::optional<CardInfoBlocks> EncodeType5(const Fields& f) {
  const auto b = Cat({f.Marked(1, 9, false), RevHex(f.Number(12, k8), 2), PaddedRevText(f.Text(4), 4),
                      DayMaskField(f.Text(13)), NameField(f.Text(2), 8)});
  const auto a = Cat({RevHex(f.Number(3, k24), 6), RevHex(f.Number(6, k24), 6), RevHex(f.Number(5, k16), 4),
                      RevHex(f.Number(11, k16), 4), NibblePair(f.Number(7, 15), f.Number(9, 15)),
                      Hex(f.Number(8, k8), 2), Hex(f.Number(10, k8), 2), std::string("0000")});
  if (!a || !b) return std::nullopt;
  return CardInfoBlocks{WithOwnXor(*a), *b};
}

constexpr size_t kFieldCount[kCardInfoTypes] = {9, 9, 4, 2, 9, 13};

}  // namespace

std::optional<std::string> DecodeCardInfo(int32_t type, std::string_view block_a, std::string_view block_b) {
  const bool uses_a = CardInfoUsesBlockA(type);
  if ((uses_a && (block_a.size() != 32 || !IsHex(block_a))) || block_b.size() != 32 || !IsHex(block_b))
    return std::nullopt;
  const Block a(block_a), b(block_b);
  switch (type) {
    case 0:
      return Joined({FormatDecimalPadded(b.RevHex(1, 8), 5), Block::Trimmed(b.RawName(17, 16) + b.RawName(9, 4)),
                     Num(a.Hex(17, 6)), Num(b.Hex(15, 2)), Num(b.Hex(13, 2)), Num(a.Hex(1, 2)), a.RevText(3, 10),
                     Num(a.Hex(13, 4)), Num(a.Hex(23, 6))});
    case 1:
    case 4: {
      const bool t4 = type == 4;
      const auto v8 = a.Dec(25), v9 = a.Dec(27);
      if (!v8 || !v9) return std::nullopt;
      return Joined({MarkedText(b.Marked(8)), b.Name(17, 16), Num(t4 ? a.RevHex(1, 4) : a.RevHex(1, 6)),
                     t4 ? a.RevText(13, 6) : a.RevText(11, 6), Num(t4 ? a.RevHex(9, 4) : a.RevHex(7, 4)),
                     Num(t4 ? a.RevHex(19, 4) : a.RevHex(17, 6)), Num(a.Hex(23, 2)), Num(*v8), Num(*v9)});
    }
    case 2: {
      // The name in the packed form of K56 cards, read through a K56 card field.
      CardNameEntry entry{1, 0, 0x60};
      for (size_t i = 0; i < 8; ++i) entry[8 + i] = static_cast<uint8_t>(b.Hex(17 + 2 * i, 2));
      return Joined({MarkedText(b.Marked(6)), DecodeListCardName(entry).name, Num(b.RevHex(11, 4)),
                     Num(b.RevHex(7, 4))});
    }
    case 3: {
      const std::string_view field = b.Run(1, 16);
      const bool empty = field.substr(0, 14).find_first_not_of('0') == std::string_view::npos;
      return Joined({empty ? std::string() : DecodeLetterCardField(field), b.Name(17, 16)});
    }
    case 5:
      return Joined({Num(b.Marked(9).value_or(0)), b.Name(17, 16), Num(a.RevHex(1, 6)), b.RevText(9, 4),
                     Num(a.RevHex(13, 4)), Num(a.RevHex(7, 6)), Num(a.Hex(21, 1)), Num(a.Hex(23, 2)),
                     Num(a.Hex(22, 1)), Num(a.Hex(25, 2)), Num(a.RevHex(17, 4)), Num(b.RevHex(7, 2)),
                     DayMaskText(b.Hex(13, 4))});
    default:
      return std::string();
  }
}

std::optional<CardInfoBlocks> EncodeCardInfo(int32_t type, std::string_view text) {
  if (type < 0 || type >= kCardInfoTypes) return std::nullopt;
  const Fields f(text, kFieldCount[type]);
  if (!f.complete(kFieldCount[type])) return std::nullopt;
  switch (type) {
    case 0: return EncodeType0(f);
    case 1: return EncodeType1Or4(f, false);
    case 2: return EncodeType2(f);
    case 3: return EncodeType3(f);
    case 4: return EncodeType1Or4(f, true);
    default: return EncodeType5(f);
  }
}

}  // namespace qv::old
