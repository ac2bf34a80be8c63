// UDP broadcasts over 127.255.255.255 to simulated devices on loopback addresses.
#include <stdlib.h>

#include <mutex>
#include <vector>

#include "comm_fixture.h"
#include "platform/udp.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"
#include "sim/udp_lan.h"

namespace qv::testing {
namespace {

constexpr char kLoopbackBroadcast[] = "127.255.255.255";

// Two devices that take broadcasts on one port and answer from 127.0.0.2 and 127.0.0.3.
class TwoDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto* d : {&first_, &second_})
      d->Handle(0x8002, [](const sim::ae::Request& r, sim::ae::Device&) {
        // The third data byte echoes the first address byte of the request, or 0 without an
        // address. With the request below it is 0x05, which proves that the device read the frame.
        return std::optional<Bytes>(Bytes{0x0A, 0x0B, r.address.empty() ? uint8_t{0} : r.address[0]});
      });
    ASSERT_TRUE(lan_.Start());
    port_ = lan_.broadcast_port();
    // The calls that take a class instead of an address derive their target from this interface:
    // class 1 on lo is 127.255.255.255.
    setenv("QV_TRANSPORT_BROADCASTINTERFACE", "lo", 1);
  }

  // Frames are built in reading order and go out reversed, so the bytes are turned round before
  // sending.
  Bytes Request() const {
    const uint8_t address[] = {0x05};
    Bytes f = BuildFrame(0, address, 0x8002, {});
    ReverseBytes(f);
    return f;
  }

  // lan_ holds on to the two devices, so they are declared before it and destroyed after it.
  sim::ae::Device first_, second_;
  sim::TwoDeviceLan lan_{first_, second_};
  uint16_t port_ = 0;
  ComPtr<ICommClass> comm_ = MakeComm();
};

TEST_F(TwoDevices, QueryCollectsBothReplies) {
  const Bytes req = Request();
  char text[kBroadcastQueryTextSize];
  // The filler leaves no zero byte in the buffer. Reading it as a string below works only because
  // the call writes the terminator itself.
  std::memset(text, 'x', sizeof text);
  int32_t records = -1;
  const int32_t n = comm_->BroadcastQuery(req.data(), static_cast<int32_t>(req.size()), text, &records, 300,
                                          kLoopbackBroadcast, port_);
  EXPECT_EQ(n, 2);
  // This counts bytes, not replies: two records of five bytes, each the sender's four address
  // bytes and one byte of its reply.
  EXPECT_EQ(records, 10);
  const std::string reply_text(text);
  // Each line: the reply's bytes as "XX " and CR LF; both devices answer the same frame.
  const Bytes reply = BuildFrame(0, Bytes{0x05}, 0x8002, Bytes{0x0A, 0x0B, 0x05});
  std::string line;
  for (uint8_t b : reply) {
    // Two hex digits, a space and the terminating zero fill the four characters exactly.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", b);
    line += hex;
  }
  line += "\r\n";
  // Both lines are equal, so the order in which the devices answer does not matter.
  EXPECT_EQ(reply_text, line + line);
  EXPECT_EQ(first_.requests().size(), 1u);
  EXPECT_EQ(second_.requests().size(), 1u);
}

TEST_F(TwoDevices, RequestHandsOutRecordsOfBothSenders) {
  const Bytes req = Request();
  uint8_t* records = nullptr;
  int32_t length = 0;
  // Class 1 on the loopback interface: 127.255.255.255.
  ASSERT_EQ(comm_->BroadcastRequest(req.data(), static_cast<int32_t>(req.size()), 1, port_, &records, &length, 300), 0);
  ASSERT_EQ(length, 10);
  // Bytes 3 and 8 are the last octets of the two sender addresses. They are sorted because either
  // device may answer first.
  std::vector<uint8_t> senders = {records[3], records[8]};
  std::sort(senders.begin(), senders.end());
  EXPECT_EQ(senders, (std::vector<uint8_t>{2, 3}));
  EXPECT_EQ(records[0], 127);
  EXPECT_EQ(records[4], 0x00);  // byte 3 of the reply frame: the length field's high byte
  // The call hands the buffer over to its caller, who releases it with free.
  std::free(records);
}

// Collects what the callback reports. The mutex covers both vectors, so the callback may run on
// another thread than the test.
struct Seen {
  std::mutex mu;
  std::vector<std::pair<std::string, uint16_t>> senders;
  std::vector<int32_t> lengths;
};

// `self` is the pointer passed along with the function. The address is copied into a string, so it
// need not outlive the call.
void QV_STDCALL OnReply(void* self, const char* address, uint16_t port, const uint8_t*, int32_t length) {
  auto* seen = static_cast<Seen*>(self);
  std::lock_guard lock(seen->mu);
  seen->senders.emplace_back(address, port);
  seen->lengths.push_back(length);
}

TEST_F(TwoDevices, CallbackGetsEachReplyWithItsLengthAndPort) {
  const Bytes req = Request();
  Seen seen;
  // Any non-null start value will do: the check for null below then proves that the call wrote the
  // pointer. The -1 does the same for the length.
  uint8_t* records = reinterpret_cast<uint8_t*>(&seen);
  int32_t length = -1;
  const int32_t r = comm_->BroadcastRequestCallback(req.data(), static_cast<int32_t>(req.size()), 1, port_,
                                                    {&OnReply, &seen}, 300, &records, &length);
  EXPECT_EQ(r, 10060);  // no records are kept with a callback: the last receive's time-out
  EXPECT_EQ(records, nullptr);
  EXPECT_EQ(length, 0);
  std::lock_guard lock(seen.mu);
  ASSERT_EQ(seen.senders.size(), 2u);
  std::sort(seen.senders.begin(), seen.senders.end());
  EXPECT_EQ(seen.senders[0].first, "127.0.0.2");
  EXPECT_EQ(seen.senders[0].second, lan_.a().port());
  EXPECT_EQ(seen.senders[1].first, "127.0.0.3");
  EXPECT_EQ(seen.senders[1].second, lan_.b().port());
  // Not sorted along with the senders, which is harmless as both replies have 12 bytes.
  EXPECT_EQ(seen.lengths, (std::vector<int32_t>{12, 12}));
}

TEST_F(TwoDevices, SendReachesBothWithoutCollecting) {
  const Bytes req = Request();
  EXPECT_EQ(comm_->BroadcastSend(req.data(), static_cast<int32_t>(req.size()), 1, port_), 0);
  // Nothing tells when the datagrams arrive, so this polls for up to one second (200 times 5 ms).
  // The exact counts afterwards also catch a request delivered twice.
  for (int i = 0; i < 200 && (first_.requests().empty() || second_.requests().empty()); ++i) usleep(5000);
  EXPECT_EQ(first_.requests().size(), 1u);
  EXPECT_EQ(second_.requests().size(), 1u);
}

TEST(BroadcastWithoutDevices, ResultsAfterTheCollectionTime) {
  // A port nobody listens on.
  const int fd = platform::OpenUdpSocket();
  // Port 0 lets the system pick a free port. Once its number is read and the socket closed,
  // nothing answers there.
  ASSERT_TRUE(platform::BindUdp(fd, {*platform::ParseIpv4(kLoopbackBroadcast), 0}));
  const uint16_t port = platform::LocalEndpoint(fd)->port;
  platform::CloseUdpSocket(fd);

  auto comm = MakeComm();
  const uint8_t req[] = {1, 2, 3};
  char text[kBroadcastQueryTextSize];
  std::memset(text, 'x', sizeof text);
  int32_t records = -1;
  // BroadcastQuery returns a count of replies, so its errors are negative: -10060 for the
  // time-out. BroadcastRequest below returns 0 for success and the same error as a positive 10060.
  EXPECT_EQ(comm->BroadcastQuery(req, 3, text, &records, 150, kLoopbackBroadcast, port), -10060);
  EXPECT_EQ(text[0], '\0');
  EXPECT_EQ(records, 0);

  // The default target comes from the settings (here: loopback).
  setenv("QV_TRANSPORT_BROADCASTADDRESS", kLoopbackBroadcast, 1);
  setenv("QV_TRANSPORT_BROADCASTPORT", std::to_string(port).c_str(), 1);
  // A null address and port 0 stand for the configured target.
  EXPECT_EQ(comm->BroadcastQuery(req, 3, text, &records, 100, nullptr, 0), -10060);
  // An address that is none is refused without sending.
  EXPECT_EQ(comm->BroadcastQuery(req, 3, text, &records, 100, "bogus", port), -10049);

  setenv("QV_TRANSPORT_BROADCASTINTERFACE", "lo", 1);
  uint8_t* out = reinterpret_cast<uint8_t*>(text);
  int32_t length = -1;
  EXPECT_EQ(comm->BroadcastRequest(req, 3, 1, port, &out, &length, 100), 10060);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace qv::testing
