// qv_xls_cells <workbook.xls>: the first worksheet's filled cells as the stream described in
// xls_cells_format.h. The workbook library runs in this process of its own, so a damaged file
// that upsets it ends this program, never the one importing.
#include <freexl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "manage/xls_cells_format.h"

namespace {

namespace xc = qv::controls::xls_cells;

struct Workbook {
  const void* handle = nullptr;
  ~Workbook() {
    if (handle) freexl_close(handle);
  }
};

void Value(const char* bytes, size_t size) {
  if (size > xc::kMaxValueBytes) size = xc::kMaxValueBytes;
  std::printf("%zu:", size);
  std::fwrite(bytes, 1, size, stdout);
  std::fputc('\n', stdout);
}

int Fail(const char* reason, int code) {
  std::printf("error %s %d\n", reason, code);
  std::fflush(stdout);
  return xc::kXlsCellsErrorExit;
}

int FailWith(int code) {
  switch (code) {
    case FREEXL_FILE_NOT_FOUND: return Fail("notfound", code);
    case FREEXL_INSUFFICIENT_MEMORY: return Fail("memory", code);
    case FREEXL_BIFF_UNSELECTED_SHEET:
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX: return Fail("nosheet", code);
    default: return Fail("format", code);
  }
}

const char* TextKind(unsigned char type) {
  switch (type) {
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return "text";
    case FREEXL_CELL_DATE: return "date";
    case FREEXL_CELL_DATETIME: return "datetime";
    case FREEXL_CELL_TIME: return "time";
    default: return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%s %d\n", xc::kMagic, xc::kVersion);
  if (argc != 2) return Fail("notfound", FREEXL_NULL_ARGUMENT);

  Workbook book;
  int rc = freexl_open(argv[1], &book.handle);
  if (rc != FREEXL_OK) return FailWith(rc);
  unsigned int protection = 0;
  if (freexl_get_info(book.handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
      protection == FREEXL_BIFF_OBFUSCATED)
    return Fail("password", FREEXL_BIFF_OBFUSCATED);
  unsigned int sheets = 0;
  if (freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
    return FailWith(FREEXL_BIFF_ILLEGAL_SHEET_INDEX);
  rc = freexl_select_active_worksheet(book.handle, 0);
  if (rc != FREEXL_OK) return FailWith(rc);
  unsigned int rows = 0;
  unsigned short columns = 0;
  rc = freexl_worksheet_dimensions(book.handle, &rows, &columns);
  if (rc != FREEXL_OK) return FailWith(rc);
  if (rows > xc::kMaxRows || columns > xc::kMaxColumns) return Fail("toolarge", 0);

  std::printf("sheet %u %u\n", rows, static_cast<unsigned>(columns));
  unsigned long cells = 0;
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue cell{};
      if (freexl_get_cell_value(book.handle, r, c, &cell) != FREEXL_OK) continue;
      char number[64];
      if (cell.type == FREEXL_CELL_INT) {
        std::printf("cell %u %u int ", r + 1, c + 1u);
        Value(number, static_cast<size_t>(std::snprintf(number, sizeof number, "%d", cell.value.int_value)));
      } else if (cell.type == FREEXL_CELL_DOUBLE) {
        std::printf("cell %u %u double ", r + 1, c + 1u);
        Value(number, static_cast<size_t>(std::snprintf(number, sizeof number, "%.17g", cell.value.double_value)));
      } else if (const char* kind = TextKind(cell.type); kind && cell.value.text_value) {
        std::printf("cell %u %u %s ", r + 1, c + 1u, kind);
        Value(cell.value.text_value, std::strlen(cell.value.text_value));
      } else {
        continue;
      }
      ++cells;
    }
  }
  std::printf("end %lu\n", cells);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// The workbook library leaks on some damaged files; the memory goes with the process, and a leak
// report in a sanitizer build must not turn a finished stream into a failed run.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
