// The device table file is written by hand or by other programs: whatever its lines, a parse
// either takes them all or refuses them with a line inside the file and leaves the table as it
// was; a table taken is formatted into lines that parse into the same table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devserver/device_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using qv::devserver::DeviceList;
  using qv::devserver::DeviceListError;
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(data[i]);
    }
  }
  DeviceList list;
  const qv::devserver::DeviceEntry kept{7, QStringLiteral("kept"), *qv::devserver::DeviceLink::Parse("usb 1"), 1};
  if (list.Add(kept) != DeviceListError::kNone) __builtin_trap();
  int bad_line = -1;
  if (list.Parse(lines, &bad_line) != DeviceListError::kNone) {
    if (bad_line < 1 || static_cast<size_t>(bad_line) > lines.size()) __builtin_trap();
    if (list.Entries().size() != 1 || list.Entries()[0] != kept) __builtin_trap();
    return 0;
  }
  if (list.Entries().size() > DeviceList::kCapacity) __builtin_trap();
  DeviceList again;
  if (again.Parse(list.Format()) != DeviceListError::kNone || again.Entries() != list.Entries()) __builtin_trap();
  return 0;
}
