// RF-SIM request, halt, authentication, block and value exports, and the card serial number.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <thread>

#include "common/export_texts.h"
#include "common/guard.h"
#include "common/public_func.h"
#include "rfsim_support.h"
#include "serialreader/command_paths.h"
#include "serialreader/reader_commands.h"
#include "serialreader/rfsim.h"
#include "serialreader/rfsim_codec.h"
#include "hid/command_block.h"

namespace qv::serialreader {
namespace {

// Only the low byte of the block number is used, so 256 would address block 0. With "400201",
// block 2 and "00" the result is "4002010200". The length is hex text and must match the data the
// caller appends.
std::string BlockCommand(std::string_view op, int32_t block, std::string_view length) {
  return std::string(op) + Hex2(static_cast<uint8_t>(block)) + std::string(length);
}

// An empty text passes, so callers make sure of the length themselves.
bool IsHexText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

// The command carries the current local time as data; the "07" announces its bytes and must agree
// with the size TimeStampBytes returns. localtime_r fills the local struct, so threads do not
// share a result buffer.
bool SimTransferBlock(int32_t handle, int32_t block) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const auto stamp = usb::TimeStampBytes(local);
  const std::string reply = SimExchange(handle, BlockCommand("400206", block, "07") + HexText(stamp));
  return reply.size() >= 8 && EndsInOk(reply);
}

}  // namespace

bool SimAuthenticate(int32_t handle, int32_t p1, int32_t p2, int32_t p3, std::string_view key) {
  const std::string padded = PadSimKey(key);
  // The check runs on the key after padding and cutting, so characters beyond the twelfth do not
  // matter. A bad key fails before anything is sent.
  if (!IsHexText(padded)) return false;
  std::string command = "4008";
  // The order p1, p2, p3 is part of the command: the account functions pass the sector, 1 and 6,
  // so sector 5 gives "4008050106" before the key.
  for (int32_t p : {p1, p2, p3}) AppendHex2(command, static_cast<uint8_t>(p));
  command += padded;
  const std::string reply = SimExchange(handle, command);
  return !reply.empty() && EndsInOk(reply);
}

// Returns the reply unjudged, because callers differ: some need exactly a block, others accept
// bytes behind it.
std::string SimReadBlockReply(int32_t handle, int32_t block) {
  return SimExchange(handle, BlockCommand("400201", block, "00"));
}

bool SimWriteBlockText(int32_t handle, int32_t block, std::string_view hex32) {
  // The command announces 16 data bytes ("10"), so any other length is refused before the card is
  // touched.
  if (hex32.size() != 32 || !IsHexText(hex32)) return false;
  const std::string reply = SimExchange(handle, BlockCommand("400202", block, "10") + std::string(hex32));
  return reply.size() == 8 && EndsInOk(reply);
}

bool SimWriteBlock(int32_t handle, int32_t block, const usb::CardBlock& bytes) {
  return SimWriteBlockText(handle, block, HexText(bytes));
}

bool SimValueStep(int32_t handle, bool increment, int32_t block, uint32_t hundredths) {
  Bytes amount(4);
  // The amount goes lowest byte first: 1234 hundredths is 0x04D2 and is sent as "D2040000".
  for (int i = 0; i < 4; ++i) amount[i] = static_cast<uint8_t>(hundredths >> (8 * i));
  const std::string reply =
      SimExchange(handle, BlockCommand(increment ? "400203" : "400204", block, "04") + HexText(amount));
  // A refused step ends here without a transfer. After an accepted one the transfer's result
  // decides the return value.
  if (reply.size() < 8 || !EndsInOk(reply)) return false;
  return SimTransferBlock(handle, block);
}

bool SimHaltCard(int32_t handle) {
  const std::string reply = SimExchange(handle, "4004000000");
  // The reply is judged before the pause, and the result is returned only once the pause is over.
  const bool ok = reply.size() == 8 && EndsInOk(reply);
  // The card needs the pause before the next request, answered or not.
  std::this_thread::sleep_for(std::chrono::milliseconds(kHaltPauseMs));
  return ok;
}

}  // namespace qv::serialreader

using namespace qv::serialreader;
using qv::Guarded;

QV_API(bool) SimRequest(int32_t handle, char* card_id) {
  return Guarded(false, [&] {
    if (card_id == nullptr) return false;
    const std::string request = SimExchange(handle, "400A000000");
    // The card id is read only after the request was accepted: at least 5 bytes, status word
    // included.
    if (request.size() < 10 || !EndsInOk(request)) return false;
    const auto id = CardIdOfReply(SimExchange(handle, "90B0050000"));
    if (!id) return false;
    // The buffer is written only when both exchanges succeeded; on failure it keeps its old
    // content.
    qv::CopyOut(card_id, kSimCardIdSize, *id);
    return true;
  });
}

QV_API(bool) SimRequestSN(int32_t handle, uint8_t* sn) {
  return Guarded(false, [&] {
    if (sn == nullptr) return false;
    const std::string reply = SimExchange(handle, "400A000000");
    // 4 header digits, 32 digits for the output and 4 of status make 40; a shorter reply would put
    // the status word into the serial bytes.
    if (reply.size() < 40 || !EndsInOk(reply)) return false;
    return qv::PublicFunc::HexToBin(std::string_view(reply).substr(4, 32), qv::MutableByteView(sn, kSimRequestSnSize)) ==
           static_cast<size_t>(kSimRequestSnSize);
  });
}

QV_API(bool) SimHalt(int32_t handle) {
  return Guarded(false, [&] { return SimHaltCard(handle); });
}

QV_API(bool) SimAuthentication(int32_t handle, int32_t p1, int32_t p2, int32_t p3, const char* key) {
  return Guarded(false, [&] { return SimAuthenticate(handle, p1, p2, p3, qv::TextOf(key)); });
}

QV_API(bool) SimGetBlockData(int32_t handle, int32_t block, char* out) {
  return Guarded(false, [&] {
    if (out == nullptr) return false;
    out[0] = '\0';
    const std::string reply = SimReadBlockReply(handle, block);
    // The reply is copied before it is judged, so the caller can see its text, such as another
    // status word, even when the result is false.
    qv::CopyOut(out, kSimBlockReplySize, reply);
    return BlockOfReply(reply).has_value();
  });
}

QV_API(bool) SimSetBlockData(int32_t handle, int32_t block, const char* hex) {
  return Guarded(false, [&] { return SimWriteBlockText(handle, block, qv::TextOf(hex)); });
}

QV_API(bool) SimIncrement(int32_t handle, int32_t block, double amount) {
  return Guarded(false, [&] {
    // An amount that AmountHundredths does not accept gives false before any command is sent.
    const auto hundredths = qv::usb::AmountHundredths(amount);
    return hundredths && SimValueStep(handle, true, block, *hundredths);
  });
}

QV_API(bool) SimDecrement(int32_t handle, int32_t block, double amount) {
  return Guarded(false, [&] {
    const auto hundredths = qv::usb::AmountHundredths(amount);
    // The amount is passed unsigned; the false argument alone selects the decrement command.
    return hundredths && SimValueStep(handle, false, block, *hundredths);
  });
}

QV_API(bool) SimTransfer(int32_t handle, int32_t block) {
  return Guarded(false, [&] { return SimTransferBlock(handle, block); });
}

QV_API(bool) GetSimCardSn(char* out) {
  return Guarded(false, [&] {
    if (out == nullptr) return false;
    out[0] = '\0';
    // SendNewProtocolCmd gets no size argument, so this buffer must have the full size it may
    // fill. Its return value says nothing about success; an empty text does, and is refused below.
    char hex[kNewProtocolReplyTextSize];
    SendNewProtocolCmd(qv::usb::kCmdSerialNumber, nullptr, 0, hex);
    const std::string_view digits(hex);
    uint64_t value = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // The whole text must be one hex number that fits 64 bits: "FF" gives 255, while a stray
    // character or more than 16 significant digits gives false and leaves out empty. The largest
    // value has 20 decimal digits, which fit the buffer with the NUL.
    if (digits.empty() || r.ec != std::errc{} || r.ptr != digits.data() + digits.size()) return false;
    qv::CopyOut(out, kSimCardSnSize, qv::DecimalText(value));
    return true;
  });
}
