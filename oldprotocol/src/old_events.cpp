/*
 * Passes events to one handler: a call from the thread that created the object runs it at once,
 * while other threads queue their events until Pump is called. Send waits for the handler's
 * answer, Post does not. mutex_ guards the queues and closed_, and changed_ wakes both sides. The
 * error sink at the end is a separate global pointer.
 */
#include "oldprotocol/old_events.h"

#include <atomic>

#include "old_errors.h"

namespace qv {

OldEventWindow::OldEventWindow(Handler handler) : handler_(std::move(handler)), owner_(std::this_thread::get_id()) {}

OldEventWindow::~OldEventWindow() { Close(); }

intptr_t OldEventWindow::Dispatch(OldAsyncEvent& event) {
  // Set here, on the final copy, because an address taken before the event was copied could point
  // at another buffer.
  if (!event.data.empty()) event.wparam = reinterpret_cast<uintptr_t>(event.data.data());
  return handler_ ? handler_(event) : 0;
}

intptr_t OldEventWindow::Send(const OldAsyncEvent& event) {
  if (std::this_thread::get_id() == owner_) {
    OldAsyncEvent copy = event;
    return Dispatch(copy);
  }
  Pending pending{event, true};
  std::unique_lock lock(mutex_);
  if (closed_) return 0;
  // The queue holds a pointer to this function's local, so Send must not return while the entry is
  // queued or being handled.
  sent_.push_back(&pending);
  changed_.notify_all();
  // Once the owner has taken the event it will answer, closed or not: wait for that.
  changed_.wait(lock, [&] { return pending.done || (closed_ && !pending.taken); });
  if (!pending.done) {
    std::erase(sent_, &pending);
    return 0;
  }
  return pending.result;
}

bool OldEventWindow::Post(OldAsyncEvent event) {
  if (std::this_thread::get_id() == owner_) {
    Dispatch(event);
    return true;
  }
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  posted_.push_back(std::move(event));
  changed_.notify_all();
  return true;
}

size_t OldEventWindow::Pump() {
  size_t handled = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!sent_.empty()) {
      Pending* p = sent_.front();
      sent_.pop_front();
      p->taken = true;
      // The handler runs unlocked, so it and other threads can queue events meanwhile.
      lock.unlock();
      intptr_t r = Dispatch(p->event);
      lock.lock();
      p->result = r;
      p->done = true;
      changed_.notify_all();
    } else if (!posted_.empty()) {
      OldAsyncEvent e = std::move(posted_.front());
      posted_.pop_front();
      lock.unlock();
      Dispatch(e);
      lock.lock();
    } else {
      return handled;
    }
    ++handled;
  }
}

size_t OldEventWindow::WaitAndPump(std::chrono::milliseconds timeout) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return closed_ || !sent_.empty() || !posted_.empty(); });
  }
  return Pump();
}

size_t OldEventWindow::Queued() {
  std::lock_guard lock(mutex_);
  return sent_.size() + posted_.size();
}

// Queued posts are dropped; senders whose event was not yet taken wake and return 0.
void OldEventWindow::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  posted_.clear();
  changed_.notify_all();
}

namespace {
std::atomic<IOldErrorSink*> g_error_sink{nullptr};
}  // namespace

void ShowOldMessage(const std::string& caption, const std::string& text) {
  if (IOldErrorSink* sink = g_error_sink.load(std::memory_order_acquire)) sink->ShowMessage(caption, text);
}

void SoundOldBeep(uint32_t frequency_hz, uint32_t duration_ms) {
  if (IOldErrorSink* sink = g_error_sink.load(std::memory_order_acquire)) sink->Beep(frequency_hz, duration_ms);
}

}  // namespace qv

QV_API(qv::IOldErrorSink*) SetOldErrorSink(qv::IOldErrorSink* sink) {
  // Returns the previous sink, so a caller can put it back; null turns messages and beeps off.
  return qv::g_error_sink.exchange(sink, std::memory_order_acq_rel);
}
