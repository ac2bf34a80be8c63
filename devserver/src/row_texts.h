// The small text and byte helpers the rows share when they turn the controls' texts into the
// device API's blocks and back: numbers in a range, the rows and fields of a list text, and
// little-endian 32-bit values in a block.
#pragma once
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace qv::devserver {

// The size of the text buffer a row hands an export that writes a text: generous, the exports
// fill at most 1,024 bytes.
inline constexpr size_t kTextOut = 4096;

// A whole number in `text` (blanks around it allowed) when it lies in [low, high].
std::optional<int32_t> NumberIn(const QString& text, int32_t low, int32_t high);

// Whether every value fits the device field [low, high]: a value that does not fit is refused,
// never cut to the field.
inline bool AllIn(std::initializer_list<int32_t> values, int32_t low, int32_t high) {
  for (int32_t v : values)
    if (v < low || v > high) return false;
  return true;
}
inline bool AllBytes(std::initializer_list<int32_t> values) { return AllIn(values, 0, 0xFF); }

// The rows of a text the controls send: lines ended by CR LF (a lone CR or LF ends one too; a
// last line without an end counts), an empty last line dropped.
QStringList RowsOf(const QString& text);

// The fields of one row, separated by commas; a comma at the end of the row closes the last
// field and opens no empty one.
QStringList FieldsOf(const QString& row);

// A 32-bit value at `at`, least significant byte first.
void PutLe32(uint8_t* at, int32_t value);
int32_t Le32(const uint8_t* at);

}  // namespace qv::devserver
