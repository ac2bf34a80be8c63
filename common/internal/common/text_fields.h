// Texts in fixed-width record fields and texts of several lines, as records and hosts hand them
// over: a field's text ends at its first NUL or at its width, whichever comes first.
#pragma once
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace qv {

// Text of a fixed-width field: up to its first NUL, never past its width.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Puts `text` into a fixed-width field, zeroing the rest; a text that fills the field keeps no
// NUL, a longer one is cut at the width.
template <size_t N>
void PutFieldText(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  if (!text.empty()) std::memcpy(field, text.data(), std::min(N, text.size()));
}

// As PutFieldText, but a text longer than the field is never cut: false, and the field is left
// as it was.
template <size_t N>
bool PutWholeFieldText(char (&field)[N], std::string_view text) {
  if (text.size() > N) return false;
  PutFieldText(field, text);
  return true;
}

// The lines of a text broken at CR, LF or CR LF. A break at the very end does not open another
// line; an empty text has no lines.
inline std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == text.npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

}  // namespace qv
