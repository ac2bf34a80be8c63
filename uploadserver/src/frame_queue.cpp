// The manager's queue: order, the duplicate index of UDP frames, and the item pool. See
// frame_queue.h for who calls what.
#include "uploadserver/frame_queue.h"

#include <algorithm>
#include <cstring>

namespace qv::upload {
namespace {

// The pool (items of about 2.2 KiB, 36 MiB at most). Warm() fills it before the first datagram,
// so a burst of that many is taken without an allocation while the kernel queue fills; during a
// longer burst the receive thread restocks it in batches whenever its socket is empty. Finished
// items go back to it up to kSpareItems, the rest are freed.
constexpr size_t kSpareItems = 16384;
constexpr size_t kRestockBatch = 256;

// Whether payload byte i takes part in the duplicate test: byte 1 (sequence) and the last two
// (CRC) do not, for payloads of 4 to 1023 bytes.
bool Masked(size_t i, size_t n) { return n >= 4 && n <= 1023 && (i == 1 || i + 2 >= n); }

size_t LengthOf(const TUpLoadQueueItem& item) {
  return static_cast<size_t>(std::clamp<int32_t>(item.length, 0, static_cast<int32_t>(kUploadBufferSize)));
}

uint64_t Fnv1a(const void* data, size_t n, uint64_t h) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

// Eight bytes a step: the index only needs equal frames to hash alike (SameFrame decides).
uint64_t MixWords(const uint8_t* p, size_t n, uint64_t h) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  return Fnv1a(p + i, n - i, h);
}

uint64_t DuplicateHash(const TUpLoadQueueItem& item) {
  uint64_t h = 0xCBF29CE484222325ull;
  h = Fnv1a(&item.code, sizeof item.code, h);
  h = Fnv1a(&item.peer.clock_id, sizeof item.peer.clock_id, h);
  h = Fnv1a(item.peer.address, strnlen(item.peer.address, sizeof item.peer.address), h);
  h = Fnv1a(&item.peer.net_port, sizeof item.peer.net_port, h);
  h = Fnv1a(&item.socket, sizeof item.socket, h);
  const size_t n = LengthOf(item);
  const uint8_t* p = item.payload.data();
  if (!Masked(1, n)) return MixWords(p, n, h);
  // Byte 1 and the last two do not take part.
  h = Fnv1a(p, 1, h);
  return MixWords(p + 2, n - 4, h);
}

bool SameFrame(const TUpLoadQueueItem& a, const TUpLoadQueueItem& b) {
  if (a.code != b.code || a.peer.clock_id != b.peer.clock_id || a.peer.net_port != b.peer.net_port ||
      a.socket != b.socket || a.length != b.length ||
      std::strncmp(a.peer.address, b.peer.address, sizeof a.peer.address) != 0) {
    return false;
  }
  const size_t n = LengthOf(a);
  for (size_t i = 0; i < n; ++i) {
    if (!Masked(i, n) && a.payload[i] != b.payload[i]) return false;
  }
  return true;
}

}  // namespace

FrameQueue::FrameQueue(size_t limit, ManagerCounters& counters) : limit_(limit), counters_(counters) {
  // Buckets for a deep queue up front: no rehash while a burst is being queued.
  index_.reserve(std::min<size_t>(limit_, 1 << 16));
  spare_.reserve(kSpareItems);
}

void FrameQueue::PushLocked(ItemPtr item) {
  queue_.push_back(std::move(item));
  if (queue_.size() > counters_.queue_depth_max.load(std::memory_order_relaxed)) {
    counters_.queue_depth_max.store(queue_.size(), std::memory_order_relaxed);
  }
}

void FrameQueue::RecycleLocked(ItemPtr& item) {
  if (!item) return;
  if (spare_.size() < kSpareItems) {
    item->Reset();
    spare_.push_back(std::move(item));
    spare_count_.store(spare_.size(), std::memory_order_relaxed);
  }
}

// `item` holds its key; on kQueued it has been moved into the queue.
int32_t FrameQueue::EnqueueLocked(ItemPtr& item) {
  if (stopping_) return kDuplicate;
  if (FullLocked()) {
    counters_.queue_full.fetch_add(1, std::memory_order_relaxed);
    return kDuplicate;
  }
  const auto [first, last] = index_.equal_range(item->duplicate_key);
  for (auto it = first; it != last; ++it) {
    TUpLoadQueueItem& queued = *it->second;
    if (!SameFrame(queued, *item)) continue;
    // A waiting copy answers with the newest sequence; one being handled answers as it is.
    const size_t n = LengthOf(*item);
    if (!queued.in_hand && Masked(1, n)) {
      queued.payload[1] = item->payload[1];
      queued.payload[n - 2] = item->payload[n - 2];
      queued.payload[n - 1] = item->payload[n - 1];
    }
    counters_.duplicates_merged.fetch_add(1, std::memory_order_relaxed);
    return kDuplicate;
  }
  item->indexed = true;
  index_.emplace(item->duplicate_key, item.get());
  PushLocked(std::move(item));
  return kQueued;
}

int32_t FrameQueue::Enqueue(ItemPtr item) {
  item->duplicate_key = DuplicateHash(*item);
  int32_t result;
  {
    std::lock_guard lock(mu_);
    result = EnqueueLocked(item);
    if (result != kQueued) RecycleLocked(item);
  }
  if (result == kQueued) cv_.notify_one();
  return result;
}

void FrameQueue::EnqueueBatch(std::vector<ItemPtr>& items, size_t used) {
  used = std::min(used, items.size());
  for (size_t i = 0; i < used; ++i) items[i]->duplicate_key = DuplicateHash(*items[i]);
  bool queued = false;
  {
    std::lock_guard lock(mu_);
    for (size_t i = 0; i < used; ++i) {
      if (EnqueueLocked(items[i]) != kQueued) continue;  // the slot keeps its item
      queued = true;
      if (!spare_.empty()) {
        items[i] = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    spare_count_.store(spare_.size(), std::memory_order_relaxed);
  }
  if (queued) cv_.notify_one();
}

bool FrameQueue::Append(ItemPtr item) {
  {
    std::lock_guard lock(mu_);
    if (stopping_) return false;
    if (FullLocked()) {
      counters_.queue_full.fetch_add(1, std::memory_order_relaxed);
      RecycleLocked(item);
      return false;
    }
    PushLocked(std::move(item));
  }
  cv_.notify_one();
  return true;
}

ItemPtr FrameQueue::Post(ItemPtr item) {
  {
    std::lock_guard lock(mu_);
    if (stopping_) return item;
    PushLocked(std::move(item));
  }
  cv_.notify_one();
  return nullptr;
}

void FrameQueue::Warm(size_t items) {
  const size_t target = std::min(items, kSpareItems);
  {
    std::lock_guard lock(mu_);
    reserve_.store(std::max(reserve_.load(), target));
  }
  Fill(target);
}

void FrameQueue::Restock() {
  // Mostly the pool is well stocked: known without the lock.
  if (spare_count_.load(std::memory_order_relaxed) >= reserve_.load(std::memory_order_relaxed) / 2) return;
  size_t target;
  {
    std::lock_guard lock(mu_);
    if (spare_.size() >= reserve_.load() / 2) return;
    target = spare_.size() + kRestockBatch;
  }
  Fill(target);
}

void FrameQueue::Fill(size_t target) {
  size_t have;
  {
    std::lock_guard lock(mu_);
    have = spare_.size();
  }
  if (have >= target) return;
  // Allocated (and their pages touched) outside the lock: the manager thread goes on meanwhile.
  std::vector<ItemPtr> fresh;
  fresh.reserve(target - have);
  for (size_t i = have; i < target; ++i) fresh.push_back(std::make_unique<TUpLoadQueueItem>());
  std::lock_guard lock(mu_);
  for (auto& item : fresh) {
    if (spare_.size() >= kSpareItems) break;
    spare_.push_back(std::move(item));
  }
  spare_count_.store(spare_.size(), std::memory_order_relaxed);
}

ItemPtr FrameQueue::NewItem() {
  {
    std::lock_guard lock(mu_);
    if (!spare_.empty()) {
      ItemPtr item = std::move(spare_.back());
      spare_.pop_back();
      spare_count_.store(spare_.size(), std::memory_order_relaxed);
      return item;
    }
  }
  return std::make_unique<TUpLoadQueueItem>();
}

void FrameQueue::TakeItems(std::vector<ItemPtr>& items) {
  // EnqueueBatch refills what it queued: mostly there is nothing to take, and no lock then.
  if (std::all_of(items.begin(), items.end(), [](const ItemPtr& item) { return item != nullptr; })) return;
  {
    std::lock_guard lock(mu_);
    for (auto& item : items) {
      if (item || spare_.empty()) continue;
      item = std::move(spare_.back());
      spare_.pop_back();
    }
    spare_count_.store(spare_.size(), std::memory_order_relaxed);
  }
  for (auto& item : items) {
    if (!item) item = std::make_unique<TUpLoadQueueItem>();
  }
}

bool FrameQueue::TakeBatch(std::vector<ItemPtr>& batch, size_t max, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mu_);
  cv_.wait_until(lock, deadline, [&] { return stopping_ || !queue_.empty(); });
  if (stopping_) return false;
  while (!queue_.empty() && batch.size() < max) {
    queue_.front()->in_hand = true;
    batch.push_back(std::move(queue_.front()));
    queue_.pop_front();
  }
  return true;
}

void FrameQueue::Finish(std::vector<ItemPtr>& batch) {
  {
    std::lock_guard lock(mu_);
    for (auto& item : batch) {
      if (item->indexed) {
        const auto [first, last] = index_.equal_range(item->duplicate_key);
        for (auto it = first; it != last; ++it) {
          if (it->second == item.get()) {
            index_.erase(it);
            break;
          }
        }
      }
      if (!item->download) RecycleLocked(item);
    }
  }
  batch.clear();  // what the pool did not take is freed outside the lock
}

std::deque<ItemPtr> FrameQueue::Stop() {
  std::deque<ItemPtr> left;
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    left.swap(queue_);
    index_.clear();
  }
  cv_.notify_all();
  return left;
}

}  // namespace qv::upload
