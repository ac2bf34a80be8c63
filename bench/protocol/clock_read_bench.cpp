// A clock read through IQVProtocol over a kind-2 UDP link against a raw UDP ping-pong of the same
// bytes with the same simulated device on loopback, so the ratio shows what the driver and the
// transport together add to the round trip.
#include <benchmark/benchmark.h>

#include <cstring>

#include "common/com_base.h"
#include "common/icommclass.h"
#include "common/qvframe.h"
#include "platform/fd.h"
#include "platform/udp.h"
#include "protocol/iqvprotocol.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"

namespace {

// The simulated device on 127.0.0.1, answering the clock read.
struct SimulatedClock {
  SimulatedClock() {
    qv::sim::ae::InstallFamilies(device);
    started = carrier.Start();
  }
  ~SimulatedClock() { carrier.Stop(); }
  qv::sim::ae::Device device;
  qv::sim::UdpCarrier carrier{device};
  bool started = false;
};

void BM_RawUdpClockRead(benchmark::State& state) {
  SimulatedClock sim;
  qv::platform::UniqueFd s(qv::platform::OpenUdpSocket());
  if (!sim.started || !qv::platform::ConnectUdp(s.get(), {*qv::platform::ParseIpv4("127.0.0.1"), sim.carrier.port()}))
    state.SkipWithError("no device");
  // The driver's first clock read to clock 1, as it goes on the line.
  const uint8_t address[] = {0x01};
  qv::Bytes request = qv::BuildFrame(0, address, 0x0101, {});
  qv::ReverseBytes(request);
  uint8_t reply[2048];
  for (auto _ : state) {
    qv::platform::SendDatagram(s.get(), request.data(), request.size());
    const ssize_t n = qv::platform::ReceiveDatagram(s.get(), reply, sizeof reply, 500);
    if (n != 17) state.SkipWithError("no reply");
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_RawUdpClockRead)->UseRealTime();

void BM_DriverClockRead(benchmark::State& state) {
  SimulatedClock sim;
  qv::ICommClass* c = nullptr;
  CreateICommClass(&c);
  qv::ComPtr<qv::ICommClass> comm(c);
  qv::IQVProtocol* p = nullptr;
  CreateIQVProtocol(&p);
  qv::ComPtr<qv::IQVProtocol> driver(p);
  qv::TConnectParams link{};
  std::strcpy(link.address, "127.0.0.1");
  link.net_port = sim.carrier.port();
  link.link_kind = qv::kLinkUdpDatagram;
  if (!sim.started || !comm || !driver || comm->Open(link) != 0) state.SkipWithError("no link");
  driver->SetCommClass(comm.get(), link);
  driver->SetClockID(1);
  for (auto _ : state) {
    double now = 0;
    if (driver->ReadClockTime(&now) != 0) state.SkipWithError("clock read failed");
    benchmark::DoNotOptimize(now);
  }
}
BENCHMARK(BM_DriverClockRead)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
