// Opening and closing links through the identify object over every link kind, and the serial
// line settings it makes.
#include <termios.h>

#include <optional>

#include "identify_fixture.h"
#include "platform/fd.h"
#include "platform/serial.h"
#include "sim/ascii/old_clock.h"
#include "sim/hid_reader.h"

namespace qv::testing {
namespace {

// A current-protocol device behind a simulated HID reader: frames reach it as they arrive.
void ServeFramesWith(sim::SimHidReader& reader, sim::ae::Device& device) {
  // The handler holds the device by reference, so the device must live as long as frames can
  // arrive at the reader. It passes on the first reply and drops further ones; a device that stays
  // silent becomes nullopt.
  reader.SetFrameHandler([&device](ByteView arrived) -> std::optional<Bytes> {
    auto replies = device.Feed(arrived, true);
    if (replies.empty()) return std::nullopt;
    return replies.front();
  });
}

// Members are built in declaration order and destroyed in reverse, and the carriers hold on to
// their devices. Each device therefore has to stay declared before the carrier that serves it.
class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpCurrentDevice(udp_device_, 1);
    SetUpCurrentDevice(usb_device_, 3);
    ServeFramesWith(reader_, usb_device_);
    ASSERT_TRUE(pty_.Start());
    ASSERT_TRUE(udp_.Start());
    usb_path_ = bus_.AddReader(reader_, "Quorvanex USB Card Reader");
  }
  void TearDown() override {
    pty_.Stop();
    udp_.Stop();
  }

  sim::ascii::OldClock clock_;
  sim::PtyCarrier pty_{clock_};
  sim::ae::Device udp_device_;
  sim::UdpCarrier udp_{udp_device_};
  sim::ae::Device usb_device_;
  sim::SimHidReader reader_;
  sim::SimHidBus bus_;
  std::string usb_path_;
};

TEST_F(Links, EachKindOpensWithTheTransportsHandleAndNumbersAreNotReusedAtOnce) {
  const struct {
    const char* name;
    TConnectParams params;
  } kLinks[] = {
      {"serial", SerialParamsAt(7, pty_.slave_path())},
      {"udp", UdpLink(udp_)},
      {"usb", UsbLink(usb_path_)},
  };
  auto identify = MakeIdentify();
  for (const auto& link : kLinks) {
    // Zero cannot equal a valid handle, so the comparison with the previous number only bites in
    // the second cycle of each link kind.
    int32_t previous = 0;
    for (int cycle = 0; cycle < 2; ++cycle) {
      const int32_t handle = identify->OpenLink(link.params);
      ASSERT_GE(handle, platform::kFirstLinkFd) << link.name;
      ComPtr<ICommClass> comm;
      identify->GetCommClass(comm.put());
      ASSERT_TRUE(comm) << link.name;
      EXPECT_EQ(comm->GetDevHandle(), handle) << link.name;
      // POSIX hands out the lowest free descriptor, so a plain close and open would usually return
      // the same number. A caller still holding the old handle would then reach the new link
      // unnoticed.
      EXPECT_NE(handle, previous) << link.name << ": a closed number came back at once";
      previous = handle;
      EXPECT_EQ(identify->CloseLink(), 0) << link.name;
    }
  }
  EXPECT_EQ(identify->CloseLink(), 5) << "no link open";
}

TEST_F(Links, RefusedRecordsGiveZeroAndOpenNothing) {
  TConnectParams tcp = UdpLink(udp_);
  tcp.link_kind = kLinkUdpLoop;
  TConnectParams unknown = UdpLink(udp_);
  unknown.link_kind = 7;
  TConnectParams no_such_port = SerialParamsAt(8, "/nonexistent/tty");
  // Four different reasons to refuse: an empty USB path, the kind kLinkUdpLoop, a kind number 7
  // and a serial path that does not exist. The two UDP records are otherwise copies of one that
  // opens.
  const TConnectParams kRefused[] = {UsbLink(""), tcp, unknown, no_such_port};
  auto identify = MakeIdentify();
  for (const auto& params : kRefused) {
    EXPECT_EQ(identify->OpenLink(params), 0) << "kind " << params.link_kind;
    ComPtr<ICommClass> comm;
    // The communication object is handed out even after a refused open; its handle of 0 shows that
    // no link stands behind it.
    identify->GetCommClass(comm.put());
    EXPECT_EQ(comm->GetDevHandle(), 0);
  }
  EXPECT_EQ(bus_.open_count(usb_path_), 0u) << "an empty path never reaches a device";
}

TEST_F(Links, MarkAndSpaceParityReachTheLine) {
  auto identify = MakeIdentify();
  const int32_t handle = identify->OpenLink(SerialParamsAt(7, pty_.slave_path()));
  ASSERT_GT(handle, 0);
  // With PARENB and CMSPAR set, PARODD selects the fixed parity bit: set gives mark (3), clear
  // gives space (4).
  const struct {
    uint8_t parity;
    bool odd;
  } kParities[] = {{3, true}, {4, false}};
  for (const auto& p : kParities) {
    EXPECT_NE(identify->SetPortParity(p.parity), 255);
    EXPECT_EQ(identify->GetPortParity(), p.parity);
    platform::LineSettings shadow;
    ASSERT_TRUE(platform::GetLineSettings(handle, shadow));
    EXPECT_EQ(shadow.parity, p.parity);
    // Linux pseudo-terminals drop the parity and byte-size bits a caller sets, so the line's
    // own flags are read only where the kernel keeps them.
    termios t{};
    ASSERT_EQ(tcgetattr(handle, &t), 0);
    if (t.c_cflag & PARENB) {
      EXPECT_TRUE(t.c_cflag & CMSPAR) << int(p.parity);
      EXPECT_EQ((t.c_cflag & PARODD) != 0, p.odd) << int(p.parity);
    }
  }
  // 255 reports a refused parity. The value read back stays 4, the last one the loop set.
  EXPECT_EQ(identify->SetPortParity(5), 255);
  EXPECT_EQ(identify->GetPortParity(), 4);
}

TEST_F(Links, LineSettingsMapToTermiosAndOneAndAHalfStopBitsIsRefused) {
  auto identify = MakeIdentify();
  const int32_t handle = identify->OpenLink(SerialParamsAt(7, pty_.slave_path()));
  ASSERT_GT(handle, 0);
  // Stop-bits code 2 means two stop bits and must set CSTOPB; the later call with code 0 means one
  // and must clear it again, which shows that a new setting replaces the old flags.
  EXPECT_TRUE(identify->InitCommPort(19200, 7, 2, 2));
  platform::LineSettings s;
  ASSERT_TRUE(platform::GetLineSettings(handle, s));
  EXPECT_EQ(s.byte_size, 7);
  EXPECT_EQ(s.parity, 2);
  termios t{};
  ASSERT_EQ(tcgetattr(handle, &t), 0);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
  EXPECT_TRUE(identify->SetPortPara(9600, 8, 0, 0, 1));
  ASSERT_EQ(tcgetattr(handle, &t), 0);
  EXPECT_FALSE(t.c_cflag & CSTOPB);

  // Each row differs in one value from 8, 0, 0, which SetPortPara has just accepted, so a refusal
  // can be traced to that value. Stop-bits code 1 is one and a half; 3, parity 5 and byte sizes 9
  // and 4 are out of range.
  const struct {
    uint8_t byte_size, parity, stop_bits;
  } kRefused[] = {{8, 0, 1}, {8, 0, 3}, {8, 5, 0}, {9, 0, 0}, {4, 0, 0}};
  for (const auto& r : kRefused) {
    EXPECT_FALSE(identify->InitCommPort(9600, r.byte_size, r.parity, r.stop_bits));
    EXPECT_FALSE(identify->SetPortPara(9600, r.byte_size, r.parity, r.stop_bits, 0));
  }
  ASSERT_TRUE(platform::GetLineSettings(handle, s));
  EXPECT_EQ(s.stop_bits, 0) << "a refused setting leaves the line as it was";
  EXPECT_EQ(s.byte_size, 8);
}

TEST_F(Links, OnlyTheSuitesUsbDevicesAreListed) {
  // Two of the four devices on the bus count. The foreign reader fails on its name, and the
  // keyboard is left out although its name begins like the fixture's reader, so the name alone
  // does not decide.
  sim::SimHidReader second, foreign;
  const std::string second_path = bus_.AddReader(second, "QVK21 desk reader");
  bus_.AddReader(foreign, "Generic Card Reader");
  bus_.AddDevice(sim::SimHidKind::kKeyboard, "Quorvanex Keyboard");
  auto identify = MakeIdentify();
  // The fill of 'x' lets the last check prove that the whole rest of the buffer is zeroed, not
  // just the byte that ends the text.
  std::string lines(kIdentifyUsbPathLinesSize, 'x');
  EXPECT_EQ(identify->GetUSBDevPathLines(lines.data()), 2);
  // Paths come in the order the readers were added, and each one ends in CR LF, the last included.
  EXPECT_EQ(std::string(lines.c_str()), usb_path_ + "\r\n" + second_path + "\r\n");
  EXPECT_EQ(lines.find_first_not_of('\0', std::string(lines.c_str()).size()), std::string::npos);
}

// The library keeps one USB reader link: a second identify object's open closes the first's
// device, which then fails as a link that is not open and never reaches the second device.
TEST_F(Links, AUsbLinkClosedByAnotherOpenFailsAndNeverReachesTheOtherDevice) {
  sim::ae::Device number5;
  SetUpCurrentDevice(number5, 5);
  sim::SimHidReader reader5;
  ServeFramesWith(reader5, number5);
  const std::string path5 = bus_.AddReader(reader5, "Quorvanex USB Card Reader");

  auto first = MakeIdentify();
  auto second = MakeIdentify();
  ASSERT_GT(first->OpenLink(UsbLink(usb_path_, 3)), 0);
  TClockIdentity id{};
  // The exchange works before the second open, so the failures further down can be put down to
  // that open.
  ASSERT_TRUE(first->IdentifyClock(0, &id));
  EXPECT_EQ(+id.protocol_kind, kIdentityCurrentProtocol);
  ASSERT_GT(second->OpenLink(UsbLink(path5, 5)), 0);

  ComPtr<ICommClass> comm;
  first->GetCommClass(comm.put());
  uint8_t request[kCommRequestSize] = {0xAE};
  uint8_t reply[kCommReplySize];
  // Starts at -1 to show that a failed exchange still writes a length of 0.
  int32_t reply_length = -1;
  EXPECT_EQ(comm->SendAndReceive(request, 8, reply, &reply_length, 500, 0), 5);
  EXPECT_EQ(reply_length, 0);
  EXPECT_FALSE(first->IdentifyClock(0, &id));
  // This has to come before the second object identifies its clock, since that adds a request to
  // the same list.
  EXPECT_TRUE(number5.requests().empty());
  // The first object still counts its link as open and closes it with 0, not 5. The identification
  // that follows proves this close did not touch the second object's reader.
  EXPECT_EQ(first->CloseLink(), 0);

  ASSERT_TRUE(second->IdentifyClock(0, &id)) << "the second link stays open";
  EXPECT_EQ(number5.requests().size(), 1u);
  char serial[kIdentifySerialBufferSize];
  ASSERT_TRUE(second->CallClock(0) == 0);
  // The serial ends in 05, the number given to this device, so the answer came from it and not
  // from device 3.
  EXPECT_EQ(second->ReadSerial(serial), 1);
  EXPECT_STREQ(serial, "2024000000000005");
}

}  // namespace
}  // namespace qv::testing
