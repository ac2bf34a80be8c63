// The reader command block and the exchange of one reader command.
#include "hid/command_block.h"

#include <algorithm>

#include "common/verify.h"
#include "reader_link.h"
#include "common/export_texts.h"

namespace qv::usb {
namespace {

// These 16 bytes are the same for each command; BuildCommandBlock writes the varying ones after
// them, from index 16.
constexpr uint8_t kBlockHeader[16] = {0xA5, 0x5A, 0x55, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00};

}  // namespace

// Data longer than kMaxBlockData is silently left out along with its length and check, so callers
// must reject it first.
USBCommandBlock BuildCommandBlock(uint16_t command, ByteView data) {
  USBCommandBlock b;
  std::copy(std::begin(kBlockHeader), std::end(kBlockHeader), b.bytes.begin());
  // The command goes high byte first: 0x1234 is stored as 0x12, 0x34. The data length below uses
  // the same order.
  b.bytes[16] = static_cast<uint8_t>(command >> 8);
  b.bytes[17] = static_cast<uint8_t>(command);
  if (!data.empty() && data.size() <= kMaxBlockData) {
    std::copy(data.begin(), data.end(), b.bytes.begin() + kBlockHeaderSize);
    b.bytes[18] = static_cast<uint8_t>(data.size() >> 8);
    b.bytes[19] = static_cast<uint8_t>(data.size());
    b.bytes[21] = Verify::XorCheck(data.data(), data.size());
  }
  // Must come after the command and length are stored, because it covers bytes 0 to 19. The data
  // check in byte 21 lies outside it.
  b.bytes[20] = Verify::XorCheck(b.bytes.data(), 20);
  return b;
}

size_t BlockFrameLength(const USBCommandBlock& b) {
  return std::min<size_t>(BlockDataLength(b), kMaxBlockData) + kBlockHeaderSize;
}

// The view points into b, so it must not outlive the block.
ByteView BlockData(const USBCommandBlock& b) {
  return ByteView(b.bytes).subspan(kBlockHeaderSize, std::min<size_t>(BlockDataLength(b), kMaxBlockData));
}

// The header check comes first because the data length is read from the header. A reply shorter
// than a full header fails the length test even when it announces no data.
BlockCheck CheckReplyBlock(const USBCommandBlock& b, size_t received) {
  if (b.bytes[20] != Verify::XorCheck(b.bytes.data(), 20)) return BlockCheck::kBadHeaderCheck;
  const size_t d = BlockDataLength(b);
  // The device's length must stay inside the block and inside what actually came.
  if (d > kMaxBlockData || kBlockHeaderSize + d > received) return BlockCheck::kBadDataLength;
  if (d > 0 && b.bytes[21] != Verify::XorCheck(b.bytes.data() + kBlockHeaderSize, d)) return BlockCheck::kBadDataCheck;
  return BlockCheck::kOk;
}

// kBlockOk says only that a reply to the same command came; the caller still has to run
// CheckReplyBlock with the received count.
int32_t USBTransferBlock(ReaderLink* link, const USBCommandBlock& request, USBCommandBlock& reply,
                         uint32_t timeout_ms, size_t* received) {
  // Cleared before any exit, so a failed or short exchange leaves zeros instead of an earlier
  // reply.
  reply.bytes.fill(0);
  if (received != nullptr) *received = 0;
  if (link == nullptr) return kBlockNoLink;
  try {
    // Held until return, since the transfer object is shared by all callers of this link.
    auto lock = link->LockCalls();
    TransferObject& transfer = link->Transfer();
    const TransferTimes t = TimesFor(timeout_ms);
    transfer.Reset();
    int32_t result = kBlockOk;
    Bytes answer;
    if (!transfer.SendBlock(ByteView(request.bytes).first(BlockFrameLength(request)), t)) {
      result = kBlockNotSent;
    } else if (!transfer.ReceiveBlock(answer, t)) {
      result = kBlockNoReply;
    } else {
      const size_t n = CopyBounded(answer, reply.bytes.data(), reply.bytes.size());
      if (received != nullptr) *received = n;
      if (BlockCommand(reply) != BlockCommand(request)) {
        // A reply to another command: its data length tells the caller so; without data it
        // would read as success, so it counts as no good reply.
        result = BlockDataLength(reply) == 0 ? kBlockNoReply : static_cast<int32_t>(BlockDataLength(reply));
      }
    }
    transfer.Reset();
    return result;
  } catch (...) {
    // An exception thrown after the send gives this code too.
    return kBlockNotSent;
  }
}

std::optional<Bytes> SendReaderCommand(uint16_t command, ByteView data) {
  // Without this test BuildCommandBlock would drop the data and the bare command would go out.
  if (data.size() > kMaxBlockData) return std::nullopt;
  try {
    const USBCommandBlock request = BuildCommandBlock(command, data);
    USBCommandBlock reply;
    size_t received = 0;
    if (USBTransferBlock(LibraryReaderLink(), request, reply, kReaderTimeoutMs, &received) != kBlockOk)
      return std::nullopt;
    if (CheckReplyBlock(reply, received) != BlockCheck::kOk) return std::nullopt;
    const ByteView d = BlockData(reply);
    // Copied because the view refers to the local reply. An empty result is a success without
    // data, unlike nullopt.
    return Bytes(d.begin(), d.end());
  } catch (...) {
    return std::nullopt;
  }
}

bool USBSendCommand(const uint8_t* data, size_t length, std::string* reply_hex, int32_t* reply_length,
                    uint16_t command) {
  // Null with length 0 is a command without data.
  if (data == nullptr && length != 0) return false;
  try {
    auto reply = SendReaderCommand(command, ByteView(data, length));
    if (!reply) return false;
    // Outputs are written only on success. The length counts bytes, not digits: a 3-byte reply
    // gives 6 digits and length 3.
    if (reply_hex != nullptr) *reply_hex = HexText(*reply);
    if (reply_length != nullptr) *reply_length = static_cast<int32_t>(reply->size());
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace qv::usb
