// Whole-memory record downloads ("CA9"): the request and its header, the download thread that
// reads Hamming-coded blocks of up to 400 records, and the calling thread that hands each
// decoded record to the host's callback (or sends it as event 7 of the slot).
//
// The two threads share one hand-over under one mutex: the count of records waiting for the
// caller, the pacing value, the records done, the buffer, and the flags that end the thread.
// The thread publishes a block only when the caller has taken the previous one; every wait of
// either side also ends when the other side is done, so a stop never leaves a thread behind.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "old_protocol.h"
#include "oldprotocol/download_codec.h"
#include "oldprotocol/old_timing.h"
#include "oldprotocol/sd_page_codec.h"
#include "platform/log.h"
#include "platform/raw_link.h"
#include "platform/settings.h"
#include "platform/thread_priority.h"
#include "feature_probes.h"
#include "common/hex.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kEventRecord = 7;
constexpr int kHeaderAttempts = 3;
constexpr int kWaitAttempts = 3;
constexpr int32_t kInputWaitMs = 10000;      // one wait for record or trailer bytes
constexpr int32_t kCallerBlockWaitMs = 120000;
constexpr int32_t kPerRecordEstimateMs = 40;
constexpr int32_t kLongDownloadEstimateMs = 15000;
constexpr int32_t kReadSliceMs = 100;

using DownloadKind = RecordDownloadKind;

struct DownloadPlan {
  DownloadKind kind = DownloadKind::kClock;
  int slot = 0;
  uint32_t address = 0;
  int32_t count = 0;
  int32_t estimate_ms = 0;
  int width = 1;
  int32_t sub_kind = 0;
  bool serial = false;
  old::DownloadLayout layout;

  size_t HandoverSize() const {
    if (kind != DownloadKind::kPages) return sizeof(TOldDownloadRecord);
    return sub_kind == 4 ? sizeof(TOldSDRecord4) : sizeof(TOldSDRecord);
  }
};

// What the download thread and the calling thread share; every field under `mu`.
struct Handover {
  std::mutex mu;
  std::condition_variable changed;
  bool signalled = false;  // a block was published (or the thread ended) since the caller looked
  bool ended = false;
  bool stop = false;   // the caller is done with the download
  bool abort = false;  // the caller refused a record
  int32_t waiting = 0;
  int32_t pacing_ms = 0;
  int32_t done = 0;
  int32_t result = 0;
  Bytes buffer;
};

std::string HexText(ByteView bytes) {
  std::string text;
  for (uint8_t b : bytes) AppendHex2(text, b);
  return text;
}

void LogBadRecord(uint32_t address, ByteView record) {
  // "Error: <machine number>[address],<record hex>", the two characters in GBK.
  old::WriteErrorRecord("Error: \xBB\xFA\xBA\xC5[" + Hex2(static_cast<uint8_t>(address)) + "]," + HexText(record));
}

class DownloadThread {
 public:
  DownloadThread(OldQVProtocol& driver, OldHandle handle, const DownloadPlan& plan, Handover& h)
      : d_(driver), handle_(handle), plan_(plan), h_(h) {}

  void Run() {
    platform::ScopedThreadPriority priority(platform::ThreadPriority::kTimeCritical);
    const int32_t result = Transfer();
    std::lock_guard lock(h_.mu);
    if (h_.result == 0) h_.result = result;
    if (h_.abort) h_.result = old::kDownloadStopped;
    h_.ended = true;
    h_.signalled = true;  // the caller wakes whatever the count done
    h_.changed.notify_all();
  }

 private:
  bool StopAsked() {
    std::lock_guard lock(h_.mu);
    return h_.stop || h_.abort;
  }

  // Reads exactly `out.size()` bytes: up to three waits of 10 s each. False when they did not
  // all come, or the caller ended the download.
  bool ReadExact(MutableByteView out) {
    size_t got = 0;
    for (int attempt = 0; attempt < kWaitAttempts && got < out.size(); ++attempt) {
      const auto deadline = Clock::now() + OldDeviceWait(kInputWaitMs);
      while (got < out.size()) {
        if (StopAsked()) return false;
        int32_t n = 0;
        d_.ReadBytes(handle_, out.data() + got, static_cast<int32_t>(out.size() - got), &n, kReadSliceMs);
        got += static_cast<size_t>(std::max(n, 0));
        if (Clock::now() >= deadline) break;
      }
    }
    return got == out.size();
  }

  bool Write(const Bytes& bytes) {
    return d_.WriteEcho(handle_, reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  }

  // Decodes one record into its hand-over slot; a record that fails its check is logged. The
  // page decoder's answer for a page record (0 when it decoded), else 0.
  int32_t DecodeInto(ByteView record, size_t index, uint8_t* slot, int32_t ordinal) {
    switch (plan_.kind) {
      case DownloadKind::kClock:
      case DownloadKind::kDining: {
        TOldDownloadRecord r;
        if (plan_.kind == DownloadKind::kClock)
          old::DecodeClockDownload(record, plan_.layout, r);
        else
          old::DecodeDiningDownload(record, plan_.layout, r);
        r.TotalCount = plan_.count;
        r.Ordinal = ordinal;
        if (r.CheckFailed) LogBadRecord(plan_.address, record);
        std::memcpy(slot, &r, sizeof r);
        return 0;
      }
      case DownloadKind::kPages: {
        const std::string hex = HexText(record);
        const int32_t format = plan_.layout.record_format;
        const auto total = plan_.count;
        const auto at = static_cast<int32_t>(index);
        int32_t answer = 0;
        if (plan_.sub_kind == 4) {
          TOldSDRecord4 r;
          answer = old::DecodeSDPage4(hex, format, total, at, r);
          std::memcpy(slot, &r, sizeof r);
        } else {
          TOldSDRecord r;
          answer = old::DecodeSDPage(hex, format, plan_.sub_kind, total, at, r);
          std::memcpy(slot, &r, sizeof r);
        }
        // Its bytes stay in the error log; the block it came in is never handed over.
        if (answer != old::kPageDecoded) LogBadRecord(plan_.address, record);
        return answer;
      }
    }
    return 0;
  }

  int32_t Transfer() {
    const Bytes acknowledge = old::DownloadAcknowledge(plan_.address, plan_.width);
    const Bytes refuse = old::DownloadRefuse(plan_.address, plan_.width);
    const size_t wire_size = static_cast<size_t>(plan_.layout.record_format);
    const size_t record_size = old::DownloadRecordBytes(plan_.layout.record_format);
    const size_t slot_size = plan_.HandoverSize();
    if (record_size == 0) return old::kDownloadRecordMissing;
    Bytes wire(wire_size);
    Bytes record(record_size);
    Bytes block(old::kDownloadBlockRecords * slot_size);
    int32_t done = 0;
    while (done < plan_.count && !StopAsked()) {
      const auto started = Clock::now();
      const size_t in_block = std::min<size_t>(old::kDownloadBlockRecords, static_cast<size_t>(plan_.count - done));
      int32_t failure = 0;
      int32_t page_answer = 0;  // the first page record of the block that did not decode
      uint16_t sum = 0;
      for (size_t i = 0; i < in_block; ++i) {
        if (!ReadExact(wire)) return StopAsked() ? 0 : old::kDownloadRecordMissing;
        uint8_t* slot = block.data() + i * slot_size;
        if (!old::DecodeHammingBytes(wire, record)) {
          failure = old::kDownloadUndecodablePair;
          std::memset(slot, 0, slot_size);
          LogBadRecord(plan_.address, wire);
          continue;
        }
        sum = old::BlockSum(record, sum);
        const int32_t answer = DecodeInto(record, i, slot, done + static_cast<int32_t>(i) + 1);
        if (page_answer == 0) page_answer = answer;
      }
      uint8_t trailer_wire[old::kDownloadTrailerSize];
      if (!ReadExact(trailer_wire)) return StopAsked() ? 0 : old::kDownloadNoTrailer;
      const auto trailer = old::DecodeBlockTrailer(trailer_wire);
      if (failure == 0 && !trailer) failure = old::kDownloadUndecodablePair;
      if (failure == 0 && *trailer != sum) failure = old::kDownloadBlockSum;
      // A page record that failed its check (241) or could not be read (255) ends the download
      // with that answer, the block refused: no cleared record is handed over as collected.
      if (failure == 0) failure = page_answer;
      if (failure != 0) {
        if (plan_.serial) d_.PurgeLink(handle_, false);
        if (!StopAsked()) Write(refuse);
        return failure;
      }
      if (StopAsked()) break;
      if (!Write(acknowledge)) return old::kDownloadBlockAcknowledgeFailed;
      done += static_cast<int32_t>(in_block);
      const auto block_ms = std::chrono::duration_cast<milliseconds>(Clock::now() - started).count();
      const int32_t pacing = old::DownloadPacing(block_ms, plan_.count - done);
      std::unique_lock lock(h_.mu);
      h_.changed.wait(lock, [&] { return h_.waiting == 0 || h_.stop || h_.abort; });
      if (h_.stop || h_.abort) break;
      std::memcpy(h_.buffer.data(), block.data(), in_block * slot_size);
      h_.pacing_ms = pacing;
      h_.done = done;
      h_.waiting = static_cast<int32_t>(in_block);
      h_.signalled = true;
      h_.changed.notify_all();
    }
    return 0;
  }

  OldQVProtocol& d_;
  OldHandle handle_;
  const DownloadPlan plan_;
  Handover& h_;
};

// The calling thread's side: starts the thread, hands every published record over, and always
// ends and joins the thread. The records delivered, or the first negative code.
int32_t RunDownload(OldQVProtocol& driver, OldHandle handle, const DownloadPlan& plan, void* user,
                    OldRecordCallback on_record, OldStartCallback on_start) {
  platform::ScopedThreadPriority priority(platform::ThreadPriority::kHighest);
  const size_t slot_size = plan.HandoverSize();
  Handover h;
  h.buffer.resize(old::kDownloadBlockRecords * slot_size);
  DownloadThread body(driver, handle, plan, h);
  std::thread thread([&body] { body.Run(); });
  std::this_thread::yield();
  if (on_start != nullptr) on_start(user, plan.estimate_ms);

  Bytes taken(h.buffer.size());
  int32_t result = 0;
  bool refused = false;
  while (result < plan.count && !refused) {
    int32_t count = 0;
    int32_t pacing = 0;
    {
      std::unique_lock lock(h.mu);
      if (!h.changed.wait_for(lock, OldDeviceWait(kCallerBlockWaitMs), [&] { return h.signalled || h.ended; })) {
        result = old::kDownloadCallerTimedOut;
        break;
      }
      h.signalled = false;
      // A published block was acknowledged to the device: it is handed over even when the
      // thread failed after it. Nothing waiting: the thread has ended.
      if (h.waiting == 0) break;
      count = h.waiting;
      pacing = h.pacing_ms;
      std::memcpy(taken.data(), h.buffer.data(), static_cast<size_t>(count) * slot_size);
      h.waiting = 0;
      h.changed.notify_all();
    }
    for (int32_t i = 0; i < count; ++i) {
      const auto noted = Clock::now();
      if (pacing != 0) {
        std::lock_guard lock(h.mu);
        if (h.signalled) --pacing;  // the next block is already waiting
      }
      const uint8_t* record = taken.data() + static_cast<size_t>(i) * slot_size;
      bool accepted = on_record != nullptr
                          ? on_record(user, record)
                          : driver.Notify(plan.slot, kEventRecord, reinterpret_cast<uintptr_t>(record), true) != 0;
      if (plan.kind != DownloadKind::kPages && reinterpret_cast<const TOldDownloadRecord*>(record)->CheckFailed)
        accepted = false;
      if (!accepted) {
        std::lock_guard lock(h.mu);
        h.abort = true;
        h.changed.notify_all();
        result = old::kDownloadStopped;
        refused = true;
        break;
      }
      std::this_thread::sleep_until(noted + milliseconds(pacing));
    }
    if (!refused) result += count;
  }

  {
    std::lock_guard lock(h.mu);
    h.stop = true;
    h.changed.notify_all();
  }
  thread.join();
  if (h.result != 0) return h.result;
  return result;
}

}  // namespace

void old::WriteErrorRecord(std::string_view text) {
  const std::string stamp = platform::Timestamp();
  const std::filesystem::path file =
      platform::DataDir() / "Documents" / ("ErrorRecord" + stamp.substr(0, 10) + ".txt");
  platform::AppendLine(file, stamp + " :  " + std::string(text));
}

bool OldQVProtocol::PurgeLink(OldHandle handle, bool both_ways) {
  link_input_.DropKept();
  uint32_t flags = platform::kPurgeRxClear | platform::kPurgeRxAbort;
  if (both_ways) flags |= platform::kPurgeTxClear | platform::kPurgeTxAbort;
  return platform::PurgeLink(handle, flags);
}

// The "CA9" request and its header, then the thread download of the announced records.
static int32_t DownloadAll(OldQVProtocol& d, OldHandle handle, DownloadKind kind, void* user,
                           OldRecordCallback on_record, OldStartCallback on_start) {
  const int slot = d.FindSessionSlot(handle);
  if (d.IsCommandSupported(handle, old::kRecordDownload) == 0) {
    d.Fail(slot, kOldNotSupported);
    return old::kDownloadNotSupported;
  }
  if (!d.IsValidHandle(handle)) return old::kDownloadRequestFailed;
  d.UseSlot(handle);
  const bool serial = d.IsSerialConnection();
  if (serial && !d.PurgeLink(handle, true)) return old::kDownloadPurgeFailed;

  DownloadPlan plan;
  plan.kind = kind;
  plan.slot = slot;
  plan.width = d.address_width() == 2 ? 2 : 1;
  plan.serial = serial;
  const size_t header_size = old::DownloadHeaderSize(plan.width);
  old::DownloadHeader header;
  for (int attempt = 0;; ++attempt) {
    if (!d.WriteCommand(handle, AsBytes(std::string_view("CA9")))) return old::kDownloadRequestFailed;
    uint8_t bytes[8] = {};
    int32_t got = 0;
    d.ReadBytes(handle, bytes, static_cast<int32_t>(header_size), &got, OldReplyTimeoutMs());
    header = old::CheckDownloadHeader(ByteView(bytes, static_cast<size_t>(std::max(got, 0))), plan.width);
    if (header.verdict == old::HeaderVerdict::kNotSupported) return old::kDownloadNotSupported;
    if (header.verdict == old::HeaderVerdict::kShort) return old::kDownloadNoHeader;
    if (header.verdict == old::HeaderVerdict::kAccepted) break;
    const int32_t rejection =
        header.verdict == old::HeaderVerdict::kBadXor ? old::kDownloadHeaderXor : old::kDownloadBadHeaderMarker;
    if (header.verdict == old::HeaderVerdict::kBadXor) d.Fail(slot, kOldCheckFailed);
    const Bytes refuse = old::DownloadRefuse(header.address, plan.width);
    if (!d.WriteRaw(handle, refuse)) return rejection;
    // A header the device keeps getting wrong ends the download: its count cannot be trusted.
    if (attempt + 1 == kHeaderAttempts) return rejection;
  }
  if (!d.WriteRaw(handle, old::DownloadAcknowledge(header.address, plan.width))) return old::kDownloadAcknowledgeFailed;
  const auto count = static_cast<int32_t>(header.count);
  if (count == 0) return 0;
  plan.address = header.address;
  plan.count = count;
  plan.estimate_ms = count >= static_cast<int32_t>(old::kDownloadBlockRecords) ? kLongDownloadEstimateMs
                                                                              : count * kPerRecordEstimateMs;
  const int32_t result = d.RunRecordDownload(handle, kind, plan.address, count, plan.estimate_ms,
                                             user, on_record, on_start);
  // Only what came in is dropped: the last acknowledge or refusal must still reach the device.
  if (serial) d.PurgeLink(handle, false);
  if (result > 0 && result != count) return old::kDownloadCountMismatch;
  return result;
}

int32_t OldQVProtocol::DownloadAllRecords(OldHandle handle, RecordDownloadKind kind, void* user,
                                          OldRecordCallback on_record, OldStartCallback on_start) {
  return DownloadAll(*this, handle, kind, user, on_record, on_start);
}

int32_t OldQVProtocol::RunRecordDownload(OldHandle handle, RecordDownloadKind kind, uint32_t address, int32_t count,
                                         int32_t estimate_ms, void* user, OldRecordCallback on_record,
                                         OldStartCallback on_start) {
  DownloadPlan plan;
  plan.kind = kind;
  plan.slot = FindSessionSlot(handle);
  plan.address = address;
  plan.count = count;
  plan.estimate_ms = estimate_ms;
  plan.width = address_width_ == 2 ? 2 : 1;
  plan.serial = IsSerialConnection();
  const TOldSessionSlot& s = Slot(plan.slot);
  plan.sub_kind = s.sub_kind;
  plan.layout.record_format = record_format_;
  plan.layout.slot = CardIdentity(plan.slot);
  plan.layout.compact_card_models = plan.kind == DownloadKind::kClock && record_format_ == 32 &&
                                     GetClockSupports(handle, old::kModelsK08K09K69);
  if (count <= 0) return 0;
  return RunDownload(*this, handle, plan, user, on_record, on_start);
}

int32_t OldQVProtocol::ReadAllRecord(OldHandle handle, void* user, OldRecordCallback on_record,
                                     OldStartCallback on_start) {
  if (sub_kind_pages_) return DownloadAll(*this, handle, DownloadKind::kPages, user, on_record, on_start);
  if (!version_digit_flag_) return DownloadAll(*this, handle, DownloadKind::kClock, user, on_record, on_start);
  record_format_ = 64;
  return DownloadAll(*this, handle, DownloadKind::kDining, user, on_record, on_start);
}

int32_t OldQVProtocol::SDReadAllRecord(OldHandle handle, void* user, OldRecordCallback on_record,
                                       OldStartCallback on_start) {
  return DownloadAll(*this, handle, DownloadKind::kPages, user, on_record, on_start);
}

int32_t OldQVProtocol::SDReadAllRecordEx(OldHandle handle, void* user, OldRecordCallback on_record,
                                         OldStartCallback on_start, int32_t address, int32_t count,
                                         int32_t estimate_ms) {
  if (!IsValidHandle(handle)) return old::kDownloadRequestFailed;
  UseSlot(handle);
  return RunRecordDownload(handle, DownloadKind::kPages, static_cast<uint32_t>(address), count,
                           estimate_ms, user, on_record, on_start);
}

}  // namespace qv
