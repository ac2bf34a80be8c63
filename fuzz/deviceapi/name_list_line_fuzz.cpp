// Name-list lines come from hosts: parsing one fills fixed-width fields (ASan catches a text that
// runs past its field), and the line built again from the entry parses too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "name_list_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  TNameListEntry entry;
  std::memset(&entry, 0, sizeof entry);
  qv::deviceapi::ParseNameListString(line, entry);
  if (entry.Field82Text[0] != 0 || entry.DevId != 0) __builtin_trap();  // no pair reaches them
  TNameListEntry again;
  std::memset(&again, 0, sizeof again);
  qv::deviceapi::ParseNameListString(qv::deviceapi::BuildNameListString(entry), again);
  return 0;
}
