// Calling a clock on a multi-drop line: "CALL" with its address, "END" afterwards, the port
// operations built on them, and the clock search of a port.
#include <cstring>

#include "old_protocol.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_timing.h"
#include "platform/raw_link.h"

namespace qv {
namespace {

constexpr int kEventCalled = 4;
constexpr int kEventCallEnded = 5;
constexpr int32_t kEndTimeoutMs = 1000;
constexpr int32_t kSettingTimeoutMs = 1000;
constexpr int32_t kSearchTimeoutMs = 3000;

}  // namespace

bool OldQVProtocol::CallClockByAddr(OldHandle handle, int32_t address) {
  if (!IsValidHandle(handle) || !old::IsClockAddress(address)) return false;
  address_width_ = address < 256 ? 1 : 2;
  TOldSessionSlot& slot = UseSlot(handle);
  const int index = current_slot_;
  if (!WriteCommand(handle, AsBytes(old::CallCommand(address, address_width_)))) return false;
  if (!ReplyIsSuccess(index, ReadReply(handle, OldReplyTimeoutMs()))) return false;
  const uint8_t verify = slot.command_verify;
  // What the slot knows of a device belongs to the clock called before: a call to another
  // clock on the same line starts its identification afresh. (Before the first call the slot
  // keeps what the host set with the model setting.)
  if (slot.clock_address != 0 && slot.clock_address != address) ForgetIdentity(index);
  ClockAutoModel(handle);
  TOldSessionSlot& called = Slot(index);
  called.clock_address = address;
  called.called = 1;
  called.command_verify = verify;
  Notify(index, kEventCalled, 0, false);
  return true;
}

bool OldQVProtocol::EndCall(OldHandle handle) {
  if (!IsValidHandle(handle)) return false;
  const bool ok = ExchangeOk(handle, AsBytes("END"), kEndTimeoutMs);
  // Mark parity again: the next address byte on the line must stand out from data.
  SetPortParity(handle, old::kMarkParity);
  const int index = current_slot_;
  Slot(index).called = 0;
  Notify(index, kEventCallEnded, 0, false);
  return ok;
}

bool OldQVProtocol::ProbeCallClock(OldHandle handle, int32_t address, int32_t timeout_ms) {
  if (!IsValidHandle(handle) || !old::IsClockAddress(address)) return false;
  SetPortParity(handle, old::kMarkParity);
  if (!WriteCommand(handle, AsBytes(old::CallCommand(address, address_width_)))) return false;
  const std::string reply = ReadReply(handle, timeout_ms);
  const bool answered = ReplyIsValid(current_slot_, reply);
  if (!reply.empty()) {
    WriteCommand(handle, AsBytes("END"));
    ReadReply(handle, timeout_ms);
    SetPortParity(handle, old::kMarkParity);
  }
  return answered;
}

bool OldQVProtocol::RecallClock(OldHandle handle, int32_t address) {
  if (!IsValidHandle(handle)) return false;
  UseSlot(handle);
  bool line_broken = false;
  if (IsSerialConnection()) {
    PurgeBothWays(handle);
    platform::LinkErrorState errors;
    line_broken = platform::ReadLinkErrors(handle, errors) && errors.errors == platform::kLinkBreak;
  }
  if (!line_broken) {
    char identity[kOldIdentTextSize];
    const bool answers = GetClockVersion(handle, identity);
    if (IsSerialConnection()) PurgeBothWays(handle);
    if (answers) return true;
  }
  return CallClockByAddr(handle, address);
}

OldHandle OldQVProtocol::OpenAndCallClock(int32_t com_port, int32_t baud, int32_t address) {
  const OldHandle handle = OpenPortSlot(com_port, baud);
  if (!IsValidHandle(handle)) return -1;
  SetLinkCmdVerify(handle, 1);
  if (CallClockByAddr(handle, address)) return handle;
  // Closed through the transport that owns the port, so no stale descriptor stays behind.
  ClosePort(handle);
  return 0;
}

bool OldQVProtocol::ReleasePort(OldHandle handle) {
  if (!IsValidHandle(handle)) return false;
  const int index = FindSessionSlot(handle);
  current_slot_ = index;
  if (Slot(index).called && EndCall(handle) && Slot(index).model_set)
    WriteSessionIni(index, Slot(index).clock_address);
  if (IsSerialConnection()) PurgeBothWays(handle);
  return ClosePort(handle);
}

int32_t OldQVProtocol::SearchClockOnPort(int32_t com_port, int32_t baud, char* out) {
  if (out == nullptr) return 0;
  const OldHandle handle = OpenPortSlot(com_port, baud);
  if (!IsValidHandle(handle)) return 0;
  SetPortParamsEx(handle, baud, 8, old::kMarkParity, 0 /* one stop bit */, 0);
  SetLinkCmdVerify(handle, 1);
  const std::string reply = SendCommand(handle, "CALW!", kSearchTimeoutMs);
  const old::CallWaitList found = old::ParseCallWaitReply(reply, terminator_);
  const size_t length = std::min(found.text.size(), kOldSearchTextSize - 1);
  std::memcpy(out, found.text.data(), length);
  out[length] = 0;
  ClosePort(handle);
  return found.count;
}

bool OldQVProtocol::SetClockIDLen(int32_t width) {
  if (width != 1 && width != 2) return false;
  address_width_ = width;
  return true;
}

bool OldQVProtocol::SetClockBaudRate(OldHandle handle, int32_t baud) {
  if (!IsValidHandle(handle) || baud <= 0) return false;
  const std::string command = OldCommandText("CIC").Dec(baud / 19200, 2).str();
  if (!ExchangeOk(handle, AsBytes(command), kSettingTimeoutMs)) return false;
  Slot(current_slot_).baud = baud;
  SetPortBaudRate(handle, baud, 255);
  return true;
}

bool OldQVProtocol::SetPortRWCardTimeOut(OldHandle handle, int32_t timeout_ms) {
  if (timeout_ms < 0) return false;
  card_timeout_ms_ = timeout_ms;
  if (GetClockVersionOrd(handle, true) != old::kOldClass2 || Slot(current_slot_).version < 1.3) return true;
  const std::string command = OldCommandText("CIR").Hex(static_cast<uint32_t>(timeout_ms) / 256, 2).str();
  return ExchangeOk(handle, AsBytes(command), kSettingTimeoutMs);
}

}  // namespace qv
