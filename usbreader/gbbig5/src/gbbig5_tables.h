// The four conversion tables (generated at build time) and the code <-> slot arithmetic that
// both the generator and the conversions use.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv::gbbig5_tables {

// Character tables: one entry per UTF-16 unit from U+4E00 to U+9FA5.
inline constexpr char16_t kFirstHan = 0x4E00;
inline constexpr char16_t kLastHan = 0x9FA5;
inline constexpr size_t kHanCount = kLastHan - kFirstHan + 1;  // 20,902

// Code tables: GBK rows 0xA1..0xF7 of 94 codes (trail 0xA1..0xFE); Big5 rows 0xA1..0xFE of 157
// codes (trail 0x40..0x7E, then 0xA1..0xFE).
inline constexpr size_t kGBOrderCount = 87 * 94;      // 8,178
inline constexpr size_t kBig5OrderCount = 94 * 157;   // 14,758
inline constexpr uint16_t kNoCounterpart = 0x2020;    // two blanks

extern const char16_t kTraditional[kHanCount];  // traditional form of each character
extern const char16_t kSimplified[kHanCount];   // simplified form of each character
extern const uint16_t kGBOrder[kGBOrderCount];      // Big5 code of each GBK slot
extern const uint16_t kBig5Order[kBig5OrderCount];  // GBK code of each Big5 slot

// Slot of a GBK code in kGBOrder, or -1 when the code has none.
constexpr int GBSlot(uint16_t code) {
  int hi = code >> 8, lo = code & 0xFF;
  if (hi < 0xA1 || hi > 0xF7 || lo < 0xA1 || lo > 0xFE) return -1;
  return (hi - 0xA1) * 94 + (lo - 0xA1);
}

// Slot of a Big5 code in kBig5Order, or -1 when the code has none.
constexpr int Big5Slot(uint16_t code) {
  int hi = code >> 8, lo = code & 0xFF;
  if (hi < 0xA1 || hi > 0xFE) return -1;
  if (lo >= 0x40 && lo <= 0x7E) return (hi - 0xA1) * 157 + (lo - 0x40);
  if (lo >= 0xA1 && lo <= 0xFE) return (hi - 0xA1) * 157 + 63 + (lo - 0xA1);
  return -1;
}

constexpr uint16_t GBCodeAt(size_t slot) {
  return static_cast<uint16_t>((0xA1 + slot / 94) << 8 | (0xA1 + slot % 94));
}

constexpr uint16_t Big5CodeAt(size_t slot) {
  size_t col = slot % 157;
  size_t lo = col < 63 ? 0x40 + col : 0xA1 + (col - 63);
  return static_cast<uint16_t>((0xA1 + slot / 157) << 8 | lo);
}

static_assert(GBSlot(0xF7FE) == kGBOrderCount - 1 && GBCodeAt(kGBOrderCount - 1) == 0xF7FE);
static_assert(Big5Slot(0xFEFE) == kBig5OrderCount - 1 && Big5CodeAt(kBig5OrderCount - 1) == 0xFEFE);
static_assert(Big5Slot(0xA17E) == 62 && Big5Slot(0xA1A1) == 63 && Big5CodeAt(63) == 0xA1A1);

}  // namespace qv::gbbig5_tables
