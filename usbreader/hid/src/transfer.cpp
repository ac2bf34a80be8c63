// The receive thread and the send and receive steps of a transfer.
#include <algorithm>
#include <string>

#include "reader_link.h"
#include "common/export_texts.h"

namespace qv::usb {
namespace {

constexpr Millis kAckWait{100};  // the device acknowledges a frame within this
constexpr int kReceiveRounds = 11;  // a reply with a bad sum is asked for again up to this often

}  // namespace

TransferObject::TransferObject(ReaderLink& link)
    : link_(link), thread_([this](std::stop_token stop) { ReceiveLoop(std::move(stop)); }) {
  // The first frame's acknowledge is awaited only 100 ms: have the thread reading before then.
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return running_; });
}

TransferObject::~TransferObject() {
  thread_.request_stop();  // the stop callback in ReceiveLoop wakes a read in progress
  if (thread_.joinable()) thread_.join();
}

void TransferObject::ReceiveLoop(std::stop_token stop) {
  {
    std::lock_guard lock(mu_);
    running_ = true;
  }
  cv_.notify_all();
  uint64_t generation = 0;
  bool last_failed = false;
  Report buffer{};
  while (!stop.stop_requested()) {
    auto device = link_.WaitForDevice(stop, generation, last_failed);
    if (!device) return;
    last_failed = false;
    std::stop_callback wake(stop, [&device] { device->CancelRead(); });
    buffer.fill(0);
    size_t got = 0;
    switch (device->ReadReport(buffer, got)) {
      case platform::HidDevice::IoStatus::kDone: {
        std::lock_guard lock(mu_);
        last_read_count_ = got;
        store_.Store(ByteView(buffer.data(), got));
        cv_.notify_all();
        break;
      }
      case platform::HidDevice::IoStatus::kFailed:
      case platform::HidDevice::IoStatus::kGone: {
        // Reading again at once would spin on a dead device: wait until another one is opened.
        std::lock_guard lock(mu_);
        last_error_ = device->last_error();
        last_failed = true;
        break;
      }
      case platform::HidDevice::IoStatus::kCancelled:  // device changed or stopping: look again
      case platform::HidDevice::IoStatus::kTimedOut:
        break;
    }
  }
}

void TransferObject::Reset() {
  std::lock_guard lock(mu_);
  store_.count = 0;
  store_.final_flag = false;
}

void TransferObject::ClearParts() {
  std::lock_guard lock(mu_);
  store_.count = 0;
}

bool TransferObject::WriteReport(const Report& r, Millis write_wait) {
  auto device = link_.Device();
  // A write that did not complete in time is a failure, like one that could not be started.
  return device && device->WriteReport(r, write_wait) == platform::HidDevice::IoStatus::kDone;
}

bool TransferObject::WriteReports(ByteView frame, Millis write_wait) {
  for (const Report& r : CutFrame(frame, kFrameReportId))
    if (!WriteReport(r, write_wait)) return false;
  return true;
}

bool TransferObject::SendFrame(ByteView frame, const TransferTimes& t) {
  if (!WriteReports(frame, t.write)) return false;
  std::unique_lock lock(mu_);
  if (!cv_.wait_for(lock, kAckWait, [&] { return store_.final_flag; })) return false;
  if (store_.final[1] == kAccepted) return true;
  store_.final_flag = false;
  return false;
}

bool TransferObject::SendBlock(ByteView block_frame, const TransferTimes& t) {
  return WriteReports(block_frame, t.write);
}

bool TransferObject::WaitForParts(Millis wait, std::vector<Report>& parts) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::unique_lock lock(mu_);
  if (!cv_.wait_until(lock, deadline, [&] { return store_.count > 0; })) return false;
  const uint16_t length = AnnouncedLength(store_.parts[0]);
  if (length > 0 && length <= kMaxReplyLength) {
    const size_t need = PartsFor(length);
    cv_.wait_until(lock, deadline, [&] { return store_.count >= need; });
  }
  parts.assign(store_.parts.begin(), store_.parts.begin() + static_cast<std::ptrdiff_t>(store_.count));
  return !parts.empty();
}

bool TransferObject::Receive(Mode mode, Bytes& reply, const TransferTimes& t) {
  for (int round = 0; round < kReceiveRounds; ++round) {
    std::vector<Report> parts;
    if (!WaitForParts(t.reply, parts)) {
      if (mode == Mode::kFrame) WriteReport(RefuseReport("DataCount is zero dataCount=0"), t.write);
      return false;
    }
    uint16_t length = 0;
    Bytes joined;
    switch (JoinReply(parts, length, joined)) {
      case ReplyStatus::kOk:
        if (WriteReport(AcceptReport(), t.write)) {
          reply = std::move(joined);
          return true;
        }
        continue;  // the acknowledge did not go out: the device sends again
      case ReplyStatus::kBadSum:
      case ReplyStatus::kIncomplete:  // parts missing after the wait: ask for the reply again
        ClearParts();
        WriteReport(mode == Mode::kFrame ? RefuseReport("data checksum is error,datalen=" + DecimalText(length))
                                         : BareRefuseReport(),
                    t.write);
        continue;
      case ReplyStatus::kNoParts:
      case ReplyStatus::kBadLength:
        return false;
    }
  }
  return false;
}

bool TransferObject::ReceiveFrame(Bytes& reply, const TransferTimes& t) { return Receive(Mode::kFrame, reply, t); }

bool TransferObject::ReceiveBlock(Bytes& reply, const TransferTimes& t) { return Receive(Mode::kBlock, reply, t); }

}  // namespace qv::usb
