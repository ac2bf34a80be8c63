// The upload server's manager: one thread that takes what the socket threads queue, decodes it,
// keeps the registry of devices that logged in, answers them, asks for their formats, reports
// their states every scan, hands uploaded records to the host and pushes list downloads.
//
// Ownership: every device state belongs to the manager thread. Socket threads only queue items;
// the host's threads reach the devices only by queuing a request and waiting for its outcome.
// Callback pointers are atomics; a list download's outcome is under its own mutex.
//
// The parts: server_manager.cpp (thread, listeners, life cycle), frame_queue.cpp (the queue, its
// duplicate index and item pool), device_registry.cpp (logins, admitted serials, the cap),
// manager_dispatch.cpp (what each frame does, the replies), list_download.cpp (list downloads).
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "deviceapi/device_records.h"
#include "deviceapi/quorvanex.h"
#include "uploadserver/device_registry.h"
#include "uploadserver/frame_queue.h"
#include "uploadserver/list_download.h"
#include "uploadserver/upload_coder.h"
#include "uploadserver/upload_log.h"
#include "uploadserver/upload_sockets.h"
#include "uploadserver/upload_types.h"

namespace qv::upload {

// Queue codes the server posts to itself.
enum UpLoadInternalCode : int32_t {
  kPostRecordFormatRequest = 10005,
  kPostTimeSet = 10008,
  kPostLoginReply = 10009,      // payload: reply value (big-endian), the login's sequence
  kPostListFormatRequest = 10013,
  kPostListDownload = 10014,    // carries the host's request
  kPostDateTimeReply = 68098,   // payload byte 0: the heartbeat's sequence
};

// Timing of the manager. The defaults are the protocol's; tests shrink them.
struct ManagerTiming {
  std::chrono::milliseconds scan_interval{2000};
  std::chrono::milliseconds offline_after{60000};
  std::chrono::milliseconds list_ack_wait{5000};
  std::chrono::milliseconds tcp_login_wait{30000};  // a TCP connection not logged in by then is closed
};

class TServerManager : public UploadQueue {
 public:
  explicit TServerManager(ManagerTiming timing = {}, AdmissionRules rules = AdmissionSettings());
  ~TServerManager() override;
  TServerManager(const TServerManager&) = delete;
  TServerManager& operator=(const TServerManager&) = delete;

  // Socket threads. Enqueue merges a UDP copy of a frame still queued or being handled (same
  // peer, command and payload but for sequence and CRC): kDuplicate. A queued original then
  // answers with the copy's sequence. Append takes every item.
  int32_t Enqueue(std::unique_ptr<TUpLoadQueueItem> item) override;
  void Append(std::unique_ptr<TUpLoadQueueItem> item) override;
  // Reuses items the manager has finished with: no allocation per datagram, and item memory
  // that stays warm.
  std::unique_ptr<TUpLoadQueueItem> NewItem() override;
  void TakeItems(std::vector<ItemPtr>& items) override;
  void EnqueueBatch(std::vector<ItemPtr>& items, size_t used) override;
  void Restock() override;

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
  // What one queue item asks for, as the handlers see it.
  struct Work {
    int32_t code = 0;
    TConnectParams peer{};  // for a received frame: clock-id field = the frame's device address
    ByteView payload;
    int32_t socket = 0;
    SerialText serial{};
    int32_t sequence = 0;
    bool from_device = false;
    std::shared_ptr<ListDownloadRequest>* download = nullptr;
  };

  // server_manager.cpp
  void Run();
  void Post(int32_t code, const TDeviceRealState& device, ByteView payload);
  void Post(std::unique_ptr<TUpLoadQueueItem> item);
  // manager_dispatch.cpp
  void Dispatch(TUpLoadQueueItem& item);
  void HandleLogin(const Work& work);
  void HandleHeartbeat(const Work& work, TDeviceRealState* device);
  void HandleRecords(const Work& work, TDeviceRealState* device);
  void SendUnknownDevice(const TConnectParams& peer);
  // Sends a frame to a peer: UDP frames wait for the end of the batch, TCP frames go at once.
  void SendToPeer(const TConnectParams& peer, ByteView frame);
  void TcpFrameHandled(int32_t connection);
  void FlushSends();
  int32_t NextRequestSequence(TDeviceRealState& device);
  void ScanDevices(UploadClock::time_point now);
  void Refuse(const char* why, const SerialText& serial, std::atomic<uint64_t>& counter);
  // list_download.cpp
  void HandleListDownload(const Work& work, TDeviceRealState* device);

  const ManagerTiming timing_;
  const AdmissionRules rules_;

  ManagerCounters counters_;
  FrameQueue queue_;

  // Listeners: started and stopped on the host's thread, used for sends on the manager thread.
  mutable std::mutex listeners_mu_;
  std::unique_ptr<TServerSocket> udp_;
  std::unique_ptr<TServerSocketTCP> tcp_;

  // Manager-thread state.
  DeviceRegistry registry_;
  TProtocol_UpLoad coder_;
  UploadFrame decoded_{};
  UploadBuffer frame_{};
  UdpSendBatch udp_out_;
  TDeviceRecordBlock block_{};
  UploadClock::time_point last_scan_{};

  std::atomic<TUpLoadLoginProc> login_proc_{nullptr};
  std::atomic<TUpLoadStateProc> state_proc_{nullptr};
  std::atomic<TUpLoadDataProc> data_proc_{nullptr};
  std::atomic<int32_t> photo_flag_{0};

  // Rate limits of the lines a device (or a host callback it sets off) can make the manager log.
  LogThrottle dispatch_error_log_;
  LogThrottle decode_error_log_;
  LogThrottle login_callback_log_;
  LogThrottle data_callback_log_;
  LogThrottle state_callback_log_;
  LogThrottle evict_log_;
  std::atomic<bool> stop_asked_{false};
  std::thread::id thread_id_;
  std::thread thread_;
};

}  // namespace qv::upload
