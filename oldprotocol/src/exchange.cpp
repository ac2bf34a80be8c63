// The command exchange: forming and writing commands, the whole-reply exchange through the
// transport, the streamed text reply, and the reply checks.
#include <algorithm>
#include <cstring>
#include <thread>

#include "common/verify.h"
#include "old_protocol.h"
#include "oldprotocol/old_replies.h"
#include "oldprotocol/old_timing.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr size_t kWriteBufferSize = 1024;  // a command with terminator and check byte
constexpr int32_t kTransportBufferSize = 2048;

// Overwrites a buffer that held a key or password, so it does not linger in memory.
void Wipe(void* data, size_t size) {
  volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

ByteView TextView(const char* text, int32_t length) {
  if (text == nullptr || length < 0) return {};
  return AsBytes(length > 0 ? std::string_view(text, static_cast<size_t>(length)) : std::string_view(text));
}

bool StartsWithCall(const TOldSessionSlot& s) {
  return s.command_length >= 4 && std::memcmp(s.command, "CALL", 4) == 0;
}

}  // namespace

// --- Writing ---

bool OldQVProtocol::WriteRaw(OldHandle handle, ByteView bytes) {
  last_error_ = 0;
  if (bytes.size() > kWriteBufferSize) return false;  // longer than any command may be
  if (write_gap_ms_ != 0) {
    // Devices need a pause between two writes on the same link.
    const OldLastWrite last = OldLastWriteOfLibrary();
    const auto gap = milliseconds(write_gap_ms_);
    const auto since = Clock::now() - last.at;
    if (last.handle == handle && since <= gap) std::this_thread::sleep_for(gap - since);
  }
  if (!comm_) return false;
  // The transport discards a serial port's input before it writes; so goes what is kept of it.
  if (IsSerialConnection()) link_input_.DropKept();
  uint8_t buffer[kWriteBufferSize];
  std::memcpy(buffer, bytes.data(), bytes.size());
  const bool ok = comm_->WriteData(buffer, static_cast<int32_t>(bytes.size()), 0);
  NoteOldWrite(handle);
  Wipe(buffer, bytes.size());
  return ok;
}

bool OldQVProtocol::WriteEcho(OldHandle handle, const char* bytes, int32_t length) {
  if (bytes == nullptr || length < 0) return false;
  return WriteRaw(handle, TextView(bytes, length));
}

bool OldQVProtocol::WriteCommand(OldHandle handle, ByteView text, OldSecrecy secrecy) {
  TOldSessionSlot& slot = UseSlot(handle);
  auto command = FormCommand(text, terminator_, slot.command_verify != 0, kWriteBufferSize);
  if (!command) return false;  // too long for a command: refused, nothing written
  TakeOwedCheck(handle, slot);
  std::memcpy(slot.command, command->data(), command->size());
  slot.command[command->size()] = 0;
  slot.command_length = static_cast<int32_t>(command->size());
  const bool ok = WriteRaw(handle, *command);
  if (secrecy == OldSecrecy::kCarriesSecret) {
    Wipe(slot.command, sizeof slot.command);
    slot.command_length = 0;
    Wipe(command->data(), command->size());
  }
  return ok;
}

bool OldQVProtocol::WriteText(OldHandle handle, const char* text, int32_t length) {
  if (text == nullptr || length < 0) return false;
  return WriteCommand(handle, TextView(text, length));
}

// --- Whole-reply exchange ---

std::string OldQVProtocol::Exchange(OldHandle handle, ByteView command, int32_t timeout_ms, OldSecrecy secrecy) {
  TOldSessionSlot& slot = UseSlot(handle);
  const int index = current_slot_;
  // A short pause before every command but the "E" family (real-time polls).
  if (command.empty() || command[0] != 'E') std::this_thread::sleep_for(milliseconds(2));
  auto request = FormCommand(command, terminator_, slot.command_verify != 0, kTransportBufferSize);
  if (!request || !comm_) return {};
  TakeOwedCheck(handle, slot);
  link_input_.DropKept();  // input from before this command cannot be its reply

  uint8_t reply[kTransportBufferSize] = {};
  int32_t length = 0;
  comm_->SetCheckByte(slot.command_verify != 0);
  comm_->SendAndReceive(request->data(), static_cast<int32_t>(request->size()), reply, &length,
                        static_cast<int32_t>(OldDeviceWait(timeout_ms).count()), slot.command_verify);
  if (secrecy == OldSecrecy::kCarriesSecret) Wipe(request->data(), request->size());

  ByteView got(reply, static_cast<size_t>(std::clamp(length, 0, kTransportBufferSize)));
  // The check byte the device still owed for its previous reply may lead this one.
  got = got.subspan(OwedCheckLead(got, slot.owed_check, terminator_));
  slot.owed_check = -1;
  if (got.empty()) {
    Fail(index, kOldNoReply);
    return {};
  }
  if (got.back() == static_cast<uint8_t>(terminator_)) slot.owed_check = Verify::XorCheck(got.data(), got.size());
  return ExtractCommandReply(got, terminator_);
}

std::string OldQVProtocol::SendCommand(OldHandle handle, const char* command, int32_t timeout_ms) {
  if (command == nullptr) return {};
  return Exchange(handle, AsBytes(command), timeout_ms);
}

bool OldQVProtocol::ExchangeOk(OldHandle handle, ByteView command, int32_t timeout_ms, OldSecrecy secrecy) {
  const std::string reply = Exchange(handle, command, timeout_ms, secrecy);
  return ReplyIsSuccess(current_slot_, reply);
}

bool OldQVProtocol::WaitOK(OldHandle handle, const char* command, int32_t timeout_ms) {
  if (command == nullptr) return false;
  return ExchangeOk(handle, AsBytes(command), timeout_ms);
}

// --- Streamed text reply ---

std::string OldQVProtocol::ReadReply(OldHandle handle, int32_t timeout_ms) {
  TOldSessionSlot& slot = UseSlot(handle);
  const int index = current_slot_;
  const bool after_call = StartsWithCall(slot);
  const auto start = Clock::now();
  const auto limit = OldDeviceWait(timeout_ms);
  slot.reply_length = 0;
  slot.reply[0] = 0;
  const int owed = slot.owed_check;
  slot.owed_check = -1;

  auto& length = slot.reply_length;
  auto finish = [&](std::string text) {
    slot.reply[length] = 0;
    if (Clock::now() - start > limit) Fail(index, kOldNoReply);
    return text;
  };

  for (;;) {
    const size_t room = kOldSlotBufferSize - static_cast<size_t>(length);
    size_t got = 0;
    if (IsSocketConnection()) {
      if (room == 0) break;
      const auto left = std::max(milliseconds(1), std::chrono::duration_cast<milliseconds>(limit - (Clock::now() - start)));
      ReadInto(handle, slot.reply + length, std::min<size_t>(1024, room), &got, left);
    } else {
      const int64_t waiting = GetInputCount(handle);
      if (waiting > 0) {
        if (static_cast<size_t>(waiting) > room) break;  // more than the reply buffer holds
        ReadInto(handle, slot.reply + length, static_cast<size_t>(waiting), &got, OldDeviceWait(timeout_ms));
      }
    }
    if (got > 0) {
      length += static_cast<int32_t>(got);
      // A check byte owed for the previous reply may arrive in front of this one.
      size_t lead = 0;
      const TextReplyScan scan = ScanTextReplyAfterOwed(ByteView(slot.reply, static_cast<size_t>(length)), owed,
                                                        terminator_, after_call, slot.command_verify != 0, &lead);
      if (lead > 0) {
        std::memmove(slot.reply, slot.reply + lead, static_cast<size_t>(length) - lead);
        length -= static_cast<int32_t>(lead);
      }
      const ByteView received(slot.reply, static_cast<size_t>(length));
      switch (scan.state) {
        case TextReplyState::kVerified:
          last_reply_verified_ = true;
          slot.command_verify = 1;  // the device sends check bytes: so will we
          return finish(std::string(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(scan.text_length)));
        case TextReplyState::kBadCheck:
          last_reply_verified_ = true;
          slot.command_verify = 1;
          Fail(index, kOldCheckFailed);
          return finish(std::string(ReplyWordText(TOldReplyWord::kError)));
        case TextReplyState::kPlain:
          last_reply_verified_ = false;
          slot.owed_check = Verify::XorCheck(received.data(), received.size());
          return finish(std::string(received.begin(), received.end() - 1));
        case TextReplyState::kIncomplete:
          break;
      }
    }
    if (Clock::now() - start > limit) {
      if (after_call && length > 0) {
        // A device that answers a call without a check byte gets commands without one.
        last_reply_verified_ = false;
        slot.command_verify = 0;
        return finish(std::string(slot.reply, slot.reply + length - 1));
      }
      Fail(index, kOldNoReply);
      return finish({});
    }
    WaitInput(handle, 1);
  }
  Fail(index, kOldNoReply);  // the reply does not fit the reply buffer
  return finish({});
}

bool OldQVProtocol::WriteBack(OldHandle handle, const char* command, char* out) {
  if (command == nullptr || !WriteCommand(handle, AsBytes(command))) return false;
  const std::string reply = ReadReply(handle, OldReplyTimeoutMs());
  if (!ReplyIsValid(current_slot_, reply)) return false;
  if (out != nullptr) std::memcpy(out, reply.c_str(), reply.size() + 1);  // at most 4096 bytes and NUL
  return true;
}

// --- Reply checks ---

bool OldQVProtocol::ReplyIsSuccess(int slot, std::string_view reply) {
  if (IsSuccessReply(reply)) return true;
  if (IsReplyWord(reply, TOldReplyWord::kErrKey)) Fail(slot, kOldKeyError);
  if (IsReplyWord(reply, TOldReplyWord::kNotSupported)) Fail(slot, kOldNotSupported);
  return false;
}

bool OldQVProtocol::ReplyIsValid(int slot, std::string_view reply) {
  if (IsReplyWord(reply, TOldReplyWord::kNotSupported)) {
    Fail(slot, kOldNotSupported);
    return false;
  }
  return !reply.empty() && !IsReplyWord(reply, TOldReplyWord::kError);
}

// Slot 0 asks for the handle's slot; any other index names the slot.
static int ResolveSlot(OldQVProtocol& self, OldHandle handle, int32_t slot) {
  if (slot != 0) return slot > 0 && slot < kOldSlotCount ? slot : -1;
  self.UseSlot(handle);
  return self.current_slot();
}

bool OldQVProtocol::CheckReplyOK(OldHandle handle, int32_t slot, const char* reply) {
  const int index = ResolveSlot(*this, handle, slot);
  return index >= 0 && ReplyIsSuccess(index, reply != nullptr ? reply : "");
}

bool OldQVProtocol::CheckReplyValid(OldHandle handle, int32_t slot, const char* reply) {
  const int index = ResolveSlot(*this, handle, slot);
  return index >= 0 && ReplyIsValid(index, reply != nullptr ? reply : "");
}

}  // namespace qv
