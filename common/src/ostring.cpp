/*
 * Turns bytes and bit texts into other forms and cuts lists of texts into items. The functions
 * share no state and work only on their arguments. Lengths are checked or clipped against the
 * input before it is read, and each function has its own answer for input that is too short:
 * false, -1, padding or a dropped record.
 */
#include "common/ostring.h"

#include <algorithm>
#include <cstring>

#include "common/hex.h"

namespace qv {

std::string OString::BytesToHex(const void* bytes, size_t count) {
  std::string out;
  out.reserve(count * 3);
  auto p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    AppendHex2(out, p == nullptr ? 0 : p[i]);
    out.push_back(' ');
  }
  return out;
}

bool OString::CompareBytes(ByteView a, ByteView b, size_t count) {
  if (a.size() < count || b.size() < count) return false;
  return std::equal(a.begin(), a.begin() + static_cast<ptrdiff_t>(count), b.begin());
}

// Characters other than '1' count as zero. "110" gives 6, or 3 when the first character is bit 0.
// Positions from 32 on wrap round to bit 0.
uint32_t OString::BitTextToInt(std::string_view text, bool first_is_bit0) {
  uint32_t mask = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (text[i] != '1') continue;
    const size_t bit = first_is_bit0 ? i : n - 1 - i;
    mask |= uint32_t{1} << (bit % 32);
  }
  return mask;
}

// Stricter than BitTextToInt: a field past the end or a character other than '0' and '1' gives -1.
// From "0110", start 1 and count 3 select "110", which is 6 with msb_first and 3 without.
int32_t OString::BitFieldFromText(std::string_view text, int count, bool msb_first, int start) {
  if (count < 0 || count > 32 || start < 0) return -1;
  if (static_cast<size_t>(start) + static_cast<size_t>(count) > text.size()) return -1;
  uint32_t mask = 0;
  for (int i = 0; i < count; ++i) {
    const char c = text[static_cast<size_t>(start + i)];
    if (c != '0' && c != '1') return -1;
    if (c == '1') mask |= uint32_t{1} << (msb_first ? count - 1 - i : i);
  }
  return static_cast<int32_t>(mask);
}

// A count of 0 means the whole text and a negative one gives an empty result. A count beyond the
// text pads with NULs: "a-b" with count 5 and '+' for '-' gives "a+b" plus two NULs, and returns
// 1.
int OString::ReplaceChar(std::string_view text, char ch, int count, std::string& out, char replacement) {
  out.clear();
  const size_t size = count == 0 ? text.size() : count > 0 ? static_cast<size_t>(count) : 0;
  if (size == 0) return 0;
  out.assign(size, '\0');
  const size_t copied = std::min(size, text.size());
  int replaced = 0;
  for (size_t i = 0; i < copied; ++i) {
    if (text[i] == ch) {
      out[i] = replacement;
      ++replaced;
    } else {
      out[i] = text[i];
    }
  }
  return replaced;
}

// Separators and line breaks inside quotes do not split, and the quotes stay in the item; an
// unclosed quote runs to the end of the text. Empty items are dropped, so "a,,b" gives two.
std::vector<std::string> OString::SplitText(std::string_view text, char separator) {
  std::vector<std::string> items;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    while (i < n && (text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= n) break;
    const size_t start = i;
    char quote = 0;
    for (; i < n; ++i) {
      const char c = text[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == separator || c == '\r' || c == '\n') {
        break;
      }
    }
    if (i > start) items.emplace_back(text.substr(start, i - start));
    ++i;  // past the character that ended the item
  }
  return items;
}

int OString::SplitNulStrings(ByteView bytes, std::span<SplitRecord> out) {
  std::memset(out.data(), 0, out.size_bytes());
  size_t records = 0;
  size_t pending = 0;  // characters of the current text seen so far
  for (uint8_t b : bytes) {
    if (records >= out.size()) break;
    if (b != 0) {
      // Counting goes on past kTextSize, so an overlong text is clipped but still consumed up to
      // its zero byte. A text that fills the field has no closing NUL; its extent is in length.
      if (pending < SplitRecord::kTextSize) out[records].text[pending] = static_cast<char>(b);
      ++pending;
      continue;
    }
    if (pending == 0) break;  // two zero bytes in a row end the list
    out[records].length = static_cast<int32_t>(std::min(pending, SplitRecord::kTextSize));
    ++records;
    pending = 0;
  }
  // A text cut short by the end of the input has no closing zero and is not a record; clear
  // what was copied of it so the buffer holds only whole records.
  if (records < out.size() && pending > 0) std::memset(out[records].text, 0, SplitRecord::kTextSize);
  return static_cast<int>(records);
}

}  // namespace qv
