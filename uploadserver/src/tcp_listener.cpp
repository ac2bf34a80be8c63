#include <algorithm>
#include <cerrno>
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

// "TCP client异常：" in GBK.
constexpr std::string_view kConnectionErrorLog = "TCP client\xD2\xEC\xB3\xA3\xA3\xBA";
constexpr std::string_view kAcceptErrorLog = "TCP accept: ";
// Pause before taking connections again when the process is out of descriptors or memory.
constexpr int kAcceptBackOffMs = 100;

bool ShortOfResources(int err) { return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM; }

}  // namespace

// ---- one connection ----

TClientSocketTCP::TClientSocketTCP(TServerSocketTCP& owner, platform::UniqueFd socket, std::string address,
                                   uint16_t port)
    : owner_(owner), socket_(std::move(socket)), address_(std::move(address)), port_(port) {}

TClientSocketTCP::~TClientSocketTCP() {
  Terminate();
  Join();
}

void TClientSocketTCP::Start(int stop_fd) {
  thread_ = std::thread([this, stop_fd] { Run(stop_fd); });
}

void TClientSocketTCP::Terminate() {
  terminated_ = true;
  platform::ShutdownSocket(socket_.get());
}

void TClientSocketTCP::Join() {
  if (thread_.joinable()) thread_.join();
}

void TClientSocketTCP::Run(int stop_fd) {
  FrameReassembler stream(owner_.rejects());
  UploadBuffer buffer;
  while (!terminated_) {
    bool stopped = false;
    const auto wait = platform::WaitReadableOrStop(socket_.get(), stop_fd, -1, &stopped);
    if (stopped || terminated_ || wait == platform::WaitResult::kError) break;
    if (wait != platform::WaitResult::kReady) continue;
    const ssize_t n = platform::ReceiveSome(socket_.get(), buffer.data(), buffer.size());
    if (n == 0) break;  // the peer closed the connection
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      break;  // reset or failed: nothing more will come
    }
    try {
      stream.Append(ByteView(buffer.data(), static_cast<size_t>(n)));
      while (const auto frame = stream.Next()) {
        if (terminated_) break;
        owner_.PostFrame(*this, *frame);
      }
    } catch (const std::exception& e) {
      WriteUploadLog(std::string(kConnectionErrorLog) + e.what());
    } catch (...) {
      WriteUploadLog(kConnectionErrorLog);
    }
  }
  finished_ = true;
  owner_.ConnectionEnded();
}

// ---- the listener ----

int32_t TServerSocketTCP::Start(int32_t port) {
  if (thread_.joinable()) return platform::kWsaInvalid;
  const auto address = platform::ParseIpv4(ListenAddressSetting().c_str());
  if (!address || port < 0 || port > 0xFFFF) return platform::kWsaInvalid;
  platform::UniqueFd fd(platform::OpenTcpSocket());
  if (!fd.valid()) return platform::LastSocketError(false);
  if (!platform::SetSocketTimeouts(fd.get(), kSocketTimeoutMs) ||
      !platform::ListenTcp(fd.get(), {*address, static_cast<uint16_t>(port)}, kListenBacklog)) {
    return platform::LastSocketError(false);
  }
  const auto local = platform::LocalEndpoint(fd.get());
  port_ = local ? local->port : static_cast<uint16_t>(port);
  listen_ = std::move(fd);
  stopping_ = false;
  stop_.Clear();
  wake_.Clear();
  thread_ = std::thread([this] { Run(); });
  return 0;
}

void TServerSocketTCP::Stop() {
  stopping_ = true;
  stop_.Raise();
  wake_.Raise();
  if (thread_.joinable()) thread_.join();
  std::vector<std::unique_ptr<TClientSocketTCP>> all;
  {
    std::lock_guard lock(list_mu_);
    all.swap(connections_);
  }
  for (auto& c : all) c->Terminate();
  for (auto& c : all) c->Join();
  all.clear();  // closes the connection sockets
  listen_.reset();
}

size_t TServerSocketTCP::connection_count() const {
  std::lock_guard lock(list_mu_);
  return connections_.size();
}

void TServerSocketTCP::Run() {
  while (!stopping_) {
    bool woke = false;
    const auto wait = platform::WaitReadableOrStop(listen_.get(), wake_.fd(), -1, &woke);
    if (stopping_) break;
    if (woke) {
      wake_.Clear();
      Reap();
    }
    if (wait == platform::WaitResult::kError) break;
    if (wait == platform::WaitResult::kReady) Accept();
  }
}

void TServerSocketTCP::Accept() {
  try {
    platform::Ipv4Endpoint peer;
    platform::UniqueFd fd(platform::AcceptTcp(listen_.get(), &peer));
    if (!fd.valid()) {
      // A connection that went away before it was taken, or none pending: wait again.
      if (ShortOfResources(errno)) platform::WaitReadable(wake_.fd(), kAcceptBackOffMs);
      return;
    }
    platform::SetSocketTimeouts(fd.get(), kSocketTimeoutMs);
    auto connection =
        std::make_unique<TClientSocketTCP>(*this, std::move(fd), platform::FormatIpv4(peer.address), peer.port);
    std::lock_guard lock(list_mu_);
    connection->Start(stop_.fd());
    connections_.push_back(std::move(connection));
  } catch (const std::exception& e) {
    WriteUploadLog(std::string(kAcceptErrorLog) + e.what());
  }
}

void TServerSocketTCP::Reap() {
  std::vector<std::unique_ptr<TClientSocketTCP>> ended;
  {
    std::lock_guard lock(list_mu_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->finished()) {
        ended.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  ended.clear();  // joins each (already ended) thread, then closes its socket
}

int32_t TServerSocketTCP::SendTo(const char* address, int32_t port, ByteView frame) {
  const std::string_view wanted = address != nullptr ? address : "";
  std::lock_guard lock(list_mu_);
  for (const auto& c : connections_) {
    if (c->address() == wanted && c->port() == port) return platform::SendAll(c->socket(), frame.data(), frame.size());
  }
  return -1;
}

void TServerSocketTCP::BindSerial(int32_t socket, const SerialText& serial) {
  std::vector<std::unique_ptr<TClientSocketTCP>> displaced;
  {
    std::lock_guard lock(list_mu_);
    for (size_t i = connections_.size(); i-- > 0;) {
      TClientSocketTCP& c = *connections_[i];
      if (c.socket() == socket) {
        if (c.serial != serial) c.serial = serial;
      } else if (c.serial == serial && !c.terminated()) {
        displaced.push_back(std::move(connections_[i]));
        connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  // Outside the lock: a connection thread takes it to post a frame.
  for (auto& c : displaced) c->Terminate();
  for (auto& c : displaced) c->Join();
}

void TServerSocketTCP::PostFrame(const TClientSocketTCP& from, ByteView frame) {
  auto item = queue_.NewItem();
  item->peer = UploadPeer(from.address(), from.port(), kUploadPeerTcp);
  std::copy(frame.begin(), frame.end(), item->payload.begin());
  item->length = static_cast<int32_t>(frame.size());
  item->socket = from.socket();
  {
    std::lock_guard lock(list_mu_);
    item->serial = from.serial;
  }
  queue_.Append(std::move(item));
}

}  // namespace qv::upload
