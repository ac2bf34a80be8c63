// The link and session exports and the device controller over the simulated devices.
#include <algorithm>

#include "device_api_fixture.h"

namespace qv::testing {
namespace {

using deviceapi::Controllers;

TEST_F(DeviceApiTest, SerialLineClockIsCalledAndIdentified) {
  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_NE(h, 0);
  EXPECT_EQ(CallClock(h, 2), 1);
  for (auto& t : LineCommands()) { for (unsigned char ch : t) std::printf("%02x ", ch); std::printf("| %zu\n", t.size()); }
  for (auto& b : line_carrier_->received()) { for (unsigned char ch : b) std::printf("%02x ", ch); std::printf("\n"); }
}

}  // namespace
}  // namespace qv::testing
