// options.ini lies in the preset folder for anyone to edit: whatever its bytes, the [TimeString]
// list read from it has at most one entry a line, and an entry's description holds no '='.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz_file.h"
#include "setup/panel_display.h"
#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto lines = qv::text::ReadGbkLines(WriteFuzzFile("options.ini", data, size));
  if (!lines) return 0;
  const auto entries = qv::controls::TimeStringEntries(*lines);
  if (entries.size() > lines->size()) __builtin_trap();
  for (const auto& entry : entries) {
    if (entry.description.contains(QLatin1Char('='))) __builtin_trap();
  }
  return 0;
}
