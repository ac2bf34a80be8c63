// Data blocks: a count byte, that many records, and (on links with check bytes) an 8-bit sum,
// answered with one acknowledge byte.
#include <thread>

#include "old_errors.h"
#include "old_protocol.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_replies.h"
#include "oldprotocol/old_timing.h"
#include "platform/raw_link.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kBlockTries = 3;
constexpr size_t kBlockReadPiece = 1024;

}  // namespace

// Starts over with the whole command when either the write or ReadBlock fails, for kBlockTries
// rounds at most. The pause for newer devices comes once, before the first round.
bool OldQVProtocol::SendReadBlock(OldHandle handle, const char* command, uint8_t* buffer) {
  UseSlot(handle);
  if (command == nullptr || buffer == nullptr) return false;
  if (block_gap_ms_ != 0 && DeviceClassForBlockGap(handle) > 2) {
    // Newer devices need a pause between the last write and a block request.
    const OldLastWrite last = OldLastWriteOfLibrary();
    const auto gap = milliseconds(block_gap_ms_);
    const auto since = Clock::now() - last.at;
    // Only the rest of the gap is slept, and only if the latest write went to this same handle:
    // with a gap of 20 ms and 5 ms already gone, the sleep is 15 ms.
    if (last.handle == handle && since < gap) std::this_thread::sleep_for(gap - since);
  }
  for (int attempt = 0; attempt < kBlockTries; ++attempt) {
    // Bytes left over from a failed round could otherwise be taken as the count byte of the next
    // reply.
    if (IsSerialConnection()) PurgeReceive(handle);
    if (!WriteCommand(handle, AsBytes(command))) continue;
    if (ReadBlock(handle, buffer)) return true;
  }
  return false;
}

// Polls the link and feeds what arrives to a BlockAssembler, whose state tells whether the count
// or record bytes come next. Two limits end the wait: one on unbroken silence, one on the current
// phase as a whole.
bool OldQVProtocol::ReadBlock(OldHandle handle, uint8_t* buffer) {
  TOldSessionSlot& slot = UseSlot(handle);
  const int index = current_slot_;
  if (buffer == nullptr) return false;
  BlockAssembler block(MutableByteView(buffer, kOldSlotBufferSize), BlockRecordSize(record_format_),
                       slot.command_verify != 0);
  auto overall = OldDeviceWait(OldReplyTimeoutMs());
  const auto silence_limit = OldDeviceWait(block_silence_ms_);
  auto started = Clock::now();
  bool silent = false;
  Clock::time_point silent_since{};

  for (;;) {
    const int64_t waiting = LinkWaiting(handle);
    if (waiting < 0) {
      if (IsSerialConnection())
        ShowOldMessage("", OldCommandText().Dec(platform::LastLinkError()).str());  // what the port query reported
      return false;
    }
    if (waiting == 0) {
      if (!silent) {
        silent = true;
        silent_since = Clock::now();
      } else if (Clock::now() - silent_since > silence_limit) {
        Fail(index, kOldNoReply);
        return false;
      }
    } else {
      silent = false;
      if (block.state() == BlockAssembler::State::kAwaitCount) {
        uint8_t count = 0;
        if (ReadOneByte(handle, &count)) {
          if (block.TakeCount(count) == BlockAssembler::State::kTooLarge) {
            // More records than the block buffer holds: refused, and its bytes are dropped.
            PurgeReceive(handle);
            return false;
          }
          // An accepted count restarts the overall limit, so the records get a full allowance
          // however late the count came.
          overall = OldDeviceWait(OldReplyTimeoutMs());
          started = Clock::now();
        }
      }
      // Tested separately, not as an else, so records that arrived along with the count are read
      // in the same pass.
      if (block.state() == BlockAssembler::State::kCollecting) {
        uint8_t piece[kBlockReadPiece];
        size_t got = 0;
        // Asks for no more than the block still lacks; 2500 missing bytes need at least three
        // passes, such as 1024, 1024 and 452.
        ReadInto(handle, piece, std::min(block.Missing(), sizeof piece), &got, OldDeviceWait(1000));
        block.Append(ByteView(piece, got));
      }
    }
    if (block.state() == BlockAssembler::State::kComplete) {
      switch (block.CheckComplete()) {
        case BlockAssembler::Check::kEmpty:
          return true;  // no records: nothing to acknowledge
        case BlockAssembler::Check::kBadSum:
          // No acknowledge is sent here; the false result makes SendReadBlock request the block
          // again.
          Fail(index, kOldCheckFailed);
          PurgeReceive(handle);
          return false;
        case BlockAssembler::Check::kGood: {
          const uint8_t ack = kOldBlockAcknowledge;
          return WriteRaw(handle, ByteView(&ack, 1));
        }
      }
    }
    if (Clock::now() - started > overall) return false;
    WaitInput(handle, 1);
  }
}

}  // namespace qv
