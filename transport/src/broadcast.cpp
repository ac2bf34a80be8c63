// UDP broadcast with a receive thread collecting the replies, and the reachability probe.
#include "broadcast.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "comm_class.h"
#include "common/hex.h"
#include "common/result_codes.h"
#include "common/guard.h"
#include "platform/io_wait.h"
#include "platform/settings.h"
#include "platform/socket_errors.h"

namespace qv::transport {
namespace {

using std::chrono::milliseconds;

constexpr size_t kDatagramLimit = 1024;  // what one receive of the thread takes
// The fallback applies when no port is configured. It is the highest port number and so still
// passes the range check in QueryTarget.
constexpr uint16_t kDefaultQueryPort = 65535;
// Closing a probe socket is followed by this pause, both before another is opened and before the
// probe returns.
constexpr auto kProbeSettle = milliseconds(10);

// Result of one broadcast with collection.
struct Collected {
  int32_t error = 0;  // socket error number when the broadcast itself failed, else 0
  ReplyStore store;
  int32_t last_receive_error = 0;
};

// Makes the socket and readies it for broadcasting; -1 with *error set on failure.
int OpenBroadcastSocket(int32_t* error) {
  // Binding to address 0 and port 0 lets the system pick the port, and the devices' replies come
  // back to it. On success the caller owns the descriptor.
  const int fd = OpenUdpSocketLocked();
  if (fd < 0) {
    *error = platform::LastSocketError();
    return -1;
  }
  // The UDP checksum stays on (the default here), as the original switched it to.
  if (!platform::SetBroadcast(fd, true) || !platform::BindUdp(fd, {0, 0}) || !platform::LocalEndpoint(fd)) {
    *error = platform::LastSocketError();
    // The error number is read before the close, which could replace it with its own.
    platform::CloseUdpSocket(fd);
    return -1;
  }
  *error = 0;
  return fd;
}

// Runs one complete exchange: resolve the target, open the socket, start the receiver, send, wait,
// stop the receiver and copy its results. With a callback the replies go to it and the returned
// store stays empty.
Collected BroadcastAndCollect(const uint8_t* request, int32_t length, std::optional<platform::Ipv4Endpoint> target,
                              int32_t timeout_ms, const TBroadcastReplyCallback* callback) {
  Collected out;
  if (!target) {
    out.error = kWsaAddressNotAvailable;
    return out;
  }
  const int fd = OpenBroadcastSocket(&out.error);
  if (fd < 0) return out;
  // The socket's owner is declared before the receiver, so on every return the receiver is
  // destroyed first. Its thread is joined before the descriptor closes and the number can be
  // reused.
  platform::UniqueFd socket(fd);
  platform::SetSocketTimeouts(fd, timeout_ms < 0 ? 0 : timeout_ms);

  BroadcastReceiver receiver(fd, callback);
  // The receiver runs before the request goes out, so that a device answering at once finds
  // someone listening.
  if (!receiver.Start()) {
    out.error = kWsaNoBuffers;
    return out;
  }
  // A negative length counts as zero and sends an empty datagram.
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  const ssize_t sent = platform::SendDatagramTo(fd, request, n, *target);
  if (sent != static_cast<ssize_t>(n)) {
    out.error = sent < 0 ? platform::LastSocketError() : kWsaNoBuffers;
    receiver.Stop();
    return out;
  }
  // The collection time is prescribed: every device on the segment gets it to answer.
  std::this_thread::sleep_for(milliseconds(timeout_ms < 0 ? 0 : timeout_ms));
  // The thread is joined before anything it collected is read.
  receiver.Stop();
  out.store = receiver.store();
  out.last_receive_error = receiver.last_error();
  return out;
}

// An out-of-range port yields no target, which callers report as kWsaAddressNotAvailable. Port 0
// passes here, whereas QueryTarget replaces it with the configured one.
std::optional<platform::Ipv4Endpoint> ClassTarget(uint8_t address_class, int32_t port) {
  if (port < 0 || port > 0xFFFF) return std::nullopt;
  return platform::Ipv4Endpoint{LocalBroadcastAddress(address_class), static_cast<uint16_t>(port)};
}

// Hands the records to the caller (malloc'd; the caller frees them) and returns 0, or the
// failure's number with the out-parameters cleared.
int32_t HandOutRecords(const Collected& c, uint8_t** records, int32_t* records_length) {
  if (records) *records = nullptr;
  if (records_length) *records_length = 0;
  if (c.error != 0) return c.error;
  const Bytes& r = c.store.records();
  // With nothing collected the receive error is the result, which is kWsaTimedOut after an
  // ordinary stop. The same holds after a run with a callback, since the callback takes the
  // replies and no records are kept.
  if (r.empty()) return c.last_receive_error;
  // Missing out-parameters are reported only once there are records to hand out. Without any, the
  // receive error above takes precedence.
  if (records == nullptr || records_length == nullptr) return kBadParameter;
  auto* block = static_cast<uint8_t*>(std::malloc(r.size()));
  if (block == nullptr) return kWsaNoBuffers;
  std::memcpy(block, r.data(), r.size());
  *records = block;
  *records_length = static_cast<int32_t>(r.size());
  return kOk;
}

}  // namespace

uint32_t ClassBroadcastAddress(uint32_t host, uint8_t address_class) {
  if (address_class > 3) return host;
  auto* octets = reinterpret_cast<uint8_t*>(&host);  // network order: octet 0 first
  for (int i = address_class; i < 4; ++i) octets[i] = 255;
  return host;
}

// Without a host address the calculation starts from 0.0.0.0. Class 0 is unaffected, as it
// replaces all four octets.
uint32_t LocalBroadcastAddress(uint8_t address_class) {
  return ClassBroadcastAddress(platform::BroadcastHostAddress().value_or(0), address_class);
}

// Only a null address selects the configured one, and any other text has to parse. Likewise port 0
// selects the configured port.
std::optional<platform::Ipv4Endpoint> QueryTarget(const char* address, int32_t port) {
  const std::string text = address != nullptr
                               ? std::string(address)
                               : platform::SettingText("Transport", "BroadcastAddress", "255.255.255.255");
  const auto ip = platform::ParseIpv4(text.c_str());
  if (port == 0) port = static_cast<int32_t>(platform::SettingInt("Transport", "BroadcastPort", kDefaultQueryPort));
  // The range is checked after the setting has been read, so a configured port outside 1 to 65535
  // is refused like one passed in.
  if (!ip || port <= 0 || port > 0xFFFF) return std::nullopt;
  return platform::Ipv4Endpoint{*ip, static_cast<uint16_t>(port)};
}

// Appends one binary record, the sender's four address octets in network order and byte 3 of the
// reply, and one line of hex text. The two have separate limits.
void ReplyStore::Add(uint32_t sender, ByteView reply) {
  // Once another record would not fit, further replies are dropped whole, without a count or a
  // text line.
  if (records_.size() + kBroadcastRecordSize > kRecordCapacity) return;
  const auto* s = reinterpret_cast<const uint8_t*>(&sender);
  records_.insert(records_.end(), s, s + 4);
  records_.push_back(ByteAt(reply, 3));
  ++count_;
  // Each byte takes two digits and a space, and the line end two more: a 4-byte reply needs 4 * 3
  // + 2 = 14 characters.
  const size_t line = reply.size() * 3 + 2;
  // The record has been counted by now, so count() can exceed the number of text lines. A line is
  // added whole or not at all, and a shorter one may still fit later.
  if (text_.size() + line > kTextCapacity) return;
  for (uint8_t b : reply) {
    AppendHex2(text_, b);
    text_ += ' ';
  }
  text_ += "\r\n";
}

BroadcastReceiver::BroadcastReceiver(int fd, const TBroadcastReplyCallback* callback)
    : fd_(fd) {
  // The callback is copied, so the caller's structure need not outlive the constructor. One
  // without a function counts as none, and the replies are then stored.
  if (callback != nullptr && callback->code != nullptr) callback_ = *callback;
}

// Destroying a thread that is still joinable ends the process, so the early returns of the users
// of this class rely on the join done here.
BroadcastReceiver::~BroadcastReceiver() { Stop(); }

bool BroadcastReceiver::Start() {
  // Without a working stop signal the thread could not be ended, because it waits without a time
  // limit, so it is not started. A second start while one is running is refused too.
  if (!stop_.valid() || thread_.joinable()) return false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void BroadcastReceiver::Stop() {
  // A repeated call does nothing, which lets the destructor follow an explicit Stop.
  if (!thread_.joinable()) return;
  // The signal has to come before the join, since Run would otherwise wait on.
  stop_.Raise();
  thread_.join();
}

// Runs on the receive thread and writes store_ and last_error_ without a lock. Their readers must
// wait until Stop has joined the thread.
void BroadcastReceiver::Run() {
  uint8_t buffer[kDatagramLimit];
  for (;;) {
    bool stopped = false;
    const auto ready = platform::WaitReadableOrStop(fd_, stop_.fd(), -1, &stopped);
    if (ready != platform::WaitResult::kReady) {
      // The pending receive ends with the collection time: that is its time-out.
      if (stopped) last_error_ = kWsaTimedOut;
      // A failed wait also ends the thread, but leaves last_error_ at the value of the last
      // receive.
      if (stopped || ready == platform::WaitResult::kError) return;
      continue;
    }
    platform::Ipv4Endpoint from;
    const ssize_t got = platform::ReceiveDatagram(fd_, buffer, sizeof buffer, 0, &from);
    if (got <= 0) {
      // An empty datagram resets the error and is not recorded. A failed receive is remembered,
      // and the loop goes on, so one error does not end the collection.
      last_error_ = got == 0 ? 0 : platform::LastSocketError();
      continue;
    }
    // The count is limited to the buffer in case a larger size is reported for a cut datagram:
    // 1500 would become 1024.
    const size_t n = static_cast<size_t>(got) < sizeof buffer ? static_cast<size_t>(got) : sizeof buffer;
    if (callback_) {
      const std::string sender = platform::FormatIpv4(from.address);
      try {
        // The callback runs on the receive thread, and the sender text and buffer are valid only
        // during the call. While it runs no other reply is taken, and Stop waits for it to return.
        callback_->code(callback_->self, sender.c_str(), from.port, buffer, static_cast<int32_t>(n));
      } catch (...) {
        // A failing host callback must not end the collection.
      }
    } else {
      store_.Add(from.address, ByteView(buffer, n));
    }
  }
}

int32_t TCommClass::BroadcastRequest(const uint8_t* request, int32_t length, uint8_t address_class, int32_t port,
                                     uint8_t** records, int32_t* records_length, int32_t timeout_ms) {
  // The outputs are cleared before the request is checked, so a caller sees no old pointer or
  // length after any failure.
  if (records) *records = nullptr;
  if (records_length) *records_length = 0;
  if (request == nullptr) return kBadParameter;
  return Guarded<int32_t>(kWsaNoBuffers, [&]() -> int32_t {
    const Collected c = BroadcastAndCollect(request, length, ClassTarget(address_class, port), timeout_ms, nullptr);
    return HandOutRecords(c, records, records_length);
  });
}

int32_t TCommClass::BroadcastRequestCallback(const uint8_t* request, int32_t length, uint8_t address_class,
                                             int32_t port, TBroadcastReplyCallback callback, int32_t timeout_ms,
                                             uint8_t** records, int32_t* records_length) {
  if (records) *records = nullptr;
  if (records_length) *records_length = 0;
  if (request == nullptr) return kBadParameter;
  return Guarded<int32_t>(kWsaNoBuffers, [&]() -> int32_t {
    // The address of the by-value parameter suffices because the receiver copies the callback. If
    // its function is null, replies are collected and handed out as in BroadcastRequest.
    const Collected c = BroadcastAndCollect(request, length, ClassTarget(address_class, port), timeout_ms, &callback);
    return HandOutRecords(c, records, records_length);
  });
}

// Sends without a receiver or a collection time and returns right after the send. The socket is
// then closed, so replies to it are not read.
int32_t TCommClass::BroadcastSend(const uint8_t* request, int32_t length, uint8_t address_class, int32_t port) {
  if (request == nullptr) return kBadParameter;
  return Guarded<int32_t>(kWsaNoBuffers, [&]() -> int32_t {
    const auto target = ClassTarget(address_class, port);
    if (!target) return kWsaAddressNotAvailable;
    int32_t error = 0;
    const int fd = OpenBroadcastSocket(&error);
    if (fd < 0) return error;
    platform::UniqueFd socket(fd);
    const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    const ssize_t sent = platform::SendDatagramTo(fd, request, n, *target);
    if (sent == static_cast<ssize_t>(n)) return kOk;
    return sent < 0 ? platform::LastSocketError() : kWsaNoBuffers;
  });
}

int32_t TCommClass::BroadcastQuery(const uint8_t* request, int32_t length, char* reply_text, int32_t* records_length,
                                   int32_t timeout_ms, const char* address, int32_t port) {
  // The whole text area is zeroed first, so the caller's buffer must have at least
  // kBroadcastQueryTextSize bytes, even for a call that fails.
  if (reply_text) std::memset(reply_text, 0, kBroadcastQueryTextSize);
  if (records_length) *records_length = 0;
  if (request == nullptr || reply_text == nullptr || records_length == nullptr) return -kBadParameter;
  return Guarded<int32_t>(-kWsaNoBuffers, [&]() -> int32_t {
    // A request over the maximum is shortened to it without an error, and a negative length
    // becomes zero.
    const int32_t n = length < 0 ? 0 : (length > kBroadcastQueryRequestMax ? kBroadcastQueryRequestMax : length);
    const Collected c = BroadcastAndCollect(request, n, QueryTarget(address, port), timeout_ms, nullptr);
    // Failures are negated like the receive error, so a positive result is always a count.
    if (c.error != 0) return -c.error;
    // Silence from all devices normally gives the negated kWsaTimedOut and not 0.
    if (c.store.records().empty()) return -c.last_receive_error;
    *records_length = static_cast<int32_t>(c.store.records().size());
    // No terminator is copied. The text ends at the zeros left by the memset above.
    std::memcpy(reply_text, c.store.text().data(), c.store.text().size());
    return c.store.count();
  });
}

// The result tells whether a socket was held at the end, and the state tells how far the probe
// got: 0 when none could be opened, 1 after the first was opened, 2 once the connect or wait had
// failed and a replacement was tried. Connecting a UDP socket sends nothing, so no answer from the
// peer is involved.
bool TCommClass::TestConnection(const char* address, int32_t port, int32_t* state) {
  int32_t local_state = 0;
  int32_t& st = state ? *state : local_state;
  st = 0;
  return Guarded(false, [&] {
    int fd = OpenUdpSocketLocked();
    if (fd < 0) return false;
    st = 1;
    platform::UniqueFd socket(fd);
    if (!platform::SetSocketTimeouts(fd, 500)) return false;
    platform::SetSocketTimeouts(fd, 1);
    const auto ip = platform::ParseIpv4(address);
    // The order of the tests matters: the address is known to be parsed before it is dereferenced,
    // and the port is in range before it is narrowed to 16 bits.
    const bool connected = ip && port >= 0 && port <= 0xFFFF &&
                           platform::ConnectUdp(fd, {*ip, static_cast<uint16_t>(port)}) &&
                           platform::WaitWritable(fd, 1000) == platform::WaitResult::kReady;
    if (!connected) {
      // The first socket is closed and given time to settle before the replacement is opened, so
      // the two are not open together.
      socket.reset();
      std::this_thread::sleep_for(kProbeSettle);
      socket.reset(OpenUdpSocketLocked());
      st = 2;
    }
    // The outcome is noted before the reset, after which the owner would report no socket in
    // either case.
    const bool made = socket.valid();
    socket.reset();
    std::this_thread::sleep_for(kProbeSettle);
    return made;
  });
}

}  // namespace qv::transport
