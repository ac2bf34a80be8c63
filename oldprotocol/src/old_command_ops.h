// The shapes every old-protocol setting and read command shares: a set is one command that
// succeeds on a success word, a read one command whose reply must be valid, and a few commands
// are written without waiting for a reply (devices that do not answer them).
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "old_protocol.h"

namespace qv::oldops {

inline constexpr int32_t kCommandTimeoutMs = 1000;
// Devices that take a command without answering need this long before the next one.
inline constexpr std::chrono::milliseconds kUnansweredPause{100};

// Set: true only on "#OK" / "DONE". An invalid handle sends nothing.
inline bool Set(OldQVProtocol& d, OldHandle handle, std::string_view command, int32_t timeout_ms = kCommandTimeoutMs,
                OldSecrecy secrecy = OldSecrecy::kPlain) {
  if (!d.IsValidHandle(handle)) return false;
  return d.ExchangeOk(handle, AsBytes(command), timeout_ms, secrecy);
}

// Read: the reply when it is valid (not empty, "ERROR" or "NSPT").
inline std::optional<std::string> Read(OldQVProtocol& d, OldHandle handle, std::string_view command,
                                       int32_t timeout_ms = kCommandTimeoutMs) {
  if (!d.IsValidHandle(handle)) return std::nullopt;
  std::string reply = d.Exchange(handle, AsBytes(command), timeout_ms);
  if (!d.ReplyIsValid(d.current_slot(), reply)) return std::nullopt;
  return reply;
}

// Written with terminator and check byte as the slot wants, no reply read; the pause lets the
// device take it.
inline bool WriteUnanswered(OldQVProtocol& d, OldHandle handle, std::string_view command) {
  if (!d.IsValidHandle(handle)) return false;
  const bool ok = d.WriteCommand(handle, AsBytes(command));
  std::this_thread::sleep_for(kUnansweredPause);
  return ok;
}

// The device class that decides a command's form (cached identification when known).
inline int32_t DeviceClass(OldQVProtocol& d, OldHandle handle) { return d.GetClockVersionOrd(handle, true); }

}  // namespace qv::oldops
