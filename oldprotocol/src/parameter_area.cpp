// The parameter area of consumption and dining terminals ("CY3" reads and writes by address):
// card-application identifiers, the area code, dining-clock settings and allowance limits; the
// key and factory-reset commands, the extended time periods, the K31 card group bytes and
// messages, and SendComCmd, which passes one 0xAE frame over the link.
#include <cstring>
#include <thread>

#include "coders/protol_coder.h"
#include "common/hex.h"
#include "common/qvframe.h"
#include "feature_probes.h"
#include "old_command_ops.h"
#include "oldprotocol/group_list.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/old_timing.h"

namespace qv {
namespace old {

// Walks the list once and turns it into a fixed block of group bytes in the order given; places
// past the last number stay 0. Any non-digit ends a number. "1,3-5" gives 1, 3, 4, 5: ',' adds 1,
// '-' stores 3 as the range start, and the end of the text closes the range at 5. An empty list is
// valid and gives a block of zeros, while a number above 255 or too many entries gives nullopt.
std::optional<std::array<uint8_t, kGroupBlockSize>> ParseK31GroupList(std::string_view list) {
  std::array<uint8_t, kGroupBlockSize> bytes{};
  size_t count = 0;
  bool in_range = false;  // a '-' or '_' has opened a range at range_start
  uint32_t range_start = 0;
  // Refuses a value once the block is full, so a long range such as "0-255" cannot write past the
  // array.
  auto add = [&](uint32_t value) {
    if (value > 0xFF || count == kGroupBlockSize) return false;
    bytes[count++] = static_cast<uint8_t>(value);
    return true;
  };
  uint32_t value = 0;
  bool digits = false;
  // Runs one step past the end: the '\0' supplied there closes a number that ends the text.
  for (size_t i = 0; i <= list.size(); ++i) {
    const char c = i < list.size() ? list[i] : '\0';
    if (IsDecimalDigit(c)) {
      value = value * 10 + static_cast<uint32_t>(c - '0');
      // Tested after each digit, so a long digit string is refused before value could wrap around.
      if (value > 0xFF) return std::nullopt;
      digits = true;
      continue;
    }
    // A number directly followed by a blank or tab is not taken; the reset below drops it, so "7
    // ,8" yields only 8.
    if (digits && c != ' ' && c != '\t') {
      if (c == '-' || c == '_') {
        // A second '-' moves the start: in "1-2-4" the 1 is replaced by 2 and the result is 2, 3,
        // 4.
        range_start = value;
        in_range = true;
      } else if (in_range) {
        // Both ends are included. A descending range such as "5-3" adds nothing and is no error.
        for (uint32_t v = range_start; v <= value; ++v)
          if (!add(v)) return std::nullopt;
        in_range = false;
      } else if (!add(value)) {
        return std::nullopt;
      }
    }
    value = 0;
    digits = false;
  }
  return bytes;
}

}  // namespace old

namespace {

using oldops::kCommandTimeoutMs;

constexpr int32_t kFactoryResetTimeoutMs = 10000;
constexpr size_t kKeyDigits = 32;
constexpr size_t kAreaCodeChars = 4;
// Longest text ClearTimePeriodExt accepts, before it appends its own "0".
constexpr size_t kMaxPeriodExtText = 255;
constexpr int32_t kCardBlocks = 128;
// Covers bytes 0 to 33: ten single bytes, then twelve two-byte entries, of which ReadDinClockInfo
// takes the first byte.
constexpr size_t kDinInfoBytes = 34;
constexpr size_t kFrameSeenAfter = 8;  // a reply is decoded once it is longer than this

// Null becomes an empty text, so a length check on the result refuses null as well.
std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// A parameter-area write of `data` (hex digits) at a six-digit address.
bool WriteArea(OldQVProtocol& d, OldHandle handle, std::string_view address, std::string_view data) {
  // Address and data are joined as given. A times limit of 5 goes out as "CY300", "002464", "05".
  return oldops::Set(d, handle, OldCommandText("CY300").Text(address).Text(data).str());
}

// A parameter-area read of `bytes` bytes: the reply when it is valid.
std::optional<std::string> ReadArea(OldQVProtocol& d, OldHandle handle, std::string_view address, uint32_t bytes) {
  // The byte count travels as two hex digits, so 34 bytes are asked for as "22". The reply is hex
  // text with two characters to a byte.
  return oldops::Read(d, handle, OldCommandText("CY301").Text(address).Hex(bytes, 2).str());
}

// The byte at `index` of a hex reply (0 where the reply ends or is no hex).
int32_t ReplyByte(std::string_view reply, size_t index) {
  if (reply.size() < 2 * index + 2) return 0;
  // The pair value is negative for non-hex characters; the maximum turns that into 0.
  return std::max(HexPairValue(reply[2 * index], reply[2 * index + 1]), 0);
}

// *value is written only after a valid reply, so a failed read leaves the caller's number as it
// was.
bool ReadAreaByte(OldQVProtocol& d, OldHandle handle, std::string_view address, int32_t* value) {
  const auto reply = ReadArea(d, handle, address, 1);
  if (!reply) return false;
  old::PutValue(value, ReplyByte(*reply, 0));
  return true;
}

bool ReadAreaNumber(OldQVProtocol& d, OldHandle handle, std::string_view address, uint32_t bytes, int32_t* value) {
  const auto reply = ReadArea(d, handle, address, bytes);
  if (!reply) return false;
  // The whole reply is taken as one hex number: "03E8" becomes 1000. A reply that does not parse
  // is stored as 0 and still counts as a success.
  old::PutValue(value, static_cast<int32_t>(old::ParseWholeNumber<uint32_t>(*reply, 16).value_or(0)));
  return true;
}

// "CY4": a key of 32 hex digits loaded ("00"), or the second form without a key ("01").
bool SetKey(OldQVProtocol& d, OldHandle handle, const char* key, bool fixed, std::string_view which) {
  // In this form the key argument is ignored and may be null.
  if (fixed) return oldops::Set(d, handle, OldCommandText("CY401").Text(which).str());
  const std::string_view given = TextOf(key);
  // Exactly 32 hex digits, which is 16 key bytes. Null arrives here as an empty text and fails on
  // the length.
  if (given.size() != kKeyDigits || !std::all_of(given.begin(), given.end(), [](char c) { return HexDigitValue(c) >= 0; }))
    return false;
  // The command text contains the key itself, so the call is marked as carrying a secret. Keep
  // that mark on whatever command takes a key.
  return oldops::Set(d, handle, OldCommandText("CY400").Text(which).Text(given).str(), kCommandTimeoutMs,
                     OldSecrecy::kCarriesSecret);
}

}  // namespace

// --- Card-application identifiers, area code, keys ---

bool OldQVProtocol::SetGroupAID(OldHandle handle, const char* text) {
  // The text is sent without a check of its length or digits. The three identifiers start 12 bytes
  // apart (2508, 2514, 2520), so the caller has to stay within 24 hex digits to keep out of the
  // next one.
  return text != nullptr && WriteArea(*this, handle, "002508", text);
}

bool OldQVProtocol::SetProvinceAID(OldHandle handle, const char* text) {
  return text != nullptr && WriteArea(*this, handle, "002514", text);
}

bool OldQVProtocol::SetEnterpriseAID(OldHandle handle, const char* text) {
  return text != nullptr && WriteArea(*this, handle, "002520", text);
}

bool OldQVProtocol::SetAreaCode(OldHandle handle, const char* text) {
  // Four characters are two bytes at that address; the length test also refuses null.
  return TextOf(text).size() == kAreaCodeChars && WriteArea(*this, handle, "002457", text);
}

// The three key setters differ only in the two-digit number that selects the key: "00", "01" or
// "02".
bool OldQVProtocol::SetConsumeKey(OldHandle handle, const char* key, bool fixed) {
  return SetKey(*this, handle, key, fixed, "00");
}

bool OldQVProtocol::SetChargeKey(OldHandle handle, const char* key, bool fixed) {
  return SetKey(*this, handle, key, fixed, "01");
}

bool OldQVProtocol::SetTACKey(OldHandle handle, const char* key, bool fixed) {
  return SetKey(*this, handle, key, fixed, "02");
}

bool OldQVProtocol::RestoreFactorySetting(OldHandle handle) {
  // Uses its own ten-second time-out instead of the default of the other commands.
  return oldops::Set(*this, handle, "CYS000002", kFactoryResetTimeoutMs);
}

// --- Dining clock ---

bool OldQVProtocol::SetDinClockModel(OldHandle handle, int32_t value) {
  if (value != 0 && value != 1) return false;
  // The setting is stored as 00 or FF. ReadDinClockkModel hands out the raw byte, so FF is seen
  // there as 255 and not as 1.
  return WriteArea(*this, handle, "002409", value == 0 ? "00" : "FF");
}

bool OldQVProtocol::SetDinClockdModel(OldHandle handle, int32_t value) {
  // One byte at that address: a wider value would run into the next setting.
  if (value < 0 || value > 0xFF) return false;
  return WriteArea(*this, handle, "00240A", OldCommandText().Hex(static_cast<uint32_t>(value), 2).str());
}

bool OldQVProtocol::SetDinClockTimes(OldHandle handle, int32_t value) {
  // The cast keeps the low eight bits, so one byte is written whatever the value: 300 goes out as
  // 2C.
  return WriteArea(*this, handle, "00240B", OldCommandText().Hex(static_cast<uint8_t>(value), 2).str());
}

bool OldQVProtocol::SetDinClockInfos(OldHandle handle, const char* text) {
  // The same address that ReadDinStartEntTimeAndPrice reads back as 24 bytes; the text is passed
  // on as hex digits without a check.
  return text != nullptr && WriteArea(*this, handle, "002413", text);
}

bool OldQVProtocol::SetDinInfoDown(OldHandle handle, const char* text1, const char* text2, const char* text3,
                                   const char* text4) {
  if (text1 == nullptr || text2 == nullptr || text3 == nullptr || text4 == nullptr) return false;
  // Nothing is put between the four texts, so whatever is needed to tell them apart must be in the
  // texts themselves.
  return oldops::Set(*this, handle, OldCommandText("CHA").Text(text1).Text(text2).Text(text3).Text(text4).str());
}

bool OldQVProtocol::ReadDinClockkModel(OldHandle handle, int32_t* value) {
  return ReadAreaByte(*this, handle, "002409", value);
}

bool OldQVProtocol::ReadDinClockdModel(OldHandle handle, int32_t* value) {
  return ReadAreaByte(*this, handle, "00240A", value);
}

bool OldQVProtocol::ReadDinClockDinLev(OldHandle handle, int32_t* value) {
  // The byte at 00240B is the one SetDinClockTimes writes.
  return ReadAreaByte(*this, handle, "00240B", value);
}

bool OldQVProtocol::ReadDinClockInfo(OldHandle handle, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5,
                                     int32_t* v6, int32_t* v7, int32_t* v8, int32_t* v9, int32_t* v10, int32_t* v11,
                                     int32_t* v12, int32_t* v13, int32_t* v14, int32_t* v15, int32_t* v16,
                                     int32_t* v17, int32_t* v18, int32_t* v19) {
  // One read fetches the whole block. Its first three bytes are those of the single readers above,
  // and byte 10 is address 002413 (2409 plus 10), where SetDinClockInfos writes.
  const auto reply = ReadArea(*this, handle, "002409", kDinInfoBytes);
  if (!reply) return false;
  // Bytes 0 to 6, then every second byte from 10 to 32.
  int32_t* const head[] = {v1, v2, v3, v4, v5, v6, v7};
  int32_t* const tail[] = {v8, v9, v10, v11, v12, v13, v14, v15, v16, v17, v18, v19};
  for (size_t i = 0; i < std::size(head); ++i) old::PutValue(head[i], ReplyByte(*reply, i));
  // Takes the first byte of each two-byte entry: v8 comes from byte 10, v9 from 12 and v19 from
  // 32.
  for (size_t i = 0; i < std::size(tail); ++i) old::PutValue(tail[i], ReplyByte(*reply, 10 + 2 * i));
  return true;
}

bool OldQVProtocol::ReadDinStartEntTimeAndPrice(OldHandle handle, char* out) {
  const auto reply = ReadArea(*this, handle, "002413", 0x18);
  // The 24 bytes arrive as 48 hex characters; out must have room for kOldReadTextSize.
  return reply && old::PutText(out, kOldReadTextSize, *reply);
}

// --- Allowance limits ---

bool OldQVProtocol::SetAllowanceLimitMoney(OldHandle handle, int32_t value) {
  if (value < 0 || value > 0xFFFF) return false;  // two bytes at that address
  // Always four digits, so both bytes are replaced: 1000 is sent as "03E8".
  return WriteArea(*this, handle, "002462", OldCommandText().Hex(static_cast<uint32_t>(value), 4).str());
}

bool OldQVProtocol::SetAllowanceLimitTimes(OldHandle handle, int32_t value) {
  if (value < 0 || value > 0xFF) return false;  // one byte at that address
  return WriteArea(*this, handle, "002464", OldCommandText().Hex(static_cast<uint32_t>(value), 2).str());
}

bool OldQVProtocol::GetAllowanceLimitMoney(OldHandle handle, int32_t* value) {
  return ReadAreaNumber(*this, handle, "002462", 2, value);
}

bool OldQVProtocol::GetAllowanceLimitTimes(OldHandle handle, int32_t* value) {
  return ReadAreaNumber(*this, handle, "002464", 1, value);
}

// --- Extended time periods ---

bool OldQVProtocol::SetTimePeriodExt(OldHandle handle, const char* text) {
  return text != nullptr && oldops::Set(*this, handle, OldCommandText("C8").Text(text).str());
}

bool OldQVProtocol::ReadTimePeriodExt(OldHandle handle, const char* text, char* out) {
  if (text == nullptr) return false;
  // Builds the same command text as SetTimePeriodExt. What follows "C8" is up to the caller; this
  // method hands out the reply instead of a yes or no.
  const auto reply = oldops::Read(*this, handle, OldCommandText("C8").Text(text).str());
  return reply && old::PutText(out, kOldReadTextSize, *reply);
}

bool OldQVProtocol::ClearTimePeriodExt(OldHandle handle, const char* text) {
  if (text == nullptr || std::strlen(text) > kMaxPeriodExtText) return false;
  return oldops::Set(*this, handle, OldCommandText("C8").Text(text).Text("0").str());
}

// --- K31 cards ---

bool OldQVProtocol::ReadCardManyGroupChecksK31(OldHandle handle, char* out, int32_t, int32_t block) {
  uint8_t bytes[kOldSlotBufferSize] = {};
  if (out == nullptr || !ReadCardMessage(handle, bytes, block)) return false;
  std::string text;
  if (bytes[0] != bytes[1]) text = std::to_string(bytes[0]) + ",";
  text += std::to_string(bytes[1]);
  return old::PutText(out, kOldReadTextSize, text);
}

bool OldQVProtocol::WriteCardManyGroupChecksK31(OldHandle handle, const char* groups, int32_t block) {
  if (groups == nullptr || block < 0) return false;
  // The list is parsed in full before the card is touched, so a bad entry writes nothing.
  const auto bytes = old::ParseK31GroupList(groups);
  return bytes && WriteCardMessage(handle, bytes->data(), block);
}

// Sends the first two bytes of buffer, which must hold at least that many. Block -1 leaves the
// block number out of the command. With bytes 01 and 0A, block 16 gives "CT010A10" and block 5
// gives "CT010A 5".
bool OldQVProtocol::WriteCardMessageK31(OldHandle handle, const uint8_t* buffer, int32_t block) {
  if (buffer == nullptr || block < -1 || block >= kCardBlocks || !IsValidHandle(handle)) return false;
  OldCommandText command("CT");
  command.Hex(buffer[0], 2).Hex(buffer[1], 2);
  if (block >= 0) {
    // The block number in hex, blank-filled to two places; block 0 is two blanks.
    const std::string digits = block == 0 ? "" : OldCommandText().Hex(static_cast<uint32_t>(block)).str();
    // The subtraction relies on the range check above: the largest block, 127, is "7F", so digits
    // is at most two characters.
    command.Text(std::string(2 - digits.size(), ' ')).Text(digits);
  }
  if (!oldops::Set(*this, handle, command.str(), card_timeout_ms())) return false;
  // Recorded only after the terminal has accepted the command.
  SetCommandSupport(handle, old::kCardReader, true);
  return true;
}

// --- 0xAE frames over the link ---

bool OldQVProtocol::SendComCmd(OldHandle handle, const uint8_t* bytes, int32_t count, uint8_t* out, int32_t* size,
                               int32_t timeout_ms) {
  if (size == nullptr) return false;
  // *size carries the buffer capacity in and the reply length out. It must be read before the -1,
  // which stays as the result of a failure.
  const int32_t capacity = *size;
  *size = -1;
  // Cleared before the arguments are checked, so a refused call leaves no earlier reply in the
  // buffer.
  if (out != nullptr && capacity > 0) std::memset(out, 0, static_cast<size_t>(capacity));
  if (!IsValidHandle(handle) || bytes == nullptr || count <= 0 || out == nullptr || capacity <= 0) return false;
  TOldSessionSlot& slot = UseSlot(handle);
  if (!WriteRaw(handle, ByteView(bytes, static_cast<size_t>(count)))) return false;

  using Clock = std::chrono::steady_clock;
  // One deadline for the whole reply; arriving bytes do not extend it.
  const auto deadline = Clock::now() + OldDeviceWait(timeout_ms);
  size_t length = 0;
  bool overflow = false;
  while (Clock::now() < deadline) {
    const size_t room = kOldSlotBufferSize - length;
    size_t got = 0;
    // The deadline can pass between the loop test and this line; the lower bound keeps the wait
    // from becoming zero or negative.
    const auto left = std::max(std::chrono::milliseconds(1),
                               std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    if (IsSocketConnection()) {
      if (room == 0) {
        overflow = true;
        break;
      }
      ReadInto(handle, slot.reply + length, room, &got, left);
    } else {
      // On this branch just the bytes already waiting are read, so the read does not have to wait
      // for more.
      const int64_t waiting = GetInputCount(handle);
      if (waiting > 0 && static_cast<size_t>(waiting) > room) {
        overflow = true;  // more than the reply buffer holds
        break;
      }
      if (waiting > 0) ReadInto(handle, slot.reply + length, static_cast<size_t>(waiting), &got, left);
    }
    length += got;
    // Each new piece leads to another decode of all bytes so far, and a frame that does not decode
    // yet keeps the loop going. A reply with another first byte is collected until the deadline
    // and then handed out as it is.
    if (length > kFrameSeenAfter && slot.reply[0] == QVFrame::kStart) {
      TQVProtolPacket packet;
      if (TQVProtolCoder::DecodePacket(ByteView(slot.reply, length), packet) == kCoderOk) break;
    }
    if (got == 0) WaitInput(handle, 1);
  }
  // Set before the checks below, so the slot keeps the received length even when the caller gets a
  // failure.
  slot.reply_length = static_cast<int32_t>(length);
  // No reply, a reply the slot cannot hold, or one larger than the caller's buffer: a failure.
  if (length == 0 || overflow || length > static_cast<size_t>(capacity)) {
    if (length == 0) Fail(current_slot_, kOldNoReply);
    return false;
  }
  std::memcpy(out, slot.reply, length);
  *size = static_cast<int32_t>(length);
  return true;
}

}  // namespace qv
