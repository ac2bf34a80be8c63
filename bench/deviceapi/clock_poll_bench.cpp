// Clock polling through the device API's exports against raw UDP ping-pong over the same
// simulated current-protocol devices on loopback, in the same run: 8 threads, 32 devices each
// (256 links open at once). Both report clock reads per second over all threads; the exports
// keep pace with the raw loops only when no lock serialises calls on different links.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "common/qvframe.h"
#include "deviceapi/quorvanex.h"
#include "platform/fd.h"
#include "platform/udp.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"

namespace {

constexpr int kThreads = 8;
constexpr int kDevicesPerThread = 32;
constexpr int kDevices = kThreads * kDevicesPerThread;

struct SimulatedDevice {
  SimulatedDevice() {
    qv::sim::ae::InstallFamilies(device);
    started = carrier.Start();
  }
  ~SimulatedDevice() { carrier.Stop(); }
  qv::sim::ae::Device device;
  qv::sim::UdpCarrier carrier{device};
  bool started = false;
};

// The devices both benchmarks poll, made once for the run.
std::vector<std::unique_ptr<SimulatedDevice>>& Farm() {
  static std::vector<std::unique_ptr<SimulatedDevice>> farm;
  if (farm.empty())
    for (int i = 0; i < kDevices; ++i) farm.push_back(std::make_unique<SimulatedDevice>());
  return farm;
}

bool FarmStarted() {
  for (const auto& d : Farm())
    if (!d->started) return false;
  return true;
}

void BM_RawUdpClockPoll(benchmark::State& state) {
  if (state.thread_index() == 0) Farm();
  // Each thread's sockets, one per device of its share (made inside the loop's first pass, after
  // the farm exists).
  std::vector<qv::platform::UniqueFd> sockets;
  const uint8_t address[] = {0x01};
  qv::Bytes request = qv::BuildFrame(0, address, 0x0101, {});
  qv::ReverseBytes(request);
  uint8_t reply[2048];
  size_t next = 0;
  for (auto _ : state) {
    if (sockets.empty()) {
      for (int i = 0; i < kDevicesPerThread; ++i) {
        const auto& d = *Farm()[static_cast<size_t>(state.thread_index() * kDevicesPerThread + i)];
        sockets.emplace_back(qv::platform::OpenUdpSocket());
        if (!d.started || !qv::platform::ConnectUdp(sockets.back().get(), {*qv::platform::ParseIpv4("127.0.0.1"), d.carrier.port()}))
          state.SkipWithError("no device");
      }
    }
    const int s = sockets[next++ % sockets.size()].get();
    qv::platform::SendDatagram(s, request.data(), request.size());
    if (qv::platform::ReceiveDatagram(s, reply, sizeof reply, 500) != 17) state.SkipWithError("no reply");
    benchmark::DoNotOptimize(reply);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawUdpClockPoll)->Threads(kThreads)->UseRealTime();

std::vector<int32_t> g_handles;

void BM_ExportClockPoll(benchmark::State& state) {
  if (state.thread_index() == 0) {
    g_handles.clear();
    if (!FarmStarted()) state.SkipWithError("no device");
    for (const auto& d : Farm()) {
      const int32_t h = OpenClientSocket("127.0.0.1", d->carrier.port());
      if (h == 0 || !CallClock(h, 1)) state.SkipWithError("no link");
      g_handles.push_back(h);
    }
  }
  size_t next = 0;
  double when = 0;
  for (auto _ : state) {
    const int32_t h = g_handles[static_cast<size_t>(state.thread_index() * kDevicesPerThread) + next++ % kDevicesPerThread];
    if (!ReadClockTime(h, &when)) state.SkipWithError("clock read failed");
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    for (const int32_t h : g_handles) ClosePortHandle(h);
  }
}
BENCHMARK(BM_ExportClockPoll)->Threads(kThreads)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
