// What every link kind does alike with a current-protocol device: one table over serial (a
// pseudo-terminal) and the two UDP kinds (a loopback peer).
#include <memory>

#include "comm_fixture.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"

namespace qv::testing {
namespace {

using sim::Fault;

// `joins_pieces` does not configure the link; it only tells the split-reply test which result to
// expect from this kind.
struct LinkCase {
  const char* name;
  int32_t kind;
  bool joins_pieces;  // a reply that comes in pieces is collected whole
};

const LinkCase kLinks[] = {
    {"Serial", kLinkSerial, true},
    {"UdpLoop", kLinkUdpLoop, true},
    {"UdpDatagram", kLinkUdpDatagram, false},  // the reply is the first datagram
};

// The reply is expected in reading order, while the request goes out reversed. It carries the same
// kClockData that the simulated device answers with.
Bytes ClockReply(uint8_t sequence = 0) {
  const uint8_t address[] = {0x01};
  return BuildFrame(sequence, address, 0x0101, kClockData);
}

// Runs each test once per link kind. The device answers the clock command, a carrier connects it
// to a pseudo-terminal or a UDP socket, and the transport opens the other end, so the tests need
// not know which link they use.
class FrameLink : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override {
    device_.Handle(0x0101, [](const sim::ae::Request&, sim::ae::Device&) {
      return std::optional<Bytes>(Bytes(std::begin(kClockData), std::end(kClockData)));
    });
    TConnectParams params{};
    if (GetParam().kind == kLinkSerial) {
      auto pty = std::make_unique<sim::PtyCarrier>(device_);
      ASSERT_TRUE(pty->Start());
      // The path comes from the started pseudo-terminal, and the mapping must stand before Open
      // looks up the COM port.
      MapComPort(kCom, pty->slave_path());
      params = SerialParams(kCom);
      carrier_ = std::move(pty);
    } else {
      auto udp = std::make_unique<sim::UdpCarrier>(device_);
      ASSERT_TRUE(udp->Start());
      params = UdpParams(udp->port(), GetParam().kind);
      carrier_ = std::move(udp);
    }
    ASSERT_EQ(comm_->Open(params), 0);
  }

  static constexpr int kCom = 10;
  // Members are destroyed in reverse order: first the transport, then the carrier, and last the
  // device that the carrier refers to.
  sim::ae::Device device_;
  std::unique_ptr<sim::Carrier> carrier_;
  ComPtr<ICommClass> comm_ = MakeComm();
};

TEST_P(FrameLink, ExchangesAFrameAndItsCompleteReply) {
  EXPECT_GE(comm_->GetDevHandle(), 16);
  const auto e = Transact(*comm_.get(), ClockReadOnTheLine(), 3000);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.reply, ClockReply());
  EXPECT_LT(e.took.count(), 2000);  // ended by the complete reply, not by the time-out
  ASSERT_EQ(device_.requests().size(), 1u);
  EXPECT_EQ(device_.requests()[0].command, 0x0101);
}

TEST_P(FrameLink, ReplyInPiecesIsJoinedWhereTheKindCollectsAndCutOtherwise) {
  // The fault is armed before the request goes out, so that it applies to this reply.
  carrier_->Arm(Fault::kSplit);
  const auto e = Transact(*comm_.get(), ClockReadOnTheLine(), 3000);
  EXPECT_EQ(e.result, 0);
  const Bytes full = ClockReply();
  if (GetParam().joins_pieces) {
    EXPECT_EQ(e.reply, full);
    EXPECT_LT(e.took.count(), 2000);  // complete when the last piece arrives
  } else {
    // A datagram link takes the first piece, a third of the frame, for the whole reply and still
    // reports success. A caller has to notice the cut itself.
    EXPECT_EQ(e.reply, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 3)));
  }
}

TEST_P(FrameLink, SendDataWritesWithoutWaitingForAReplyAndCloseEndsTheLink) {
  uint8_t buffer[kCommRequestSize] = {};
  // Sequence 9 differs from the default 0, so the check below shows that this very request
  // arrived.
  const Bytes req = ClockReadOnTheLine(9);
  std::memcpy(buffer, req.data(), req.size());
  EXPECT_EQ(comm_->SendData(buffer, static_cast<int32_t>(req.size()), 500), 0);
  // SendData returns before the device has handled the request, so the test waits up to one second
  // for it.
  for (int i = 0; i < 200 && device_.requests().empty(); ++i) usleep(5000);
  ASSERT_EQ(device_.requests().size(), 1u);
  EXPECT_EQ(device_.requests()[0].sequence, 9);
  EXPECT_EQ(comm_->Close(), 0);
  // Closing twice is allowed and succeeds both times. An exchange on the closed link then reports
  // 5.
  EXPECT_EQ(comm_->Close(), 0);
  EXPECT_EQ(Transact(*comm_.get(), req, 100).result, 5);
}

// The kind's name becomes the end of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, FrameLink, ::testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv::testing
