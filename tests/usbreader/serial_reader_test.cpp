// The serial reply reader, the plain command exports on both paths, the current-protocol
// commands over the USB reader and the search for a USB reader.
#include <pty.h>
#include <termios.h>

#include <cstring>
#include <thread>

#include "common/qvframe.h"
#include "platform/fd.h"
#include "reader_fixtures.h"
#include "serialreader/command_paths.h"
#include "serialreader/rfsim.h"
#include "serialreader/serial_io.h"
#include "hid/command_block.h"
#include "hid/usb_link.h"

namespace qv::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using serialreader::SerialReply;

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(SerialReply, EndsAsTheReplyItselfSays) {
  // A framed reply is 90, a count and that many bytes. In the two-read case the count 12 (hex)
  // asks for 18 bytes and the first read brings 16, the last two of them 90 00. The reply is
  // complete only with the next two bytes.
  const struct {
    const char* name;
    std::vector<Bytes> pieces;
    bool complete;
    Bytes kept;
  } cases[] = {
      {"ok mark", {Text("#OK!x")}, true, Text("#OK!x")},
      {"ok mark short", {Text("#OK!")}, false, Text("#OK!")},
      {"esp", {Text("abESPc")}, true, Text("abESPc")},
      {"status words only", {{0x90, 0x00, 0x90, 0x00}}, true, {0x90, 0x00, 0x90, 0x00}},
      {"error status", {{0x90, 0x02, 0x6A, 0x82}}, true, {0x90, 0x02, 0x6A, 0x82}},
      // Block data that ends in 90 00 at a read boundary is not yet a complete reply.
      {"data ending in a status word",
       {FromHex("901211223344556677889900112233449000")},
       false,
       FromHex("901211223344556677889900112233449000")},
      {"block in two reads",
       {FromHex("901211223344556677889900112233449000"), FromHex("9000")},
       true,
       FromHex("9012112233445566778899001122334490009000")},
      {"bytes after the reply are not part of it", {FromHex("9002900055AA")}, true, FromHex("90029000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a fresh reader because it keeps the bytes added so far. Completeness is
    // checked once, after the last piece.
    SerialReply r;
    for (const auto& p : c.pieces) r.Add(p);
    EXPECT_EQ(r.complete(), c.complete);
    EXPECT_EQ(AsBytes(r.bytes()).size(), c.kept.size());
    EXPECT_EQ(Bytes(r.bytes().begin(), r.bytes().end()), c.kept);
  }
  SerialReply full;
  // The 600 letters match no reply form, so only the full buffer can end this one. What exceeds
  // kMaxReply is dropped.
  EXPECT_TRUE(full.Add(Bytes(600, 0x41))) << "a full buffer ends the reply";
  EXPECT_EQ(full.bytes().size(), serialreader::kMaxReply);
}

// A reader on a pseudo-terminal that answers every piece with a fixed reply.
class FixedReply : public sim::Responder {
 public:
  explicit FixedReply(Bytes reply) : reply_(std::move(reply)) {}
  // The request's content is ignored, and a request that arrived in several pieces would be
  // answered once per piece.
  std::vector<Bytes> Feed(ByteView, bool) override { return {reply_}; }
  // Replies are left unchanged under any fault, so the silence used below has to come from the
  // carrier that holds this device.
  void Spoil(sim::Fault, Bytes&) override {}

 private:
  Bytes reply_;
};

TEST(SerialIo, ReadEndsOnTheCompleteReplyOrAfterTwoSeconds) {
  FixedReply device(Text("#OK!x"));
  // The device is declared before its carrier, so it is destroyed after it and stays valid while
  // the carrier can still call it.
  sim::PtyCarrier pty(device);
  ASSERT_TRUE(pty.Start());
  const int fd = OpenPtyAsCom(12, pty.slave_path());
  // Port handles start at 16. The next test relies on this when it expects lower numbers to be
  // refused.
  ASSERT_GE(fd, 16);
  ASSERT_TRUE(PublicFunc::ComWrite(fd, AsBytes(std::string_view("CMD"))));
  auto start = Clock::now();
  EXPECT_EQ(PublicFunc::ComRead(fd), "#OK!x");
  // The bound lies well under the two-second time-out, so the read must have ended because the
  // reply was complete.
  EXPECT_LT(Clock::now() - start, 1000ms);

  pty.Arm(sim::Fault::kSilence);
  ASSERT_TRUE(PublicFunc::ComWrite(fd, AsBytes(std::string_view("CMD"))));
  start = Clock::now();
  EXPECT_EQ(PublicFunc::ComRead(fd), "");
  EXPECT_GE(Clock::now() - start, 2000ms) << "a silent reader is awaited the whole read time-out";
  platform::CloseSerialPort(fd);
}

TEST(SerialIo, WritesAreBoundedAndRefusedOnHandlesThatAreNoPort) {
  // These are an invalid descriptor, the three standard streams and two numbers below 16. None may
  // be written to or read from, even if the process has such a descriptor open.
  for (int32_t handle : {-1, 0, 1, 2, 9, 15}) {
    EXPECT_FALSE(PublicFunc::ComWrite(handle, AsBytes(std::string_view("x")))) << handle;
    EXPECT_EQ(PublicFunc::ComRead(handle), "") << handle;
  }
  // Nobody reads the line: the write gives up within a bounded time and reports failure.
  int master = -1, slave = -1;
  char name[256] = {};
  termios raw{};
  // Raw mode makes the line pass bytes unchanged, without echo or line editing, so the terminal
  // itself consumes nothing of the write.
  cfmakeraw(&raw);
  ASSERT_EQ(openpty(&master, &slave, name, &raw, nullptr), 0);
  // Both ends stay open for the whole test. If the master were closed, the write would fail at
  // once with a hang-up instead of meeting a full buffer.
  platform::UniqueFd keep_master(platform::AdoptFd(master)), keep_slave(platform::AdoptFd(slave));
  const int fd = OpenPtyAsCom(13, name);
  ASSERT_GE(fd, 16);
  const auto start = Clock::now();
  // One mebibyte is far more than a pseudo-terminal buffers, so the write blocks part of the way
  // and has to give up by itself.
  EXPECT_FALSE(PublicFunc::ComWrite(fd, Bytes(1 << 20, 0x55)));
  EXPECT_LT(Clock::now() - start, 5s);
  platform::CloseSerialPort(fd);
}

TEST_P(RfsimReaderTest, SendSimpleCmdAnswersOnItsPathWithTheReplyInHex) {
  const Bytes request = FromHex("8005400A000000");
  const QVByteText counted = Counted(request);
  const std::string reply = SendSimpleCmd(handle_, &counted, 0);
  // The text is the complete frame and not just the data: 90, the count 12 (hex) for 16 + 2 bytes,
  // A0 to AF, and the status 9000.
  EXPECT_EQ(reply, "9012A0A1A2A3A4A5A6A7A8A9AAABACADAEAF9000");
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], request);

  char hex[serialreader::kReplyTextSize];
  // The USB command code is passed on both paths, and the result must match SendSimpleCmd on the
  // serial port as well.
  EXPECT_TRUE(SendComUsbCmd(handle_, &counted, hex, usb::kCmdRfsimPassThrough, 0));
  EXPECT_EQ(std::string(hex), reply);

  ShortWaits short_waits;
  Silence();
  EXPECT_STREQ(SendSimpleCmd(handle_, &counted, 0), "");
  // Silence is armed again because the call before it has already met the first one.
  Silence();
  // The old text must be gone after the failure, so that a caller who skips the result does not
  // take it for a reply.
  std::strcpy(hex, "stale");
  EXPECT_FALSE(SendComUsbCmd(handle_, &counted, hex, usb::kCmdRfsimPassThrough, 0)) << "a silent reader is a failure";
  EXPECT_STREQ(hex, "");
}

INSTANTIATE_TEST_SUITE_P(Paths, RfsimReaderTest, ::testing::Values(Path::kSerial, Path::kUsb), PathName);

TEST(PlainCommands, UnknownHandlesAndMissingArgumentsAreRefused) {
  const Bytes request = FromHex("80054004000000");
  const QVByteText counted = Counted(request);
  // The handles 3, 5 and 9 lie below the port range and no USB reader is open here. The calls must
  // return empty or false, also when the request or the output buffer is null.
  EXPECT_STREQ(SendSimpleCmd(3, &counted, 0), "");
  EXPECT_STREQ(SendSimpleCmd(-1, nullptr, 0), "");
  char hex[8] = "x";
  EXPECT_FALSE(SendComUsbCmd(5, &counted, hex, 0xB8, 0));
  EXPECT_FALSE(SendComUsbCmd(9, &counted, nullptr, 0xB8, 0));
}

class UsbReaderCommands : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenUSBDevice(bus_.AddReader(reader_).c_str())); }
  // The device is closed here because TearDown runs before the fixture's members are destroyed,
  // while the simulated bus still exists.
  void TearDown() override { CloseUSBDevice(); }
  // The device answers every frame with `reply`.
  void AnswerWith(Bytes reply) {
    // The handler keeps its own copy of the reply, since it runs after AnswerWith has returned.
    reader_.SetFrameHandler([reply](ByteView) { return std::optional<Bytes>(reply); });
  }
  // Members are destroyed in reverse order, so the bus goes first and the reader it refers to
  // outlives it.
  sim::SimHidReader reader_;
  sim::SimHidBus bus_;
};

// AE 00 30 00 04 00 B3 56 78 and its CRC: command 0x00B3 with the data 56 78.
const Bytes kSerialReply = FromHex("AE0030000400B35678D578");

TEST_F(UsbReaderCommands, SendUsbNewCmdFramesAndDecodes) {
  ASSERT_EQ(kSerialReply.size(), 11u);
  AnswerWith(kSerialReply);
  char buffer[serialreader::kUsbNewReplySize];
  // The filler leaves no zero byte in the buffer, so the string comparison passes only if the call
  // writes the terminator.
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_TRUE(SendUsbNewCmd(0x00B3, nullptr, buffer, 1000));
  // The text starts with the reply's command, 00B3, and the data 5678 follows.
  EXPECT_STREQ(buffer, "00B35678");
  ASSERT_EQ(reader_.frames().size(), 1u);
  // Requests go out in reverse byte order. Read backwards this is AE 00 00, the length 0002, the
  // command 00B3 and the CRC F3EA. The length counts the two command bytes, as there is no data.
  EXPECT_EQ(reader_.frames()[0].bytes, FromHex("EAF3B30002000000AE"));

  const Bytes data = {0x01, 0x02};
  const QVByteText counted = Counted(data);
  ASSERT_TRUE(SendUsbNewCmd(0x0105, &counted, buffer, 1000));
  Bytes sent = reader_.frames()[1].bytes;
  // The captured frame is turned round again because BuildFrame yields the forward order.
  ReverseBytes(sent);
  EXPECT_EQ(sent, BuildFrame(0, Bytes{0x00}, 0x0105, data));
}

TEST_F(UsbReaderCommands, BrokenOrOversizedRepliesAreNotCopied) {
  Bytes bad_crc = kSerialReply;
  bad_crc.back() ^= 1;
  Bytes long_length = kSerialReply;
  // Byte 4 is the low byte of the length, so the frame claims 240 bytes where 4 are present.
  long_length[4] = 0xF0;  // the length field claims far more than came
  // This frame is well formed, with a correct CRC, but its 200 data bytes are too many for the
  // caller's buffer.
  const Bytes too_long = BuildFrame(0, Bytes{0x30}, 0x00B3, Bytes(200, 0x11));
  char buffer[serialreader::kUsbNewReplySize];
  char text[serialreader::kNewProtocolReplyTextSize];
  for (const Bytes& reply : {bad_crc, long_length, too_long, Bytes{0xAE, 0x00}}) {
    AnswerWith(reply);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_FALSE(SendUsbNewCmd(0x00B3, nullptr, buffer, 1000));
    EXPECT_EQ(buffer[0], 0);
    // The oversized frame is left out here because its form is correct. This half covers only
    // replies that fail the frame checks.
    if (reply != too_long) {
      std::strcpy(text, "1234");
      // The return value is 0 here and also for a good reply in the next test, so a caller has to
      // look at the text to tell them apart.
      EXPECT_EQ(SendNewProtocolCmd(0x00B3, nullptr, 0, text), 0);
      EXPECT_STREQ(text, "") << "no stale or unchecked text";
    }
  }
  // The frame record holds 298 data bytes at most.
  const Bytes many(299, 0);
  const QVByteText counted = Counted(many);
  // The frames of the loop above are forgotten, so the empty list shows that the oversized request
  // was refused before anything was sent.
  reader_.ClearRecords();
  EXPECT_FALSE(SendUsbNewCmd(0x0001, &counted, buffer, 1000));
  EXPECT_TRUE(reader_.frames().empty());
}

TEST_F(UsbReaderCommands, SendNewProtocolCmdAndTheSimCardSerial) {
  AnswerWith(kSerialReply);
  char text[serialreader::kNewProtocolReplyTextSize];
  EXPECT_EQ(SendNewProtocolCmd(0x00B3, nullptr, 0, text), 0);
  // Only the data is returned, without the command that SendUsbNewCmd puts in front of it.
  EXPECT_STREQ(text, "5678");
  Bytes sent = reader_.frames()[0].bytes;
  ReverseBytes(sent);
  // The frame differs from that of SendUsbNewCmd in the byte given as BuildFrame's second
  // argument: 30 here, 00 there.
  EXPECT_EQ(sent, BuildFrame(0, Bytes{0x30}, 0x00B3, {}));

  char sn[serialreader::kSimCardSnSize];
  ASSERT_TRUE(GetSimCardSn(sn));
  // The data is read as a hexadecimal number and returned in decimal: 0x5678 is 22136.
  EXPECT_STREQ(sn, "22136");

  // A failed exchange empties the caller's buffer: its old digits are never parsed.
  ShortWaits short_waits;
  reader_.FailNext(sim::Fault::kSilence, 11);
  // The old content consists of valid hex digits on purpose. Parsed by mistake, it would give
  // 22136 and look like a success.
  std::strcpy(sn, "5678");
  EXPECT_FALSE(GetSimCardSn(sn));
  EXPECT_STREQ(sn, "");
}

TEST(UsbReaderSearch, ProbesOnlyReadersAndKeepsTheFirstThatAnswers) {
  sim::SimHidReader silent_reader, answering;
  sim::SimHidBus bus;
  const std::string other = bus.AddDevice(sim::SimHidKind::kSilent, "Other HID Device");
  // The silent reader joins the bus ahead of the answering one, so the search has to move on after
  // a failed probe.
  const std::string first = bus.AddReader(silent_reader, "Quorvanex Reader A");
  const std::string second = bus.AddReader(answering, "QVK21 Reader B");
  silent_reader.FailNext(sim::Fault::kSilence, 100);
  char path[serialreader::kDevicePathSize] = {};
  {
    ShortWaits short_waits;
    ASSERT_EQ(GetUSBDevList(path), 1);
  }
  EXPECT_EQ(std::string(path), second);
  // The probe is the version command, and an answer to it is what makes a device count as found.
  EXPECT_EQ(answering.commands().back().code, usb::kCmdVersion);
  EXPECT_EQ(bus.open_count(other), 1u) << "opened by the listing only, never sent reader commands";
  EXPECT_GE(usb::GetUSBDeviceHandle(), platform::kFirstLinkFd) << "the reader found stays open";

  answering.FailNext(sim::Fault::kSilence, 100);
  {
    ShortWaits short_waits;
    // With both readers silent the result is 0, although both are still on the bus.
    EXPECT_EQ(GetUSBDevList(path), 0);
  }
  CloseUSBDevice();
}

}  // namespace
}  // namespace qv::testing
