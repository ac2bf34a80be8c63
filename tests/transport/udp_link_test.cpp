// UDP links (kinds 1 and 2) against simulated devices on loopback.
#include "comm_fixture.h"
#include "platform/io_wait.h"
#include "sim/aeproto/device.h"
#include "sim/ascii/device.h"
#include "sim/carrier.h"

namespace qv::testing {
namespace {

using sim::Fault;

Bytes ClockReply(uint8_t sequence = 0) {
  const uint8_t address[] = {0x01};
  return BuildFrame(sequence, address, 0x0101, kClockData);
}

class UdpFrameLink : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    device_.Handle(0x0101, [](const sim::ae::Request&, sim::ae::Device&) {
      return std::optional<Bytes>(Bytes(std::begin(kClockData), std::end(kClockData)));
    });
    device_.Handle(0x0441, [](const sim::ae::Request&, sim::ae::Device&) {
      return std::optional<Bytes>(Bytes(1100, 0x42));  // more than one read takes
    });
    ASSERT_TRUE(udp_.Start());
    ASSERT_EQ(comm_->Open(UdpParams(udp_.port(), GetParam())), 0);
  }

  sim::ae::Device device_;
  sim::UdpCarrier udp_{device_};
  ComPtr<ICommClass> comm_ = MakeComm();
};

// Silence and an empty datagram are told apart: the first gives the time-out error, the second
// returns 4. An armed fault spoils one exchange, so the last one here needs no reset.
TEST_P(UdpFrameLink, SilenceGivesTheTimeOutErrorAndAnEmptyDatagram4) {
  udp_.Arm(Fault::kSilence);
  auto e = Transact(*comm_.get(), ClockReadOnTheLine(), 100);
  EXPECT_EQ(e.result, 10060);
  EXPECT_TRUE(e.reply.empty());

  udp_.Arm(Fault::kEmpty);
  e = Transact(*comm_.get(), ClockReadOnTheLine(), 1000);
  EXPECT_EQ(e.result, 4);
  EXPECT_TRUE(e.reply.empty());

  // The link works on after both.
  EXPECT_EQ(Transact(*comm_.get(), ClockReadOnTheLine(), 1000).reply, ClockReply());
}

TEST_P(UdpFrameLink, OversizedReplyIsBoundedByTheBuffer) {
  const uint8_t address[] = {0x01};
  Bytes request = BuildFrame(0, address, 0x0441, {});
  // Requests travel with their bytes reversed, while BuildFrame gives the natural order.
  ReverseBytes(request);
  const auto e = Transact(*comm_.get(), request, 500);
  // The reply is 1100 data bytes plus 9 of framing, 1109 in all, against a read of 1024. Kind 2
  // reports the overflow and hands out nothing. Kind 1 keeps the first 1024 bytes, and the other
  // 85 are lost because a datagram cannot be read in two goes.
  if (GetParam() == kLinkUdpDatagram) {
    EXPECT_EQ(e.result, 10040);  // too long for one read: no reply bytes
    EXPECT_TRUE(e.reply.empty());
  } else {
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.reply.size(), 1024u);  // one read's worth of the datagram
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, UdpFrameLink, ::testing::Values(kLinkUdpLoop, kLinkUdpDatagram),
                         [](const auto& info) { return info.param == kLinkUdpLoop ? "Loop" : "Datagram"; });

TEST(UdpLinkOpen, BadAddressesFailWith5) {
  auto comm = MakeComm();
  EXPECT_EQ(comm->Open(UdpParams(4000, kLinkUdpDatagram, "not.an.address")), 5);
  EXPECT_EQ(comm->GetDevHandle(), 0);
  auto p = UdpParams(4000);
  // Beyond the 16-bit port range. Cut to 16 bits it would become 4464, a valid port, so it has to
  // be refused before any such conversion.
  p.net_port = 70000;
  EXPECT_EQ(comm->Open(p), 5);
}

TEST(UdpTextLink, Kind1CollectsATextReplyUpToItsTerminator) {
  sim::ascii::Device device;
  device.SetCheckMode(sim::ascii::CheckMode::kNever);
  device.Handle("CD", [](const sim::ascii::Command&, sim::ascii::Device&) {
    return std::optional<std::string>("20250101120000");
  });
  sim::UdpCarrier udp(device);
  ASSERT_TRUE(udp.Start());
  auto comm = MakeComm();
  ASSERT_EQ(comm->Open(UdpParams(udp.port(), kLinkUdpLoop)), 0);
  comm->SetCheckByte(false);
  // Splits the reply, so kind 1 has to join several receives until '!' arrives.
  udp.Arm(Fault::kSplit);
  const auto e = Transact(*comm.get(), std::string("CD!"), 3000);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(AsText(e.reply), "20250101120000!");
  EXPECT_LT(e.took.count(), 2000);

  // Raw reads on a kind-1 link take one receive within the socket's time-out as the exchange
  // left it (1 ms), so the caller waits for input first, as the old-protocol driver does.
  const std::string cmd = "CD!";
  ASSERT_TRUE(comm->WriteData(reinterpret_cast<const uint8_t*>(cmd.data()), 3, 0));
  ASSERT_EQ(platform::WaitReadable(comm->GetDevHandle(), 2000), platform::WaitResult::kReady);
  uint8_t buf[kCommRawReadSize] = {};
  int32_t n = 0, err = -1;
  ASSERT_TRUE(comm->ReadDataEx(buf, 100, &n, &err, 1000));
  EXPECT_EQ(AsText(ByteView(buf, static_cast<size_t>(n))), "20250101120000!");
  EXPECT_EQ(err, 0);
  // An empty datagram makes the socket readable, so the wait succeeds and the read then fails with
  // error 1 although something did arrive.
  udp.Arm(Fault::kEmpty);
  ASSERT_TRUE(comm->WriteData(reinterpret_cast<const uint8_t*>(cmd.data()), 3, 0));
  ASSERT_EQ(platform::WaitReadable(comm->GetDevHandle(), 2000), platform::WaitResult::kReady);
  EXPECT_FALSE(comm->ReadDataEx(buf, 100, &n, &err, 1000));
  EXPECT_EQ(err, 1);
  // One byte cannot take a longer datagram.
  ASSERT_TRUE(comm->WriteData(reinterpret_cast<const uint8_t*>(cmd.data()), 3, 0));
  ASSERT_EQ(platform::WaitReadable(comm->GetDevHandle(), 2000), platform::WaitResult::kReady);
  uint8_t b = 0;
  // A serial line gives its first byte to the same call; here a datagram that does not fit makes
  // it fail.
  EXPECT_FALSE(comm->ReadByte(&b, 0, 0));
}

TEST(ReachabilityProbe, StateTellsTheOutcome) {
  auto comm = MakeComm();
  int32_t state = -1;
  // The return value is true even for an unusable address, so the outcome must be read from state:
  // 1 for the loopback address, 2 for text that is not an address.
  EXPECT_TRUE(comm->TestConnection("127.0.0.1", 9, &state));
  EXPECT_EQ(state, 1);
  EXPECT_TRUE(comm->TestConnection("no address", 9, &state));
  EXPECT_EQ(state, 2);
}

}  // namespace
}  // namespace qv::testing
