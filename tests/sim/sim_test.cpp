// The simulated devices' own pieces: request parsing, loopback-only listening, stop paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "common/qvframe.h"
#include "common/verify.h"
#include "platform/udp.h"
#include "sim/aeproto/device.h"
#include "sim/ascii/device.h"
#include "sim/carrier.h"

namespace qv::sim {
namespace {

// Tests the simulators' request parsers on raw bytes, and the UDP carrier that puts a device on a
// socket. TakeReversedFrame and TakeCommand return an optional request and report through `used`
// how many bytes they consumed, skipped garbage included, so that a caller can continue from
// there. The device is fed the same stream as the frame parser, but in two pieces, and answers
// once with a frame in unreversed order. The carrier tests cover the addresses Start refuses and a
// Stop made while a reply is being held back.
TEST(AeRequests, ReversedFrameIsFoundBehindGarbageAndAcrossPieces) {
  const uint8_t address[] = {0x01, 0x2C};
  const uint8_t data[] = {9, 8, 7};
  Bytes wire = BuildFrame(4, address, 0x0183, data);
  ReverseBytes(wire);
  Bytes stream = {0x13, 0xAE, 0x00};  // garbage, with a stray start byte
  stream.insert(stream.end(), wire.begin(), wire.end());
  size_t used = 0;
  auto r = ae::TakeReversedFrame(stream, &used);
  ASSERT_TRUE(r);
  EXPECT_EQ(used, stream.size());
  EXPECT_EQ(r->sequence, 4);
  EXPECT_EQ(r->address, Bytes(std::begin(address), std::end(address)));
  EXPECT_EQ(r->command, 0x0183);
  EXPECT_EQ(r->data, Bytes(std::begin(data), std::end(data)));

  ae::Device device;
  // The handler counts its calls in the device's int store and echoes the data. With<int> reads
  // the same counter below, where 1 shows that the split frame was handled once.
  device.Handle(0x0183, [](const ae::Request& q, ae::Device& d) {
    ++d.Store<int>();
    return std::optional<Bytes>(q.data);
  });
  // Five bytes are the three of garbage and the first two of the frame, so the device has to keep
  // a partial frame between calls.
  EXPECT_TRUE(device.Feed(ByteView(stream).first(5), false).empty());
  const auto replies = device.Feed(ByteView(stream).subspan(5), false);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], BuildFrame(4, address, 0x0183, data));
  EXPECT_EQ(device.With<int>([](int& n) { return n; }), 1);
  Bytes truncated(wire.begin(), wire.end() - 1);
  EXPECT_FALSE(ae::TakeReversedFrame(truncated, &used));
}

TEST(AsciiCommands, CheckByteIsTakenOnlyWhenItMatches) {
  size_t used = 0;
  std::string with = "CD!";
  // The check covers the terminator too: 0x43 ^ 0x44 ^ 0x21 is 0x26. The command then uses four
  // bytes: two of text, the terminator and the check.
  with += static_cast<char>(Verify::XorCheck(with.data(), with.size()));
  auto c = ascii::TakeCommand(AsBytes(with), &used);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->text, "CD");
  EXPECT_TRUE(c->had_check);
  EXPECT_EQ(used, 4u);
  // The check for "CALL01!" would be 0x22, but the next byte is 'C' (0x43). It therefore belongs
  // to the next command and is not counted in the 7 bytes used.
  c = ascii::TakeCommand(AsBytes("CALL01!CD!"), &used);
  EXPECT_EQ(c->text, "CALL01");
  EXPECT_FALSE(c->had_check);
  EXPECT_EQ(used, 7u);
  EXPECT_FALSE(ascii::TakeCommand(AsBytes("CD"), &used));
}

// A call behind the bytes of a current-protocol frame nobody answered starts a command of its
// own, whose check byte covers the call alone; for clock 2 that byte happens to be the
// terminator, for clocks 1 and 300 it is not. Text ahead of a call stays part of the command.
TEST(AsciiCommands, ACallBehindAnotherProtocolsBytesStartsAfresh) {
  // The length is given because the bytes contain a zero, at which construction from a plain C
  // string would stop.
  const std::string frame("\xF8\xE5\x03\x80\x02\x00\x01\x00\xAE", 9);
  for (const std::string call : {"CALL01", "CALL02", "CALL012C"}) {
    SCOPED_TRACE(call);
    std::string wire = call + "!";
    wire += static_cast<char>(Verify::XorCheck(wire.data(), wire.size()));
    wire = frame + wire + "CK!";
    size_t used = 0;
    auto c = ascii::TakeCommand(AsBytes(wire), &used);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->text, call);
    EXPECT_TRUE(c->had_check);
    // The nine frame bytes count as used along with the call, its terminator and its check: 9 + 6
    // + 2 = 17 for CALL01. Otherwise the next parse would not start at "CK!".
    EXPECT_EQ(used, frame.size() + call.size() + 2);
    c = ascii::TakeCommand(AsBytes(wire).subspan(used), &used);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->text, "CK");
  }
  size_t used = 0;
  const auto c = ascii::TakeCommand(AsBytes("XCALL01!"), &used);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->text, "XCALL01");
}

TEST(Carriers, ListenOnlyOnLoopback) {
  ae::Device device;
  UdpOptions outside;
  outside.address = "0.0.0.0";
  UdpCarrier a(device, outside);
  EXPECT_FALSE(a.Start());
  // Only the broadcast settings differ from the defaults, and a carrier with default options does
  // start in the next test, so the refusal comes from these.
  UdpOptions bad_broadcast;
  bad_broadcast.broadcast_port = 0;
  bad_broadcast.broadcast_address = "255.255.255.255";
  UdpCarrier b(device, bad_broadcast);
  EXPECT_FALSE(b.Start());
}

TEST(Carriers, StopEndsTheThreadEvenDuringALateReply) {
  ae::Device device;
  device.Handle(0x0101, [](const ae::Request&, ae::Device&) { return std::optional<Bytes>(Bytes{1}); });
  UdpCarrier carrier(device);
  ASSERT_TRUE(carrier.Start());
  // With an hour's delay the test can finish promptly only if Stop interrupts the wait.
  carrier.SetLateDelay(std::chrono::hours(1));
  carrier.Arm(Fault::kLate);
  platform::UniqueFd s(platform::OpenUdpSocket());
  ASSERT_TRUE(platform::ConnectUdp(s.get(), {*platform::ParseIpv4("127.0.0.1"), carrier.port()}));
  const uint8_t address[] = {0x01};
  Bytes req = BuildFrame(0, address, 0x0101, {});
  ReverseBytes(req);
  platform::SendDatagram(s.get(), req.data(), req.size());
  // Polls for up to two seconds (400 times 5 ms). The counter reaches 1 while the reply is still
  // held back, so Stop is called during the delay and not before the request arrived.
  for (int i = 0; i < 400 && carrier.replies_sent() == 0; ++i) usleep(5000);
  EXPECT_EQ(carrier.replies_sent(), 1u);
  carrier.Stop();  // returns although the reply was an hour away
  EXPECT_FALSE(carrier.running());
  uint8_t buf[16];
  // A negative result after 50 ms of waiting shows that Stop dropped the held reply instead of
  // sending it early.
  EXPECT_LT(platform::ReceiveDatagram(s.get(), buf, sizeof buf, 50), 0);
}

}  // namespace
}  // namespace qv::sim
