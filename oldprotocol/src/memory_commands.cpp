// The service commands of the old clocks: RAM, EEPROM and flash read and written in 16-byte
// units, the watchdog test, the service mode ("ENTER") and the device reset built on them.
#include <cstring>

#include "common/hex.h"
#include "old_command_ops.h"
#include "oldprotocol/clock_identity.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/service_replies.h"
#include "platform/settings.h"

namespace qv {
namespace {

using oldops::kCommandTimeoutMs;
using old::kMemoryUnitSize;

constexpr int32_t kMaxRamAddress = 0xFF;
constexpr int32_t kMaxEepromAddress = 0xFFFF;
constexpr int32_t kMaxFlashAddress = 0xFFFFFF;
// A page's units lie at page x 256 + 16 x i: pages above this one would need addresses longer
// than the six digits of the flash read.
constexpr int32_t kMaxFlashPage = 0xFFFF;
constexpr size_t kPageUnits = 16;
// Flash pages are written through the EEPROM page that stages them.
constexpr uint8_t kStagingPage = 0x0F;
constexpr int32_t kServiceBaud = 38400;
// The two EEPROM bytes whose clearing makes a clock start afresh after the watchdog reset.
constexpr int32_t kGuardByteLow = 62;
constexpr int32_t kGuardByteHigh = 63;

std::string UnitHex(const uint8_t* unit) {
  std::string hex;
  for (size_t i = 0; i < kMemoryUnitSize; ++i) AppendHex2(hex, unit[i]);
  return hex;
}

// One memory unit read into `buffer` (16 bytes); `check` asks for a valid reply first.
bool ReadUnit(OldQVProtocol& d, OldHandle handle, const std::string& command, bool check, uint8_t* buffer) {
  if (!d.IsValidHandle(handle)) return false;
  const std::string reply = d.Exchange(handle, AsBytes(command), kCommandTimeoutMs);
  if (check && !d.ReplyIsValid(d.current_slot(), reply)) return false;
  const auto unit = old::ParseMemoryUnit(reply);
  if (!unit) return false;
  std::memcpy(buffer, unit->data(), unit->size());
  return true;
}

std::string FlashReadCommand(uint32_t address) { return OldCommandText("C03").Hex(address, 6).str(); }

// The guard memory write a class-3 model needs before its reset: a 19-character command of the
// memory-write family ("C04" to "C07" and hex digits) that the settings hold, since the guard
// pattern belongs to the device firmware.
struct ResetGuard {
  const char* key = nullptr;  // [Reset] key; null: the two guard bytes are cleared instead
};

ResetGuard GuardOf(int32_t model) {
  switch (model) {
    case kModelK09:
    case kModelK69:
    case kModelK67: return {"GuardK09"};
    case kModelK58: return {"GuardK58"};
    default: return {};
  }
}

constexpr size_t kGuardCommandLength = 19;

std::optional<std::string> GuardCommand(const ResetGuard& guard) {
  auto text = platform::Setting("Reset", guard.key);
  if (!text || text->size() != kGuardCommandLength || !text->starts_with("C0") || (*text)[2] < '4' ||
      (*text)[2] > '7')
    return std::nullopt;
  for (size_t i = 3; i < text->size(); ++i)
    if (HexDigitValue((*text)[i]) < 0) return std::nullopt;
  return text;
}

}  // namespace

// --- Memory ---

bool OldQVProtocol::ReadRAMData(OldHandle handle, int32_t address, uint8_t* buffer) {
  if (buffer == nullptr || address < 0 || address > kMaxRamAddress) return false;
  return ReadUnit(*this, handle, OldCommandText("C01").Hex(static_cast<uint32_t>(address), 2).str(), true, buffer);
}

bool OldQVProtocol::WriteRAMByte(OldHandle handle, int32_t address, uint8_t value) {
  if (address < 0 || address > kMaxRamAddress) return false;
  return oldops::Set(*this, handle, OldCommandText("C04").Hex(static_cast<uint32_t>(address), 2).Hex(value, 2).str());
}

bool OldQVProtocol::ReadEEPROMData(OldHandle handle, int32_t address, uint8_t* buffer) {
  if (buffer == nullptr || address < 0 || address > kMaxEepromAddress) return false;
  return ReadUnit(*this, handle, OldCommandText("C02").Hex(static_cast<uint32_t>(address), 4).str(), true, buffer);
}

bool OldQVProtocol::WriteEEPROMByte(OldHandle handle, int32_t address, uint8_t value) {
  if (address < 0 || address > kMaxEepromAddress) return false;
  return oldops::Set(*this, handle, OldCommandText("C07").Hex(static_cast<uint32_t>(address), 4).Hex(value, 2).str());
}

bool OldQVProtocol::WriteEEPROMData(OldHandle handle, int32_t address, const uint8_t* buffer) {
  if (buffer == nullptr || address < 0 || address > kMaxEepromAddress) return false;
  return oldops::Set(*this, handle,
                     OldCommandText("C05").Hex(static_cast<uint32_t>(address), 4).Text(UnitHex(buffer)).str());
}

bool OldQVProtocol::ReadFlashData(OldHandle handle, int32_t address, uint8_t* buffer) {
  if (buffer == nullptr || address < 0 || address > kMaxFlashAddress) return false;
  return ReadUnit(*this, handle, FlashReadCommand(static_cast<uint32_t>(address)), false, buffer);
}

bool OldQVProtocol::ReadFlashPageData(OldHandle handle, int32_t page, uint8_t* buffer) {
  if (buffer == nullptr || page < 0 || page > kMaxFlashPage) return false;
  const uint32_t base = static_cast<uint32_t>(page) * 256;
  for (size_t i = 0; i < kPageUnits; ++i) {
    const uint32_t offset = static_cast<uint32_t>(kMemoryUnitSize * i);
    if (!ReadUnit(*this, handle, FlashReadCommand(base + offset), false, buffer + offset)) return false;
  }
  return true;
}

bool OldQVProtocol::WriteFlashPageData(OldHandle handle, int32_t page, const uint8_t* buffer) {
  if (buffer == nullptr || page < 0 || page > kMaxFlashPage) return false;
  for (size_t i = 0; i < kPageUnits; ++i) {
    const size_t offset = kMemoryUnitSize * i;
    const std::string command =
        OldCommandText("C05").Hex(kStagingPage, 2).Hex(offset, 2).Text(UnitHex(buffer + offset)).str();
    if (!oldops::Set(*this, handle, command)) return false;
  }
  return oldops::Set(*this, handle,
                     OldCommandText("C06").Hex(static_cast<uint32_t>(page), 4).Hex(kStagingPage, 2).str());
}

// --- Watchdog and service mode ---

bool OldQVProtocol::WatchDogTest(OldHandle handle) { return oldops::WriteUnanswered(*this, handle, "C00"); }

bool OldQVProtocol::EnterTestMode(OldHandle handle, int32_t address, bool restore) {
  const int index = FindSessionSlot(handle);
  if (index == 0 || !IsValidHandle(handle)) return false;
  current_slot_ = index;
  if (Slot(index).test_mode) return CallClockByAddr(handle, address);
  if (Slot(index).called) EndCall(handle);
  Slot(index).called = 0;

  bool result = false;
  const std::string reply = Exchange(handle, AsBytes("ENTER"), kCommandTimeoutMs);
  if (ReplyIsValid(index, reply)) {
    if (address == -1) address = old::ParseWholeNumber<int32_t>(reply, 16).value_or(0);
    // The service mode talks at 38400 baud; the line speed before it is kept for the way back.
    const int32_t line_baud = Slot(index).baud;
    Slot(index).baud = kServiceBaud;
    SetPortBaudRate(handle, kServiceBaud, 255);
    result = CallClockByAddr(handle, address);
    if (restore && result) result = SetClockBaudRate(handle, line_baud);
  }
  Slot(index).test_mode = result ? 1 : 0;
  return result;
}

// --- Device reset ---

bool OldQVProtocol::ResetClock(OldHandle handle, int32_t model) {
  if (!IsValidHandle(handle)) return false;
  int32_t device_class = 0;
  if (model == 0) {
    device_class = oldops::DeviceClass(*this, handle);
    model = Slot(current_slot_).model;
  } else {
    device_class = old::GetModelClass(model);
  }
  if (model == kModelK20 || model == kModelK59) return InitK20(handle, 3);
  auto clear_guard_bytes = [&] {
    return WriteEEPROMByte(handle, kGuardByteLow, 0) && WriteEEPROMByte(handle, kGuardByteHigh, 0);
  };
  if (device_class == old::kOldClass2) return clear_guard_bytes() && WatchDogTest(handle);
  if (device_class != old::kOldClass3) return false;

  // Class 3: the service mode, the guard write, the watchdog. A model whose guard command is
  // not configured is refused before anything is sent.
  const ResetGuard guard = GuardOf(model);
  std::optional<std::string> guard_command;
  if (guard.key != nullptr) {
    guard_command = GuardCommand(guard);
    if (!guard_command) return false;
  }
  const std::string reply = Exchange(handle, AsBytes("ENTER"), kCommandTimeoutMs);
  const auto address = old::ParseWholeNumber<int32_t>(std::string_view(reply).substr(0, 4), 16);
  if (!address) return false;
  SetPortBaudRate(handle, kServiceBaud, 255);
  if (!CallClockByAddr(handle, *address)) return false;
  const bool guarded = guard_command ? oldops::Set(*this, handle, *guard_command, kCommandTimeoutMs,
                                                   OldSecrecy::kCarriesSecret)
                                     : clear_guard_bytes();
  return guarded && WatchDogTest(handle);
}

}  // namespace qv
