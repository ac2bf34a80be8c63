// Many simulated pushing devices driven by a few threads (epoll), for load runs: each device
// has its own 127.x.y.z address and socket, logs in (resending until answered), answers the
// server's format requests, sends heartbeats, and uploads its records in packets with one packet
// in flight, resent with the same packet number until acknowledged. It drops, breaks, splits
// and joins frames on demand, and measures login and acknowledgement latencies.
//
// Device i's serial is F1 <kind> 00 00 00 00 <i high> <i low> (kind 0 UDP, 1 TCP); record r of
// device i carries RecordId(i, r) in its record index (format codes of SampleRecordFormat).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "common/bytes.h"

namespace qv::sim::upload {

struct FleetConfig {
  uint16_t udp_port = 0;  // the server on 127.0.0.1
  uint16_t tcp_port = 0;
  size_t udp_devices = 0;
  size_t tcp_devices = 0;
  size_t records_per_device = 0;  // 0: the devices only log in and send heartbeats
  size_t records_per_packet = 16;
  std::chrono::milliseconds resend{250};
  std::chrono::milliseconds heartbeat{1000};
  double drop_rate = 0;       // each frame sent, and each frame received, is lost with this chance
  double malformed_rate = 0;  // a broken frame (bad CRC, cut short, garbage) goes before a frame
  bool split_writes = false;  // TCP: each frame written in 2 to 4 pieces
  bool coalesce_writes = false;  // TCP: a device's frames of one pass written together
  size_t threads = 1;
  uint32_t seed = 1;
};

// Per-device figures are summed here when the fleet stops.
struct FleetFigures {
  size_t logged_in = 0;
  uint64_t records_acknowledged = 0;
  uint64_t frames_sent = 0;
  uint64_t frames_dropped_out = 0;  // by the drop fault
  uint64_t frames_dropped_in = 0;
  uint64_t malformed_sent = 0;
  uint64_t send_failures = 0;       // the socket refused (UDP buffer full)
  uint64_t resends = 0;             // logins and packets sent again
  uint64_t unknown_after_login = 0; // 0x0A40 to a device the server had logged in
  std::vector<double> login_latency_ms;  // first login sent -> reply, per device
  std::vector<double> ack_latency_ms;    // first send of a packet -> its acknowledgement
  // First login sent -> the server's first record-format request answered: a device uploads
  // only after it, and the server asks on a heartbeat, so a lost heartbeat or request costs a
  // whole heartbeat interval.
  std::vector<double> format_latency_ms;
};

inline constexpr uint32_t RecordId(uint32_t device, uint32_t record) { return device << 16 | (record & 0xFFFF); }

class PushFleet {
 public:
  explicit PushFleet(FleetConfig config);
  ~PushFleet();
  PushFleet(const PushFleet&) = delete;
  PushFleet& operator=(const PushFleet&) = delete;

  // Opens every device's socket (TCP: connects) and starts the threads; false when a socket
  // could not be opened.
  bool Start();
  void Stop();

  size_t devices() const { return config_.udp_devices + config_.tcp_devices; }
  size_t logged_in() const { return logged_in_.load(); }
  uint64_t records_acknowledged() const { return acknowledged_.load(); }
  bool done() const { return acknowledged_.load() == devices() * config_.records_per_device; }
  // Valid after Stop.
  FleetFigures Figures() const;

  // The device index and record of a delivered record's serial and record index; false for a
  // serial not of this fleet.
  static bool DeviceOfSerial(const char* serial, uint32_t& device);

 private:
  struct Device;
  struct Worker;
  void Run(Worker& worker);

  FleetConfig config_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> logged_in_{0};
  std::atomic<uint64_t> acknowledged_{0};
};

}  // namespace qv::sim::upload
