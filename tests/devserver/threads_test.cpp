// Two connections on two threads, as a control's UI thread and its font-download worker hold
// them, calling two clocks on one multi-drop line: the server runs their calls one after the
// other, so every command reaches the clock its call was for. A third connection calls the UDP
// device on another link meanwhile.
#include <atomic>
#include <thread>

#include "devserver_fixture.h"

namespace qv::devserver::testing {
namespace {

size_t ClockReads(const sim::ascii::OldClock& clock) {
  size_t n = 0;
  for (const auto& c : clock.commands()) n += c.text == "CD";
  return n;
}

TEST_F(DevServerTest, CallsOnOneLinkFromTwoThreadsNeverInterleave) {
  constexpr int kRounds = 3;
  std::atomic<int> failures{0};
  QString error;
  auto ui = Connect(error);
  auto worker = Connect(error);
  auto door = Connect(error);
  // The UI thread: a bracket around a call, as a page read does.
  std::thread ui_thread([&] {
    for (int i = 0; i < kRounds; ++i) {
      int32_t model = 0, kind = 0;
      double version = 0;
      QString text;
      if (ui->DevControl().OpenDevice(kLine1, model, version, kind, text).code() != 0) ++failures;
      if (ui->DevControl().TestConnect(kLine1).code() != 0) ++failures;
      if (ui->DevControl().CloseDevice(kLine1).code() != 0) ++failures;
    }
  });
  // The worker: calls without a bracket on the other clock of the same line.
  std::thread worker_thread([&] {
    for (int i = 0; i < kRounds; ++i)
      if (worker->DevControl().TestConnect(kLine2).code() != 0) ++failures;
  });
  std::thread door_thread([&] {
    for (int i = 0; i < 2 * kRounds; ++i)
      if (door->DevControl().TestConnect(kDoor).code() != 0) ++failures;
  });
  ui_thread.join();
  worker_thread.join();
  door_thread.join();
  EXPECT_EQ(failures, 0);
  // Each clock read its time exactly once per call made for it: no call's read went to the
  // clock another thread had called in between.
  EXPECT_EQ(ClockReads(clock1_), static_cast<size_t>(kRounds));
  EXPECT_EQ(ClockReads(clock2_), static_cast<size_t>(kRounds));
  // The line ended idle: the last call's device was sent away and nothing holds the link.
  EXPECT_EQ(LineCommands().back(), "END");
}

}  // namespace
}  // namespace qv::devserver::testing
