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
// Datagrams taken after one wake before the stop signal is looked at again.
constexpr int kDrainBound = 256;

}  // namespace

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
  const auto local = platform::LocalEndpoint(fd.get());
  port_ = local ? local->port : static_cast<uint16_t>(port);
  socket_ = std::move(fd);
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

void TServerSocket::Run() {
  // A longer datagram reports its full length (and is rejected as too long).
  UploadBuffer buffer;
  for (;;) {
    bool stopped = false;
    const auto wait = platform::WaitReadableOrStop(socket_.get(), stop_.fd(), -1, &stopped);
    if (stopped || wait == platform::WaitResult::kError) return;
    if (wait != platform::WaitResult::kReady) continue;
    // Everything queued is taken before waiting again; a bound keeps the stop check close.
    for (int taken = 0; taken < kDrainBound; ++taken) {
      platform::Ipv4Endpoint from;
      const ssize_t n = platform::ReceiveQueuedDatagram(socket_.get(), buffer.data(), buffer.size(), &from);
      if (n < 0) break;
      const size_t length = static_cast<size_t>(n);
      if (length > buffer.size()) {
        rejects_.Count(FrameReject::kTooLong);
        continue;
      }
      Handle(ByteView(buffer.data(), length), UploadPeer(platform::FormatIpv4(from.address), from.port, kUploadPeerUdp));
    }
  }
}

void TServerSocket::Handle(ByteView block, const TConnectParams& peer) {
  try {
    if (const auto reject = CheckDatagram(block)) {
      rejects_.Count(*reject);
      return;
    }
    auto item = queue_.NewItem();
    item->peer = peer;
    std::copy(block.begin(), block.end(), item->payload.begin());
    item->length = static_cast<int32_t>(block.size());
    queue_.Enqueue(std::move(item));
  } catch (const std::exception& e) {
    const std::string what = e.what();
    error_log_.Write([&] { return std::string(kUdpErrorLog) + what; });
  } catch (...) {
    error_log_.Write([] { return std::string(kUdpErrorLog); });
  }
}

}  // namespace qv::upload
