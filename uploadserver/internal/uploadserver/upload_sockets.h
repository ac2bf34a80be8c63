// The upload server's listeners: a UDP socket with one receive thread, and a TCP listening
// socket with an accept thread and one receive thread per connection. They keep only whole
// frames with a right CRC, post each as a queue item, and send the frames the manager builds.
//
// Threads stop through a stop signal and shutdown(), are joined, and only then is a socket
// closed: a descriptor number is never reused while a thread that read it still runs.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/bytes.h"
#include "platform/fd.h"
#include "platform/stop_signal.h"
#include "platform/udp.h"
#include "uploadserver/frame_stream.h"
#include "uploadserver/upload_log.h"
#include "uploadserver/upload_types.h"

namespace qv::upload {

// Socket time-outs (send and receive) and the listen backlog.
inline constexpr int kSocketTimeoutMs = 1000;
inline constexpr int kListenBacklog = 5;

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

class TServerSocketTCP;

// One accepted connection and its receive thread.
class TClientSocketTCP {
 public:
  TClientSocketTCP(TServerSocketTCP& owner, platform::UniqueFd socket, std::string address, uint16_t port);
  ~TClientSocketTCP();
  TClientSocketTCP(const TClientSocketTCP&) = delete;
  TClientSocketTCP& operator=(const TClientSocketTCP&) = delete;

  // Starts the receive thread; it also ends when `stop_fd` becomes readable.
  void Start(int stop_fd);
  // Wakes the thread for good (shutdown of the socket); the socket stays open until destruction.
  void Terminate();
  void Join();

  int socket() const { return socket_.get(); }
  const std::string& address() const { return address_; }
  uint16_t port() const { return port_; }
  bool terminated() const { return terminated_.load(); }
  // The thread has ended (peer closed, failure, or terminated).
  bool finished() const { return finished_.load(); }

  // The serial bound at login; read and written under the owner's connection-list lock.
  SerialText serial{};

 private:
  void Run(int stop_fd);

  TServerSocketTCP& owner_;
  platform::UniqueFd socket_;
  std::string address_;
  uint16_t port_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// The TCP listener.
class TServerSocketTCP {
 public:
  explicit TServerSocketTCP(UploadQueue& queue) : queue_(queue) {}
  ~TServerSocketTCP() { Stop(); }
  TServerSocketTCP(const TServerSocketTCP&) = delete;
  TServerSocketTCP& operator=(const TServerSocketTCP&) = delete;

  // Binds [Upload] BindAddress and `port`, listens and starts the accept thread. 0, or the
  // socket error of the failed step (nothing runs then).
  int32_t Start(int32_t port);
  // Ends the accept thread and every connection thread, joins them, then closes the sockets.
  void Stop();
  // Sends on the first connection from `address`:`port`: 0, the socket error, or -1 when no
  // connection matches.
  int32_t SendTo(const char* address, int32_t port, ByteView frame);
  // A device logged in on `socket`: that connection is bound to `serial`; every other
  // connection bound to the same serial is taken out, ended and closed before this returns.
  void BindSerial(int32_t socket, const SerialText& serial);
  // Posts a whole frame received on `from`, with the serial bound to it.
  void PostFrame(const TClientSocketTCP& from, ByteView frame);

  uint16_t port() const { return port_.load(); }
  size_t connection_count() const;
  RejectCounters& rejects() { return rejects_; }

 private:
  friend class TClientSocketTCP;
  void Run();
  void Accept();
  // Takes out, joins and frees the connections whose threads ended on their own.
  void Reap();
  void ConnectionEnded() { wake_.Raise(); }

  UploadQueue& queue_;
  platform::UniqueFd listen_;
  platform::StopSignal stop_;  // raised by Stop: every connection thread ends
  platform::StopSignal wake_;  // wakes the accept thread: Stop, or a connection ended
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::atomic<uint16_t> port_{0};
  mutable std::mutex list_mu_;
  std::vector<std::unique_ptr<TClientSocketTCP>> connections_;
  RejectCounters rejects_;
};

}  // namespace qv::upload
