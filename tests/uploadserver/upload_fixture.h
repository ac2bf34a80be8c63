// Shared pieces of the upload server tests: a queue that records what the listeners post (the
// server manager's stand-in), counts of the process's threads and descriptors, and settings
// that bind the listeners to 127.0.0.1 with the logs in a folder of the test's own.
#pragma once
#include <dirent.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings.h"
#include "uploadserver/upload_types.h"

namespace qv::upload::testing {

class RecordingQueue : public UploadQueue {
 public:
  int32_t Enqueue(std::unique_ptr<TUpLoadQueueItem> item) override { return Add(std::move(item), true); }
  void Append(std::unique_ptr<TUpLoadQueueItem> item) override { Add(std::move(item), false); }

  // The next posts throw this text instead of queuing (the listener logs it).
  void ThrowNext(std::string text) {
    std::lock_guard lock(mu_);
    throw_text_ = std::move(text);
  }
  // Waits until at least `n` items are recorded.
  bool WaitForCount(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [&] { return items_.size() >= n; });
  }
  size_t size() {
    std::lock_guard lock(mu_);
    return items_.size();
  }
  // Copies of the recorded items (and whether each came through Enqueue).
  std::vector<TUpLoadQueueItem> items() {
    std::lock_guard lock(mu_);
    std::vector<TUpLoadQueueItem> out;
    for (const auto& i : items_) out.push_back(*i);
    return out;
  }
  std::vector<bool> enqueued() {
    std::lock_guard lock(mu_);
    return via_enqueue_;
  }
  // Takes the oldest item, waiting for one up to `timeout`; null when none came.
  std::unique_ptr<TUpLoadQueueItem> Take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, timeout, [&] { return taken_ < items_.size(); })) return nullptr;
    return std::make_unique<TUpLoadQueueItem>(*items_[taken_++]);
  }

 private:
  int32_t Add(std::unique_ptr<TUpLoadQueueItem> item, bool via_enqueue) {
    std::lock_guard lock(mu_);
    if (!throw_text_.empty()) {
      const std::string text = throw_text_;
      throw_text_.clear();
      throw std::runtime_error(text);
    }
    items_.push_back(std::move(item));
    via_enqueue_.push_back(via_enqueue);
    cv_.notify_all();
    return kQueued;
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<TUpLoadQueueItem>> items_;
  std::vector<bool> via_enqueue_;
  size_t taken_ = 0;
  std::string throw_text_;
};

inline size_t CountEntries(const char* folder) {
  size_t n = 0;
  if (DIR* d = ::opendir(folder)) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') ++n;
    }
    ::closedir(d);
  }
  return n;
}
inline size_t ThreadCount() { return CountEntries("/proc/self/task"); }
// The thread count before a test starts threads of its own. One thread is run first: some
// runtimes (ThreadSanitizer) start a helper thread of their own at the first thread creation.
inline size_t BaselineThreadCount() {
  std::thread([] {}).join();
  return ThreadCount();
}
// Open descriptors (the count includes the one the listing itself holds).
inline size_t DescriptorCount() { return CountEntries("/proc/self/fd"); }

// Polls `done` until it holds or the time-out passes.
inline bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Settings for a test: listeners on 127.0.0.1, logs in a fresh folder.
class LoopbackSettings {
 public:
  LoopbackSettings() {
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_upload_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "qvsuite.ini") << "[Upload]\nBindAddress=127.0.0.1\n[Paths]\nLogDir=" << dir_.string() << "\n";
    platform::SetSettingsDirOverride(dir_);
  }
  ~LoopbackSettings() {
    platform::SetSettingsDirOverride({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string ErrorLog() const {
    std::ifstream in(dir_ / "DLL_Error.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  static inline int counter_ = 0;
  std::filesystem::path dir_;
};

}  // namespace qv::upload::testing
