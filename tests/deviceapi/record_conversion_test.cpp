// Device records in the first-generation layouts, field by field from one fixture record; the
// result-flag table; card texts fitted to a format's card field and name-list keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "card_number_codec.h"
#include "common/result_codes.h"
#include "record_conversion.h"

namespace qv::deviceapi {
namespace {

using namespace std::chrono;

// Converts one fixture record into the two first-generation layouts and compares the results with
// literals, then runs tables over the flag, card text and key functions. Field and Padded give
// strings of a field's full length, so stray bytes behind a text fail a comparison too. Targets
// are prefilled with 0x5A where a written zero must differ from a field left alone. Year2031
// serves as the clock: noon in mid-June lies in 2031 in every time zone.
system_clock::time_point Year2031() { return sys_days{year{2031} / June / 15} + hours{12}; }

// Taking the array by reference supplies N and keeps embedded NULs; a plain pointer would not
// compile.
template <size_t N>
std::string Field(const char (&f)[N]) {
  return std::string(f, N);
}
template <size_t N>
std::string Padded(const char* text) {
  std::string s(text);
  s.resize(N, '\0');
  return s;
}

// The numbers differ from one another, so two fields swapped by a conversion show up. Keep that
// when adding a field.
TDeviceRecord Fixture() {
  TDeviceRecord r;
  std::memset(&r, 0, sizeof(r));
  std::memcpy(r.CardNo, "123456789abcdef0", 16);  // full: no terminator
  std::memcpy(r.EmpNo, "E000000000000009", 16);
  std::memcpy(r.EmpName, "Zhang San Feng 17", 17);
  r.ClockId = 7;
  std::memcpy(r.DateTime, "20240102030405", 14);
  r.BalanceAfter = 900;
  r.ExtraResult = 33;
  r.CardResult = 15;
  r.RecordIndex = 4242;
  r.CardTransSeq = 12;
  r.Reserved342 = 342;
  r.Reserved346 = 346;
  r.Reserved451 = 451;
  r.BalanceBefore = 1000;
  r.TransState = 2;
  r.TransType = 3;
  std::memcpy(r.EnterpriseId, "112233445566", 12);
  r.CardTypeMark = 4;
  r.EmpSerial = 5;
  r.PurseIndex = 6;
  r.AppTypeMark = 8;
  r.BalanceType = 9;
  r.AllowanceMode = 10;
  r.AllowanceBatch = 11;
  r.PurseType = 1;
  std::memcpy(r.Tac, "deadbeef", 8);
  r.OperatorCode = 13;
  r.RecordVersion = 14;
  r.Code41Value = 16;
  r.ReaderMark = 0x182;  // only the low byte goes to the full record
  r.AllowanceBalance = 17;
  r.CargoResult = 18;
  return r;
}

// Each value joins a result part and a reader part: result 14 gives 4 and mark 2 gives 0x10, so
// 14/2 gives 0x14. Marks 129 and 130 give 0x20 and 0x30, while 0, 1, 7 and 131 add nothing. The
// layouts part only at result 127: nothing in the batch record, 3 in the full one.
TEST(ResultFlags, Table) {
  struct {
    int32_t result;
    int32_t reader;
    int32_t batch;
    int32_t all;
  } const rows[] = {
      {15, 0, 0, 0},    {127, 0, 0, 3},      {14, 0, 4, 4},       {0, 0, 3, 3},        {13, 7, 3, 3},
      {15, 1, 0, 0},    {14, 1, 4, 4},       {15, 2, 0x10, 0x10}, {14, 2, 0x14, 0x14}, {15, 129, 0x20, 0x20},
      {0, 129, 0x23, 0x23}, {15, 130, 0x30, 0x30}, {127, 130, 0x30, 0x33}, {14, 131, 4, 4},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ResultFlags(OldLayout::kBatchRecord, r.result, r.reader), r.batch) << r.result << "/" << r.reader;
    EXPECT_EQ(ResultFlags(OldLayout::kAllRecord, r.result, r.reader), r.all) << r.result << "/" << r.reader;
  }
}

TEST(NewRecordsToOldRecords, FieldByField) {
  TDeviceRecordBlock block;
  std::memset(&block, 0, sizeof(block));
  block.Records[0] = Fixture();
  block.Records[1] = Fixture();
  block.Records[1].CardResult = 127;
  block.Records[1].ReaderMark = 2;
  TOldBatchRecord old[3];
  std::memset(old, 0x5A, sizeof(old));
  NewRecordsToOldRecords(2, block, old);

  const TOldBatchRecord& o = old[0];
  EXPECT_EQ(Field(o.CardNo), Padded<20>("123456789abcdef0"));
  EXPECT_EQ(Field(o.DateTime), Padded<20>("20240102030405"));
  // Ten characters of the employee number: the field ends where the state begins.
  EXPECT_EQ(Field(o.EmpNo), "E000000000");
  // The unary plus passes a copy; EXPECT_EQ takes references and would otherwise bind to the field
  // inside the record.
  EXPECT_EQ(+o.State, 0);
  EXPECT_EQ(+o.ResultFlags, 0);
  EXPECT_EQ(+o.Value1, 12);
  EXPECT_EQ(+o.Value2, 900);
  // BalanceBefore minus BalanceAfter: 1000 - 900.
  EXPECT_EQ(+o.Value3, 100);
  EXPECT_EQ(+o.Value4, 4242);
  EXPECT_EQ(Field(o.EmpName), Padded<20>("Zhang San Feng 17"));
  // The slot held 0x5A bytes, so zeros here and in the next two checks were written by the
  // conversion.
  EXPECT_EQ(+o.Value5, 0);
  EXPECT_EQ(+o.Marker, 0);
  EXPECT_EQ(Field(o.RawHex), std::string(101, '\0'));
  EXPECT_EQ(+old[1].ResultFlags, 0x10);  // 127 counts as accepted here
  EXPECT_EQ(+old[2].State, 0x5A5A5A5A);  // beyond the count: untouched
}

TEST(NewRecordToOldRecord, FieldByField) {
  TAllRecord a;
  std::memset(&a, 0x5A, sizeof(a));
  NewRecordToOldRecord(Fixture(), 20, a, 3, 5.97, Year2031);
  EXPECT_EQ(+a.CheckFailed, 0);
  EXPECT_EQ(std::string(a.CardNo, 16), "123456789abcdef0");
  EXPECT_EQ(std::string(a.DateTime, 19), Padded<19>("20240102030405"));
  EXPECT_EQ(+a.ResultFlags, 0);  // a mark of 0x182 is none of the reader marks
  EXPECT_EQ(+a.BalanceAfter, 900);
  EXPECT_EQ(+a.ValueB, 0x5A5A5A5A);  // not a field of the conversion
  EXPECT_EQ(+a.ExtraResult, 33);
  EXPECT_EQ(+a.TotalCount, 20);
  EXPECT_EQ(+a.Ordinal, 3);
  EXPECT_EQ(+a.FirmwareVersion, 5);
  EXPECT_EQ(+a.ClockId, 7);
  EXPECT_EQ(+a.RecordIndex, 4242);
  EXPECT_EQ(+a.CardTransSeq, 12);
  EXPECT_EQ(Field(a.CardPrefix), "123456789a");
  EXPECT_EQ(std::string(a.TimeCopy, 19), Padded<19>("20240102030405"));
  EXPECT_EQ(Field(a.ClockIdText), "07");
  // 0x182 cut to its low byte is 0x82, or 130, a mark that would give flags 0x30. The flags above
  // are 0, so they have to come from the uncut mark.
  EXPECT_EQ(+a.ReaderMark, 0x82);
  EXPECT_EQ(+a.Reserved342, 342);
  EXPECT_EQ(+a.Reserved346, 346);
  EXPECT_EQ(+a.Reserved451, 451);
  EXPECT_EQ(+a.BalanceBefore, 1000);
  EXPECT_EQ(+a.TransState, 2);
  EXPECT_EQ(+a.TransType, 3);
  EXPECT_EQ(Field(a.EnterpriseId), "112233445566");
  EXPECT_EQ(+a.CardTypeMark, 4);
  EXPECT_EQ(+a.EmpSerial, 5);
  EXPECT_EQ(+a.PurseIndex, 6);
  EXPECT_EQ(+a.AppTypeMark, 8);
  EXPECT_EQ(+a.BalanceType, 9);
  EXPECT_EQ(+a.AllowanceMode, 10);
  EXPECT_EQ(+a.AllowanceBatch, 11);
  EXPECT_EQ(+a.PurseType, 1);
  EXPECT_EQ(Field(a.Tac), "deadbeef");
  EXPECT_EQ(+a.OperatorCode, 13);
  EXPECT_EQ(+a.RecordVersion, 14);
  EXPECT_EQ(+a.AllowanceBalance, 17);
  EXPECT_EQ(+a.CargoResult, 18);
  EXPECT_EQ(+a.Code41Value, 16);
}

TEST(NewRecordToOldRecord, YearSecondsPurseAndPunchResult) {
  TDeviceRecord r = Fixture();
  // Clears the fixture's 14 digits first; otherwise its seconds, 05, would remain behind the 12
  // copied next.
  std::memset(r.DateTime, 0, sizeof(r.DateTime));
  std::memcpy(r.DateTime, "000001020304", 12);  // no seconds
  r.CardResult = 127;
  r.PurseType = 18;
  r.ReaderMark = 1;
  r.ClockId = 1234;
  TAllRecord a;
  std::memset(&a, 0, sizeof(a));
  NewRecordToOldRecord(r, 0, a, 0, -2.5, Year2031);
  // Year 0000 becomes the clock's 2031 and the absent seconds become 00.
  EXPECT_EQ(std::string(a.DateTime, 20), Padded<20>("20310102030400"));
  EXPECT_EQ(std::string(a.TimeCopy, 20), Padded<20>("20310102030400"));
  EXPECT_EQ(+a.ResultFlags, 3);
  // The record still carries 900, but purse type 18 makes the balance 0; type 1 in the test above
  // kept it.
  EXPECT_EQ(+a.BalanceAfter, 0);
  // The fraction is cut toward zero: -2.5 gives -2, as 5.97 gave 5.
  EXPECT_EQ(+a.FirmwareVersion, -2);
  EXPECT_EQ(Field(a.ClockIdText), "12");
}

// The first 0x7_ code sets the width, here two digits for 0x71 and four for 0x72 and 0x73. Longer
// texts lose leading digits and shorter ones gain zeros. With no such code, as with 0x84 alone,
// the text comes back unchanged.
TEST(EncodeCardNumber, FittedToTheFirstHexCardCode) {
  struct {
    Bytes format;
    const char* card;
    const char* out;
  } const rows[] = {
      {{0x73}, "1A2B3", "A2B3"},         {{0x73}, "5", "0005"},        {{0x05, 0x72, 0x7F}, "12345", "2345"},
      {{0x84, 0x71}, "abc", "bc"},       {{0x84}, "305419896", "305419896"}, {{}, "77", "77"},
      {{0x00, 0x73}, "1", "1"},  // after the terminator: no code
  };
  for (const auto& r : rows) EXPECT_EQ(EncodeCardNumber(r.format, r.card), r.out) << r.card;
}

// Hex card codes cut an over-long text from the left, but decimal ones refuse a number that does
// not fit and otherwise store it big-endian: 258 becomes 01 02. A card code wins even behind an
// employee code; an employee text is cut or zero-filled at its end.
TEST(NameListKey, FromTheFirstCardOrEmployeeCode) {
  struct {
    Bytes format;
    const char* text;
    int32_t result;
    Bytes key;
  } const rows[] = {
      {{0x73}, "1A2B3", kOk, {0xA2, 0xB3}},
      {{0x73}, "5", kOk, {0x00, 0x05}},
      {{0x84}, "305419896", kOk, {0x12, 0x34, 0x56, 0x78}},
      {{0x82}, "258", kOk, {0x01, 0x02}},
      {{0x88}, "1", kOk, {0, 0, 0, 0, 0, 0, 0, 1}},
      {{0x93, 0x85, 0x73}, "4294967296", kOk, {0x01, 0x00, 0x00, 0x00, 0x00}},  // the first card code decides
      {{0x93, 0x05}, "A1", kOk, {'A', '1', 0, 0}},
      {{0x92}, "ABCDE", kOk, {'A', 'B', 'C'}},
      {{0x84}, "12x", kCardNumberError, {}},
      {{0x84}, "4294967296", kCardNumberError, {}},  // wider than the field: never its low bytes
      {{0x82}, "-1", kCardNumberError, {}},
      {{0x84}, "", kCardNumberError, {}},
      {{0x73}, "XYZ", kCardNumberError, {}},
      {{0x05, 0x07}, "1", kBadParameter, {}},
      {{}, "1", kBadParameter, {}},
  };
  for (const auto& r : rows) {
    // Starts non-empty, so the error rows also prove that a failure clears the key.
    Bytes key{0xEE};
    EXPECT_EQ(NameListKey(r.format, r.text, key), r.result) << r.text;
    EXPECT_EQ(key, r.key) << r.text;
  }
}

}  // namespace
}  // namespace qv::deviceapi
