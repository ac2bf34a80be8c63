#include "deviceapi/display_template.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/hex.h"
#include "deviceapi/list_texts.h"

namespace qv::deviceapi {
namespace {

constexpr int kNo = DisplayTag::kNoItem;

// Replacement order of the encoder: a tag never contains another, so the order only matters for
// reading; it is kept as the devices' tool lists them.
constexpr DisplayTag kTags[] = {
    {"[yyyy]", 0x01, 0x01}, {"[yy]", 0x01, 0x02}, {"[mm]", 0x01, 0x03}, {"[month]", 0x01, 0x04},
    {"[dd]", 0x01, 0x05}, {"[weekid]", 0x01, 0x06}, {"[week]", 0x01, 0x07}, {"[24h]", 0x01, 0x08},
    {"[12h]", 0x01, 0x09}, {"[ampm]", 0x01, 0x0A}, {"[nn]", 0x01, 0x0B}, {"[ss]", 0x01, 0x0C},
    {"[d24h]", 0x01, 0x11}, {"[d12h]", 0x01, 0x12}, {"[dnn]", 0x01, 0x13}, {"[dss]", 0x01, 0x14},
    {"[:]", 0x01, 0x15},
    {"[custid]", 0x02, 0x01}, {"[devflag]", 0x02, 0x02}, {"[devno]", 0x02, 0x03}, {"[devtype]", 0x02, 0x04},
    {"[ver]", 0x02, 0x05}, {"[devid]", 0x02, 0x06}, {"[recs]", 0x02, 0x07}, {"[recm]", 0x02, 0x08},
    {"[white]", 0x02, 0x09}, {"[dname]", 0x02, 0x0A}, {"[black]", 0x02, 0x0B}, {"[netstate]", 0x02, 0x0C},
    {"[empid]", 0x03, 0x01}, {"[ename]", 0x03, 0x02}, {"[cresu]", 0x03, 0x03}, {"[paiban]", 0x03, 0x04},
    {"[card5]", 0x03, 0x05}, {"[card8]", 0x03, 0x06},
    {"[cx1]", 0x03, 0x11}, {"[cx2]", 0x03, 0x12}, {"[cx3]", 0x03, 0x13}, {"[cx4]", 0x03, 0x14},
    {"[cx5]", 0x03, 0x15}, {"[cx6]", 0x03, 0x16}, {"[cx7]", 0x03, 0x17}, {"[cx8]", 0x03, 0x18},
    {"[cx9]", 0x03, 0x19}, {"[cx10]", 0x03, 0x1A},
    {"[custominfo1]", 0x03, 0x07}, {"[custominfo2]", 0x03, 0x08}, {"[custominfo3]", 0x03, 0x09},
    {"[custominfo4]", 0x03, 0x0A},
    {"[cd1]", 0x03, 0x21}, {"[cd2]", 0x03, 0x22}, {"[cd3]", 0x03, 0x23}, {"[cd4]", 0x03, 0x24},
    {"[cd5]", 0x03, 0x25}, {"[cd6]", 0x03, 0x26}, {"[cd7]", 0x03, 0x27}, {"[cd8]", 0x03, 0x28},
    {"[cd9]", 0x03, 0x29}, {"[cd10]", 0x03, 0x2A}, {"[cd11]", 0x03, 0x2B}, {"[cd12]", 0x03, 0x2C},
    {"[cd13]", 0x03, 0x2D},
    {"[icon1]", 0x04, 0x01}, {"[icon2]", 0x04, 0x02}, {"[icon3]", 0x04, 0x03}, {"[icon4]", 0x04, 0x04},
    {"[DeviceWorkState]", 0x05, 0x01}, {"[CustomAgree]", 0x05, 0x02}, {"[Temperature]", 0x05, 0x03},
    {"[Power]", 0x05, 0x04}, {"[UDiskState]", 0x05, 0x05},
    {"${", 0x10, kNo}, {"$*", 0x12, kNo}, {"$^", 0x14, kNo}, {"$|", 0x16, kNo},
};

// Devices also report the work state as 02 0D.
constexpr DisplayTag kDeviceWorkStateAlias{"[DeviceWorkState]", 0x02, 0x0D};

// Codes 1-5 open a two-byte code; 6-31 are one-byte codes; 0 and 32 up are characters.
constexpr bool OpensPair(uint8_t b) { return b >= 1 && b <= 5; }
constexpr bool IsCodeByte(uint8_t b) { return b >= 1 && b <= 31; }

constexpr bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

void AppendToken(std::string& out, uint8_t b) {
  static constexpr char kLower[] = "0123456789abcdef";
  out += "0x";
  out.push_back(kLower[b >> 4]);
  out.push_back(kLower[b & 0x0F]);
  out.push_back(' ');
}

void AppendUpperToken(std::string& out, uint8_t b) {
  out += "0x";
  AppendHex2(out, b);
  out.push_back(' ');
}

// A token at `at`: "0x", two hex digits, then a blank or the end of the text. Its value and
// length (5, or 4 at the end), or nothing.
struct Token {
  uint8_t value;
  size_t length;
};
std::optional<Token> TokenAt(std::string_view text, size_t at) {
  if (at + 4 > text.size() || text[at] != '0' || (text[at + 1] != 'x' && text[at + 1] != 'X')) return std::nullopt;
  const int v = HexPairValue(text[at + 2], text[at + 3]);
  if (v < 0) return std::nullopt;
  if (at + 4 == text.size()) return Token{static_cast<uint8_t>(v), 4};
  if (text[at + 4] != ' ') return std::nullopt;
  return Token{static_cast<uint8_t>(v), 5};
}

const DisplayTag* FindTag(uint8_t code, int item) {
  if (code == kDeviceWorkStateAlias.code && item == kDeviceWorkStateAlias.item) return &kDeviceWorkStateAlias;
  for (const auto& t : kTags) {
    if (t.code == code && t.item == item) return &t;
  }
  return nullptr;
}

// Segment text (already token text) to bytes. A token that reads 00 stays characters: a 0 byte
// would end the segment on the device.
void EncodeText(std::string_view text, std::string& out) {
  for (size_t i = 0; i < text.size();) {
    if (auto t = TokenAt(text, i); t && t->value != 0) {
      out.push_back(static_cast<char>(t->value));
      i += t->length;
    } else {
      out.push_back(text[i++]);
    }
  }
}

}  // namespace

const std::span<const DisplayTag> DisplayTemplateTags(kTags);

int TDisplayToText::MarkCode(char c) {
  if (const int hex = HexDigitValue(c); hex >= 0) return hex;
  switch (c) {
    case 'M': case 'm': return 128;
    case 'L': case 'l': return 129;
    case 'R': case 'r': return 130;
    case 'O': case 'o': return 131;
    case 'P': case 'p': return 132;
    case 'Q': case 'q': return 133;
    case 'G': case 'g': return 134;
    case 'T': case 't': return 135;
    default: return -1;
  }
}

std::string TDisplayToText::MarkText(int32_t attribute) {
  static constexpr char kLower[] = "0123456789abcdef";
  static constexpr char kLetters[] = "MLROPQGT";
  if (attribute >= 0 && attribute <= 15) return {'$', kLower[attribute]};
  if (attribute >= 128 && attribute <= 135) return {'$', kLetters[attribute - 128]};
  return {};
}

TRowInfoArray TDisplayToText::TextToRows(std::string_view text) {
  TRowInfoArray rows;
  const std::vector<std::string> lines = TextToLines(text);
  const int count = std::min<int>(kRows, static_cast<int>(lines.size()));
  for (int k = 0; k < count; ++k) {
    const std::string& line = lines[static_cast<size_t>(k)];
    if (TrimBlanks(line).empty()) continue;
    TRowInfo segment{k, kDefaultAttribute, {}};
    for (size_t i = 0; i < line.size(); ++i) {
      const int mark = (line[i] == '$' && i + 1 < line.size()) ? MarkCode(line[i + 1]) : -1;
      if (mark < 0) {
        segment.text.push_back(line[i]);
        continue;
      }
      if (!segment.text.empty()) rows.push_back(std::exchange(segment, TRowInfo{k, kDefaultAttribute, {}}));
      segment.attribute = mark;
      ++i;
    }
    rows.push_back(std::move(segment));
  }
  return rows;
}

std::string TDisplayToText::TagsToCodes(std::string_view text) {
  // One pass from the left: no tag holds another or a bracket inside, so this gives what
  // replacing each tag everywhere in table order gives, and it never starts a tag on the second
  // byte of a GBK character (which may be a "[").
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const DisplayTag* match = nullptr;
    for (const auto& tag : kTags) {
      if (text.substr(i, tag.text.size()) == tag.text) {
        match = &tag;
        break;
      }
    }
    if (match != nullptr) {
      AppendUpperToken(out, match->code);
      if (match->item != DisplayTag::kNoItem) AppendUpperToken(out, static_cast<uint8_t>(match->item));
      i += match->text.size();
    } else if (IsGbkLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      out.append(text.substr(i, 2));
      i += 2;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string TDisplayToText::CodesToTags(std::string_view tokens) {
  // Codes are read in step with the bytes they came from (a code 1-5 and the byte after it form
  // one code), so the second byte of one code and the first of the next never read as a tag.
  std::string out;
  for (size_t i = 0; i < tokens.size();) {
    const auto first = TokenAt(tokens, i);
    if (!first) {
      out.push_back(tokens[i++]);
      continue;
    }
    int item = DisplayTag::kNoItem;
    size_t length = first->length;
    if (OpensPair(first->value)) {
      if (const auto second = TokenAt(tokens, i + first->length)) {
        item = second->value;
        length += second->length;
      }
    }
    if (const DisplayTag* tag = FindTag(first->value, item)) {
      out += tag->text;
    } else {
      out.append(tokens.substr(i, length));
    }
    i += length;
  }
  return out;
}

bool TDisplayToText::TextToCodes(std::string_view text, std::span<uint8_t, kDeviceBufferSize> out,
                                 int32_t& length) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  length = 0;
  // The template is a C text: a 0 byte inside it would end a segment on the device.
  text = text.substr(0, text.find('\0'));
  std::string bytes;
  for (const TRowInfo& segment : TextToRows(text)) {
    // A "$0" segment without text carries nothing; its bytes would read as filler.
    if (segment.attribute == 0 && segment.text.empty()) continue;
    bytes.push_back(static_cast<char>(segment.row));
    bytes.push_back(static_cast<char>(segment.attribute));
    EncodeText(TagsToCodes(segment.text), bytes);
    bytes.push_back('\0');
    if (bytes.size() + 1 > out.size()) return false;
  }
  bytes.push_back('\0');
  std::copy(bytes.begin(), bytes.end(), out.begin());
  length = static_cast<int32_t>(bytes.size());
  return true;
}

TRowInfoArray TDisplayToText::CodesToRows(ByteView bytes) {
  TRowInfoArray rows;
  for (size_t at = 0; at + 1 < bytes.size();) {
    const size_t text_start = at + 2;
    size_t end = text_start;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    if (end >= bytes.size()) break;  // not ended: dropped
    TRowInfo segment{bytes[at], bytes[at + 1], {}};
    for (size_t i = text_start; i < end; ++i) {
      const uint8_t b = bytes[i];
      if (OpensPair(b) && i + 1 < end) {
        AppendToken(segment.text, b);
        AppendToken(segment.text, bytes[++i]);
      } else if (IsCodeByte(b)) {
        AppendToken(segment.text, b);
      } else {
        segment.text.push_back(static_cast<char>(b));
      }
    }
    // Attribute 0 without text carries nothing (and is what zero filler behind a template
    // reads as); the encoder never sends it.
    if (!(segment.attribute == 0 && segment.text.empty())) rows.push_back(std::move(segment));
    at = end + 1;
  }
  return rows;
}

std::string TDisplayToText::CodesToText(ByteView bytes) {
  std::array<std::string, kRows> lines;
  for (const TRowInfo& segment : CodesToRows(bytes)) {
    if (segment.row < 0 || segment.row >= kRows) continue;
    std::string& line = lines[static_cast<size_t>(segment.row)];
    line += MarkText(segment.attribute);
    line += TrimBlanks(CodesToTags(segment.text));
  }
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace qv::deviceapi
