// The TCP listener: one event thread serves the listening socket and every connection.
//
// Who touches what: the event thread accepts, reads, posts frames, drains send queues and
// closes connections; the manager's thread calls SendTo (a non-blocking send, the rest queued)
// and BindSerial. The connection list is under list_mu_, each connection's shared state under
// its own mutex, taken in that order. A connection is closed (its socket shut down, taken out
// of the list and the poll) by whichever thread decides it; the descriptor itself is closed
// when the last shared holder lets go, so no thread ever uses a number handed out again.
#include <algorithm>
#include <exception>
#include <string>

#include "platform/io_wait.h"
#include "platform/settings.h"
#include "platform/socket_errors.h"
#include "platform/tcp.h"
#include "platform/udp.h"
#include "uploadserver/upload_log.h"
#include "uploadserver/upload_sockets.h"

namespace qv::upload {
namespace {

using namespace std::chrono_literals;

// "TCP client异常：" in GBK.
constexpr std::string_view kConnectionErrorLog = "TCP client\xD2\xEC\xB3\xA3\xA3\xBA";
constexpr std::string_view kAcceptErrorLog = "TCP accept: ";

// Poll keys of the listening socket and the wake signal; connection ids start above them.
constexpr uint64_t kListenKey = 0;
constexpr uint64_t kWakeKey = 1;
constexpr int32_t kFirstConnectionId = 16;

// Connections the kernel holds before the event thread takes them (it takes them as fast as
// they come): a site's devices reconnecting at once after an outage are not made to wait for
// their connect to be tried again a second later.
constexpr int kListenBacklog = 1024;
// Work done for one socket before the others get their turn.
constexpr int kReadsPerTurn = 16;
constexpr int kAcceptsPerTurn = 64;
constexpr int kEventsPerWait = 128;
// Pause before taking connections again when the process is out of descriptors or memory.
constexpr auto kAcceptBackOff = 100ms;
// The kernel's send buffer of a connection: replies are small, and a fixed size keeps a peer
// that does not read from holding megabytes of kernel memory.
constexpr int kConnectionSendBuffer = 64 * 1024;
// Frames of one connection posted and not yet handled at most: then it is not read until the
// manager has handled half of them, or for kHoldBack. Devices wait for each answer, so only a
// peer that floods the manager faster than it answers is held back, and it cannot take the
// manager's queue from the others.
constexpr uint32_t kMaxInFlight = 64;
constexpr auto kHoldBack = 100ms;
// Descriptors left to the rest of the process below its limit.
constexpr int kDescriptorReserve = 128;

constexpr int64_t kDefaultMaxConnections = 1000;
constexpr int64_t kDefaultMaxPerAddress = 64;
constexpr int64_t kDefaultSendQueue = 64 * 1024;

size_t SettingInRange(const char* key, int64_t fallback, int64_t low, int64_t high) {
  const int64_t v = platform::SettingInt("Upload", key, fallback);
  return static_cast<size_t>(v < low || v > high ? fallback : v);
}

uint64_t EndpointKey(uint32_t address, uint16_t port) { return static_cast<uint64_t>(address) << 16 | port; }

std::string Endpoint(const TClientSocketTCP& c) { return c.address() + ":" + std::to_string(c.port()); }

}  // namespace

TcpLimits TcpLimitSettings(std::chrono::milliseconds login_wait, std::chrono::milliseconds offline_after) {
  TcpLimits limits;
  limits.max_connections = SettingInRange("MaxTcpConnections", kDefaultMaxConnections, 1, 1000000);
  limits.max_per_address = SettingInRange("MaxTcpPerAddress", kDefaultMaxPerAddress, 1, 1000000);
  limits.send_queue_bytes = SettingInRange("TcpSendQueue", kDefaultSendQueue, 4096, 16 << 20);
  limits.login_wait = login_wait;
  limits.silence = 2 * offline_after;
  return limits;
}

namespace {

const char* CloseText(TcpCloseReason reason) {
  using R = TcpCloseReason;
  switch (reason) {
    case R::kNone: return "";
    case R::kPeerEnded: return "ended by the peer";
    case R::kLoginTimeout: return "no login in time";
    case R::kSilent: return "silent past the offline time";
    case R::kSendOverflow: return "replies not read (send queue full)";
    case R::kSendStall: return "replies not read (send stalled)";
    case R::kSendFailed: return "send failed";
  }
  return "";
}

}  // namespace

// ---- one connection ----

TClientSocketTCP::TClientSocketTCP(TServerSocketTCP& owner, platform::UniqueFd socket, uint32_t address, uint16_t port,
                                   int32_t id, Clock::time_point now)
    : socket_(std::move(socket)),
      address_value_(address),
      address_(platform::FormatIpv4(address)),
      port_(port),
      id_(id),
      accepted_(now),
      stream_(owner.rejects()),
      last_frame_(now) {}

// ---- the listener ----

TServerSocketTCP::TServerSocketTCP(UploadQueue& queue, TcpLimits limits) : queue_(queue), limits_(limits) {}

int32_t TServerSocketTCP::Start(int32_t port) {
  if (thread_.joinable()) return platform::kWsaInvalid;
  const auto address = platform::ParseIpv4(ListenAddressSetting().c_str());
  if (!address || port < 0 || port > 0xFFFF) return platform::kWsaInvalid;
  platform::UniqueFd fd(platform::OpenTcpSocket());
  if (!fd.valid()) return platform::LastSocketError(false);
  if (!platform::ListenTcp(fd.get(), {*address, static_cast<uint16_t>(port)}, kListenBacklog) ||
      !platform::SetNonBlocking(fd.get())) {
    return platform::LastSocketError(false);
  }
  auto poll = std::make_unique<platform::EventPoll>();
  if (!poll->valid() || !wake_.valid() || !poll->Add(fd.get(), platform::EventPoll::kReadable, kListenKey) ||
      !poll->Add(wake_.fd(), platform::EventPoll::kReadable, kWakeKey)) {
    return platform::kWsaNoBuffers;
  }
  const auto local = platform::LocalEndpoint(fd.get());
  port_ = local ? local->port : static_cast<uint16_t>(port);
  // Each connection holds a descriptor: the cap stays below the process's limit.
  const size_t room = static_cast<size_t>(std::max(16, platform::DescriptorLimit() - kDescriptorReserve));
  cap_ = std::min(limits_.max_connections, room);
  listen_ = std::move(fd);
  poll_ = std::move(poll);
  accept_paused_until_ = {};
  stopping_ = false;
  wake_.Clear();
  thread_ = std::thread([this] { Run(); });
  return 0;
}

void TServerSocketTCP::Stop() {
  stopping_ = true;
  wake_.Raise();
  if (thread_.joinable()) thread_.join();
  std::vector<Connection> all;
  {
    std::lock_guard lock(list_mu_);
    for (const auto& [id, c] : by_id_) all.push_back(c);
    for (const auto& c : all) TakeOutLocked(c);
  }
  all.clear();  // closes the connection sockets
  poll_.reset();
  listen_.reset();
}

size_t TServerSocketTCP::connection_count() const {
  std::lock_guard lock(list_mu_);
  return by_id_.size();
}

TServerSocketTCP::Connection TServerSocketTCP::Find(uint64_t key) const {
  std::lock_guard lock(list_mu_);
  const auto it = by_id_.find(static_cast<int32_t>(key));
  return it != by_id_.end() ? it->second : nullptr;
}

void TServerSocketTCP::Run() {
  platform::EventPoll::Event events[kEventsPerWait];
  const auto shortest = std::min({limits_.login_wait, limits_.silence, limits_.send_stall});
  const auto sweep_every = std::clamp<std::chrono::milliseconds>(shortest / 8, 5ms, 250ms);
  auto next_sweep = Clock::now() + sweep_every;
  while (!stopping_) {
    const int n = poll_->Wait(events, kEventsPerWait, platform::MillisecondsLeft(next_sweep));
    if (stopping_) break;
    if (n < 0) {
      error_log_.Write([] { return std::string(kAcceptErrorLog) + "waiting for the sockets failed"; });
      std::this_thread::sleep_for(kAcceptBackOff);
      continue;
    }
    auto now = Clock::now();
    bool woken = false;
    for (int i = 0; i < n; ++i) {
      const auto& e = events[i];
      if (e.key == kListenKey) {
        AcceptPending(now);
      } else if (e.key == kWakeKey) {
        wake_.Clear();
        woken = true;
      } else if (const Connection c = Find(e.key)) {
        if (e.writable) Flush(c, now);
        if (e.readable || e.failed) Read(c, now);
      }
    }
    now = Clock::now();
    if (woken || now >= next_sweep) {
      Sweep(now);
      next_sweep = now + sweep_every;
    }
  }
}

void TServerSocketTCP::AcceptPending(Clock::time_point now) {
  for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
    const platform::Accepted a = platform::AcceptTcpNow(listen_.get());
    if (a.status == platform::AcceptStatus::kNonePending) return;
    if (a.status != platform::AcceptStatus::kAccepted) {
      // Out of descriptors (or failing): stop watching the listening socket for a moment, so
      // the pending connection does not wake the thread again and again; the sweep resumes.
      accept_paused_until_ = now + kAcceptBackOff;
      poll_->Change(listen_.get(), platform::EventPoll::kNone, kListenKey);
      const bool short_of = a.status == platform::AcceptStatus::kShortOfResources;
      error_log_.Write([short_of] {
        return std::string(kAcceptErrorLog) + (short_of ? "out of descriptors or memory" : "the listening socket failed");
      });
      return;
    }
    platform::UniqueFd fd(a.fd);
    platform::SetSendBufferSize(fd.get(), kConnectionSendBuffer);
    try {
      if (!MakeRoom(a.peer.address)) {
        platform::ResetAndClose(fd.release());
        continue;
      }
      std::lock_guard lock(list_mu_);
      do next_id_ = next_id_ < kFirstConnectionId || next_id_ == INT32_MAX ? kFirstConnectionId : next_id_ + 1;
      while (by_id_.count(next_id_) != 0);
      const int sock = fd.get();
      auto c = std::make_shared<TClientSocketTCP>(*this, std::move(fd), a.peer.address, a.peer.port, next_id_, now);
      c->order_ = ++accepted_count_;
      if (!poll_->Add(sock, platform::EventPoll::kReadable, static_cast<uint64_t>(c->id()))) continue;
      by_id_.emplace(c->id(), c);
      by_endpoint_[EndpointKey(a.peer.address, a.peer.port)] = c;
      ++per_address_[a.peer.address];
    } catch (const std::exception& e) {
      error_log_.Write([&] { return std::string(kAcceptErrorLog) + e.what(); });
    }
  }
}

bool TServerSocketTCP::MakeRoom(uint32_t address) {
  const auto text = [address] { return platform::FormatIpv4(address); };
  Connection displaced;
  {
    std::lock_guard lock(list_mu_);
    const auto from = per_address_.find(address);
    if (from != per_address_.end() && from->second >= limits_.max_per_address) {
      counters_.refused_per_address.fetch_add(1, std::memory_order_relaxed);      refused_log_.Write([&] {
        return "TCP connection from " + text() + " refused: " + std::to_string(limits_.max_per_address) +
               " connections from that address";
      });
      return false;
    }
    if (by_id_.size() < cap_) return true;
        // Full. The connection that has waited longest without logging in gives way: strangers
    // holding connections cannot lock devices out, and a device logs in at once.
    for (const auto& [id, c] : by_id_) {
      std::lock_guard clock(c->mu_);
      if (!c->logged_in_ && (!displaced || c->order_ < displaced->order_)) displaced = c;
    }
    if (!displaced) {
      counters_.refused_total.fetch_add(1, std::memory_order_relaxed);
      refused_log_.Write([&] {
        return "TCP connection from " + text() + " refused: " + std::to_string(cap_) + " connections open";
      });
      return false;
    }
    TakeOutLocked(displaced);
  }
  counters_.displaced_unauthenticated.fetch_add(1, std::memory_order_relaxed);
  closed_log_.Write([&] {
    return "TCP connection " + Endpoint(*displaced) + " closed: not logged in, the connection cap is reached";
  });
  return true;
}

bool TServerSocketTCP::PostReceived(TClientSocketTCP& c, Clock::time_point now) {
  try {
    while (const auto frame = c.stream_.Next()) {
      c.last_frame_ = now;
      if (!PostFrame(c, *frame, now)) return false;
    }
  } catch (const std::exception& e) {
    error_log_.Write([&] { return std::string(kConnectionErrorLog) + e.what(); });
  } catch (...) {
    error_log_.Write([] { return std::string(kConnectionErrorLog); });
  }
  return true;
}

void TServerSocketTCP::Read(const Connection& c, Clock::time_point now) {
  // Frames left behind when the connection was held back go first.
  if (!PostReceived(*c, now)) return;
  UploadBuffer buffer;
  for (int turn = 0; turn < kReadsPerTurn; ++turn) {
    const platform::IoResult r = platform::ReceiveNow(c->socket(), buffer.data(), buffer.size());
    if (r.status == platform::IoStatus::kWouldBlock) return;
    if (r.status != platform::IoStatus::kDone) return Close(c, TcpCloseReason::kPeerEnded);
    c->stream_.Append(ByteView(buffer.data(), r.bytes));
    if (!PostReceived(*c, now) || r.bytes < buffer.size()) return;  // held back, taken out or drained
  }
}

bool TServerSocketTCP::PostFrame(TClientSocketTCP& from, ByteView frame, Clock::time_point now) {
  auto item = queue_.NewItem();
  item->peer = UploadPeer(from.address(), from.port(), kUploadPeerTcp);
  std::copy(frame.begin(), frame.end(), item->payload.begin());
  item->length = static_cast<int32_t>(frame.size());
  item->socket = from.id();
  // Under the connection's lock: a BindSerial that takes it out returns only after this post.
  std::lock_guard lock(from.mu_);
  if (from.closed_) return false;
  item->serial = from.serial_;
  queue_.Append(std::move(item));
  // A peer with many frames still unanswered waits for the manager to catch up.
  if (++from.in_flight_ < kMaxInFlight) return true;
  from.paused_ = true;
  from.paused_since_ = now;
  UpdateInterest(from);
  return false;
}

// While replies wait for a peer, it is watched for room to send only: a device reads every reply
// before it asks again, and a peer that does not read gets nothing more read either, so it
// cannot fill the manager's queue; it is closed when the wait stalls or its queue overflows.
// A peer held back (too many frames unanswered) is watched for nothing but a hang-up.
void TServerSocketTCP::UpdateInterest(TClientSocketTCP& c) {
  const uint32_t interest = c.out_at_ < c.out_.size() ? platform::EventPoll::kWritable
                            : c.paused_               ? platform::EventPoll::kNone
                                                      : platform::EventPoll::kReadable;
  if (interest == c.interest_) return;
  c.interest_ = interest;
  poll_->Change(c.socket(), interest, static_cast<uint64_t>(c.id()));
}

void TServerSocketTCP::Flush(const Connection& c, Clock::time_point now) {
  bool failed = false;
  {
    std::lock_guard lock(c->mu_);
    if (c->closed_) return;
    while (c->out_at_ < c->out_.size()) {
      const auto r = platform::SendNow(c->socket(), c->out_.data() + c->out_at_, c->out_.size() - c->out_at_);
      if (r.status == platform::IoStatus::kWouldBlock) break;
      if (r.status != platform::IoStatus::kDone) {
        failed = true;
        break;
      }
      c->out_at_ += r.bytes;
      c->out_moved_ = now;
    }
    if (!failed && c->out_at_ == c->out_.size()) {
      c->out_.clear();
      c->out_at_ = 0;
      UpdateInterest(*c);
    }
  }
  if (failed) Close(c, TcpCloseReason::kSendFailed);
}

int32_t TServerSocketTCP::SendTo(const char* address, int32_t port, ByteView frame) {
  const auto to = platform::ParseIpv4(address != nullptr ? address : "");
  if (!to || port < 0 || port > 0xFFFF) return -1;
  Connection c;
  {
    std::lock_guard lock(list_mu_);
    const auto it = by_endpoint_.find(EndpointKey(*to, static_cast<uint16_t>(port)));
    if (it == by_endpoint_.end()) return -1;
    c = it->second;
  }
  int32_t result = 0;
  bool wake = false;
  {
    std::lock_guard lock(c->mu_);
    if (c->closed_ || c->drop_ != TcpCloseReason::kNone) return platform::kWsaConnectionAborted;
    size_t sent = 0;
    const size_t waiting = c->out_.size() - c->out_at_;
    if (waiting == 0) {
      // Nothing waits: straight to the socket, which takes it unless the peer stopped reading.
      const auto r = platform::SendNow(c->socket(), frame.data(), frame.size());
      if (r.status == platform::IoStatus::kDone) {
        sent = r.bytes;
      } else if (r.status != platform::IoStatus::kWouldBlock) {
        c->drop_ = TcpCloseReason::kSendFailed;
        result = platform::kWsaConnectionReset;
      }
    }
    const size_t rest = frame.size() - sent;
    if (result == 0 && rest > 0) {
      if (waiting + rest > limits_.send_queue_bytes) {
        counters_.send_overflows.fetch_add(1, std::memory_order_relaxed);
        c->drop_ = TcpCloseReason::kSendOverflow;
        result = platform::kWsaNoBuffers;
      } else {
        if (waiting == 0) {
          c->out_.clear();
          c->out_at_ = 0;
          c->out_moved_ = Clock::now();
        } else if (c->out_at_ > c->out_.size() / 2) {
          c->out_.erase(c->out_.begin(), c->out_.begin() + static_cast<std::ptrdiff_t>(c->out_at_));
          c->out_at_ = 0;
        }
        c->out_.insert(c->out_.end(), frame.begin() + static_cast<std::ptrdiff_t>(sent), frame.end());
        UpdateInterest(*c);
      }
    }
    wake = c->drop_ != TcpCloseReason::kNone;
  }
  if (wake) wake_.Raise();  // the event thread closes it
  return result;
}

void TServerSocketTCP::FrameHandled(int32_t socket) {
  Connection c;
  {
    std::lock_guard lock(list_mu_);
    const auto it = by_id_.find(socket);
    if (it == by_id_.end()) return;
    c = it->second;
  }
  bool wake = false;
  {
    std::lock_guard lock(c->mu_);
    if (c->in_flight_ > 0) --c->in_flight_;
    if (c->paused_ && !c->resume_asked_ && c->in_flight_ <= kMaxInFlight / 2) {
      c->resume_asked_ = true;
      wake = true;
    }
  }
  if (wake) wake_.Raise();  // the event thread resumes it
}

void TServerSocketTCP::BindSerial(int32_t socket, const SerialText& serial) {
  std::vector<Connection> displaced;
  std::lock_guard lock(list_mu_);
  for (const auto& [id, c] : by_id_) {
    std::lock_guard clock(c->mu_);
    if (id == socket) {
      c->serial_ = serial;
      c->logged_in_ = true;
    } else if (c->serial_ == serial && !c->closed_) {
      displaced.push_back(c);
    }
  }
  for (const auto& c : displaced) TakeOutLocked(c);
}

void TServerSocketTCP::TakeOutLocked(const Connection& c) {
  {
    std::lock_guard lock(c->mu_);
    if (c->closed_) return;
    c->closed_ = true;
    c->out_ = Bytes();
    c->out_at_ = 0;
  }
  by_id_.erase(c->id());
  const auto endpoint = by_endpoint_.find(EndpointKey(c->address_value(), c->port()));
  if (endpoint != by_endpoint_.end() && endpoint->second == c) by_endpoint_.erase(endpoint);
  const auto from = per_address_.find(c->address_value());
  if (from != per_address_.end() && --from->second == 0) per_address_.erase(from);
  if (poll_) poll_->Remove(c->socket());
  platform::ShutdownSocket(c->socket());
}

void TServerSocketTCP::Close(const Connection& c, TcpCloseReason reason) {
  {
    std::lock_guard lock(list_mu_);
    TakeOutLocked(c);
  }
  switch (reason) {
    case TcpCloseReason::kNone:
    case TcpCloseReason::kPeerEnded: return;
    case TcpCloseReason::kLoginTimeout: counters_.login_timeouts.fetch_add(1, std::memory_order_relaxed); break;
    case TcpCloseReason::kSilent: counters_.silence_timeouts.fetch_add(1, std::memory_order_relaxed); break;
    case TcpCloseReason::kSendStall: counters_.send_stalls.fetch_add(1, std::memory_order_relaxed); break;
    case TcpCloseReason::kSendOverflow:
    case TcpCloseReason::kSendFailed: break;  // counted where found
  }
    closed_log_.Write([&] { return "TCP connection " + Endpoint(*c) + " closed: " + CloseText(reason); });
}

void TServerSocketTCP::Sweep(Clock::time_point now) {
  if (accept_paused_until_ != Clock::time_point{} && now >= accept_paused_until_) {
    accept_paused_until_ = {};
    poll_->Change(listen_.get(), platform::EventPoll::kReadable, kListenKey);
  }
  std::vector<std::pair<Connection, TcpCloseReason>> doomed;
  std::vector<Connection> resumed;
  {
    std::lock_guard lock(list_mu_);
    for (const auto& [id, c] : by_id_) {
      std::lock_guard clock(c->mu_);
      if (c->paused_ && (c->resume_asked_ || now - c->paused_since_ >= kHoldBack)) {
        c->paused_ = false;
        c->resume_asked_ = false;
        c->in_flight_ = std::min(c->in_flight_, kMaxInFlight / 2);
        UpdateInterest(*c);
        resumed.push_back(c);
      }
      if (c->drop_ != TcpCloseReason::kNone) {
        doomed.emplace_back(c, c->drop_);
      } else if (!c->logged_in_ && now - c->accepted_ >= limits_.login_wait) {
        doomed.emplace_back(c, TcpCloseReason::kLoginTimeout);
      } else if (c->logged_in_ && now - c->last_frame_ >= limits_.silence) {
        doomed.emplace_back(c, TcpCloseReason::kSilent);
      } else if (c->out_at_ < c->out_.size() && now - c->out_moved_ >= limits_.send_stall) {
        doomed.emplace_back(c, TcpCloseReason::kSendStall);
      }
    }
  }
  for (const auto& [c, reason] : doomed) Close(c, reason);
  for (const auto& c : resumed) Read(c, now);
}

}  // namespace qv::upload
