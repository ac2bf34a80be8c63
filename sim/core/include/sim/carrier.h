// Carriers move a simulated device's bytes over a real link: a UDP socket on loopback or a
// pseudo-terminal. Each runs one thread that reads requests, hands them to the device's
// Responder and writes the replies, misbehaving on demand for the next reply.
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/bytes.h"
#include "platform/fd.h"
#include "platform/stop_signal.h"
#include "platform/udp.h"
#include "sim/sim.h"

namespace qv::sim {

// What a simulated device does with the bytes it receives.
class Responder {
 public:
  virtual ~Responder() = default;
  // `bytes` is one whole datagram (`datagram` true) or the next piece of a byte stream.
  // Returns the replies to send, each as the device puts it on the line.
  virtual std::vector<Bytes> Feed(ByteView bytes, bool datagram) = 0;
  // Spoils a reply for the faults that depend on the protocol (bad check, wrong sequence, wrong
  // command).
  virtual void Spoil(Fault fault, Bytes& reply) = 0;
  // Where a split reply is cut (ascending offsets inside the reply); thirds unless the
  // protocol knows better places.
  virtual std::vector<size_t> SplitPoints(const Bytes& reply) { return {reply.size() / 3, 2 * reply.size() / 3}; }
};

class Carrier {
 public:
  explicit Carrier(Responder& device);
  virtual ~Carrier();
  Carrier(const Carrier&) = delete;
  Carrier& operator=(const Carrier&) = delete;

  // Starts the carrier's thread; false when the link could not be made.
  bool Start();
  // Asks the thread to end (also during a late reply) and joins it.
  void Stop();
  bool running() const { return thread_.joinable(); }

  // The next reply goes wrong this way (one-shot).
  void Arm(Fault fault);
  void SetLateDelay(std::chrono::milliseconds d);
  void SetSplitGap(std::chrono::milliseconds d);
  // Replies leave no faster than a serial line of this many bytes per second would carry them
  // (0: as fast as the link takes them).
  void SetLineRate(size_t bytes_per_second);
  // Every piece of input received so far, as it arrived.
  std::vector<Bytes> received() const;
  // When each of those pieces arrived (system clock). A UDP carrier takes the kernel's receive
  // time, which does not depend on when the carrier's thread got to run.
  std::vector<std::chrono::system_clock::time_point> arrivals() const;
  size_t replies_sent() const;

 protected:
  virtual bool Open() = 0;
  virtual std::vector<int> ReadFds() const = 0;
  // Reads what `fd` has and returns it (one datagram or a stream piece); nullopt when nothing.
  // May set `arrived` to when the piece arrived (else the time it was read is taken).
  virtual std::optional<Bytes> ReadFrom(int fd) = 0;
  virtual bool datagram() const = 0;
  // Puts one piece of a reply on the link.
  virtual void WritePiece(ByteView piece) = 0;

 private:
  void Run();
  void Deliver(Bytes reply);
  // Waits `d` unless asked to stop first; true when asked to stop.
  bool WaitOrStop(std::chrono::milliseconds d);
  // Writes a reply at the line rate; false when asked to stop.
  bool WriteAtLineRate(ByteView reply);

  Responder& device_;
  platform::StopSignal stop_;
  std::thread thread_;
  mutable std::mutex mu_;
  Fault armed_ = Fault::kNone;
  std::chrono::milliseconds late_{300};
  std::chrono::milliseconds split_gap_{20};
  size_t line_rate_ = 0;
  std::chrono::steady_clock::time_point line_free_at_{};
  std::vector<Bytes> received_;
  std::vector<std::chrono::system_clock::time_point> arrivals_;
  size_t replies_sent_ = 0;

 protected:
  std::optional<std::chrono::system_clock::time_point> arrived;
};

// Listens on a loopback address (127.0.0.0/8 only) and answers each datagram's sender.
// With a broadcast port it also takes broadcasts to `broadcast_address` on that port
// (several carriers may share it) and answers them from its own address.
struct UdpOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 0;
  std::optional<uint16_t> broadcast_port = std::nullopt;
  std::string broadcast_address = "127.255.255.255";
};

class UdpCarrier : public Carrier {
 public:
  UdpCarrier(Responder& device, UdpOptions options = {});
  ~UdpCarrier() override;
  uint16_t port() const { return port_; }
  const std::string& address() const { return options_.address; }
  std::optional<uint16_t> broadcast_port() const { return broadcast_port_; }

 protected:
  bool Open() override;
  std::vector<int> ReadFds() const override;
  std::optional<Bytes> ReadFrom(int fd) override;
  bool datagram() const override { return true; }
  void WritePiece(ByteView piece) override;

 private:
  UdpOptions options_;
  platform::UniqueFd socket_;
  platform::UniqueFd broadcast_socket_;
  uint16_t port_ = 0;
  std::optional<uint16_t> broadcast_port_;
  platform::Ipv4Endpoint reply_to_;
};

// A pseudo-terminal: the device holds the master side; hosts open slave_path() like a serial
// port (point a COM number at it through the settings).
class PtyCarrier : public Carrier {
 public:
  explicit PtyCarrier(Responder& device);
  ~PtyCarrier() override;
  const std::string& slave_path() const { return slave_path_; }

 protected:
  bool Open() override;
  std::vector<int> ReadFds() const override;
  std::optional<Bytes> ReadFrom(int fd) override;
  bool datagram() const override { return false; }
  void WritePiece(ByteView piece) override;

 private:
  platform::UniqueFd master_;
  platform::UniqueFd slave_keep_;  // keeps the line up while no host has it open
  std::string slave_path_;
};

}  // namespace qv::sim
