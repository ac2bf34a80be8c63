#include "uploadserver/server_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "common/verify.h"
#include "platform/settings.h"
#include "uploadserver/upload_log.h"

namespace qv::upload {
namespace {

// Log prefixes (GBK): "处理异常:", "解包异常:", "通知登录异常", "通知数据接收异常:", "状态更新异常:".
constexpr std::string_view kDispatchErrorLog = "\xB4\xA6\xC0\xED\xD2\xEC\xB3\xA3:";
constexpr std::string_view kDecodeErrorLog = "\xBD\xE2\xB0\xFC\xD2\xEC\xB3\xA3:";
constexpr std::string_view kLoginCallbackErrorLog = "\xCD\xA8\xD6\xAA\xB5\xC7\xC2\xBC\xD2\xEC\xB3\xA3";
constexpr std::string_view kDataCallbackErrorLog = "\xCD\xA8\xD6\xAA\xCA\xFD\xBE\xDD\xBD\xD3\xCA\xD5\xD2\xEC\xB3\xA3:";
constexpr std::string_view kStateCallbackErrorLog = "\xD7\xB4\xCC\xAC\xB8\xFC\xD0\xC2\xD2\xEC\xB3\xA3:";

constexpr int32_t kDefaultLoginReply = 10;
constexpr int32_t kMaxLoginReply = 0xFFFF;
constexpr int64_t kDefaultRegistryCap = 10000;
constexpr int64_t kDefaultQueueLimit = 50000;
// Finished queue items kept for reuse at most.
constexpr size_t kSpareItems = 1024;
// Refused logins are logged one by one up to this many, then once per this many, so a flood of
// foreign logins cannot fill the disk.
constexpr uint64_t kRefusalsLoggedOneByOne = 100;
constexpr uint64_t kRefusalLogStride = 1000;

// Widest address a frame the server builds can carry, and a frame's bytes around its data.
constexpr size_t kMaxAddressWidth = 3;
constexpr size_t kFrameOverhead = 8;

// Runs a callback; what it throws is logged with `prefix` and the work goes on.
template <class Body>
void CallHost(std::string_view prefix, Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    WriteUploadLog(std::string(prefix) + e.what());
  } catch (...) {
    WriteUploadLog(prefix);
  }
}

// The payload compared by the duplicate test: sequence (byte 1) and CRC (last two) masked.
void MaskPayload(const TUpLoadQueueItem& item, UploadBuffer& out) {
  const size_t n = static_cast<size_t>(std::clamp<int32_t>(item.length, 0, static_cast<int32_t>(kUploadBufferSize)));
  std::memcpy(out.data(), item.payload.data(), n);
  if (n >= 4 && n <= 1023) {
    out[1] = 0xFF;
    out[n - 1] = 0xFF;
    out[n - 2] = 0xFF;
  }
}

uint64_t Fnv1a(const void* data, size_t n, uint64_t h) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

uint64_t DuplicateHash(const TUpLoadQueueItem& item) {
  UploadBuffer masked;
  MaskPayload(item, masked);
  uint64_t h = 0xCBF29CE484222325ull;
  h = Fnv1a(&item.code, sizeof item.code, h);
  h = Fnv1a(&item.peer.clock_id, sizeof item.peer.clock_id, h);
  h = Fnv1a(item.peer.address, std::strlen(item.peer.address), h);
  h = Fnv1a(&item.peer.net_port, sizeof item.peer.net_port, h);
  h = Fnv1a(&item.socket, sizeof item.socket, h);
  return Fnv1a(masked.data(), static_cast<size_t>(std::max(item.length, 0)), h);
}

bool SameFrame(const TUpLoadQueueItem& a, const TUpLoadQueueItem& b) {
  if (a.code != b.code || a.peer.clock_id != b.peer.clock_id || a.peer.net_port != b.peer.net_port ||
      a.socket != b.socket || a.length != b.length ||
      std::strncmp(a.peer.address, b.peer.address, sizeof a.peer.address) != 0) {
    return false;
  }
  UploadBuffer ma, mb;
  MaskPayload(a, ma);
  MaskPayload(b, mb);
  return std::memcmp(ma.data(), mb.data(), static_cast<size_t>(std::max(a.length, 0))) == 0;
}

bool SamePeer(const TConnectParams& a, const TConnectParams& b) {
  return a.net_port == b.net_port && std::memcmp(a.address, b.address, sizeof a.address) == 0;
}

// The 17-byte zero-terminated copy of a text a callback receives.
SerialText Text17(const char* text, size_t max) {
  SerialText out{};
  const size_t n = strnlen(text, std::min(max, out.size() - 1));
  std::memcpy(out.data(), text, n);
  return out;
}

bool Empty(const FormatText& text) { return text[0] == '\0'; }

// A card-number text as a whole number: decimal digits only, within 64 bits.
bool CardNumberValue(const char (&text)[20], uint64_t& value) {
  const size_t n = strnlen(text, sizeof text);
  if (n == 0) return false;
  value = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// The text fields of a name-list entry that list format codes 0x90 to 0xEF copy, by high nibble.
const uint8_t* EntryTextField(const TNameListEntry& entry, uint8_t code, size_t& field_size) {
  switch (code & 0xF0) {
    case 0x90: field_size = sizeof entry.emp_no; return reinterpret_cast<const uint8_t*>(entry.emp_no);
    case 0xA0: field_size = sizeof entry.emp_name; return reinterpret_cast<const uint8_t*>(entry.emp_name);
    case 0xB0: field_size = sizeof entry.CustomInfo1; return reinterpret_cast<const uint8_t*>(entry.CustomInfo1);
    case 0xC0: field_size = sizeof entry.CustomInfo2; return reinterpret_cast<const uint8_t*>(entry.CustomInfo2);
    case 0xD0: field_size = sizeof entry.CustomInfo3; return reinterpret_cast<const uint8_t*>(entry.CustomInfo3);
    case 0xE0: field_size = sizeof entry.CustomInfo4; return reinterpret_cast<const uint8_t*>(entry.CustomInfo4);
    default: return nullptr;
  }
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ---- settings ----

AdmissionRules AdmissionSettings() {
  AdmissionRules rules;
  const int64_t cap = platform::SettingInt("Upload", "RegistryCap", kDefaultRegistryCap);
  rules.registry_cap = cap > 0 ? static_cast<size_t>(cap) : static_cast<size_t>(kDefaultRegistryCap);
  const int64_t limit = platform::SettingInt("Upload", "QueueLimit", kDefaultQueueLimit);
  rules.queue_limit = limit > 0 ? static_cast<size_t>(limit) : static_cast<size_t>(kDefaultQueueLimit);
  const std::string list = platform::SettingText("Upload", "AllowedSerials", "");
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(", ;", start);
    if (end == std::string::npos) end = list.size();
    if (end > start) rules.allowed.push_back(Lower(list.substr(start, end - start)));
    start = end + 1;
  }
  return rules;
}

// ---- list downloads ----

void ListDownloadRequest::Finish(int32_t result) {
  {
    std::lock_guard lock(mu_);
    if (result_ != -1) return;
    result_ = result;
  }
  cv_.notify_all();
}

int32_t ListDownloadRequest::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  if (!cv_.wait_for(lock, timeout, [&] { return result_ != -1; })) result_ = kListNotAcknowledged;
  return result_;
}

bool BuildListRecord(ByteView format, const TNameListEntry& entry, UploadBuffer& out) {
  out.fill(0);
  size_t pos = 0;
  for (const uint8_t code : format) {
    if (code == 0) break;
    size_t width = 0;
    if (code == 0x10) {
      width = 3;
      if (pos + width > out.size()) return false;
      if (entry.listtype == 0) {
        out[pos] = 0x0E;
      } else if (entry.listtype >= 1 && entry.listtype <= 3) {
        out[pos] = 0x0D;
      } else {
        return false;  // allow-charge and second-kind entries are not an allowed card
      }
    } else if ((code >= 0x82 && code <= 0x85) || code == 0x88) {
      width = code - 0x80u;
      uint64_t value = 0;
      if (pos + width > out.size() || !CardNumberValue(entry.cardno, value)) return false;
      for (size_t i = 0; i < width; ++i) out[pos + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
    } else if (code >= 0x90 && code <= 0xEF) {
      width = (code & 0x0Fu) + 1;
      size_t field_size = 0;
      const uint8_t* field = EntryTextField(entry, code, field_size);
      if (field == nullptr || pos + width > out.size()) return false;
      std::memcpy(out.data() + pos, field, std::min(width, field_size));
    } else {
      return false;  // no device sends such a code
    }
    pos += width;
  }
  return true;
}

bool BuildListRecords(ByteView format, int32_t size, const TNameListEntry* entries, int32_t count, Bytes& out) {
  if (entries == nullptr || count < 1 || count > QV_NAME_LIST_ENTRIES_PER_BLOCK || size < 1 || size > 0xFF) return false;
  const size_t total = static_cast<size_t>(count) * static_cast<size_t>(size);
  // The 0x05C4 frame: count and size bytes, the records, the widest address and the frame bytes.
  if (2 + total + kMaxAddressWidth + kFrameOverhead > kUploadBufferSize) return false;
  out.assign(total, 0);
  UploadBuffer record;
  for (int32_t i = 0; i < count; ++i) {
    if (!BuildListRecord(format, entries[i], record)) return false;
    std::memcpy(out.data() + static_cast<size_t>(i) * static_cast<size_t>(size), record.data(), static_cast<size_t>(size));
  }
  return true;
}

// ---- registry ----

uint8_t TDeviceManageClass::PeerBucket(const TConnectParams& peer) {
  uint8_t key[6] = {};
  // The dotted text's four numbers; every lookup of a received frame comes here.
  size_t part = 0;
  unsigned value = 0;
  for (size_t i = 0; i < sizeof peer.address && peer.address[i] != '\0' && part < 4; ++i) {
    const char c = peer.address[i];
    if (c == '.') {
      key[part++] = static_cast<uint8_t>(value);
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
  }
  if (part < 4) key[part] = static_cast<uint8_t>(value);
  key[4] = static_cast<uint8_t>(peer.net_port);
  key[5] = static_cast<uint8_t>(peer.net_port >> 8);
  return Verify::CRC8(key, sizeof key);
}

uint8_t TDeviceManageClass::SerialBucket(const SerialText& serial) { return Verify::CRC8(serial.data(), serial.size()); }

TDeviceRealState* TDeviceManageClass::FindByPeer(const TConnectParams& peer) {
  Bucket& b = by_peer_[PeerBucket(peer)];
  std::lock_guard lock(b.mu);
  for (TDeviceRealState* s : b.states) {
    if (SamePeer(s->peer, peer)) return s;
  }
  return nullptr;
}

TDeviceRealState* TDeviceManageClass::FindBySerial(const SerialText& serial) {
  Bucket& b = by_serial_[SerialBucket(serial)];
  std::lock_guard lock(b.mu);
  for (TDeviceRealState* s : b.states) {
    if (s->serial == serial) return s;
  }
  return nullptr;
}

void TDeviceManageClass::AddByPeer(TDeviceRealState* state) {
  Bucket& b = by_peer_[PeerBucket(state->peer)];
  std::lock_guard lock(b.mu);
  b.states.push_back(state);
}

void TDeviceManageClass::AddBySerial(TDeviceRealState* state) {
  Bucket& b = by_serial_[SerialBucket(state->serial)];
  std::lock_guard lock(b.mu);
  b.states.push_back(state);
}

void TDeviceManageClass::RemoveFromPeerIndex(const SerialText& serial) {
  for (Bucket& b : by_peer_) {
    std::lock_guard lock(b.mu);
    std::erase_if(b.states, [&](const TDeviceRealState* s) { return s->serial == serial; });
  }
}

// ---- the manager ----

TServerManager::TServerManager(ManagerTiming timing, AdmissionRules rules)
    : timing_(timing), rules_(std::move(rules)) {
  allowed_.insert(rules_.allowed.begin(), rules_.allowed.end());
  last_scan_ = UploadClock::now();
  std::lock_guard lock(queue_mu_);  // the thread reads its id after this
  thread_ = std::thread([this] { Run(); });
  thread_id_ = thread_.get_id();
}

TServerManager::~TServerManager() {
  Stop();
  // The exports never free a manager on its own thread (they keep one stopped from a callback
  // until a later call); a thread cannot join itself.
  if (thread_.joinable()) thread_.detach();
}

int32_t TServerManager::Enqueue(std::unique_ptr<TUpLoadQueueItem> item) {
  const uint64_t key = DuplicateHash(*item);
  std::lock_guard lock(queue_mu_);
  if (stopping_) return kDuplicate;
  if (queue_.size() >= rules_.queue_limit) {
    counters_.queue_full.fetch_add(1, std::memory_order_relaxed);
    return kDuplicate;
  }
  const auto [first, last] = duplicates_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    TUpLoadQueueItem& queued = *it->second;
    if (!SameFrame(queued, *item)) continue;
    // The queued copy answers with the newest sequence.
    const size_t n = static_cast<size_t>(item->length);
    if (n >= 4 && n <= 1023) {
      queued.payload[1] = item->payload[1];
      queued.payload[n - 2] = item->payload[n - 2];
      queued.payload[n - 1] = item->payload[n - 1];
    }
    counters_.duplicates_merged.fetch_add(1, std::memory_order_relaxed);
    return kDuplicate;
  }
  duplicates_.emplace(key, item.get());
  queue_.push_back(std::move(item));
  if (queue_.size() > counters_.queue_depth_max.load(std::memory_order_relaxed)) {
    counters_.queue_depth_max.store(queue_.size(), std::memory_order_relaxed);
  }
  queue_cv_.notify_one();
  return kQueued;
}

std::unique_ptr<TUpLoadQueueItem> TServerManager::NewItem() {
  std::unique_ptr<TUpLoadQueueItem> item;
  {
    std::lock_guard lock(queue_mu_);
    if (spare_.empty()) return std::make_unique<TUpLoadQueueItem>();
    item = std::move(spare_.back());
    spare_.pop_back();
  }
  *item = TUpLoadQueueItem{};
  return item;
}

void TServerManager::Append(std::unique_ptr<TUpLoadQueueItem> item) {
  {
    std::lock_guard lock(queue_mu_);
    if (queue_.size() >= rules_.queue_limit) {
      counters_.queue_full.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  Post(std::move(item));
}

void TServerManager::Post(std::unique_ptr<TUpLoadQueueItem> item) {
  std::shared_ptr<ListDownloadRequest> refused;
  {
    std::lock_guard lock(queue_mu_);
    if (stopping_) {
      refused = std::move(item->download);
    } else {
      queue_.push_back(std::move(item));
      if (queue_.size() > counters_.queue_depth_max.load(std::memory_order_relaxed)) {
        counters_.queue_depth_max.store(queue_.size(), std::memory_order_relaxed);
      }
    }
  }
  if (refused) refused->Finish(kListNotAcknowledged);
  queue_cv_.notify_one();
}

void TServerManager::Post(int32_t code, const TDeviceRealState& device, ByteView payload) {
  auto item = std::make_unique<TUpLoadQueueItem>();
  item->code = code;
  item->peer = device.peer;
  item->serial = device.serial;
  std::copy(payload.begin(), payload.end(), item->payload.begin());
  item->length = static_cast<int32_t>(payload.size());
  Post(std::move(item));
}

void TServerManager::DropDuplicateIndex(const TUpLoadQueueItem& item) {
  if (item.code != kReceivedFrame || item.socket != 0) return;
  const auto [first, last] = duplicates_.equal_range(DuplicateHash(item));
  for (auto it = first; it != last; ++it) {
    if (it->second == &item) {
      duplicates_.erase(it);
      return;
    }
  }
}

void TServerManager::Run() {
  { std::lock_guard lock(queue_mu_); }
  std::unique_ptr<TUpLoadQueueItem> item;
  for (;;) {
    {
      std::unique_lock lock(queue_mu_);
      if (item) {
        if (spare_.size() < kSpareItems && !item->download) spare_.push_back(std::move(item));
        item.reset();
      }
      queue_cv_.wait_until(lock, last_scan_ + timing_.scan_interval, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) break;
      if (!queue_.empty()) {
        item = std::move(queue_.front());
        queue_.pop_front();
        DropDuplicateIndex(*item);
      }
    }
    if (item) {
      try {
        Dispatch(*item);
      } catch (const std::exception& e) {
        WriteUploadLog(std::string(kDispatchErrorLog) + e.what());
      } catch (...) {
        WriteUploadLog(kDispatchErrorLog);
      }
      if (item->download) item->download->Finish(kListBadRequest);  // not taken by a device
    }
    if (stop_asked_) break;
    ScanDevices(UploadClock::now());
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
  {
    std::lock_guard lock(queue_mu_);
    stopping_ = true;
  }
  queue_cv_.notify_all();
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
  std::deque<std::unique_ptr<TUpLoadQueueItem>> left;
  {
    std::lock_guard lock(queue_mu_);
    left.swap(queue_);
    duplicates_.clear();
  }
  for (auto& item : left) {
    if (item->download) item->download->Finish(kListNotAcknowledged);
  }
  std::lock_guard lock(devices_mu_);
  for (auto& d : devices_) {
    if (d->pending_download) d->pending_download->Finish(kListNotAcknowledged);
    d->pending_download.reset();
  }
}

int32_t TServerManager::StartUdp(int32_t port) {
  std::lock_guard lock(listeners_mu_);
  if (udp_) return 0;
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

size_t TServerManager::device_count() const {
  std::lock_guard lock(devices_mu_);
  return devices_.size();
}

uint64_t TServerManager::Rejected(FrameReject reason) const {
  uint64_t n = coder_.rejects().Get(reason);
  std::lock_guard lock(listeners_mu_);
  if (udp_) n += udp_->rejects().Get(reason);
  if (tcp_) n += tcp_->rejects().Get(reason);
  return n;
}

int32_t TServerManager::DownLoadListCard(const char* serial, const TNameListEntry* entries, int32_t count) {
  // The manager thread is the one that would take the acknowledgement.
  if (OnManagerThread()) return kListNotAcknowledged;
  if (serial == nullptr || entries == nullptr || count < 1 || count > QV_NAME_LIST_ENTRIES_PER_BLOCK) {
    return kListBadRequest;
  }
  auto request = std::make_shared<ListDownloadRequest>();
  request->serial = Text17(serial, kSerialTextSize - 1);
  std::memcpy(request->entries.data(), entries, sizeof(TNameListEntry) * static_cast<size_t>(count));
  request->count = count;
  auto item = std::make_unique<TUpLoadQueueItem>();
  item->code = kPostListDownload;
  item->serial = request->serial;
  item->download = request;
  Post(std::move(item));
  return request->Wait(timing_.list_ack_wait);
}

// ---- dispatch (manager thread) ----

void TServerManager::Dispatch(TUpLoadQueueItem& item) {
  int32_t sequence = 0;
  const bool from_device = item.code == kReceivedFrame;
  if (from_device) {
    UploadFrame frame;
    int32_t decoded = kRejected;
    try {
      coder_.SetPeer(item.peer);
      decoded = coder_.Decode(ByteView(item.payload.data(), static_cast<size_t>(item.length)), frame);
    } catch (const std::exception& e) {
      WriteUploadLog(std::string(kDecodeErrorLog) + e.what());
    }
    if (decoded != kDecoded) {
      counters_.frames_undecodable.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    counters_.frames_dispatched.fetch_add(1, std::memory_order_relaxed);
    item.peer.clock_id = frame.address;
    item.code = frame.command;
    item.payload = frame.data;
    item.length = frame.data_length;
    sequence = frame.sequence;
  }
  const ByteView payload(item.payload.data(), static_cast<size_t>(std::clamp<int32_t>(item.length, 0, kUploadBufferSize)));

  if (item.code == kCmdLogin) {
    HandleLogin(item, sequence);
    return;
  }
  // The device is looked up now, after every login queued before this item was handled.
  TDeviceRealState* device =
      item.serial[0] != '\0' ? registry_.FindBySerial(item.serial) : registry_.FindByPeer(item.peer);
  if (device != nullptr && from_device) device->last_activity = UploadClock::now();

  switch (item.code) {
    case kCmdClock:
    case kCmdDateTime:
      HandleHeartbeat(item, device, sequence);
      break;
    case kCmdRecordFormat:
      if (device) coder_.DecodeRecordFormat(payload, device->record_size, device->record_format);
      break;
    case kCmdListFormat:
      if (device) coder_.DecodeListFormat(payload, device->list_record_size, device->list_format);
      break;
    case kCmdRecordUpload:
      HandleRecords(item, device, sequence);
      break;
    case kCmdListDownload:
      if (device && device->pending_download && device->pending_sequence == sequence && !payload.empty() &&
          payload[0] == 0) {
        device->pending_download->Finish(kListAcknowledged);
        device->pending_download.reset();
        device->pending_sequence = -1;
      }
      break;
    case kPostRecordFormatRequest:
      if (device) {
        coder_.SetPeer(device->peer);
        coder_.SetSequence(NextRequestSequence(*device));
        SendBuilt(*device, coder_.BuildRecordFormatRequest(frame_));
      }
      break;
    case kPostListFormatRequest:
      if (device) {
        coder_.SetPeer(device->peer);
        coder_.SetSequence(NextRequestSequence(*device));
        SendBuilt(*device, coder_.BuildListFormatRequest(frame_));
      }
      break;
    case kPostTimeSet:
      if (device) {
        coder_.SetPeer(device->peer);
        coder_.SetSequence(NextRequestSequence(*device));
        SendBuilt(*device, coder_.BuildTimeSet(LocalDateTimeNow(), frame_));
      }
      break;
    case kPostLoginReply:
      if (device && payload.size() >= 3) {
        coder_.SetPeer(device->peer);
        coder_.SetSequence(payload[2]);
        SendBuilt(*device, coder_.BuildLoginReply(static_cast<uint16_t>(payload[0] << 8 | payload[1]), frame_));
      }
      break;
    case kPostDateTimeReply:
      if (device && !payload.empty()) {
        coder_.SetPeer(device->peer);
        coder_.SetSequence(payload[0]);
        SendBuilt(*device, coder_.BuildDateTimeReply(1, LocalDateTimeNow(), frame_));
      }
      break;
    case kPostListDownload:
      HandleListDownload(item, device);
      break;
    default:
      break;
  }
}

bool TServerManager::Admitted(const SerialText& serial) {
  return allowed_.empty() || allowed_.count(std::string(SerialView(serial))) != 0;
}

void TServerManager::Refuse(const char* why, const SerialText& serial, std::atomic<uint64_t>& counter) {
  const uint64_t n = counter.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n <= kRefusalsLoggedOneByOne || n % kRefusalLogStride == 0) {
    WriteUploadLog(std::string("upload login refused (") + why + "): " + std::string(SerialView(serial)) +
                   ", refusals so far " + std::to_string(n));
  }
}

void TServerManager::HandleLogin(const TUpLoadQueueItem& item, int32_t sequence) {
  int32_t number = 0;
  SerialText serial{};
  coder_.DecodeLogin(ByteView(item.payload.data(), static_cast<size_t>(item.length)), number, serial);
  const auto now = UploadClock::now();
  TDeviceRealState* device = registry_.FindBySerial(serial);
  if (device == nullptr) {
    if (!Admitted(serial)) return Refuse("serial not allowed", serial, counters_.refused_by_allow_list);
    if (device_count() >= rules_.registry_cap) return Refuse("registry full", serial, counters_.refused_by_cap);
    auto created = std::make_unique<TDeviceRealState>();
    device = created.get();
    device->serial = serial;
    device->peer = item.peer;
    {
      std::lock_guard lock(devices_mu_);
      devices_.push_back(std::move(created));
    }
    registry_.AddByPeer(device);
    registry_.AddBySerial(device);
  } else {
    device->peer = item.peer;
    registry_.RemoveFromPeerIndex(serial);
    registry_.AddByPeer(device);
  }
  counters_.logins.fetch_add(1, std::memory_order_relaxed);
  if (item.peer.link_kind == kUploadPeerTcp) {
    std::lock_guard lock(listeners_mu_);
    if (tcp_) tcp_->BindSerial(item.socket, serial);
  }
  device->device_number = number;
  device->state = kStateLoggedIn;
  device->last_activity = now;
  device->time_set_posted = false;
  device->last_sequence = sequence;
  device->record_format.fill(0);
  device->list_format.fill(0);
  device->record_size = 0;
  device->list_record_size = 0;

  int32_t reply = kDefaultLoginReply;
  if (const auto proc = login_proc_.load()) {
    const SerialText serial_copy = serial;
    const SerialText address = Text17(item.peer.address, sizeof item.peer.address);
    CallHost(kLoginCallbackErrorLog,
             [&] { proc(number, serial_copy.data(), address.data(), item.peer.net_port, &reply); });
  }
  if (reply > kMaxLoginReply) reply = kDefaultLoginReply;
  if (reply < 0) return;
  // The reply carries the login's own sequence: a later upload may change the device's last one.
  const uint8_t data[3] = {static_cast<uint8_t>(reply >> 8), static_cast<uint8_t>(reply),
                           static_cast<uint8_t>(sequence)};
  Post(kPostLoginReply, *device, data);
}

void TServerManager::SendUnknownDevice(const TConnectParams& peer) {
  counters_.unknown_device_replies.fetch_add(1, std::memory_order_relaxed);
  coder_.SetPeer(peer);
  const size_t n = coder_.BuildUnknownDevice(1, frame_);
  SendToPeer(peer, ByteView(frame_.data(), n));
}

void TServerManager::HandleHeartbeat(const TUpLoadQueueItem& item, TDeviceRealState* device, int32_t sequence) {
  if (device == nullptr) return SendUnknownDevice(item.peer);
  device->state = kStateOnline;
  device->last_activity = UploadClock::now();
  if (Empty(device->record_format)) {
    Post(kPostRecordFormatRequest, *device, {});
  } else if (Empty(device->list_format)) {
    Post(kPostListFormatRequest, *device, {});
  }
  const uint8_t data[1] = {static_cast<uint8_t>(sequence)};
  Post(kPostDateTimeReply, *device, data);
}

void TServerManager::HandleRecords(const TUpLoadQueueItem& item, TDeviceRealState* device, int32_t sequence) {
  if (device == nullptr) return SendUnknownDevice(item.peer);
  device->last_sequence = sequence;
  device->last_activity = UploadClock::now();
  RecordUpload upload;
  if (coder_.DecodeRecordUpload(ByteView(item.payload.data(), static_cast<size_t>(item.length)), upload) != kDecoded) {
    counters_.uploads_refused.fetch_add(1, std::memory_order_relaxed);
    return;  // out of bounds: neither passed on nor acknowledged
  }
  if (device->record_size == 0 || upload.size != device->record_size) {
    counters_.uploads_refused.fetch_add(1, std::memory_order_relaxed);
    Post(kPostRecordFormatRequest, *device, {});
    return;
  }
  device->state = kStateOnline;
  coder_.DecodeRecords(item.peer.clock_id, FormatBytes(device->record_format), upload.size, upload.count,
                       upload.records, block_);
  device->records_received += upload.count;

  uint8_t acknowledge = 0;
  if (const auto proc = data_proc_.load()) {
    const SerialText serial = device->serial;
    counters_.records_delivered.fetch_add(static_cast<uint64_t>(upload.count), std::memory_order_relaxed);
    CallHost(kDataCallbackErrorLog,
             [&] { proc(device->device_number, serial.data(), upload.packet, upload.count, &block_, &acknowledge); });
  }
  if (stop_asked_ || acknowledge == 0) return;
  coder_.SetPeer(device->peer);
  coder_.SetSequence(device->last_sequence);
  SendBuilt(*device, coder_.BuildRecordAck(static_cast<uint8_t>(upload.packet), static_cast<uint8_t>(upload.count), 0, frame_));
}

void TServerManager::HandleListDownload(TUpLoadQueueItem& item, TDeviceRealState* device) {
  const auto request = std::move(item.download);
  if (!request) return;
  if (device == nullptr) return request->Finish(kListBadRequest);
  if (Empty(device->list_format)) {
    Post(kPostListFormatRequest, *device, {});
    return request->Finish(kListBadRequest);
  }
  Bytes records;
  if (!BuildListRecords(FormatBytes(device->list_format), device->list_record_size, request->entries.data(),
                        request->count, records)) {
    return request->Finish(kListBadRequest);
  }
  // A download still waiting for this device gives way to the newer one.
  if (device->pending_download) device->pending_download->Finish(kListNotAcknowledged);
  // Armed before the frame leaves, so even an instant acknowledgement finds it.
  device->pending_sequence = NextRequestSequence(*device);
  device->pending_download = request;
  coder_.SetPeer(device->peer);
  coder_.SetSequence(device->pending_sequence);
  SendBuilt(*device, coder_.BuildListDownload(static_cast<uint8_t>(request->count),
                                              static_cast<uint8_t>(device->list_record_size), records, frame_));
}

void TServerManager::SendBuilt(TDeviceRealState& device, size_t length) {
  if (length == 0) return;
  SendToPeer(device.peer, ByteView(frame_.data(), length));
}

int32_t TServerManager::SendToPeer(const TConnectParams& peer, ByteView frame) {
  std::lock_guard lock(listeners_mu_);
  if (peer.link_kind == kUploadPeerUdp) return udp_ ? udp_->SendTo(peer.address, peer.net_port, frame) : -1;
  if (peer.link_kind == kUploadPeerTcp) return tcp_ ? tcp_->SendTo(peer.address, peer.net_port, frame) : -1;
  return -1;
}

int32_t TServerManager::NextRequestSequence(TDeviceRealState& device) {
  device.request_counter = device.request_counter >= 15 ? 0 : device.request_counter + 1;
  return device.request_counter;
}

void TServerManager::ScanDevices(UploadClock::time_point now) {
  if (now - last_scan_ < timing_.scan_interval) return;
  const auto proc = state_proc_.load();
  std::lock_guard lock(devices_mu_);
  for (auto& d : devices_) {
    if (now - d->last_activity > timing_.offline_after) {
      d->state = kStateOffline;
      d->last_activity = now;
    } else if (!d->time_set_posted) {
      Post(kPostTimeSet, *d, {});
      d->time_set_posted = true;
    }
    if (proc != nullptr && !stop_asked_) {
      const SerialText serial = d->serial;
      CallHost(kStateCallbackErrorLog, [&] { proc(d->device_number, serial.data(), d->state, d->records_received); });
    }
  }
  last_scan_ = now;
}

}  // namespace qv::upload
