/*
 * Runs the request and reply loop of a simulated device on its own thread, over UDP or a
 * pseudo-terminal. Start opens the link and launches Run, which polls the stop signal and the
 * link's descriptors, records each piece of input, feeds it to the Responder and gives the replies
 * to Deliver. Deliver applies the armed fault and writes through the subclass's WritePiece.
 * Settings and logs are shared with other threads under mu_; waits watch the stop signal so that
 * Stop can cut them short.
 */
#include "sim/carrier.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/io_wait.h"

namespace qv::sim {
namespace {

// Bytes that never start a frame or end a text, sent in front of a reply on demand.
constexpr uint8_t kGarbage[] = {0x11, 0x22, 0x33};

bool IsLoopback(uint32_t address_be) { return (reinterpret_cast<const uint8_t*>(&address_be)[0]) == 127; }

}  // namespace

Carrier::Carrier(Responder& device) : device_(device) {}

// Does not stop the thread. Run calls virtual methods of the derived class, so a derived
// destructor has to call Stop while its own part still exists.
Carrier::~Carrier() = default;

bool Carrier::Start() {
  if (running()) return true;
  stop_.Clear();
  if (!stop_.valid() || !Open()) return false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Carrier::Stop() {
  if (!thread_.joinable()) return;
  stop_.Raise();
  thread_.join();
}

void Carrier::Arm(Fault fault) {
  std::lock_guard lock(mu_);
  armed_ = fault;
}

void Carrier::SetLateDelay(std::chrono::milliseconds d) {
  std::lock_guard lock(mu_);
  late_ = d;
}

void Carrier::SetSplitGap(std::chrono::milliseconds d) {
  std::lock_guard lock(mu_);
  split_gap_ = d;
}

std::vector<Bytes> Carrier::received() const {
  std::lock_guard lock(mu_);
  return received_;
}

std::vector<std::chrono::system_clock::time_point> Carrier::arrivals() const {
  std::lock_guard lock(mu_);
  return arrivals_;
}

void Carrier::SetLineRate(size_t bytes_per_second) {
  std::lock_guard lock(mu_);
  line_rate_ = bytes_per_second;
}

// The rate is read once, so a change takes effect with the next reply. At 960 bytes per second a
// piece of 64 occupies the line for about 67 ms, and a reply of 150 bytes leaves as 64, 64 and 22.
// line_free_at_ needs no lock, as only the carrier's thread uses it.
bool Carrier::WriteAtLineRate(ByteView reply) {
  size_t rate = 0;
  {
    std::lock_guard lock(mu_);
    rate = line_rate_;
  }
  if (rate == 0) {
    WritePiece(reply);
    return true;
  }
  // Small pieces, each sent when the line would have carried the ones before it.
  constexpr size_t kPiece = 64;
  using namespace std::chrono;
  for (size_t at = 0; at < reply.size(); at += kPiece) {
    const ByteView piece = reply.subspan(at, std::min(kPiece, reply.size() - at));
    const auto now = steady_clock::now();
    if (line_free_at_ > now && WaitOrStop(ceil<milliseconds>(line_free_at_ - now))) return false;
    // A line busy a moment ago goes on from where it was (waits overshoot a little); an idle
    // one starts now.
    const auto from = now - line_free_at_ > milliseconds(20) ? now : line_free_at_;
    line_free_at_ = from + duration_cast<steady_clock::duration>(duration<double>(static_cast<double>(piece.size()) / rate));
    WritePiece(piece);
  }
  return true;
}

size_t Carrier::replies_sent() const {
  std::lock_guard lock(mu_);
  return replies_sent_;
}

bool Carrier::WaitOrStop(std::chrono::milliseconds d) {
  pollfd p{stop_.fd(), POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(d.count())) > 0;
}

void Carrier::Run() {
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({stop_.fd(), POLLIN, 0});
    for (int fd : ReadFds()) fds.push_back({fd, POLLIN, 0});
    const int rc = ::poll(fds.data(), fds.size(), -1);
    if (rc < 0 && errno == EINTR) continue;
    // The stop signal is looked at before any input, so pending requests are dropped once Stop is
    // called.
    if (rc < 0 || fds[0].revents != 0) return;
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      // Cleared first, or a ReadFrom that sets no time would leave the previous piece's arrival in
      // place.
      arrived.reset();
      auto bytes = ReadFrom(fds[i].fd);
      if (!bytes) {
        // Nothing to read although woken (a hung-up pty between hosts): do not spin.
        if (WaitOrStop(std::chrono::milliseconds(5))) return;
        continue;
      }
      {
        // Stored before the device sees the bytes, so a host that has its reply also finds the
        // request in received(). Both lists grow together and share their indexes.
        std::lock_guard lock(mu_);
        received_.push_back(*bytes);
        arrivals_.push_back(arrived.value_or(std::chrono::system_clock::now()));
      }
      for (auto& reply : device_.Feed(*bytes, datagram())) Deliver(std::move(reply));
    }
  }
}

// Takes the fault and resets it under one lock, so of several replies to one request just the
// first goes wrong. replies_sent_ also counts a reply that is then kept silent.
void Carrier::Deliver(Bytes reply) {
  Fault fault;
  std::chrono::milliseconds late, gap;
  {
    std::lock_guard lock(mu_);
    fault = armed_;
    armed_ = Fault::kNone;
    late = late_;
    gap = split_gap_;
    ++replies_sent_;
  }
  switch (fault) {
    case Fault::kNone: break;
    case Fault::kSilence: return;
    case Fault::kLate:
      if (WaitOrStop(late)) return;
      break;
    case Fault::kBadCheck:
    case Fault::kWrongSequence:
    case Fault::kWrongCommand: device_.Spoil(fault, reply); break;
    case Fault::kSplit: {
      std::vector<ByteView> pieces;
      const ByteView all(reply);
      size_t from = 0;
      for (size_t cut : device_.SplitPoints(reply)) {
        // Drops cuts that would make an empty piece. A reply of 2 bytes cut in thirds gives
        // offsets 0 and 1; the 0 is skipped and two pieces of one byte remain.
        if (cut <= from || cut >= reply.size()) continue;
        pieces.push_back(all.subspan(from, cut - from));
        from = cut;
      }
      pieces.push_back(all.subspan(from));
      for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && WaitOrStop(gap)) return;
        WritePiece(pieces[i]);
      }
      return;
    }
    case Fault::kGarbageFirst: reply.insert(reply.begin(), std::begin(kGarbage), std::end(kGarbage)); break;
    case Fault::kEmpty: reply.clear(); break;
    case Fault::kShort: reply.resize(reply.size() / 2); break;
  }
  WriteAtLineRate(reply);
}

// ---- UDP ----

UdpCarrier::UdpCarrier(Responder& device, UdpOptions options) : Carrier(device), options_(std::move(options)) {}

UdpCarrier::~UdpCarrier() { Stop(); }

bool UdpCarrier::Open() {
  const auto address = platform::ParseIpv4(options_.address.c_str());
  if (!address || !IsLoopback(*address)) return false;  // simulated devices stay on loopback
  socket_.reset(platform::OpenUdpSocket());
  if (!socket_.valid() || !platform::BindUdp(socket_.get(), {*address, options_.port})) return false;
  // With port 0 the system picks one, so the real number is read back from the socket.
  port_ = platform::LocalEndpoint(socket_.get())->port;
  const int on = 1;
  ::setsockopt(socket_.get(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);  // kernel receive times
  if (options_.broadcast_port) {
    const auto b = platform::ParseIpv4(options_.broadcast_address.c_str());
    if (!b || !IsLoopback(*b)) return false;
    broadcast_socket_.reset(platform::OpenUdpSocket());
    if (!broadcast_socket_.valid() || !platform::BindUdp(broadcast_socket_.get(), {*b, *options_.broadcast_port}, true))
      return false;
    broadcast_port_ = platform::LocalEndpoint(broadcast_socket_.get())->port;
  }
  return true;
}

std::vector<int> UdpCarrier::ReadFds() const {
  std::vector<int> fds{socket_.get()};
  if (broadcast_socket_.valid()) fds.push_back(broadcast_socket_.get());
  return fds;
}

// The buffer is larger than any UDP payload, so nothing is cut off. An empty datagram returns
// empty bytes, not nullopt, and still reaches the device.
std::optional<Bytes> UdpCarrier::ReadFrom(int fd) {
  Bytes buffer(65536);
  sockaddr_in from{};
  iovec io{buffer.data(), buffer.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))] = {};
  msghdr msg{};
  msg.msg_name = &from;
  msg.msg_namelen = sizeof from;
  msg.msg_iov = &io;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  const ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
  if (n < 0) return std::nullopt;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec ts{};
      std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
      arrived = std::chrono::system_clock::time_point(
          std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(ts.tv_sec) +
                                                                          std::chrono::nanoseconds(ts.tv_nsec)));
    }
  }
  // Replies go to the latest sender. This holds because Run delivers the replies to one datagram
  // before it reads the next.
  reply_to_ = {from.sin_addr.s_addr, ntohs(from.sin_port)};
  buffer.resize(static_cast<size_t>(n) < buffer.size() ? static_cast<size_t>(n) : buffer.size());
  return buffer;
}

// Also answers broadcasts from socket_, so the host sees the device's own address as the sender.
void UdpCarrier::WritePiece(ByteView piece) {
  platform::SendDatagramTo(socket_.get(), piece.data(), piece.size(), reply_to_);
}

// ---- pseudo-terminal ----

PtyCarrier::PtyCarrier(Responder& device) : Carrier(device) {}

PtyCarrier::~PtyCarrier() { Stop(); }

bool PtyCarrier::Open() {
  int master = -1, slave = -1;
  char name[256] = {};
  termios raw{};
  // Raw mode keeps the terminal layer from echoing bytes or translating line ends, which would
  // damage binary frames.
  cfmakeraw(&raw);
  if (::openpty(&master, &slave, name, &raw, nullptr) != 0) return false;
  master_.reset(platform::AdoptFd(master));
  slave_keep_.reset(platform::AdoptFd(slave));
  if (!master_.valid() || !slave_keep_.valid()) return false;
  ::fcntl(master_.get(), F_SETFL, ::fcntl(master_.get(), F_GETFL) | O_NONBLOCK);
  slave_path_ = name;
  return true;
}

std::vector<int> PtyCarrier::ReadFds() const { return {master_.get()}; }

std::optional<Bytes> PtyCarrier::ReadFrom(int fd) {
  Bytes buffer(4096);
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  if (n <= 0) return std::nullopt;
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

// The master does not block, so a write may take part of the piece or fail with EAGAIN while the
// buffer is full; the loop goes on from `done`. Other errors drop the rest.
void PtyCarrier::WritePiece(ByteView piece) {
  size_t done = 0;
  while (done < piece.size()) {
    const ssize_t n = ::write(master_.get(), piece.data() + done, piece.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      platform::WaitWritable(master_.get(), 100);
    } else {
      return;
    }
  }
}

}  // namespace qv::sim
