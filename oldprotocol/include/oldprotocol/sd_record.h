// The records of consumption terminals that keep their records in pages (sub-kinds 2, 3 and 4)
// as the downloads hand them out, laid out byte for byte, and the page decoders' answers.
//
// Texts fill their fields exactly: a text as long as its field has no terminator (the next field
// follows at once), a shorter one is closed by a zero. Nothing is written past a field.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

#pragma pack(push, 1)
// Sub-kinds 2 and 3.
struct TOldSDRecord {
  int32_t RecordKind;
  double Amount1;
  int32_t DeviceWord;
  char CardText[10];
  char CardSuffix[4];
  char TerminalText[16];  // terminal number, code and serial number ("%.4d%s%.8d"), no terminator
  int32_t Flag1;
  int32_t Flag2;
  char TimeHex[12];
  int32_t Count1;
  int32_t TermNo;
  char TermCode[4];
  int32_t SerialNo;
  double Amount2;
  double Amount3;
  char DateHex[8];
  char ClockHex[6];
  int32_t Count2;
  char OperatorHex[8];
  int32_t Mode;
  int32_t PayKind;
  int32_t TailWord;
  int32_t TotalCount;
  int32_t BlockIndex;  // 0-based index of the record in its block
  char RawHex[151];
};

// Sub-kind 4.
struct TOldSDRecord4 {
  char CardText[12];
  int32_t CardValue;
  char NumberText[12];
  char NameHex[40];
  char ShortText[8];
  char LongText[16];
  int32_t Counter1;
  int32_t Mode;
  int32_t AmountKind;
  double Amount1;
  double Amount2;
  char DateHex[8];
  char ClockHex[6];
  char OperatorHex[8];
  int32_t ExtraByte1;
  int32_t RecordKind;
  int32_t ExtraByte2;
  int32_t ExtraByte3;
  int32_t Counter2;
  int32_t ExtraByte4;
  int32_t Counter3;
  int32_t ExtraByte5;
  int32_t ExtraByte6;
  int32_t TotalCount;
  int32_t BlockIndex;
  char RawHex[256];  // the record's 256 digits fill it: no terminator
};
#pragma pack(pop)

static_assert(sizeof(TOldSDRecord) == 295);
static_assert(offsetof(TOldSDRecord, Amount1) == 4);
static_assert(offsetof(TOldSDRecord, DeviceWord) == 12);
static_assert(offsetof(TOldSDRecord, CardText) == 16);
static_assert(offsetof(TOldSDRecord, CardSuffix) == 26);
static_assert(offsetof(TOldSDRecord, TerminalText) == 30);
static_assert(offsetof(TOldSDRecord, Flag1) == 46);
static_assert(offsetof(TOldSDRecord, Flag2) == 50);
static_assert(offsetof(TOldSDRecord, TimeHex) == 54);
static_assert(offsetof(TOldSDRecord, Count1) == 66);
static_assert(offsetof(TOldSDRecord, TermNo) == 70);
static_assert(offsetof(TOldSDRecord, TermCode) == 74);
static_assert(offsetof(TOldSDRecord, SerialNo) == 78);
static_assert(offsetof(TOldSDRecord, Amount2) == 82);
static_assert(offsetof(TOldSDRecord, Amount3) == 90);
static_assert(offsetof(TOldSDRecord, DateHex) == 98);
static_assert(offsetof(TOldSDRecord, ClockHex) == 106);
static_assert(offsetof(TOldSDRecord, Count2) == 112);
static_assert(offsetof(TOldSDRecord, OperatorHex) == 116);
static_assert(offsetof(TOldSDRecord, Mode) == 124);
static_assert(offsetof(TOldSDRecord, PayKind) == 128);
static_assert(offsetof(TOldSDRecord, TailWord) == 132);
static_assert(offsetof(TOldSDRecord, TotalCount) == 136);
static_assert(offsetof(TOldSDRecord, BlockIndex) == 140);
static_assert(offsetof(TOldSDRecord, RawHex) == 144);

static_assert(sizeof(TOldSDRecord4) == 442);
static_assert(offsetof(TOldSDRecord4, CardValue) == 12);
static_assert(offsetof(TOldSDRecord4, NumberText) == 16);
static_assert(offsetof(TOldSDRecord4, NameHex) == 28);
static_assert(offsetof(TOldSDRecord4, ShortText) == 68);
static_assert(offsetof(TOldSDRecord4, LongText) == 76);
static_assert(offsetof(TOldSDRecord4, Counter1) == 92);
static_assert(offsetof(TOldSDRecord4, Mode) == 96);
static_assert(offsetof(TOldSDRecord4, AmountKind) == 100);
static_assert(offsetof(TOldSDRecord4, Amount1) == 104);
static_assert(offsetof(TOldSDRecord4, Amount2) == 112);
static_assert(offsetof(TOldSDRecord4, DateHex) == 120);
static_assert(offsetof(TOldSDRecord4, ClockHex) == 128);
static_assert(offsetof(TOldSDRecord4, OperatorHex) == 134);
static_assert(offsetof(TOldSDRecord4, ExtraByte1) == 142);
static_assert(offsetof(TOldSDRecord4, RecordKind) == 146);
static_assert(offsetof(TOldSDRecord4, ExtraByte2) == 150);
static_assert(offsetof(TOldSDRecord4, ExtraByte3) == 154);
static_assert(offsetof(TOldSDRecord4, Counter2) == 158);
static_assert(offsetof(TOldSDRecord4, ExtraByte4) == 162);
static_assert(offsetof(TOldSDRecord4, Counter3) == 166);
static_assert(offsetof(TOldSDRecord4, ExtraByte5) == 170);
static_assert(offsetof(TOldSDRecord4, ExtraByte6) == 174);
static_assert(offsetof(TOldSDRecord4, TotalCount) == 178);
static_assert(offsetof(TOldSDRecord4, BlockIndex) == 182);
static_assert(offsetof(TOldSDRecord4, RawHex) == 186);

namespace old {

// Answers of the page decoders.
enum PageDecodeResult : int32_t { kPageDecoded = 0, kPageCheckFailed = 241, kPageUnreadable = 255 };

// Caller buffer of the record lines (FormatRecordByType).
inline constexpr size_t kRecordLineSize = 512;

}  // namespace old
}  // namespace qv
