// What the upload server's parts hand each other: the commands of the upload protocol, the
// queue item a received frame becomes, and the queue the socket threads post items to.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/icommclass.h"

namespace qv::upload {

// Every data block, frame buffer and payload buffer of the server.
inline constexpr size_t kUploadBufferSize = 2048;
using UploadBuffer = std::array<uint8_t, kUploadBufferSize>;

// A device serial as 16 lower-case hex digits and a NUL.
inline constexpr size_t kSerialTextSize = 17;
using SerialText = std::array<char, kSerialTextSize>;
inline std::string_view SerialView(const SerialText& s) {
  size_t n = 0;
  while (n < s.size() && s[n] != '\0') ++n;
  return {s.data(), n};
}

// A record-format or list-format text: zero-terminated, within the buffer.
using FormatText = std::array<char, kUploadBufferSize>;

// Commands of the upload protocol (the same code travels both ways with different data).
enum UpLoadCommand : uint16_t {
  kCmdLogin = 0x0A41,          // device: login; server: login reply
  kCmdUnknownDevice = 0x0A40,  // server: the device is not registered, log in again
  kCmdClock = 0x0181,          // device: heartbeat; server: set the device clock
  kCmdDateTime = 0x0A02,       // device: heartbeat; server: date-time reply
  kCmdRecordFormat = 0x0402,   // server: request; device: the record format
  kCmdListFormat = 0x0501,     // server: request; device: the list format
  kCmdRecordUpload = 0x0A03,   // device: records; server: acknowledgement
  kCmdListDownload = 0x05C4,   // server: list records; device: acknowledgement
};

// How an upload peer is reached. The numbers are those of the peer record's link-kind field,
// but they mean this inside the server only; they never reach a transport object.
enum UploadPeerKind : int32_t {
  kUploadPeerTcp = 1,
  kUploadPeerUdp = 2,
};

// Queue code of a received frame that is not decoded yet.
inline constexpr int32_t kReceivedFrame = -1;

struct ListDownloadRequest;

// One unit of work for the server manager. Items are pooled: only the first `length` payload
// bytes are meaningful, the rest is whatever an earlier use left.
struct TUpLoadQueueItem {
  int32_t code = kReceivedFrame;
  TConnectParams peer{};  // all zero but the address text, port and peer kind
  UploadBuffer payload{};
  int32_t length = 0;
  int32_t socket = 0;  // the TCP connection the frame came on; 0 for UDP
  SerialText serial{};  // the connection's bound serial (TCP); empty for UDP
  std::shared_ptr<ListDownloadRequest> download;  // a host's list download (its code only)
  // Kept by the queue: the duplicate test's key, and whether the manager is handling the item.
  uint64_t duplicate_key = 0;
  bool indexed = false;
  bool in_hand = false;

  // Makes a pooled item ready for reuse without touching its payload bytes.
  void Reset() {
    code = kReceivedFrame;
    peer = TConnectParams{};
    length = 0;
    socket = 0;
    serial = SerialText{};
    download.reset();
    duplicate_key = 0;
    indexed = false;
    in_hand = false;
  }
};
using ItemPtr = std::unique_ptr<TUpLoadQueueItem>;

// Results of UploadQueue::Enqueue.
enum EnqueueResult : int32_t { kQueued = 0, kDuplicate = -1 };

// Where the socket threads hand received frames (the server manager). Called from the
// socket threads: implementations lock their own queue.
class UploadQueue {
 public:
  virtual ~UploadQueue() = default;
  // Queues `item` unless an equal one is already waiting (UDP: a device repeating a frame).
  // kDuplicate drops the item.
  virtual int32_t Enqueue(std::unique_ptr<TUpLoadQueueItem> item) = 0;
  // Appends without the duplicate test (TCP: every copy is handled).
  virtual void Append(std::unique_ptr<TUpLoadQueueItem> item) = 0;
  // A cleared item to fill and post (the server manager hands back used ones).
  virtual std::unique_ptr<TUpLoadQueueItem> NewItem() { return std::make_unique<TUpLoadQueueItem>(); }
  // Batches (the UDP listener): fills every empty slot of `items` with an item to fill.
  virtual void TakeItems(std::vector<ItemPtr>& items) {
    for (auto& item : items) {
      if (!item) item = NewItem();
    }
  }
  // Enqueues the first `used` items of `items` as Enqueue does; their slots are left empty or
  // hold an item to fill next. The server manager does it under one lock with one wake-up.
  virtual void EnqueueBatch(std::vector<ItemPtr>& items, size_t used) {
    for (size_t i = 0; i < used && i < items.size(); ++i) Enqueue(std::move(items[i]));
  }
  // The UDP listener found its socket empty: a moment to restock the items it takes (the
  // server manager's pool), so that none is allocated while datagrams wait.
  virtual void Restock() {}
};

// Why the server turned bytes away. Each is counted where it happens.
enum class FrameReject : uint8_t {
  kTooShort,         // received block below 3 bytes
  kTooLong,          // received block or frame of 1023 bytes or more
  kNoStart,          // no 0xAE (the coder), or a block not starting with it (the sockets)
  kBadLength,        // length field below 2
  kPastEnd,          // the frame runs past the received bytes
  kTrailingBytes,    // bytes after the frame in one datagram
  kBadCrc,
  kUploadTooShort,   // record upload of fewer than 3 data bytes
  kTooManyRecords,   // record count above 16
  kRecordsPastData,  // record count times size beyond the record bytes
  kStreamOverflow,   // a TCP connection's reassembly bound was hit
};
inline constexpr size_t kFrameRejectKinds = 11;

const char* FrameRejectName(FrameReject reason);

// Per-reason counters, readable from any thread.
class RejectCounters {
 public:
  void Count(FrameReject reason) { counts_[static_cast<size_t>(reason)].fetch_add(1, std::memory_order_relaxed); }
  uint64_t Get(FrameReject reason) const { return counts_[static_cast<size_t>(reason)].load(std::memory_order_relaxed); }
  uint64_t Total() const {
    uint64_t sum = 0;
    for (const auto& c : counts_) sum += c.load(std::memory_order_relaxed);
    return sum;
  }

 private:
  std::array<std::atomic<uint64_t>, kFrameRejectKinds> counts_{};
};

}  // namespace qv::upload
