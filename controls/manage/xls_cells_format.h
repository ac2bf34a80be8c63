// The cell stream qv_xls_cells writes for the workbook reader (plain C++, no Qt: the program links
// nothing but libfreexl).
//
// Version 1. Lines end in LF; numbers are decimal ASCII; a value is length-prefixed: its byte
// count, ':', the bytes (texts UTF-8), then LF.
//
//   qv-xls-cells 1                       first line, the format and its version
//   sheet <rows> <columns>               the first worksheet's declared size
//   cell <row> <column> <kind> <n>:<n bytes>
//                                        one per filled cell, rows and columns from 1, within
//                                        the sheet, in row then column order
//   end <cells>                          the end mark and the number of cell lines before it
//
// Kinds: int (a whole number stored as such), double (printed with 17 significant digits),
// text, date ("yyyy-MM-dd"), datetime ("yyyy-MM-dd hh:mm:ss"), time ("hh:mm:ss").
//
// When the workbook cannot be read the program writes, after the first line,
//   error <reason> <code>
// (reason one of notfound, memory, nosheet, password, format, toolarge; code the library's
// number) and exits with kXlsCellsErrorExit.
#pragma once
#include <cstddef>

namespace qv::controls::xls_cells {

inline constexpr const char* kMagic = "qv-xls-cells";
inline constexpr int kVersion = 1;
// A worksheet holds at most 65536 rows and 256 columns; a sheet declaring more is refused.
inline constexpr unsigned kMaxRows = 65536;
inline constexpr unsigned kMaxColumns = 256;
// A cell holds at most 32767 characters, at most 4 UTF-8 bytes each.
inline constexpr size_t kMaxValueBytes = 32767 * 4;
// The most the reader takes from the program.
inline constexpr size_t kMaxStreamBytes = size_t{256} << 20;
inline constexpr int kXlsCellsErrorExit = 2;

}  // namespace qv::controls::xls_cells
