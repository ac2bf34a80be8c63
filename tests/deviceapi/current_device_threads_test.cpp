// The current controller shared between threads (run under ThreadSanitizer too): an upgrade
// worker keeps the controller it started with while another thread makes another link current
// and uses it, and a current controller that the list drops stays alive for the family.
#include <atomic>
#include <cstring>
#include <thread>

#include "common/result_codes.h"
#include "library_state.h"
#include "upgrade_fixture.h"

namespace qv::testing {
namespace {

class CurrentDeviceThreads : public DeviceApiTest {
 protected:
  void SetUp() override {
    setenv(kGuardVariable, kGuardText, 1);
    DeviceApiTest::SetUp();
    deviceapi::Library().set_current_controller(nullptr);
  }
  void TearDown() override {
    deviceapi::Library().set_current_controller(nullptr);
    DeviceApiTest::TearDown();
    unsetenv(kGuardVariable);
  }
  QvConnectParams Record(size_t i) const {
    QvConnectParams p{};
    p.clockId = 1;
    std::strcpy(p.address, "127.0.0.1");
    p.netPort = port(i);
    p.linkKind = QV_LINK_NETWORK;
    return p;
  }
  FirmwareFiles files_;
};

std::atomic<int32_t> g_blocks_sent{0};
bool CountBlocks(int32_t, int32_t sent) {
  g_blocks_sent.store(sent);
  return true;
}

TEST_F(CurrentDeviceThreads, AnUpgradeWorkerKeepsItsControllerWhileAnotherLinkBecomesCurrent) {
  FreshUpgradeState(devices_[0]);
  const std::string file = files_.Write("fw.bin", WholeBodyFile(256 * 40));
  g_blocks_sent = 0;
  int32_t upgrade = -1;
  std::thread worker([&] { upgrade = UpgradeProgram(Record(0), file.c_str(), CountBlocks); });
  while (g_blocks_sent.load() == 0) std::this_thread::yield();

  // The window thread: another link becomes current and is used while the upgrade runs.
  ASSERT_EQ(ConnectDevice(Record(1)), 0);
  int32_t reads = 0;
  for (int i = 0; i < 20; ++i) {
    int32_t mode = 0;
    reads += NewReadDeviceWorkMode(&mode) == kOk;
    EXPECT_GT(GetDevHandle(), 0);
  }
  worker.join();
  EXPECT_EQ(upgrade, kOk);
  EXPECT_EQ(reads, 20);
  EXPECT_EQ(UpgradeFrames(devices_[0], 0x8143), 40u) << "the whole file reached the upgraded device";
  EXPECT_EQ(Requests(0, 0x0103), 0u) << "the upgraded device heard none of the other thread's calls";
  EXPECT_EQ(AnyUpgradeFrames(devices_[1]), 0u);
  EXPECT_EQ(Requests(1, 0x0103), 20u);
}

TEST_F(CurrentDeviceThreads, ACurrentControllerTheListDropsStaysUsable) {
  ASSERT_EQ(ConnectDevice(Record(0)), 0);
  const int32_t handle = deviceapi::Library().current_controller()->handle();
  ASSERT_EQ(ClosePortHandle(handle), 1);
  int32_t mode = 0;
  // The link is closed: the member answers a failure code of its own, not the no-controller 12.
  const int32_t result = NewReadDeviceWorkMode(&mode);
  EXPECT_NE(result, kOk);
  EXPECT_NE(result, kBadParameter);
  EXPECT_EQ(GetDevHandle(), 0);
  EXPECT_EQ(ConnectDevice(Record(0)), 0) << "the record finds a new controller for the link";
  EXPECT_EQ(NewReadDeviceWorkMode(&mode), kOk);
}

}  // namespace
}  // namespace qv::testing
