// The reader link over the simulated reader: report trains, acknowledges, receive rounds, the
// receive thread, opening and the HID device list.
#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/fd.h"
#include "sim/hid_reader.h"
#include "hid/reader_exports.h"
#include "hid/usb_link.h"

namespace qv::usb {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using sim::Fault;
using sim::SimHidReader;

Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 13 + 5);
  return b;
}

// The id byte is skipped, and the length is bounded at 63 because a text that fills the report has
// no closing zero.
std::string AckText(const sim::HidReport& r) {
  return std::string(reinterpret_cast<const char*>(r.data()) + 1, strnlen(reinterpret_cast<const char*>(r.data()) + 1, 63));
}

// The clock adds up the processor time of all threads of the process, simulator included, and
// stands still while they sleep. A thread that spins through a 300 ms sleep adds about 300, a
// blocked one next to nothing.
long CpuMillis() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// Each test starts with one simulated reader on the bus, already open. A failed ASSERT in SetUp
// skips the test body, while TearDown still closes the link.
class ReaderLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = bus_.AddReader(reader_);
    ASSERT_TRUE(OpenUSBDevice(path_.c_str()));
  }
  void TearDown() override { CloseUSBDevice(); }

  // The tests pass reply only where they expect success; those that expect failure leave it null,
  // so the length of a failed exchange is not used.
  int32_t Transfer(const Bytes& frame, uint32_t timeout_ms, Bytes* reply = nullptr) {
    uint8_t buffer[kMaxReplyLength] = {};
    int32_t length = -1;
    const int32_t r = USBTransferData(LibraryReaderLink(), frame.data(), frame.size(), timeout_ms, &length, buffer);
    if (reply != nullptr) reply->assign(buffer, buffer + length);
    return r;
  }

  SimHidReader reader_;
  sim::SimHidBus bus_;
  std::string path_;
};

TEST_F(ReaderLinkTest, FramesAndRepliesTravelAsReportTrainsOfTheRightCount) {
  // 60 bytes and the sum byte just fill the 61 free places of the first report; one byte more
  // costs a second. A further report adds 63, so 123 bytes with their sum fit in two (61 + 63 =
  // 124) and 124 bytes do not.
  const struct {
    size_t length;
    size_t reports;
  } cases[] = {{60, 1}, {61, 2}, {123, 2}, {124, 3}, {488, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    reader_.ClearRecords();
    const Bytes frame = Counting(c.length);
    Bytes reply;
    ASSERT_EQ(Transfer(frame, 1000, &reply), kTransferOk);
    EXPECT_EQ(reply, frame) << "the simulated reader echoes the frame";
    const auto frames = reader_.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].reports, c.reports);
    EXPECT_TRUE(frames[0].sum_ok);
    EXPECT_EQ(frames[0].bytes, frame);
    // The acknowledge is recorded on the reader's side and may come after Transfer has returned,
    // so it is waited for before the list is read.
    ASSERT_TRUE(reader_.WaitForHostAcks(1, 1s));
    EXPECT_EQ(AckText(reader_.host_acks()[0]), "T");
  }
}

TEST_F(ReaderLinkTest, ReplyLengthsOutsideOneTo488FailAtOnceWithoutAcknowledge) {
  // The first part announces 489 bytes: refused before any further part is awaited.
  reader_.AnnounceNextLength(489);
  // The 5000 ms time-out is far above the 2 s bound, so a wait for further parts could not go
  // unseen.
  const auto start = Clock::now();
  EXPECT_EQ(Transfer(Counting(10), 5000), kTransferFailed);
  EXPECT_LT(Clock::now() - start, 2s) << "no waiting for parts of a length that is refused anyway";
  reader_.FailNext(Fault::kEmpty);
  EXPECT_EQ(Transfer(Counting(10), 5000), kTransferFailed);
  EXPECT_TRUE(reader_.host_acks().empty());
  EXPECT_EQ(Transfer(Counting(10), 1000), kTransferOk) << "the next exchange is clean";
}

// A refusal names the length and makes the reader send its reply again within the same call: two
// replies and two acknowledges, F and then T, for one Transfer.
TEST_F(ReaderLinkTest, BadSumIsRefusedWithItsLengthAndTheResentReplyTaken) {
  reader_.FailNext(Fault::kBadCheck);
  const Bytes frame = Counting(61);
  Bytes reply;
  ASSERT_EQ(Transfer(frame, 1000, &reply), kTransferOk);
  EXPECT_EQ(reply, frame);
  ASSERT_TRUE(reader_.WaitForHostAcks(2, 1s));
  const auto acks = reader_.host_acks();
  ASSERT_EQ(acks.size(), 2u);
  EXPECT_EQ(AckText(acks[0]), "F0data checksum is error,datalen=61");
  EXPECT_EQ(AckText(acks[1]), "T");
  EXPECT_EQ(reader_.replies_sent(), 2u);
}

TEST_F(ReaderLinkTest, ElevenRoundsAtMost) {
  // 100 faults are more than the link will sit through, so the end comes from its own limit and
  // not from a good reply.
  reader_.FailNext(Fault::kBadCheck, 100);
  EXPECT_EQ(Transfer(Counting(20), 1000), kTransferFailed);
  ASSERT_TRUE(reader_.WaitForHostAcks(11, 1s));
  const auto acks = reader_.host_acks();
  EXPECT_EQ(acks.size(), 11u);
  for (const auto& a : acks) EXPECT_EQ(AckText(a), "F0data checksum is error,datalen=20");
}

// A reply of which nothing came is refused with a text of its own, so the reader can tell it from
// a damaged one. Unlike a bad sum, silence ends the call in failure instead of being made good by
// a resend.
TEST_F(ReaderLinkTest, SilenceIsAnsweredWithDataCountZero) {
  reader_.FailNext(Fault::kSilence);
  const auto start = Clock::now();
  EXPECT_EQ(Transfer(Counting(8), 150), kTransferFailed);
  EXPECT_GE(Clock::now() - start, 150ms) << "the reply is awaited the whole time-out";
  ASSERT_TRUE(reader_.WaitForHostAcks(1, 1s));
  EXPECT_EQ(AckText(reader_.host_acks()[0]), "F0DataCount is zero dataCount=0");
}

TEST_F(ReaderLinkTest, RepliesThatComeLateSplitOrAfterStrayReportsAreCollected) {
  // 200 bytes need four reports (61 + 63 + 63 + 13, then the sum), so there are places in the
  // train where a delay, a split or a stray report can fall.
  const Bytes frame = Counting(200);
  Bytes reply;
  reader_.SetLateDelay(50ms);
  reader_.FailNext(Fault::kLate);
  EXPECT_EQ(Transfer(frame, 2000, &reply), kTransferOk);
  EXPECT_EQ(reply, frame);
  reader_.FailNext(Fault::kSplit);
  EXPECT_EQ(Transfer(frame, 2000, &reply), kTransferOk);
  EXPECT_EQ(reply, frame);
  reader_.FailNext(Fault::kGarbageFirst);
  EXPECT_EQ(Transfer(frame, 2000, &reply), kTransferOk);
  EXPECT_EQ(reply, frame);
}

// The lost second part held only the sum byte: all 61 data bytes had arrived. The link still
// refuses, with the same text as for a bad sum, since nothing vouches for them.
TEST_F(ReaderLinkTest, IncompleteReplyIsAskedForAgainNotPatchedWithZeros) {
  reader_.FailNext(Fault::kShort);  // only the first of two parts
  const Bytes frame = Counting(61);
  Bytes reply;
  ASSERT_EQ(Transfer(frame, 600, &reply), kTransferOk);
  EXPECT_EQ(reply, frame);
  ASSERT_TRUE(reader_.WaitForHostAcks(2, 1s));
  EXPECT_EQ(AckText(reader_.host_acks()[0]), "F0data checksum is error,datalen=61");
}

TEST_F(ReaderLinkTest, FrameAcknowledgeIsAwaited100ms) {
  reader_.SetFrameAck(SimHidReader::FrameAck::kRefuse);
  EXPECT_EQ(Transfer(Counting(5), 1000), kTransferFailed);

  reader_.SetFrameAck(SimHidReader::FrameAck::kNone);
  auto start = Clock::now();
  EXPECT_EQ(Transfer(Counting(5), 1000), kTransferFailed);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, 100ms);
  EXPECT_LT(waited, 1000ms) << "the acknowledge wait is its own, not the reply time-out";

  // 250 ms is past the 100 ms wait, so the exchange fails although the reader accepts the frame
  // and goes on to answer it.
  reader_.SetFrameAck(SimHidReader::FrameAck::kAccept, 250ms);
  EXPECT_EQ(Transfer(Counting(5), 1000), kTransferFailed);
  // Let the slow reader catch up; its late acknowledge and reply must not pass for the next one's.
  std::this_thread::sleep_for(400ms);
  reader_.SetFrameAck(SimHidReader::FrameAck::kAccept, 20ms);
  Bytes reply;
  // Six bytes instead of five make a left-over reply of the failed exchange tell itself apart.
  EXPECT_EQ(Transfer(Counting(6), 1000, &reply), kTransferOk);
  EXPECT_EQ(reply, Counting(6));
}

TEST_F(ReaderLinkTest, NoLinkNoDeviceAndBadArguments) {
  uint8_t buffer[kMaxReplyLength];
  // Starts at a value other than 0 to show that the call itself clears it, even without a link.
  int32_t length = 7;
  const Bytes frame = Counting(4);
  EXPECT_EQ(USBTransferData(nullptr, frame.data(), frame.size(), 100, &length, buffer), kTransferNoLink);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(USBTransferData(LibraryReaderLink(), frame.data(), 0, 100, &length, buffer), kTransferFailed);
  EXPECT_EQ(USBTransferData(LibraryReaderLink(), frame.data(), frame.size(), 100, &length, nullptr), kTransferFailed);
  ASSERT_TRUE(CloseUSBDevice());
  EXPECT_EQ(GetUSBDeviceHandle(), 0);
  EXPECT_EQ(Transfer(frame, 100), kTransferFailed);
}

TEST_F(ReaderLinkTest, OnlyListedHidNodesOpenAndHandlesAreHigh) {
  const int32_t handle = GetUSBDeviceHandle();
  EXPECT_GE(handle, platform::kFirstLinkFd);
  // 9 is the number the reader fixtures use for the USB reader whatever its descriptor, so the
  // open device must not really have it.
  EXPECT_NE(handle, 9);
  for (const char* bad : {"/etc/passwd", "/dev/null", "", "../hidraw0"}) {
    EXPECT_FALSE(OpenUSBDevice(bad)) << bad;
    EXPECT_EQ(GetUSBDeviceHandle(), 0) << "opening closes the device open before";
  }
  EXPECT_FALSE(OpenUSBDevice(nullptr));
  // The one open is from SetUp: none of the refused paths reached the listed node.
  EXPECT_EQ(bus_.open_count(path_), 1u);
  ASSERT_TRUE(OpenUSBDevice(path_.c_str()));
  EXPECT_GE(GetUSBDeviceHandle(), platform::kFirstLinkFd);
  EXPECT_EQ(Transfer(Counting(3), 1000), kTransferOk);
}

TEST_F(ReaderLinkTest, ReceiveThreadFollowsReopenAndStopsOnClose) {
  ASSERT_EQ(Transfer(Counting(3), 1000), kTransferOk);  // the receive thread runs from here
  SimHidReader second;
  // This reader answers a frame with 0x42 instead of an echo, so the reply tells which device the
  // receive thread was reading.
  second.SetFrameHandler([](ByteView) { return std::optional<Bytes>(Bytes{0x42}); });
  const std::string other = bus_.AddReader(second);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(OpenUSBDevice(other.c_str()));
    Bytes reply;
    ASSERT_EQ(Transfer(Counting(3), 1000, &reply), kTransferOk);
    EXPECT_EQ(reply, Bytes{0x42});
    ASSERT_TRUE(OpenUSBDevice(path_.c_str()));
    ASSERT_EQ(Transfer(Counting(3), 1000, &reply), kTransferOk);
    EXPECT_EQ(reply, Counting(3));
  }
  // Closing stops and joins the thread while its read is pending; the next transfer starts a new one.
  const auto start = Clock::now();
  ASSERT_TRUE(CloseUSBDevice());
  EXPECT_LT(Clock::now() - start, 1s);
  ASSERT_TRUE(OpenUSBDevice(path_.c_str()));
  EXPECT_EQ(Transfer(Counting(3), 1000), kTransferOk);
}

TEST_F(ReaderLinkTest, ReceiveThreadSleepsWithoutADeviceAndAfterTheDeviceIsGone) {
  ASSERT_EQ(Transfer(Counting(3), 1000), kTransferOk);
  // No device open (an unlisted path leaves the link without one), thread still alive.
  ASSERT_FALSE(OpenUSBDevice("/nonexistent"));
  long cpu = CpuMillis();
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(CpuMillis() - cpu, 100) << "the receive thread must not spin without a device";

  // The device goes away under an open link: its reads end, and the thread waits for another.
  auto gone = std::make_unique<SimHidReader>();
  const std::string node = bus_.AddReader(*gone);
  ASSERT_TRUE(OpenUSBDevice(node.c_str()));
  // The reader is destroyed while the link still has its node open, as when a device is unplugged.
  gone.reset();
  cpu = CpuMillis();
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(CpuMillis() - cpu, 100) << "a dead device must not make the thread spin";
  EXPECT_EQ(Transfer(Counting(3), 100), kTransferFailed);
  ASSERT_TRUE(OpenUSBDevice(path_.c_str()));
  EXPECT_EQ(Transfer(Counting(3), 1000), kTransferOk);
}

// No device is opened up front here, since listing opens devices itself and the tests look at what
// it leaves behind.
class DeviceListTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseUSBDevice(); }
  SimHidReader reader_;
  sim::SimHidBus bus_;
};

TEST_F(DeviceListTest, ListsReadersAndLeavesMiceAndKeyboardsOutUnlessAskedFor) {
  const std::string mouse = bus_.AddDevice(sim::SimHidKind::kMouse, "USB Optical Mouse");
  const std::string reader = bus_.AddReader(reader_, "Quorvanex QVK21 Reader");
  const std::string keyboard = bus_.AddDevice(sim::SimHidKind::kKeyboard, "USB Keyboard");
  const std::string silent = bus_.AddDevice(sim::SimHidKind::kSilent, "Other HID Device");

  auto list = std::make_unique<TUSBDevInfoList>();
  // The fill makes a field that the call leaves untouched visible: path[0] past the count must
  // become 0.
  std::memset(list.get(), 0x5A, sizeof *list);
  GetUSBDevInfoList(list.get(), false);
  // Of four devices the mouse and the keyboard drop out; the others keep the order in which they
  // were added.
  ASSERT_EQ(list->count, 2);
  const TUSBDevInfo& r = list->devices[0];
  EXPECT_EQ(std::string(r.path), reader);
  EXPECT_EQ(r.path_length, static_cast<int32_t>(reader.size()));
  EXPECT_EQ(std::string(r.product), "Quorvanex QVK21 Reader");
  EXPECT_EQ(r.description_length, static_cast<int32_t>(std::strlen("Quorvanex QVK21 Reader")));
  EXPECT_EQ(std::string(r.class_name), "HIDClass");
  EXPECT_EQ(r.class_name_length, 8);
  EXPECT_EQ(r.instance, 1);
  EXPECT_EQ(std::string(list->devices[1].path), silent);
  EXPECT_EQ(list->devices[2].path[0], 0) << "entries past the count are cleared";
  EXPECT_EQ(bus_.open_count(mouse) + bus_.open_count(keyboard), 0u) << "mice and keyboards are not opened";
  EXPECT_EQ(bus_.open_count(reader), 1u);
  // The link stays on the last listed device that is not a mouse or keyboard.
  EXPECT_GE(GetUSBDeviceHandle(), platform::kFirstLinkFd);

  // With true the mouse and keyboard take their places in the order of adding, so the reader moves
  // from index 0 to 1. The mouse carries a description but no product text.
  GetUSBDevInfoList(list.get(), true);
  ASSERT_EQ(list->count, 4);
  EXPECT_EQ(std::string(list->devices[0].class_name), "Mouse");
  EXPECT_EQ(list->devices[0].product[0], 0);
  EXPECT_EQ(list->devices[0].description_length, static_cast<int32_t>(std::strlen("USB Optical Mouse")));
  EXPECT_EQ(std::string(list->devices[2].class_name), "Keyboard");
  EXPECT_EQ(std::string(list->devices[1].product), "Quorvanex QVK21 Reader");

  // After listing, the reader is reachable once opened.
  ASSERT_TRUE(OpenUSBDevice(reader.c_str()));
  uint8_t buffer[kMaxReplyLength];
  int32_t length = 0;
  const uint8_t frame[] = {0xAE, 0x00, 0x01};
  EXPECT_EQ(USBTransferData(LibraryReaderLink(), frame, sizeof frame, 1000, &length, buffer), kTransferOk);
  EXPECT_EQ(length, 3);
}

TEST_F(DeviceListTest, OnlyMouseAndKeyboardGiveAnEmptyListAndAClosedLink) {
  const std::string reader = bus_.AddReader(reader_);
  ASSERT_TRUE(OpenUSBDevice(reader.c_str()));
  sim::SimHidBus only_pointing;  // a machine with a mouse and a keyboard and nothing else
  only_pointing.AddDevice(sim::SimHidKind::kMouse, "Mouse");
  only_pointing.AddDevice(sim::SimHidKind::kKeyboard, "Keyboard");
  TUSBDevInfoList list;
  GetUSBDevInfoList(&list, false);
  // The reader on the first bus is not listed: the bus made last is the one looked at. Listing
  // also closed the link opened above.
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(GetUSBDeviceHandle(), 0);
  GetUSBDevInfoList(nullptr, false);  // no list: nothing happens
}

}  // namespace
}  // namespace qv::usb
