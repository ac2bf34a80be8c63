/*
 * Looks up values in bracketed pair lists and builds fixed-width byte records from texts. For a
 * lookup, the pairs are put on separate lines, split, and matched by key prefix. A record is a
 * number field followed by text fields; the exported forms for three and seven fields forward to
 * shared templates, and the list forms join the results of the single-record template. No state is
 * kept between calls.
 */
#include "deviceapi/list_texts.h"

#include <algorithm>

#include "common/convert.h"

namespace qv::deviceapi {
namespace {

constexpr bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when `line` begins with `prefix`, ASCII letters compared without case. The trail byte of
// a GBK character may fall in the ASCII letter range, so both bytes of a character compare
// exactly.
bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
  // This also bounds the read of line[i + 1] below, where i + 1 stays under prefix.size().
  if (line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const auto c = static_cast<unsigned char>(prefix[i]);
    if (IsGbkLead(c) && i + 1 < prefix.size()) {
      if (line[i] != prefix[i] || line[i + 1] != prefix[i + 1]) return false;
      ++i;
      continue;
    }
    if (AsciiLower(line[i]) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

// The pair separator "],[" becomes a line break, so every line holds one pair.
std::string PairsAsLines(std::string_view list) {
  std::string text;
  text.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    // Near the end compare sees fewer than three characters and cannot match, so the tail is
    // copied. "[a]=[1],[b]=[2]" gives the lines "[a]=[1" and "b]=[2]".
    if (list.compare(i, 3, "],[") == 0) {
      text += "\r\n";
      i += 2;
    } else {
      text.push_back(list[i]);
    }
  }
  return text;
}

template <size_t N>
Result BuildFixedRecord(const std::array<size_t, N>& widths, const std::array<std::string_view, N>& texts,
                        Bytes& record) {
  record.clear();
  Bytes number;
  if (!Convert::DecStrToBytes(texts[0], number)) return kCardNumberError;
  // A negative number gives the low byte of its two's complement: a different card.
  if (!texts[0].empty() && texts[0].front() == '-' && std::any_of(texts[0].begin() + 1, texts[0].end(),
                                                                  [](char c) { return c != '0'; }))
    return kCardNumberError;
  // Must precede the copy below, where widths[0] - number.size() would wrap for a longer number.
  if (number.size() > widths[0]) return kCardNumberError;
  size_t total = 0;
  for (size_t w : widths) total += w;
  record.assign(total, 0);
  // The number is right-aligned: two bytes in a width of 4 land at offsets 2 and 3.
  std::copy(number.begin(), number.end(), record.begin() + static_cast<ptrdiff_t>(widths[0] - number.size()));
  size_t at = widths[0];
  for (size_t i = 1; i < N; ++i) {
    // Texts are left-aligned and cut by bytes; a shorter one keeps the zero bytes behind it.
    const size_t n = std::min(widths[i], texts[i].size());
    std::copy_n(texts[i].begin(), n, record.begin() + static_cast<ptrdiff_t>(at));
    at += widths[i];
  }
  return kOk;
}

template <size_t N>
Result BuildFixedRecords(const std::array<size_t, N>& widths, const std::array<LineList, N>& lists,
                         Bytes& records) {
  records.clear();
  const size_t count = lists[0].size();
  for (size_t f = 1; f < N; ++f) {
    // An empty list leaves its field zero in each record, and surplus lines are ignored, but a
    // shorter list would be read past its end.
    if (widths[f] > 0 && !lists[f].empty() && lists[f].size() < count) return kBadParameter;
  }
  Bytes all;
  Bytes record;
  for (size_t i = 0; i < count; ++i) {
    std::array<std::string_view, N> texts{};
    texts[0] = lists[0][i];
    for (size_t f = 1; f < N; ++f) {
      if (widths[f] > 0 && !lists[f].empty()) texts[f] = lists[f][i];
    }
    if (const Result r = BuildFixedRecord(widths, texts, record); r != kOk) return r;
    all.insert(all.end(), record.begin(), record.end());
  }
  // Assigned only once every record is built, so a failure midway leaves `records` empty.
  records = std::move(all);
  return kOk;
}

}  // namespace

bool ParseLineValue(std::string_view list, std::string_view key, std::span<char, kLineValueSize> out) {
  std::fill(out.begin(), out.end(), '\0');
  std::vector<std::string> lines = TextToLines(PairsAsLines(list));
  if (lines.empty()) return false;
  // Splitting removed the inner brackets; the outermost two go here, so that every line starts
  // with its key.
  if (!lines.front().empty() && lines.front().front() == '[') lines.front().erase(0, 1);
  if (!lines.back().empty() && lines.back().back() == ']') lines.back().pop_back();

  const std::string prefix = std::string(key.substr(0, kLineKeyLimit)) + "]";
  const std::string* found = nullptr;
  for (const auto& line : lines) {
    // There is no break, so the last matching line wins. `found` points into `lines`, which must
    // not change from here on.
    if (StartsWithNoCase(line, prefix)) found = &line;
  }
  if (found == nullptr) return false;
  // The value follows the key, "]", "=" and "[".
  const std::string_view value = std::string_view(*found).substr(std::min(found->size(), prefix.size() + 2));
  // One byte is held back so that the fill above leaves a closing NUL.
  std::copy_n(value.begin(), std::min(value.size(), kLineValueSize - 1), out.begin());
  return true;
}

std::vector<std::string> TextToLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // Empty lines between breaks are kept, but a closing break adds none: "a\r\n\r\nb\r\n" gives
    // "a", "" and "b".
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

Result BuildFixedRecord3(const Widths3& widths, const Texts3& texts, Bytes& record) {
  return BuildFixedRecord(widths, texts, record);
}

Result BuildFixedRecord7(const Widths7& widths, const Texts7& texts, Bytes& record) {
  return BuildFixedRecord(widths, texts, record);
}

Result BuildFixedRecords3(const Widths3& widths, const std::array<LineList, 3>& lists, Bytes& records) {
  return BuildFixedRecords(widths, lists, records);
}

Result BuildFixedRecords7(const Widths7& widths, const std::array<LineList, 7>& lists, Bytes& records) {
  return BuildFixedRecords(widths, lists, records);
}

}  // namespace qv::deviceapi
