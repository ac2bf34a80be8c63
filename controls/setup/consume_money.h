// Yuan texts of the consumption screens as whole cents, exactly (no binary floating point: 0.29
// yuan is 29 cents, 19.99 is 1999). Each screen keeps its own rule for digits below a cent:
// policy amounts are floored (-0.555 yuan -> -56), meal amounts are cut (12.315 -> 1231).
#pragma once
#include <QString>
#include <cstdint>
#include <limits>

#include "text/exact_decimal.h"

namespace qv::controls {

// The yuan text in cents; 0 for a text that is no number or whose cents do not fit 32 bits.
inline int32_t YuanToCents(const QString& yuan, text::DecimalRounding rounding) {
  const auto cents = text::ParseDecimal(yuan.toStdString(), 2, rounding);
  if (!cents || *cents < std::numeric_limits<int32_t>::min() || *cents > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(*cents);
}

// Cents as yuan with two decimals ("5.00", "-1.50").
inline QString CentsToYuan(int64_t cents) { return QString::fromStdString(text::FormatDecimalFixed(cents, 2, 2)); }

}  // namespace qv::controls
