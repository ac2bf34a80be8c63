// A second connection to the device server on another thread (the font download worker's),
// beside the UI thread's own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controls/server_wrappers.h"
#include "ctlserver/fake_device_server.h"

namespace qv::controls {
namespace {

TEST(FakeServerThreads, ConnectionsOnTwoThreads) {
  auto server = sim::FakeDeviceServer::Create();
  server->ScriptCode("IDevControl.DownLoadFontLibrary", 0);
  TDevControl ui_side(server->Factory());
  constexpr int kCalls = 200;
  std::thread worker([factory = server->Factory()] {
    TDevControl own(factory);
    for (int i = 0; i < kCalls; ++i) own.DownLoadFontLibrary(1, 2, QStringLiteral("font.bin"));
  });
  for (int i = 0; i < kCalls; ++i) {
    ui_side.SetDeviceLanguage(1, i % 3);
    int32_t language = -1;
    ui_side.ReadDeviceLanguage(1, language);
    EXPECT_EQ(language, i % 3);
  }
  worker.join();
  EXPECT_EQ(server->connections(), 2);
  EXPECT_EQ(server->CallTexts("IDevControl.DownLoadFontLibrary").size(), kCalls);
}

// A rule's action runs outside the server's lock: it may use the server while another thread
// calls it.
TEST(FakeServerThreads, OnCallActionsOnTwoThreads) {
  auto server = sim::FakeDeviceServer::Create();
  std::atomic<int> actions{0};
  sim::ScriptRule rule;
  rule.method = "IDevControl.TestConnect";
  rule.on_call = [&, weak = std::weak_ptr<sim::FakeDeviceServer>(server)](const sim::ServerCallRecord&) {
    if (auto s = weak.lock()) s->Calls();
    ++actions;
  };
  server->Script(rule);
  constexpr int kCalls = 200;
  std::thread worker([factory = server->Factory()] {
    TDevControl own(factory);
    for (int i = 0; i < kCalls; ++i) own.TestConnect(2);
  });
  TDevControl ui_side(server->Factory());
  for (int i = 0; i < kCalls; ++i) ui_side.TestConnect(1);
  worker.join();
  EXPECT_EQ(actions.load(), 2 * kCalls);
}

}  // namespace
}  // namespace qv::controls
