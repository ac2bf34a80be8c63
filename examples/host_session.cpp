// Host session sample: builds the clock-read request, shows it as sent (reversed) and reads
// back a reply frame as a device would send it.
#include <cstdio>

#include "common/qvframe.h"

namespace {
void Dump(const char* what, qv::ByteView b) {
  std::printf("%-14s", what);
  for (uint8_t x : b) std::printf("%02X ", x);
  std::printf("\n");
}
}  // namespace

int main() {
  const uint8_t address[] = {0x01};
  qv::Bytes request = qv::BuildFrame(0, address, 0x0101, {});
  Dump("request:", request);
  qv::Bytes wire = request;
  qv::ReverseBytes(wire);
  Dump("on the line:", wire);

  // A device's reply: year 2026 (big-endian), month, day, hour, minute, second, weekday.
  const uint8_t clock[] = {0x07, 0xEA, 12, 16, 23, 30, 5, 3};
  qv::Bytes reply = qv::BuildFrame(0, address, 0x0101, clock);
  Dump("reply:", reply);
  qv::QVFrame f;
  if (qv::ReadFrame(reply, f) != qv::FrameStatus::kOk) {
    std::printf("reply rejected\n");
    return 1;
  }
  std::printf("clock: %04d-%02d-%02d %02d:%02d:%02d weekday %d\n", qv::BE16At(f.data, 0), f.data[2], f.data[3],
              f.data[4], f.data[5], f.data[6], f.data[7]);
  return 0;
}
