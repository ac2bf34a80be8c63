// Load and faults against the whole upload server over loopback: many simulated devices, each
// on its own 127.x.y.z address, log in and upload records over UDP and TCP; the figures are
// reported as benchmark counters. Sizes come from the environment so CI runs a small load once
// and a local run can be large:
//   QV_UPLOAD_LOAD_UDP (UDP devices, 20), QV_UPLOAD_LOAD_TCP (TCP devices, 5),
//   QV_UPLOAD_LOAD_RECORDS (records per device, 64), QV_UPLOAD_LOAD_SECONDS (time limit, 20),
//   QV_UPLOAD_LOAD_DATAGRAMS (datagrams of the raw-loop comparison, 4000).
// Also the enqueue cost with 10 and with 10,000 items queued, as a ratio, and the peak resident
// size of the process while the server runs each scenario.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/qvframe.h"
#include "platform/fd.h"
#include "platform/io_wait.h"
#include "platform/memory_usage.h"
#include "platform/tcp.h"
#include "platform/udp.h"
#include "sim/upload/push_device.h"
#include "sim/upload/push_fleet.h"
#include "uploadserver/server_manager.h"
#include "uploadserver/upload_log.h"

namespace {

using namespace qv;
using namespace qv::upload;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

size_t EnvSize(const char* name, size_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? static_cast<size_t>(std::strtoull(v, nullptr, 10)) : fallback;
}

struct LoadSize {
  size_t udp = EnvSize("QV_UPLOAD_LOAD_UDP", 20);
  size_t tcp = EnvSize("QV_UPLOAD_LOAD_TCP", 5);
  size_t records = EnvSize("QV_UPLOAD_LOAD_RECORDS", 64);
  std::chrono::seconds limit{EnvSize("QV_UPLOAD_LOAD_SECONDS", 20)};
  size_t datagrams = EnvSize("QV_UPLOAD_LOAD_DATAGRAMS", 4000);
};

// Records delivered to the data callback (manager thread only while the server runs).
struct Delivery {
  size_t per_device = 0;
  std::vector<uint8_t> seen;
  uint64_t unique = 0;
  uint64_t duplicates = 0;
  uint64_t foreign = 0;
  std::atomic<uint64_t> unique_now{0};
  Clock::time_point last{};

  void Reset(size_t devices, size_t records) {
    per_device = records;
    seen.assign(devices * records, 0);
    unique = duplicates = foreign = 0;
    unique_now = 0;
  }
};
Delivery g_delivery;

void OnData(int32_t, const char* serial, int32_t, int32_t count, const TDeviceRecordBlock* block, uint8_t* acknowledge) {
  uint32_t device = 0;
  if (!sim::upload::PushFleet::DeviceOfSerial(serial, device)) {
    ++g_delivery.foreign;
    *acknowledge = 1;
    return;
  }
  for (int32_t i = 0; i < count && i < QV_DEVICE_RECORDS_PER_BLOCK; ++i) {
    const uint32_t id = static_cast<uint32_t>(block->Records[i].RecordIndex);
    const size_t at = (id >> 16) * g_delivery.per_device + (id & 0xFFFF);
    if ((id >> 16) != device || (id & 0xFFFF) >= g_delivery.per_device || at >= g_delivery.seen.size()) {
      ++g_delivery.foreign;
    } else if (g_delivery.seen[at]++ == 0) {
      ++g_delivery.unique;
    } else {
      ++g_delivery.duplicates;
    }
  }
  g_delivery.unique_now.store(g_delivery.unique, std::memory_order_relaxed);
  g_delivery.last = Clock::now();
  *acknowledge = 1;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

double Megabytes(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void ReportServer(benchmark::State& state, const TServerManager& m) {
  const auto& c = m.counters();
  state.counters["queue_depth_max"] = static_cast<double>(c.queue_depth_max.load());
  state.counters["dropped_duplicate_merged"] = static_cast<double>(c.duplicates_merged.load());
  state.counters["dropped_undecodable"] = static_cast<double>(c.frames_undecodable.load());
  state.counters["dropped_upload_refused"] = static_cast<double>(c.uploads_refused.load());
  state.counters["dropped_queue_full"] = static_cast<double>(c.queue_full.load());
  for (size_t r = 0; r < kFrameRejectKinds; ++r) {
    const auto reason = static_cast<FrameReject>(r);
    const uint64_t n = m.Rejected(reason);
    if (n == 0) continue;
    std::string name = std::string("dropped_") + FrameRejectName(reason);
    std::replace(name.begin(), name.end(), ' ', '_');
    state.counters[name] = static_cast<double>(n);
  }
}

// One load: a fresh server and fleet, run until every record is acknowledged (or every device
// logged in), or the time limit; then a drain while the devices keep resending.
void RunLoad(benchmark::State& state, sim::upload::FleetConfig fleet_config) {
  const LoadSize size;
  for (auto _ : state) {
    AdmissionRules rules;
    rules.registry_cap = 100000;
    platform::ResetPeakResident();
    TServerManager manager(ManagerTiming{}, rules);
    if (manager.StartUdp(0) != 0 || manager.StartTcp(0) != 0) {
      state.SkipWithError("listeners did not start");
      return;
    }
    manager.SetCallbacks(nullptr, nullptr, OnData);
    fleet_config.udp_port = manager.udp_port();
    fleet_config.tcp_port = manager.tcp_port();
    g_delivery.Reset(fleet_config.udp_devices + fleet_config.tcp_devices, fleet_config.records_per_device);
    sim::upload::PushFleet fleet(fleet_config);
    const auto opening = Clock::now();
    if (!fleet.Start()) {
      state.SkipWithError("a simulated device could not open its socket");
      return;
    }
    // From here: every socket is open and every TCP connection accepted (the listen backlog of
    // 5 makes a burst of connects wait for SYN retries, which is not the server's work).
    const auto start = Clock::now();
    state.counters["fleet_open_ms"] = std::chrono::duration<double, std::milli>(start - opening).count();
    const size_t devices = fleet.devices();
    const uint64_t total = devices * fleet_config.records_per_device;
    const auto finished = [&] {
      return fleet_config.records_per_device == 0 ? fleet.logged_in() == devices
                                                  : g_delivery.unique_now.load() == total && fleet.done();
    };
    while (!finished() && Clock::now() - start < size.limit) std::this_thread::sleep_for(1ms);
    const auto end = Clock::now();
    if (!finished()) {
      const auto drain_until = Clock::now() + 3s;
      while (!finished() && Clock::now() < drain_until) std::this_thread::sleep_for(5ms);
    }
    fleet.Stop();
    manager.Stop();
    // Server and fleet together: the fleet's share is the same before and after a change.
    state.counters["peak_resident_mb"] = Megabytes(platform::PeakResidentBytes());
    const auto figures = fleet.Figures();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    state.counters["devices"] = static_cast<double>(devices);
    state.counters["devices_logged_in"] = static_cast<double>(figures.logged_in);
    state.counters["login_p50_ms"] = Percentile(figures.login_latency_ms, 0.50);
    state.counters["login_p99_ms"] = Percentile(figures.login_latency_ms, 0.99);
    state.counters["format_asked_p99_ms"] = Percentile(figures.format_latency_ms, 0.99);
    state.counters["format_asked_max_ms"] = Percentile(figures.format_latency_ms, 1.0);
    state.counters["unknown_to_logged_in"] = static_cast<double>(figures.unknown_after_login);
    if (fleet_config.records_per_device > 0) {
      const double delivered_seconds =
          std::chrono::duration<double>((g_delivery.last > start ? g_delivery.last : end) - start).count();
      state.counters["unique_records_per_s"] = static_cast<double>(g_delivery.unique) / delivered_seconds;
      state.counters["records_lost"] = static_cast<double>(total - g_delivery.unique);
      state.counters["duplicates_delivered"] = static_cast<double>(g_delivery.duplicates);
      state.counters["ack_p50_ms"] = Percentile(figures.ack_latency_ms, 0.50);
      state.counters["ack_p99_ms"] = Percentile(figures.ack_latency_ms, 0.99);
      state.counters["ack_max_ms"] = Percentile(figures.ack_latency_ms, 1.0);
    }
    state.counters["device_resends"] = static_cast<double>(figures.resends);
    state.counters["device_dropped_out"] = static_cast<double>(figures.frames_dropped_out);
    state.counters["device_dropped_in"] = static_cast<double>(figures.frames_dropped_in);
    state.counters["device_malformed_sent"] = static_cast<double>(figures.malformed_sent);
    state.counters["device_send_failures"] = static_cast<double>(figures.send_failures);
    ReportServer(state, manager);
  }
}

sim::upload::FleetConfig Fleet(size_t udp, size_t tcp, size_t records) {
  sim::upload::FleetConfig c;
  c.udp_devices = udp;
  c.tcp_devices = tcp;
  c.records_per_device = records;
  c.threads = 1;
  return c;
}

void BM_LoginStorm(benchmark::State& state) {
  const LoadSize size;
  RunLoad(state, Fleet(size.udp, size.tcp, 0));
}

void BM_SteadyUpload(benchmark::State& state) {
  const LoadSize size;
  RunLoad(state, Fleet(size.udp, size.tcp, size.records));
}

// With drops the run ends when the unluckiest device is done, and that is set by the devices'
// own timers, not by the server: a device uploads only once the server has asked for its record
// format, which it does on a heartbeat, so a lost heartbeat or request costs one heartbeat
// interval (format_asked_max_ms), and a lost packet or acknowledgement one resend interval. The
// records per second therefore grow with QV_UPLOAD_LOAD_RECORDS; without drops the same fleet
// measures the server (BM_SteadyUpload).
void BM_SteadyUploadDropsAndMalformed(benchmark::State& state) {
  const LoadSize size;
  auto c = Fleet(size.udp, size.tcp, size.records);
  c.drop_rate = 0.02;
  c.malformed_rate = 0.02;
  RunLoad(state, c);
}

void BM_TcpSplitWrites(benchmark::State& state) {
  const LoadSize size;
  auto c = Fleet(0, size.tcp, size.records);
  c.split_writes = true;
  RunLoad(state, c);
}

void BM_TcpCoalescedWrites(benchmark::State& state) {
  const LoadSize size;
  auto c = Fleet(0, size.tcp, size.records);
  c.coalesce_writes = true;
  RunLoad(state, c);
}

// ---- the server's datagram rate against a raw receive loop over the same datagrams ----

const uint8_t kAddress[] = {0x12};

struct Blast {
  std::vector<platform::UniqueFd> senders;
  std::vector<Bytes> datagrams;  // datagram i goes out on sender i % senders

  void ConnectAll(uint16_t port) {
    for (auto& s : senders) platform::ConnectUdp(s.get(), {*platform::ParseIpv4("127.0.0.1"), port});
  }
  void SendAll() {
    for (size_t i = 0; i < datagrams.size(); ++i) {
      const Bytes& d = datagrams[i];
      platform::SendDatagram(senders[i % senders.size()].get(), d.data(), d.size());
    }
  }
};

// Datagrams taken per second until the count stops growing for a while.
template <class Count>
double RateUntilIdle(Clock::time_point start, Count count) {
  uint64_t last = count();
  auto last_change = Clock::now();
  while (Clock::now() - last_change < 300ms) {
    std::this_thread::sleep_for(1ms);
    const uint64_t now = count();
    if (now != last) {
      last = now;
      last_change = Clock::now();
    }
  }
  return static_cast<double>(last) / std::chrono::duration<double>(last_change - start).count();
}

void BM_UdpDatagramRateAgainstRawLoop(benchmark::State& state) {
  const LoadSize size;
  constexpr size_t kSenders = 64;
  for (auto _ : state) {
    TServerManager manager;
    if (manager.StartUdp(0) != 0) {
      state.SkipWithError("listener did not start");
      return;
    }
    manager.SetCallbacks(nullptr, nullptr, OnData);
    g_delivery.Reset(kSenders, 0xFFFF);
    Blast blast;
    for (size_t k = 0; k < kSenders; ++k) {
      platform::UniqueFd fd(platform::OpenUdpSocket());
      const std::string source = "127.18.0." + std::to_string(k + 1);
      platform::BindUdp(fd.get(), {*platform::ParseIpv4(source.c_str()), 0});
      blast.senders.push_back(std::move(fd));
    }
    blast.ConnectAll(manager.udp_port());
    // Each sender logs in as fleet device k and tells its record format.
    for (size_t k = 0; k < kSenders; ++k) {
      Bytes login(6, 0);
      login.insert(login.end(), {0, static_cast<uint8_t>(k + 1), 0xF1, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(k)});
      const Bytes frame = BuildFrame(0, kAddress, kCmdLogin, login);
      platform::SendDatagram(blast.senders[k].get(), frame.data(), frame.size());
    }
    std::this_thread::sleep_for(200ms);
    for (size_t k = 0; k < kSenders; ++k) {
      Bytes format{sim::upload::kSampleRecordSize};
      const Bytes codes = sim::upload::SampleRecordFormat();
      format.insert(format.end(), codes.begin(), codes.end());
      format.push_back(0);
      const Bytes frame = BuildFrame(1, kAddress, kCmdRecordFormat, format);
      platform::SendDatagram(blast.senders[k].get(), frame.data(), frame.size());
    }
    std::this_thread::sleep_for(200ms);
    for (size_t i = 0; i < size.datagrams; ++i) {
      const size_t k = i % kSenders;
      const size_t n = i / kSenders;
      Bytes data{static_cast<uint8_t>(n), 16, sim::upload::kSampleRecordSize};
      for (uint32_t r = 0; r < 16; ++r) {
        const Bytes rec = sim::upload::SampleRecord(sim::upload::RecordId(static_cast<uint32_t>(k), static_cast<uint32_t>(n * 16 + r)));
        data.insert(data.end(), rec.begin(), rec.end());
      }
      blast.datagrams.push_back(BuildFrame(static_cast<uint8_t>(n & 0x0F), kAddress, kCmdRecordUpload, data));
    }

    const uint64_t base = manager.counters().frames_dispatched.load();
    platform::ResetPeakResident();
    auto start = Clock::now();
    blast.SendAll();
    const double server_rate =
        RateUntilIdle(start, [&] { return manager.counters().frames_dispatched.load() - base; });
    manager.Stop();
    state.counters["peak_resident_mb"] = Megabytes(platform::PeakResidentBytes());
    // What the server answers a record upload with, for the raw loop's answers.
    const uint8_t ack_data[] = {0, 16, 0};
    const Bytes ack = BuildFrame(0, kAddress, kCmdRecordUpload, ack_data);

    platform::UniqueFd raw(platform::OpenUdpSocket());
    platform::SetReceiveBufferSize(raw.get(), ReceiveBufferSetting());
    platform::BindUdp(raw.get(), {*platform::ParseIpv4("127.0.0.1"), 0});
    std::atomic<uint64_t> received{0};
    std::atomic<bool> stop{false};
    std::thread receiver([&] {
      // The least a server must do: wait, take everything queued in batches, and answer each
      // datagram with one acknowledgement-sized datagram, also in batches.
      constexpr size_t kBatch = platform::kDatagramBatch;
      std::vector<UploadBuffer> buffers(kBatch);
      std::vector<platform::DatagramSlot> in(kBatch), out(kBatch);
      while (!stop) {
        if (platform::WaitReadable(raw.get(), 20) != platform::WaitResult::kReady) continue;
        for (;;) {
          for (size_t i = 0; i < kBatch; ++i) in[i] = {buffers[i].data(), buffers[i].size(), 0, {}};
          const int got = platform::ReceiveQueuedDatagrams(raw.get(), in.data(), kBatch);
          if (got <= 0) break;
          for (int i = 0; i < got; ++i) out[i] = {const_cast<uint8_t*>(ack.data()), ack.size(), 0, in[i].peer};
          platform::SendDatagramsTo(raw.get(), out.data(), static_cast<size_t>(got));
          received.fetch_add(static_cast<uint64_t>(got), std::memory_order_relaxed);
          if (static_cast<size_t>(got) < kBatch) break;
        }
      }
    });
    blast.ConnectAll(platform::LocalEndpoint(raw.get())->port);
    start = Clock::now();
    blast.SendAll();
    const double raw_rate = RateUntilIdle(start, [&] { return received.load(); });
    stop = true;
    receiver.join();

    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["datagrams_offered"] = static_cast<double>(size.datagrams);
    state.counters["server_datagrams_taken"] = static_cast<double>(manager.counters().frames_dispatched.load() - base);
    state.counters["raw_loop_datagrams_taken"] = static_cast<double>(received.load());
    state.counters["server_datagrams_per_s"] = server_rate;
    state.counters["raw_loop_datagrams_per_s"] = raw_rate;
    // Rates: datagrams handled per second while each side had work. Taken: the share of the
    // offered datagrams each side took at all (the rest died in the kernel's receive queue).
    state.counters["server_to_raw_ratio"] = raw_rate > 0 ? server_rate / raw_rate : 0;
    const double server_taken = static_cast<double>(manager.counters().frames_dispatched.load() - base);
    state.counters["server_to_raw_taken_ratio"] = received.load() > 0 ? server_taken / static_cast<double>(received.load()) : 0;
    ReportServer(state, manager);
  }
}

// ---- enqueue cost against queue depth ----

std::mutex g_hold_mu;
std::condition_variable g_hold_cv;
bool g_holding = false, g_release = false;

// Holds the manager thread inside the login callback, so that the queue only grows.
void HoldInLogin(int32_t, const char*, const char*, int32_t, int32_t*) {
  std::unique_lock lock(g_hold_mu);
  g_holding = true;
  g_hold_cv.notify_all();
  g_hold_cv.wait(lock, [] { return g_release; });
}

std::unique_ptr<TUpLoadQueueItem> DistinctItem(uint32_t n) {
  auto item = std::make_unique<TUpLoadQueueItem>();
  item->peer = UploadPeer("127.0.0.1", static_cast<uint16_t>(1 + n % 60000), kUploadPeerUdp);
  const uint8_t data[] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                          static_cast<uint8_t>(n)};
  const Bytes frame = BuildFrame(static_cast<uint8_t>(n & 0x0F), kAddress, kCmdDateTime, data);
  std::copy(frame.begin(), frame.end(), item->payload.begin());
  item->length = static_cast<int32_t>(frame.size());
  return item;
}

void BM_EnqueueCostAgainstDepth(benchmark::State& state) {
  for (auto _ : state) {
    {
      std::lock_guard lock(g_hold_mu);
      g_holding = g_release = false;
    }
    TServerManager manager;
    manager.SetCallbacks(HoldInLogin, nullptr, nullptr);
    Bytes login(16, 0);
    auto item = std::make_unique<TUpLoadQueueItem>();
    item->peer = UploadPeer("127.0.0.1", 1, kUploadPeerUdp);
    const Bytes frame = BuildFrame(0, kAddress, kCmdLogin, login);
    std::copy(frame.begin(), frame.end(), item->payload.begin());
    item->length = static_cast<int32_t>(frame.size());
    manager.Append(std::move(item));
    {
      std::unique_lock lock(g_hold_mu);
      g_hold_cv.wait(lock, [] { return g_holding; });
    }
    uint32_t n = 0;
    // Median nanoseconds of one Enqueue over `samples` calls, starting at the current depth.
    const auto measure = [&](size_t samples) {
      std::vector<double> ns;
      for (size_t i = 0; i < samples; ++i) {
        auto next = DistinctItem(n++);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(manager.Enqueue(std::move(next)));
        ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
      }
      return Percentile(ns, 0.5);
    };
    while (n < 10) manager.Enqueue(DistinctItem(n++));
    const double at_10 = measure(200);
    while (n < 10000) manager.Enqueue(DistinctItem(n++));
    const double at_10000 = measure(200);
    {
      std::lock_guard lock(g_hold_mu);
      g_release = true;
    }
    g_hold_cv.notify_all();
    manager.Stop();
    state.SetIterationTime(1e-9 * (at_10 + at_10000));
    state.counters["enqueue_ns_depth_10"] = at_10;
    state.counters["enqueue_ns_depth_10000"] = at_10000;
    state.counters["depth_10000_to_10_ratio"] = at_10000 / at_10;
  }
}

BENCHMARK(BM_EnqueueCostAgainstDepth)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoginStorm)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyUploadDropsAndMalformed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TcpSplitWrites)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TcpCoalescedWrites)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UdpDatagramRateAgainstRawLoop)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Loopback only: the listeners bind 127.0.0.1, whatever the settings say.
  ::setenv("QV_UPLOAD_BINDADDRESS", "127.0.0.1", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
