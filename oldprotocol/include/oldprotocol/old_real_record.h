// TOldRealRecord: the newest record or card of a device, as the real-time read ("EO") hands it
// to the device API (907 bytes, laid out byte for byte).
//
// Texts fill their fields: a text as long as its field has no terminator behind it (the next
// field follows at once); a shorter one is closed by a zero. Nothing is written past a field.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

#pragma pack(push, 1)
struct TOldRealRecord {
  int32_t Size;            // 907 from the caller; 9 and 15 from the 17- and 29-character forms
  char CardNo[18];
  char TimeText[16];       // yyyymmddhhnnss
  uint8_t CardRaw;         // 1: the card text is the device's own, not decoded
  uint8_t NoRecord;        // 1: the device had no record ("OVER")
  int32_t ReaderNo;
  int32_t StatusCode;
  int32_t ZeroValue;
  int32_t SubValue;
  int32_t ValueA;
  int32_t ValueB;
  double RecordTime;       // host date-time
  char ExtraText[10];
  int32_t ResultByte;
  uint8_t Unused[4];       // never written
  int32_t RecordType;
  int32_t Word1;
  int32_t Word2;
  int32_t Word3;
  int32_t Word4;
  char NumberText[20];
  char DigitsText[112];
  char RawReply[513];
  char ConsumeText1[12];
  char ConsumeText2[12];
  char ConsumeText3[40];
  char ConsumeText4[8];
  char ConsumeText5[16];
  int32_t Consume1;
  int32_t Consume2;
  char ConsumeText6[8];
  int32_t Consume3;
  int32_t Consume4;
  int32_t Consume5;
  int32_t Consume7;
  int32_t Consume8;
  int32_t Consume9;
  int32_t Consume6;
  char ConsumeText7[12];
  int32_t Consume10;
  char ConsumeText8[4];
};
#pragma pack(pop)

static_assert(sizeof(TOldRealRecord) == 907);
static_assert(offsetof(TOldRealRecord, CardNo) == 4);
static_assert(offsetof(TOldRealRecord, TimeText) == 22);
static_assert(offsetof(TOldRealRecord, CardRaw) == 38);
static_assert(offsetof(TOldRealRecord, NoRecord) == 39);
static_assert(offsetof(TOldRealRecord, ReaderNo) == 40);
static_assert(offsetof(TOldRealRecord, StatusCode) == 44);
static_assert(offsetof(TOldRealRecord, ZeroValue) == 48);
static_assert(offsetof(TOldRealRecord, SubValue) == 52);
static_assert(offsetof(TOldRealRecord, ValueA) == 56);
static_assert(offsetof(TOldRealRecord, ValueB) == 60);
static_assert(offsetof(TOldRealRecord, RecordTime) == 64);
static_assert(offsetof(TOldRealRecord, ExtraText) == 72);
static_assert(offsetof(TOldRealRecord, ResultByte) == 82);
static_assert(offsetof(TOldRealRecord, RecordType) == 90);
static_assert(offsetof(TOldRealRecord, Word1) == 94);
static_assert(offsetof(TOldRealRecord, Word4) == 106);
static_assert(offsetof(TOldRealRecord, NumberText) == 110);
static_assert(offsetof(TOldRealRecord, DigitsText) == 130);
static_assert(offsetof(TOldRealRecord, RawReply) == 242);
static_assert(offsetof(TOldRealRecord, ConsumeText1) == 755);
static_assert(offsetof(TOldRealRecord, ConsumeText2) == 767);
static_assert(offsetof(TOldRealRecord, ConsumeText3) == 779);
static_assert(offsetof(TOldRealRecord, ConsumeText4) == 819);
static_assert(offsetof(TOldRealRecord, ConsumeText5) == 827);
static_assert(offsetof(TOldRealRecord, Consume1) == 843);
static_assert(offsetof(TOldRealRecord, Consume2) == 847);
static_assert(offsetof(TOldRealRecord, ConsumeText6) == 851);
static_assert(offsetof(TOldRealRecord, Consume3) == 859);
static_assert(offsetof(TOldRealRecord, Consume6) == 883);
static_assert(offsetof(TOldRealRecord, ConsumeText7) == 887);
static_assert(offsetof(TOldRealRecord, Consume10) == 899);
static_assert(offsetof(TOldRealRecord, ConsumeText8) == 903);

}  // namespace qv
