/*
 * Folding, replacing and cutting all step through the text by GbkCharLength, so a walk begun on a
 * character boundary stays on one. Replacement tries MatchesAt at each boundary and copies one
 * whole character where it fails.
 */
#include "gbk_text.h"

#include "platform/codepage.h"

namespace qv::protocol {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when `pattern` matches the text at `at` character by character.
bool MatchesAt(std::string_view text, size_t at, std::string_view pattern) {
  size_t p = 0;
  while (p < pattern.size()) {
    if (at >= text.size()) return false;
    const size_t n = GbkCharLength(text, at);
    // Differing lengths end the match, so a lone lead byte closing the pattern does not match the
    // first half of a two-byte character.
    if (n != GbkCharLength(pattern, p) || at + n > text.size()) return false;
    if (n == 1) {
      if (AsciiLower(text[at]) != AsciiLower(pattern[p])) return false;
    } else if (text.compare(at, n, pattern, p, n) != 0) {
      return false;
    }
    at += n;
    p += n;
  }
  return true;
}

}  // namespace

size_t GbkCharLength(std::string_view text, size_t at) {
  if (at + 1 < text.size() && platform::IsDBCSLeadByteEx(platform::kCodePageGbk, static_cast<uint8_t>(text[at])))
    return 2;
  return 1;
}

std::string GbkAsciiLower(std::string_view text) {
  std::string out(text);
  // Lowering a letter leaves it ASCII, so the step taken afterwards still measures 1.
  for (size_t i = 0; i < out.size(); i += GbkCharLength(out, i))
    if (GbkCharLength(out, i) == 1) out[i] = AsciiLower(out[i]);
  return out;
}

std::string GbkReplaceAllNoCase(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match everywhere and advance by 0 bytes, so the loop would never end.
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (MatchesAt(text, i, from)) {
      out.append(to);
      i += from.size();
      continue;
    }
    const size_t n = GbkCharLength(text, i);
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string_view GbkPrefix(std::string_view text, size_t limit) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = GbkCharLength(text, i);
    // With two 2-byte characters and limit 3, i stops at 2 because 2 + 2 exceeds 3.
    if (i + n > limit) break;
    i += n;
  }
  return text.substr(0, i);
}

}  // namespace qv::protocol
