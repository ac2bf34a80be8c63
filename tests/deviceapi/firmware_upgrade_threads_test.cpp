// Two firmware upgrades on two links at the same time, one thread each (run under
// ThreadSanitizer too): each device gets its own file whole.
#include <thread>

#include "common/result_codes.h"
#include "upgrade_fixture.h"

namespace qv::testing {
namespace {

using sim::ae::UpgradeStore;

class ParallelUpgrades : public DeviceApiTest {
 protected:
  void SetUp() override {
    // Set before the workers exist, so the environment is not changed while they run.
    setenv(kGuardVariable, kGuardText, 1);
    DeviceApiTest::SetUp();
  }
  void TearDown() override {
    DeviceApiTest::TearDown();
    unsetenv(kGuardVariable);
  }
  FirmwareFiles files_;
};

TEST_F(ParallelUpgrades, TwoLinksUpgradeAtOnce) {
  // Different lengths and bodies, so a block sent to the wrong device would show: the images are
  // 1,024 and 1,536 bytes long.
  const Bytes firmware[2] = {WholeBodyFile(1000), UpgradeFile(1500, 700)};
  std::string names[2];
  TConnectParams links[2]{};
  deviceapi::DriverController* controllers[2] = {};
  // Opening, resetting and writing the files is done on one thread; the workers run nothing but
  // the upgrade.
  for (size_t i = 0; i < 2; ++i) {
    FreshUpgradeState(devices_[i]);
    names[i] = files_.Write("firmware" + std::to_string(i) + ".bin", firmware[i]);
    const int32_t h = OpenDevice(i);
    ASSERT_NE(h, 0);
    controllers[i] = &ControllerOf(h);
    controllers[i]->GetLinkParams(links[i]);
    links[i].clock_id = 1;
  }
  // Each worker writes its own element, so these arrays need no lock.
  int32_t results[2] = {-1, -1};
  int32_t last_sent[2] = {0, 0};
  {
    // The jthread destructors join at the end of this block, so both upgrades are over before the
    // results are read.
    std::jthread workers[2];
    for (size_t i = 0; i < 2; ++i)
      workers[i] = std::jthread([&, i] {
        // i is captured by value because the loop moves on while the worker runs.
        results[i] = controllers[i]->UpgradeFromFile(links[i], names[i].c_str(), [&, i](int32_t, int32_t sent) {
          last_sent[i] = sent;
          return true;
        });
      });
  }
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(results[i], kOk) << i;
    const Bytes image = devices_[i].With<UpgradeStore>([](UpgradeStore& u) { return u.image; });
    EXPECT_EQ(last_sent[i], static_cast<int32_t>(image.size())) << i;
    // Keeps std::equal from reading past a short image.
    ASSERT_GE(image.size(), firmware[i].size()) << i;
    EXPECT_TRUE(std::equal(firmware[i].begin(), firmware[i].end(), image.begin())) << i;
  }
}

}  // namespace
}  // namespace qv::testing
