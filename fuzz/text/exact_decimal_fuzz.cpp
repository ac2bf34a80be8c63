// Decimal texts come from edits, files and imports: any bytes must parse or be refused, and what
// parses must agree with its own formatting and shifting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/exact_decimal.h"

using qv::text::DecimalRounding;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int places = data[0] % 20;  // 19 is out of range
  const int shift = static_cast<int>(data[0] % 140) - 70;  // beyond the shift bound at both ends
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const auto cut = qv::text::ParseDecimal(text, places, DecimalRounding::kCut);
  const auto floor = qv::text::ParseDecimal(text, places, DecimalRounding::kFloor);
  if (floor && !cut) __builtin_trap();
  if (cut && floor && (*floor > *cut || *cut - *floor > 1)) __builtin_trap();
  if (cut) {
    if (qv::text::ParseDecimal(qv::text::FormatDecimal(*cut, places), places) != cut) __builtin_trap();
    if (qv::text::ParseDecimal(qv::text::FormatDecimalFixed(*cut, places, places), places) != cut) __builtin_trap();
    (void)qv::text::FormatDecimalFixed(*cut, places, places / 2);
    const auto scaled = qv::text::ShiftDecimal(text, places);
    if (!scaled || qv::text::ParseDecimal(*scaled, 0) != cut) __builtin_trap();
  }

  const auto shifted = qv::text::ShiftDecimal(text, shift);
  if (shifted) {
    const auto back = qv::text::ShiftDecimal(*shifted, -shift);
    if (!back || back != qv::text::ShiftDecimal(text, 0)) __builtin_trap();
  }
  return 0;
}
