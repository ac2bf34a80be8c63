// The reading side of the qv_xls_cells stream (xls_cells_format.h): the bytes come from another
// process that read an outside file, so every line is checked before it is believed.
#pragma once
#include <QString>
#include <QVariant>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::controls {

struct XlsCells {
  int rows = 0;
  int columns = 0;
  // Per row (from row 1), the cells up to its last filled one; date cells whose text is no valid
  // date are left empty.
  std::vector<std::vector<QVariant>> cells;
  // An error record: the program's reason word and the library's code (rows, columns and cells
  // are then empty).
  QString error_reason;
  int error_code = 0;

  bool IsError() const { return !error_reason.isEmpty(); }
};

// nullopt, with what is wrong in `problem` (when given), when the bytes are not one whole stream
// of the known version: a missing or unknown header, a line of an unknown shape or kind, a row or
// column outside the sheet or out of order, a value longer than the limit or than what is left, a
// number that does not read as one, a missing end mark or a cell count that differs from it, or
// anything after the end.
std::optional<XlsCells> ParseXlsCells(std::string_view stream, QString* problem);

}  // namespace qv::controls
