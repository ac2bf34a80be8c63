// The manager's queue: received frames and the manager's own posts in order, the index of the
// UDP frames in it for the duplicate test, and the pool of items that keeps their memory warm.
// Socket threads hand items in batches (one lock and one wake-up per batch); the manager thread
// takes them in batches and gives them back when they are handled. A UDP frame stays in the
// duplicate index until then, so a copy that arrives while the original is handled is dropped.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "uploadserver/upload_types.h"

namespace qv::upload {

// What the manager counted, readable from any thread.
struct ManagerCounters {
  std::atomic<uint64_t> frames_dispatched{0};
  std::atomic<uint64_t> duplicates_merged{0};      // UDP copies answered by the queued item
  std::atomic<uint64_t> frames_undecodable{0};     // rejected by the coder at dispatch
  std::atomic<uint64_t> logins{0};
  std::atomic<uint64_t> refused_by_cap{0};
  std::atomic<uint64_t> refused_by_allow_list{0};
  std::atomic<uint64_t> evicted_silent{0};          // logged in, sent nothing, dropped for a new serial
  std::atomic<uint64_t> unknown_device_replies{0};  // 0x0A40 sent
  std::atomic<uint64_t> records_delivered{0};       // records handed to the data callback
  std::atomic<uint64_t> uploads_refused{0};         // size mismatch or out of bounds
  std::atomic<uint64_t> queue_depth_max{0};
  std::atomic<uint64_t> queue_full{0};              // received frames dropped at the queue limit
};

class FrameQueue {
 public:
  FrameQueue(size_t limit, ManagerCounters& counters);
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  // UDP frames: queued unless an equal one (same peer, command and payload but for sequence
  // and CRC) is waiting or being handled. A waiting one takes over the copy's sequence and CRC
  // and answers with them; kDuplicate then, and for a full queue or a stopped one.
  int32_t Enqueue(ItemPtr item);
  // Enqueue for items[0..used); the queued ones' slots are refilled from the pool (or left
  // empty), the others keep their item for reuse.
  void EnqueueBatch(std::vector<ItemPtr>& items, size_t used);
  // TCP frames: every copy; false when the queue is full or stopped (the item is dropped).
  bool Append(ItemPtr item);
  // The manager's own items: queued whatever the depth. Returns the item when stopped.
  ItemPtr Post(ItemPtr item);

  // Fills the pool to `items` (at most what it keeps), allocated outside the lock.
  void Warm(size_t items);
  // When a burst has drawn the pool below half of what Warm asked for, adds a batch of items
  // (allocated outside the lock). The UDP receive thread calls it when its socket is empty.
  void Restock();

  // A cleared item from the pool (or a new one).
  ItemPtr NewItem();
  // Fills every empty slot with a cleared item, under one lock.
  void TakeItems(std::vector<ItemPtr>& items);

  // Manager thread: waits until items wait, the queue stops, or `deadline`; then moves up to
  // `max` items into `batch` (marked in hand). false once stopped.
  bool TakeBatch(std::vector<ItemPtr>& batch, size_t max, std::chrono::steady_clock::time_point deadline);
  // Manager thread: the batch is handled; its items leave the duplicate index and go back to
  // the pool. `batch` is empty afterwards.
  void Finish(std::vector<ItemPtr>& batch);

  // Refuses everything from now on and wakes the manager; returns what was still queued.
  std::deque<ItemPtr> Stop();

 private:
  bool FullLocked() const { return queue_.size() >= limit_; }
  void PushLocked(ItemPtr item);
  int32_t EnqueueLocked(ItemPtr& item);
  void RecycleLocked(ItemPtr& item);
  // Adds new items until the pool holds `target` (at most kSpareItems).
  void Fill(size_t target);

  const size_t limit_;
  ManagerCounters& counters_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<ItemPtr> queue_;
  std::unordered_multimap<uint64_t, TUpLoadQueueItem*> index_;
  std::vector<ItemPtr> spare_;
  std::atomic<size_t> reserve_{0};      // what Warm asked for
  std::atomic<size_t> spare_count_{0};  // spare_.size(), written under mu_
  bool stopping_ = false;
};

}  // namespace qv::upload
