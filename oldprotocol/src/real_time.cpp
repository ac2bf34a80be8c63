// Real-time reads of a watched device ("EO" records and cards), the feedback it gets ("EM",
// "EW"), the last card, key and door state, and the door and alarm settings.
#include <cstring>

#include "common/hex.h"
#include "common/ostring.h"
#include "old_command_ops.h"
#include "oldprotocol/clock_texts.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/old_timing.h"
#include "oldprotocol/real_record.h"

namespace qv {
namespace {

// SetPortParity's answer for a refused parity; the door commands then stop without being sent.
constexpr uint8_t kParityRefused = 255;
constexpr int32_t kAlarmOnState = 8;
constexpr size_t kDoorBits = 4;

// "EO" carries the address twice (width 1), or high byte, its complement, low byte, its
// complement (width 2).
std::string RealReadCommand(uint32_t address, int32_t width) {
  if (width != 2) return OldCommandText("EO").ClockAddress(address, 1).str();
  // Address 0x0102 becomes 01 FE 02 FD. The casts keep each complement to eight bits, because ~
  // yields an int.
  const uint8_t high = static_cast<uint8_t>(address >> 8);
  const uint8_t low = static_cast<uint8_t>(address);
  return OldCommandText("EO")
      .Hex(high, 2)
      .Hex(static_cast<uint8_t>(~high), 2)
      .Hex(low, 2)
      .Hex(static_cast<uint8_t>(~low), 2)
      .str();
}

// A key code of "CI07" as the host sees it.
uint8_t KeyOf(uint32_t code) {
  switch (code) {
    case 10: return '*';
    case 11: return '#';
    case 12: return 'U';
    case 13: return 'D';
    case 14: return 27;  // escape
    case 15: return 13;  // return
    default: return static_cast<uint8_t>('0' + code);
  }
}

}  // namespace

// --- Real-time record ---

bool OldQVProtocol::RealReadRecord(OldHandle handle, int32_t address, TOldRealRecord* record) {
  if (!IsValidHandle(handle) || record == nullptr || !old::IsClockAddress(address)) return false;
  SetLinkCmdVerify(handle, 1);
  // Noted before the exchange, so the reply check, the card identity and the device update all use
  // the same slot.
  const int index = current_slot_;
  const std::string command = RealReadCommand(static_cast<uint32_t>(address), address_width_);
  const std::string reply = Exchange(handle, AsBytes(command), OldReplyTimeoutMs());
  if (!ReplyIsValid(index, reply)) return false;
  // Size acts as a switch: when it is nonzero everything after it is cleared, and 0 leaves old
  // values in the fields the reply does not carry.
  if (record->Size != 0) std::memset(reinterpret_cast<uint8_t*>(record) + sizeof record->Size, 0, sizeof *record - sizeof record->Size);
  // Stays 1 until DecodeRealReply recognises a record. An "OVER" reply therefore succeeds with
  // NoRecord 1, and callers must check that field.
  record->NoRecord = 1;
  if (reply.starts_with("OVER")) return true;
  const old::RealReplyDecode decoded = old::DecodeRealReply(reply, CardIdentity(index), old::HostNow(), *record);
  // Only some forms identify the device. The slot keeps what they report even if the record fails
  // to decode, and ReadLastCard relies on it.
  if (decoded.device) {
    TOldSessionSlot& slot = Slot(index);
    slot.device_class = old::kOldClass3;
    slot.model = decoded.device->model;
    slot.reader = decoded.device->reader;
  }
  return decoded.ok;
}

// Fills 32 bytes of the buffer. True can also mean that the device had no record, which byte 19
// then shows as 1.
bool OldQVProtocol::GetCardOnReader(OldHandle handle, int32_t address, uint8_t* buffer) {
  TOldRealRecord record{};
  record.Size = sizeof record;
  if (!RealReadRecord(handle, address, &record) || buffer == nullptr) return false;
  // The card with its two flag bytes, then the reader, status and zero value.
  std::memcpy(buffer, record.CardNo, sizeof record.CardNo);
  buffer[18] = record.CardRaw;
  buffer[19] = record.NoRecord;
  // Copies three members at once, so ReaderNo and the two after it must stay adjacent and in
  // order.
  std::memcpy(buffer + 20, &record.ReaderNo, 3 * sizeof(int32_t));
  return true;
}

// The same read as GetCardOnReader in a 48-byte layout: bytes 0 to 3 are left untouched, and six
// integers from ReaderNo onward fill bytes 24 to 47.
bool OldQVProtocol::RealReadCard(OldHandle handle, int32_t address, uint8_t* buffer) {
  TOldRealRecord record{};
  record.Size = sizeof record;
  if (!RealReadRecord(handle, address, &record) || buffer == nullptr) return false;
  std::memcpy(buffer + 4, record.CardNo, sizeof record.CardNo);
  buffer[22] = record.CardRaw;
  buffer[23] = record.NoRecord;
  std::memcpy(buffer + 24, &record.ReaderNo, 6 * sizeof(int32_t));
  return true;
}

// Sends an error or a value, never both: an error of 0 or more wins, and a negative one lets the
// value through. Value 300, or 0x012C, goes out as 2C 01.
bool OldQVProtocol::RealFeedback(OldHandle handle, int32_t address, int32_t value, int32_t error, int32_t) {
  if (!IsValidHandle(handle) || !old::IsClockAddress(address)) return false;
  OldCommandText command("EM");
  command.ClockAddress(static_cast<uint32_t>(address), address_width_);
  if (error >= 0) {
    command.Text("err").Dec(error);
  } else {
    // The value's two low bytes in memory order.
    command.Hex(static_cast<uint8_t>(value), 2).Hex(static_cast<uint8_t>(value >> 8), 2);
  }
  return WriteCommand(handle, AsBytes(command.str()));
}

bool OldQVProtocol::RealReadRecordBack(OldHandle handle, int32_t address) {
  if (!old::IsClockAddress(address)) return false;
  return oldops::Set(*this, handle, OldCommandText("EW").ClockAddress(static_cast<uint32_t>(address), address_width_).str());
}

// --- Last card, key, door ---

bool OldQVProtocol::ReadLastCard(OldHandle handle, char* card) {
  if (card == nullptr) return false;
  const auto reply = oldops::Read(*this, handle, "CANEW");
  if (!reply) return false;
  std::string text = *reply;
  // Only a 16-character reply is decoded as a card field; a reply of another length is passed on
  // as it came.
  if (reply->size() == 16) {
    const TOldSessionSlot& slot = Slot(current_slot_);
    text = slot.model == kModelK20 && slot.reader == 1 ? old::DecodeLastCardLetters(*reply)
                                                             : DecodeCardText(*reply, card_no_format_);
  }
  return old::PutText(card, kOldCardTextSize, text);
}

bool OldQVProtocol::ReadKeyboardPressKey(OldHandle handle, uint8_t* key) {
  if (!IsValidHandle(handle) || oldops::DeviceClass(*this, handle) > old::kOldClass2) return false;
  const auto reply = oldops::Read(*this, handle, "CI07");
  const auto code = reply ? old::ParseWholeNumber<uint32_t>(*reply, 10) : std::nullopt;
  // A failed read or a reply that is no number sets the key to 0, so no earlier key remains.
  old::PutValue<uint8_t>(key, code ? KeyOf(*code) : 0);
  return code.has_value();
}

bool OldQVProtocol::ReadDoorState(OldHandle handle, uint8_t* state) {
  const auto reply = oldops::Read(*this, handle, "CI9");
  if (!reply) return false;
  // Any reply other than exactly "1" gives 0, and a failed read leaves the state unwritten.
  old::PutValue<uint8_t>(state, *reply == "1" ? 1 : 0);
  return true;
}

bool OldQVProtocol::SetDoorOpen(OldHandle handle) { return oldops::Set(*this, handle, "CQ"); }

bool OldQVProtocol::SetClockState(OldHandle handle, int32_t state) {
  if (!IsValidHandle(handle) || oldops::DeviceClass(*this, handle) < old::kOldClass2) return false;
  if (state < 0 || state > 99) return false;  // two digits
  return oldops::Set(*this, handle, OldCommandText("CH6").Dec(state, 2).str());
}

// Goes through SetClockState, so device classes below kOldClass2 are refused here too.
bool OldQVProtocol::SetAlarm(OldHandle handle, bool on) { return SetClockState(handle, on ? kAlarmOnState : 0); }

bool OldQVProtocol::ReadDoorStateDE(OldHandle handle, int32_t address, char* out) {
  if (!IsValidHandle(handle) || !old::IsClockAddress(address)) return false;
  SetLinkCmdVerify(handle, 1);
  // The parity has to be set before the command goes out, since the exchange runs under it.
  if (SetPortParity(handle, old::kMarkParity) == kParityRefused) return false;
  const auto reply =
      oldops::Read(*this, handle, OldCommandText("EP").ClockAddress(static_cast<uint32_t>(address), address_width_).str());
  if (!reply) return false;
  // One hex digit carries four doors: 'A' is binary 1010 and becomes the text "0101", so doors 2
  // and 4 are set.
  const int bits = HexDigitValue((*reply)[0]);
  if (bits < 0) return false;
  // The first character is door 1 (bit 0).
  const std::string text = OString::IntToBitText(static_cast<uint32_t>(bits), static_cast<int>(kDoorBits), true);
  // The terminating zero is copied too, so out needs five bytes; with a null out the call still
  // succeeds.
  if (out != nullptr) std::memcpy(out, text.c_str(), kDoorBits + 1);
  return true;
}

bool OldQVProtocol::SetDoorOpenDE(OldHandle handle, int32_t address, const char* text) {
  if (!IsValidHandle(handle) || !old::IsClockAddress(address) || text == nullptr || std::strlen(text) < kDoorBits)
    return false;
  // Uses the bit order of ReadDoorStateDE, and any character but '0' sets its bit: "1010" gives 1
  // + 4 = 5.
  uint32_t bits = 0;
  for (size_t i = 0; i < kDoorBits; ++i)
    if (text[i] != '0') bits |= 1u << i;
  SetLinkCmdVerify(handle, 1);
  if (SetPortParity(handle, old::kMarkParity) == kParityRefused) return false;
  // Addresses above 255 take four digits, as the other "E" commands carry them.
  const std::string command =
      OldCommandText("EQ").Hex(bits, 1).ClockAddress(static_cast<uint32_t>(address), address < 256 ? 1 : 2).str();
  return oldops::Set(*this, handle, command);
}

}  // namespace qv
