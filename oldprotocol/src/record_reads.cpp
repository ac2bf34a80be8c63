// Record reads without a download thread: the single-record reads ("CA", "CB", "CA1"), the
// previous block again ("CA3"), the record block as text or raw hex ("CA2"), and "CJ".
#include <chrono>
#include <cstring>

#include "common/date_time.h"
#include "old_command_ops.h"
#include "oldprotocol/clock_texts.h"
#include "oldprotocol/old_replies.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/record_replies.h"
#include "oldprotocol/sd_page_codec.h"

namespace qv {
namespace {

constexpr int32_t kRecordReadTimeoutMs = 1000;

// Block-read results.
constexpr int32_t kBlockOk = 0;
constexpr int32_t kBlockRequestFailed = 1;
constexpr int32_t kBlockBadSum = 2;
constexpr int32_t kBlockMissing = 3;
constexpr int32_t kLargestRecordSize = 128;

// The first two digits of the host's current year.
std::string CurrentCentury() {
  CalendarTime now{};
  if (!DateTimeToCalendar(old::HostNow(), now)) return "20";
  return std::to_string(now.year / 100);
}

}  // namespace

// Hands out the fields of a record reply. False when a text does not fit its buffer (it is then
// the empty text); fields the reply does not give are left as they are.
static bool PutRecordReply(const old::RecordReply& r, char* card, char* time, char* flag, double* date_time) {
  bool fits = true;
  if (card != nullptr && r.card) fits = old::PutText(card, old::kRecordCardTextSize, *r.card) && fits;
  if (time != nullptr && r.time) fits = old::PutText(time, old::kRecordTimeTextSize, *r.time) && fits;
  if (flag != nullptr && r.flag) *flag = *r.flag;
  if (date_time != nullptr && r.date_time) *date_time = *r.date_time;
  return fits;
}

bool OldQVProtocol::ReadClockData(OldHandle handle, char* card, double* time, char* flag, bool current) {
  const auto reply = oldops::Read(*this, handle, current ? "CA" : "CB", kRecordReadTimeoutMs);
  if (!reply) return false;
  const old::RecordReply r = old::ParseClockDataReply(*reply);
  // A reply of no record shape is no record: false, the outputs as they were.
  if (!r.card && !r.flag && !r.date_time) return false;
  return PutRecordReply(r, card, nullptr, flag, time);
}

bool OldQVProtocol::ReadRecord(OldHandle handle, char* card, char* time, char* flag, bool current) {
  const auto reply = oldops::Read(*this, handle, current ? "CA" : "CB", kRecordReadTimeoutMs);
  if (!reply) return false;
  old::RecordReply r = old::ParseRecordReply(*reply);
  if (r.card_is_field && r.card) r.card = DecodeCardText(*r.card, card_no_format_);
  return PutRecordReply(r, card, time, flag, nullptr);
}

int32_t OldQVProtocol::ReadRecordText(OldHandle handle, char* out, bool current) {
  const auto reply = oldops::Read(*this, handle, current ? "CA" : "CB", kRecordReadTimeoutMs);
  if (!reply) return -1;
  const std::string text =
      reply->size() == 27 ? reply->substr(0, 11) + DecodeCardText(reply->substr(11), card_no_format_) : *reply;
  if (out != nullptr && !old::PutText(out, kOldReadTextSize, text)) return -1;
  return static_cast<int32_t>(reply->size());
}

bool OldQVProtocol::ReadStandardRecord(OldHandle handle, char* card, char* time, char* flag, int32_t* kind,
                                       int32_t* out1, int32_t* out2) {
  old::PutValue(out1, 0);
  old::PutValue(out2, 0);
  const auto reply = oldops::Read(*this, handle, "CA1", kRecordReadTimeoutMs);
  if (!reply) return false;
  old::RecordReply r = old::ParseStandardRecordReply(*reply);
  if (r.card_is_field && r.card) r.card = DecodeCardText(*r.card, card_no_format_);
  if (r.kind) old::PutValue(kind, *r.kind);
  return PutRecordReply(r, card, time, flag, nullptr);
}

int32_t OldQVProtocol::BatchReadPrevRecord(OldHandle handle, OldRecord* records, int32_t /*unused*/) {
  return ReadRecordBlock(handle, records, true);
}

// The block read of the text forms: the records and their sum byte, checked. The records on
// success (kBlockOk), else the result.
static int32_t ReadTextBlock(OldQVProtocol& d, OldHandle handle, int32_t acknowledge, int32_t record_size,
                             int32_t* count, Bytes& records) {
  if (!d.IsValidHandle(handle) || record_size < 1 || record_size > kLargestRecordSize) return kBlockRequestFailed;
  if (acknowledge == 1) {
    const char ack = static_cast<char>(kOldBlockAcknowledge);
    if (!d.WriteEcho(handle, &ack, 1)) return kBlockRequestFailed;
  }
  if (!d.WriteCommand(handle, AsBytes(std::string_view("CA2")))) return kBlockRequestFailed;
  uint8_t n = 0;
  int32_t got = 0;
  if (!d.ReadBytes(handle, &n, 1, &got, kRecordReadTimeoutMs)) return kBlockRequestFailed;
  if (n == 0) {
    old::PutValue(count, 0);
    records.clear();
    return kBlockOk;
  }
  old::PutValue(count, static_cast<int32_t>(n));
  const size_t wanted = size_t{n} * static_cast<size_t>(record_size) + 1;
  if (wanted > old::kRecordBlockReadLimit) return kBlockMissing;
  Bytes block(wanted);
  if (!d.ReadBytes(handle, block.data(), static_cast<int32_t>(wanted), &got, kRecordReadTimeoutMs)) return kBlockMissing;
  uint8_t sum = n;
  for (size_t i = 0; i + 1 < block.size(); ++i) sum = static_cast<uint8_t>(sum + block[i]);
  if (sum != block.back()) return kBlockBadSum;
  block.pop_back();
  records = std::move(block);
  return kBlockOk;
}

// Caller text of the block text reads: 3 x 255 x record size + 1 bytes hold any block.
static size_t BlockTextCapacity(int32_t record_size) { return 3 * 255 * static_cast<size_t>(record_size) + 1; }

int32_t OldQVProtocol::BatchReadRecordEx(OldHandle handle, int32_t acknowledge, int32_t record_size, int32_t* count,
                                         char* out) {
  Bytes records;
  const int32_t result = ReadTextBlock(*this, handle, acknowledge, record_size, count, records);
  if (result != kBlockOk) return result;
  if (out != nullptr && !records.empty())
    old::PutText(out, BlockTextCapacity(record_size), old::BlockRecordLines(records, CurrentCentury()));
  return kBlockOk;
}

int32_t OldQVProtocol::BatchReadRawRecord(OldHandle handle, int32_t acknowledge, int32_t record_size, int32_t* count,
                                          char* out) {
  Bytes records;
  const int32_t result = ReadTextBlock(*this, handle, acknowledge, record_size, count, records);
  if (result != kBlockOk) return result;
  if (out != nullptr && !records.empty()) old::PutText(out, BlockTextCapacity(record_size), old::BlockRawLines(records));
  return kBlockOk;
}

bool OldQVProtocol::SendCJ(OldHandle handle) { return oldops::Set(*this, handle, "CJ", kRecordReadTimeoutMs); }

bool OldQVProtocol::FormatRecordByType(int32_t kind, const char* hex, char* out) {
  if (hex == nullptr || out == nullptr) return false;
  const auto line = old::FormatRecordLine(kind, hex);
  return line && old::PutText(out, old::kRecordLineSize, *line);
}

}  // namespace qv
