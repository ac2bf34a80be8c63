// Whole-text conversion between GBK (simplified characters, code page 936) and Big5
// (traditional characters, code page 950).
//
// The main conversions go through the code pages with a simplified/traditional character
// table in between; where the machine lacks either code page they fall back to two direct
// code tables, which keep the text's length. The tables are built into the library.
// All functions are thread-safe and take any bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace qv {

class GB2Big5 {
 public:
  GB2Big5() = delete;

  // Code-table sizes, and the entry (two blanks) of a code without a counterpart.
  static constexpr int kGBOrderSize = 8178;
  static constexpr int kBig5OrderSize = 14758;
  static constexpr uint16_t kNoCounterpart = 0x2020;

  // GBK text to Big5 text: CP936 -> UTF-16 -> traditional characters -> CP950, each character
  // Big5 cannot hold written as '?'. Without both code pages: GBToBig5ByTable.
  static ByteText GBToBig5(std::string_view gbk);
  // Big5 text to GBK text, the mirror of GBToBig5 (simplified characters).
  static ByteText Big5ToGB(std::string_view big5);

  // Code page to UTF-16 and back (0 = the suite's ANSI code page, GBK). Bytes the code page does
  // not define read as U+FFFD; characters it cannot hold are written as `default_char`.
  // Empty for an empty input or a code page this machine does not have.
  static std::u16string AnsiToWideCP(std::string_view text, unsigned code_page);
  static ByteText WideToAnsiCP(std::u16string_view text, unsigned code_page, char default_char);

  // Every unit U+4E00..U+9FA5 replaced by its traditional (simplified) form, every other unit
  // kept; the result has the input's length.
  static std::u16string WideSimpToTrad(std::u16string_view text);
  static std::u16string WideTradToSimp(std::u16string_view text);

  // Byte-for-byte table conversion: each double-byte character that has a slot in the code
  // table becomes the slot's two bytes (two blanks when it has no counterpart); every other
  // byte, and a last byte standing alone, is copied. The result has the input's length.
  static ByteText GBToBig5ByTable(std::string_view gbk);
  static ByteText Big5ToGBByTable(std::string_view big5);

  // Double-byte tests on a code (lead byte in the high half).
  // GBK: lead byte 0xA1..0xF7 and trail byte 0xA1..0xFE, the codes the table holds.
  static bool IsGBKChar(uint16_t code);
  // Big5: lead byte 0x81..0xFE and trail byte 0x40..0x7E or 0xA1..0xFE.
  static bool IsBig5Char(uint16_t code);

  // Index of a code in the GBK (Big5) code table, or -1 when the table has no slot for it.
  static int GBOrderIndex(uint16_t code);
  static int Big5OrderIndex(uint16_t code);
};

}  // namespace qv
