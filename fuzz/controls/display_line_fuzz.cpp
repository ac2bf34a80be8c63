// Display lines come from devices: parsing any text must end, and what it builds from the parsed
// elements must parse into elements that build the same line again.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "setup/display_line.h"

using qv::controls::BuildDisplayLine;
using qv::controls::DisplayPreset;
using qv::controls::DisplayTokenTable;
using qv::controls::ParseDisplayLine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const DisplayTokenTable tokens = DisplayTokenTable::FromPreset(DisplayPreset());
  const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString built = BuildDisplayLine(ParseDisplayLine(line, tokens));
  if (BuildDisplayLine(ParseDisplayLine(built, tokens)) != built) __builtin_trap();
  return 0;
}
