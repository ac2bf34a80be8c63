/*
 * Converts times to and from the digit texts of a clock and fits text to its display fields.
 * Widths are counted in bytes, and WholeCharacters keeps a cut from splitting a two-byte GBK
 * character. NotificationLines builds on it, after WrapText when wrapping is asked for, and
 * DisplayFieldHex uses it before centring and hex coding. No state is kept between calls.
 */
#include "oldprotocol/clock_texts.h"

#include <chrono>
#include <ctime>

#include "common/date_time.h"
#include "common/hex.h"
#include "oldprotocol/old_text_utils.h"
#include "platform/codepage.h"

namespace qv::old {
namespace {

bool IsLead(char c) { return platform::IsDBCSLeadByteEx(platform::kCodePageGbk, static_cast<uint8_t>(c)); }
bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '-'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Calendar fields are never negative.
void AppendDigits(std::string& out, int value, int digits) {
  out += FormatDecimalPadded(static_cast<uint64_t>(value), static_cast<size_t>(digits));
}

}  // namespace

// 5 March 2024, 14:07:09 gives "20240305140709"; the weekday adds a fifteenth digit.
std::optional<std::string> ClockTimeText(double value, bool with_weekday) {
  CalendarTime t;
  if (!DateTimeToCalendar(value, t)) return std::nullopt;
  std::string text;
  AppendDigits(text, t.year, 4);
  AppendDigits(text, t.month, 2);
  AppendDigits(text, t.day, 2);
  AppendDigits(text, t.hour, 2);
  AppendDigits(text, t.minute, 2);
  AppendDigits(text, t.second, 2);
  if (with_weekday) AppendDigits(text, t.weekday, 1);
  return text;
}

double HostNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm t{};
  localtime_r(&seconds, &t);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  double value = 0;
  // The tm structure counts years from 1900 and months from 0, hence the two additions.
  CalendarToDateTime({t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms)},
                     value);
  return value;
}

std::optional<double> ParseClockTime(std::string_view reply) {
  // A short reply is taken to lack its century: "240305140709" becomes "20240305140709". Fewer
  // than twelve characters still fall short of 14 and are refused, and anything after the
  // fourteenth is ignored.
  std::string full = reply.size() < 14 ? "20" : "";
  full.append(reply);
  if (full.size() < 14) return std::nullopt;
  const double value = RecordTimeToDateTime(std::string_view(full).substr(0, 14));
  if (value == 0) return std::nullopt;
  return value;
}

size_t WholeCharacters(std::string_view text, size_t width) {
  size_t at = 0;
  while (at < text.size()) {
    // A lead byte at the very end has no partner and counts as one byte.
    const size_t n = IsLead(text[at]) && at + 1 < text.size() ? 2 : 1;
    if (at + n > width) break;
    at += n;
  }
  return at;
}

std::string HexOfText(std::string_view text) {
  std::string hex;
  hex.reserve(2 * text.size());
  for (char c : text) AppendHex2(hex, static_cast<uint8_t>(c));
  return hex;
}

std::string DisplayFieldHex(std::string_view text) {
  const std::string_view fitting = text.substr(0, WholeCharacters(text, kDisplayFieldSize));
  return HexOfText(CenterText(fitting, kDisplayFieldSize));
}

std::string WrapText(std::string_view text, size_t width) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    std::string_view line = text.substr(at, end - at);
    while (line.size() > width) {
      // The last break that ends within the width, found walking whole characters.
      size_t cut = 0;
      // With width 10, "hello big world" has breaks at 5 and 9, so the cut is 10 and the space
      // stays on the first line. Stepping over both bytes of a pair keeps its second byte from
      // being tested as a break.
      for (size_t i = 0; i < width && i < line.size();) {
        if (IsLead(line[i]) && i + 1 < line.size()) {
          i += 2;
          continue;
        }
        if (IsBreak(line[i])) cut = i + 1;
        ++i;
      }
      // Without a break within the width, the rest of the line is left long.
      if (cut == 0) break;
      out.append(line.substr(0, cut));
      out += "\r\n";
      line.remove_prefix(cut);
    }
    out.append(line);
    // The line end as it stood (CR LF counts as one).
    if (end < text.size()) {
      const size_t n = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
      out.append(text.substr(end, n));
      end += n;
    }
    at = end;
  }
  return out;
}

std::vector<std::string> NotificationLines(std::string_view text, bool wrap) {
  const std::string source = wrap ? WrapText(text, kDisplayFieldSize) : std::string(text);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < source.size()) {
    size_t end = at;
    while (end < source.size() && !IsLineEnd(source[end])) ++end;
    std::string_view line = std::string_view(source).substr(at, end - at);
    while (!line.empty()) {
      // The field size must hold at least one two-byte character, or `take` could be 0 and the
      // wrapping loop would not end.
      const size_t take = WholeCharacters(line, kDisplayFieldSize);
      lines.emplace_back(line.substr(0, take));
      // Without wrapping, only the first field of each line is kept.
      if (!wrap) break;
      line.remove_prefix(take);
    }
    // Steps over one line-end byte. The LF of a CR LF then looks like an empty line, and empty
    // lines add nothing.
    at = end + 1;
  }
  return lines;
}

}  // namespace qv::old
