// The reader link and its transfer state (private to the reader library).
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "common/bytes.h"
#include "platform/hid.h"
#include "hid/report_codec.h"
#include "hid/usb_link.h"

namespace qv::usb {

using Millis = std::chrono::milliseconds;

// The waits of one transfer: reports are written within `write`, replies awaited within `reply`.
struct TransferTimes {
  Millis write;
  Millis reply;
};
// The caller's time-out for both, the reply wait shortened by the test-only divisor.
TransferTimes TimesFor(uint32_t timeout_ms);

class TransferObject;

class ReaderLink {
 public:
  ReaderLink();
  ~ReaderLink();
  ReaderLink(const ReaderLink&) = delete;
  ReaderLink& operator=(const ReaderLink&) = delete;

  // One caller at a time: transfers, opens, closes and enumerations hold this for their length.
  std::unique_lock<std::mutex> LockCalls() { return std::unique_lock(calls_); }

  // The following expect the calls lock to be held.
  bool Open(const std::string& path);
  void Close();
  TransferObject& Transfer();  // made on first use; its receive thread starts with it
  void FreeTransfer();         // stops and joins the receive thread

  int32_t Handle() const;
  std::shared_ptr<platform::HidDevice> Device() const;

  // For the receive thread: the open device, waiting while none is open or while the open one
  // is the one that failed (`generation` names the device last handed out). nullptr once stop
  // is requested.
  std::shared_ptr<platform::HidDevice> WaitForDevice(std::stop_token stop, uint64_t& generation, bool last_failed);

 private:
  std::mutex calls_;
  mutable std::mutex mu_;  // device_ and generation_
  std::condition_variable_any changed_;
  std::shared_ptr<platform::HidDevice> device_;
  uint64_t generation_ = 0;
  std::unique_ptr<TransferObject> transfer_;  // under calls_
};

// The receive thread and what it collects for one link, and the send and receive steps of a
// transfer built on it.
class TransferObject {
 public:
  explicit TransferObject(ReaderLink& link);
  ~TransferObject();

  // Clears the acknowledge flag and the part count.
  void Reset();
  // Writes every report of `frame`, then waits 100 ms for the device's acknowledge.
  bool SendFrame(ByteView frame, const TransferTimes& t);
  // Collects, checks and acknowledges the reply (up to 11 rounds).
  bool ReceiveFrame(Bytes& reply, const TransferTimes& t);
  // Writes every report of a command block's frame; no acknowledge is awaited.
  bool SendBlock(ByteView block_frame, const TransferTimes& t);
  // As ReceiveFrame, answering a bad sum with a bare refusal and not answering silence.
  bool ReceiveBlock(Bytes& reply, const TransferTimes& t);

 private:
  enum class Mode { kFrame, kBlock };
  bool Receive(Mode mode, Bytes& reply, const TransferTimes& t);
  bool WriteReports(ByteView frame, Millis write_wait);
  bool WriteReport(const Report& r, Millis write_wait);
  // Copies the stored parts once the first part's length says they are all there, or when the
  // wait ends; false when no part came at all.
  bool WaitForParts(Millis wait, std::vector<Report>& parts);
  void ClearParts();
  void ReceiveLoop(std::stop_token stop);

  ReaderLink& link_;
  std::mutex mu_;
  std::condition_variable cv_;
  PartStore store_;
  int last_error_ = 0;        // of the last failed read
  size_t last_read_count_ = 0;
  bool running_ = false;      // the receive thread has started
  std::jthread thread_;       // last: starts once the state above exists
};

}  // namespace qv::usb
