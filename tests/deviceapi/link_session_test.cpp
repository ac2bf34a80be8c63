// The link and session exports and the device controller over the simulated devices.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/result_codes.h"
#include "device_api_fixture.h"
#include "usb_reader_pair.h"

namespace qv::testing {
namespace {

using deviceapi::Controllers;
using deviceapi::DriverControllerList;
namespace fs = std::filesystem;

bool Heard(const std::vector<Bytes>& pieces, std::string_view text) {
  std::string all;
  for (const auto& p : pieces) all.append(p.begin(), p.end());
  return all.find(text) != std::string::npos;
}

// A link where no device was identified goes to the old protocol; once CallClock identified a
// current-protocol device, its exports go to the current driver, also after a second open.
TEST_F(DeviceApiTest, CalledCurrentDeviceRoutesToTheCurrentDriverAndAReopenKeepsIt) {
  const int32_t h = OpenDevice(0);
  ASSERT_NE(h, 0);
  double when = 0;
  EXPECT_EQ(ReadClockTime(h, &when), 0) << "the old protocol gets no answer from this device";
  EXPECT_TRUE(Heard(carriers_[0]->received(), "CD!"));
  EXPECT_EQ(Requests(0, 0x0101), 0u);

  ASSERT_EQ(CallClock(h, 1), 1);
  EXPECT_EQ(ReadClockTime(h, &when), 1);
  EXPECT_GT(when, 40000.0);
  EXPECT_EQ(Requests(0, 0x0101), 1u);

  EXPECT_EQ(OpenDevice(0), h) << "the open link is not opened again";
  EXPECT_EQ(ReadClockTime(h, &when), 1);
  EXPECT_EQ(Requests(0, 0x0101), 2u);
  EXPECT_EQ(CheckConnectClock(h, 0), 1);
}

// A second OpenCommPort of an open line keeps the clock it has called (the serial key carries
// clock id -1).
TEST_F(DeviceApiTest, ReopeningASerialLineKeepsTheCalledClock) {
  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_NE(h, 0);
  EXPECT_EQ(Controllers().default_handle(), h);
  ASSERT_EQ(CallClock(h, 2), 1);
  EXPECT_EQ(OpenCommPort(kLineCom, 9600), h);
  EXPECT_EQ(Controllers().default_handle(), h);
  EXPECT_EQ(ControllerOf(h).current_clock_id(), 2);
  double when = 0;
  EXPECT_EQ(ReadClockTime(h, &when), 1);
  EXPECT_EQ(line_.selected(), std::optional<uint16_t>(2));
}

// Closing a link with a called clock ends the call first, so the line hears END; the handle is
// unknown from then on and the default handle is cleared.
TEST_F(DeviceApiTest, ClosingUncallsFirstAndForgetsTheHandle) {
  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_EQ(CallClock(h, 1), 1);
  ASSERT_EQ(line_.selected(), std::optional<uint16_t>(1));
  const int32_t network = OpenDevice(0);
  EXPECT_EQ(Controllers().default_handle(), h) << "a network open leaves the default alone";
  EXPECT_EQ(ClosePortHandle(h), 1);
  EXPECT_EQ(LineCommands().back(), "END");
  EXPECT_EQ(line_.selected(), std::nullopt);
  EXPECT_EQ(Controllers().default_handle(), 0);
  EXPECT_EQ(CheckConnectClock(h, 0), 0);
  EXPECT_EQ(ClosePortHandle(h), 0);
  EXPECT_EQ(CloseClientSocket(network), 1);
  EXPECT_EQ(Controllers().size(), 0u) << "closed links keep no controller";
}

TEST_F(DeviceApiTest, ClockIdsOutsideTheRangeAreRefusedWithoutTraffic) {
  const int32_t h = OpenDevice(0);
  ASSERT_NE(h, 0);
  const size_t before = carriers_[0]->received().size();
  for (const int32_t id : {-1, -65535, 65536, 0x7FFFFFFF}) EXPECT_EQ(CallClock(h, id), 0) << id;
  EXPECT_EQ(carriers_[0]->received().size(), before);
}

// A clock called before on a link whose call stands is selected again without device traffic.
TEST_F(DeviceApiTest, CallingTheCalledClockAgainSendsNothing) {
  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_EQ(CallClock(h, 2), 1);
  const size_t heard = LineCommands().size();
  EXPECT_EQ(CallClock(h, 2), 1);
  EXPECT_EQ(LineCommands().size(), heard);
}

// ConnectClock hands out the open handle even when the clock does not answer.
TEST_F(DeviceApiTest, ConnectClockReturnsTheHandleOfASilentClock) {
  const int32_t h = ConnectClock(kLineCom, 9600, 9);
  ASSERT_NE(h, 0);
  EXPECT_EQ(CheckConnectClock(h, 12345), 1);
  EXPECT_EQ(InitCommPort(h, 9600, 0), 1);
  EXPECT_EQ(DisConnectClock(h), 1);
  EXPECT_EQ(DisConnectClock(h), 0);
}

// Address texts are compared whole: x.x.x.1 and x.x.x.10 on one port are two links.
TEST_F(DeviceApiTest, AddressesThatContinueEachOtherAreTwoLinks) {
  sim::ae::Device other;
  sim::ae::InstallFamilies(other);
  sim::UdpOptions options;
  options.address = "127.0.0.10";
  options.port = port(0);
  sim::UdpCarrier carrier(other, options);
  ASSERT_TRUE(carrier.Start());
  const int32_t one = OpenClientSocket("127.0.0.1", port(0));
  const int32_t ten = OpenClientSocket("127.0.0.10", port(0));
  ASSERT_NE(one, 0);
  ASSERT_NE(ten, 0);
  EXPECT_NE(one, ten);
  EXPECT_EQ(Controllers().size(), 2u);
  ASSERT_EQ(CallClock(ten, 1), 1);
  EXPECT_EQ(other.requests().empty(), false);
  Controllers().Clear();
  carrier.Stop();
}

// The formats a current-protocol device reports, as the 133-byte block; the card length reads 0;
// the language goes to DevicePram.ini under the device type text, and an INI that cannot be
// written or a type text that cannot name a section gives a failure code.
TEST_F(DeviceApiTest, FormatBlockAndDeviceLanguage) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("qv_language_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  setenv("QV_PATHS_DATADIR", dir.c_str(), 1);
  setenv("QV_PATHS_LOGDIR", dir.c_str(), 1);
  const int32_t h = OpenDevice(0);
  ASSERT_EQ(CallClock(h, 1), 1);
  auto& c = ControllerOf(h);
  deviceapi::TFormatBlock block;
  std::memset(&block, 0xEE, sizeof block);
  c.GetFormatBlock(block);
  const auto& info = c.GetDeviceInfo(1);
  EXPECT_GT(info.record_format_length, 0);
  EXPECT_EQ(+block.record_format_length, info.record_format_length);
  EXPECT_EQ(+block.namelist_format_length, info.namelist_format_length);
  EXPECT_EQ(std::memcmp(block.record_format, info.record_format, sizeof block.record_format), 0);
  for (uint8_t b : block.zero_head) EXPECT_EQ(b, 0);
  int32_t card_length = -1;
  c.GetCardLength(card_length);
  EXPECT_EQ(card_length, 0);

  ASSERT_EQ(c.SaveDeviceLanguage(3), 0);
  std::stringstream ini;
  ini << std::ifstream(dir / "DevicePram.ini").rdbuf();
  const std::string type(info.identity.device_type, strnlen(info.identity.device_type, 16));
  EXPECT_NE(ini.str().find("[" + type + "]\r\nDeviceLanguage=3"), std::string::npos) << ini.str();
  c.GetFormatBlock(block);
  EXPECT_EQ(+block.language, 3);

  const TClockIdentity kept = info.identity;
  for (const char* bad : {"K20]", "K20\r\n[x", "K\n"}) {
    char(&type)[16] = c.GetDeviceInfo(1).identity.device_type;
    std::fill(std::begin(type), std::end(type), '\0');
    std::memcpy(type, bad, std::strlen(bad));
    EXPECT_EQ(c.SaveDeviceLanguage(1), kBadParameter) << bad;
  }
  c.GetDeviceInfo(1).identity = kept;
  std::ofstream(dir / "blocker") << "x";
  setenv("QV_PATHS_DATADIR", (dir / "blocker").c_str(), 1);
  EXPECT_NE(c.SaveDeviceLanguage(2), 0);
  std::stringstream log;
  log << std::ifstream(dir / "DLL_Error.txt").rdbuf();
  EXPECT_NE(log.str().find("DevicePram.ini"), std::string::npos);
  unsetenv("QV_PATHS_DATADIR");
  unsetenv("QV_PATHS_LOGDIR");
}

// Compatibility mode: clock 18 answers only under its hex digits (12). The first call probes
// both forms and takes the device for a current-protocol one; later calls probe nothing.
TEST_F(DeviceApiTest, CompatibilityModeProbesClock18OnceAs12) {
  DriverControllerList list;
  list.set_compatibility(true);
  const int32_t h = list.OpenCommPort(kAddressedCom, 9600);
  ASSERT_NE(h, 0);
  auto c = list.FindByHandle(h);
  ASSERT_TRUE(c->CallClockChangedId(18));
  EXPECT_EQ(c->GetDeviceInfo(18).identity.protocol_kind, deviceapi::kCurrentProtocolKind);
  EXPECT_EQ(c->GetDeviceInfo(18).probe_mode, deviceapi::ProbeMode::kHexDigits);
  EXPECT_TRUE(c->IsNewProtocol());
  const auto heard = addressed_.addresses();
  EXPECT_NE(std::find(heard.begin(), heard.end(), 18), heard.end()) << "probed as given first";
  EXPECT_NE(std::find(heard.begin(), heard.end(), 12), heard.end());

  ASSERT_TRUE(c->CallClockChangedId(18));
  EXPECT_EQ(addressed_.addresses().size(), heard.size()) << "no second probe";
  double when = 0;
  EXPECT_EQ(c->ReadClockTime(&when), 0) << "the device is addressed as 12";
  EXPECT_EQ(addressed_.addresses().back(), 12);
  // In compatibility mode a second open of the serial line opens it again (the old one closed).
  const int32_t again = list.OpenCommPort(kAddressedCom, 9600);
  EXPECT_NE(again, 0);
  EXPECT_EQ(list.FindByHandle(h), again == h ? c : nullptr);
  EXPECT_EQ(list.size(), 1u);
  list.Clear();
}

// USB devices are found by their number: device 5 of {3, 5}; after a close the next open
// searches again; a number nobody has, and a reconnect to it, fail.
class UsbDevices : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    usb_.Attach();
  }
  size_t SerialReads(int i) const {
    size_t n = 0;
    for (const auto& r : usb_.devices[i].requests()) n += r.command == 0x8001;
    return n;
  }

  UsbReaderPair usb_;
};

TEST_F(UsbDevices, TheDeviceWithTheNumberIsTakenAndSearchedAgainAfterAClose) {
  const int32_t h = OpenClientSocket("usb", 5);
  ASSERT_NE(h, 0);
  TConnectParams link{};
  ControllerOf(h).GetLinkParams(link);
  EXPECT_EQ(std::string(link.usb_path), usb_.paths[1]);
  EXPECT_EQ(ControllerOf(h).device_number(), 5);
  EXPECT_EQ(SerialReads(0), 1u);
  EXPECT_EQ(SerialReads(1), 1u);
  double when = 0;
  EXPECT_EQ(ReadClockTime(h, &when), 1) << "device 5 is called at the open";
  EXPECT_EQ(CallClock(h, 7), 1) << "a call keeps the link's device number";
  EXPECT_EQ(OpenClientSocket("USB", 5), h);
  EXPECT_EQ(Controllers().size(), 1u);

  ASSERT_EQ(ClosePortHandle(h), 1);
  const int32_t again = OpenClientSocket("uSb-reader", 5);
  ASSERT_NE(again, 0);
  EXPECT_EQ(SerialReads(1), 2u) << "searched again after the close";
  ClosePortHandle(again);

  EXPECT_EQ(OpenClientSocket("usb", 9), 0);
  EXPECT_EQ(Controllers().size(), 0u);
  TConnectParams key{};
  key.clock_id = 9;
  key.link_kind = kLinkUsb;
  deviceapi::DriverController lone(key, false);
  EXPECT_FALSE(lone.Reconnect(key)) << "never the first listed device";
  EXPECT_EQ(lone.handle(), 0);
}

// A USB link does not capture a network or serial key with the same numbers.
TEST_F(UsbDevices, AUsbLinkCapturesNoOtherKind) {
  const int32_t usb = OpenClientSocket("usb", 3);
  ASSERT_NE(usb, 0);
  const int32_t serial = OpenCommPort(kLineCom, 9600);
  const int32_t network = OpenDevice(0);
  EXPECT_NE(serial, 0);
  EXPECT_NE(network, 0);
  EXPECT_NE(serial, usb);
  EXPECT_NE(network, usb);
  EXPECT_EQ(Controllers().size(), 3u);
}

}  // namespace
}  // namespace qv::testing
