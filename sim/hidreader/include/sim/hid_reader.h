// A simulated desktop USB card reader with a MIFARE card on it, and a simulated HID bus that
// shows it (and mice, keyboards or silent devices) to the HID layer as hidraw nodes.
//
// The bus writes a sysfs-like folder and answers the HID layer's device I/O: opening a node
// gives the library one end of an AF_UNIX SOCK_SEQPACKET pair, so reports keep their 64-byte
// boundaries and travel through the same read and write calls as on a hidraw node; the reader
// serves the other end on a thread of its own.
#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/bytes.h"
#include "platform/fd.h"
#include "platform/hid.h"
#include "platform/stop_signal.h"
#include "sim/sim.h"

namespace qv::sim {

using HidReport = std::array<uint8_t, 64>;
using CardBlockBytes = std::array<uint8_t, 16>;

// A MIFARE Classic card: 64 blocks (1K) or 256 (4K), sector trailers with keys and access bits.
class MifareCard {
 public:
  explicit MifareCard(Bytes serial = {0x1A, 0x2B, 0x3C, 0x4D}, size_t blocks = 64);
  size_t block_count() const { return blocks_.size(); }
  const CardBlockBytes& Block(size_t n) const { return blocks_.at(n); }
  void SetBlock(size_t n, const CardBlockBytes& b) { blocks_.at(n) = b; }
  const Bytes& serial() const { return serial_; }
  // First block of the sector's trailer.
  static size_t TrailerOf(size_t sector) { return sector < 32 ? sector * 4 + 3 : 128 + (sector - 32) * 16 + 15; }

 private:
  Bytes serial_;
  std::vector<CardBlockBytes> blocks_;
};

// Reader status bytes the simulator answers with.
enum ReaderStatus : uint8_t {
  kStatusOk = 0,
  kStatusNoCard = 1,
  kStatusBadRequest = 2,
  kStatusRefused = 3,     // wrong password
  kStatusNotValue = 4,    // value operation on a block that is no value block
};

class SimHidReader {
 public:
  struct Frame {
    Bytes bytes;          // the frame as it arrived
    size_t reports = 0;   // reports it took
    bool sum_ok = false;
  };
  struct Command {
    uint16_t code = 0;
    Bytes data;
  };
  enum class FrameAck { kAccept, kRefuse, kNone };

  SimHidReader();
  ~SimHidReader();
  SimHidReader(const SimHidReader&) = delete;
  SimHidReader& operator=(const SimHidReader&) = delete;

  // The card on the reader (nullopt: none).
  void SetCard(std::optional<MifareCard> card);
  std::optional<MifareCard> card() const;
  void SetCardBlock(size_t n, const CardBlockBytes& b);
  CardBlockBytes CardBlock(size_t n) const;

  void SetVersion(std::string version);
  void SetReaderStatus(uint8_t status);
  void SetPasswordState(uint8_t state);
  Bytes password() const;
  uint8_t key_type() const;
  // Answers of the RF-SIM pass-through (default: 90 00).
  void SetRfsimHandler(std::function<Bytes(ByteView)> handler);
  // Answers of frames that are not command blocks (default: the frame echoed); nullopt: none.
  void SetFrameHandler(std::function<std::optional<Bytes>(ByteView)> handler);

  // Misbehaviour of `times` replies after the next `after` ones (a resent reply counts as one):
  // kSilence no reply, kLate reply after the late delay, kBadCheck wrong sum byte, kEmpty
  // length 0, kShort first part only, kSplit a pause between the parts, kGarbageFirst a report
  // of an unknown id first, kWrongSequence a reply block for another command.
  void FailNext(Fault fault, int times = 1, int after = 0);
  void SetLateDelay(std::chrono::milliseconds delay);
  // How frames are acknowledged from now on (after `delay`).
  void SetFrameAck(FrameAck mode, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  // The next reply's first part announces this length instead of the real one.
  void AnnounceNextLength(uint16_t length);

  std::vector<Frame> frames() const;
  std::vector<Command> commands() const;
  std::vector<HidReport> host_acks() const;  // the host's id-3 reports
  size_t replies_sent() const;               // reply trains sent, resends included
  void ClearRecords();
  // Waits until at least `n` host acknowledges have arrived.
  bool WaitForHostAcks(size_t n, std::chrono::milliseconds timeout);

  // Serves `fd` (the device end of a node) from now on; a previous one is dropped.
  void Attach(platform::UniqueFd fd);

 private:
  void Serve(std::stop_token stop);
  void OnReport(const HidReport& r, std::stop_token& stop);
  void OnFrame(const Frame& f, std::stop_token& stop);
  Bytes AnswerBlock(ByteView frame);
  Bytes AnswerCommand(uint16_t code, ByteView data);
  void SendReply(std::stop_token& stop);
  bool Pause(std::chrono::milliseconds d, std::stop_token& stop);
  void Write(const HidReport& r);

  mutable std::mutex mu_;
  std::condition_variable_any cv_;
  // Link: the served descriptor belongs to the serving thread; Attach hands a new one over.
  platform::UniqueFd fd_;
  platform::UniqueFd pending_fd_;
  platform::StopSignal wake_;  // a new descriptor to serve, or stop
  uint64_t attach_generation_ = 0;
  // Device state
  std::optional<MifareCard> card_;
  std::string version_ = "QV-USB-READER V2.10";
  uint8_t reader_status_ = 0;
  uint8_t password_state_ = 0;
  Bytes password_;
  uint8_t key_type_ = 0x0A;
  std::function<Bytes(ByteView)> rfsim_;
  std::function<std::optional<Bytes>(ByteView)> frame_handler_;
  // Misbehaviour
  Fault fault_ = Fault::kNone;
  int fault_times_ = 0;
  int fault_after_ = 0;
  std::chrono::milliseconds late_delay_{300};
  FrameAck ack_mode_ = FrameAck::kAccept;
  std::chrono::milliseconds ack_delay_{0};
  std::optional<uint16_t> announce_;
  // Assembly of the frame in progress and the reply awaiting the host's acknowledge
  Bytes assembling_;
  size_t assembling_reports_ = 0;
  size_t assembling_need_ = 0;
  uint16_t assembling_length_ = 0;
  std::optional<Bytes> pending_reply_;
  // Records
  std::vector<Frame> frames_;
  std::vector<Command> commands_;
  std::vector<HidReport> host_acks_;
  size_t replies_sent_ = 0;

  std::jthread thread_;  // last
};

enum class SimHidKind { kReader, kMouse, kKeyboard, kSilent };

class SimHidBus final : public platform::HidIo {
 public:
  // Makes the folder and points the HID layer at this bus until destruction.
  SimHidBus();
  ~SimHidBus() override;
  SimHidBus(const SimHidBus&) = delete;
  SimHidBus& operator=(const SimHidBus&) = delete;

  // Adds a node; returns its device path. A reader node is served by `reader`.
  std::string AddReader(SimHidReader& reader, std::string product = "Quorvanex USB Card Reader",
                        uint16_t vendor = 0x0483, uint16_t product_id = 0x5750);
  std::string AddDevice(SimHidKind kind, std::string product, uint16_t vendor = 0x1234, uint16_t product_id = 0x0001);
  // The device at `node` drops off the bus: it is no longer listed and its path no longer
  // opens (descriptors already open stay as they are).
  void RemoveNode(const std::string& node);
  // The device at `node` drops off and comes back under a new path, served by the same reader;
  // returns the new path (empty when `node` is not on the bus).
  std::string Replug(const std::string& node);
  const std::filesystem::path& root() const { return root_; }
  size_t open_count(const std::string& node) const;

  int OpenNode(const std::string& node) override;
  bool RawInfo(int fd, platform::HidRawInfo& out) override;
  bool RawName(int fd, std::string& out) override;

 private:
  struct Node {
    std::string path;
    SimHidKind kind;
    SimHidReader* reader;
    platform::HidRawInfo ids;
    std::string product;
    size_t opens = 0;
    bool gone = false;
    std::vector<platform::UniqueFd> silent_peers;  // ends nobody answers on
  };
  const Node* NodeOfFd(int fd) const;

  std::filesystem::path root_;
  mutable std::mutex mu_;
  std::vector<Node> nodes_;
  std::map<uint64_t, size_t> by_inode_;  // host end's inode -> node index
};

}  // namespace qv::sim
