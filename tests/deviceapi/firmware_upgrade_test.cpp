// The firmware upgrade of a device controller against the simulated device's upgrade state
// machine, over UDP loopback and over the simulated HID bus, where the device drops off and
// comes back under a new path.
#include <atomic>
#include <functional>
#include <utility>

#include "common/result_codes.h"
#include "sim/hid_reader.h"
#include "upgrade_fixture.h"

namespace qv::testing {
namespace {

using sim::ae::UpgradeStore;
using Progress = std::vector<std::pair<int32_t, int32_t>>;

// Fixture that resets the upgrade state of device 0 after opening it and keeps the guard variable
// set for the length of one test.
class FirmwareUpgrade : public DeviceApiTest {
 protected:
  void SetUp() override {
    // Set in the process environment before the base fixture starts; the upgrade is refused with
    // kNoUpgradeMode when the variable is missing.
    setenv(kGuardVariable, kGuardText, 1);
    DeviceApiTest::SetUp();
    handle_ = OpenDevice(0);
    ASSERT_NE(handle_, 0);
    FreshUpgradeState(devices_[0]);
  }
  void TearDown() override {
    DeviceApiTest::TearDown();
    // The environment outlives the fixture, so without this a later test in the same process would
    // inherit the guard.
    unsetenv(kGuardVariable);
  }

  // Upgrades device 0 with `file`; the callback answers false from call `stop_at` on (1-based).
  int32_t Upgrade(const std::string& file, Progress& seen, size_t stop_at = 0) {
    TConnectParams link{};
    ControllerOf(handle_).GetLinkParams(link);
    link.clock_id = 1;
    return ControllerOf(handle_).UpgradeFromFile(link, file.c_str(), [&](int32_t total, int32_t sent) {
      seen.emplace_back(total, sent);
      // The call has been recorded by now, so the size is at least 1 and the default stop_at of 0
      // matches no call. With stop_at 1 the first block is recorded and then refused.
      return seen.size() != stop_at;
    });
  }
  // The lambda returns by value, so the tests compare a copy of the store and not the live one.
  UpgradeStore State() { return devices_[0].With<UpgradeStore>([](UpgradeStore& u) { return u; }); }

  int32_t handle_ = 0;
  FirmwareFiles files_;
};

// The total is counted in whole 256-byte blocks, not in file bytes: a 1,000-byte file reports
// 1024, as (1024, 256) up to (1024, 1024).
Progress Blocks(int32_t total, int32_t count) {
  Progress p;
  for (int32_t i = 1; i <= count; ++i) p.emplace_back(total, 256 * i);
  return p;
}

// What each case sends: upgrade-mode tries, block writes, status reads, normal-work commands.
struct Frames {
  size_t mode, blocks, status, normal;
  bool operator==(const Frames&) const = default;
};
// Lets a failed EXPECT_EQ print the four counts by name.
std::ostream& operator<<(std::ostream& o, const Frames& f) {
  return o << "{mode " << f.mode << ", blocks " << f.blocks << ", status " << f.status << ", normal " << f.normal << "}";
}

TEST_F(FirmwareUpgrade, UpgradeTable) {
  struct Case {
    const char* what;
    Bytes file;
    std::function<void(sim::ae::Device&)> device;
    size_t stop_at;
    int32_t result;
    Frames frames;
    Progress progress;
  };
  auto none = [](sim::ae::Device&) {};
  auto state = [](std::function<void(UpgradeStore&)> f) {
    // f is captured by copy because the returned function outlives the parameter.
    return [f](sim::ae::Device& d) { d.With<UpgradeStore>(f); };
  };
  // Refused writes count as frames but add no progress. A 600-byte file takes 3 blocks, so 9
  // refusals of the block at offset 256 give 3 + 9 = 12 writes. With 10 refusals the upgrade gives
  // up after 1 + 10 = 11 writes, and progress stays at the first block. Each successful case also
  // expects ten normal-work commands, while the failing ones expect none.
  const Case cases[] = {
      {"64 bytes, empty body with its CRC A1EC", UpgradeFile(64, 0), none, 0, kOk, {1, 1, 1, 10}, Blocks(256, 1)},
      {"1,000 bytes as 4 blocks", WholeBodyFile(1000), none, 0, kOk, {1, 4, 1, 10}, Blocks(1024, 4)},
      {"the body length at 20 when the one at 36 is 0", UpgradeFile(600, 0, 536), none, 0, kOk, {1, 3, 1, 10},
       Blocks(768, 3)},
      {"a body shorter than the file", UpgradeFile(600, 100), none, 0, kOk, {1, 3, 1, 10}, Blocks(768, 3)},
      {"upgrade mode at the tenth try", WholeBodyFile(300), state([](UpgradeStore& u) { u.failing_mode_tries = 9; }),
       0, kOk, {10, 2, 1, 10}, Blocks(512, 2)},
      {"a block refused 9 times", WholeBodyFile(600), state([](UpgradeStore& u) { u.failing_blocks[256] = 9; }), 0,
       kOk, {1, 12, 1, 10}, Blocks(768, 3)},
      {"status 3 after the last block", WholeBodyFile(300), state([](UpgradeStore& u) { u.final_state = 3; }), 0,
       2003, {1, 2, 1, 0}, Blocks(512, 2)},
      {"stopped after the first block", WholeBodyFile(1000), none, 1, kBadParameter, {1, 1, 0, 0}, Blocks(1024, 1)},
      {"no upgrade mode", WholeBodyFile(300), state([](UpgradeStore& u) { u.failing_mode_tries = 10; }), 0,
       kNoUpgradeMode, {10, 0, 0, 0}, {}},
      {"a block refused 10 times", WholeBodyFile(600), state([](UpgradeStore& u) { u.failing_blocks[256] = 10; }), 0,
       kUpgradeProcessFailed, {1, 11, 0, 0}, Blocks(768, 1)},
      {"a status read without the status", WholeBodyFile(300),
       [](sim::ae::Device& d) {
         // The handler returns an empty body rather than std::nullopt, so the optional holds a
         // value but there is no status byte in it.
         d.Handle(0x8142, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return Bytes{}; });
       },
       0, kUpgradeFailed, {1, 2, 1, 0}, Blocks(512, 2)},
  };
  for (const Case& c : cases) {
    // The order matters: the reset comes first so that it cannot wipe the fault the case sets up,
    // and the request log is cleared last so that the counts belong to this case alone.
    FreshUpgradeState(devices_[0]);
    c.device(devices_[0]);
    devices_[0].ClearRequests();
    Progress seen;
    EXPECT_EQ(Upgrade(files_.Write("firmware.bin", c.file), seen, c.stop_at), c.result) << c.what;
    // The commands are counted in the field order of Frames: mode, blocks, status, normal.
    const Frames sent{UpgradeFrames(devices_[0], 0x81C1), UpgradeFrames(devices_[0], 0x8143),
                      UpgradeFrames(devices_[0], 0x8142), UpgradeFrames(devices_[0], 0x81C2)};
    EXPECT_EQ(sent, c.frames) << c.what;
    EXPECT_EQ(seen, c.progress) << c.what;
    if (c.result != kOk) continue;
    // The device got the whole file, header included; the padding of the last block is the
    // device's to ignore, but it is never 254 or 255.
    const UpgradeStore u = State();
    // Must hold before the next checks, which walk the image by the length of the file and would
    // run past the end of a shorter one.
    ASSERT_EQ(u.image.size(), c.progress.back().first) << c.what;
    EXPECT_TRUE(std::equal(c.file.begin(), c.file.end(), u.image.begin())) << c.what;
    // Checks just the padding: for the 1,000-byte file these are the last 24 bytes of the
    // 1,024-byte image.
    EXPECT_TRUE(std::all_of(u.image.begin() + static_cast<std::ptrdiff_t>(c.file.size()), u.image.end(),
                            [](uint8_t b) { return b <= 253; }))
        << c.what;
    EXPECT_EQ(u.mode, UpgradeStore::Mode::kNormal) << c.what;
  }
}

// Files that fail their checks, and a missing guard, end the upgrade before any traffic.
TEST_F(FirmwareUpgrade, RefusedBeforeAnyTraffic) {
  Bytes header_crc = WholeBodyFile(300);
  // Bytes 62 and 63 hold the CRC of the 62 bytes before them, so this damages the stored CRC and
  // not the data.
  header_crc[62] ^= 1;
  Bytes body_crc = WholeBodyFile(300);
  // The body starts at 64, so byte 200 lies inside it and the header stays valid.
  body_crc[200] ^= 1;
  Bytes version_changed = WholeBodyFile(300);
  version_changed[5] ^= 1;  // covered by the header CRC
  struct Case {
    const char* what;
    Bytes file;
  };
  // The limits are missed by one: 63 bytes is one short of the 64-byte header, and a 300-byte file
  // has room for a body of 236, not 237.
  const Case cases[] = {
      {"a wrong header CRC", header_crc},
      {"a wrong body CRC", body_crc},
      {"a header changed after its CRC", version_changed},
      {"a short file", Bytes(63, 0)},
      {"a body length past the file", UpgradeFile(300, 237)},
      {"a negative body length", UpgradeFile(300, -5, -1)},
      {"a body length at 20 past the file", UpgradeFile(300, 0, 237)},
  };
  // Shared by the calls that go through Upgrade, so one check at the end shows that none of them
  // reported progress.
  Progress seen;
  for (const Case& c : cases)
    EXPECT_EQ(Upgrade(files_.Write("bad.bin", c.file), seen), kUpgradeFileError) << c.what;
  EXPECT_EQ(Upgrade(files_.Path("missing.bin"), seen), kUpgradeFileError) << "a missing file";
  EXPECT_EQ(Upgrade(files_.Path(""), seen), kUpgradeFileError) << "a folder cannot be read as a file";
  EXPECT_EQ(ControllerOf(handle_).UpgradeFromFile({}, nullptr, {}), kUpgradeFileError) << "no name";

  // From here on the file is valid, so the refusal comes from the guard. The device is already
  // open, which shows that the guard is checked at the upgrade and not just at opening.
  unsetenv(kGuardVariable);
  EXPECT_EQ(Upgrade(files_.Write("good.bin", WholeBodyFile(300)), seen), kNoUpgradeMode) << "no guard set";
  setenv(kGuardVariable, "3C5AA50FF0C", 1);
  EXPECT_EQ(Upgrade(files_.Write("good.bin", WholeBodyFile(300)), seen), kNoUpgradeMode) << "11 digits";
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(AnyUpgradeFrames(devices_[0]), 0u);
}

TEST(UpgradeFileCheck, HeaderFields) {
  Bytes file = WholeBodyFile(200);
  // Both fields are stored back to front: 04 03 02 01 reads as 01020304, and the text reads as V.1
  // once its trailing space is dropped.
  const Bytes version = {0x04, 0x03, 0x02, 0x01, ' ', '1', '.', 'V'};
  std::copy(version.begin(), version.end(), file.begin() + 4);
  // The version bytes are covered by the header CRC, so it has to be computed again or the file
  // would be refused.
  PutLE(file, 62, Verify::CRC16(ByteView(file).first(62)), 2);
  deviceapi::UpgradeFileHeader header;
  ASSERT_EQ(deviceapi::CheckUpgradeFile(file, &header), kOk);
  EXPECT_EQ(header.version, "01020304");
  EXPECT_EQ(header.version_text, "V.1");
  // 200 bytes less the 64-byte header.
  EXPECT_EQ(header.body_length, 136u);
}

// USB: two devices on the simulated HID bus; device 5 drops off at its first upgrade-mode try.
class UsbUpgrade : public FirmwareUpgrade {
 protected:
  // What device 5 does when an upgrade-mode command reaches it.
  enum class OnModeTry { kStay, kComeBackElsewhere, kVanish };

  void SetUp() override {
    FirmwareUpgrade::SetUp();
    for (int i = 0; i < 2; ++i) {
      sim::ae::InstallFamilies(usb_[i]);
      FreshUpgradeState(usb_[i]);
      usb_[i].With<sim::ae::IdentityStore>([&](sim::ae::IdentityStore& id) { id.device_id = kNumbers[i]; });
      readers_[i].SetFrameHandler([this, i](ByteView arrived) -> std::optional<Bytes> {
        auto replies = usb_[i].Feed(arrived, true);
        const auto requests = usb_[i].requests();
        // Runs after Feed, so the command that triggers the drop is already in the device's
        // request log and counts as a try.
        if (i == 1 && !requests.empty() && requests.back().command == 0x81C1) DropOff();
        if (replies.empty()) return std::nullopt;
        return replies.front();
      });
      paths_[i] = bus_.AddReader(readers_[i], "Quorvanex USB Card Reader");
    }
  }
  void DropOff() {
    // The exchange takes the planned action and puts kStay back in one step, so the device drops
    // off once and a later try at the new path goes through.
    switch (on_mode_try_.exchange(OnModeTry::kStay)) {
      case OnModeTry::kComeBackElsewhere:
        new_path_ = bus_.Replug(paths_[1]);
        break;
      case OnModeTry::kVanish:
        bus_.RemoveNode(paths_[1]);
        break;
      case OnModeTry::kStay:
        break;
    }
  }
  int32_t UpgradeUsb(const Bytes& file) {
    const int32_t h = OpenClientSocket("usb", kNumbers[1]);
    EXPECT_NE(h, 0);
    // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used where a value is
    // returned, hence the explicit exit before the controller is used.
    if (h == 0) return -1;
    // Cleared after opening, so the requests counted later come from the upgrade and its
    // reconnect, not from the first search for the device.
    usb_[1].ClearRequests();
    usb_[0].ClearRequests();
    // The reconnect gives the link a new handle: the controller is held, not looked up again.
    usb_controller_ = deviceapi::Controllers().FindByHandle(h);
    TConnectParams link{};
    usb_controller_->GetLinkParams(link);
    return usb_controller_->UpgradeFromFile(link, files_.Write("usb.bin", file).c_str(), {});
  }

  static constexpr uint16_t kNumbers[2] = {3, 5};
  // Declared before the readers and so destroyed after them, since the readers' frame handlers
  // feed these devices.
  sim::ae::Device usb_[2];
  sim::SimHidReader readers_[2];
  sim::SimHidBus bus_;
  std::string paths_[2];
  std::string new_path_;
  std::atomic<OnModeTry> on_mode_try_{OnModeTry::kStay};
  std::shared_ptr<deviceapi::DriverController> usb_controller_;
};

TEST_F(UsbUpgrade, TheDeviceIsFollowedToItsNewPath) {
  // The first try is refused and the device moves during it, so success takes a second try over
  // the new path: two mode commands in total.
  usb_[1].With<UpgradeStore>([](UpgradeStore& u) { u.failing_mode_tries = 1; });
  on_mode_try_ = OnModeTry::kComeBackElsewhere;
  const Bytes file = WholeBodyFile(700);
  ASSERT_EQ(UpgradeUsb(file), kOk);
  // Filled in by DropOff, so an empty path would mean that the device did not move and the test
  // proved nothing.
  ASSERT_FALSE(new_path_.empty());
  TConnectParams link{};
  usb_controller_->GetLinkParams(link);
  EXPECT_EQ(std::string(link.usb_path), new_path_);
  EXPECT_EQ(UpgradeFrames(usb_[1], 0x81C1), 2u);
  const Bytes image = usb_[1].With<UpgradeStore>([](UpgradeStore& u) { return u.image; });
  ASSERT_EQ(image.size(), 768u);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), image.begin()));
  EXPECT_EQ(AnyUpgradeFrames(usb_[0]), 0u);
}

// Gone for good: the upgrade fails, and the other device is only asked for its number.
TEST_F(UsbUpgrade, AVanishedDeviceIsNotReplacedByAnother) {
  usb_[1].With<UpgradeStore>([](UpgradeStore& u) { u.failing_mode_tries = 1; });
  on_mode_try_ = OnModeTry::kVanish;
  EXPECT_EQ(UpgradeUsb(WholeBodyFile(700)), kNoUpgradeMode);
  // The try that made the device vanish is the one it heard.
  EXPECT_EQ(UpgradeFrames(usb_[1], 0x81C1), 1u);
  EXPECT_EQ(AnyUpgradeFrames(usb_[0]), 0u);
  EXPECT_GT(UpgradeFrames(usb_[0], 0x8001), 0u) << "the reconnect looked at it";
}

}  // namespace
}  // namespace qv::testing
