// The upload server's manager: one thread that takes what the socket threads queue, decodes it,
// keeps the registry of devices that logged in, answers them, asks for their formats, reports
// their states every scan, hands uploaded records to the host and pushes list downloads.
//
// Ownership: every device state belongs to the manager thread. Socket threads only queue items;
// the host's threads reach the devices only by queuing a request and waiting for its outcome.
// Callback pointers are atomics; a list download's outcome is under its own mutex.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "deviceapi/device_records.h"
#include "deviceapi/quorvanex.h"
#include "uploadserver/upload_coder.h"
#include "uploadserver/upload_sockets.h"
#include "uploadserver/upload_types.h"

namespace qv::upload {

using UploadClock = std::chrono::steady_clock;

// Queue codes the server posts to itself.
enum UpLoadInternalCode : int32_t {
  kPostRecordFormatRequest = 10005,
  kPostTimeSet = 10008,
  kPostLoginReply = 10009,      // payload: reply value (big-endian), the login's sequence
  kPostListFormatRequest = 10013,
  kPostListDownload = 10014,    // carries the host's request
  kPostDateTimeReply = 68098,   // payload byte 0: the heartbeat's sequence
};

// Device states as the state callback reports them.
enum DeviceStateValue : int32_t { kStateLoggedIn = -2, kStateOffline = 0, kStateOnline = 1 };

// Results of a list download.
inline constexpr int32_t kListAcknowledged = 0;
inline constexpr int32_t kListNotAcknowledged = 9;
inline constexpr int32_t kListBadRequest = 12;

// A host's list download: filled on the host's thread, decided on the manager thread.
struct ListDownloadRequest {
  SerialText serial{};
  std::array<TNameListEntry, QV_NAME_LIST_ENTRIES_PER_BLOCK> entries{};
  int32_t count = 0;

  // Sets the outcome once (later settings are ignored) and wakes the waiting host.
  void Finish(int32_t result);
  // Waits for the outcome up to `timeout`; kListNotAcknowledged when none came.
  int32_t Wait(std::chrono::milliseconds timeout);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int32_t result_ = -1;
};

// Timing of the manager. The defaults are the protocol's; tests shrink them.
struct ManagerTiming {
  std::chrono::milliseconds scan_interval{2000};
  std::chrono::milliseconds offline_after{60000};
  std::chrono::milliseconds list_ack_wait{5000};
  std::chrono::milliseconds tcp_login_wait{30000};  // a TCP connection not logged in by then is closed
};

// Who may log in, and how many received frames may wait.
struct AdmissionRules {
  size_t registry_cap = 10000;          // devices the registry holds at most
  std::vector<std::string> allowed;     // serial texts (lower case); empty: every serial
  size_t queue_limit = 50000;           // received frames waiting; more are dropped (devices resend)
};
// [Upload] RegistryCap, AllowedSerials and QueueLimit from the settings.
AdmissionRules AdmissionSettings();

// One device that logged in while the server ran. Touched only by the manager thread.
struct TDeviceRealState {
  int32_t device_number = 0;
  TConnectParams peer{};
  int32_t state = kStateLoggedIn;
  int32_t records_received = 0;
  int32_t record_size = 0;
  FormatText record_format{};
  UploadClock::time_point last_activity{};
  bool time_set_posted = false;  // the clock-set request since the last login
  SerialText serial{};
  int32_t list_record_size = 0;
  FormatText list_format{};
  int32_t request_counter = 0;   // sequence source of the requests the server starts
  int32_t last_sequence = 0;     // sequence echoed in record acknowledgements
  // The list download waiting for this device's acknowledgement, and the sequence it went with.
  std::shared_ptr<ListDownloadRequest> pending_download;
  int32_t pending_sequence = -1;
};

// The registry: 256 peer buckets (CRC-8 of the IPv4 bytes and the port's low and high byte) and
// 256 serial buckets (CRC-8 of the 17 serial bytes). It refers to states it does not own.
class TDeviceManageClass {
 public:
  static uint8_t PeerBucket(const TConnectParams& peer);
  static uint8_t SerialBucket(const SerialText& serial);

  TDeviceRealState* FindByPeer(const TConnectParams& peer);
  TDeviceRealState* FindBySerial(const SerialText& serial);
  void AddByPeer(TDeviceRealState* state);
  void AddBySerial(TDeviceRealState* state);
  // Takes the device with `serial` out of every peer bucket.
  void RemoveFromPeerIndex(const SerialText& serial);

 private:
  struct Bucket {
    std::mutex mu;
    std::vector<TDeviceRealState*> states;
  };
  std::array<Bucket, 256> by_peer_;
  std::array<Bucket, 256> by_serial_;
};

// What the manager counted, readable from any thread.
struct ManagerCounters {
  std::atomic<uint64_t> frames_dispatched{0};
  std::atomic<uint64_t> duplicates_merged{0};      // UDP copies answered by the queued item
  std::atomic<uint64_t> frames_undecodable{0};     // rejected by the coder at dispatch
  std::atomic<uint64_t> logins{0};
  std::atomic<uint64_t> refused_by_cap{0};
  std::atomic<uint64_t> refused_by_allow_list{0};
  std::atomic<uint64_t> unknown_device_replies{0};  // 0x0A40 sent
  std::atomic<uint64_t> records_delivered{0};       // records handed to the data callback
  std::atomic<uint64_t> uploads_refused{0};         // size mismatch or out of bounds
  std::atomic<uint64_t> queue_depth_max{0};
  std::atomic<uint64_t> queue_full{0};              // received frames dropped at the queue limit
};

class TServerManager : public UploadQueue {
 public:
  explicit TServerManager(ManagerTiming timing = {}, AdmissionRules rules = AdmissionSettings());
  ~TServerManager() override;
  TServerManager(const TServerManager&) = delete;
  TServerManager& operator=(const TServerManager&) = delete;

  // Socket threads. Enqueue merges a UDP copy of a frame still queued (same peer, command and
  // payload but for sequence and CRC) into the queued item, which then answers with the copy's
  // sequence: kDuplicate. Append takes every item.
  int32_t Enqueue(std::unique_ptr<TUpLoadQueueItem> item) override;
  void Append(std::unique_ptr<TUpLoadQueueItem> item) override;
  // Reuses an item the manager has finished with: one allocation less per datagram, and none
  // freed on another thread than the one that made it.
  std::unique_ptr<TUpLoadQueueItem> NewItem() override;

  // Host's thread. 0 acknowledged, 9 no acknowledgement in time (at once when called on the
  // manager thread, which is the one that would take the acknowledgement), 12 bad request,
  // unknown device or list format not known yet (the device is then asked for it).
  int32_t DownLoadListCard(const char* serial, const TNameListEntry* entries, int32_t count);

  // The listeners: 0, or the socket error (the listener does not run then). A second start of
  // a running listener does nothing and answers 0.
  int32_t StartUdp(int32_t port);
  int32_t StartTcp(int32_t port);
  bool udp_running() const;
  bool tcp_running() const;
  uint16_t udp_port() const;
  uint16_t tcp_port() const;

  void SetCallbacks(TUpLoadLoginProc login, TUpLoadStateProc state, TUpLoadDataProc data);
  void SetPhotoFlag(int32_t value) { photo_flag_ = value; }

  // Ends the manager thread and the listeners, waits for them. Called on the manager thread
  // (from a callback), it only asks: the thread ends when the callback has returned, and Stop
  // must be called again from another thread to wait for it.
  void Stop();
  bool OnManagerThread() const { return std::this_thread::get_id() == thread_id_; }

  const ManagerCounters& counters() const { return counters_; }
  size_t device_count() const;
  // Frames the listeners and the coder turned away, by reason.
  uint64_t Rejected(FrameReject reason) const;

 private:
  void Run();
  void Post(int32_t code, const TDeviceRealState& device, ByteView payload);
  void Post(std::unique_ptr<TUpLoadQueueItem> item);
  void Dispatch(TUpLoadQueueItem& item);
  void HandleLogin(const TUpLoadQueueItem& item, int32_t sequence);
  void HandleHeartbeat(const TUpLoadQueueItem& item, TDeviceRealState* device, int32_t sequence);
  void HandleRecords(const TUpLoadQueueItem& item, TDeviceRealState* device, int32_t sequence);
  void HandleListDownload(TUpLoadQueueItem& item, TDeviceRealState* device);
  void SendUnknownDevice(const TConnectParams& peer);
  // Sends the frame the coder just built (length 0: nothing) to the device's peer.
  void SendBuilt(TDeviceRealState& device, size_t length);
  int32_t SendToPeer(const TConnectParams& peer, ByteView frame);
  int32_t NextRequestSequence(TDeviceRealState& device);
  void ScanDevices(UploadClock::time_point now);
  bool Admitted(const SerialText& serial);
  void Refuse(const char* why, const SerialText& serial, std::atomic<uint64_t>& counter);
  void DropDuplicateIndex(const TUpLoadQueueItem& item);

  const ManagerTiming timing_;
  const AdmissionRules rules_;
  std::unordered_set<std::string> allowed_;

  // The queue: items in order, and the index of the UDP frames in it for the duplicate test.
  mutable std::mutex queue_mu_;
  std::condition_variable queue_cv_;
  std::deque<std::unique_ptr<TUpLoadQueueItem>> queue_;
  std::unordered_multimap<uint64_t, TUpLoadQueueItem*> duplicates_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<TUpLoadQueueItem>> spare_;  // finished items for reuse

  // Listeners: started and stopped on the host's thread, used for sends on the manager thread.
  mutable std::mutex listeners_mu_;
  std::unique_ptr<TServerSocket> udp_;
  std::unique_ptr<TServerSocketTCP> tcp_;

  // Manager-thread state.
  mutable std::mutex devices_mu_;  // the device list; held by the scan for its whole walk
  std::vector<std::unique_ptr<TDeviceRealState>> devices_;
  TDeviceManageClass registry_;
  TProtocol_UpLoad coder_;
  UploadBuffer frame_{};
  TDeviceRecordBlock block_{};
  UploadClock::time_point last_scan_{};

  std::atomic<TUpLoadLoginProc> login_proc_{nullptr};
  std::atomic<TUpLoadStateProc> state_proc_{nullptr};
  std::atomic<TUpLoadDataProc> data_proc_{nullptr};
  std::atomic<int32_t> photo_flag_{0};

  ManagerCounters counters_;
  std::atomic<bool> stop_asked_{false};
  std::thread::id thread_id_;
  std::thread thread_;
};

// Builds one list record from `entry` by the list format codes into `out` (cleared first).
// false when the entry cannot be sent as asked: a list type other than 0 to 3, a card number
// that is not a whole number, a format code outside the table, or a record past the buffer.
bool BuildListRecord(ByteView format, const TNameListEntry& entry, UploadBuffer& out);
// Builds `count` records of `size` bytes each, entry i at i times size. false as above, for a
// count outside 1 to 16, or when 1 + count times size would not fit one frame.
bool BuildListRecords(ByteView format, int32_t size, const TNameListEntry* entries, int32_t count, Bytes& out);

}  // namespace qv::upload
