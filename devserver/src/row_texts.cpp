/*
 * Reads numbers, rows and fields out of the controls' texts and stores 32-bit values as bytes,
 * keeping no state between calls.
 */
#include "row_texts.h"

namespace qv::devserver {

std::optional<int32_t> NumberIn(const QString& text, int32_t low, int32_t high) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  if (!ok || value < low || value > high) return std::nullopt;
  return static_cast<int32_t>(value);
}

QStringList RowsOf(const QString& text) {
  QString lines = text;
  // The pair goes first; otherwise CR LF would end two rows.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList rows = lines.split(QLatin1Char('\n'));
  if (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
  return rows;
}

QStringList FieldsOf(const QString& row) {
  QStringList fields = row.split(QLatin1Char(','));
  // Drops one field only: "1,2,," gives "1", "2" and an empty field.
  if (row.endsWith(QLatin1Char(','))) fields.removeLast();
  return fields;
}

void PutLe32(uint8_t* at, int32_t value) {
  // Unsigned shifts keep the bit pattern: -2 is stored as FE FF FF FF.
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t Le32(const uint8_t* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace qv::devserver
