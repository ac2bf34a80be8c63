// The identity and working settings of a clock: serial number, clock address, mark, work
// modes, manager card, super-user password, card length, time periods, lock state and the
// start-up model text.
#include <cstring>

#include "common/hex.h"
#include "feature_probes.h"
#include "old_command_ops.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"

namespace qv {
namespace {

using oldops::kCommandTimeoutMs;

using enum old::OldFeature;  // the features the reads of this family stand for

constexpr int32_t kEnterBaud = 38400;
constexpr int32_t kLineBaud = 9600;
constexpr size_t kStartupFieldSize = 16;
constexpr size_t kStartupTextEnd = 8;  // the text ends at field position 7
constexpr size_t kMaxSuperUserPassword = 6;
constexpr size_t kModeBytes = 4;


// The mode bytes of a "CM" reply: pairs 1-2 and 3-4 always, 5-6 when the reply is longer than
// 5, 7-8 when longer than 7 (up to `count`). Missing pairs read 0; nullopt when a pair is no hex.
std::optional<std::array<int32_t, kModeBytes>> ParseModes(std::string_view reply, size_t count) {
  std::array<int32_t, kModeBytes> modes{};
  for (size_t i = 0; i < count; ++i) {
    if (i >= 2 && reply.size() <= 2 * i + 1) break;
    if (reply.size() < 2 * i + 2) break;
    const int v = HexPairValue(reply[2 * i], reply[2 * i + 1]);
    if (v < 0) return std::nullopt;
    modes[i] = v;
  }
  return modes;
}

bool ReadModes(OldQVProtocol& d, OldHandle handle, size_t count, int32_t** outs) {
  const auto reply = old::ReadFeature(d, handle, kClockMode);
  const auto modes = reply ? ParseModes(*reply, count) : std::nullopt;
  for (size_t i = 0; i < count; ++i) old::PutValue(outs[i], modes ? (*modes)[i] : 0);
  return modes.has_value();
}

std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

}  // namespace

// --- Serial number, clock address, mark ---

bool OldQVProtocol::ReadClockSerialNo(OldHandle handle, char* out) {
  const auto reply = old::ReadFeature(*this, handle, kClockSerialNo);
  return reply && old::PutText(out, kOldReadTextSize, *reply);
}

bool OldQVProtocol::SetClockSerialNo(OldHandle handle, const char* text) {
  if (text == nullptr) return false;
  return oldops::Set(*this, handle, OldCommandText("CH2").Text(text).str());
}

bool OldQVProtocol::SetClockID(OldHandle handle, int32_t address) {
  if (!IsValidHandle(handle) || !old::IsClockAddress(address)) return false;
  const std::string command = OldCommandText("CX").Hex(static_cast<uint32_t>(address), address < 256 ? 2 : 4).str();
  // First-generation clocks take the new address without answering.
  if (oldops::DeviceClass(*this, handle) < old::kOldClass2) return oldops::WriteUnanswered(*this, handle, command);
  const std::string reply = Exchange(handle, AsBytes(command), kCommandTimeoutMs);
  const bool ok = ReplyIsSuccess(current_slot_, reply);
  // Only this reply's refusal says the clock cannot take an address (not an older status).
  if (IsReplyWord(reply, TOldReplyWord::kNotSupported)) SetCommandSupport(handle, kClockId, false);
  return ok;
}

int32_t OldQVProtocol::GetClockID(int32_t com_port, int32_t baud) {
  const OldHandle handle = OpenPortSlot(com_port, baud);
  if (!IsValidHandle(handle)) return 0;
  int32_t address = 0;
  if (const auto reply = oldops::Read(*this, handle, "ENTER")) {
    address = old::ParseWholeNumber<int32_t>(std::string_view(*reply).substr(0, 4), 16).value_or(0);
  }
  if (address > 0) {
    // The clock answers its address at the setting speed; it is then put back to the line speed.
    SetPortBaudRate(handle, kEnterBaud, 255);
    if (CallClockByAddr(handle, address)) {
      SetClockBaudRate(handle, kLineBaud);
      SetPortBaudRate(handle, kLineBaud, 255);
      EndCall(handle);
    }
  }
  ClosePort(handle);
  return address;
}

bool OldQVProtocol::ReadClockMark(OldHandle handle, char* mark) {
  const auto reply = old::ReadFeature(*this, handle, kClockMark);
  if (!reply) return false;
  old::PutValue(mark, (*reply)[0]);
  return true;
}

bool OldQVProtocol::SetClockMark(OldHandle handle, char mark) {
  if (mark == 0) return false;  // "CZ" alone is the read
  return oldops::Set(*this, handle, OldCommandText("CZ").Text(std::string_view(&mark, 1)).str());
}

// --- Work modes ---

bool OldQVProtocol::ReadClockMode(OldHandle handle, int32_t* mode1, int32_t* mode2, int32_t* mode3) {
  int32_t* outs[kModeBytes] = {mode1, mode2, mode3, nullptr};
  return ReadModes(*this, handle, 3, outs);
}

bool OldQVProtocol::ReadClockModeEx(OldHandle handle, int32_t* mode1, int32_t* mode2, int32_t* mode3,
                                    int32_t* mode4) {
  int32_t* outs[kModeBytes] = {mode1, mode2, mode3, mode4};
  return ReadModes(*this, handle, 4, outs);
}

bool OldQVProtocol::SetClockMode(OldHandle handle, uint8_t mode1, uint8_t mode2, int32_t) {
  return oldops::Set(*this, handle, OldCommandText("CM").Hex(mode1, 2).Hex(mode2, 2).str());
}

bool OldQVProtocol::SetClockModeEx(OldHandle handle, uint8_t mode1, uint8_t mode2, uint8_t mode3, int32_t mode4) {
  const std::string command =
      OldCommandText("CM").Hex(mode1, 2).Hex(mode2, 2).Hex(mode3, 2).Hex(static_cast<uint8_t>(mode4), 2).str();
  return oldops::Set(*this, handle, command);
}

bool OldQVProtocol::ReadClockModeStr(OldHandle handle, char* out) {
  const auto reply = oldops::Read(*this, handle, "CM");
  if (!reply || !old::HasEvenLength(*reply)) return false;
  std::string text;
  for (size_t i = 0; i < kModeBytes && 2 * i + 2 <= reply->size(); ++i) {
    const int v = HexPairValue((*reply)[2 * i], (*reply)[2 * i + 1]);
    if (v < 0) return false;
    if (!text.empty()) text += ',';
    text += IntToBinText(static_cast<uint32_t>(v), 8);
  }
  return old::PutText(out, kOldReadTextSize, text);
}

bool OldQVProtocol::SetClockModeStr(OldHandle handle, const char* text) {
  if (text == nullptr || *text == 0) return false;  // "CM" alone is the read
  OldCommandText command("CM");
  std::string_view rest(text);
  for (;;) {
    const size_t comma = rest.find(',');
    command.Hex(BinTextToInt(rest.substr(0, comma)) & 0xFF, 2);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return oldops::Set(*this, handle, command.str());
}

// --- Manager card, lock state, start-up model, card length ---

bool OldQVProtocol::SetClockParamManagerCard(OldHandle handle, const char* text) {
  if (text == nullptr) return false;
  return oldops::Set(*this, handle, OldCommandText("COS").Text(text).str());
}

bool OldQVProtocol::RealReadLockState(OldHandle handle, int32_t address, int32_t* state) {
  if (!old::IsClockAddress(address)) return false;
  const auto reply =
      oldops::Read(*this, handle, OldCommandText("ER").ClockAddress(static_cast<uint32_t>(address), address_width_).str());
  if (!reply) return false;
  old::PutValue(state, ((*reply)[0] == 'E' || (*reply)[0] == 'e') ? 1 : 0);
  return true;
}

bool OldQVProtocol::SetStartupShowClockModel(OldHandle handle, const char* text) {
  const std::string_view given = TextOf(text);
  if (text == nullptr || given.size() > kStartupTextEnd) return false;
  uint8_t field[kStartupFieldSize];
  std::memset(field, ' ', sizeof field);
  std::memcpy(field + (kStartupTextEnd - given.size()), given.data(), given.size());
  std::string command = "CHO";
  for (uint8_t b : field) AppendHex2(command, b);
  return oldops::Set(*this, handle, command);
}

bool OldQVProtocol::SetCardLength(OldHandle handle, uint8_t length1, int32_t length2) {
  // Two decimal digits each: a wider number would shift the second field.
  if (length1 > 99 || length2 < 0 || length2 > 99) return false;
  return oldops::Set(*this, handle, OldCommandText("CL").Dec(length1, 2).Dec(length2, 2).str());
}

bool OldQVProtocol::ReadCardLength(OldHandle handle, int32_t* length1, int32_t* length2) {
  const auto reply = old::ReadFeature(*this, handle, kCardLength);
  if (!reply) return false;
  if (reply->size() >= 2) {
    // One hex digit per length, one less than the length; the second digit is the first length.
    old::PutValue(length1, std::max(HexDigitValue((*reply)[1]), 0) + 1);
    old::PutValue(length2, std::max(HexDigitValue((*reply)[0]), 0) + 1);
  }
  return true;
}

bool OldQVProtocol::SetManagerCard(OldHandle handle, const char* card) {
  if (card == nullptr || *card == 0) return false;  // "CO" alone is the read
  const std::string command = OldCommandText("CO").Text(card).str();
  if (oldops::DeviceClass(*this, handle) < old::kOldClass2) return oldops::WriteUnanswered(*this, handle, command);
  return oldops::Set(*this, handle, command);
}

bool OldQVProtocol::ReadManagerCard(OldHandle handle, char* card) {
  const auto reply = old::ReadFeature(*this, handle, kManagerCard, oldops::DeviceClass(*this, handle));
  return reply && old::PutText(card, kOldCardTextSize, DecodeCardText(*reply, 1));
}

bool OldQVProtocol::SetSuperUserPwd(OldHandle handle, int32_t number, const char* password, uint8_t value) {
  // The password goes as six hex digits: anything else is refused, never sent as another one.
  const std::string_view given = TextOf(password);
  if (given.empty() || given.size() > kMaxSuperUserPassword || number < 1 || number > 16) return false;
  const auto digits = old::ParseWholeNumber<uint32_t>(given, 16);
  if (!digits) return false;
  if (oldops::DeviceClass(*this, handle) != old::kOldClass3) return false;
  const std::string command =
      OldCommandText("CIS").Hex(static_cast<uint32_t>(number - 1), 1).Hex(*digits, 6).Hex(value, 2).str();
  return oldops::Set(*this, handle, command, kCommandTimeoutMs, OldSecrecy::kCarriesSecret);
}

// --- Time periods ---

bool OldQVProtocol::SetTimePeriod(OldHandle handle, const char* text) {
  if (text == nullptr || *text == 0) return false;  // "C7" alone is the read
  return oldops::Set(*this, handle, OldCommandText("C7").Text(text).str());
}

bool OldQVProtocol::ReadTimePeriod(OldHandle handle, char* out) {
  const auto reply = oldops::Read(*this, handle, "C7");
  return reply && old::PutText(out, kOldReadTextSize, *reply);
}

bool OldQVProtocol::SetTimePeriodEnable(OldHandle handle, const char* text) {
  return oldops::Set(*this, handle, TextOf(text) == "1" ? "C7AB" : "C7AA");
}

bool OldQVProtocol::ReadTimePeriodEnable(OldHandle handle, char* out) {
  const auto reply = oldops::Read(*this, handle, "C7A");
  if (!reply) return false;
  return old::PutText(out, 2, *reply == "A" ? "1" : "0");
}

// --- Real-time data back to the device ---

bool OldQVProtocol::RealBackData(OldHandle handle, int32_t kind, char* text) {
  if (!IsValidHandle(handle)) return false;
  SetLinkCmdVerify(handle, 1);
  if (kind == 4) {
    const auto reply = oldops::Read(*this, handle, "CNGD");
    return reply && (text == nullptr || old::PutText(text, kOldReadTextSize, *reply));
  }
  if (text == nullptr) return oldops::Set(*this, handle, OldCommandText("CNGD").Dec(kind).str());
  const std::string_view given(text);
  const uint32_t number = old::ParseWholeNumber<uint32_t>(given.substr(0, given.find(',')), 10).value_or(0);
  const uint8_t high = static_cast<uint8_t>(number >> 8);
  const uint8_t low = static_cast<uint8_t>(number);
  const std::string command = OldCommandText("CNGD")
                                  .Dec(kind)
                                  .Hex(high, 2)
                                  .Hex(static_cast<uint8_t>(~high), 2)
                                  .Hex(low, 2)
                                  .Hex(static_cast<uint8_t>(~low), 2)
                                  .str();
  return WriteCommand(handle, AsBytes(command));
}

}  // namespace qv
