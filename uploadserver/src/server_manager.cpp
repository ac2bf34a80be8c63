// The manager's life: its thread, which takes the queue in batches, dispatches each item and
// sends the batch's UDP replies together, the listeners it starts and stops, and the queue
// entry points of the socket threads and the manager's own posts.
#include "uploadserver/server_manager.h"

#include <string>

#include "manager_common.h"

namespace qv::upload {
namespace {

// "处理异常:" in GBK.
constexpr std::string_view kDispatchErrorLog = "\xB4\xA6\xC0\xED\xD2\xEC\xB3\xA3:";
// Items the manager takes from the queue at once.
constexpr size_t kDispatchBatch = 64;
// Items ready for the UDP receive thread when it starts (about 36 MiB): a burst of this many
// datagrams is taken without an allocation.
constexpr size_t kUdpItemReserve = 16384;

}  // namespace

TServerManager::TServerManager(ManagerTiming timing, AdmissionRules rules)
    : timing_(timing), rules_(std::move(rules)), queue_(rules_.queue_limit, counters_), registry_(rules_) {
  last_scan_ = UploadClock::now();
  std::lock_guard lock(listeners_mu_);  // the thread reads its id after this
  thread_ = std::thread([this] { Run(); });
  thread_id_ = thread_.get_id();
}

TServerManager::~TServerManager() {
  Stop();
  // The exports never free a manager on its own thread (they keep one stopped from a callback
  // until a later call); a thread cannot join itself.
  if (thread_.joinable()) thread_.detach();
}

int32_t TServerManager::Enqueue(std::unique_ptr<TUpLoadQueueItem> item) { return queue_.Enqueue(std::move(item)); }

void TServerManager::EnqueueBatch(std::vector<ItemPtr>& items, size_t used) { queue_.EnqueueBatch(items, used); }

void TServerManager::Append(std::unique_ptr<TUpLoadQueueItem> item) { queue_.Append(std::move(item)); }

std::unique_ptr<TUpLoadQueueItem> TServerManager::NewItem() { return queue_.NewItem(); }

void TServerManager::TakeItems(std::vector<ItemPtr>& items) { queue_.TakeItems(items); }

void TServerManager::Restock() { queue_.Restock(); }

void TServerManager::Post(std::unique_ptr<TUpLoadQueueItem> item) {
  const ItemPtr refused = queue_.Post(std::move(item));
  if (refused && refused->download) refused->download->Finish(kListNotAcknowledged);
}

void TServerManager::Post(int32_t code, const TDeviceRealState& device, ByteView payload) {
  auto item = queue_.NewItem();
  item->code = code;
  item->peer = device.peer;
  item->serial = device.serial;
  std::copy(payload.begin(), payload.end(), item->payload.begin());
  item->length = static_cast<int32_t>(payload.size());
  Post(std::move(item));
}

void TServerManager::Run() {
  { std::lock_guard lock(listeners_mu_); }
  std::vector<ItemPtr> batch;
  batch.reserve(kDispatchBatch);
  for (;;) {
    if (!queue_.TakeBatch(batch, kDispatchBatch, last_scan_ + timing_.scan_interval)) break;
    for (auto& item : batch) {
      if (stop_asked_) break;
      detail::Guarded(dispatch_error_log_, kDispatchErrorLog, [&] { Dispatch(*item); });
    }
    FlushSends();
    for (auto& item : batch) {
      // A list download left undispatched by a stop hears its outcome now.
      if (item->download) item->download->Finish(kListNotAcknowledged);
      // A TCP peer's frame is handled, answered or not: the listener reads on.
      if (item->code == kReceivedFrame && item->socket != 0) TcpFrameHandled(item->socket);
    }
    // Handled: copies of these frames are queued again from now on.
    queue_.Finish(batch);
    if (stop_asked_) break;
    ScanDevices(UploadClock::now());
    FlushSends();
  }
  if (stop_asked_) {
    // Stopped from a callback: nobody joins this thread before the host's next call, so the
    // listeners end here and the devices hear nothing more.
    std::lock_guard lock(listeners_mu_);
    if (udp_) udp_->Stop();
    if (tcp_) tcp_->Stop();
  }
}

void TServerManager::Stop() {
  std::deque<ItemPtr> left = queue_.Stop();
  for (auto& item : left) {
    if (item->download) item->download->Finish(kListNotAcknowledged);
  }
  if (OnManagerThread()) {
    stop_asked_ = true;
    return;
  }
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(listeners_mu_);
    if (udp_) udp_->Stop();
    if (tcp_) tcp_->Stop();
  }
  registry_.ForEach([](TDeviceRealState& d) {
    if (d.pending_download) d.pending_download->Finish(kListNotAcknowledged);
    d.pending_download.reset();
  });
}

int32_t TServerManager::StartUdp(int32_t port) {
  std::lock_guard lock(listeners_mu_);
  if (udp_) return 0;
  queue_.Warm(kUdpItemReserve);
  auto udp = std::make_unique<TServerSocket>(*this);
  const int32_t result = udp->Start(port);
  if (result == 0) udp_ = std::move(udp);
  return result;
}

int32_t TServerManager::StartTcp(int32_t port) {
  std::lock_guard lock(listeners_mu_);
  if (tcp_) return 0;
  auto tcp = std::make_unique<TServerSocketTCP>(*this, TcpLimitSettings(timing_.tcp_login_wait, timing_.offline_after));
  const int32_t result = tcp->Start(port);
  if (result == 0) tcp_ = std::move(tcp);
  return result;
}

bool TServerManager::udp_running() const {
  std::lock_guard lock(listeners_mu_);
  return udp_ != nullptr;
}
bool TServerManager::tcp_running() const {
  std::lock_guard lock(listeners_mu_);
  return tcp_ != nullptr;
}
uint16_t TServerManager::udp_port() const {
  std::lock_guard lock(listeners_mu_);
  return udp_ ? udp_->port() : 0;
}
uint16_t TServerManager::tcp_port() const {
  std::lock_guard lock(listeners_mu_);
  return tcp_ ? tcp_->port() : 0;
}

void TServerManager::SetCallbacks(TUpLoadLoginProc login, TUpLoadStateProc state, TUpLoadDataProc data) {
  login_proc_ = login;
  state_proc_ = state;
  data_proc_ = data;
}

size_t TServerManager::device_count() const { return registry_.size(); }

uint64_t TServerManager::Rejected(FrameReject reason) const {
  uint64_t n = coder_.rejects().Get(reason);
  std::lock_guard lock(listeners_mu_);
  if (udp_) n += udp_->rejects().Get(reason);
  if (tcp_) n += tcp_->rejects().Get(reason);
  return n;
}

}  // namespace qv::upload
