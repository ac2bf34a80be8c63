/*
 * Rewrites decoded device records in two older layouts; both paths take their punch result through
 * ResultFlags. The batch path clears a record before filling it, while the full-record path writes
 * over what the host's record already holds. The full-record path also reads back its own output:
 * card and time go in first and the time is patched, then the prefix and the time copy are taken
 * from them, so these steps must keep their order.
 */
#include "record_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/digits.h"

namespace qv::deviceapi {
namespace {

constexpr int32_t kAccepted = 15;
constexpr int32_t kAcceptedToo = 127;  // batch record only
constexpr int32_t kOutcome14 = 14;
constexpr int32_t kReaderBit4 = 0x10;
constexpr int32_t kReaderBit5 = 0x20;
constexpr int32_t kPurseTypeWithoutBalance1 = 17;
constexpr int32_t kPurseTypeWithoutBalance2 = 18;

// Copies the text of `from` (up to its NUL, at most `n` bytes) to `to`.
template <size_t N>
void CopyText(char* to, const char (&from)[N], size_t n) {
  // Writes no terminator, so the destination must be zeroed beforehand and have room for n bytes.
  std::memcpy(to, from, strnlen(from, std::min(n, N)));
}

// The integer part, truncated toward zero; a version that is not a number or does not fit
// gives 0.
int32_t IntegerPart(double v) {
  // The range test must come before the cast, which is undefined for a double outside int32_t.
  // Both limits lie one past the range, so 2147483647.9 still gives 2147483647 while 2147483648.0
  // gives 0.
  if (!std::isfinite(v) || v <= std::numeric_limits<int32_t>::min() - 1.0 ||
      v >= std::numeric_limits<int32_t>::max() + 1.0)
    return 0;
  return static_cast<int32_t>(v);
}

int32_t Difference(int32_t a, int32_t b) {
  // Subtracts as unsigned because signed overflow would be undefined; extreme balances wrap
  // instead.
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

int32_t ResultFlags(OldLayout layout, int32_t card_result, int32_t reader_mark) {
  // Result 14 with mark 130 gives 4 | 0x10 | 0x20 = 52; result 127 gives 0 for the batch record
  // but 3 for the full one.
  int32_t flags = 3;
  if (card_result == kAccepted || (layout == OldLayout::kBatchRecord && card_result == kAcceptedToo)) flags = 0;
  else if (card_result == kOutcome14) flags = 4;
  switch (reader_mark) {
    case 1: flags &= ~(kReaderBit4 | kReaderBit5); break;
    case 2: flags |= kReaderBit4; break;
    case 129: flags |= kReaderBit5; break;
    case 130: flags |= kReaderBit4 | kReaderBit5; break;
    default: break;
  }
  return flags;
}

void NewRecordsToOldRecords(int32_t count, const TDeviceRecordBlock& source, TOldBatchRecord* destination) {
  if (destination == nullptr) return;
  const int32_t n = std::clamp(count, 0, QV_DEVICE_RECORDS_PER_BLOCK);
  for (int32_t i = 0; i < n; ++i) {
    const TDeviceRecord& r = source.Records[i];
    TOldBatchRecord& old = destination[i];
    std::memset(&old, 0, sizeof(old));
    CopyText(old.CardNo, r.CardNo, 16);
    CopyText(old.DateTime, r.DateTime, 16);
    // Ten bytes: the field ends where the state begins.
    CopyText(old.EmpNo, r.EmpNo, sizeof(old.EmpNo));
    old.State = 0;
    old.ResultFlags = ResultFlags(OldLayout::kBatchRecord, r.CardResult, r.ReaderMark);
    old.Value1 = r.CardTransSeq;
    old.Value2 = r.BalanceAfter;
    // A balance of 1000 before and 850 after gives 150; a balance that rose gives a negative
    // number.
    old.Value3 = Difference(r.BalanceBefore, r.BalanceAfter);
    old.Value4 = r.RecordIndex;
    CopyText(old.EmpName, r.EmpName, sizeof(r.EmpName));
  }
}

void NewRecordToOldRecord(const TDeviceRecord& record, int32_t first_value, TAllRecord& d, int32_t second_value,
                          double firmware_version, NowFunction now) {
  d.CheckFailed = 0;
  std::memcpy(d.CardNo, record.CardNo, sizeof(record.CardNo));
  std::memcpy(d.DateTime, record.DateTime, sizeof(record.DateTime));
  if (std::memcmp(d.DateTime, "0000", 4) == 0) std::memcpy(d.DateTime, CurrentYearText(now).data(), 4);
  // Measured once, before the zeros go in: a 12-character time gets both of them, a 13-character
  // one just the last.
  const size_t length = strnlen(d.DateTime, sizeof(record.DateTime));
  if (length < 13) d.DateTime[12] = '0';
  if (length < 14) d.DateTime[13] = '0';
  d.ResultFlags = ResultFlags(OldLayout::kAllRecord, record.CardResult, record.ReaderMark);
  // A zero balance also makes RecordTextLine leave out its last three columns; BalanceBefore is
  // still copied as it is.
  const bool without_balance =
      record.PurseType == kPurseTypeWithoutBalance1 || record.PurseType == kPurseTypeWithoutBalance2;
  d.BalanceAfter = without_balance ? 0 : record.BalanceAfter;
  d.ExtraResult = record.ExtraResult;
  d.TotalCount = first_value;
  d.Ordinal = second_value;
  d.FirmwareVersion = IntegerPart(firmware_version);
  d.ClockId = record.ClockId;
  d.RecordIndex = record.RecordIndex;
  d.CardTransSeq = record.CardTransSeq;
  // Taken from d, not from record, so TimeCopy includes the filled-in year and seconds.
  std::memcpy(d.CardPrefix, d.CardNo, sizeof(d.CardPrefix));
  std::memcpy(d.TimeCopy, d.DateTime, sizeof(d.TimeCopy));
  // "%.2d", its first two characters.
  const int64_t clock_id = d.ClockId;
  // The 64-bit copy lets the lowest int32_t be negated. Clock 7 gives 07, 123 gives 12 and -5
  // gives -0.
  std::string id_text = clock_id < 0 ? "-" : "";
  id_text += FormatDecimalPadded(static_cast<uint64_t>(clock_id < 0 ? -clock_id : clock_id), 2);
  std::memcpy(d.ClockIdText, id_text.data(), sizeof(d.ClockIdText));
  d.ReaderMark = static_cast<uint8_t>(record.ReaderMark);
  d.Reserved342 = record.Reserved342;
  d.Reserved346 = record.Reserved346;
  d.Reserved451 = record.Reserved451;
  d.BalanceBefore = record.BalanceBefore;
  d.TransState = record.TransState;
  d.TransType = record.TransType;
  std::memcpy(d.EnterpriseId, record.EnterpriseId, sizeof(d.EnterpriseId));
  d.CardTypeMark = record.CardTypeMark;
  d.EmpSerial = record.EmpSerial;
  d.PurseIndex = record.PurseIndex;
  d.AppTypeMark = record.AppTypeMark;
  d.BalanceType = record.BalanceType;
  d.AllowanceMode = record.AllowanceMode;
  d.AllowanceBatch = record.AllowanceBatch;
  d.PurseType = record.PurseType;
  std::memcpy(d.Tac, record.Tac, sizeof(d.Tac));
  d.OperatorCode = record.OperatorCode;
  d.RecordVersion = record.RecordVersion;
  d.AllowanceBalance = record.AllowanceBalance;
  d.CargoResult = record.CargoResult;
  d.Code41Value = record.Code41Value;
}

}  // namespace qv::deviceapi
