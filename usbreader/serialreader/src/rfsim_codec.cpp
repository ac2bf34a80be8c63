// RF-SIM command framing and reply tests.
#include <algorithm>

#include "common/export_texts.h"
#include "common/hex.h"
#include "common/public_func.h"
#include "serialreader/command_paths.h"
#include "serialreader/reader_commands.h"
#include "serialreader/rfsim.h"
#include "serialreader/rfsim_codec.h"

namespace qv::serialreader {
namespace {
constexpr size_t kMaxCommandDigits = 50;  // 25 bytes go to the reader at most
constexpr std::string_view kOk = "9000";
}  // namespace

std::string MakeSimCommand(std::string_view command_hex) {
  // Half the digit count, halves rounded to even (7 digits count as 4 bytes, 5 as 2).
  size_t bytes = command_hex.size() / 2;
  if (command_hex.size() % 2 != 0 && bytes % 2 != 0) ++bytes;
  std::string framed = "80";
  // The length counts the command only, not "80" or itself: the 10 digits of "400A000000" are 5
  // bytes, giving "8005400A000000".
  AppendHex2(framed, static_cast<uint8_t>(bytes));
  framed.append(command_hex);
  return framed;
}

std::optional<Bytes> SimCommandBytes(std::string_view command_hex) {
  const std::string framed = MakeSimCommand(command_hex);
  // The limit includes the 4 digits added by the framing. A block write has 10 digits of command
  // and 32 of data, so it is 46 digits framed and stays whole.
  std::string_view digits = std::string_view(framed).substr(0, kMaxCommandDigits);
  // Clearing the lowest bit drops an odd last digit, so the conversion gets whole bytes: 45 digits
  // become 44.
  digits = digits.substr(0, digits.size() & ~size_t{1});
  return HexBytes(digits);
}

// "AB" becomes "ABFFFFFFFFFF" and an empty key twelve F. The digits are not checked here;
// SimAuthenticate and SimWriteBlockText do that before sending.
std::string PadSimKey(std::string_view key) {
  std::string k(key.substr(0, 12));
  k.resize(12, 'F');
  return k;
}

bool EndsInOk(std::string_view reply_hex) { return reply_hex.size() >= 4 && reply_hex.ends_with(kOk); }

std::optional<std::string> CardIdOfReply(std::string_view reply_hex) {
  if (reply_hex.size() < 20 || !EndsInOk(reply_hex)) return std::nullopt;
  // Counting from the end makes the result independent of what stands in front: in a 24-digit
  // reply the id starts at digit 4, in a 20-digit one at digit 0.
  return std::string(reply_hex.substr(reply_hex.size() - 20, 16));
}

namespace {
constexpr size_t kHeaderDigits = 4, kBlockDigits = 32, kStatusDigits = 4;
// 4 + 32 + 4 = 40 digits, that is 2 header bytes, 16 block bytes and the 2-byte status word.
constexpr size_t kBlockReplyDigits = kHeaderDigits + kBlockDigits + kStatusDigits;
}  // namespace

std::optional<usb::CardBlock> BlockOfReply(std::string_view reply_hex) {
  if (reply_hex.size() != kBlockReplyDigits) return std::nullopt;
  return LeadingBlockOfReply(reply_hex);
}

std::optional<usb::CardBlock> LeadingBlockOfReply(std::string_view reply_hex) {
  // A shorter reply would lend the status word to the block.
  if (reply_hex.size() < kBlockReplyDigits || !EndsInOk(reply_hex)) return std::nullopt;
  usb::CardBlock block{};
  if (PublicFunc::HexToBin(reply_hex.substr(kHeaderDigits, kBlockDigits), block) != block.size()) return std::nullopt;
  return block;
}

std::string SimExchange(int32_t handle, std::string_view command_hex) {
  const auto bytes = SimCommandBytes(command_hex);
  // Text that is not hex is not sent; the caller sees the same empty text as for a silent reader.
  if (!bytes) return {};
  return SendSimpleCommand(handle, *bytes);
}

// Key A, access bits and key B make 12 + 8 + 12 = 32 digits, the 16 bytes announced by "10". This
// does not authenticate the sector itself, and it accepts a reply longer than 4 bytes as long as
// it ends in "9000".
bool SimSetSectorKeys(int32_t handle, int32_t block, std::string_view key_a, std::string_view key_b) {
  std::string command = "400C02" + Hex2(static_cast<uint8_t>(block)) + "10";
  command += PadSimKey(key_a);
  command += kAccessBits;
  command += PadSimKey(key_b);
  const std::string reply = SimExchange(handle, command);
  return reply.size() >= 8 && EndsInOk(reply);
}

}  // namespace qv::serialreader
