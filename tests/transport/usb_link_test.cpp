// The USB link (kind 3) end to end: the transport object over the HID reader link, against the
// simulated reader on the simulated HID bus.
#include <atomic>
#include <string>

#include "comm_fixture.h"
#include "platform/fd.h"
#include "sim/hid_reader.h"

namespace qv::testing {
namespace {

TConnectParams UsbParams(const std::string& path) {
  TConnectParams p{};
  p.clock_id = 1;
  std::strncpy(p.usb_path, path.c_str(), sizeof p.usb_path - 1);
  p.link_kind = kLinkUsb;
  return p;
}

class UsbLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device answers a current-protocol frame (sent reversed) with the clock data.
    reader_.SetFrameHandler([this](ByteView arrived) -> std::optional<Bytes> {
      Bytes natural(arrived.begin(), arrived.end());
      ReverseBytes(natural);
      QVFrame f;
      if (ReadFrame(natural, f) != FrameStatus::kOk) return std::nullopt;
      ++frames_answered_;
      return BuildFrame(f.sequence, f.address, f.command, kClockData);
    });
    mouse_ = bus_.AddDevice(sim::SimHidKind::kMouse, "USB Optical Mouse");
    reader_path_ = bus_.AddReader(reader_, "Quorvanex USB Card Reader");
    other_ = bus_.AddDevice(sim::SimHidKind::kSilent, "Other HID Device");
    second_path_ = bus_.AddReader(second_, "desk QvK21 reader");
    bus_.AddDevice(sim::SimHidKind::kKeyboard, "USB Keyboard");
  }
  void TearDown() override { comm_->Close(); }

  sim::SimHidReader reader_;
  sim::SimHidReader second_;
  sim::SimHidBus bus_;
  std::string reader_path_, second_path_, mouse_, other_;
  std::atomic<int> frames_answered_{0};
  ComPtr<ICommClass> comm_ = MakeComm();
};

TEST_F(UsbLink, OpensExchangesAFrameListsPathsAndCloses) {
  ASSERT_EQ(comm_->Open(UsbParams(reader_path_)), 0);
  const int32_t handle = comm_->GetDevHandle();
  EXPECT_GE(handle, platform::kFirstLinkFd);
  EXPECT_NE(handle, 9);

  const uint8_t address[] = {0x01};
  const auto e = Transact(*comm_.get(), ClockReadOnTheLine(3), 2000);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.reply, BuildFrame(3, address, 0x0101, kClockData));
  EXPECT_EQ(frames_answered_, 1);
  ASSERT_EQ(reader_.frames().size(), 1u);
  EXPECT_EQ(reader_.frames()[0].bytes, ClockReadOnTheLine(3)) << "the frame reaches the device as sent";
  EXPECT_TRUE(reader_.frames()[0].sum_ok);

  // A send without reply still runs the whole exchange.
  uint8_t request[kCommRequestSize] = {};
  const Bytes line = ClockReadOnTheLine(4);
  std::memcpy(request, line.data(), line.size());
  EXPECT_EQ(comm_->SendData(request, static_cast<int32_t>(line.size()), 1000), 0);
  EXPECT_EQ(frames_answered_, 2);

  // Both readers are listed (product filter in any case); the count also holds the device
  // that is not listed. Mice and keyboards are not counted.
  char paths[kUsbDevPathsSize];
  std::memset(paths, 'x', sizeof paths);
  EXPECT_EQ(comm_->GetUSBDevPaths(paths), 3);
  EXPECT_EQ(std::string(paths), reader_path_ + "," + second_path_ + ",");
  std::string lines(kUsbDevPathLinesSize, 'x');
  EXPECT_EQ(comm_->GetUSBDevPathLines(lines.data()), 3);
  EXPECT_EQ(std::string(lines.c_str()), reader_path_ + "\r\n" + second_path_ + "\r\n");
  EXPECT_EQ(bus_.open_count(mouse_), 0u);

  EXPECT_EQ(comm_->Close(), 0);
  EXPECT_EQ(comm_->GetDevHandle(), 0);
  EXPECT_EQ(comm_->Close(), 0) << "closing a closed link";

  // Reopened after the listing moved the library's one reader link elsewhere.
  ASSERT_EQ(comm_->Open(UsbParams(reader_path_)), 0);
  EXPECT_EQ(Transact(*comm_.get(), ClockReadOnTheLine(5), 2000).result, 0);
}

TEST_F(UsbLink, UnopenablePathsFailAndAClosedLinkAnswersLinkNotOpen) {
  EXPECT_EQ(comm_->Open(UsbParams("/dev/null")), -1);
  EXPECT_EQ(comm_->GetDevHandle(), 0);
  // A path field filled to its last byte without a terminator is read within the field.
  TConnectParams full = UsbParams("");
  std::memset(full.usb_path, 'A', sizeof full.usb_path);
  EXPECT_EQ(comm_->Open(full), -1);

  ASSERT_EQ(comm_->Open(UsbParams(second_path_)), 0);
  ASSERT_EQ(comm_->Close(), 0);
  const auto e = Transact(*comm_.get(), ClockReadOnTheLine(), 200);
  EXPECT_EQ(e.result, 5);
  EXPECT_TRUE(e.reply.empty());
}

TEST_F(UsbLink, OpeningASecondUsbLinkTakesTheLibrarysOneReaderLink) {
  ComPtr<ICommClass> other = MakeComm();
  ASSERT_EQ(comm_->Open(UsbParams(reader_path_)), 0);
  ASSERT_EQ(other->Open(UsbParams(second_path_)), 0);
  second_.SetFrameHandler([](ByteView) { return std::optional<Bytes>(Bytes{0x42}); });
  // The first object's device was closed by the second open: it fails as a link that is not
  // open and never reaches the device the second one opened.
  const auto e = Transact(*comm_.get(), ClockReadOnTheLine(), 2000);
  EXPECT_EQ(e.result, 5);
  EXPECT_TRUE(e.reply.empty());
  uint8_t raw[4] = {1, 2, 3, 4};
  EXPECT_FALSE(comm_->WriteData(raw, sizeof raw, 0));
  EXPECT_TRUE(second_.frames().empty());
  // Closing it leaves the second object's link open.
  EXPECT_EQ(comm_->Close(), 0);
  EXPECT_EQ(Transact(*other.get(), ClockReadOnTheLine(), 2000).reply, Bytes{0x42});
  EXPECT_EQ(other->Close(), 0);
}

}  // namespace
}  // namespace qv::testing
