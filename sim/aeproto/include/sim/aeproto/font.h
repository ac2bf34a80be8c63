// The simulated device's font area (group 0x07): character bitmaps by GBK code, the font
// parameters, font pages, and 256-byte blocks it serves on the bitmap read code.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct FontStore {
  std::map<uint16_t, std::array<uint8_t, 32>> bitmaps;  // unknown characters read as blank
  std::map<uint16_t, Bytes> blocks;                     // block number -> 256 bytes
  uint8_t param = 0;
  uint32_t value2 = 0;
  uint32_t value3 = 0;
  struct Page {
    uint8_t kind = 0;
    Bytes data;
  };
  std::map<uint32_t, Page> pages;
  std::vector<uint32_t> page_order;  // page numbers in the order they were written
  // Status the next parameter or page write reports (0 = success); a page whose sum byte is
  // wrong is refused with kBadSum.
  uint8_t write_status = 0;
  // The next this many page writes are refused with kBadSum (after write_status is used).
  size_t failing_writes = 0;
  static constexpr uint8_t kBadSum = 0x01;
};

void InstallFontFamily(Device& device);

}  // namespace qv::sim::ae
