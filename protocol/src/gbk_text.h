// Character-aware work on GBK byte texts. A GBK character is one byte (ASCII) or a lead byte
// 0x81..0xFE and a trail byte, and a trail byte may look like an ASCII letter or digit: case
// folding and keyword matching therefore walk whole characters and never look at a trail byte
// on its own.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qv::protocol {

// Bytes of the character that starts at `at` (1 or 2; a lead byte at the very end counts as 1).
size_t GbkCharLength(std::string_view text, size_t at);

// ASCII letters to lower case; two-byte characters are left as they are.
std::string GbkAsciiLower(std::string_view text);

// Every occurrence of `from` that starts on a character boundary, compared character by
// character with ASCII letters in either case, replaced by `to`.
std::string GbkReplaceAllNoCase(std::string_view text, std::string_view from, std::string_view to);

// The longest start of the text of at most `limit` bytes that ends on a character boundary.
std::string_view GbkPrefix(std::string_view text, size_t limit);

}  // namespace qv::protocol
