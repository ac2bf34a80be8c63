/*
 * Converts whole texts between GBK and Big5 by one of two routes, chosen on each call. With both
 * code pages present, the text is decoded to UTF-16, its Han units are swapped through a character
 * table, and the result is encoded in the other code page. Otherwise MapByTable scans the bytes
 * and swaps double-byte codes through a slot table. The tables are constant and nothing is kept
 * between calls.
 */
#include "gbbig5/gb2big5.h"

#include "gbbig5_tables.h"
#include "platform/codepage.h"

namespace qv {
namespace {

namespace tables = gbbig5_tables;
using platform::kCodePageBig5;
using platform::kCodePageGbk;

// MapByTable checks slots against the header's sizes but reads arrays sized by the tables header,
// so the two must stay equal.
static_assert(GB2Big5::kGBOrderSize == tables::kGBOrderCount);
static_assert(GB2Big5::kBig5OrderSize == tables::kBig5OrderCount);
static_assert(GB2Big5::kNoCounterpart == tables::kNoCounterpart);

// Either direction decodes with one page and encodes with the other, so one page alone is not
// enough.
bool BothCodePagesInstalled() {
  return platform::IsValidCodePage(kCodePageGbk) && platform::IsValidCodePage(kCodePageBig5);
}

std::u16string MapHan(std::u16string_view text, const char16_t* table) {
  std::u16string out(text);
  for (char16_t& unit : out) {
    // The table starts at U+4E00, so U+4E01 reads entry 1; the range test keeps surrogates and
    // punctuation from indexing outside it.
    if (unit >= tables::kFirstHan && unit <= tables::kLastHan) unit = table[unit - tables::kFirstHan];
  }
  return out;
}

// Walks the input a byte at a time; a double-byte character with a slot in the table is
// replaced by the slot's code, everything else is copied, so the length never changes.
ByteText MapByTable(std::string_view in, bool (*is_char)(uint16_t), int (*slot_of)(uint16_t),
                    const uint16_t* table, int table_size) {
  ByteText out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    if (i + 1 < in.size()) {
      // The casts to uint8_t come first because a signed char above 0x7F would spread its sign
      // bits over the code.
      uint16_t code = static_cast<uint16_t>(static_cast<uint8_t>(in[i]) << 8 | static_cast<uint8_t>(in[i + 1]));
      // GBK 0xB0A1, for example, gives slot (0xB0 - 0xA1) * 94 + 0 = 1410.
      int slot = is_char(code) ? slot_of(code) : -1;
      if (slot >= 0 && slot < table_size) {
        out.push_back(static_cast<char>(table[slot] >> 8));
        out.push_back(static_cast<char>(table[slot] & 0xFF));
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
    ++i;
  }
  return out;
}

}  // namespace

ByteText GB2Big5::GBToBig5(std::string_view gbk) {
  if (!BothCodePagesInstalled()) return GBToBig5ByTable(gbk);
  return WideToAnsiCP(WideSimpToTrad(AnsiToWideCP(gbk, kCodePageGbk)), kCodePageBig5, '?');
}

ByteText GB2Big5::Big5ToGB(std::string_view big5) {
  if (!BothCodePagesInstalled()) return Big5ToGBByTable(big5);
  return WideToAnsiCP(WideTradToSimp(AnsiToWideCP(big5, kCodePageBig5)), kCodePageGbk, '?');
}

std::u16string GB2Big5::AnsiToWideCP(std::string_view text, unsigned code_page) {
  return platform::MultiByteToWide(code_page, text);
}

ByteText GB2Big5::WideToAnsiCP(std::u16string_view text, unsigned code_page, char default_char) {
  return platform::WideToMultiByte(code_page, text, default_char);
}

std::u16string GB2Big5::WideSimpToTrad(std::u16string_view text) { return MapHan(text, tables::kTraditional); }

std::u16string GB2Big5::WideTradToSimp(std::u16string_view text) { return MapHan(text, tables::kSimplified); }

ByteText GB2Big5::GBToBig5ByTable(std::string_view gbk) {
  return MapByTable(gbk, IsGBKChar, GBOrderIndex, tables::kGBOrder, kGBOrderSize);
}

ByteText GB2Big5::Big5ToGBByTable(std::string_view big5) {
  return MapByTable(big5, IsBig5Char, Big5OrderIndex, tables::kBig5Order, kBig5OrderSize);
}

bool GB2Big5::IsGBKChar(uint16_t code) {
  // The table's rows run to lead byte 0xF7, so that row counts as double-byte too; stopping
  // below 0xF700 would split its characters and pair their trail bytes with what follows.
  uint8_t lo = code & 0xFF;
  return platform::IsDBCSLeadByteEx(kCodePageGbk, code >> 8) && code > 0xA0FF && code < 0xF800 && lo > 0xA0 &&
         lo != 0xFF;
}

bool GB2Big5::IsBig5Char(uint16_t code) {
  uint8_t lo = code & 0xFF;
  // Lead bytes 0x81..0xA0 pass here but have no slot: 0x8140 gets -1 from Big5OrderIndex, and
  // MapByTable then copies its lead byte unchanged.
  return platform::IsDBCSLeadByteEx(kCodePageBig5, code >> 8) && code > 0x80FF && code < 0xFF00 &&
         ((lo >= 0x40 && lo <= 0x7E) || (lo > 0xA0 && lo != 0xFF));
}

int GB2Big5::GBOrderIndex(uint16_t code) { return tables::GBSlot(code); }

int GB2Big5::Big5OrderIndex(uint16_t code) { return tables::Big5Slot(code); }

}  // namespace qv
