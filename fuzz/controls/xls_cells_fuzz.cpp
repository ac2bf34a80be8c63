// The cell stream comes from the workbook-reading program, which read a user's file: whatever
// its bytes, the parser either refuses them with a reason or gives a sheet within the format's
// limits whose every cell lies inside the sheet, or an error record and nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "manage/xls_cells_format.h"
#include "manage/xls_cells_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::controls;
  QString problem;
  const std::optional<XlsCells> sheet =
      ParseXlsCells(std::string_view(reinterpret_cast<const char*>(data), size), &problem);
  if (!sheet) {
    if (problem.isEmpty()) __builtin_trap();
    return 0;
  }
  if (sheet->IsError()) {
    if (sheet->rows != 0 || sheet->columns != 0 || !sheet->cells.empty()) __builtin_trap();
    return 0;
  }
  if (sheet->rows < 0 || sheet->columns < 0 || static_cast<unsigned>(sheet->rows) > xls_cells::kMaxRows ||
      static_cast<unsigned>(sheet->columns) > xls_cells::kMaxColumns)
    __builtin_trap();
  if (sheet->cells.size() != static_cast<size_t>(sheet->rows)) __builtin_trap();
  for (const std::vector<QVariant>& line : sheet->cells) {
    if (line.size() > static_cast<size_t>(sheet->columns)) __builtin_trap();
    if (!line.empty() && !line.back().isValid()) __builtin_trap();
  }
  return 0;
}
