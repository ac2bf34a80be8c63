/*
 * Checks how driver events reach a host handler that must run on the thread owning the event
 * window. Deliveries from another thread are queued until the owner calls Pump, and a sender
 * blocks there until its event is handled or the window closes; deliveries from the owner run the
 * handler directly. The last test goes through the driver instead, where QVAsyncSelect ties an
 * event of a slot to a window and NotifyAsyncEvent delivers it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "old_protocol.h"
#include "oldprotocol/old_events.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

struct Seen {
  std::thread::id thread;
  uint32_t message;
  intptr_t lparam;
  std::string data;
};

TEST(OldEventWindow, HandlerRunsOnTheOwnerThreadSentBeforePosted) {
  std::vector<Seen> seen;
  OldEventWindow window([&](const OldAsyncEvent& e) -> intptr_t {
    std::string data;
    // For an event with data, wparam is read as the address of its bytes, so this yields record-1
    // only if wparam points at the event's own copy by now.
    if (!e.data.empty()) data.assign(reinterpret_cast<const char*>(e.wparam), e.data.size());
    seen.push_back({std::this_thread::get_id(), e.message, e.lparam, data});
    return static_cast<intptr_t>(e.message) + 1;
  });

  std::promise<intptr_t> sent_result;
  std::thread driver([&] {
    std::string record = "record-1";
    OldAsyncEvent posted{0x401, reinterpret_cast<uintptr_t>(record.data()), 7, {record.begin(), record.end()}};
    EXPECT_TRUE(window.Post(std::move(posted)));
    record = "overwritten";  // the driver's record changes before the host looks at it
    EXPECT_TRUE(window.Post(OldAsyncEvent{0x402, 0, 4, {}}));
    // Send blocks this thread until the owner pumps, then returns the handler's result, 0x500 + 1.
    // That is why the owner must pump before it joins.
    sent_result.set_value(window.Send(OldAsyncEvent{0x500, 0, 7, {}}));
  });
  // The sender waits until the owner pumps; the sent event is handled before the posted ones.
  while (window.Queued() < 3) std::this_thread::yield();
  EXPECT_EQ(window.Pump(), 3u);
  driver.join();
  EXPECT_EQ(sent_result.get_future().get(), 0x501);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, 0x500u);
  EXPECT_EQ(seen[1].message, 0x401u);
  EXPECT_EQ(seen[1].data, "record-1") << "a posted event carries its own copy";
  EXPECT_EQ(seen[2].message, 0x402u);
  EXPECT_EQ(seen[2].lparam, 4);
  for (const auto& s : seen) EXPECT_EQ(s.thread, std::this_thread::get_id());
}

TEST(OldEventWindow, OwnerThreadDeliveriesRunAtOnce) {
  int calls = 0;
  // The result shows both the call count and the event: the first call with lparam 5 gives 1 * 10
  // + 5 = 15.
  OldEventWindow window([&](const OldAsyncEvent& e) -> intptr_t { return ++calls * 10 + e.lparam; });
  EXPECT_EQ(window.Send(OldAsyncEvent{1, 0, 5, {}}), 15);
  EXPECT_TRUE(window.Post(OldAsyncEvent{1, 0, 6, {}}));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(window.Pump(), 0u);
}

TEST(OldEventWindow, ClosingReleasesAWaitingSender) {
  OldEventWindow window([](const OldAsyncEvent&) -> intptr_t { return 99; });
  std::atomic<bool> queued{false};
  auto sender = std::async(std::launch::async, [&] {
    queued = true;
    return window.Send(OldAsyncEvent{1, 0, 7, {}});
  });
  while (!queued) std::this_thread::yield();
  // The flag is set just before Send is called, so this pause gives the sender time to start
  // waiting.
  std::this_thread::sleep_for(20ms);
  window.Close();  // the owner goes away without pumping
  EXPECT_EQ(sender.get(), 0);
  EXPECT_FALSE(std::async(std::launch::async, [&] { return window.Post(OldAsyncEvent{}); }).get());
}

// The handler sees the event number as lparam. With true as the last argument NotifyAsyncEvent
// returns the handler's 42, with false just 1; this thread owns the window, so both reach the
// handler without a pump. Events or slots with no registration give 0.
TEST(OldDriverEvents, SelectAndNotify) {
  ComPtr<OldQVProtocol> driver(new GuardedOldQVProtocol());
  std::vector<intptr_t> lparams;
  OldEventWindow window([&](const OldAsyncEvent& e) -> intptr_t {
    lparams.push_back(e.lparam);
    return 42;
  });
  EXPECT_FALSE(driver->QVAsyncSelect(0, &window, 0x400, 4)) << "no link";
  EXPECT_FALSE(driver->QVAsyncSelect(-1, &window, 0x400, 4));
  EXPECT_FALSE(driver->QVAsyncSelect(25, &window, 0x400, 16)) << "events are 0..15";
  ASSERT_TRUE(driver->QVAsyncSelect(25, &window, 0x400, 7));  // an unknown handle uses slot 0
  EXPECT_EQ(driver->NotifyAsyncEvent(0, 7, 0, true), 42);
  EXPECT_EQ(driver->NotifyAsyncEvent(0, 7, 0, false), 1);
  EXPECT_EQ(driver->NotifyAsyncEvent(0, 6, 0, true), 0) << "an event never registered";
  EXPECT_EQ(driver->NotifyAsyncEvent(0, 16, 0, true), 0);
  EXPECT_EQ(driver->NotifyAsyncEvent(11, 7, 0, true), 0);
  EXPECT_EQ(lparams, (std::vector<intptr_t>{7, 7}));
  // Selecting the same event again replaces its window. The value -1 is no real object, so the
  // driver must recognise it and never call through it.
  ASSERT_TRUE(driver->QVAsyncSelect(25, reinterpret_cast<IOldEventSink*>(intptr_t{-1}), 0x400, 7));
  EXPECT_EQ(driver->NotifyAsyncEvent(0, 7, 0, true), 0) << "a window of -1 gets nothing";
}

}  // namespace
}  // namespace qv
