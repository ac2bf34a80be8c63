// Calls on different links run at once: two threads open, call, read and close links to two
// devices over and over; the controller list's lock is held for lookups and inserts only.
#include <thread>

#include "device_api_fixture.h"

namespace qv::testing {
namespace {

TEST_F(DeviceApiTest, TwoThreadsOpenAndCloseDifferentLinksAtOnce) {
  std::atomic<int> failures{0};
  auto session = [&](size_t device) {
    for (int i = 0; i < 20; ++i) {
      const int32_t h = OpenDevice(device);
      double when = 0;
      if (h == 0 || CallClock(h, 1) != 1 || ReadClockTime(h, &when) != 1 || ClosePortHandle(h) != 1) ++failures;
    }
  };
  std::thread a(session, 0), b(session, 1);
  a.join();
  b.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(deviceapi::Controllers().size(), 0u);
  EXPECT_EQ(Requests(0, 0x0101), 20u);
  EXPECT_EQ(Requests(1, 0x0101), 20u);
}

}  // namespace
}  // namespace qv::testing
