#include "consume_rule_codec.h"

#include <array>
#include <vector>

#include "common/hex.h"
#include "converters.h"
#include "gbk_text.h"
#include "platform/codepage.h"

namespace qv::protocol::rules {
namespace {

// One rule item: its tag byte, the keyword as written and as parsed (lower case, up to the
// value), and the width of its value.
struct ItemTag {
  uint8_t tag;
  std::string_view written;  // up to the value; the number and '>' follow
  std::string_view parsed;
  uint8_t width;
  bool time = false;         // two bytes written as four hex digits
};

constexpr uint8_t kFinish = 0;
constexpr ItemTag kItems[] = {
    {kFinish, "<Finish>", "<finish>", 0},
    {1, "<Discount ", "<discount ", 1},
    {2, "<DiscountRate ", "<discountrate", 4},
    {3, "<Roundto ", "<roundto", 1},
    {4, "<MinAmount  ", "<minamount", 4},
    {5, "<MaxAmount  ", "<maxamount", 4},
    {6, "<MinLimit  ", "<minlimit", 4},
    {7, "<BeginTime ", "<begintime", 2, true},
    {8, "<EndTime ", "<endtime", 2, true},
    {9, "<PerDayCount ", "<perdaycount", 2},
    {10, "<PerDayLimitCount ", "<perdaylimitcount", 2},
    {11, "<PerDayMinCount ", "<perdaymincount", 2},
};
constexpr uint8_t kLastTag = 11;
constexpr std::string_view kCustomCodeTag = "<customcode";
constexpr std::string_view kUseRangeTag = "<userange";

const ItemTag* ItemOf(uint8_t tag) { return tag <= kLastTag ? &kItems[tag] : nullptr; }

// ---- rendering -----------------------------------------------------------------------------

void AppendValue(std::string& text, const ItemTag& item, ByteView value) {
  text.append(item.written);
  if (item.time) {
    AppendHex2(text, ByteAt(value, 0));
    AppendHex2(text, ByteAt(value, 1));
  } else if (item.width == 4) {
    text += FormatDecimal(static_cast<int32_t>(BE32At(value, 0)));
  } else if (item.width == 2) {
    text += FormatDecimal(BE16At(value, 0));
  } else {
    text += FormatDecimal(ByteAt(value, 0));
  }
  text += '>';
}

// ---- parsing -------------------------------------------------------------------------------

constexpr uint8_t kOpAdd = 0, kOpEdit = 1, kOpDeleteAll = 2;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool OnlyBlanks(std::string_view s) { return Trimmed(s).empty(); }

bool Consume(std::string_view& s, std::string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// The value after a keyword: the keyword goes with the one character after it (unless it ends
// in its blank already), the value runs to the next '>', which goes too.
bool TakeValue(std::string_view& line, std::string_view keyword, std::string_view& value) {
  line.remove_prefix(keyword.size());
  if (keyword.back() != ' ') {
    if (line.empty()) return false;
    line.remove_prefix(1);
  }
  const size_t close = line.find('>');
  if (close == line.npos) return false;
  value = Trimmed(line.substr(0, close));
  line.remove_prefix(close + 1);
  return true;
}

// A decimal value that fits `width` bytes: unsigned for 1 and 2 bytes, signed or unsigned 32-bit
// for 4 bytes.
bool ParseNumber(std::string_view text, uint8_t width, uint32_t& out) {
  int64_t v = 0;
  if (!ParseDecimal(text, v)) return false;
  const int64_t low = width == 4 ? INT32_MIN : 0;
  const int64_t high = width == 4 ? int64_t{UINT32_MAX} : (int64_t{1} << (8 * width)) - 1;
  if (v < low || v > high) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

struct Block {
  uint8_t op = kOpAdd;
  bool has_body = false;  // a custom code, use range or item was given
  uint8_t code = 0;
  uint8_t use_range = 0;
  Bytes items;
  bool ends_finished = false;
};

bool ParseLine(std::string_view line, Block& b) {
  if (Consume(line, "<edit>")) b.op = kOpEdit;
  else if (Consume(line, "<deleteall>")) b.op = kOpDeleteAll;
  else if (Consume(line, "<add>")) b.op = kOpAdd;
  while (!OnlyBlanks(line)) {
    std::string_view value;
    uint32_t n = 0;
    if (line.substr(0, kCustomCodeTag.size()) == kCustomCodeTag) {
      if (!TakeValue(line, kCustomCodeTag, value) || !ParseNumber(value, 1, n)) return false;
      b.code = static_cast<uint8_t>(n);
      b.has_body = true;
      continue;
    }
    if (line.substr(0, kUseRangeTag.size()) == kUseRangeTag) {
      if (!TakeValue(line, kUseRangeTag, value) || !ParseNumber(value, 1, n)) return false;
      b.use_range = static_cast<uint8_t>(n);
      b.has_body = true;
      continue;
    }
    const ItemTag* item = nullptr;
    for (const ItemTag& t : kItems)
      if (line.substr(0, t.parsed.size()) == t.parsed) item = &t;
    if (item == nullptr) return false;
    b.has_body = true;
    if (item->tag == kFinish) {
      line.remove_prefix(item->parsed.size());
      b.items.push_back(kFinish);
      b.ends_finished = true;
      continue;
    }
    if (!TakeValue(line, item->parsed, value)) return false;
    b.items.push_back(item->tag);
    if (item->time) {
      uint8_t hm[2];
      if (value.size() != 4 || !ParseHexPairs(value, hm)) return false;
      b.items.insert(b.items.end(), hm, hm + 2);
    } else {
      if (!ParseNumber(value, item->width, n)) return false;
      for (uint8_t k = item->width; k-- > 0;) b.items.push_back(static_cast<uint8_t>(n >> (8 * k)));
    }
    b.ends_finished = false;
  }
  return true;
}

// Operation, custom code, L, use range, items; L counts the use range and the items. A rule
// not closed by <finish> gets one; a line holding only an operation is the operation and 0.
bool AppendBlock(Block& b, Bytes& out) {
  out.push_back(b.op);
  if (!b.has_body) {
    out.push_back(kFinish);
    return true;
  }
  if (!b.ends_finished) b.items.push_back(kFinish);
  const size_t length = 1 + b.items.size();
  if (length > 0xFF) return false;
  out.push_back(b.code);
  out.push_back(static_cast<uint8_t>(length));
  out.push_back(b.use_range);
  out.insert(out.end(), b.items.begin(), b.items.end());
  return true;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

// ---- keywords ------------------------------------------------------------------------------

struct Keyword {
  std::string_view english;
  std::string_view chinese_utf8;
  // English to Chinese only where a blank follows ("Discount " but not "DiscountRate").
  bool blank_after = false;
};
// Table order is the order of replacement.
constexpr Keyword kKeywords[] = {
    {"CustomCode", "客户代码"},      {"UseRange", "使用范围"},         {"Finish", "结束"},
    {"Discount", "折扣", true},      {"DiscountRate", "优惠金额"},     {"Roundto", "四舍五入"},
    {"MinAmount", "最低消费"},       {"MaxAmount", "最高消费"},        {"MinLimit", "最低消费限度"},
    {"BeginTime", "开始时间"},       {"EndTime", "结束时间"},          {"PerDayCount", "每天次数"},
    {"PerDayLimitCount", "每日限次"}, {"PerDayMinCount", "次数限制"},  {"Add", "增加"},
    {"Edit", "修改"},                {"DeleteAll", "删除所有"},
};
constexpr size_t kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];
// Chinese to English runs the table in order too, except that a keyword holding a shorter one
// goes first: "结束时间" (EndTime) before "结束" (Finish), "最低消费限度" before "最低消费".
constexpr size_t kToEnglishOrder[] = {0, 1, 10, 2, 3, 4, 5, 8, 6, 7, 9, 11, 12, 13, 14, 15, 16};
static_assert(sizeof kToEnglishOrder / sizeof kToEnglishOrder[0] == kKeywordCount);

struct GbkPair {
  std::string english;
  std::string chinese;
  bool blank_after = false;
};

// The keywords with their Chinese forms in GBK, made once.
const std::array<GbkPair, kKeywordCount>& KeywordPairs() {
  static const std::array<GbkPair, kKeywordCount> pairs = [] {
    std::array<GbkPair, kKeywordCount> p;
    for (size_t i = 0; i < kKeywordCount; ++i)
      p[i] = {std::string(kKeywords[i].english), platform::Utf8ToGbk(kKeywords[i].chinese_utf8),
              kKeywords[i].blank_after};
    return p;
  }();
  return pairs;
}

}  // namespace

bool RenderRules(ByteView blocks, size_t count, std::string& text) {
  size_t at = 0;
  for (size_t b = 0; b < count; ++b) {
    if (at + 3 > blocks.size()) return false;
    const uint8_t code = blocks[at];
    const size_t length = blocks[at + 1];
    const size_t end = at + 2 + length;
    if (length < 1 || end > blocks.size()) return false;
    if (b > 0) text += "\r\n";
    text += "<CustomCode " + FormatDecimal(code) + "><UseRange " + FormatDecimal(blocks[at + 2]) + ">";
    for (size_t i = at + 3; i < end;) {
      const ItemTag* item = ItemOf(blocks[i]);
      if (item == nullptr) {
        text += "<ERROR>";
        break;
      }
      if (item->tag == kFinish) {
        text.append(item->written);
        break;
      }
      if (i + 1 + item->width > end) return false;
      AppendValue(text, *item, blocks.subspan(i + 1, item->width));
      i += 1 + item->width;
    }
    at = end;
  }
  return true;
}

bool ParseRules(std::string_view text, Bytes& request) {
  request.clear();
  const std::string lower = GbkAsciiLower(text);
  request.push_back(0);
  size_t lines = 0;
  for (std::string_view line : Lines(lower)) {
    if (OnlyBlanks(line)) continue;
    Block b;
    if (!ParseLine(line, b) || !AppendBlock(b, request)) return false;
    ++lines;
  }
  if (lines > 0xFF) return false;
  request[0] = static_cast<uint8_t>(lines);
  return true;
}

std::string TranslateKeywords(std::string_view text, bool to_english) {
  const auto& pairs = KeywordPairs();
  std::string out(text);
  for (size_t k = 0; k < kKeywordCount; ++k) {
    const GbkPair& p = pairs[to_english ? kToEnglishOrder[k] : k];
    if (to_english) out = GbkReplaceAllNoCase(out, p.chinese, p.english);
    else if (p.blank_after) out = GbkReplaceAllNoCase(out, p.english + ' ', p.chinese + ' ');
    else out = GbkReplaceAllNoCase(out, p.english, p.chinese);
  }
  return out;
}

}  // namespace qv::protocol::rules
