// Record decoding by format text (both decoders), the fixed link layout, and first-generation
// batch records into device records. Raw records are heap vectors of their exact length, so a
// read past them is caught by the address sanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <vector>

#include "deviceapi/record_decoder.h"

namespace qv::deviceapi {
namespace {

using namespace std::chrono;

// Noon UTC in mid-June: the same year in every time zone.
system_clock::time_point Year2031() { return sys_days{year{2031} / June / 15} + hours{12}; }

constexpr uint8_t kApi = 1;
constexpr uint8_t kUpl = 2;
constexpr uint8_t kBoth = kApi | kUpl;

// One expected field: a 32-bit number, or a text that must fill its field exactly as written
// (the rest of the field zero).
struct Field {
  const char* name;
  size_t offset;
  size_t size;
  bool text;
  int32_t number;
  std::string_view chars;
};
#define NUM(f, v) Field{#f, offsetof(TDeviceRecord, f), 4, false, static_cast<int32_t>(v), {}}
#define TXT(f, s) Field{#f, offsetof(TDeviceRecord, f), sizeof(TDeviceRecord::f), true, 0, std::string_view(s, sizeof(s) - 1)}

struct Case {
  const char* name;
  uint8_t decoders;
  Bytes format;
  Bytes raw;
  std::vector<Field> expect;
};

void ExpectFields(const TDeviceRecord& r, const std::vector<Field>& fields, const std::string& where) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
  for (const Field& f : fields) {
    if (f.text) {
      ASSERT_LE(f.chars.size(), f.size) << where << " " << f.name;
      std::string want(f.chars);
      want.resize(f.size, '\0');
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + f.offset), f.size), want) << where << " " << f.name;
    } else {
      int32_t v;
      std::memcpy(&v, bytes + f.offset, 4);
      EXPECT_EQ(v, f.number) << where << " " << f.name;
    }
  }
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Every code both decoders know, one record: the widths add up, so each field is read at its
      // place; hex texts are lower case.
      {"every shared code", kBoth,
       {0x01, 0x03, 0x04, 0x05, 0x07, 0x11, 0x12, 0x13, 0x15, 0x16, 0x17, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E,
        0x1F, 0x21, 0x22, 0x23, 0x24, 0x30, 0x31, 0x32, 0x41, 0x42, 0x51, 0x52, 0x53, 0x7F, 0x9F, 0xA3, 0xB1, 0xC2,
        0xD3, 0xE4},
       {24,                                                        // 0x01 year
        1, 2, 3, 4,                                                // 0x03
        5,                                                         // 0x04
        0xA5,                                                      // 0x05
        3,                                                         // 0x07
        2, 9, 6,                                                   // 0x11 0x12 0x13
        0x00, 0x00, 0x27, 0x10,                                    // 0x15 BE 10000
        0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45,                        // 0x16
        0x00, 0x01, 0x00, 0x00,                                    // 0x17 BE 65536
        7,                                                         // 0x19
        0x00, 0x00, 0x01, 0x00,                                    // 0x1A BE 256
        0x01, 0x02, 0x00, 0x00,                                    // 0x1B LE 513
        1, 2, 3, 4,                                                // 0x1C-0x1F
        0xFF, 0xFE,                                                // 0x21 BE unsigned 65534
        17,                                                        // 0x22
        0xDE, 0xAD, 0xBE, 0xEF,                                    // 0x23
        0x34, 0x12,                                                // 0x24 LE 0x1234
        1, 0, 1,                                                   // 0x30-0x32
        0x90,                                                      // 0x41
        130,                                                       // 0x42
        0x77,                                                      // 0x51
        0x01, 0x02, 0x03, 0x04,                                    // 0x52
        0xA0, 0xB0, 0xC0, 0xD0,                                    // 0x53
        0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,            // 0x7F card, 8 bytes
        'E', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '9',  // 0x9F, 16
        'L', 'i', ' ', 'M',                                        // 0xA3, 4
        'a', 'b',                                                  // 0xB1, 2
        'c', 'd', 'e',                                             // 0xC2, 3
        'f', 'g', 'h', 'i',                                        // 0xD3, 4
        'j', 'k', 'l', 'm', 'n'},                                  // 0xE4, 5
       {TXT(DateTime, "20240102030405"), NUM(DeviceMark, 0xA5), NUM(Shift, 3), NUM(RecordVersion, 2),
        NUM(TransState, 9), NUM(TransType, 6), NUM(BalanceAfter, 10000), TXT(TerminalNo, "abcdef012345"),
        NUM(RecordIndex, 65536), NUM(CardTypeMark, 7), NUM(CardTransSeq, 256), NUM(EmpSerial, 513),
        NUM(PurseIndex, 1), NUM(AppTypeMark, 2), NUM(BalanceType, 3), NUM(AllowanceMode, 4),
        NUM(AllowanceBatch, 65534), NUM(PurseType, 17), TXT(Tac, "deadbeef"), NUM(OperatorCode, 0x1234),
        NUM(Input1, 1), NUM(Input2, 0), NUM(Input3, 1), NUM(Code41Value, 16), NUM(ReaderMark, 130),
        NUM(Code51Value, 0x77), TXT(Code52Text, "01020304"), TXT(Code53Text, "a0b0c0d0"),
        TXT(CardNo, "123456789abcdef0"), TXT(EmpNo, "E000000000000009"), TXT(EmpName, "Li M"),
        TXT(Custom1, "ab"), TXT(Custom2, "cde"), TXT(Custom3, "fghi"), TXT(Custom4, "jklmn"), NUM(ClockId, 77)}},

      // Decimal card numbers: at least ten digits here, exactly ten for uploads.
      {"0x82 01 02", kBoth, {0x82}, {0x01, 0x02}, {TXT(CardNo, "0000000258")}},
      {"0x85 eleven digits", kApi, {0x85}, {0x17, 0x48, 0x76, 0xE7, 0xFF}, {TXT(CardNo, "99999999999")}},
      {"0x85 eleven digits", kUpl, {0x85}, {0x17, 0x48, 0x76, 0xE7, 0xFF}, {TXT(CardNo, "9999999999")}},
      {"0x84 42", kUpl, {0x84}, {0, 0, 0, 42}, {TXT(CardNo, "0000000042"), TXT(CardNoCopy, "0000000042")}},
      // An 8-byte card is signed: the lowest number has 20 characters; CardNo keeps the last 16.
      {"0x88 twenty characters", kApi, {0x88}, {0x80, 0, 0, 0, 0, 0, 0, 0}, {TXT(CardNo, "3372036854775808")}},
      {"0x88 twenty characters", kUpl, {0x88}, {0x80, 0, 0, 0, 0, 0, 0, 0}, {TXT(CardNo, "6854775808")}},
      {"0x88 nineteen digits", kApi, {0x88}, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {TXT(CardNo, "3372036854775807"), NUM(ClockId, 77)}},
      {"0x88 minus one", kApi, {0x88}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {TXT(CardNo, "-0000000001")}},
      {"0x72 01 02", kBoth, {0x72}, {0x01, 0x02}, {TXT(CardNo, "0102")}},
      {"0x70 one byte", kBoth, {0x70, 0x05}, {0xAB, 0x09}, {TXT(CardNo, "ab"), NUM(DeviceMark, 9)}},

      // Without a card code the employee number is the card number too.
      {"0x93 A001", kApi, {0x93}, {'A', '0', '0', '1'}, {TXT(CardNo, "A001"), TXT(EmpNo, "A001"), TXT(CardNoCopy, "")}},
      {"0x93 A001", kUpl, {0x93}, {'A', '0', '0', '1'}, {TXT(CardNo, "A001"), TXT(EmpNo, "A001"), TXT(CardNoCopy, "A001")}},
      {"card and employee", kBoth, {0x93, 0x71}, {'A', '0', '0', '1', 0x42}, {TXT(CardNo, "42"), TXT(EmpNo, "A001")}},

      {"0x06 3E", kApi, {0x06}, {0x3E}, {NUM(CardResult, 14)}},
      {"0x06 3E", kUpl, {0x06}, {0x3E}, {NUM(CardResult, 0x3E)}},
      {"0x41 80", kBoth, {0x41}, {0x80}, {NUM(Code41Value, 0)}},
      {"0x41 85", kBoth, {0x41}, {0x85}, {NUM(Code41Value, 5)}},
      {"0x14", kApi, {0x14}, {0x00, 0x00, 0x03, 0xE8}, {NUM(BalanceBefore, 1000), NUM(BalanceBeforeCopy, 0)}},
      {"0x14", kUpl, {0x14}, {0x00, 0x00, 0x03, 0xE8}, {NUM(BalanceBefore, 1000), NUM(BalanceBeforeCopy, 1000)}},
      // The enterprise id fills its 12 bytes (no terminator spills into the next field); the
      // upload decoder keeps 11 digits.
      {"0x18", kApi, {0x18, 0x19}, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x05},
       {TXT(EnterpriseId, "112233445566"), NUM(CardTypeMark, 5)}},
      {"0x18", kUpl, {0x18, 0x19}, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x05},
       {TXT(EnterpriseId, "11223344556"), NUM(CardTypeMark, 5)}},
      {"0x23 then 0x24", kBoth, {0x23, 0x24}, {0x01, 0x23, 0x45, 0x67, 0x02, 0x00},
       {TXT(Tac, "01234567"), NUM(OperatorCode, 2)}},

      // The upload decoder's own codes; the device API steps over them by their widths.
      {"0x36 0x54 0x56 between known codes", kApi, {0x05, 0x36, 0x54, 0x56, 0x07},
       {0xAA, 7, 0x00, 0x00, 0x01, 0x2C, 9, 0xBB},
       {NUM(DeviceMark, 0xAA), NUM(Shift, 0xBB), NUM(ServiceRating, 0), NUM(AllowanceBalance, 0), NUM(CargoResult, 0)}},
      {"0x36 0x54 0x56 between known codes", kUpl, {0x05, 0x36, 0x54, 0x56, 0x07},
       {0xAA, 7, 0x00, 0x00, 0x01, 0x2C, 9, 0xBB},
       {NUM(DeviceMark, 0xAA), NUM(Shift, 0xBB), NUM(ServiceRating, 7), NUM(AllowanceBalance, 300), NUM(CargoResult, 9)}},
      {"0x54 alone", kBoth, {0x05, 0x54, 0x07}, {0xAA, 0x00, 0x00, 0x01, 0x2C, 0xBB},
       {NUM(DeviceMark, 0xAA), NUM(Shift, 0xBB)}},
      // A code no decoder knows consumes nothing.
      {"unknown code between known ones", kBoth, {0x05, 0x08, 0xF3, 0x07}, {0xAA, 0xBB},
       {NUM(DeviceMark, 0xAA), NUM(Shift, 0xBB)}},

      // Years: a byte below 100 gets the current century, 0 the current year; a two-byte year
      // is written without leading zeros.
      {"year byte 24", kBoth, {0x01}, {24}, {TXT(DateTime, "2024000000")}},
      {"year byte 0", kBoth, {0x01}, {0}, {TXT(DateTime, "2031000000")}},
      {"empty format", kBoth, {}, {1, 2, 3}, {TXT(DateTime, "2031000000"), NUM(ClockId, 77)}},
      {"two-byte year", kBoth, {0x02, 0x03, 0x04}, {0x07, 0xE8, 12, 31, 23, 59, 58}, {TXT(DateTime, "20241231235958")}},
      // Over-long parts: the time text is cut at its field (19) or at 18 for uploads.
      {"long time text", kApi, {0x02, 0x03, 0x04}, {0xFF, 0xFF, 255, 255, 255, 255, 255},
       {TXT(DateTime, "6553525525525525525")}},
      {"long time text", kUpl, {0x02, 0x03, 0x04}, {0xFF, 0xFF, 255, 255, 255, 255, 255},
       {TXT(DateTime, "655352552552552552")}},

      // A format that describes more bytes than the record holds reads zeros past its end.
      {"format longer than the record", kBoth, {0x05, 0x7F, 0x9F, 0x15}, {0x01, 0xAB},
       {NUM(DeviceMark, 1), TXT(CardNo, "ab00000000000000"), TXT(EmpNo, ""), NUM(BalanceAfter, 0)}},
  };
  return cases;
}

TEST(RecordDecoder, DecodesEachCaseInItsDecoders) {
  for (const Case& c : Cases()) {
    for (const RecordDecoder d : {RecordDecoder::kDeviceApi, RecordDecoder::kUpload}) {
      if ((c.decoders & static_cast<uint8_t>(d)) == 0) continue;
      const std::string where = std::string(c.name) + (d == RecordDecoder::kUpload ? " (upload)" : "");
      const Bytes raw = c.raw;  // exactly its length on the heap
      TDeviceRecord r;
      std::memset(&r, 0x5A, sizeof(r));
      EXPECT_EQ(DecodeRecordByFormat(d, c.format, raw, r, 77, Year2031), 0) << where;
      ExpectFields(r, c.expect, where);
      // The layout read once decodes the same record (into whatever the record held before).
      TDeviceRecord by_layout;
      std::memset(&by_layout, 0xA5, sizeof(by_layout));
      EXPECT_EQ(DecodeRecordByLayout(RecordLayout(d, c.format), raw, by_layout, 77, Year2031), 0) << where;
      EXPECT_EQ(std::memcmp(&by_layout, &r, sizeof(r)), 0) << where;
    }
  }
}

// A record without its year takes the local year of "now": at the local New Year of a zone
// 5:45 ahead of UTC (2024-12-31 18:15 UTC), the second before and the second of it.
std::time_t g_now = 0;
system_clock::time_point FixedNow() { return system_clock::from_time_t(g_now); }

TEST(RecordDecoder, MissingYearIsTheLocalYearAtTheZonesNewYear) {
  const char* old_zone = ::getenv("TZ");
  const std::string restore = old_zone != nullptr ? old_zone : "";
  ::setenv("TZ", "NPT-5:45", 1);
  ::tzset();
  const Bytes format = {0x01, 0x03, 0x04};  // year byte, month to minute, second
  const Bytes raw = {0, 1, 1, 0, 0, 0};      // year 0: not carried
  const RecordLayout layout(RecordDecoder::kUpload, format);
  const struct {
    std::time_t now;
    const char* date_time;
  } rows[] = {
      {1735668900 - 1, "20240101000000"},
      {1735668900, "20250101000000"},
      {1735668900 - 1, "20240101000000"},  // and back
  };
  for (const auto& row : rows) {
    g_now = row.now;
    TDeviceRecord r;
    DecodeRecordByLayout(layout, raw, r, 1, FixedNow);
    EXPECT_EQ(std::string(r.DateTime, 14), row.date_time) << row.now;
    EXPECT_EQ(CurrentYearText(FixedNow), std::string(row.date_time, 4)) << row.now;
    // With the time read beforehand (an upload's records share one clock read).
    TDeviceRecord given;
    DecodeRecordByLayout(layout, raw, given, 1, FixedNow());
    EXPECT_EQ(std::memcmp(&given, &r, sizeof r), 0) << row.now;
  }
  if (old_zone != nullptr) {
    ::setenv("TZ", restore.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// Nothing but ClockId and DateTime is written for an empty format; the record is zeroed first.
TEST(RecordDecoder, EmptyFormatLeavesEverythingElseZero) {
  TDeviceRecord r;
  std::memset(&r, 0x5A, sizeof(r));
  DecodeRecordByFormat(RecordDecoder::kDeviceApi, {}, {}, r, 5, Year2031);
  TDeviceRecord want;
  std::memset(&want, 0, sizeof(want));
  want.ClockId = 5;
  std::memcpy(want.DateTime, "2031000000", 10);
  EXPECT_EQ(std::memcmp(&r, &want, sizeof(r)), 0);
}

// The format text ends at its NUL; codes after it are not read.
TEST(RecordDecoder, FormatEndsAtItsTerminator) {
  const char buffer[] = {0x05, 0x00, 0x07};
  const ByteView codes = FormatCodes(std::span<const char>(buffer, sizeof(buffer)));
  EXPECT_EQ(codes.size(), 1u);
  const char unterminated[] = {0x05, 0x07};
  EXPECT_EQ(FormatCodes(std::span<const char>(unterminated, sizeof(unterminated))).size(), 2u);
}

TEST(RecordDecoder, CodeWidthsOfBothDecoders) {
  struct {
    uint8_t code;
    size_t api;
    size_t upload;
  } const widths[] = {
      {0x01, 1, 1}, {0x02, 2, 2}, {0x03, 4, 4}, {0x16, 6, 6}, {0x18, 6, 6}, {0x21, 2, 2}, {0x36, 1, 1},
      {0x54, 4, 4}, {0x56, 1, 1}, {0x70, 1, 1}, {0x71, 1, 1}, {0x72, 2, 2}, {0x7F, 8, 8}, {0x80, 0, 0},
      {0x82, 2, 2}, {0x85, 5, 5}, {0x86, 0, 0}, {0x88, 8, 8}, {0x90, 1, 1}, {0x9F, 16, 16}, {0xEF, 16, 16},
      {0x08, 0, 0}, {0x20, 0, 0}, {0x40, 0, 0}, {0x55, 0, 0}, {0xF0, 0, 0}, {0x00, 0, 0},
  };
  for (const auto& w : widths) {
    EXPECT_EQ(FieldCodeWidth(RecordDecoder::kDeviceApi, w.code), w.api) << int(w.code);
    EXPECT_EQ(FieldCodeWidth(RecordDecoder::kUpload, w.code), w.upload) << int(w.code);
  }
}

TEST(RawRecord, FixedLayout) {
  const Bytes raw = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xAB, 0x33, 0x05, 0x04, 0x03, 0x02, 0x01, 0x24, 0x9E};
  TDeviceRecord r;
  std::memset(&r, 0, sizeof(r));
  DecodeRawRecord(raw, r, 12);
  ExpectFields(r,
               {TXT(CardNo, "AB060504030201"), NUM(Code51Value, 0x33), TXT(DateTime, "20240102030405"),
                NUM(DeviceMark, 9), NUM(CardResult, 14), NUM(ClockId, 12)},
               "raw");
}

// A record shorter than the layout reads as if padded with zeros.
TEST(RawRecord, ShortRecordReadsZeros) {
  const Bytes raw = {0x11, 0x22};
  TDeviceRecord r;
  std::memset(&r, 0, sizeof(r));
  DecodeRawRecord(raw, r, 1);
  ExpectFields(r, {TXT(CardNo, "00000000002211"), TXT(DateTime, "20000000000000"), NUM(CardResult, 0)}, "short");
}

TEST(OldRecords, CopiedIntoDeviceRecords) {
  std::vector<TOldBatchRecord> old(3);
  std::memset(old.data(), 0, old.size() * sizeof(TOldBatchRecord));
  for (int i = 0; i < 3; ++i) {
    std::memcpy(old[i].CardNo, "12345678901234567890", 20);  // fills the field, no NUL
    std::memcpy(old[i].DateTime, "20240102030405", 14);
    std::memcpy(old[i].EmpNo, "E123456789", 10);
    old[i].State = 0x30 + i;
    old[i].ResultFlags = 4;
    old[i].Value1 = 100 + i;
  }
  TDeviceRecordBlock block;
  std::memset(&block, 0x5A, sizeof(block));
  EXPECT_EQ(OldRecordsToDeviceRecords(5, old.data(), block, 3), 3);
  for (int i = 0; i < 3; ++i) {
    ExpectFields(block.Records[i],
                 {TXT(CardNo, "1234567890123456"), TXT(EmpNo, "E123456789"), TXT(DateTime, "20240102030405"),
                  NUM(DeviceMark, 0x30 + i), NUM(CardResult, 4), NUM(ExtraResult, 100 + i), NUM(ClockId, 0)},
                 "old " + std::to_string(i));
  }
  const TDeviceRecord zero{};
  EXPECT_EQ(std::memcmp(&block.Records[3], &zero, sizeof(zero)), 0);
}

}  // namespace
}  // namespace qv::deviceapi
