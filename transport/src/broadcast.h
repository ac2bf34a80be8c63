// UDP broadcast pieces of the transport: where a broadcast goes, and what its receive thread
// keeps of the replies.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/bytes.h"
#include "common/icommclass.h"
#include "platform/stop_signal.h"
#include "platform/udp.h"

namespace qv::transport {

// The host address (network order) with trailing octets set to 255 by class: 3 sets the last
// octet, 2 the last two, 1 the last three, 0 all four; a class above 3 keeps the address.
uint32_t ClassBroadcastAddress(uint32_t host, uint8_t address_class);
// The same on the host's own address (platform::BroadcastHostAddress; 0 when there is none).
uint32_t LocalBroadcastAddress(uint8_t address_class);

// Target of BroadcastQuery: the given address text, else setting [Transport] BroadcastAddress
// (default 255.255.255.255); the given port, else (port 0) setting [Transport] BroadcastPort
// (default 65535). nullopt when the address text is no IPv4 address.
std::optional<platform::Ipv4Endpoint> QueryTarget(const char* address, int32_t port);

// What the receive thread keeps of the replies: 5-byte records (sender address in network
// order, the reply's byte 3) and one line of "XX " per reply byte plus CR LF, each only while
// it fits its buffer (8192 bytes of records, 10,240 bytes of text with its NUL).
class ReplyStore {
 public:
  static constexpr size_t kRecordCapacity = 8192;
  static constexpr size_t kTextCapacity = static_cast<size_t>(kBroadcastQueryTextSize) - 1;

  void Add(uint32_t sender, ByteView reply);
  int32_t count() const { return count_; }
  const Bytes& records() const { return records_; }
  const std::string& text() const { return text_; }

 private:
  int32_t count_ = 0;
  Bytes records_;
  std::string text_;
};

// The broadcast's receive thread: receives datagrams on `fd` until stopped, storing each
// reply or handing it to the callback. Stop() asks it to end and joins it; only then may the
// store and the last error be read.
class BroadcastReceiver {
 public:
  BroadcastReceiver(int fd, const TBroadcastReplyCallback* callback);
  ~BroadcastReceiver();
  BroadcastReceiver(const BroadcastReceiver&) = delete;
  BroadcastReceiver& operator=(const BroadcastReceiver&) = delete;

  bool Start();
  void Stop();

  const ReplyStore& store() const { return store_; }
  int32_t last_error() const { return last_error_; }

 private:
  void Run();

  int fd_;
  std::optional<TBroadcastReplyCallback> callback_;
  platform::StopSignal stop_;
  std::thread thread_;
  ReplyStore store_;
  int32_t last_error_ = 0;
};

}  // namespace qv::transport
