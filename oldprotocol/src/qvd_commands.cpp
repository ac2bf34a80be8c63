// The consumption-server terminal operations: text commands closed by '!' and an XOR byte,
// answered by binary replies (see oldprotocol/qvd_frames.h), the feedback frames and the family's
// timing values. Their results are the family's own codes (qvd::Result), not the shared ones.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "old_protocol.h"
#include "hex_fields.h"
#include "old_errors.h"
#include "oldprotocol/clock_texts.h"
#include "oldprotocol/download_codec.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/old_timing.h"
#include "oldprotocol/qvd_frames.h"
#include "platform/raw_link.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;
using namespace qvd;

constexpr size_t kReadPiece = 1024;

// Positions in qvd_timing_, in the order in which QVDSetTimeParam takes its values. A change here
// has to be made there too.
enum TimingIndex { kReplyTimeout = 0, kLongReplyTimeout = 1, kFirstCharWindow = 2, kSpareTime = 3 };

// The attribute lets the compiler check each call's arguments against its format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had. The minimum limits it to the 1023
  // characters really stored, so a longer text is cut.
  return n < 0 ? std::string() : std::string(text, std::min<size_t>(static_cast<size_t>(n), sizeof text - 1));
}

std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// Hex digits as one number; nullopt for no digits, a non-hex character or more than 32 bits.
std::optional<uint32_t> HexNumber(std::string_view hex) {
  // Eight hex digits fill 32 bits, so the shift below cannot lose any.
  if (hex.empty() || hex.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const char c : hex) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// Data bytes `first`..`first + count - 1` of a data text as one big-endian number.
std::optional<uint32_t> DataField(std::string_view data_hex, size_t first, size_t count) {
  // Positions count data bytes, two characters each: byte 1, count 2 of "0012AB" is "12AB", or
  // 4779. A count above 4 gives nullopt, because HexNumber takes at most eight digits.
  if (data_hex.size() < 2 * (first + count)) return std::nullopt;
  return HexNumber(data_hex.substr(2 * first, 2 * count));
}

// A field of a data text to read: `count` data bytes from `first` into *value.
struct DataFieldSpec {
  size_t first;
  size_t count;
  uint32_t* value;
};
// Reads every field; false as soon as one is missing or not a hex number.
bool ReadDataFields(std::string_view data_hex, std::initializer_list<DataFieldSpec> fields) {
  // Fields read before a bad one have already been stored. The callers therefore read into local
  // variables and pass them on only after true.
  for (const DataFieldSpec& field : fields) {
    const auto value = DataField(data_hex, field.first, field.count);
    if (!value) return false;
    *field.value = *value;
  }
  return true;
}

// A decimal text as a number: `none` for the empty text, nullopt for anything but digits.
std::optional<int32_t> DecimalOrNone(const char* text, int32_t none) {
  const std::string_view digits = TextOf(text);
  if (digits.empty()) return none;
  // Nine digits at most: 999999999 still fits into int32_t, while ten digits might not.
  if (digits.size() > 9) return std::nullopt;
  int32_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

// --- Exchange ---

bool OldQVProtocol::QVDWrite(OldHandle handle, ByteView bytes) {
  // Selects the handle's slot before anything is sent.
  UseSlot(handle);
  return WriteRaw(handle, bytes);
}

size_t OldQVProtocol::QVDReadPiece(OldHandle handle, uint8_t* piece, size_t size) {
  // Bytes left over from an earlier reply come first, since they arrived before anything still on
  // the link.
  if (const size_t kept = link_input_.TakeKept(piece, size); kept > 0) return kept;
  const int64_t r = IsSocketConnection() ? link_input_.SocketRead(piece, size) : platform::ReadWaiting(handle, piece, size);
  // An error and an empty link both give 0; the reading loops then go on until their time-out.
  return r > 0 ? static_cast<size_t>(r) : 0;
}

// Collects pieces and scans everything received so far after each one, because a reply may arrive
// in parts. Any verdict but kIncomplete ends the wait and is returned, together with the data the
// scan found. Running out of time gives kIncomplete and an empty text.
int32_t OldQVProtocol::QVDReadReply(OldHandle handle, int32_t timeout_ms, std::string* data_hex) {
  data_hex->clear();
  Bytes received;
  const auto start = Clock::now();
  const auto limit = OldDeviceWait(timeout_ms);
  for (;;) {
    uint8_t piece[kReadPiece];
    const size_t got = QVDReadPiece(handle, piece, sizeof piece);
    if (got > 0) {
      received.insert(received.end(), piece, piece + got);
      qvd::ReplyScan scan = qvd::ScanReply(ByteView(received.data(), received.size()));
      if (scan.result != kIncomplete) {
        // Bytes behind a complete reply belong to whatever comes next.
        if (scan.result == kOk) {
          // The length of the reply in bytes: header, data (two hex characters each) and one
          // closing byte. With six characters of data that is the header size plus 4.
          const size_t used = kReplyHeaderSize + scan.data_hex.size() / 2 + 1;
          if (used < received.size())
            link_input_.Unread(ByteView(received.data() + used, received.size() - used));
        }
        *data_hex = std::move(scan.data_hex);
        return scan.result;
      }
      // Ends a stream that never forms a reply. The time-out alone would not do so, because it is
      // skipped as long as bytes keep coming.
      if (received.size() > 2 * kLongTextSize) return kIncomplete;
      continue;
    }
    // Tested only when nothing was read, so bytes already waiting are used even after the limit
    // has passed.
    if (Clock::now() - start >= limit) return kIncomplete;
    WaitInput(handle, 1);
  }
}

int32_t OldQVProtocol::QVDCommand(OldHandle handle, std::string_view text, int32_t timeout_ms, std::string* data_hex) {
  // The text must already end with '!', as in the calls below.
  const Bytes command = qvd::TextCommand(text);
  if (!QVDWrite(handle, ByteView(command.data(), command.size()))) return kWriteFailed;
  return QVDReadReply(handle, timeout_ms, data_hex);
}

// The command, its reply and the status byte: 0 leaves the data after the status in *rest.
int32_t OldQVProtocol::QVDStatusCommand(OldHandle handle, std::string_view text, std::string* rest,
                                        int32_t timeout_ms) {
  std::string data;
  // A time-out of 0 or less stands for the configured reply time-out.
  const int32_t result = QVDCommand(handle, text, timeout_ms > 0 ? timeout_ms : qvd_timing_[kReplyTimeout], &data);
  if (result != kOk) return result;
  const auto status = HexNumber(std::string_view(data).substr(0, 2));
  // A single digit would pass as a hex number, so the length is checked as well; a status takes
  // two.
  if (!status || data.size() < 2) return kBadField;
  // The terminal's status is returned as the result. A reply of "0005" gives kOk and a rest of
  // "05"; "03" gives 3 and leaves *rest alone.
  if (*status != 0) return static_cast<int32_t>(*status);
  if (rest != nullptr) *rest = data.substr(2);
  return kOk;
}

// --- Status commands ---

int32_t OldQVProtocol::QVDClearAllRecord(OldHandle handle) { return QVDStatusCommand(handle, "CE30!"); }
int32_t OldQVProtocol::QVDDelManyRecord(OldHandle handle, int32_t count) {
  // The count has a field of two decimal digits, hence the limit of 99.
  if (!InRange(count, 0, 99)) return kBadArgument;
  return QVDStatusCommand(handle, Format("CE32%.2d!", count));
}
int32_t OldQVProtocol::QVDClearWhiteCard(OldHandle handle) { return QVDStatusCommand(handle, "CE40!"); }

namespace {

// The white-card code of four characters as a number: its decimal value, 0 when it is not a
// decimal number; nullopt for a negative number, which does not fit the four hex digits sent.
std::optional<int32_t> WhiteCardCode(std::string_view code) {
  const bool negative = !code.empty() && code.front() == '-';
  const std::string digits(code.substr(!code.empty() && (negative || code.front() == '+') ? 1 : 0));
  // The sign is already removed, and -1 marks an empty remainder. A lone "-" or "+" therefore ends
  // up as 0, like text that is not a number.
  const auto value = DecimalOrNone(digits.c_str(), -1);
  if (!value || *value < 0) return 0;
  // "-000" counts as zero and is accepted; "-012" is refused.
  if (negative && *value != 0) return std::nullopt;
  return value;
}

// The white-card fields: nullopt when one is out of range; the code as four hex digits.
std::optional<std::string> WhiteCardText(const char* prefix, const char* card, const char* code, int32_t two_digit,
                                         int32_t three_digit, int32_t seven_digit, bool flag) {
  if (TextOf(card).size() != 10 || TextOf(code).size() != 4) return std::nullopt;
  if (!InRange(two_digit, 0, 99) || !InRange(three_digit, 0, 255) || !InRange(seven_digit, 0, 9999999))
    return std::nullopt;
  const auto code_value = WhiteCardCode(TextOf(code));
  if (!code_value) return std::nullopt;
  // The low 15 bits carry the code and the top bit carries the flag. Code "0123" with the flag set
  // is 007B plus 8000, sent as "807B". Four characters give at most 9999, which fits into the 15
  // bits.
  const uint32_t word = (static_cast<uint32_t>(*code_value) & 0x7FFF) | (flag ? 0x8000u : 0);
  // The fields go out in a different order from the parameters: the seven-digit number stands
  // before the three-digit one, and the code word comes last.
  return Format("%s%.10s%.2d%.7d%.3d%.4X!", prefix, card, two_digit, seven_digit, three_digit, word);
}

}  // namespace

int32_t OldQVProtocol::QVDAddWhiteCard(OldHandle handle, const char* card, const char* code, int32_t two_digit,
                                       int32_t three_digit, int32_t seven_digit) {
  // A new entry is sent with the flag bit clear; QVDEditWhiteCard can set it.
  const auto text = WhiteCardText("CE41", card, code, two_digit, three_digit, seven_digit, false);
  return text ? QVDStatusCommand(handle, *text) : kBadArgument;
}
int32_t OldQVProtocol::QVDEditWhiteCard(OldHandle handle, const char* card, const char* code, int32_t two_digit,
                                        int32_t three_digit, int32_t seven_digit, int32_t flag) {
  // Only a flag of exactly 1 sets the bit; any other value clears it.
  const auto text = WhiteCardText("CE42", card, code, two_digit, three_digit, seven_digit, flag == 1);
  return text ? QVDStatusCommand(handle, *text) : kBadArgument;
}
int32_t OldQVProtocol::QVDDelWhiteCard(OldHandle handle, const char* card) {
  if (TextOf(card).size() != 10) return kBadArgument;
  return QVDStatusCommand(handle, Format("CE43%.10s!", card));
}
int32_t OldQVProtocol::QVDSetClientParamter(OldHandle handle, int32_t index, const char* text, int32_t two_digit,
                                            int32_t digit, int32_t word1, int32_t word2, int32_t word3) {
  // Blanks around the text are removed first, and what remains must be 40 characters, because the
  // command has no lengths and each field is found by its position.
  const std::string_view trimmed = old::TrimText(TextOf(text));
  if (!InRange(index, 0, 999) || !InRange(two_digit, 0, 99) || trimmed.size() != 40 || !InRange(digit, 0, 9) ||
      !InRange(word1, 0, 65535) || !InRange(word2, 0, 65535) || !InRange(word3, 0, 65535))
    return kBadArgument;
  // The single digit goes between the second and third word, unlike in the parameter list.
  // QVDReadClientParamter finds it in the same place. The copy into a string supplies the
  // terminator that "%s" needs.
  return QVDStatusCommand(handle, Format("CE211%.3d%.2d%.40s%.5d%.5d%.1d%.5d!", index, two_digit,
                                         std::string(trimmed).c_str(), word1, word2, digit, word3));
}
int32_t OldQVProtocol::QVDSetServerDateTime(OldHandle handle, const char* text) {
  if (TextOf(text).size() > 14) return kBadArgument;
  // At most 14 characters. A null or empty text gives "CD!", the command QVDReadServerDateTime
  // sends.
  return QVDStatusCommand(handle, Format("CD%.14s!", text == nullptr ? "" : text));
}
int32_t OldQVProtocol::QVDSetServerPriceNo(OldHandle handle, int32_t number, int32_t price) {
  if (!InRange(number, 0, 99) || !InRange(price, 0, 65535)) return kBadArgument;
  return QVDStatusCommand(handle, Format("CE221%.2d%.5d!", number, price));
}
int32_t OldQVProtocol::QVDSetOffLineAlarm(OldHandle handle, const char* text) {
  // An empty or null text counts as 0; anything but digits is refused.
  const auto value = DecimalOrNone(text, 0);
  if (!value || !InRange(*value, 0, 9)) return kBadArgument;
  return QVDStatusCommand(handle, Format("CE271%.1d!", *value));
}
int32_t OldQVProtocol::QVDCardLockStatu(OldHandle handle, const char* text) {
  return QVDStatusCommand(handle, Format("CE47%s!", text == nullptr ? "" : text));
}
int32_t OldQVProtocol::QVDSetServerCardLength(OldHandle handle, int32_t length) {
  if (!InRange(length, 0, 99)) return kBadArgument;
  // Length 0 gives "CL00!", which is also what QVDReadServerCardLength sends.
  return QVDStatusCommand(handle, Format("CL%.2d!", length));
}
int32_t OldQVProtocol::QVDCallServer(OldHandle handle, int32_t address) {
  if (!IsValidHandle(handle)) return 1;
  // The low byte of the address as two hex digits, so 26 is sent as "CALL1A!"; higher bits are
  // dropped.
  return QVDStatusCommand(handle, Format("CALL%.2X!", static_cast<unsigned>(address & 0xFF)));
}
int32_t OldQVProtocol::QVDSetServerID(OldHandle handle, int32_t value1, int32_t value2) {
  if (!IsValidHandle(handle)) return 1;
  // Each value is reduced to its low byte and sent as two hex digits: 1 and 255 give "CE2301FF!".
  return QVDStatusCommand(handle, Format("CE23%.2X%.2X!", static_cast<unsigned>(value1 & 0xFF),
                                         static_cast<unsigned>(value2 & 0xFF)));
}
bool OldQVProtocol::QVDSetManagerCard(OldHandle handle, const char* card) {
  if (!IsValidHandle(handle)) return false;
  // At most ten characters of the card are sent. The status code is reduced to success or failure,
  // so the reason is not reported.
  return QVDStatusCommand(handle, Format("CO%.10s!", card == nullptr ? "" : card)) == kOk;
}
bool OldQVProtocol::QVDSetManagerPassword(OldHandle handle, const char* password) {
  if (!IsValidHandle(handle)) return false;
  // At most four characters are sent, and null is sent as an empty text.
  return QVDStatusCommand(handle, Format("CE25%.4s!", password == nullptr ? "" : password)) == kOk;
}

// --- Reads ---

int32_t OldQVProtocol::QVDReadManyRecord(OldHandle handle, int32_t count, int32_t* n, char* out) {
  // Cleared before the range check, so a refused count also reports no records. QVDReadPageRecord
  // does not touch *n until it succeeds.
  if (n != nullptr) *n = 0;
  if (!InRange(count, 0, 99)) return kBadArgument;
  return QVDReadRecords(handle, Format("CE31%.2d!", count), n, out);
}
int32_t OldQVProtocol::QVDReadPageRecord(OldHandle handle, int32_t page, int32_t* n, char* out) {
  if (!InRange(page, 0, 9999)) return kBadArgument;
  return QVDReadRecords(handle, Format("CE34%.4d!", page), n, out);
}
// Shared by both record reads; it waits the long reply time-out. After the status comes one byte
// with the number of records, then the records, which are handed out as hex text. out must have
// room for kLongTextSize.
int32_t OldQVProtocol::QVDReadRecords(OldHandle handle, std::string_view text, int32_t* n, char* out) {
  std::string rest;
  const int32_t result = QVDStatusCommand(handle, text, &rest, qvd_timing_[kLongReplyTimeout]);
  if (result != kOk) return result;
  const auto count = DataField(rest, 0, 1);
  if (!count) return kBadField;
  if (!old::PutText(out, kLongTextSize, std::string_view(rest).substr(2))) return kBadField;
  // Set last, so a count is reported only when the text has been stored too.
  if (n != nullptr) *n = static_cast<int32_t>(*count);
  return kOk;
}

int32_t OldQVProtocol::QVDReadCount(OldHandle handle, std::string_view text, int32_t* count) {
  std::string rest;
  const int32_t result = QVDStatusCommand(handle, text, &rest);
  if (result != kOk) return result;
  // The number is two bytes, high byte first: "012C" is 300.
  const auto value = DataField(rest, 0, 2);
  if (!value) return kBadField;
  if (count != nullptr) *count = static_cast<int32_t>(*value);
  return kOk;
}
int32_t OldQVProtocol::QVDReadPageCount(OldHandle handle, int32_t* count) {
  // Preset to 0 here, whereas the other two count reads leave *count unchanged on failure.
  if (count != nullptr) *count = 0;
  return QVDReadCount(handle, "CE35!", count);
}
int32_t OldQVProtocol::QVDReadRecordCount(OldHandle handle, int32_t* count) {
  return QVDReadCount(handle, "CE33!", count);
}
int32_t OldQVProtocol::QVDReadWhiteCardCount(OldHandle handle, int32_t* count) {
  return QVDReadCount(handle, "CE45!", count);
}

int32_t OldQVProtocol::QVDReadWhiteCard(OldHandle handle, const char* card, char* code, int32_t* two_digit,
                                        int32_t* three_digit, int32_t* seven_digit, int32_t* extra, int32_t* flag) {
  if (TextOf(card).size() != 10) return kBadArgument;
  std::string rest;
  const int32_t result = QVDStatusCommand(handle, Format("CE44%.10s!", card), &rest);
  if (result != kOk) return result;
  uint32_t two, seven, three, word, more;
  // The layout after the status, in bytes: 0 the two-digit number, 1 to 4 the seven-digit one, 5
  // the three-digit one, 6 and 7 the code word, 8 and 9 the extra value. The outputs are written
  // only when all five fields can be read.
  if (!ReadDataFields(rest, {{0, 1, &two}, {1, 4, &seven}, {5, 1, &three}, {6, 2, &word}, {8, 2, &more}}))
    return kBadField;
  old::PutValue(two_digit, static_cast<int32_t>(two));
  old::PutValue(seven_digit, static_cast<int32_t>(seven));
  old::PutValue(three_digit, static_cast<int32_t>(three));
  old::PutValue(flag, (word & 0x8000) != 0 ? 1 : 0);
  // The reverse of WhiteCardText: the word 807B gives flag 1 and code "0123". The precision
  // restores the leading zeros, and 5 is four characters plus the terminator.
  old::PutText(code, 5, Format("%.4u", word & 0x7FFF));
  old::PutValue(extra, static_cast<int32_t>(more));
  return kOk;
}

int32_t OldQVProtocol::QVDReadClientParamter(OldHandle handle, int32_t index, char* text, int32_t* two_digit,
                                             int32_t* digit, int32_t* word1, int32_t* word2, int32_t* word3) {
  if (!InRange(index, 0, 999)) return kBadArgument;
  std::string rest;
  const int32_t result = QVDStatusCommand(handle, Format("CE210%.3d!", index), &rest);
  if (result != kOk) return result;
  uint32_t two, first, second, one, third;
  // Bytes 1 to 20, between the first two fields, hold the text. Success here means at least 28
  // bytes are present, so the substring below lies within the data.
  if (!ReadDataFields(rest, {{0, 1, &two}, {21, 2, &first}, {23, 2, &second}, {25, 1, &one}, {26, 2, &third}}))
    return kBadField;
  old::PutValue(two_digit, static_cast<int32_t>(two));
  old::PutText(text, 41, std::string_view(rest).substr(2, 40));
  old::PutValue(word1, static_cast<int32_t>(first));
  old::PutValue(word2, static_cast<int32_t>(second));
  old::PutValue(digit, static_cast<int32_t>(one));
  old::PutValue(word3, static_cast<int32_t>(third));
  return kOk;
}

// Does not use QVDStatusCommand, because a status other than 0 is followed by a second byte with
// the reason, and that byte is the result: "0105" returns 5.
int32_t OldQVProtocol::QVDInitServer(OldHandle handle) {
  std::string data;
  const int32_t result = QVDCommand(handle, "CE20!", qvd_timing_[kReplyTimeout], &data);
  if (result != kOk) return result;
  const auto status = DataField(data, 0, 1);
  if (!status) return kBadField;
  if (*status == 0) return kOk;
  const auto reason = DataField(data, 1, 1);
  return reason ? static_cast<int32_t>(*reason) : kBadField;
}

int32_t OldQVProtocol::QVDReadText(OldHandle handle, std::string_view text, char* out) {
  std::string rest;
  const int32_t result = QVDStatusCommand(handle, text, &rest);
  if (result != kOk) return result;
  // The data after the status is handed out as hex text, not decoded; out must have room for
  // kTextSize.
  return old::PutText(out, kTextSize, rest) ? kOk : kBadField;
}
int32_t OldQVProtocol::QVDGetServerVersion(OldHandle handle, char* out) { return QVDReadText(handle, "CE24!", out); }
int32_t OldQVProtocol::QVDReadServerDateTime(OldHandle handle, char* out) { return QVDReadText(handle, "CD!", out); }
int32_t OldQVProtocol::QVDReadOffLineAlarm(OldHandle handle, char* out) { return QVDReadText(handle, "CE270!", out); }

int32_t OldQVProtocol::QVDReadServerPriceNo(OldHandle handle, int32_t number, int32_t* price) {
  if (!InRange(number, 0, 99)) return kBadArgument;
  std::string rest;
  const int32_t result = QVDStatusCommand(handle, Format("CE220%.2d!", number), &rest);
  if (result != kOk) return result;
  // A reply with no data after the status means a price of 0.
  const auto value = rest.empty() ? std::optional<uint32_t>(0) : HexNumber(rest);
  if (!value) return kBadField;
  if (price != nullptr) *price = static_cast<int32_t>(*value);
  return kOk;
}

// text serves both directions: mode 0 reads the unit into it, any higher mode sends the digit it
// holds. Modes of 2 or more accept values up to 2, mode 1 up to 9.
int32_t OldQVProtocol::QVDServerMoneyUnit(OldHandle handle, int32_t mode, char* text) {
  if (mode < 0) return kBadArgument;
  if (mode == 0) {
    // Written out here instead of using QVDStatusCommand, so that a failed write can hand out the
    // default "1". A failed reply leaves text unchanged.
    const Bytes command = qvd::TextCommand("CE260!");
    if (!QVDWrite(handle, ByteView(command.data(), command.size()))) {
      old::PutText(text, kTextSize, "1");
      return kWriteFailed;
    }
    std::string data;
    const int32_t result = QVDReadReply(handle, qvd_timing_[kReplyTimeout], &data);
    if (result != kOk) return result;
    const auto status = DataField(data, 0, 1);
    if (!status) return kBadField;
    if (*status != 0) return static_cast<int32_t>(*status);
    const std::string_view rest = std::string_view(data).substr(2);
    const auto value = rest.empty() ? std::optional<uint32_t>(0) : HexNumber(rest);
    if (!value) return kBadField;
    // The reply is hex but the caller gets decimal text: "0A" becomes "10".
    return old::PutText(text, kTextSize, std::to_string(*value)) ? kOk : kBadField;
  }
  // An empty or null text means a unit of 1.
  const auto value = DecimalOrNone(text, 1);
  if (!value || !InRange(*value, 0, 9)) return kBadArgument;
  if (mode >= 2 && *value > 2) return kBadArgument;
  return QVDStatusCommand(handle, Format("CE261%.1d!", *value));
}

int32_t OldQVProtocol::QVDReadServerCardLength(OldHandle handle, int32_t* length) {
  std::string rest;
  const int32_t result = QVDStatusCommand(handle, "CL00!", &rest);
  if (result != kOk) return result;
  if (length != nullptr) {
    int32_t value = 0;
    bool decimal = !rest.empty() && rest.size() <= 9;
    for (const char c : rest) {
      if (c < '0' || c > '9') decimal = false;
      else value = value * 10 + (c - '0');
    }
    *length = decimal ? value : 10;
  }
  return kOk;
}

// Builds a binary frame, so it cannot use the text commands. Every two decimal digits become one
// byte: "0512" is sent as the count 2 and the bytes 05 and 0C. An odd number of digits is refused,
// and null sends a count of 0.
int32_t OldQVProtocol::QVDInitClientMoneyUnit(OldHandle handle, const char* data, char* out) {
  const std::string_view digits = TextOf(data);
  if (digits.size() % 2 != 0 || digits.size() / 2 > kMaxMoneyUnitBytes) return kBadArgument;
  Bytes frame = {'C', 'E', '2', '8', static_cast<uint8_t>(digits.size() / 2)};
  for (size_t i = 0; i < digits.size(); i += 2) {
    // Checked while the frame is built, so a bad digit returns before anything is sent.
    if (digits[i] < '0' || digits[i] > '9' || digits[i + 1] < '0' || digits[i + 1] > '9') return kBadArgument;
    frame.push_back(static_cast<uint8_t>((digits[i] - '0') * 10 + (digits[i + 1] - '0')));
  }
  frame.push_back('!');
  // Added after the closing '!', as the last byte of the frame.
  frame = qvd::WithXor(std::move(frame));
  if (!QVDWrite(handle, ByteView(frame.data(), frame.size()))) return kWriteFailed;
  std::string reply;
  const int32_t result = QVDReadReply(handle, qvd_timing_[kReplyTimeout], &reply);
  if (result != kOk) return result;
  // The complete data text is handed out with its first byte; no status is split off here.
  return old::PutText(out, kLongTextSize, reply) ? kOk : kBadField;
}

// --- Real-time poll ---

// The reply is collected whole, however few bytes each read brings: the kind letter first, the
// rest as hex. A record kind keeps the poll waiting past the first-character window until its
// length is reached or the time-out ends it (the shorter text is then handed on as faulty).
std::string OldQVProtocol::QVDReadRealReply(OldHandle handle, int32_t timeout_ms, int32_t first_char_window_ms) {
  Bytes received;
  const auto start = Clock::now();
  const auto limit = OldDeviceWait(timeout_ms);
  const auto window = std::chrono::milliseconds(std::max(0, first_char_window_ms));
  for (;;) {
    uint8_t piece[kReadPiece];
    // Limits each read to the space left up to kMaxRealReplyBytes. The check below returns once
    // that is reached, so the difference is not 0 here.
    const size_t got = QVDReadPiece(handle, piece, std::min(sizeof piece, kMaxRealReplyBytes - received.size()));
    if (got > 0) {
      received.insert(received.end(), piece, piece + got);
      qvd::RealScan scan = qvd::ScanRealReply(ByteView(received.data(), received.size()));
      if (scan.complete) {
        // Bytes behind the complete reply are put back for the next read.
        if (scan.used < received.size())
          link_input_.Unread(ByteView(received.data() + scan.used, received.size() - scan.used));
        return std::move(scan.text);
      }
      // The limit is reached without a complete reply, so the text goes to the parser as it
      // stands.
      if (received.size() >= kMaxRealReplyBytes) return std::move(scan.text);
      continue;
    }
    const auto elapsed = Clock::now() - start;
    if (elapsed > window && (received.empty() || !qvd::IsRealRecordKind(static_cast<char>(received[0])))) {
      // Nothing, or nothing a record can come of, in time: what still arrives answers no poll.
      if (IsSerialConnection()) PurgeLink(handle, true);
      else link_input_.DropKept();
      return qvd::ScanRealReply(ByteView(received.data(), received.size())).text;
    }
    if (elapsed >= limit) return qvd::ScanRealReply(ByteView(received.data(), received.size())).text;
    WaitInput(handle, 1);
  }
}

std::string OldQVProtocol::QVDPoll(OldHandle handle, uint8_t address) {
  const Bytes frame = qvd::RealPollFrame(address);
  // A failed write looks the same to the callers as no reply: an empty text.
  if (!QVDWrite(handle, ByteView(frame.data(), frame.size()))) return {};
  return QVDReadRealReply(handle, qvd_timing_[kReplyTimeout], qvd_timing_[kFirstCharWindow]);
}

namespace {

// "K09DT 实时有错误数据:" (GBK): the download error log's line for a faulty real-time reply.
constexpr std::string_view kFaultyRealReply = "K09DT \xCA\xB5\xCA\xB1\xD3\xD0\xB4\xED\xCE\xF3\xCA\xFD\xBE\xDD:";
constexpr uint32_t kFaultyBeepHz = 2500;
constexpr uint32_t kFaultyBeepMs = 500;

}  // namespace

bool OldQVProtocol::QVDRealReadRecord(OldHandle handle, uint8_t address, TQVDRealRecord* record) {
  // Without a record to fill, a poll would take the terminal's record and lose it.
  if (record == nullptr) return false;
  const std::string text = QVDPoll(handle, address);
  if (text.empty()) return false;
  // Size is set by the caller and is kept. The clearing begins behind it and stops at the smaller
  // of Size and the real structure size; a Size no larger than the field itself clears nothing.
  if (record->Size > static_cast<int32_t>(sizeof record->Size)) {
    const size_t end = std::min(static_cast<size_t>(record->Size), sizeof *record);
    std::memset(reinterpret_cast<uint8_t*>(record) + sizeof record->Size, 0, end - sizeof record->Size);
  }
  const qvd::RealReply reply = qvd::ParseRealReply(text);
  // The state for "nothing usable" is set first. A faulty reply and an empty one both return true
  // with it, so the caller has to look at Valid and NoRecord and not just at the result.
  record->Valid = 0;
  record->NoRecord = 1;
  if (reply.form == qvd::RealForm::kFaulty) {
    old::WriteErrorRecord(std::string(kFaultyRealReply) + text);
    SoundOldBeep(kFaultyBeepHz, kFaultyBeepMs);
    return true;
  }
  if (reply.form == qvd::RealForm::kNoRecord) return true;
  // Read once, so ReadTime and TimeText show the same moment.
  const double now = old::HostNow();
  record->NoRecord = 0;
  record->Valid = 1;
  record->Kind = reply.kind;
  record->Reserved1 = 0;
  record->Reserved2[0] = record->Reserved2[1] = 0;
  record->Reserved3 = 0;
  record->ReadTime = now;
  old::PutField(record->TimeText, old::ClockTimeText(now, false).value_or(""));
  old::PutField(record->CardNo, reply.card);
  record->Value = static_cast<int32_t>(reply.value);
  std::memset(record->Text, 0, sizeof record->Text);
  old::PutField(record->Text, reply.text);
  return true;
}

bool OldQVProtocol::QVDRealReadStringRecord(OldHandle handle, uint8_t address, char* out) {
  // Checked before the poll, so no record is fetched that could not be handed over. out must have
  // room for kRealLineSize.
  if (out == nullptr) return false;
  const std::string text = QVDPoll(handle, address);
  if (text.empty()) return false;
  const auto line = qvd::RealRecordLine(qvd::ParseRealReply(text));
  return line && old::PutText(out, kRealLineSize, *line);
}

// --- Feedback, timing and record check ---

// A mode of 0 or more is sent as "J<mode>"; a negative one sends the feedback frame with its XOR
// byte, and false when its values do not fit (nullopt).
bool OldQVProtocol::QVDFeedback(OldHandle handle, int32_t mode, const std::optional<Bytes>& frame) {
  if (mode >= 0) {
    // Sent without '!' or XOR byte: mode 5 is just "J5". The frame is not looked at, so values out
    // of range do not matter here.
    const std::string text = Format("J%d", mode);
    return QVDWrite(handle, ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  if (!frame) return false;
  const Bytes checked = qvd::WithXor(*frame);
  return QVDWrite(handle, ByteView(checked.data(), checked.size()));
}

bool OldQVProtocol::QVDRealFeedback(OldHandle handle, int32_t, int32_t value, int32_t mode) {
  std::optional<Bytes> frame;
  // The value has three bytes, high byte first: 70000 is sent as 01 11 70. Outside that range
  // frame stays empty, which fails only when mode is negative.
  if (InRange(value, 0, 0xFFFFFF))
    frame = Bytes{'K', static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return QVDFeedback(handle, mode, frame);
}

bool OldQVProtocol::QVDRealFeedbackExt(OldHandle handle, int32_t, int32_t value1, int32_t value2, int32_t mode) {
  // Widened first, because the smallest int32_t has no positive counterpart in 32 bits.
  const int64_t magnitude = value1 < 0 ? -static_cast<int64_t>(value1) : value1;
  std::optional<Bytes> frame;
  if (magnitude <= 0xFFFFFF && InRange(value2, 0, 0xFFFF)) {
    const auto first = static_cast<uint32_t>(magnitude);
    // Three bytes of magnitude, two of the second value, then 1 for a negative first value. For
    // -300 and 5 the bytes after 'K' are 00 01 2C 00 05 01.
    frame = Bytes{'K',
                  static_cast<uint8_t>(first >> 16),
                  static_cast<uint8_t>(first >> 8),
                  static_cast<uint8_t>(first),
                  static_cast<uint8_t>(value2 >> 8),
                  static_cast<uint8_t>(value2),
                  static_cast<uint8_t>(value1 < 0 ? 1 : 0)};
  }
  return QVDFeedback(handle, mode, frame);
}

bool OldQVProtocol::QVDSetTimeParam(int32_t value1, int32_t value2, int32_t value3, int32_t value4) {
  // Stored without a check and used from the next command on. The first three are milliseconds:
  // reply time-out, long reply time-out and first-character window.
  qvd_timing_ = {value1, value2, value3, value4};
  return true;
}

// Works on the text alone, without a terminal; null is checked as an empty text.
bool OldQVProtocol::QVDVerifyRecord(const char* hex) { return qvd::VerifyRecordText(TextOf(hex)); }

}  // namespace qv
