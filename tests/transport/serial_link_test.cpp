// Serial links against simulated devices on pseudo-terminals.
#include <dirent.h>
#include <fcntl.h>

#include "comm_fixture.h"
#include "common/verify.h"
#include "platform/serial.h"
#include "sim/aeproto/device.h"
#include "sim/ascii/device.h"
#include "sim/carrier.h"

namespace qv::testing {
namespace {

using sim::Fault;

// The count also holds ".", ".." and the descriptor opened for the listing itself, so it is good
// for comparing two calls, not as an absolute number.
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

// Members are destroyed in reverse order: comm_ goes first, then the pseudo-terminal, then the
// device it refers to. Declaring pty_ before device_ would leave it with a dead reference.
class SerialFrameLink : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.Handle(0x0101, [](const sim::ae::Request&, sim::ae::Device&) {
      return std::optional<Bytes>(Bytes(std::begin(kClockData), std::end(kClockData)));
    });
    // The carrier starts before its slave path is mapped, and the mapping is in place before Open,
    // which gets only the port number.
    ASSERT_TRUE(pty_.Start());
    MapComPort(kCom, pty_.slave_path());
    ASSERT_EQ(comm_->Open(SerialParams(kCom)), 0);
  }

  static constexpr int kCom = 7;
  sim::ae::Device device_;
  sim::PtyCarrier pty_{device_};
  ComPtr<ICommClass> comm_ = MakeComm();
};

Bytes ClockReply(uint8_t sequence = 0) {
  const uint8_t address[] = {0x01};
  return BuildFrame(sequence, address, 0x0101, kClockData);
}

// On a serial line the result is 0 once some bytes came, even if the time-out cut the reply short,
// so a caller must check the bytes themselves.
TEST_F(SerialFrameLink, SilenceGives7AndAnIncompleteReplyGives0WithItsBytes) {
  pty_.Arm(Fault::kSilence);
  auto e = Transact(*comm_.get(), ClockReadOnTheLine(), 150);
  EXPECT_EQ(e.result, 7);
  EXPECT_TRUE(e.reply.empty());

  pty_.Arm(Fault::kShort);
  e = Transact(*comm_.get(), ClockReadOnTheLine(), 150);
  EXPECT_EQ(e.result, 0);
  const Bytes full = ClockReply();
  EXPECT_EQ(e.reply, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2)));
}

TEST_F(SerialFrameLink, OtherFaultsReachTheCallerUnchecked) {
  // The transport does not judge frames: checks belong to the driver.
  pty_.Arm(Fault::kBadCheck);
  // The 2000 ms is a ceiling, not a wait: the announced length ends the collection. The spoilt
  // reply keeps its length and differs only in content.
  auto e = Transact(*comm_.get(), ClockReadOnTheLine(), 2000);
  EXPECT_EQ(e.result, 0);
  ASSERT_EQ(e.reply.size(), ClockReply().size());
  EXPECT_NE(e.reply, ClockReply());

  pty_.Arm(Fault::kWrongSequence);
  e = Transact(*comm_.get(), ClockReadOnTheLine(), 2000);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.reply[1] >> 4, 1);

  // Bytes before the frame hide its start: collection runs to the time-out and keeps all.
  pty_.Arm(Fault::kGarbageFirst);
  e = Transact(*comm_.get(), ClockReadOnTheLine(), 200);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.reply.size(), ClockReply().size() + 3);
}

TEST_F(SerialFrameLink, ReopeningReleasesTheOldPort) {
  // Taken with the port already open from SetUp, so an unchanged count after three more opens
  // shows that each one closed the descriptor before it; a leak would add three.
  const int before = OpenDescriptors();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(comm_->Open(SerialParams(kCom)), 0);
  EXPECT_EQ(OpenDescriptors(), before);

  // The port is not shared while open, and free again once closed.
  auto other = MakeComm();
  EXPECT_EQ(other->Open(SerialParams(kCom)), 5);
  EXPECT_EQ(other->GetDevHandle(), 0);
  // Kept because the handle reads 0 after Close. The fcntl check has to come before the next Open,
  // which could be given the same descriptor number and make it look open.
  const int fd = comm_->GetDevHandle();
  EXPECT_EQ(comm_->Close(), 0);
  EXPECT_EQ(comm_->GetDevHandle(), 0);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(other->Open(SerialParams(kCom)), 0);
  EXPECT_EQ(Transact(*other.get(), ClockReadOnTheLine(), 2000).result, 0);

  // Releasing the last reference closes the link.
  const int other_fd = other->GetDevHandle();
  other.reset();
  EXPECT_EQ(fcntl(other_fd, F_GETFD), -1);
}

// A Linux pseudo-terminal stays at 8 data bits without parity, so 7 bits or mark parity can read
// back only if the requested settings are remembered apart from the terminal's own.
TEST_F(SerialFrameLink, LineSettingsReadBackAsSetEvenWhereThePtyRefusesThem) {
  const int fd = comm_->GetDevHandle();
  platform::LineSettings s;
  ASSERT_TRUE(platform::GetLineSettings(fd, s));
  EXPECT_EQ(s.baud_rate, 9600);
  EXPECT_EQ(s.byte_size, 8);
  EXPECT_EQ(s.parity, 3);  // opened in mark parity
  EXPECT_EQ(s.stop_bits, 0);
  EXPECT_TRUE(s.dtr && s.rts);

  // SetParity returns the parity that was in force: 3 from the opening, then 4 from the first
  // call. The rejected 5 gives 255 and changes nothing, as the parity 4 read back below shows.
  EXPECT_EQ(comm_->SetParity(4), 3);
  EXPECT_EQ(comm_->SetParity(4), 4);
  EXPECT_EQ(comm_->SetParity(5), 255);

  comm_->SetPortParams(0, 7, 9, 2);  // baud 0 and parity 9 keep the current values
  ASSERT_TRUE(platform::GetLineSettings(fd, s));
  EXPECT_EQ(s.baud_rate, 9600);
  EXPECT_EQ(s.byte_size, 7);
  EXPECT_EQ(s.parity, 4);
  EXPECT_EQ(s.stop_bits, 2);
  // Byte size 3 and stop bits 9 are refused one by one, so 7 and 2 stay from the call before,
  // while the baud rate and parity 0 of the same call take effect.
  comm_->SetPortParamsEx(19200, 3, 0, 9, 0);
  ASSERT_TRUE(platform::GetLineSettings(fd, s));
  EXPECT_EQ(s.baud_rate, 19200);
  EXPECT_EQ(s.byte_size, 7);
  EXPECT_EQ(s.parity, 0);
  EXPECT_EQ(s.stop_bits, 2);

  comm_->Close();
  EXPECT_EQ(comm_->SetParity(1), 255);
}

TEST(SerialLinkOpen, FailuresAndKinds) {
  auto comm = MakeComm();
  MapComPort(41, "/nonexistent/tty");
  EXPECT_EQ(comm->Open(SerialParams(41)), 5);
  EXPECT_EQ(comm->GetDevHandle(), 0);
  auto usb = SerialParams(1);
  usb.link_kind = kLinkUsb;
  std::strcpy(usb.usb_path, "/nonexistent/hidraw");
  EXPECT_EQ(comm->Open(usb), -1);
  auto odd = SerialParams(1);
  odd.link_kind = 7;
  EXPECT_EQ(comm->Open(odd), -1);

  // Unknown kinds: Open fails with -1, the exchanges report 1.
  uint8_t buf[kCommRequestSize] = {};
  uint8_t reply[kCommReplySize] = {};
  int32_t len = 5;
  EXPECT_EQ(comm->SendAndReceive(buf, 3, reply, &len, 10, 0), 1);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(comm->SendData(buf, 3, 10), 1);

  // Not open: 5.
  comm->SetParams(SerialParams(41));
  EXPECT_EQ(comm->SendAndReceive(buf, 3, reply, &len, 10, 0), 5);
  EXPECT_EQ(comm->SendData(buf, 3, 10), 5);

  // Kind 3 with no reader device: -1 in a build without the reader link, 5 (not open) when the
  // link is there but this object has no device open.
  comm->SetParams(usb);
  const int32_t usb_result = comm->SendAndReceive(buf, 3, reply, &len, 10, 0);
  EXPECT_TRUE(usb_result == -1 || usb_result == 5) << usb_result;
  char paths[kUsbDevPathsSize];
  std::memset(paths, 'x', sizeof paths);
  EXPECT_LE(comm->GetUSBDevPaths(paths), 0);
  EXPECT_EQ(paths[0], 'x');  // untouched when nothing was found
}

// Text replies of the ASCII protocol on a serial line.
struct TextCase {
  const char* name;
  std::string request;         // as written on the line
  bool transport_check;        // check-byte mode of the transport object
  sim::ascii::CheckMode device_mode;
  std::string answer;          // the device's reply text (without terminator)
  std::string expect;          // the reply the caller gets
};

std::string Checked(std::string s) {
  // For "CD!" the XOR is 0x43 ^ 0x44 ^ 0x21 = 0x26, so the line carries "CD!&".
  s += static_cast<char>(Verify::XorCheck(s.data(), s.size()));
  return s;
}

class SerialTextLink : public ::testing::TestWithParam<TextCase> {};

TEST_P(SerialTextLink, CompletesOnTheTerminatorRule) {
  const auto& c = GetParam();
  sim::ascii::Device device;
  device.SetCheckMode(c.device_mode);
  device.Handle("", [&](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>(c.answer); });
  sim::PtyCarrier pty(device);
  ASSERT_TRUE(pty.Start());
  MapComPort(8, pty.slave_path());
  auto comm = MakeComm();
  ASSERT_EQ(comm->Open(SerialParams(8)), 0);
  // The transport's mode and the device's are set separately, which lets a case send a check byte
  // that the transport was not told to expect.
  comm->SetCheckByte(c.transport_check);
  const auto e = Transact(*comm.get(), c.request, 3000);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(AsText(e.reply), c.expect);
  // Well under the 3000 ms allowed, so the terminator ended the collection and not the time-out.
  EXPECT_LT(e.took.count(), 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SerialTextLink,
    ::testing::Values(
        TextCase{"PlainWithoutCheck", "CD!", false, sim::ascii::CheckMode::kNever, "20250101", "20250101!"},
        TextCase{"PlainWithCheck", Checked("CD!"), true, sim::ascii::CheckMode::kFollowRequest, "20250101",
                 Checked("20250101!")},
        TextCase{"CallWithExtraByte", "CALL01!", false, sim::ascii::CheckMode::kAlways, "OK", Checked("OK!")},
        TextCase{"CheckWithExtraByte", "CK!", false, sim::ascii::CheckMode::kAlways, "0001", Checked("0001!")},
        TextCase{"EndWithExtraByte", "END!", false, sim::ascii::CheckMode::kAlways, "DONE", Checked("DONE!")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialRawIo, WriteDataThenReadDataCollectsTheText) {
  sim::ascii::Device device;
  device.SetCheckMode(sim::ascii::CheckMode::kNever);
  device.Handle("CD", [](const sim::ascii::Command&, sim::ascii::Device&) {
    return std::optional<std::string>("20250101120000");
  });
  sim::PtyCarrier pty(device);
  ASSERT_TRUE(pty.Start());
  MapComPort(9, pty.slave_path());
  auto comm = MakeComm();
  ASSERT_EQ(comm->Open(SerialParams(9)), 0);

  const std::string cmd = "CD!";
  ASSERT_TRUE(comm->WriteData(reinterpret_cast<const uint8_t*>(cmd.data()), 3, 0));
  uint8_t buf[kCommRawReadSize] = {};
  int32_t n = 0, err = -1;
  ASSERT_TRUE(comm->ReadData(buf, 100, &n, &err, 2000));
  EXPECT_EQ(AsText(ByteView(buf, static_cast<size_t>(n))), "20250101120000!");

  // A fixed size takes one read; nothing there fails with error code 2.
  EXPECT_FALSE(comm->ReadData(buf, 32, &n, &err, 2000));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(err, 2);
  uint8_t b = 0;
  EXPECT_FALSE(comm->ReadByte(&b, 0, 0));

  ASSERT_TRUE(comm->WriteData(reinterpret_cast<const uint8_t*>(cmd.data()), 3, 0));
  bool got = false;
  // ReadByte does not wait for the reply to arrive, so it is polled, for about 2 seconds at most
  // (400 tries, 5 ms apart).
  for (int i = 0; i < 400 && !got; ++i) {
    got = comm->ReadByte(&b, 0, 0);
    if (!got) usleep(5000);
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(b, '2');

  // Delivers the reply in parts, so ReadDataEx must keep reading until '!' instead of returning
  // the first part.
  pty.Arm(Fault::kSplit);
  // ReadByte took only the '2' of the earlier reply, which leaves 14 bytes uncollected. The read
  // below must return the new reply alone, so those leftovers have to be dropped on the way.
  ASSERT_TRUE(comm->WriteData(reinterpret_cast<const uint8_t*>(cmd.data()), 3, 0));
  ASSERT_TRUE(comm->ReadDataEx(buf, 100, &n, &err, 2000));
  EXPECT_EQ(AsText(ByteView(buf, static_cast<size_t>(n))), "20250101120000!");
}

}  // namespace
}  // namespace qv::testing
