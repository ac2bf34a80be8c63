// The clock's time (read, set, broadcast) and the texts a terminal shows: normal, welcome and
// first-window lines, a timed message and the multi-line notification.
#include <cmath>
#include <thread>

#include "feature_probes.h"
#include "old_command_ops.h"
#include "oldprotocol/clock_texts.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"

namespace qv {
namespace {

using enum old::OldFeature;

// The line travels as a single digit, so ShowClockMessage clamps it into 0 to 4 instead of
// refusing it.
constexpr int32_t kMaxMessageLine = 4;
constexpr int32_t kMaxMessageTicks = 99;  // two digits of quarter seconds
// A tick count of 0 stands for 3 seconds and each tick adds a quarter, so the two digits reach
// 27.75 seconds at 99.
constexpr double kMessageBaseSeconds = 3.0;
constexpr double kMessageTickSeconds = 0.25;
constexpr size_t kMaxNotificationLines = 255;  // two hex digits of line number

bool HasText(const char* text) { return text != nullptr && *text != 0; }

// A display text command: the code and the centred 16-byte field as hex.
bool SetDisplayText(OldQVProtocol& d, OldHandle handle, std::string_view code, const char* text) {
  if (!HasText(text)) return false;
  return oldops::Set(d, handle, OldCommandText(code).Text(old::DisplayFieldHex(text)).str());
}

std::string NotificationCommand(size_t line, std::string_view text) {
  std::string padded(text);
  padded.resize(old::kDisplayFieldSize, ' ');
  return OldCommandText("CHF").Hex(line, 2).Text(old::HexOfText(padded)).str();
}

}  // namespace

// --- Clock time ---

bool OldQVProtocol::ReadClockTime(OldHandle handle, double* time) {
  // Zeroed first, so a failed read or an unparsable reply leaves 0.0 and not the caller's old
  // value.
  old::PutValue(time, 0.0);
  const auto reply = old::ReadFeature(*this, handle, old::kClockTime);
  if (!reply) return false;
  const auto value = old::ParseClockTime(*reply);
  if (!value) return false;
  old::PutValue(time, *value);
  return true;
}

bool OldQVProtocol::ReadClockTimeString(OldHandle handle, char* out) {
  // The text read records its outcome, valid or not.
  const auto reply = old::ReadFeature(*this, handle, old::kClockTime, old::kOldClassUnknown,
                                      OldQVProtocol::FeatureRecord::kRecordOutcome);
  return reply && old::PutText(out, kOldReadTextSize, *reply);
}

bool OldQVProtocol::SetClockTime(OldHandle handle, double time) {
  if (!IsValidHandle(handle)) return false;
  // The device class decides which form of the time is written, so the handle is checked before
  // the class is looked up. A time that gives no text sends nothing.
  const auto text = old::ClockTimeText(time, oldops::DeviceClass(*this, handle) >= old::kOldClass2);
  if (!text) return false;
  return oldops::Set(*this, handle, "CD" + *text);
}

bool OldQVProtocol::SetClockTimeString(OldHandle handle, const char* text) {
  if (!HasText(text)) return false;  // "CD" alone is the read
  return oldops::Set(*this, handle, OldCommandText("CD").Text(text).str());
}

bool OldQVProtocol::SetPortAllClockTime(OldHandle handle, double time) {
  if (!IsValidHandle(handle)) return false;
  const auto text = old::ClockTimeText(time, oldops::DeviceClass(*this, handle) >= old::kOldClass2);
  if (!text) return false;
  // The text is built as in SetClockTime, but "CE" goes out as a write without an answer: the
  // result cannot tell whether a clock took the time.
  return oldops::WriteUnanswered(*this, handle, "CE" + *text);
}

// --- Display texts ---

bool OldQVProtocol::ShowClockMessage(OldHandle handle, const char* text, uint8_t flag, int32_t line, double seconds) {
  if (!IsValidHandle(handle) || !HasText(text)) return false;
  // Returning here leaves the recorded support for kClockMessage as it was, because no command was
  // tried.
  if (oldops::DeviceClass(*this, handle) != old::kOldClass2) return false;
  // Five seconds give (5 - 3) / 0.25 = 8 ticks. NaN and infinity count as 0 ticks, the shortest
  // message.
  const double ticks = std::isfinite(seconds) ? std::trunc((seconds - kMessageBaseSeconds) / kMessageTickSeconds) : 0;
  // The limit is applied while the value is still a double, since converting one that int32_t
  // cannot hold is undefined. Sixty seconds would be 228 ticks and become 99; three seconds or
  // less become 0.
  const int32_t quarter_seconds = ticks <= 0 ? 0 : static_cast<int32_t>(std::min<double>(ticks, kMaxMessageTicks));
  const std::string command = OldCommandText("CH8")
                                  .Dec(flag != 0 ? 1 : 0, 1)
                                  .Dec(std::clamp(line, 0, kMaxMessageLine), 1)
                                  .Dec(quarter_seconds, 2)
                                  .Text(old::DisplayFieldHex(text))
                                  .str();
  const bool ok = oldops::Set(*this, handle, command);
  SetCommandSupport(handle, kClockMessage, ok);
  return ok;
}

bool OldQVProtocol::SetClockNormalMessage(OldHandle handle, const char* text) {
  return SetDisplayText(*this, handle, "CH3", text);
}

bool OldQVProtocol::SetFirstWindowDispString(OldHandle handle, const char* text) {
  return SetDisplayText(*this, handle, "CH9", text);
}

bool OldQVProtocol::SetClockWelcomeMessage(OldHandle handle, const char* text) {
  return SetDisplayText(*this, handle, "CH4", text);
}

// The devices do not give their display texts back.
bool OldQVProtocol::ReadClockNormalMessage(OldHandle handle, char*) {
  // No command is sent and the caller's buffer stays untouched; only the slot is used.
  UseSlot(handle);
  return false;
}

bool OldQVProtocol::ReadFirstWindowDispString(OldHandle handle, char*) {
  UseSlot(handle);
  return false;
}

bool OldQVProtocol::ReadClockWelcomeMessage(OldHandle handle, char*) {
  UseSlot(handle);
  return false;
}

bool OldQVProtocol::SetNotification(OldHandle handle, const char* text, int32_t value, bool wrap) {
  if (!IsValidHandle(handle) || text == nullptr) return false;
  // Null is refused above, but a text that is empty after trimming is a request to clear; value
  // and wrap play no part in it.
  if (old::TrimText(text).empty()) {
    // Cleared with a blank first line, sent twice.
    const std::string clear = NotificationCommand(1, "");
    if (!oldops::Set(*this, handle, clear)) return false;
    return oldops::Set(*this, handle, clear);
  }
  const std::vector<std::string> lines = old::NotificationLines(text, wrap);
  // Checked before the first line goes out, so a text with too many lines changes nothing on the
  // device.
  if (lines.empty() || lines.size() > kMaxNotificationLines) return false;
  // Sends all lines but the last, numbered from 1. A refused line ends the call, and the lines
  // before it have already been sent.
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (!oldops::Set(*this, handle, NotificationCommand(i + 1, lines[i]))) return false;
  const std::string last = OldCommandText(NotificationCommand(lines.size(), lines.back())).Text("00").Dec(value, 2).str();
  return oldops::Set(*this, handle, last);
}

}  // namespace qv
