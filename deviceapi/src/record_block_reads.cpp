// The device controller's record reads that take more than one exchange: the next records with
// their acknowledgement, blocks read without removing, deleted records, the whole store through
// host callbacks and the newest record; and the real-time record with its answer.
#include <cctype>
#include <charconv>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/digits.h"
#include "common/result_codes.h"
#include "driver_controller.h"
#include "library_state.h"
#include "record_conversion.h"
#include "record_reads.h"

namespace qv::deviceapi {
namespace {

// The card answer carries 16 decimal digits as packed decimal: larger numbers do not fit.
constexpr uint64_t kLargestFeedbackCard = 9'999'999'999'999'999ULL;
// Belongs to the limit above: sixteen nines is the largest number with 16 digits, so the two
// constants must change together.
constexpr size_t kFeedbackCardDigits = 16;
// Sent with both the real-time read and its answer, so the two exchanges ask for the same card
// number form.
constexpr int32_t kHexCardNumbers = 1;

// Any other value, such as the -1 that RealFeedBack tests for, counts as not yet known and makes
// RealReadRecord ask the device.
bool IsKnownCardMode(int32_t mode) { return mode == 0 || mode == 1; }

// Accepts a text only if all of it is a decimal number: "0012" gives 12, while null, "", " 12",
// "-5" and "12a" give no value.
std::optional<uint64_t> DecimalCard(const char* text) {
  if (text == nullptr) return std::nullopt;
  const std::string_view digits(text);
  uint64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Parsing "12a" succeeds with 12 and stops at the letter, so the end position has to be compared
  // too. A number beyond 64 bits arrives here as an error.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (number > kLargestFeedbackCard) return std::nullopt;
  return number;
}

}  // namespace

// Asks the device for its record format once and then answers from the cached device info. The
// cache belongs to the clock id, not to this controller object.
int32_t DriverController::EnsureRecordFormat() {
  TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  if (info.record_format[0] != '\0') return kOk;
  int32_t length = 0;
  char text[kTextBufferSize] = {};
  const int32_t result = ReadRecordReturnFormat(&length, text);  // fills the cache on success
  // The cached text is left empty on failure, so the next call asks the device again.
  if (result != kOk) info.record_format_length = length;
  return result;
}

// Decodes `count` records of `width` bytes from the 1,024-byte reply buffer into the zeroed block.
int32_t DriverController::DecodeRead(int32_t count, int32_t width, const uint8_t* raw, TDeviceRecordBlock& block,
                                     int32_t& decoded) {
  // Uses the cached format, so a caller has to run EnsureRecordFormat first. The view spans the
  // full buffer size: `raw` must point to that many bytes, however few the device sent.
  const TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  return DecodeRawRecords(FormatCodes(std::span<const char>(info.record_format)), width, block,
                          ByteView(raw, kRawRecordBuffer), count, link_.clock_id, decoded);
}

// Takes the next records in three steps: read, decode, acknowledge. The device drops them at the
// last step, so a return before it leaves them there for another try. `count` is the wanted number
// on entry and stays 0 on failure.
int32_t DriverController::ReadDeviceRecord(int32_t* count, TDeviceRecordBlock* block) {
  if (count == nullptr || block == nullptr) return kBadParameter;
  std::memset(block, 0, sizeof *block);
  const int32_t wanted = *count;
  *count = 0;
  if (const int32_t format = EnsureRecordFormat(); format != kOk) return format;
  TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  // A length of 0 would leave the limit undefined and the reply unreadable.
  if (info.record_format_length < 1) return kFunctionFailed;
  // With 100-byte records, 512 / 100 allows at most 5 per read, even if the caller wants 50.
  int32_t n = RecordsPerRead(wanted, info.record_format_length);
  int32_t width = info.record_format_length;
  uint8_t raw[kRawRecordBuffer] = {};
  if (const int32_t read = protocol_->ReadDeviceRecord(record_read::kNext, &n, 0, &width, raw); read != kOk)
    return read;
  // The device's record length describes the records it sends; a reply without one keeps the cache.
  if (width > 0) info.record_format_length = width;
  std::memset(block, 0, sizeof *block);
  if (n <= 0) return kOk;
  // Acknowledging removes every record the device sent: it must not send more than a block.
  if (n > QV_DEVICE_RECORDS_PER_BLOCK) {
    WriteErrorLog("record read: the device sent " + std::to_string(n) +
                  " records, more than a block holds; they stay on the device");
    return kFunctionFailed;
  }
  int32_t decoded = 0;
  if (const int32_t result = DecodeRead(n, width, raw, *block, decoded); result != kOk) return result;
  if (decoded < n) {
    // Records the reply announced but did not carry whole would be lost by the acknowledgement.
    std::memset(block, 0, sizeof *block);
    return kFunctionFailed;
  }
  int32_t none = 0;
  int32_t ack_width = 0;
  uint8_t ack_reply[kRawRecordBuffer] = {};
  // Sent after decoding has succeeded for all announced records. Its result is not looked at: the
  // caller gets the decoded records either way.
  protocol_->ReadDeviceRecord(record_read::kAcknowledge, &none, 0, &ack_width, ack_reply);
  *count = decoded;
  return kOk;
}

// Reads from a given index without an acknowledgement, so nothing is removed and the same index
// can be read again. It does not fetch the record format itself; ReadRecordsBySize and
// ReadLastCard do that beforehand.
int32_t DriverController::ReadRecordBlock(const char*, int32_t start, int32_t* count, TDeviceRecordBlock* block) {
  if (count == nullptr || block == nullptr) return kBadParameter;
  int32_t n = std::clamp(*count, 0, QV_DEVICE_RECORDS_PER_BLOCK);
  // The call overwrites `n` with the device's count. Keeping the request bounds the decoding: if 5
  // were asked and 8 announced, 5 are decoded and the block cannot overflow.
  const int32_t asked = n;
  *count = 0;
  int32_t width = 0;
  uint8_t raw[kRawRecordBuffer] = {};
  int32_t result = kFunctionFailed;
  try {
    result = protocol_->ReadDeviceRecord(record_read::kFrom, &n, start, &width, raw);
  } catch (const std::exception& e) {
    WriteErrorLog(std::string("NewReadRecord错误.信息为:") + e.what());
    return kFunctionFailed;
  }
  if (result != kOk) return result;
  std::memset(block, 0, sizeof *block);
  if (n < 1) return kOk;
  int32_t decoded = 0;
  result = DecodeRead(std::min(n, asked), width, raw, *block, decoded);
  *count = decoded;
  return result;
}

int32_t DriverController::ReadRecordsBySize(int32_t start, int32_t* count, TDeviceRecordBlock* block) {
  if (count == nullptr || block == nullptr) return kBadParameter;
  std::memset(block, 0, sizeof *block);
  const int32_t wanted = *count;
  *count = 0;
  if (const int32_t format = EnsureRecordFormat(); format != kOk) return format;
  const int32_t length = GetDeviceInfo(link_.clock_id).record_format_length;
  if (length < 1) return kFunctionFailed;
  // `n` is the limited request going in and the number of decoded records coming out, which is
  // what the caller receives.
  int32_t n = RecordsPerRead(wanted, length);
  const int32_t result = ReadRecordBlock(nullptr, start, &n, block);
  *count = n;
  return result;
}

// Decodes with the caller's format text rather than the cached one, and sends no acknowledgement.
int32_t DriverController::BatchReadDelRecord(const char* format, int32_t mode, int32_t* count,
                                             TDeviceRecordBlock* block) {
  if (count == nullptr || block == nullptr) return kBadParameter;
  *count = 0;
  if (mode < 1 || mode > record_read::kDeletedModes) return kFunctionFailed;
  char format_copy[kRecordFormatArgument] = {};
  // Copies at most 1023 characters, so the last zero byte stays and the text is terminated even
  // when the argument is longer.
  if (format != nullptr) std::memcpy(format_copy, format, strnlen(format, sizeof format_copy - 1));
  int32_t n = QV_DEVICE_RECORDS_PER_BLOCK;
  int32_t width = 0;
  uint8_t raw[kRawRecordBuffer] = {};
  // Modes 1 to 3 become read kinds 17 to 19; mode 2 gives 17 + 2 - 1 = 18.
  const int32_t read = protocol_->ReadDeviceRecord(record_read::kDeletedFirst + mode - 1, &n, 0, &width, raw);
  if (read != kOk) return read;
  std::memset(block, 0, sizeof *block);
  if (n < 1) return kOk;
  int32_t decoded = 0;
  const int32_t result = DecodeRawRecords(FormatCodes(std::span<const char>(format_copy)), width, *block,
                                          ByteView(raw, sizeof raw), n, link_.clock_id, decoded);
  *count = decoded;
  return result;
}

// Supplies the cached format as it stands, so EnsureRecordFormat has to have filled it before.
int32_t DriverController::FetchRecordsByFormat(int32_t mode, int32_t* count, TDeviceRecordBlock* block) {
  char format[kRecordFormatArgument] = {};
  const TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  std::memcpy(format, info.record_format, strnlen(info.record_format, sizeof info.record_format));
  return BatchReadDelRecord(format, mode, count, block);
}

// Hands stored records to `visit` one by one without removing them. The visitor returns no value
// to continue; a value ends the walk and becomes its result.
int32_t DriverController::WalkStoredRecords(const StoredRecordVisitor& visit) {
  int32_t capacity = 0;
  int32_t stored = 0;
  if (protocol_->ReadDeviceRecordTotal(&capacity, &stored) != kOk) return -1;
  const double firmware = GetDeviceInfo(link_.clock_id).identity.firmware_version;
  TDeviceRecordBlock block{};
  int32_t index = 0;
  int32_t visited = 0;
  int32_t failures = 0;
  int32_t last_error = kOk;
  // A failed block is read again; the third failure in a row, or an empty block, ends the walk.
  while (failures < kFailedBlocksInARow && visited < stored) {
    int32_t n = QV_DEVICE_RECORDS_PER_BLOCK;
    const int32_t read = ReadRecordsBySize(index, &n, &block);
    if (read != kOk) {
      // The index has not moved, so the next round asks for the same block. Two failures followed
      // by a good read start the count again from 0.
      ++failures;
      last_error = read;
      continue;
    }
    failures = 0;
    last_error = kOk;
    if (n <= 0) break;
    index += n;
    // Records that came after the totals were read wait for the next walk.
    for (int32_t i = 0; i < n && visited < stored; ++i) {
      // Counted before the conversion, so the first record carries number 1, not 0.
      ++visited;
      TAllRecord record;
      std::memset(&record, 0, sizeof record);
      NewRecordToOldRecord(block.Records[i], stored, record, visited, firmware);
      if (const std::optional<int32_t> ended = visit(record, visited, stored)) return *ended;
    }
  }
  // An empty block ends the walk with the number visited so far, which can be below `stored`.
  // After the third failure the code replaces that number, although earlier records have already
  // been delivered.
  return last_error == kOk ? visited : AsFailure(last_error);
}

int32_t DriverController::ReadAllRecord(int32_t, void* host_value, AllRecordCallback on_record,
                                        AllRecordProgress on_progress) {
  return WalkStoredRecords([&](const TAllRecord& record, int32_t, int32_t) -> std::optional<int32_t> {
    // A host that stops the read gets 0, the same result as an empty store, and no progress step
    // for that record.
    if (on_record != nullptr && !on_record(host_value, &record)) return 0;
    if (on_progress != nullptr) on_progress(host_value, 1);
    return std::nullopt;
  });
}

// Delivers records that arrive after the first call, one per call. With nothing new it still
// returns kOk and leaves the record zeroed, so the caller has to look at the record itself.
int32_t DriverController::ReadLastCard(TDeviceRecord* record) {
  if (record == nullptr) return kBadParameter;
  std::memset(record, 0, sizeof *record);
  int32_t first_count = 0;
  int32_t stored = 0;
  if (!record_position_known_) {
    if (protocol_->ReadDeviceRecordTotal(&first_count, &stored) != kOk) return kFunctionFailed;
    // Indexes start at 0: with 40 records stored, position 40 is where the next one will appear.
    record_position_ = stored;
    record_position_known_ = true;
  }
  if (EnsureRecordFormat() != kOk) return kFunctionFailed;
  TDeviceRecordBlock block{};
  int32_t n = 1;
  if (ReadRecordBlock(nullptr, record_position_, &n, &block) != kOk) return kFunctionFailed;
  if (n > 0) {
    *record = block.Records[0];
    // Moves on only after a record was read; a failed read leaves the position for the next call.
    ++record_position_;
    return kOk;
  }
  // Nothing at the position: when the device's records were cleared, the store is now shorter
  // than the position and new records arrive from its end.
  if (protocol_->ReadDeviceRecordTotal(&first_count, &stored) != kOk) return kFunctionFailed;
  // If the position is 40 and the device now holds 3 records, it drops to 3. This call reports
  // nothing new, and the next one reads from there.
  if (stored < record_position_) record_position_ = stored;
  return kOk;
}

// Shares the position with ReadLastCard, so a record delivered by one is not delivered again by
// the other.
int32_t DriverController::ReadLastCardClassic(TDeviceRecord* record) { return ReadLastCard(record); }

int32_t DriverController::RealReadRecord(uint8_t* present, TRealTimeRecord* record) {
  if (present == nullptr || record == nullptr) return kBadParameter;
  if (!IsKnownCardMode(card_number_mode_)) {
    int32_t mode = 0;
    if (const int32_t read = protocol_->ReadConsumeCardNoMode(&mode); read != kOk) return read;
    // The read below does not use the mode; it is kept for RealFeedBack, which sends it with the
    // answer.
    card_number_mode_ = mode;
  }
  const int32_t result = protocol_->NewRealReadRecord(kHexCardNumbers, present, record);
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : record->card_number) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

int32_t DriverController::RealFeedBack(int32_t kind, const char* message, const char* card, int32_t a, int32_t b,
                                       int32_t c) {
  // Only the low byte of `kind` decides, so 256 also counts as a card answer. Other kinds ignore
  // `card`, which may then be null, and send the number 0.
  const bool card_answer = static_cast<uint8_t>(kind) == 0;
  const std::optional<uint64_t> number = card_answer ? DecimalCard(card) : std::optional<uint64_t>(0);
  if (!number) return kBadParameter;
  if (card_number_mode_ == -1) {
    int32_t mode = 0;
    if (const int32_t read = protocol_->NewReadConsumeCardNoMode(&mode); read != kOk) return read;
    card_number_mode_ = mode;
  }
  const std::string digits = FormatDecimalPadded(*number, kFeedbackCardDigits);
  return protocol_->NewRealFeedBack(kHexCardNumbers, kind, message, digits.c_str(), a, b, c, card_number_mode_);
}

}  // namespace qv::deviceapi
