// Raw reads of the link and the queries of its queues. Serial links are read through the
// transport's raw reads; socket links byte-wise from their datagrams (see link_input.h).
#include <algorithm>
#include <cstring>
#include <thread>

#include "old_protocol.h"
#include "oldprotocol/old_timing.h"
#include "platform/io_wait.h"
#include "platform/raw_link.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int32_t kRawReadSize = 1024;         // what one raw read of the transport collects
constexpr int32_t kMaxExactRead = 25600;       // the largest exact-count read
constexpr size_t kMaxDataString = 5000;        // one read of what waits, as text

bool SingleReadSize(size_t size) { return size == 32 || size == 64 || size == 128 || size == 256; }

}  // namespace

// --- Link primitives ---

int64_t OldQVProtocol::LinkWaiting(OldHandle handle) {
  if (IsSocketConnection()) return link_input_.SocketWaiting();
  if (IsSerialConnection()) {
    platform::LinkErrorState state;
    if (!platform::ReadLinkErrors(handle, state)) return -1;
    // Bytes put back by an earlier read are no longer in the driver's queue, so both are added: 3
    // kept and 5 queued give 8.
    return static_cast<int64_t>(link_input_.Kept()) + state.in_queue;
  }
  return static_cast<int64_t>(link_input_.Kept());
}

bool OldQVProtocol::WaitInput(OldHandle handle, int timeout_ms) {
  // Kept bytes have already left the device, so waiting on the handle could run out the time with
  // data at hand.
  if (link_input_.Kept() > 0) return true;
  return platform::WaitReadable(handle, timeout_ms) == platform::WaitResult::kReady;
}

bool OldQVProtocol::ReadInto(OldHandle handle, uint8_t* buffer, size_t size, size_t* count,
                             std::chrono::milliseconds timeout) {
  *count = 0;
  if (size == 0) return false;
  if (!IsSocketConnection()) {
    // Kept bytes came in first and go out first. They end the read on their own, even when fewer
    // than size, and the transport is not touched.
    if (const size_t kept = link_input_.TakeKept(buffer, size); kept > 0) {
      *count = kept;
      return true;
    }
    if (!comm_) return false;
    uint8_t local[kRawReadSize];
    int32_t got = 0;
    int32_t error = 0;
    comm_->ReadData(local, static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)), &got, &error,
                    static_cast<int32_t>(timeout.count()));
    const size_t n = std::min(static_cast<size_t>(std::clamp(got, 0, kRawReadSize)), size);
    std::memcpy(buffer, local, n);
    // A raw read may bring more than was asked for: keep the rest for the next read.
    link_input_.Unread(ByteView(local + n, static_cast<size_t>(std::clamp(got, 0, kRawReadSize)) - n));
    *count = n;
    return n > 0;
  }
  // Socket links: collect like the transport's raw read, ending at a terminator among the last
  // three bytes, after more than three empty reads, at the time-out, or at the size.
  const auto start = Clock::now();
  size_t n = 0;
  int empty_reads = 0;
  for (;;) {
    const int64_t got = link_input_.SocketRead(buffer + n, size - n);
    if (got < 0) break;
    if (got == 0 && n > 0) ++empty_reads;
    n += static_cast<size_t>(got);
    if (n >= 2) {
      // With 8 bytes collected the search covers offsets 5 to 7; a terminator further back does
      // not end the read.
      const size_t from = n >= 3 ? n - 3 : 0;
      if (std::memchr(buffer + from, terminator_, n - from) != nullptr) break;
    }
    // Sizes 32, 64, 128 and 256 leave after the first socket read, even an empty one.
    if (empty_reads > 3 || n >= size || SingleReadSize(size)) break;
    WaitInput(handle, 1);
    if (Clock::now() - start > timeout) break;
  }
  *count = n;
  return n > 0;
}

bool OldQVProtocol::ReadOneByte(OldHandle handle, uint8_t* value) {
  if (link_input_.TakeKept(value, 1) == 1) return true;
  if (IsSocketConnection()) {
    if (link_input_.SocketWaiting() <= 0) WaitInput(handle, static_cast<int>(OldDeviceWait(OldReplyTimeoutMs()).count()));
    return link_input_.SocketRead(value, 1) == 1;
  }
  return comm_ && comm_->ReadByte(value, 1, OldReplyTimeoutMs());
}

// Drops a check byte still expected from before, so that it does not head the next reply. With
// 0x3C owed, an incoming 0x3C is discarded and an incoming 0x02 is put back; in both cases the
// debt ends. A negative value means nothing is owed.
void OldQVProtocol::TakeOwedCheck(OldHandle handle, TOldSessionSlot& slot) {
  if (slot.owed_check < 0) return;
  if (LinkWaiting(handle) <= 0) return;  // not here yet: the next reply may begin with it
  uint8_t first = 0;
  if (ReadOneByte(handle, &first) && first != static_cast<uint8_t>(slot.owed_check)) link_input_.Unread(ByteView(&first, 1));
  slot.owed_check = -1;
}

void OldQVProtocol::PurgeReceive(OldHandle handle) {
  // The kept bytes must go too, since later reads serve them before anything new from the link.
  link_input_.DropKept();
  platform::PurgeLink(handle, platform::kPurgeRxClear | platform::kPurgeRxAbort);
}

void OldQVProtocol::PurgeBothWays(OldHandle handle) {
  link_input_.DropKept();
  platform::PurgeLink(handle, platform::kPurgeRxClear | platform::kPurgeRxAbort | platform::kPurgeTxClear |
                                  platform::kPurgeTxAbort);
}

// --- Operations ---

int32_t OldQVProtocol::GetInputCount(OldHandle handle) {
  const int index = FindSessionSlot(handle);
  current_slot_ = index;
  if (!IsSerialConnection() && !IsSocketConnection()) return 0;
  const int64_t n = LinkWaiting(handle);
  // A failed query returns -1 and marks the slot, while 0 means an empty queue or a link that is
  // neither serial nor socket.
  if (n < 0) {
    slots_[static_cast<size_t>(index)].status = kOldReadFailed;
    return -1;
  }
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

int32_t OldQVProtocol::GetOutputCount(OldHandle handle) {
  const int index = FindSessionSlot(handle);
  current_slot_ = index;
  if (!IsSerialConnection() && !IsSocketConnection()) return 0;
  const int64_t n = platform::OutputWaiting(handle);
  if (n < 0) {
    slots_[static_cast<size_t>(index)].status = kOldOutputCountFailed;
    return -1;
  }
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

// Polls about once a millisecond and consumes nothing. The count is tested before the clock, so
// even a zero time-out gets one look; a failed query gives -1, which for a count of zero or more
// is just not enough yet.
bool OldQVProtocol::WaitForInput(OldHandle handle, int32_t count, int32_t timeout_ms) {
  const auto start = Clock::now();
  const auto limit = OldDeviceWait(timeout_ms);
  for (;;) {
    if (GetInputCount(handle) >= count) return true;
    if (Clock::now() - start > limit) {
      last_error_ = kOldCheckFailed;  // the raw reads' "ran out of time"
      return false;
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
}

bool OldQVProtocol::ReadText(OldHandle handle, uint8_t* buffer, int32_t size, int32_t* count, int32_t timeout_ms) {
  UseSlot(handle);
  size_t n = 0;
  const bool ok = buffer != nullptr && size > 0 &&
                  ReadInto(handle, buffer, static_cast<size_t>(size), &n, OldDeviceWait(timeout_ms));
  if (count != nullptr) *count = static_cast<int32_t>(n);
  if (!ok) last_error_ = kOldReadFailed;
  return ok;
}

bool OldQVProtocol::ReadByte(OldHandle handle, uint8_t* buffer, int32_t count) {
  UseSlot(handle);
  return buffer != nullptr && ReadOneByte(handle, buffer);
}

// Collects until exactly the wanted bytes are in or the time is up, with no terminator involved. A
// short result returns false but still reports how many bytes were stored; wanted 0 succeeds
// without reading.
bool OldQVProtocol::ReadBytes(OldHandle handle, uint8_t* buffer, int32_t wanted, int32_t* count, int32_t timeout_ms) {
  UseSlot(handle);
  if (count != nullptr) *count = 0;
  if (buffer == nullptr || wanted < 0 || wanted > kMaxExactRead) return false;
  const size_t n = static_cast<size_t>(wanted);
  const auto start = Clock::now();
  const auto limit = OldDeviceWait(timeout_ms);
  size_t got = 0;
  while (got < n) {
    got += link_input_.TakeKept(buffer + got, n - got);
    if (got < n) {
      const int64_t r = IsSocketConnection() ? link_input_.SocketRead(buffer + got, n - got)
                                             : platform::ReadWaiting(handle, buffer + got, n - got);
      if (r > 0) got += static_cast<size_t>(r);
    }
    if (got == n || Clock::now() - start > limit) break;
    WaitInput(handle, 1);
  }
  if (count != nullptr) *count = static_cast<int32_t>(got);
  return got == n;
}

// The buffer needs room for count + 1 bytes because of the closing zero. On a serial link the read
// starts only once the full count is waiting, so a time-out there leaves the bytes unread and the
// buffer empty.
bool OldQVProtocol::ReadEcho(OldHandle handle, uint8_t* buffer, int32_t count, int32_t timeout_ms) {
  UseSlot(handle);
  if (buffer == nullptr || count < 0 || count > kMaxExactRead) return false;
  size_t got = 0;
  bool ok = false;
  if (IsSerialConnection()) {
    if (WaitForInput(handle, count, timeout_ms)) {
      ReadInto(handle, buffer, static_cast<size_t>(count), &got, OldDeviceWait(timeout_ms));
      // Success rests on the byte count, not on ReadInto's return, which is false for size 0; a
      // count of 0 therefore succeeds.
      ok = got == static_cast<size_t>(count);
    }
  } else if (IsSocketConnection()) {
    int32_t n = 0;
    ok = ReadBytes(handle, buffer, count, &n, timeout_ms);
    got = static_cast<size_t>(n);
  }
  buffer[got] = 0;
  return ok;
}

int32_t OldQVProtocol::ReadWideReply(OldHandle handle, int32_t units, char16_t* out, int32_t timeout_ms) {
  UseSlot(handle);
  if (out == nullptr || units < 0 || units > (kMaxExactRead - 2) / 64) return 3;
  // Two units mean 130 bytes, and out then needs 131 places with the closing zero.
  const size_t target = static_cast<size_t>(units) * 64 + 2;
  std::vector<uint8_t> collected(target);
  const auto start = Clock::now();
  const auto limit = OldDeviceWait(timeout_ms);
  size_t n = 0;
  while (n < target && Clock::now() - start <= limit) {
    size_t got = 0;
    // One read may stop early at a terminator, so the loop continues from n until the target is
    // filled. Each read gets the full limit again, so the call can outlast it.
    ReadInto(handle, collected.data() + n, target - n, &got, limit);
    n += got;
    if (got == 0) WaitInput(handle, 1);
  }
  // Each byte widens to one char16_t, and a partial reply is delivered as well, although the
  // return is then 3.
  for (size_t i = 0; i < n; ++i) out[i] = collected[i];
  out[n] = 0;
  return n == target ? 0 : 3;
}

int32_t OldQVProtocol::ReadCommDataString(OldHandle handle, char* out) {
  UseSlot(handle);
  if (out == nullptr) return 0;
  out[0] = 0;
  const int64_t waiting = LinkWaiting(handle);
  if (waiting <= 0) return 0;
  auto* bytes = reinterpret_cast<uint8_t*>(out);
  // At most 5000 bytes are taken, so out needs up to 5001 with the closing zero.
  const size_t want = std::min<size_t>(static_cast<size_t>(waiting), kMaxDataString);
  size_t n = link_input_.TakeKept(bytes, want);
  if (n < want) {
    // A socket read may fill up to the 5000 limit, beyond the count seen above; a serial read
    // stays within that count.
    const int64_t r = IsSocketConnection() ? link_input_.SocketRead(bytes + n, kMaxDataString - n)
                                           : platform::ReadWaiting(handle, bytes + n, want - n);
    if (r > 0) n += static_cast<size_t>(r);
  }
  out[n] = 0;
  return static_cast<int32_t>(n);
}

}  // namespace qv
