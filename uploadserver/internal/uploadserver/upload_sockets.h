// The upload server's listeners: a UDP socket with one receive thread, and a TCP listening
// socket whose connections one event thread serves. They keep only whole frames with a right
// CRC, post each as a queue item, and send the frames the manager builds.
//
// Threads stop through a stop signal, are joined, and only then is a socket closed: a
// descriptor number is never reused while a thread that read it still runs.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/bytes.h"
#include "platform/event_poll.h"
#include "platform/fd.h"
#include "platform/stop_signal.h"
#include "platform/udp.h"
#include "uploadserver/frame_stream.h"
#include "uploadserver/upload_log.h"
#include "uploadserver/upload_types.h"

namespace qv::upload {

// The UDP socket's time-outs (send and receive).
inline constexpr int kSocketTimeoutMs = 1000;

// Fills a peer record as the listeners post it: all zero but address text, port and kind.
TConnectParams UploadPeer(const std::string& address, uint16_t port, UploadPeerKind kind);
// The same from a network-order IPv4 address.
TConnectParams UploadPeer(uint32_t address, uint16_t port, UploadPeerKind kind);

// Datagrams the manager built during one batch, sent together in order.
class UdpSendBatch {
 public:
  // Copies `frame` for `peer` (its address text and port); an unusable peer is skipped.
  void Add(const TConnectParams& peer, ByteView frame);
  bool empty() const { return datagrams_.empty(); }
  size_t size() const { return datagrams_.size(); }
  void Clear();

 private:
  friend class TServerSocket;
  struct Datagram {
    uint32_t address;
    uint16_t port;
    uint32_t offset;
    uint32_t length;
  };
  Bytes bytes_;
  std::vector<Datagram> datagrams_;
  std::vector<platform::DatagramSlot> slots_;
};

// The UDP listener. Its thread drains the socket in batches (one system call for up to 64
// datagrams, received straight into pooled queue items) and hands each batch to the queue at once.
class TServerSocket {
 public:
  explicit TServerSocket(UploadQueue& queue) : queue_(queue) {}
  ~TServerSocket() { Stop(); }
  TServerSocket(const TServerSocket&) = delete;
  TServerSocket& operator=(const TServerSocket&) = delete;

  // Binds [Upload] BindAddress and `port` (0: a port the system chooses) and starts the
  // receive thread. 0, or the socket error of the failed step (the thread does not run).
  int32_t Start(int32_t port);
  // Ends the receive thread, waits for it, then closes the socket.
  void Stop();
  // 0 when the datagram went out whole, else the socket error (kWsaNotSocket when stopped).
  int32_t SendTo(const char* address, int32_t port, ByteView frame);
  // Sends every datagram of `batch` in order and clears it: 0, or the last socket error (a
  // datagram the socket refused is skipped, the others still go).
  int32_t SendBatch(UdpSendBatch& batch);

  uint16_t port() const { return port_.load(); }
  const RejectCounters& rejects() const { return rejects_; }

 private:
  void Run();
  // Checks a received datagram and makes its item ready to queue; false when it is rejected.
  bool Accept(TUpLoadQueueItem& item, const platform::DatagramSlot& slot);
  void Hand(std::vector<ItemPtr>& items, size_t used);

  UploadQueue& queue_;
  std::shared_mutex socket_mu_;  // SendTo shares the socket; Start and Stop own it
  platform::UniqueFd socket_;
  platform::StopSignal stop_;
  std::thread thread_;
  std::atomic<uint16_t> port_{0};
  RejectCounters rejects_;
  LogThrottle error_log_;
};

// Limits of the TCP listener. The protocol has no authentication, so every resource a peer can
// hold without logging in is bounded: connections (in total and per address), the replies
// waiting for a peer that does not read them, and the time a connection may stay open.
struct TcpLimits {
  size_t max_connections = 1000;             // [Upload] MaxTcpConnections
  size_t max_per_address = 64;               // [Upload] MaxTcpPerAddress
  size_t send_queue_bytes = 64 * 1024;       // [Upload] TcpSendQueue: replies waiting for one peer
  std::chrono::milliseconds login_wait{30000};   // closed when not logged in by then
  std::chrono::milliseconds silence{120000};     // closed after no whole frame for this long
  std::chrono::milliseconds send_stall{10000};   // closed when waiting replies make no progress
};
// The limits from the settings; `login_wait` as given, `silence` twice the devices' offline
// time (the manager has reported the device offline well before its connection closes).
TcpLimits TcpLimitSettings(std::chrono::milliseconds login_wait = std::chrono::milliseconds(30000),
                           std::chrono::milliseconds offline_after = std::chrono::milliseconds(60000));

class TServerSocketTCP;

// Why the listener closes a connection.
enum class TcpCloseReason : uint8_t {
  kNone,
  kPeerEnded,     // closed or reset by the peer (not logged)
  kLoginTimeout,
  kSilent,
  kSendOverflow,
  kSendStall,
  kSendFailed,
};

// One accepted connection. It has no thread of its own: the listener's event thread reads it
// and sends what waits for it; the manager's thread hands it replies (SendTo), which go out at
// once when the socket takes them and wait in the connection's bounded send queue otherwise.
// Its socket is closed when the last holder lets go, so a number in use is never reused.
class TClientSocketTCP {
 public:
  using Clock = std::chrono::steady_clock;

  TClientSocketTCP(TServerSocketTCP& owner, platform::UniqueFd socket, uint32_t address, uint16_t port, int32_t id,
                   Clock::time_point now);
  TClientSocketTCP(const TClientSocketTCP&) = delete;
  TClientSocketTCP& operator=(const TClientSocketTCP&) = delete;

  // The number posted with its frames: unique while the listener runs (never a reused socket
  // number), 16 or above.
  int32_t id() const { return id_; }
  int socket() const { return socket_.get(); }
  uint32_t address_value() const { return address_value_; }
  const std::string& address() const { return address_; }
  uint16_t port() const { return port_; }

 private:
  friend class TServerSocketTCP;

  const platform::UniqueFd socket_;
  const uint32_t address_value_;
  const std::string address_;
  const uint16_t port_;
  const int32_t id_;
  const Clock::time_point accepted_;
  uint64_t order_ = 0;  // accepted as the listener's n-th connection

  // Event thread only.
  FrameReassembler stream_;
  Clock::time_point last_frame_;

  // Under mu_: what the manager's thread and the event thread share.
  std::mutex mu_;
  bool closed_ = false;        // taken out of the listener: nothing more is posted or sent
  bool logged_in_ = false;     // a login on it was accepted (BindSerial)
  SerialText serial_{};        // the serial bound at login
  Bytes out_;                  // replies waiting for the socket, from out_at_ on
  size_t out_at_ = 0;
  Clock::time_point out_moved_{};  // when waiting bytes last went out (or began to wait)
  TcpCloseReason drop_ = TcpCloseReason::kNone;  // set by the manager's thread; the event thread closes it
  uint32_t in_flight_ = 0;     // frames posted less frames handled
  bool paused_ = false;        // held back: not read until the manager catches up
  bool resume_asked_ = false;
  Clock::time_point paused_since_{};
  uint32_t interest_ = platform::EventPoll::kReadable;  // what the poll watches it for
};

// The TCP listener: one event thread (platform::EventPoll) accepts connections, reads them,
// drains their send queues and closes those past their limits. An event loop rather than a
// thread per connection: a peer that never reads or never sends holds a few kilobytes and a
// descriptor, not a thread, so the connection cap can be set by descriptors alone, and nothing
// a peer does can make a send block the manager's thread.
class TServerSocketTCP {
 public:
  explicit TServerSocketTCP(UploadQueue& queue, TcpLimits limits = TcpLimitSettings());
  ~TServerSocketTCP() { Stop(); }
  TServerSocketTCP(const TServerSocketTCP&) = delete;
  TServerSocketTCP& operator=(const TServerSocketTCP&) = delete;

  // Binds [Upload] BindAddress and `port`, listens and starts the event thread. 0, or the
  // socket error of the failed step (nothing runs then).
  int32_t Start(int32_t port);
  // Ends the event thread, then closes every connection and the listening socket.
  void Stop();
  // Hands `frame` to the first connection from `address`:`port` without waiting: 0 when it
  // went out or waits in the connection's send queue, -1 when no connection matches, else a
  // socket error (the connection failed, or its send queue overflowed: it is closed).
  int32_t SendTo(const char* address, int32_t port, ByteView frame);
  // A device logged in on the connection `socket` (its id): that connection is bound to
  // `serial` and counts as logged in; every other connection bound to the same serial is
  // taken out and closed before this returns (none of its frames is posted after).
  void BindSerial(int32_t socket, const SerialText& serial);
  // The manager has handled one frame of the connection `socket` (its id), answered or not: a
  // peer held back for frames it has not yet handled may go on once half are.
  void FrameHandled(int32_t socket);

  uint16_t port() const { return port_.load(); }
  size_t connection_count() const;
  const TcpLimits& limits() const { return limits_; }
  RejectCounters& rejects() { return rejects_; }

  // What the listener turned away or closed, by reason (readable from any thread).
  struct Counters {
    std::atomic<uint64_t> refused_total{0};        // past the connection cap
    std::atomic<uint64_t> refused_per_address{0};  // past the per-address cap
    std::atomic<uint64_t> displaced_unauthenticated{0};  // gave way at the cap to a newer one
    std::atomic<uint64_t> login_timeouts{0};
    std::atomic<uint64_t> silence_timeouts{0};
    std::atomic<uint64_t> send_overflows{0};
    std::atomic<uint64_t> send_stalls{0};
  };
  const Counters& counters() const { return counters_; }

 private:
  using Connection = std::shared_ptr<TClientSocketTCP>;
  using Clock = TClientSocketTCP::Clock;

  void Run();
  void AcceptPending(Clock::time_point now);
  bool MakeRoom(uint32_t address);
  void Read(const Connection& c, Clock::time_point now);
  void Flush(const Connection& c, Clock::time_point now);
  void Sweep(Clock::time_point now);
  // Posts the whole frames received so far; false when the connection is taken out or held back.
  bool PostReceived(TClientSocketTCP& c, Clock::time_point now);
  // Posts a whole frame with the connection's serial; false when the connection is taken out
  // or now held back.
  bool PostFrame(TClientSocketTCP& from, ByteView frame, Clock::time_point now);
  // Takes `c` out of the lists and the poll and shuts it down; the socket closes with the last
  // holder. Call with list_mu_ held.
  void TakeOutLocked(const Connection& c);
  void Close(const Connection& c, TcpCloseReason reason);
  Connection Find(uint64_t key) const;
  // Watches the connection for what it waits for (under its lock).
  void UpdateInterest(TClientSocketTCP& c);

  UploadQueue& queue_;
  const TcpLimits limits_;
  size_t cap_ = 0;  // max_connections, lowered to fit the descriptor limit
  platform::UniqueFd listen_;
  std::unique_ptr<platform::EventPoll> poll_;
  platform::StopSignal wake_;  // raised by Stop, and when a connection is to be closed
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::atomic<uint16_t> port_{0};
  Clock::time_point accept_paused_until_{};

  mutable std::mutex list_mu_;
  std::unordered_map<int32_t, Connection> by_id_;
  std::unordered_map<uint64_t, Connection> by_endpoint_;  // address << 16 | port
  std::unordered_map<uint32_t, size_t> per_address_;
  int32_t next_id_ = 0;
  uint64_t accepted_count_ = 0;

  RejectCounters rejects_;
  Counters counters_;
  LogThrottle refused_log_, closed_log_, error_log_;
};

}  // namespace qv::upload
