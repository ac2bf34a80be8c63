/*
 * Simulates many uploading devices against a server on the loopback address, over UDP and TCP
 * sockets, with optional injected faults. Start opens a socket per device, deals the devices out
 * to workers by index and then starts a thread per worker. In Run each pass reads what the server
 * sent, lets the answers change the device's state, and then sends what is due: login, heartbeat
 * or a record packet. A device moves from login to the format request to uploads, and falls back
 * to login when the server reports it unknown. Figures sums the per-device counters, and Stop ends
 * the threads and joins them.
 */
#include "sim/upload/push_fleet.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/qvframe.h"
#include "platform/fd.h"
#include "platform/tcp.h"
#include "platform/udp.h"
#include "sim/upload/push_device.h"
#include "upload_commands.h"

namespace qv::sim::upload {
namespace {

using Clock = std::chrono::steady_clock;

using namespace command;
constexpr uint8_t kAddress[] = {0x12};
constexpr size_t kStreamBound = 8192;
constexpr int kConnectTimeoutMs = 5000;
// The longest wait in epoll_wait, so timers are looked at and stop_ is noticed even when the
// server is silent.
constexpr int kPassMs = 2;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Device i's source address: 127.<16 UDP, 17 TCP>.<i / 250>.<i % 250 + 1>.
std::string SourceAddress(bool tcp, size_t i) {
  return "127." + std::to_string(tcp ? 17 : 16) + "." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

}  // namespace

// A device's protocol state, changed by the one worker it is assigned to. A time point left at its
// default means the event has not happened yet.
struct PushFleet::Device {
  uint32_t index = 0;
  bool tcp = false;
  platform::UniqueFd fd;
  std::array<uint8_t, 8> serial{};
  uint8_t sequence = 0;
  bool logged_in = false;
  bool ever_logged_in = false;
  bool format_told = false;  // uploads wait until the server has the record format
  bool ever_told_format = false;
  Clock::time_point first_login{}, last_login{}, last_heartbeat{};
  size_t next_record = 0;  // records before it are acknowledged
  bool packet_active = false;
  // Goes up for a new packet and stays the same on a resend, so an acknowledgement can be matched
  // to the packet in flight. It wraps after 255.
  uint8_t packet_number = 0;
  size_t packet_count = 0;
  Clock::time_point packet_first{}, packet_last{};
  Bytes stream;   // TCP bytes from the server not yet taken
  Bytes pending;  // TCP: frames of this pass, written together
  FleetFigures figures;
};

// One thread's share of the fleet. The pointers in devices are borrowed from devices_, which owns
// the objects.
struct PushFleet::Worker {
  platform::UniqueFd epoll;
  std::vector<Device*> devices;
  std::mt19937 random;
  std::uniform_real_distribution<double> chance{0.0, 1.0};
  std::thread thread;
};

PushFleet::PushFleet(FleetConfig config) : config_(std::move(config)) {}

PushFleet::~PushFleet() { Stop(); }

// Takes the index back out of the serial that Start builds, written as 16 hex digits.
// "f101000000000102" ends in 0102, which gives device 258. A null pointer, another prefix or
// another length returns false and leaves device untouched.
bool PushFleet::DeviceOfSerial(const char* serial, uint32_t& device) {
  if (serial == nullptr || std::strncmp(serial, "f1", 2) != 0 || std::strlen(serial) != 16) return false;
  device = static_cast<uint32_t>(std::stoul(std::string(serial + 12, 4), nullptr, 16));
  return true;
}

// Opens and connects every socket before any thread runs, so a failure on the way returns false
// with no thread to join.
bool PushFleet::Start() {
  // At least one worker, since the index is taken modulo this number below.
  const size_t threads = std::max<size_t>(1, config_.threads);
  for (size_t t = 0; t < threads; ++t) {
    auto w = std::make_unique<Worker>();
    w->epoll.reset(::epoll_create1(EPOLL_CLOEXEC));
    // Each worker draws from its own sequence, set by the seed and the worker's number, so workers
    // do not share a generator.
    w->random.seed(config_.seed + static_cast<uint32_t>(t));
    workers_.push_back(std::move(w));
  }
  const auto server = *platform::ParseIpv4("127.0.0.1");
  for (size_t i = 0; i < devices(); ++i) {
    auto d = std::make_unique<Device>();
    d->index = static_cast<uint32_t>(i);
    d->tcp = i >= config_.udp_devices;
    // The count restarts at 0 for the TCP devices, as they have their own address range. With 100
    // UDP devices, device 103 is TCP device 3 and gets 127.17.0.4.
    const size_t kind_index = d->tcp ? i - config_.udp_devices : i;
    // The last two bytes hold the index, high byte first, which DeviceOfSerial relies on. Device
    // 258 ends in 01 02.
    d->serial = {0xF1, static_cast<uint8_t>(d->tcp), 0, 0, 0, 0, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
    const auto source = platform::ParseIpv4(SourceAddress(d->tcp, kind_index).c_str());
    if (d->tcp) {
      d->fd.reset(platform::OpenTcpSocket());
      if (!d->fd.valid() || !platform::BindLocal(d->fd.get(), {*source, 0}) ||
          !platform::ConnectTcp(d->fd.get(), {server, config_.tcp_port}, kConnectTimeoutMs)) {
        return false;
      }
      // Without this the kernel may hold small writes back and join them, which would blur the
      // split writes and the latencies.
      const int one = 1;
      ::setsockopt(d->fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    } else {
      d->fd.reset(platform::OpenUdpSocket());
      if (!d->fd.valid() || !platform::BindUdp(d->fd.get(), {*source, 0}) ||
          !platform::ConnectUdp(d->fd.get(), {server, config_.udp_port})) {
        return false;
      }
    }
    Worker& w = *workers_[i % threads];
    epoll_event ev{};
    ev.events = EPOLLIN;
    // The event carries the device's address. It stays valid while devices_ grows, because the
    // vector moves the owning pointers and not the devices.
    ev.data.ptr = d.get();
    ::epoll_ctl(w.epoll.get(), EPOLL_CTL_ADD, d->fd.get(), &ev);
    w.devices.push_back(d.get());
    devices_.push_back(std::move(d));
  }
  // The threads start last, when the device lists are complete; Run walks those lists without
  // expecting them to change.
  for (auto& w : workers_) {
    Worker* worker = w.get();
    w->thread = std::thread([this, worker] { Run(*worker); });
  }
  return true;
}

// A worker sees the flag at the top of its next pass. The joinable test lets the destructor call
// this again after an explicit Stop, or after a Start that failed.
void PushFleet::Stop() {
  stop_ = true;
  for (auto& w : workers_) {
    if (w->thread.joinable()) w->thread.join();
  }
}

FleetFigures PushFleet::Figures() const {
  FleetFigures sum;
  for (const auto& d : devices_) {
    const FleetFigures& f = d->figures;
    // Counted from the device's present state and not from its figures, so the sum can fall again
    // when the server forgets a device.
    sum.logged_in += d->logged_in ? 1 : 0;
    sum.records_acknowledged += f.records_acknowledged;
    sum.frames_sent += f.frames_sent;
    sum.frames_dropped_out += f.frames_dropped_out;
    sum.frames_dropped_in += f.frames_dropped_in;
    sum.malformed_sent += f.malformed_sent;
    sum.send_failures += f.send_failures;
    sum.resends += f.resends;
    sum.unknown_after_login += f.unknown_after_login;
    // The latencies are joined device by device, so the lists are not in order of time or size.
    sum.login_latency_ms.insert(sum.login_latency_ms.end(), f.login_latency_ms.begin(), f.login_latency_ms.end());
    sum.format_latency_ms.insert(sum.format_latency_ms.end(), f.format_latency_ms.begin(), f.format_latency_ms.end());
    sum.ack_latency_ms.insert(sum.ack_latency_ms.end(), f.ack_latency_ms.begin(), f.ack_latency_ms.end());
  }
  return sum;
}

void PushFleet::Run(Worker& w) {
  const auto chance = [&w] { return w.chance(w.random); };
  // Puts bytes on the device's socket, as the write faults say.
  const auto put = [&](Device& d, ByteView bytes) {
    // Coalescing is tested first, so with both write faults switched on the frames are joined and
    // not split. The bytes wait in pending until the end of the device's turn.
    if (d.tcp && config_.coalesce_writes) {
      d.pending.insert(d.pending.end(), bytes.begin(), bytes.end());
      return;
    }
    if (d.tcp && config_.split_writes && bytes.size() > 3) {
      // Two to four pieces, the last taking the remainder: 10 bytes in 3 pieces go out as 3, 3 and
      // 4. The receiver has to put a frame together from several reads.
      const size_t pieces = 2 + w.random() % 3;
      size_t at = 0;
      for (size_t p = 0; p < pieces && at < bytes.size(); ++p) {
        const size_t n = p + 1 == pieces ? bytes.size() - at : std::max<size_t>(1, bytes.size() / pieces);
        platform::SendAll(d.fd.get(), bytes.data() + at, std::min(n, bytes.size() - at));
        at += n;
      }
      return;
    }
    const ssize_t sent = d.tcp ? platform::SendAll(d.fd.get(), bytes.data(), bytes.size()) == 0
                                     ? static_cast<ssize_t>(bytes.size())
                                     : -1
                               : ::send(d.fd.get(), bytes.data(), bytes.size(), MSG_DONTWAIT);
    if (sent < 0) ++d.figures.send_failures;
  };
  // Answers pass the server's sequence number so that it can pair them with its request. Frames
  // the device starts itself leave it at -1 and use the device's own counter, which runs from 0 to
  // 15 and wraps.
  const auto send = [&](Device& d, uint16_t command, ByteView data, int sequence = -1) {
    uint8_t seq;
    if (sequence >= 0) {
      seq = static_cast<uint8_t>(sequence & 0x0F);
    } else {
      seq = d.sequence;
      d.sequence = static_cast<uint8_t>((d.sequence + 1) & 0x0F);
    }
    Bytes frame = BuildFrame(seq, kAddress, command, data);
    if (config_.malformed_rate > 0 && chance() < config_.malformed_rate) {
      // The broken copy goes out in addition to the good frame, so the server has to skip it and
      // still take the good one.
      Bytes broken = frame;
      switch (w.random() % 4) {
        case 0: broken.back() ^= 0x5A; break;                 // CRC
        case 1: broken.resize(broken.size() / 2); break;      // cut short
        case 2: broken.assign({0x01, 0x02}); break;           // below 3 bytes
        default: broken.assign(37, 0x55); break;              // no frame start
      }
      put(d, broken);
      ++d.figures.malformed_sent;
    }
    // A dropped frame has already used up its sequence number, so the server sees a gap as with a
    // real loss. The broken copy above is not affected by the drop.
    if (config_.drop_rate > 0 && chance() < config_.drop_rate) {
      ++d.figures.frames_dropped_out;
      return;
    }
    ++d.figures.frames_sent;
    put(d, frame);
  };
  const auto send_login = [&](Device& d, Clock::time_point now) {
    // Six zero bytes, a two-byte number starting at 1 with the high byte first, and the serial: 16
    // bytes in all. Device 258 sends 01 03 as its number.
    Bytes data(6, 0);
    data.push_back(static_cast<uint8_t>((d.index + 1) >> 8));
    data.push_back(static_cast<uint8_t>(d.index + 1));
    data.insert(data.end(), d.serial.begin(), d.serial.end());
    if (d.first_login == Clock::time_point{}) {
      d.first_login = now;
    } else {
      ++d.figures.resends;
    }
    d.last_login = now;
    send(d, kLogin, data);
  };
  // Starts a new packet or repeats the one in flight. One packet at a time is open, and
  // next_record stands still until it is acknowledged, so a repeat carries the same number and the
  // same records.
  const auto send_upload = [&](Device& d, Clock::time_point now) {
    if (!d.packet_active) {
      // The last packet may be shorter: with 100 records per device, 10 per packet and 95
      // acknowledged, 5 are left. A count of 0 means everything is acknowledged and nothing is
      // sent.
      d.packet_count = std::min(config_.records_per_packet, config_.records_per_device - d.next_record);
      if (d.packet_count == 0) return;
      ++d.packet_number;
      d.packet_active = true;
      // Set once per packet while packet_last moves with each repeat, so the latency covers the
      // resends and the resend timer starts afresh.
      d.packet_first = now;
    } else {
      ++d.figures.resends;
    }
    d.packet_last = now;
    Bytes data{d.packet_number, static_cast<uint8_t>(d.packet_count), kSampleRecordSize};
    for (size_t r = 0; r < d.packet_count; ++r) {
      const Bytes rec = SampleRecord(RecordId(d.index, static_cast<uint32_t>(d.next_record + r)));
      data.insert(data.end(), rec.begin(), rec.end());
    }
    send(d, kRecordUpload, data);
  };
  const auto handle = [&](Device& d, const QVFrame& f, Clock::time_point now) {
    // Incoming loss is drawn before the command is looked at, so the device behaves as if the
    // frame had never come.
    if (config_.drop_rate > 0 && chance() < config_.drop_rate) {
      ++d.figures.frames_dropped_in;
      return;
    }
    switch (f.command) {
      case kLogin:
        // A repeated login answer is ignored, so logged_in_ is not counted twice. A fresh login
        // clears format_told, which holds uploads back until the server asks for the format again.
        if (!d.logged_in) {
          d.logged_in = true;
          d.format_told = false;
          ++logged_in_;
          if (!d.ever_logged_in) d.figures.login_latency_ms.push_back(Ms(now - d.first_login));
          d.ever_logged_in = true;
        }
        break;
      case kUnknownDevice:
        if (d.logged_in) {
          ++d.figures.unknown_after_login;
          d.logged_in = false;
          --logged_in_;
        }
        // Several such answers can come in one pass; the interval keeps them from causing a login
        // each. If it is too early, the pass loop in Run sends the login later.
        if (now - d.last_login >= config_.resend) send_login(d, now);
        break;
      case kRecordFormat: {
        Bytes reply{kSampleRecordSize};
        const Bytes format = SampleRecordFormat();
        reply.insert(reply.end(), format.begin(), format.end());
        reply.push_back(0);
        send(d, kRecordFormat, reply, f.sequence);
        if (!d.ever_told_format) d.figures.format_latency_ms.push_back(Ms(now - d.first_login));
        d.format_told = d.ever_told_format = true;
        break;
      }
      case kListFormat: {
        const uint8_t reply[] = {7, 0x10, 0x84, 0};
        send(d, kListFormat, reply, f.sequence);
        break;
      }
      case kRecordUpload:
        // Number and count must both match, so a late answer to an earlier packet does not move
        // next_record. The open packet survives a lost login and is repeated after the next one.
        if (d.packet_active && ByteAt(f.data, 0) == d.packet_number && ByteAt(f.data, 1) == d.packet_count) {
          d.figures.ack_latency_ms.push_back(Ms(now - d.packet_first));
          d.next_record += d.packet_count;
          d.figures.records_acknowledged += d.packet_count;
          acknowledged_ += d.packet_count;
          d.packet_active = false;
          send_upload(d, now);  // the next packet at once
        }
        break;
      case kListDownload: {
        const uint8_t accepted[] = {0};
        send(d, kListDownload, accepted, f.sequence);
        break;
      }
      default:
        break;
    }
  };
  const auto read = [&](Device& d, Clock::time_point now) {
    uint8_t buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(d.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      // Ends the loop when the socket is empty, closed or in error. Data still waiting is reported
      // again by the next epoll_wait.
      if (n <= 0) return;
      if (!d.tcp) {
        Bytes natural(buffer, buffer + n);
        // One datagram holds one frame with its last byte first, so it is turned round before
        // parsing. Bytes beyond the frame's length make it invalid here.
        std::reverse(natural.begin(), natural.end());
        QVFrame f;
        if (ReadFrame(natural, f) == FrameStatus::kOk && f.length == natural.size()) handle(d, f, now);
        continue;
      }
      d.stream.insert(d.stream.end(), buffer, buffer + n);
      // Keeps a stream that never yields a frame from growing without end. The bytes just received
      // are thrown away with the rest.
      if (d.stream.size() > kStreamBound) d.stream.clear();
      // Frames arrive last byte first, each ending with 0xAE.
      size_t taken = 0;
      for (size_t end = taken; end < d.stream.size(); ++end) {
        // The start byte can also occur inside a frame, so it marks a possible end only. If the
        // span from taken up to here does not parse as exactly one frame, the search goes on to
        // the next such byte.
        if (d.stream[end] != QVFrame::kStart || end + 1 - taken < QVFrame::kOverhead + 1) continue;
        Bytes natural(d.stream.begin() + static_cast<std::ptrdiff_t>(taken),
                      d.stream.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        std::reverse(natural.begin(), natural.end());
        QVFrame f;
        if (ReadFrame(natural, f) != FrameStatus::kOk || f.length != natural.size()) continue;
        handle(d, f, now);
        taken = end + 1;
      }
      // Removes the frames that were handled and keeps an incomplete tail for the next recv.
      d.stream.erase(d.stream.begin(), d.stream.begin() + static_cast<std::ptrdiff_t>(taken));
    }
  };

  std::vector<epoll_event> events(256);
  while (!stop_) {
    const int n = ::epoll_wait(w.epoll.get(), events.data(), static_cast<int>(events.size()), kPassMs);
    // One time for the whole pass, so latencies and timers are as coarse as a pass.
    const auto now = Clock::now();
    for (int i = 0; i < n; ++i) read(*static_cast<Device*>(events[static_cast<size_t>(i)].data.ptr), now);
    for (Device* dp : w.devices) {
      Device& d = *dp;
      if (!d.logged_in) {
        // The first login goes out in the first pass, and later ones after the resend interval
        // without an answer.
        if (d.first_login == Clock::time_point{} || now - d.last_login >= config_.resend) send_login(d, now);
      } else {
        if (now - d.last_heartbeat >= config_.heartbeat) {
          d.last_heartbeat = now;
          send(d, kHeartbeat, {});
        }
        // Sends the first packet and the repeats; later packets normally start from the
        // acknowledgement in handle.
        if (d.format_told && d.next_record < config_.records_per_device &&
            (!d.packet_active || now - d.packet_last >= config_.resend)) {
          send_upload(d, now);
        }
      }
      // Comes after reading and sending, so the answers and the frames that fell due in this pass
      // leave in one write.
      if (!d.pending.empty()) {
        platform::SendAll(d.fd.get(), d.pending.data(), d.pending.size());
        d.pending.clear();
      }
    }
  }
}

}  // namespace qv::sim::upload
