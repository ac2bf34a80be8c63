// A display screen file comes from the user's disk: whatever its bytes, the import takes four
// lines or none, and each line goes through the designer's parser as the import's next preview
// does; what the designer builds from it parses into the same line again.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz_file.h"
#include "setup/display_line.h"
#include "setup/page_display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::controls;
  static const DisplayTokenTable tokens = DisplayTokenTable::FromPreset(DisplayPreset());
  const auto screen = DisplaySheet::ReadScreenFile(WriteFuzzFile("screen.ini", data, size));
  if (!screen) return 0;
  for (const QString& line : *screen) {
    const QString built = BuildDisplayLine(ParseDisplayLine(line, tokens));
    if (BuildDisplayLine(ParseDisplayLine(built, tokens)) != built) __builtin_trap();
  }
  return 0;
}
