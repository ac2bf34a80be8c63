// The USB device path lists: the paths of the suite's own devices among the HID devices found.
#pragma once
#include <string>
#include <vector>

namespace qv::transport {

struct UsbDevice {
  std::string path;
  std::string product;  // HID product string
};

// Each path whose product string holds "QUORVANEX" or "QVK21" (in any case), followed by
// `separator`.
std::string JoinSuiteDevicePaths(const std::vector<UsbDevice>& devices, const char* separator);

}  // namespace qv::transport
