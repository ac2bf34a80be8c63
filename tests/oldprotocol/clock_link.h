// A driver bound to the simulated old-protocol clock, with the device class of the clock set
// as an identification would leave it.
#pragma once
#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "old_link_fixture.h"
#include "sim/ascii/old_clock.h"

namespace qv::testing {

using ClockLink = BasicOldLink<sim::ascii::OldClock>;

// Gives the slot a cached identification of the class (and model, READER when given).
inline void Identify(ClockLink& link, int32_t device_class, int32_t model = 0, int32_t reader = 0) {
  TOldSessionSlot& slot = link.driver->Slot(link.slot());
  slot.device_class = device_class;
  slot.model = model;
  slot.reader = reader;
  slot.identity_cached = 1;
}

inline std::vector<std::string> Texts(const sim::ascii::Device& device) {
  std::vector<std::string> texts;
  for (const auto& c : device.commands()) texts.push_back(c.text);
  return texts;
}

// One operation on a link whose clock is of a class: the command texts the clock received
// (empty: nothing sent) and the result.
using Operation = std::function<bool(OldQVProtocol&, OldHandle)>;

struct CommandCase {
  const char* name;
  int32_t device_class;
  Operation call;
  std::vector<std::string> commands;  // what the clock receives, in order
  bool result;
};

// Commands written without waiting for a reply reach the device a moment later.
inline void WaitForCommands(const sim::ascii::Device& device, size_t count) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (device.commands().size() < count && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Runs each case on a fresh link and checks the command texts, the bytes on the line (the
// terminator and, with the link's check byte, the XOR) and the result.
inline void RunCommandCases(const std::vector<CommandCase>& cases, Wire wire = Wire::kUdp) {
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockLink link(wire);
    ASSERT_TRUE(link.ready());
    Identify(link, c.device_class);
    EXPECT_EQ(c.call(*link.driver.get(), link.handle), c.result);
    WaitForCommands(link.device, c.commands.size());
    EXPECT_EQ(Texts(link.device), c.commands);
    if (!c.commands.empty()) {
      const bool verify = link.driver->Slot(link.slot()).command_verify != 0;
      EXPECT_TRUE(EndsWith(link.received(), OnWire(c.commands.back(), verify)));
    } else {
      EXPECT_TRUE(link.received().empty());
    }
  }
}

}  // namespace qv::testing
