// Calls on different links run at once: two threads open, call, read and close links to two
// devices over and over; the controller list's lock is held for lookups and inserts only. Calls
// on one link run one after another, each with its own reply.
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "device_api_fixture.h"
#include "sim/aeproto/clock.h"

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

// Four threads share one handle, two reading the clock and two the record format: every call
// succeeds with its own command's data (none gets the other command's reply), and the device
// hears every request once.
TEST_F(DeviceApiTest, ThreadsOnOneHandleEachGetTheirOwnReply) {
  devices_[0].With<sim::ae::ClockStore>([](sim::ae::ClockStore& c) {
    c.frozen = true;
    c.Set(sim::ae::ClockSeconds(2026, 5, 17, 8, 30, 15));
  });
  devices_[0].Handle(0x0402, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> {
    return Bytes{0x18, 0x8A, 0x01};  // record length 24, a two-byte format
  });
  const int32_t h = OpenDevice(0);
  ASSERT_NE(h, 0);
  ASSERT_EQ(CallClock(h, 1), 1);
  devices_[0].ClearRequests();
  // 2026-05-17 08:30:15 as a host date-time value.
  const double may17 = 46159.0 + (8 * 3600 + 30 * 60 + 15) / 86400.0;

  constexpr int kCalls = 40;
  std::atomic<int> clock_failures{0}, format_failures{0};
  auto clock_reader = [&] {
    for (int i = 0; i < kCalls; ++i) {
      double when = 0;
      if (ReadClockTime(h, &when) != 1 || std::abs(when - may17) > 1e-6) ++clock_failures;
    }
  };
  auto format_reader = [&] {
    for (int i = 0; i < kCalls; ++i) {
      char text[1024];  // the format text buffer the export fills
      int32_t length = 0;
      std::memset(text, 'x', sizeof text);
      if (ReadRecordFmt(h, text, &length) != 0 || std::string(text) != "8a 01 00 " || length != 24) ++format_failures;
    }
  };
  std::thread threads[] = {std::thread(clock_reader), std::thread(format_reader), std::thread(clock_reader),
                           std::thread(format_reader)};
  for (auto& t : threads) t.join();
  EXPECT_EQ(clock_failures, 0);
  EXPECT_EQ(format_failures, 0);
  EXPECT_EQ(Requests(0, 0x0101), 2u * kCalls);
  EXPECT_EQ(Requests(0, 0x0402), 2u * kCalls);
  EXPECT_EQ(ClosePortHandle(h), 1);
}

}  // namespace
}  // namespace qv::testing
