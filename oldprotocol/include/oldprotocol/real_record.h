// TOldRealRecord: the newest record or card of a device, as the real-time read ("EO") hands it
// to the device API (907 bytes, laid out byte for byte), and the decoder of the "EO" reply
// forms. The form is told by the reply's length.
//
// Texts fill their fields: a text as long as its field has no terminator behind it (the next
// field follows at once); a shorter one is closed by a zero. Nothing is written past a field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "oldprotocol/card_codec.h"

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

namespace old {

// A form that names the device kind: the slot takes class 3, the model and the READER value.
struct RealReplyDevice {
  int32_t model = 0;
  int32_t reader = 0;
};

struct RealReplyDecode {
  bool ok = false;                        // a known form, every field read
  std::optional<RealReplyDevice> device;  // the kind the form names
};

// Decodes an "EO" reply (not "OVER") into `record`, which the caller has cleared. `slot` is the
// identity record cards are decoded by (the named kind applied, for the forms that name one);
// `now` is the host's time for the forms without one. RawReply always gets the reply (at most
// 512 characters).
RealReplyDecode DecodeRealReply(std::string_view reply, const CardSlotIdentity& slot, double now,
                                 TOldRealRecord& record);

// The card of a letter-prefixed card field (16 hex characters; characters 15 and 16 give the
// count of letters and digits).
std::string DecodeLetterCardField(std::string_view field);
// The letter-prefixed card field of a card: its leading non-digits as letters, the rest as
// decimal digits. nullopt when the card does not fit the 14 characters of the field (a card is
// never cut) or holds anything but digits behind its letters.
std::optional<std::string> EncodeLetterCardField(std::string_view card);
// The card of a "CANEW" reply of a reader with letter cards (16 characters; characters 1 and 2
// give the count of letters and digits).
std::string DecodeLastCardLetters(std::string_view reply);

}  // namespace old
}  // namespace qv
