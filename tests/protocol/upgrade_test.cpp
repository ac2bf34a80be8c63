// The firmware upgrade against the simulated device's upgrade state machine: the mode guard
// from the settings, the blocks with the rounded total, the final state, and the restart sent
// without waiting.
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "sim/aeproto/upgrade.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::ae::UpgradeStore;

// The text goes to the driver through the environment and the bytes go to the simulated device.
// They spell the same six bytes and must be changed together, or the device will not hand out its
// version.
constexpr char kGuardText[] = "A55A0FF0C33C";
const Bytes kGuard = {0xA5, 0x5A, 0x0F, 0xF0, 0xC3, 0x3C};

// Both ends get the guard after the base fixture has connected them. The variable belongs to the
// whole process, so TearDown removes it again to keep it from reaching later tests.
class Upgrade : public DriverOnSimDevice {
 protected:
  void SetUp() override {
    DriverOnSimDevice::SetUp();
    setenv("QV_UPGRADE_MODEGUARD", kGuardText, 1);
    device_.With<UpgradeStore>([](UpgradeStore& u) { u.guard = kGuard; });
  }
  void TearDown() override {
    unsetenv("QV_UPGRADE_MODEGUARD");
    DriverOnSimDevice::TearDown();
  }

  // Enters upgrade mode and checks the handed-out version and information.
  void EnterUpgradeMode() {
    // The driver allocates both buffers and the caller releases them with std::free, not delete.
    // The version is the hex text of the first four reply bytes. A failed ASSERT here leaves this
    // helper but does not stop the test that called it.
    char* version = nullptr;
    uint8_t* info = nullptr;
    int32_t info_length = -1;
    ASSERT_EQ(driver_->PrivateAutoUpgrade(&version, &info, &info_length), 0);
    ASSERT_NE(version, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(version), "01020A0B");
    EXPECT_EQ(info_length, 5);
    // The reported length of 5 counts the text's own NUL, and the driver puts one more NUL behind
    // the data, so reading six bytes stays inside the buffer.
    EXPECT_EQ(Bytes(info, info + 6), (Bytes{'V', '1', '.', '2', 0, 0}));  // the text, its NUL, a NUL behind
    std::free(version);
    std::free(info);
  }

  int32_t WriteBlock(uint32_t offset, uint32_t total, uint8_t fill = 0x11) {
    // PrivateWriteUpgrade takes no block length: the caller must supply 256 readable bytes, even
    // for the end of an image.
    const Bytes block = Fill(256, fill);
    return driver_->PrivateWriteUpgrade(offset, total, block.data());
  }
};

TEST_P(Upgrade, CompleteUpgradeOfAnImageThatIsNoWholeNumberOfBlocks) {
  // 70,000 bytes travel as 274 blocks with the total rounded up to 70,144; a serial line gets a
  // shorter image.
  const bool udp = GetParam() == Link::kUdp;
  Bytes image(udp ? 70000 : 1000);
  const uint32_t rounded = udp ? 70144 : 1024;
  // i * 31 alone would repeat every 256 bytes. Adding the block number makes neighbouring blocks
  // differ (block 0 starts with 0, block 1 with 1), so swapped or repeated blocks are noticed.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 31 + i / 256);
  EnterUpgradeMode();
  EXPECT_EQ(Requests().back().data, kGuard);

  for (uint32_t offset = 0; offset < image.size(); offset += 256) {
    // The caller pads the last block; the driver just rounds the total. For 70,000 bytes the last
    // block starts at 69,888 and holds 112 image bytes followed by 144 bytes of 0xFF. The true
    // size is passed as the total for each block.
    Bytes block(256, 0xFF);
    std::copy(image.begin() + offset, image.begin() + std::min<size_t>(offset + 256, image.size()), block.begin());
    ASSERT_EQ(driver_->PrivateWriteUpgrade(offset, static_cast<uint32_t>(image.size()), block.data()), 0) << offset;
  }
  const Bytes last = LastSent();
  // A block request holds the offset and the rounded total, four bytes each with the high byte
  // first, and then the 256 data bytes: 4 + 4 + 256 = 264.
  ASSERT_EQ(last.size(), 264u);
  const uint32_t last_offset = rounded - 256;
  EXPECT_EQ(Bytes(last.begin(), last.begin() + 8),
            (Bytes{0, static_cast<uint8_t>(last_offset >> 16), static_cast<uint8_t>(last_offset >> 8), 0, 0,
                   static_cast<uint8_t>(rounded >> 16), static_cast<uint8_t>(rounded >> 8), 0}));
  if (udp) {
    // Written out as a literal, 70,144 = 0x00011200, so this check does not depend on the shifts
    // used above.
    EXPECT_EQ(Bytes(last.begin() + 4, last.begin() + 8), (Bytes{0x00, 0x01, 0x12, 0x00}));
  }

  int32_t state = -1;
  ASSERT_EQ(driver_->PrivateUpgrade(&state), 0);
  EXPECT_EQ(state, 0);
  // Taken before the restart, as the base for the two sequence checks below.
  const uint8_t sequence = Requests().back().sequence;

  // The restart goes out once without waiting for an answer and leaves the counter alone.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(driver_->PrivateNormalWork(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  // PrivateNormalWork returns before the device has necessarily seen the request, so this polls
  // for up to 200 * 5 ms = 1 second. Without the wait, the next call could be made before the
  // restart was counted.
  for (int i = 0; i < 200 && device_.With<UpgradeStore>([](UpgradeStore& u) { return u.restarts; }) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(driver_->PrivateUpgrade(&state), 0);
  const auto requests = Requests();
  ASSERT_GE(requests.size(), 2u);
  const auto& restart = requests[requests.size() - 2];
  EXPECT_EQ(restart.command, 0x81C2);
  EXPECT_TRUE(restart.data.empty());
  // Sequence numbers wrap at 16, so 15 is followed by 0. The restart carries the next number
  // without using it up, which is why the request after it has the same one.
  EXPECT_EQ(restart.sequence, (sequence + 1) % 16);
  EXPECT_EQ(requests.back().sequence, restart.sequence);

  // The lambda returns a copy of the store, so the checks below work on one fixed snapshot.
  const auto store = device_.With<UpgradeStore>([](UpgradeStore& u) { return u; });
  EXPECT_EQ(store.mode, UpgradeStore::Mode::kNormal);
  EXPECT_EQ(store.restarts, 1);
  ASSERT_EQ(store.image.size(), rounded);
  EXPECT_EQ(Bytes(store.image.begin(), store.image.begin() + static_cast<std::ptrdiff_t>(image.size())), image);
  EXPECT_EQ(Bytes(store.image.begin() + static_cast<std::ptrdiff_t>(image.size()), store.image.end()),
            Fill(rounded - image.size(), 0xFF));
}

TEST_P(Upgrade, NoGuardConfiguredRefusesBeforeAnyTraffic) {
  // The guard must be exactly 12 hex digits. The values cover unset, empty, 10 digits, 14 digits,
  // and the right length with two characters that are not hex. Changing the variable after SetUp
  // works because the driver reads it when called.
  for (const char* value : {static_cast<const char*>(nullptr), "", "A55A0FF0C3", "A55A0FF0C33C00", "A55A0FF0C3XY"}) {
    if (value) setenv("QV_UPGRADE_MODEGUARD", value, 1);
    else unsetenv("QV_UPGRADE_MODEGUARD");
    // Any non-null address will do: the pointers start non-null so that the null checks prove the
    // driver cleared them. They are not dereferenced or freed.
    char* version = reinterpret_cast<char*>(this);
    uint8_t* info = reinterpret_cast<uint8_t*>(this);
    EXPECT_EQ(driver_->PrivateAutoUpgrade(&version, &info, nullptr), 17) << (value ? value : "unset");
    EXPECT_EQ(version, nullptr);
    EXPECT_EQ(info, nullptr);
  }
  EXPECT_TRUE(Requests().empty());
  // Lower-case digits name the same pattern.
  setenv("QV_UPGRADE_MODEGUARD", "a55a0ff0c33c", 1);
  EnterUpgradeMode();
}

TEST_P(Upgrade, ModeRepliesThatHandOutNothingAreFailures) {
  struct Case {
    const char* what;
    std::optional<Bytes> reply;  // none: the device's own answer
  };
  // The order matters. Answer replaces the device's handler for good, so the case that relies on
  // the device's own reply has to run first. Seven bytes fail because four for the version and
  // four for the information are required.
  const Case cases[] = {
      {"another firmware's guard: the device answers without data", std::nullopt},
      {"7 bytes", Bytes{0x01, 0x02, 0x0A, 0x0B, 'V', '1', 0}},
  };
  device_.With<UpgradeStore>([](UpgradeStore& u) { u.guard = {1, 2, 3, 4, 5, 6}; });
  for (const auto& c : cases) {
    if (c.reply) Answer(0x81C1, *c.reply);
    char* version = reinterpret_cast<char*>(this);
    uint8_t* info = reinterpret_cast<uint8_t*>(this);
    int32_t length = -1;
    EXPECT_EQ(driver_->PrivateAutoUpgrade(&version, &info, &length), 9) << c.what;
    EXPECT_EQ(version, nullptr) << c.what;
    EXPECT_EQ(info, nullptr) << c.what;
    EXPECT_EQ(length, 0) << c.what;
  }
  // Eight bytes are enough: a version and a 4-byte information block.
  Answer(0x81C1, {0xFF, 0x00, 0x10, 0x01, 'a', 'b', 'c', 'd'});
  char* version = nullptr;
  uint8_t* info = nullptr;
  int32_t length = -1;
  ASSERT_EQ(driver_->PrivateAutoUpgrade(&version, &info, &length), 0);
  EXPECT_EQ(std::string(version), "FF001001");
  // Reading the block as a C string works because of the NUL the driver adds; the four bytes from
  // the device contain none.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info)), "abcd");
  EXPECT_EQ(length, 4);
  std::free(version);
  std::free(info);
}

TEST_P(Upgrade, BlockResultsAndTheRoundedTotal) {
  // Device refusals come back as 1000 plus the status byte, so callers can tell them from the
  // driver's own codes such as 9 and 12.
  EXPECT_EQ(WriteBlock(0, 70144), 1001);  // not in upgrade mode yet
  EnterUpgradeMode();
  EXPECT_EQ(WriteBlock(256, 65536), 1002);  // out of order
  ASSERT_EQ(WriteBlock(0, 65536), 0);
  EXPECT_EQ(Slice(LastSent(), 4, 4), (Bytes{0x00, 0x01, 0x00, 0x00}));
  // Offset 256 is now accepted because block 0 has been stored. A total of 65,535 is one short of
  // a multiple of 256 and goes out as 65,536, while the exact 65,536 above was sent unchanged.
  ASSERT_EQ(WriteBlock(256, 65535), 0);  // rounds up to the same total
  EXPECT_EQ(Slice(LastSent(), 0, 8), (Bytes{0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00}));

  struct Case {
    Bytes reply;
    int32_t expected;
  };
  // A valid reply is five bytes: four that hold the offset here (0x200 = 512) and a status. Status
  // 3 gives 1003, and a reply without the status byte gives 9.
  const Case cases[] = {
      {{0x00, 0x00, 0x02, 0x00, 0x00}, 0},
      {{0x00, 0x00, 0x02, 0x00, 0x03}, 1003},
      {{0x00, 0x00, 0x02, 0x00}, 9},
      {{}, 9},
  };
  for (const auto& c : cases) {
    // The canned answer bypasses the device's upgrade state, so offset 512 can be sent again and
    // with a different total; just the driver's reading of the reply is tested.
    Answer(0x8143, c.reply);
    EXPECT_EQ(WriteBlock(512, 70000), c.expected) << c.reply.size();
  }
  EXPECT_EQ(Slice(LastSent(), 0, 8), (Bytes{0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 0x12, 0x00}));

  const size_t sent = Requests().size();
  // The next multiple of 256 would be 2^32, which does not fit. Like the null block below, this is
  // refused with 12 before a request goes out.
  EXPECT_EQ(WriteBlock(0, 0xFFFFFFFF), 12);  // no 32-bit total rounds up from there
  EXPECT_EQ(driver_->PrivateWriteUpgrade(0, 256, nullptr), 12);
  EXPECT_EQ(Requests().size(), sent);
}

TEST_P(Upgrade, FinalStateMustBeReported) {
  int32_t state = -1;
  EnterUpgradeMode();
  ASSERT_EQ(WriteBlock(0, 512), 0);
  // The call succeeds although the upgrade is incomplete: the return value covers the exchange and
  // the state carries the device's verdict. Callers need to check both.
  ASSERT_EQ(driver_->PrivateUpgrade(&state), 0);
  EXPECT_EQ(state, UpgradeStore::kIncomplete);  // one block of two

  // An empty answer is no state at all.
  Answer(0x8142, {});
  state = -1;
  EXPECT_EQ(driver_->PrivateUpgrade(&state), 9);
  // The state is reset to 0 on failure, and 0 is also the value of a completed upgrade. It has
  // meaning only when the call itself returned 0.
  EXPECT_EQ(state, 0);
}

TEST_P(Upgrade, WatchDogSendsTheLowByte) {
  // 0x1234 is cut to 0x34 without an error. The request uses 0x8142, the same command as
  // PrivateUpgrade, and works here without entering upgrade mode first.
  EXPECT_EQ(driver_->PrivateWatchDog(0x1234), 0);
  EXPECT_EQ(LastCommand(), 0x8142);
  EXPECT_EQ(LastSent(), (Bytes{0x34}));
  EXPECT_EQ(device_.With<UpgradeStore>([](UpgradeStore& u) { return u.watchdog; }), (std::vector<uint8_t>{0x34}));
}

INSTANTIATE_TEST_SUITE_P(Links, Upgrade, ::testing::Values(Link::kUdp, Link::kPty), LinkName);

}  // namespace
}  // namespace qv::testing
