// The K09 consumption terminal's settings ("CY304" to "CY309"): holiday table, clock time
// periods, allowed charge money, periods and upper limits, all as hex texts.
#include <cstring>

#include "old_command_ops.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/old_timing.h"
#include "oldprotocol/terminal_texts.h"

namespace qv {
namespace {

constexpr size_t kPeriodChars = 8;
// Text of an unset clock time period; ReadClockTimePeriodsK09Ex shows it as an empty line.
constexpr std::string_view kEmptyPeriod = "FFFFFFFF";
constexpr int32_t kMax16 = 0xFFFF;
constexpr int32_t kMax24 = 0xFFFFFF;

bool InRange(int32_t value, int32_t high) { return value >= 0 && value <= high; }

// The reply of a K09 command (library reply time-out); empty for an invalid handle.
std::string K09Exchange(OldQVProtocol& d, OldHandle handle, std::string_view command) {
  if (!d.IsValidHandle(handle)) return {};
  return d.Exchange(handle, AsBytes(command), OldReplyTimeoutMs());
}

// The K09 success rule of the settings: the reply begins with "#OK".
bool K09Ok(OldQVProtocol& d, OldHandle handle, std::string_view command) {
  return K09Exchange(d, handle, command).starts_with("#OK");
}

// Zeroes the full kOldK09TextSize, so each buffer passed in must be that large. The readers call
// it before the exchange, which leaves empty texts when the read fails.
void Clear(char* out) {
  if (out != nullptr) std::memset(out, 0, kOldK09TextSize);
}

std::string_view Chars(std::string_view text, size_t from, size_t count) {
  // Starting past the end would make substr throw; clamping gives a shorter or empty piece for a
  // short reply.
  return text.substr(std::min(from, text.size()), count);
}

// Callers ask for at most six digits, so the cast to int32_t cannot overflow.
std::optional<int32_t> HexField(std::string_view text, size_t from, size_t count) {
  const auto v = old::ParseWholeNumber<uint32_t>(Chars(text, from, count), 16);
  if (!v) return std::nullopt;
  return static_cast<int32_t>(*v);
}

}  // namespace

bool OldQVProtocol::SetClockTimePeriodsK09(OldHandle handle, const char* start, const char* end) {
  if (start == nullptr || end == nullptr) return false;
  // The texts are joined without a separator, and ReadClockTimePeriodsK09 splits the reply at
  // character 8, so start has to be eight characters long.
  return K09Ok(*this, handle, OldCommandText("CY305").Text(start).Text(end).str());
}

bool OldQVProtocol::SetClockTimePeriodsK09Ex(OldHandle handle, const char* lines) {
  if (lines == nullptr) return false;
  OldCommandText command("CY305");
  // Only the line breaks are dropped: "AAAAAAAA\r\nBBBBBBBB" is sent as "CY305AAAAAAAABBBBBBBB".
  for (const char* c = lines; *c != 0; ++c)
    if (*c != '\r' && *c != '\n') command.Text(std::string_view(c, 1));
  return K09Ok(*this, handle, command.str());
}

bool OldQVProtocol::ReadClockTimePeriodsK09(OldHandle handle, char* out1, char* out2) {
  Clear(out1);
  Clear(out2);
  const auto reply = oldops::Read(*this, handle, "CY305", OldReplyTimeoutMs());
  if (!reply) return false;
  // Sixteen F's mean neither period is set, which counts as success with both texts left empty. If
  // only one is unset, it is handed out as "FFFFFFFF".
  if (Chars(*reply, 0, 2 * kPeriodChars) == std::string(2 * kPeriodChars, 'F')) return true;
  return old::PutText(out1, kOldK09TextSize, Chars(*reply, 0, kPeriodChars)) &&
         old::PutText(out2, kOldK09TextSize, Chars(*reply, kPeriodChars, kPeriodChars));
}

bool OldQVProtocol::ReadClockTimePeriodsK09Ex(OldHandle handle, char* out) {
  Clear(out);
  const auto reply = oldops::Read(*this, handle, "CY305", OldReplyTimeoutMs());
  if (!reply) return false;
  std::string text;
  // Only whole periods are taken, so 20 characters give two lines and the last four are ignored.
  // An unset period keeps its line but leaves it empty, so "12345678FFFFFFFF" becomes
  // "12345678\r\n\r\n" and the line number still tells the period.
  for (size_t at = 0; at + kPeriodChars <= reply->size(); at += kPeriodChars) {
    const std::string_view period = std::string_view(*reply).substr(at, kPeriodChars);
    if (period != kEmptyPeriod) text += period;
    text += "\r\n";
  }
  return old::PutText(out, kOldK09TextSize, text);
}

bool OldQVProtocol::ClearClockTimePeriodsK09(OldHandle handle) {
  return K09Ok(*this, handle, "CY305FFFFFFFF");
}

bool OldQVProtocol::SetAllowChargeMoneyK09(OldHandle handle, int32_t value1, int32_t value2, int32_t value3) {
  // Each value must fit its four digits, because the reader finds the fields by position. 256, 1
  // and 0 give "CY308010000010000".
  if (!InRange(value1, kMax16) || !InRange(value2, kMax16) || !InRange(value3, kMax16)) return false;
  const std::string command = OldCommandText("CY308")
                                  .Hex(static_cast<uint32_t>(value1), 4)
                                  .Hex(static_cast<uint32_t>(value2), 4)
                                  .Hex(static_cast<uint32_t>(value3), 4)
                                  .str();
  // Any reply Read accepts counts as success; "#OK" is not looked for here as in the CY305 and
  // CY306 settings.
  return oldops::Read(*this, handle, command, OldReplyTimeoutMs()).has_value();
}

bool OldQVProtocol::ReadAllowChargeMoneyK09(OldHandle handle, int32_t* value1, int32_t* value2, int32_t* value3) {
  const auto reply = oldops::Read(*this, handle, "CY308", OldReplyTimeoutMs());
  if (!reply) return false;
  // All three fields are parsed before the first output is set, so a short reply changes none of
  // them.
  const auto a = HexField(*reply, 0, 4);
  const auto b = HexField(*reply, 4, 4);
  const auto c = HexField(*reply, 8, 4);
  if (!a || !b || !c) return false;  // money the reply does not hold is not made up
  old::PutValue(value1, *a);
  old::PutValue(value2, *b);
  old::PutValue(value3, *c);
  return true;
}

bool OldQVProtocol::SetAllowChargePeriodsK09(OldHandle handle, const char* text1, const char* text2,
                                             const char* text3) {
  if (text1 == nullptr || text2 == nullptr || text3 == nullptr) return false;
  // The three texts are joined without a separator; the reader cuts the reply at characters 8 and
  // 16, so the first two must be eight long.
  const std::string command = OldCommandText("CY309").Text(text1).Text(text2).Text(text3).str();
  return oldops::Read(*this, handle, command, OldReplyTimeoutMs()).has_value();
}

bool OldQVProtocol::ReadAllowChargePeriodsK09(OldHandle handle, char* out1, char* out2, char* out3) {
  Clear(out1);
  Clear(out2);
  Clear(out3);
  const auto reply = oldops::Read(*this, handle, "CY309", OldReplyTimeoutMs());
  if (!reply) return false;
  return old::PutText(out1, kOldK09TextSize, Chars(*reply, 0, kPeriodChars)) &&
         old::PutText(out2, kOldK09TextSize, Chars(*reply, kPeriodChars, kPeriodChars)) &&
         old::PutText(out3, kOldK09TextSize, Chars(*reply, 2 * kPeriodChars, kPeriodChars));
}

bool OldQVProtocol::ClearAllowChargePeriodsK09(OldHandle handle) {
  const std::string reply = Exchange(handle, AsBytes("CY309" + std::string(3 * kPeriodChars, 'F')),
                                     oldops::kCommandTimeoutMs);
  return ReplyIsValid(current_slot_, reply);
}

bool OldQVProtocol::SetAllowChargeUpperLimitK09(OldHandle handle, int32_t index, int32_t value16, int32_t value24) {
  if (!InRange(index, 0xFF) || !InRange(value16, kMax16) || !InRange(value24, kMax24)) return false;
  // Fields of 2, 4 and 6 digits: index 1, value16 256 and value24 65536 give "CY306010100010000".
  const std::string command = OldCommandText("CY306")
                                  .Hex(static_cast<uint32_t>(index), 2)
                                  .Hex(static_cast<uint32_t>(value16), 4)
                                  .Hex(static_cast<uint32_t>(value24), 6)
                                  .str();
  return K09Ok(*this, handle, command);
}

bool OldQVProtocol::ReadAllowChargeUpperLimitK09(OldHandle handle, int32_t index, int32_t* value16,
                                                 int32_t* value24) {
  if (!InRange(index, 0xFF)) return false;
  const std::string command = OldCommandText("CY306").Hex(static_cast<uint32_t>(index), 2).str();
  const auto reply = oldops::Read(*this, handle, command, OldReplyTimeoutMs());
  if (!reply) return false;
  // The reply's first two characters, the place the index has in the set command, are skipped. A
  // field that is missing or not hex becomes 0 and the read still succeeds, unlike
  // ReadAllowChargeMoneyK09.
  old::PutValue(value16, HexField(*reply, 2, 4).value_or(0));
  old::PutValue(value24, HexField(*reply, 6, 6).value_or(0));
  return true;
}

bool OldQVProtocol::SetHolidaytable(OldHandle handle, const char* text) {
  if (text == nullptr) return false;
  // A table longer than one command can carry is refused (the exchange sends nothing).
  return ExchangeOk(handle, AsBytes(OldCommandText("CY304").Text(text).str()), oldops::kCommandTimeoutMs);
}

bool OldQVProtocol::Readholidaytabale(OldHandle handle, const char** out) {
  const std::string reply = Exchange(handle, AsBytes("CY304"), oldops::kCommandTimeoutMs);
  // Checked before the assignment, so a failed read leaves the earlier text and the caller's
  // pointer as they were.
  if (!ReplyIsValid(current_slot_, reply)) return false;
  // The object keeps the text until its next read of the table.
  holiday_table_ = reply;
  // The pointer belongs to this object and must not be freed; it dies with the object too.
  if (out != nullptr) *out = holiday_table_.c_str();
  return true;
}

}  // namespace qv
