// A kind-2 UDP request/reply through SendAndReceive against a raw UDP ping-pong over the same
// loopback, with the same echo peer, so the ratio shows what the transport adds.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "common/com_base.h"
#include "common/icommclass.h"
#include "common/qvframe.h"
#include "platform/fd.h"
#include "platform/io_wait.h"
#include "platform/stop_signal.h"
#include "platform/udp.h"

namespace {

// Answers every datagram with a 17-byte clock-read reply frame, until stopped.
class EchoPeer {
 public:
  // Binds to port 0 so that the system picks a free port, which LocalEndpoint reads back for the
  // benchmarks to connect to. The thread starts last because Run uses socket_ and reply_ without a
  // lock.
  EchoPeer() {
    socket_.reset(qv::platform::OpenUdpSocket());
    qv::platform::BindUdp(socket_.get(), {*qv::platform::ParseIpv4("127.0.0.1"), 0});
    port_ = qv::platform::LocalEndpoint(socket_.get())->port;
    const uint8_t address[] = {0x01};
    const uint8_t data[] = {0x07, 0xEA, 12, 16, 23, 30, 5, 3};
    // Built once, so the peer's loop only has to send it: 9 bytes of framing and address plus
    // these 8 data bytes give 17.
    reply_ = qv::BuildFrame(0, address, 0x0101, data);
    thread_ = std::thread([this] { Run(); });
  }
  // The stop signal ends Run's wait, and the join must come before the members Run uses are
  // destroyed; destroying a thread that is still joinable would terminate the process.
  ~EchoPeer() {
    stop_.Raise();
    thread_.join();
  }
  uint16_t port() const { return port_; }

 private:
  void Run() {
    uint8_t buf[2048];
    for (;;) {
      bool stopped = false;
      if (qv::platform::WaitReadableOrStop(socket_.get(), stop_.fd(), -1, &stopped) != qv::platform::WaitResult::kReady)
        return;
      qv::platform::Ipv4Endpoint from;
      // A failed receive goes back to waiting instead of ending the peer. The content is not
      // looked at, so whatever datagram arrives gets the same reply.
      if (qv::platform::ReceiveDatagram(socket_.get(), buf, sizeof buf, 0, &from) < 0) continue;
      qv::platform::SendDatagramTo(socket_.get(), reply_.data(), reply_.size(), from);
    }
  }

  qv::platform::UniqueFd socket_;
  qv::platform::StopSignal stop_;
  uint16_t port_ = 0;
  qv::Bytes reply_;
  std::thread thread_;
};

// The request both benchmarks send, so that they differ only in the code that carries it. The
// bytes are reversed after the frame is built; the peer's reply goes out unreversed.
qv::Bytes Request() {
  const uint8_t address[] = {0x01};
  qv::Bytes f = qv::BuildFrame(0, address, 0x0101, {});
  qv::ReverseBytes(f);
  return f;
}

void BM_RawUdpPingPong(benchmark::State& state) {
  EchoPeer peer;
  qv::platform::UniqueFd s(qv::platform::OpenUdpSocket());
  qv::platform::ConnectUdp(s.get(), {*qv::platform::ParseIpv4("127.0.0.1"), peer.port()});
  const qv::Bytes req = Request();
  uint8_t reply[2048];
  for (auto _ : state) {
    qv::platform::SendDatagram(s.get(), req.data(), req.size());
    const ssize_t n = qv::platform::ReceiveDatagram(s.get(), reply, sizeof reply, 2000);
    if (n <= 0) state.SkipWithError("no reply");
    benchmark::DoNotOptimize(n);
  }
}
// Wall time, because the CPU time of this thread would leave out its wait for the peer's thread.
BENCHMARK(BM_RawUdpPingPong)->UseRealTime();

void BM_SendAndReceiveKind2(benchmark::State& state) {
  EchoPeer peer;
  qv::ICommClass* raw = nullptr;
  CreateICommClass(&raw);
  qv::ComPtr<qv::ICommClass> comm(raw);
  qv::TConnectParams p{};
  std::strcpy(p.address, "127.0.0.1");
  p.net_port = peer.port();
  p.link_kind = qv::kLinkUdpDatagram;
  // An error set before the loop keeps the loop from running, so a failed open is not measured.
  if (comm->Open(p) != 0) state.SkipWithError("open failed");
  uint8_t req[qv::kCommRequestSize] = {};
  const qv::Bytes r = Request();
  std::memcpy(req, r.data(), r.size());
  uint8_t reply[qv::kCommReplySize];
  for (auto _ : state) {
    int32_t len = 0;
    const int32_t result = comm->SendAndReceive(req, static_cast<int32_t>(r.size()), reply, &len, 2000, 0);
    if (result != 0) state.SkipWithError("exchange failed");
    benchmark::DoNotOptimize(len);
  }
}
BENCHMARK(BM_SendAndReceiveKind2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
