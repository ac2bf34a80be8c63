/*
 * One thread runs the device: each pass of Run lets Tick send whatever is due, then waits briefly
 * for server bytes, which ReadServer turns into frames and HandleFrame answers. The test's thread
 * steers it by changing records, faults and login flags under mu_, and learns the outcome through
 * state_ and changed_. Frames the device builds for itself pass through Send, where the faults are
 * applied, while SendRaw goes straight to the line. mu_ is not recursive, so the code releases it
 * before calling Send, SendLogin or SendUpload. Start must succeed before anything can be
 * exchanged, and Stop joins the thread before the socket closes.
 */
#include "sim/upload/push_device.h"

#include <algorithm>
#include <cerrno>

#include "common/qvframe.h"
#include "common/verify.h"
#include "platform/io_wait.h"
#include "platform/tcp.h"
#include "platform/udp.h"
#include "upload_commands.h"

namespace qv::sim::upload {
namespace {

using Clock = std::chrono::steady_clock;

using namespace command;

constexpr size_t kStreamBound = 4096;
constexpr int kConnectTimeoutMs = 2000;

// Takes one fault from a count; true when it applies to this frame.
bool Take(int& count) {
  // Callers hold mu_, because the counts belong to the shared faults_.
  if (count <= 0) return false;
  --count;
  return true;
}

// Gives the shortest big-endian form: 0x05 becomes 05 and 0x1234 becomes 12 34. Zero still takes
// one byte, and bits above the lowest 24 are dropped.
Bytes AddressBytes(uint32_t address) {
  address &= 0xFFFFFF;
  const size_t width = address <= 0xFF ? 1 : address <= 0xFFFF ? 2 : 3;
  Bytes out;
  for (size_t i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(address >> (8 * (width - 1 - i))));
  return out;
}

}  // namespace

Bytes SampleRecordFormat() { return {0x72, 0x01, 0x03, 0x04, 0x17}; }

Bytes SampleRecord(uint32_t index) {
  return {0x01, 0x02, 24, 1, 2, 3, 4, 5, static_cast<uint8_t>(index >> 24), static_cast<uint8_t>(index >> 16),
          static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)};
}

PushDevice::PushDevice(PushDeviceConfig config)
    : config_(std::move(config)), login_wanted_(config_.login_on_start) {}

PushDevice::~PushDevice() { Stop(); }

bool PushDevice::Start() {
  // A second Start on a started device changes nothing and reports success.
  if (thread_.joinable()) return true;
  const auto source = platform::ParseIpv4(config_.source_address.c_str());
  const auto server = platform::ParseIpv4(config_.server_address.c_str());
  // Loopback only: 127.0.0.0/8 on both ends.
  const auto loopback = [](uint32_t a) { return (reinterpret_cast<const uint8_t*>(&a))[0] == 127; };
  if (!source || !server || !loopback(*source) || !loopback(*server)) return false;
  const platform::Ipv4Endpoint to{*server, config_.server_port};
  if (config_.tcp) {
    socket_.reset(platform::OpenTcpSocket());
    // Binding comes before connecting so that the server sees the configured source address. Port
    // 0 lets the system choose the port, which is read back below for local_port().
    if (!socket_.valid() || !platform::BindLocal(socket_.get(), {*source, 0}) ||
        !platform::ConnectTcp(socket_.get(), to, kConnectTimeoutMs)) {
      socket_.reset();
      return false;
    }
  } else {
    socket_.reset(platform::OpenUdpSocket());
    if (!socket_.valid() || !platform::BindUdp(socket_.get(), {*source, 0}) || !platform::ConnectUdp(socket_.get(), to)) {
      socket_.reset();
      return false;
    }
  }
  const auto local = platform::LocalEndpoint(socket_.get());
  local_port_ = local ? local->port : 0;
  // An earlier Stop leaves the signal raised; unless it is cleared first, the new thread would end
  // at its first wait.
  stop_.Clear();
  thread_ = std::thread([this] { Run(); });
  return true;
}

// The order matters: the signal wakes the thread from its waits, the join makes sure it has
// finished with the socket, and only then is the socket closed.
void PushDevice::Stop() {
  stop_.Raise();
  if (thread_.joinable()) thread_.join();
  socket_.reset();
}

void PushDevice::AddRecord(Bytes raw) {
  std::lock_guard lock(mu_);
  records_.push_back(std::move(raw));
}

size_t PushDevice::records_pending() const {
  std::lock_guard lock(mu_);
  return records_.size();
}

void PushDevice::SetFaults(const PushFaults& faults) {
  std::lock_guard lock(mu_);
  faults_ = faults;
}

PushFaults PushDevice::faults() const {
  std::lock_guard lock(mu_);
  return faults_;
}

void PushDevice::SetSerial(const std::array<uint8_t, 8>& serial) {
  std::lock_guard lock(mu_);
  config_.serial = serial;
}

PushDeviceState PushDevice::state() const {
  std::lock_guard lock(mu_);
  return state_;
}

bool PushDevice::WaitFor(const std::function<bool(const PushDeviceState&)>& done,
                         std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  // `done` runs with mu_ held, so it must look only at the state it is given; calling state() or
  // records_pending() from it would deadlock.
  return changed_.wait_for(lock, timeout, [&] { return done(state_); });
}

Bytes PushDevice::MakeFrame(uint16_t command, ByteView data) {
  std::lock_guard lock(mu_);
  const uint8_t sequence = sequence_;
  // The frame uses up a sequence number even if it is never sent. The number has four bits, so 15
  // is followed by 0.
  sequence_ = static_cast<uint8_t>((sequence_ + 1) & 0x0F);
  return BuildFrame(sequence, AddressBytes(config_.address), command, data);
}

void PushDevice::Login() {
  std::lock_guard lock(mu_);
  // The device's thread sends it at its next pass.
  last_login_ = Clock::time_point{};
  login_wanted_ = true;
  state_.logged_in = false;
}

void PushDevice::SendRaw(ByteView bytes) { PutOnLine(bytes); }

// True means the stop signal came during the wait and the caller should give up. A wait of zero or
// less returns false without looking at the signal.
bool PushDevice::WaitOrStop(std::chrono::milliseconds d) {
  if (d.count() <= 0) return false;
  return platform::WaitReadable(stop_.fd(), static_cast<int>(d.count())) == platform::WaitResult::kReady;
}

void PushDevice::PutOnLine(ByteView bytes) {
  // A lock of its own keeps SendRaw on the test's thread from writing at the same moment as the
  // device's thread, without holding up readers of the state during a send.
  std::lock_guard lock(write_mu_);
  if (config_.tcp) {
    platform::SendAll(socket_.get(), bytes.data(), bytes.size());
  } else {
    platform::SendDatagram(socket_.get(), bytes.data(), bytes.size());
  }
}

void PushDevice::Send(uint16_t command, ByteView data, int sequence) {
  Bytes frame;
  bool duplicate = false, split = false, flush_coalesced = false;
  std::chrono::milliseconds delay{0};
  {
    std::lock_guard lock(mu_);
    // A silent device uses up neither sequence numbers nor fault counts.
    if (faults_.silent) return;
    uint8_t seq;
    if (sequence >= 0) {
      seq = static_cast<uint8_t>(sequence & 0x0F);
    } else {
      seq = sequence_;
      sequence_ = static_cast<uint8_t>((sequence_ + 1) & 0x0F);
    }
    frame = BuildFrame(seq, AddressBytes(config_.address), command, data);
    // The sequence number is already spent, so the server sees a gap, as with a frame lost on the
    // way.
    if (Take(faults_.drop_outgoing)) return;
    // One frame can take several faults. The CRC is spoilt at the frame's last byte before the
    // cut, so a frame hit by both loses that byte again.
    if (Take(faults_.bad_crc)) frame.back() ^= 0xFF;
    if (Take(faults_.short_frames)) frame.resize(frame.size() / 2);
    duplicate = Take(faults_.duplicate);
    delay = faults_.delay_outgoing;
    split = config_.tcp && faults_.split_writes;
    // With a count of 3, two frames are only gathered and the third brings the count to 0 and
    // writes all three at once. A duplicated frame goes in twice but counts once. The gathered
    // bytes are written whole, even when split_writes is set.
    if (config_.tcp && faults_.coalesce > 0) {
      coalesced_.insert(coalesced_.end(), frame.begin(), frame.end());
      if (duplicate) coalesced_.insert(coalesced_.end(), frame.begin(), frame.end());
      if (--faults_.coalesce > 0) return;
      frame.swap(coalesced_);
      coalesced_.clear();
      duplicate = false;
      flush_coalesced = true;
    }
  }
  // The wait happens without mu_, so the test can read the state meanwhile. A stop during it
  // discards the frame.
  if (WaitOrStop(delay)) return;
  for (int copy = 0; copy < (duplicate ? 2 : 1); ++copy) {
    if (split && !flush_coalesced) {
      for (uint8_t b : frame) PutOnLine(ByteView(&b, 1));
    } else {
      PutOnLine(frame);
    }
  }
}

void PushDevice::SendLogin() {
  // Bytes 0 to 5 stay zero, 6 and 7 hold the device number high byte first (258 gives 01 02), and
  // 8 to 15 hold the serial.
  Bytes data(16, 0);
  {
    std::lock_guard lock(mu_);
    data[6] = static_cast<uint8_t>(config_.device_number >> 8);
    data[7] = static_cast<uint8_t>(config_.device_number);
    std::copy(config_.serial.begin(), config_.serial.end(), data.begin() + 8);
    ++state_.logins_sent;
  }
  Send(kLogin, data);
  changed_.notify_all();
}

void PushDevice::SendUpload() {
  Bytes data;
  {
    std::lock_guard lock(mu_);
    // Number and count are fixed when a packet is first sent. Its records stay at the front of
    // records_ until acknowledged and AddRecord appends at the back, so a resend carries the same
    // records. With 5 records and 4 per packet, the first packet takes 4 and the next takes 1.
    if (!packet_.active) {
      packet_.count = std::min(records_.size(), config_.records_per_packet);
      if (packet_.count == 0) return;
      packet_.number = next_packet_++;
      packet_.active = true;
    }
    const uint8_t size = config_.record_size;
    // The fault changes only the claimed size: records of 12 bytes are announced as 13 but still
    // sent as 12.
    data = {packet_.number, static_cast<uint8_t>(packet_.count),
            static_cast<uint8_t>(Take(faults_.wrong_record_size) ? size + 1 : size)};
    for (size_t i = 0; i < packet_.count; ++i) {
      Bytes r = records_[i];
      // Every record is brought to the configured size, padded with zeros or cut, so the packet
      // length fits its count.
      r.resize(size, 0);
      data.insert(data.end(), r.begin(), r.end());
    }
    packet_.sent = Clock::now();
    ++state_.uploads_sent;
  }
  Send(kRecordUpload, data);
  changed_.notify_all();
}

void PushDevice::Tick(Clock::time_point now) {
  // What is due is decided under the lock and sent after it, since the sending methods take mu_
  // themselves.
  bool login = false, heartbeat = false, upload = false;
  {
    std::lock_guard lock(mu_);
    if (!config_.autonomous) return;
    if (!state_.logged_in) {
      // Before login the device sends either logins or heartbeats, not both. With login_on_start
      // false it sends heartbeats until an unknown-device reply or Login() sets login_wanted_.
      if (login_wanted_) {
        login = now - last_login_ >= config_.resend_interval;
        if (login) last_login_ = now;
      } else {
        heartbeat = now - last_heartbeat_ >= config_.heartbeat_interval;
      }
    } else {
      heartbeat = now - last_heartbeat_ >= config_.heartbeat_interval;
      // One packet is in flight at a time: a new one goes at once when none is active, otherwise
      // the same one goes again after resend_interval.
      upload = !records_.empty() && (!packet_.active || now - packet_.sent >= config_.resend_interval);
    }
    if (heartbeat) {
      last_heartbeat_ = now;
      ++state_.heartbeats_sent;
    }
  }
  if (login) SendLogin();
  if (heartbeat) Send(config_.heartbeat_command, {});
  if (upload) SendUpload();
}

void PushDevice::Run() {
  for (;;) {
    Tick(Clock::now());
    bool stopped = false;
    // The short time-out brings Tick round even when the server is quiet, so resends, heartbeats
    // and newly added records do not wait for traffic.
    const auto wait = platform::WaitReadableOrStop(socket_.get(), stop_.fd(), 20, &stopped);
    if (stopped) return;
    if (wait == platform::WaitResult::kError) return;
    if (wait == platform::WaitResult::kReady) ReadServer();
  }
}

void PushDevice::ReadServer() {
  uint8_t buffer[4096];
  std::vector<Bytes> frames;
  if (config_.tcp) {
    const ssize_t n = platform::ReceiveSome(socket_.get(), buffer, sizeof buffer);
    if (n == 0) {
      // The server closed the connection: the device stays down until stopped.
      {
        std::lock_guard lock(mu_);
        state_.connection_closed = true;
        state_.logged_in = false;
      }
      changed_.notify_all();
      // A closed connection stays readable, so returning at once would make Run spin. The wait
      // ends when Stop raises the signal.
      WaitOrStop(std::chrono::hours(24));
      return;
    }
    if (n < 0) return;
    stream_.insert(stream_.end(), buffer, buffer + n);
    // Keeps the newest bytes: with 4000 left over and 200 read, the oldest 104 go.
    if (stream_.size() > kStreamBound) stream_.erase(stream_.begin(), stream_.end() - kStreamBound);
    // Frames arrive last byte first: each ends with 0xAE. Try every 0xAE as a frame's end.
    size_t taken = 0;
    for (size_t end = 0; end < stream_.size(); ++end) {
      // At least nine bytes are needed, the size of a frame with a one-byte address and a length
      // field of 2: 1 + 2 + 6.
      if (stream_[end] != QVFrame::kStart || end < taken + 8) continue;
      Bytes natural(stream_.begin() + static_cast<std::ptrdiff_t>(taken), stream_.begin() + static_cast<std::ptrdiff_t>(end) + 1);
      std::reverse(natural.begin(), natural.end());
      // The frame may begin after `taken`: cut it to the length its header gives.
      QVFrame f;
      const size_t width = static_cast<size_t>(natural[1] & 0x0F) + 1;
      const size_t total = width + BE16At(natural, 2 + width) + 6;
      // A start byte can also occur inside a frame, so a candidate that is too short or fails
      // ReadFrame is passed over and the next one tried.
      if (total > natural.size()) continue;
      natural.resize(total);
      if (ReadFrame(natural, f) != FrameStatus::kOk) continue;
      frames.push_back(std::move(natural));
      // Bytes ahead of the frame belong to no accepted frame; they count as one rejection however
      // many there are.
      if (end + 1 - taken > total) {
        std::lock_guard lock(mu_);
        ++state_.frames_rejected;
      }
      taken = end + 1;
    }
    // Bytes behind the last accepted frame stay, as they may be the beginning of one still
    // arriving.
    stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(taken));
  } else {
    const ssize_t n = platform::ReceiveDatagram(socket_.get(), buffer, sizeof buffer, 0);
    if (n <= 0 || static_cast<size_t>(n) > sizeof buffer) return;
    Bytes natural(buffer, buffer + n);
    std::reverse(natural.begin(), natural.end());
    QVFrame f;
    // A datagram must be exactly one frame; extra bytes reject it too.
    if (ReadFrame(natural, f) != FrameStatus::kOk || f.length != natural.size()) {
      std::lock_guard lock(mu_);
      ++state_.frames_rejected;
      return;
    }
    frames.push_back(std::move(natural));
  }
  for (const Bytes& frame : frames) {
    QVFrame f;
    ReadFrame(frame, f);
    std::chrono::milliseconds delay;
    {
      std::lock_guard lock(mu_);
      // A dropped frame leaves no trace in the state.
      if (Take(faults_.drop_incoming)) continue;
      delay = faults_.delay_incoming;
    }
    if (WaitOrStop(delay)) return;
    HandleFrame(f.sequence, f.command, f.data);
  }
}

void PushDevice::HandleFrame(uint8_t sequence, uint16_t command, ByteView data) {
  {
    std::lock_guard lock(mu_);
    state_.commands_received.push_back(command);
    state_.frames_received.push_back({command, sequence, Bytes(data.begin(), data.end())});
    // The test plays the device here, so the state is kept up but nothing is sent.
    if (!config_.autonomous) {
      if (command == kLogin) {
        state_.logged_in = true;
        state_.login_reply = BE16At(data, 0);
      } else if (command == kUnknownDevice) {
        ++state_.unknown_device_replies;
      } else if (command == kListDownload) {
        state_.list_downloads.emplace_back(data.begin(), data.end());
      }
      changed_.notify_all();
      return;
    }
    // The request has already been recorded, so a test can see that it came although no reply goes
    // out.
    if ((command == kRecordFormat || command == kListFormat) && Take(faults_.unanswered_requests)) {
      changed_.notify_all();
      return;
    }
  }
  switch (command) {
    case kLogin: {
      std::lock_guard lock(mu_);
      state_.logged_in = true;
      state_.login_reply = BE16At(data, 0);
      break;
    }
    case kUnknownDevice: {
      {
        std::lock_guard lock(mu_);
        ++state_.unknown_device_replies;
        state_.logged_in = false;
        login_wanted_ = true;
        // Counts the login sent below as the latest, so Tick does not add another at once but only
        // after resend_interval without a reply.
        last_login_ = Clock::now();
      }
      SendLogin();
      break;
    }
    case kClock: {
      std::lock_guard lock(mu_);
      state_.last_clock_set.assign(data.begin(), data.end());
      break;
    }
    case kHeartbeat: {
      std::lock_guard lock(mu_);
      state_.last_date_time.assign(data.begin(), data.end());
      break;
    }
    case kRecordFormat: {
      // For the sample format with its record size the reply is 0C 72 01 03 04 17 00. It carries
      // the request's sequence instead of the device's next one.
      Bytes reply{config_.record_size};
      reply.insert(reply.end(), config_.record_format.begin(), config_.record_format.end());
      reply.push_back(0);
      Send(kRecordFormat, reply, sequence);
      break;
    }
    case kListFormat: {
      Bytes reply{config_.list_record_size};
      reply.insert(reply.end(), config_.list_format.begin(), config_.list_format.end());
      reply.push_back(0);
      Send(kListFormat, reply, sequence);
      break;
    }
    case kRecordUpload: {
      std::lock_guard lock(mu_);
      // Both number and count must match the packet in flight: packet 7 with 4 records needs 07
      // 04. A repeated acknowledgement finds no active packet and removes nothing.
      if (packet_.active && ByteAt(data, 0) == packet_.number && ByteAt(data, 1) == packet_.count) {
        const size_t n = std::min(packet_.count, records_.size());
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(n));
        state_.records_acknowledged += n;
        packet_.active = false;
        packet_.sent = Clock::time_point{};
      }
      break;
    }
    case kListDownload: {
      {
        std::lock_guard lock(mu_);
        state_.list_downloads.emplace_back(data.begin(), data.end());
        // Noted before the reply is sent, so it is listed even when a fault keeps the reply off
        // the line.
        state_.list_ack_sequences.push_back(sequence);
      }
      const uint8_t status[] = {config_.list_ack_status};
      Send(kListDownload, status, sequence);
      break;
    }
    default:
      break;
  }
  // Waiters are woken once the reply has been handled and mu_ is free again.
  changed_.notify_all();
}

}  // namespace qv::sim::upload
