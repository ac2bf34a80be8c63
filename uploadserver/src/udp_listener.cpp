/*
 * Receives upload datagrams on a thread of its own and sends frames back through the same UDP
 * socket. Start binds the socket and launches the thread; Run waits for data, fills items from the
 * queue, has Accept check each one and passes the accepted ones on through Hand. Senders hold
 * socket_mu_ shared, while Start and Stop hold it exclusively to replace the socket. Run reads the
 * socket without that lock, so Stop joins the thread before it closes the socket.
 */
#include <cstring>
#include <exception>
#include <string>

#include "platform/io_wait.h"
#include "platform/socket_errors.h"
#include "platform/tcp.h"
#include "platform/udp.h"
#include "uploadserver/upload_log.h"
#include "uploadserver/upload_sockets.h"

namespace qv::upload {
namespace {

// "socket 异常:" in GBK.
constexpr std::string_view kUdpErrorLog = "socket \xD2\xEC\xB3\xA3:";
// Datagrams taken per system call, and batches after one wake before the stop signal is looked
// at again.
constexpr size_t kReceiveBatch = platform::kDatagramBatch;
constexpr int kDrainRounds = 8;

}  // namespace

TConnectParams UploadPeer(uint32_t address, uint16_t port, UploadPeerKind kind) {
  // Dotted text written straight into the record: one per received datagram.
  TConnectParams peer{};
  // The bytes are taken in memory order, so the address has to be in network order for its first
  // number to come out first.
  const auto* b = reinterpret_cast<const uint8_t*>(&address);
  char* out = peer.address;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) *out++ = '.';
    const unsigned v = b[i];
    if (v >= 100) *out++ = static_cast<char>('0' + v / 100);
    if (v >= 10) *out++ = static_cast<char>('0' + v / 10 % 10);
    *out++ = static_cast<char>('0' + v % 10);
  }
  peer.net_port = port;
  peer.link_kind = kind;
  return peer;
}

TConnectParams UploadPeer(const std::string& address, uint16_t port, UploadPeerKind kind) {
  TConnectParams peer{};
  std::memcpy(peer.address, address.data(), std::min(address.size(), sizeof peer.address - 1));
  peer.net_port = port;
  peer.link_kind = kind;
  return peer;
}

int32_t TServerSocket::Start(int32_t port) {
  std::unique_lock lock(socket_mu_);
  if (socket_.valid()) return platform::kWsaInvalid;
  const auto address = platform::ParseIpv4(ListenAddressSetting().c_str());
  if (!address || port < 0 || port > 0xFFFF) return platform::kWsaInvalid;
  platform::UniqueFd fd(platform::OpenUdpSocket());
  if (!fd.valid()) return platform::LastSocketError();
  if (!platform::SetSocketTimeouts(fd.get(), kSocketTimeoutMs) ||
      !platform::SetReceiveBufferSize(fd.get(), ReceiveBufferSetting()) ||
      !platform::BindUdp(fd.get(), {*address, static_cast<uint16_t>(port)})) {
    return platform::LastSocketError();
  }
  // Port 0 lets the system choose a free port, so the real one is read back from the bound socket.
  const auto local = platform::LocalEndpoint(fd.get());
  port_ = local ? local->port : static_cast<uint16_t>(port);
  socket_ = std::move(fd);
  // Stop leaves the signal raised; unless it is cleared before the thread starts, Run would return
  // at its first wait.
  stop_.Clear();
  thread_ = std::thread([this] { Run(); });
  return 0;
}

void TServerSocket::Stop() {
  stop_.Raise();
  if (thread_.joinable()) thread_.join();
  std::unique_lock lock(socket_mu_);
  socket_.reset();
}

int32_t TServerSocket::SendTo(const char* address, int32_t port, ByteView frame) {
  const auto to = platform::ParseIpv4(address);
  if (!to || port < 0 || port > 0xFFFF) return platform::kWsaAddressNotAvailable;
  std::shared_lock lock(socket_mu_);
  if (!socket_.valid()) return platform::kWsaNotSocket;
  const ssize_t sent =
      platform::SendDatagramTo(socket_.get(), frame.data(), frame.size(), {*to, static_cast<uint16_t>(port)});
  if (sent < 0) return platform::LastSocketError();
  return static_cast<size_t>(sent) == frame.size() ? 0 : platform::kWsaMessageSize;
}

int32_t TServerSocket::SendBatch(UdpSendBatch& batch) {
  if (batch.empty()) return 0;
  std::vector<platform::DatagramSlot>& slots = batch.slots_;
  slots.clear();
  for (const auto& d : batch.datagrams_) {
    platform::DatagramSlot slot;
    slot.data = batch.bytes_.data() + d.offset;
    slot.size = d.length;
    slot.peer = {d.address, d.port};
    slots.push_back(slot);
  }
  batch.Clear();
  std::shared_lock lock(socket_mu_);
  if (!socket_.valid()) return platform::kWsaNotSocket;
  int32_t error = 0;
  // A datagram the socket refuses is skipped (the device asks again); the rest still go.
  for (size_t at = 0; at < slots.size();) {
    // A call may send fewer than asked. With five slots, results 2, -1 and 2 move at to 2, 3 and
    // 5: the third datagram is skipped, and its error is returned though later ones went out.
    const int sent = platform::SendDatagramsTo(socket_.get(), slots.data() + at, slots.size() - at);
    if (sent < 0) {
      error = platform::LastSocketError();
      ++at;
    } else {
      at += static_cast<size_t>(sent);
    }
  }
  return error;
}

void UdpSendBatch::Add(const TConnectParams& peer, ByteView frame) {
  const auto to = platform::ParseIpv4(peer.address);
  if (!to || peer.net_port < 0 || peer.net_port > 0xFFFF || frame.empty()) return;
  // An offset is stored, not a pointer, because bytes_ may move as it grows; SendBatch makes the
  // pointers once the batch is complete.
  datagrams_.push_back({*to, static_cast<uint16_t>(peer.net_port), static_cast<uint32_t>(bytes_.size()),
                        static_cast<uint32_t>(frame.size())});
  bytes_.insert(bytes_.end(), frame.begin(), frame.end());
}

// slots_ stays as it is, since SendBatch calls this after building its slots and still needs them.
void UdpSendBatch::Clear() {
  bytes_.clear();
  datagrams_.clear();
}

void TServerSocket::Run() {
  // Items are filled by the kernel directly; a longer datagram reports its full length (and is
  // rejected as too long). Empty slots are refilled from the queue's pool once per batch.
  std::vector<ItemPtr> items(kReceiveBatch);
  std::vector<platform::DatagramSlot> slots(kReceiveBatch);
  for (;;) {
    bool stopped = false;
    const auto wait = platform::WaitReadableOrStop(socket_.get(), stop_.fd(), -1, &stopped);
    if (stopped || wait == platform::WaitResult::kError) return;
    if (wait != platform::WaitResult::kReady) continue;
    // Everything queued is taken before waiting again; a bound keeps the stop check close.
    bool drained = false;
    for (int round = 0; round < kDrainRounds; ++round) {
      try {
        // If this throws, drained stays false and the thread goes back to waiting; the datagrams
        // are still in the socket.
        queue_.TakeItems(items);
      } catch (const std::exception& e) {
        const std::string what = e.what();
        error_log_.Write([&] { return std::string(kUdpErrorLog) + what; });
        break;
      }
      // Rebuilt each round, since the swaps below and TakeItems can change which item sits at an
      // index.
      for (size_t i = 0; i < items.size(); ++i) slots[i] = {items[i]->payload.data(), items[i]->payload.size(), 0, {}};
      const int got = platform::ReceiveQueuedDatagrams(socket_.get(), slots.data(), slots.size());
      if (got <= 0) {
        drained = got == 0;
        break;
      }
      // Accepted items move to the front, in arrival order.
      size_t used = 0;
      for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
        if (Accept(*items[i], slots[i])) {
          // With items 0 and 2 of three accepted, item 2 trades places with rejected item 1. Swaps
          // touch no index above i, so items still to be checked keep matching their slots.
          if (used != i) std::swap(items[used], items[i]);
          ++used;
        }
      }
      Hand(items, used);
      if (static_cast<size_t>(got) < items.size()) {
        drained = true;
        break;
      }
    }
    // After eight full batches drained is still false, so the stop signal is looked at first and
    // restocking waits.
    if (!drained) continue;
    // The socket is empty: restock now rather than while datagrams wait.
    try {
      queue_.Restock();
    } catch (const std::exception& e) {
      const std::string what = e.what();
      error_log_.Write([&] { return std::string(kUdpErrorLog) + what; });
    }
  }
}

bool TServerSocket::Accept(TUpLoadQueueItem& item, const platform::DatagramSlot& slot) {
  // slot.length is the datagram's full size and can exceed what was stored, so this test must come
  // before the view over payload is made.
  if (slot.length > item.payload.size()) {
    rejects_.Count(FrameReject::kTooLong);
    return false;
  }
  const ByteView block(item.payload.data(), slot.length);
  if (const auto reject = CheckDatagram(block)) {
    rejects_.Count(*reject);
    return false;
  }
  item.Reset();
  item.peer = UploadPeer(slot.peer.address, slot.peer.port, kUploadPeerUdp);
  item.length = static_cast<int32_t>(slot.length);
  return true;
}

// Catches everything, because an exception that escaped the thread function would end the process
// through std::terminate.
void TServerSocket::Hand(std::vector<ItemPtr>& items, size_t used) {
  if (used == 0) return;
  try {
    queue_.EnqueueBatch(items, used);
  } catch (const std::exception& e) {
    const std::string what = e.what();
    error_log_.Write([&] { return std::string(kUdpErrorLog) + what; });
  } catch (...) {
    error_log_.Write([] { return std::string(kUdpErrorLog); });
  }
}

}  // namespace qv::upload
