// Records read as text ("EO" for the next single record of a clock, "CA5" for a run of stored
// records), the hex-text CRC check, the code page and GB/Big5 conversions of the interface, and
// the test log.
#include <cstring>
#include <vector>

#include "gbbig5/gb2big5.h"
#include "old_command_ops.h"
#include "oldprotocol/check_crc16.h"
#include "oldprotocol/clock_texts.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/old_timing.h"
#include "oldprotocol/service_replies.h"
#include "platform/codepage.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace qv {
namespace {

constexpr size_t kRecordHexDigits = 64;
constexpr size_t kCheckPairDigits = 2;
constexpr uint32_t kMaxFirstRecord = 0xFFFF;  // four hex digits
constexpr int32_t kBitsPerByteOnLine = 10;    // start bit, eight data bits, stop bit

// The text of an "EO" reply, or nullopt when the reply is not valid (the slot's command verify
// switched on first, as the device wants for these reads).
std::optional<std::string> ReadStringReply(OldQVProtocol& d, OldHandle handle, int32_t address) {
  if (!d.IsValidHandle(handle) || !old::IsClockAddress(address)) return std::nullopt;
  d.SetLinkCmdVerify(handle, 1);
  const std::string command = OldCommandText("EO").ClockAddress(static_cast<uint32_t>(address), d.address_width()).str();
  std::string reply = d.Exchange(handle, AsBytes(command), OldReplyTimeoutMs());
  if (!d.ReplyIsValid(d.current_slot(), reply)) return std::nullopt;
  return reply;
}

// GB/Big5 results go into a caller buffer as long as the text: the conversions never lengthen
// a text, and one that did would not be cut into the buffer.
bool PutConverted(const char* text, char* out, ByteText (*convert)(std::string_view)) {
  if (text == nullptr || out == nullptr) return false;
  const std::string_view in(text);
  const ByteText converted = convert(in);
  if (converted.size() > in.size()) return false;
  std::memcpy(out, converted.data(), converted.size());
  out[converted.size()] = 0;
  return true;
}

}  // namespace

bool OldQVProtocol::RealReadStringRecord(OldHandle handle, int32_t address, char* out) {
  if (out == nullptr) return false;
  const auto reply = ReadStringReply(*this, handle, address);
  if (!reply) return false;
  if (IsReplyWord(*reply, TOldReplyWord::kOver)) return old::PutText(out, kOldReadTextSize, "");
  switch (reply->size()) {
    case 10:
    case 64: return old::PutText(out, kOldReadTextSize, *reply);
    case 30: {
      const auto text = old::DecodeStringRecord(*reply, old::HostNow());
      return text && old::PutText(out, kOldReadTextSize, *text);
    }
    default: return true;  // a form without a text: the out text stays as it was
  }
}

bool OldQVProtocol::RealReadStrRecord(OldHandle handle, int32_t address, char* out) {
  if (out == nullptr) return false;
  const auto reply = ReadStringReply(*this, handle, address);
  if (!reply) return false;
  if (IsReplyWord(*reply, TOldReplyWord::kOver)) return true;
  return old::PutText(out, kOldReadTextSize, *reply);
}

int32_t OldQVProtocol::ReadAllStringRecord(OldHandle handle, int32_t first, int32_t count, char* out) {
  constexpr int32_t kWriteFailed = 6, kNoReply = 3, kCheckFailed = 5, kDone = 0;
  // The count decides how much is read and written: beyond its bound nothing is sent.
  if (out == nullptr || count < 1 || count > kOldMaxStringRecords || first < 0 ||
      static_cast<uint32_t>(first) > kMaxFirstRecord)
    return kWriteFailed;
  if (!IsValidHandle(handle)) return kWriteFailed;
  SetLinkCmdVerify(handle, 1);
  const std::string command =
      OldCommandText("CA5").Hex(static_cast<uint32_t>(first), 4).Hex(static_cast<uint32_t>(count), 4).str();
  if (!WriteCommand(handle, AsBytes(command))) return kWriteFailed;

  const size_t length = static_cast<size_t>(count) * kRecordHexDigits + kCheckPairDigits;
  // The reply time-out, plus the time the bytes take on a serial line of known speed.
  int64_t timeout_ms = OldReplyTimeoutMs();
  const int32_t baud = Slot(current_slot_).baud;
  if (IsSerialConnection() && baud > 0)
    timeout_ms += static_cast<int64_t>(length) * kBitsPerByteOnLine * 1000 / baud;
  std::vector<uint8_t> bytes(length);
  int32_t got = 0;
  if (!ReadBytes(handle, bytes.data(), static_cast<int32_t>(length), &got, static_cast<int32_t>(timeout_ms)))
    return kNoReply;
  const std::string_view hex(reinterpret_cast<const char*>(bytes.data()), length);
  if (!old::CheckHexXor(hex)) {
    Fail(current_slot_, kOldCheckFailed);
    return kCheckFailed;
  }
  std::memcpy(out, hex.data(), length - kCheckPairDigits);
  out[length - kCheckPairDigits] = 0;
  return kDone;
}

bool OldQVProtocol::CheckCRC16(const char* hex) { return ::CheckCRC16(hex); }

// Every text of this suite is GBK: that is the ANSI code page the host sees.
int32_t OldQVProtocol::GetAnsiCodePage() { return static_cast<int32_t>(platform::kCodePageGbk); }

bool OldQVProtocol::GBTBIG5(const char* text, char* out) { return PutConverted(text, out, &GB2Big5::GBToBig5); }

bool OldQVProtocol::BIG5TGB(const char* text, char* out) { return PutConverted(text, out, &GB2Big5::Big5ToGB); }

void OldQVProtocol::WriteTestLog(const char* text) {
  if (text == nullptr) return;
  // Failures to write the log are not reported: the log is an aid, not a result.
  platform::AppendLine(platform::DataDir() / "Test.Txt", text);
}

}  // namespace qv
