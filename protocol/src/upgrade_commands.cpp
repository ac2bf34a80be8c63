// Firmware upgrade commands of group 0x81: upgrade mode (0x81C1), firmware blocks (0x8143),
// the upgrade state and the watchdog (0x8142), and back to normal work (0x81C2, sent without
// awaiting a reply). The procedure itself (file checks, retries, progress) is the device API's.
#include <array>
#include <optional>

#include "common/public_func.h"
#include "converters.h"
#include "handout.h"
#include "platform/settings.h"
#include "qvprotocol.h"
#include "value_exchange.h"

namespace qv::protocol {
namespace {

constexpr size_t kBlockSize = 256;
constexpr size_t kVersionBytes = 4;

// A reply of 7 bytes or fewer hands out nothing: it is no success.
constexpr Command kEnterUpgrade{.code = 0x81C1, .reply = kAnyReply.AtLeast(8)};
constexpr Command kWriteBlock{.code = 0x8143, .reply = kAnyReply.AtLeast(5)};
// The state read must answer with the state: an empty reply is no success.
constexpr ValueExchange kReadState{
    .command = {.code = 0x8142, .reply = kDataReply}, .reply = {ReplyField{0}}, .outputs = Outputs::kRequired};
constexpr ValueExchange kWatchDog{.command = {.code = 0x8142}, .request = {1}};
constexpr Command kNormalWork{.code = 0x81C2, .timeout_ms = timeout::kNoReplySend};

}  // namespace

// Puts the device into upgrade mode. Out (malloc'd, the caller frees them): the version as 8
// upper-case hex digits of reply bytes 0-3, and the information block (reply bytes 4 on, a NUL
// behind them) with its length. 17 without any traffic while the guard is not configured; 9
// when the reply is too short to carry both.
int32_t QVProtocol::CmdAutoUpgrade(char** version, uint8_t** info, int32_t* info_length) {
  return Guarded(kEnterUpgrade, [&]() -> int32_t {
    if (version == nullptr || info == nullptr) return kBadParameter;
    *version = nullptr;
    *info = nullptr;
    if (info_length) *info_length = 0;
    const auto guard = platform::UpgradeModeGuard();
    if (!guard) return kNoUpgradeMode;
    Request q;
    q.Bytes(*guard);
    return Run(kEnterUpgrade, q, [&](ReplyView d) {
      char* text = HandOutText(PublicFunc::AsciiToHex(AsText(d.Bytes(0, kVersionBytes))));
      uint8_t* block = HandOutBytes(d.From(kVersionBytes), 1);
      if (text == nullptr || block == nullptr) {
        std::free(text);
        std::free(block);
        return kUnknownError;
      }
      *version = text;
      *info = block;
      if (info_length) *info_length = static_cast<int32_t>(d.size() - kVersionBytes);
      return kOk;
    });
  });
}

// One 256-byte block at `offset` of an image of `total_length` bytes, which travels rounded up to
// a whole number of blocks. The device repeats the offset and reports a status in byte 4.
int32_t QVProtocol::CmdWriteUpgrade(uint32_t offset, uint32_t total_length, const uint8_t* block) {
  return Guarded(kWriteBlock, [&]() -> int32_t {
    if (block == nullptr) return kBadParameter;
    const uint64_t rounded = (uint64_t{total_length} + kBlockSize - 1) / kBlockSize * kBlockSize;
    if (rounded > UINT32_MAX) return kBadParameter;
    Request q;
    q.BE32(offset).BE32(rounded).Bytes(block, kBlockSize);
    return Run(kWriteBlock, q, [&](ReplyView d) -> int32_t { return DeviceStatusResult(d.U8(4)); });
  });
}

// Out: the device's upgrade state (0 = the image is complete and good).
int32_t QVProtocol::CmdUpgrade(int32_t* state) {
  return ExchangeValues(*this, kReadState, {}, {state});
}

int32_t QVProtocol::CmdWatchDog(int32_t value) {
  return ExchangeValues(*this, kWatchDog, {value}, {});
}

// The device restarts instead of answering: the frame goes out once and the sequence counter
// stays where it is.
int32_t QVProtocol::CmdNormalWork() {
  return Guarded(kNormalWork, [&]() -> int32_t { return SendNoReply(kNormalWork, Request{}); });
}

}  // namespace qv::protocol
