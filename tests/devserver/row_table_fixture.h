// The device server's rows in a table test, over DevServerTest's devices: the current-protocol
// device on loopback UDP (Dev_id 1) and the old-protocol clock at address 1 of the
// pseudo-terminal line (Dev_id 2), both held open by an OpenDevice bracket; Dev_id 99 is in no
// table.
// A case names the call, the code the current-protocol device gives and the requests it hears
// ("command" or "command: data"), a look at the outputs, and the codes for the old-protocol clock
// and the unknown Dev_id.
#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/device_server.h"
#include "devserver_fixture.h"

namespace qv::devserver::testing {

inline constexpr int32_t kCurrentDevice = 1;  // DevServerTest::kDoor
inline constexpr int32_t kOldClock = 2;       // DevServerTest::kLine1
inline constexpr int32_t kNoSuchDevice = 99;  // DevServerTest::kUnknown

// What a case's call leaves in the caller's variables.
struct Outs {
  int32_t v[8] = {};
  QString text;
};

template <class Interface>
struct RowCase {
  const char* name;
  controls::CallResult (*call)(Interface&, int32_t dev_id, Outs&);
  int32_t current;                       // code on the current-protocol device
  std::vector<std::string> heard = {};   // its requests
  void (*check)(const Outs&) = nullptr;  // a look at the outputs of the current device's call
  int32_t old = kNotMapped;              // code on the old-protocol clock
  int32_t unknown = kUnknownDevice;      // code for a Dev_id in no table
  bool commands_only = false;            // `heard` names the commands without their data
};

// DevServerTest's devices: its door is the current-protocol device, its first line clock the
// old-protocol one.
class RowTableTest : public DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    if (HasFatalFailure()) return;
    // The rows run inside a bracket, as the setup control's pages do: the link is opened and the
    // device called once, so each case hears its own requests only.
    for (int32_t dev_id : {kCurrentDevice, kOldClock}) {
      int32_t model = 0, kind = 0;
      double version = 0;
      QString type;
      ASSERT_EQ(server_->DevControl().OpenDevice(dev_id, model, version, kind, type).code(), 0) << dev_id;
    }
    door_.ClearRequests();
  }

  // The requests the device heard since the last look ("command" or "command: data"), and
  // forgets them.
  std::vector<std::string> Heard(bool commands_only = false) {
    std::vector<std::string> out;
    for (const auto& r : door_.requests()) {
      char text[16];
      std::snprintf(text, sizeof text, "%04X", r.command);
      std::string line = text;
      if (!commands_only && !r.data.empty()) {
        line += ":";
        for (uint8_t b : r.data) {
          std::snprintf(text, sizeof text, " %02X", b);
          line += text;
        }
      }
      out.push_back(line);
    }
    door_.ClearRequests();
    return out;
  }

  template <class Interface>
  void Run(Interface& rows, const std::vector<RowCase<Interface>>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      Outs unknown;
      EXPECT_EQ(c.call(rows, kNoSuchDevice, unknown).code(), c.unknown);
      Heard();
      Outs outs;
      const controls::CallResult result = c.call(rows, kCurrentDevice, outs);
      EXPECT_FALSE(result.raised());
      EXPECT_EQ(result.code(), c.current);
      EXPECT_EQ(Heard(c.commands_only), c.heard);
      if (c.check) c.check(outs);
      Outs old;
      EXPECT_EQ(c.call(rows, kOldClock, old).code(), c.old);
      Heard();
    }
  }
};

}  // namespace qv::devserver::testing
