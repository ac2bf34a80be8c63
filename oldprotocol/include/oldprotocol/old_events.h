// How the old-protocol driver tells its host about link events, and how it reports what it
// would otherwise put in a message box or sound as a beep.
//
// A host registers an event sink per link slot and event (QVAsyncSelect) with a message number.
// The driver delivers an event either by sending it (the driver waits for the sink's result)
// or by posting it (the driver goes on at once; the sink gets its own copy of the event and of
// any record it refers to). OldEventWindow is a ready sink that behaves like a window owned by
// one thread: its handler always runs on that thread, sent events before posted ones, each
// group in arrival order.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/abi.h"

namespace qv {

struct OldAsyncEvent {
  uint32_t message = 0;
  uintptr_t wparam = 0;  // a value, or (when `data` is not empty) the address of `data`'s bytes
  intptr_t lparam = 0;   // the event number
  std::vector<uint8_t> data;  // the record the event refers to, copied for a posted event
};

class IOldEventSink {
 public:
  // Delivers the event and waits for its handling; returns the handler's result.
  virtual intptr_t Send(const OldAsyncEvent& event) = 0;
  // Hands the event over without waiting for another thread. True when it was accepted.
  virtual bool Post(OldAsyncEvent event) = 0;

 protected:
  ~IOldEventSink() = default;
};

// An event sink owned by the thread that creates it.
// - Send from the owner thread runs the handler at once; from another thread it queues the
//   event and waits until the owner pumps it (or the window closes: result 0).
// - Post from the owner thread runs the handler at once (the event is still the sink's own
//   copy); from another thread it queues the copy and returns.
class OldEventWindow final : public IOldEventSink {
 public:
  using Handler = std::function<intptr_t(const OldAsyncEvent&)>;

  explicit OldEventWindow(Handler handler);
  ~OldEventWindow();
  OldEventWindow(const OldEventWindow&) = delete;
  OldEventWindow& operator=(const OldEventWindow&) = delete;

  intptr_t Send(const OldAsyncEvent& event) override;
  bool Post(OldAsyncEvent event) override;

  // Owner thread: handles every queued event, sent ones first. Returns how many were handled.
  size_t Pump();
  // Owner thread: waits up to `timeout` for an event to arrive, then pumps.
  size_t WaitAndPump(std::chrono::milliseconds timeout);
  // Any thread: refuses further events, drops queued posts and releases waiting senders.
  void Close();
  // Any thread: how many events wait for the owner.
  size_t Queued();

 private:
  struct Pending {
    OldAsyncEvent event;
    bool sent = false;
    bool taken = false;  // the owner is handling it
    bool done = false;
    intptr_t result = 0;
  };
  intptr_t Dispatch(OldAsyncEvent& event);

  Handler handler_;
  const std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending*> sent_;
  std::deque<OldAsyncEvent> posted_;
  bool closed_ = false;
};

// What the driver would have shown in a message box or sounded; the host decides what to do.
class IOldErrorSink {
 public:
  // A message for the user (caption and text); runs on the driver's calling thread, which
  // waits for it to return.
  virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
  virtual void Beep(uint32_t frequency_hz, uint32_t duration_ms) = 0;

 protected:
  ~IOldErrorSink() = default;
};

}  // namespace qv

// Installs the library-wide error sink (null: messages and beeps are dropped) and returns the
// one installed before. The sink must outlive its installation.
QV_API(qv::IOldErrorSink*) SetOldErrorSink(qv::IOldErrorSink* sink);
