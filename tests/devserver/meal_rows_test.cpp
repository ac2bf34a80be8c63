// Every IMealControl row through the device API: on the current-protocol device over loopback
// UDP (values written, read back, and the requests the device heard), on an old-protocol clock
// (11 for the consumption exports, which have no old-protocol form; the manager card and the
// record total reach the clock) and for a Dev_id in no table (12). The list rows also with texts
// the server cannot read, and values their field on the terminal cannot hold: 12 and no request.
#include <functional>
#include <utility>

#include "row_table_fixture.h"
#include "sim/aeproto/card_settings.h"
#include "sim/aeproto/records.h"

namespace qv::devserver::testing {
namespace {

using controls::CallResult;
using controls::IMealControl;
using Case = RowCase<IMealControl>;

// Builds a format text from character codes, one UTF-16 unit per code. A plain string literal
// would not do: QString reads it as UTF-8, where a lone 82 is not valid, and stops at a zero,
// which one refused row needs in the middle. The char16_t type also leaves room for 0x100, the
// code that does not fit a byte.
QString Codes(std::initializer_list<char16_t> codes) {
  QString text;
  for (char16_t c : codes) text += QChar(c);
  return text;
}

// Only the first two fields of a row show up in the requests, with the clock digits kept as they
// look: 0730,0900 becomes 07 30 09 00. The 1,5,0 after them is accepted but is neither sent nor
// read back.
const QString kSpans = "0730,0900,1,5,0\r\n1130,1300,0,0,0\r\n";
// Each row is a length and an id of that length; the request carries both, so 6,A1B2C3 becomes 06
// 41 31 42 32 43 33. Three rows are written but the read hands back four, the absent one as length
// 0.
const QString kEnterpriseIds = "6,A1B2C3\r\n4,QV01\r\n0,\r\n";
// The wire order differs from the text. For 0,8,F,1,A000,Card the request holds row 00, length 18,
// then 08 and 01, then A000 padded with zeros to 16 bytes, then the text F,Card. The length covers
// what follows it: 2 + 16 + 6 = 24, which is 18 in hex. The read leaves out the leading row
// number.
const QString kAidWritten = "0,8,F,1,A000,Card\r\n1,16,E,2,A0000003,Bank\r\n";
// The line end is spelled out here as the six characters #13#10, not as control characters. So
// #13#101,1130 is a line end followed by meal 1, not a number 101. Meals 2 and 3 have empty times,
// which go out as zeros. The five-meal row appends to this text, so it has to end with a complete
// line end.
const QString kMealsWritten = "0,0730,0900,500#13#101,1130,1300,800#13#102,,,0#13#103,,,0#13#10";
// Four slots, each ended by CR, with the third left empty on purpose: the text after it must still
// be in the fourth slot when it is read back.
const QString kResultTexts = QStringLiteral("正常\r黑名单卡\r\r金额不足\r");
constexpr int32_t kNo = 9;          // the terminal refused
// What the link returns when no reply arrives in time, as opposed to kNo, where the terminal did
// answer.
constexpr int32_t kTimedOut = 10060;
// The read-back looks for the CustomCode and Discount tags of this text, so changing either value
// means changing the check in the ReadConsumeStrategy row too.
const QString kPolicy = "<Add><CustomCode 3><UseRange 7><BeginTime 0830><EndTime 1100><Discount 90><Roundto 0><Finish>";

// Reads here expect what the write rows before them left on the terminal, so the order of the rows
// is part of the test. Three reads have no write before them and depend on what the test body
// prepares: ReadRecordCount, ReadCPUCardAID and ReadCPUCardSetting. The two authentication modes
// are both written, as 1 and 3, before either is read, so a write that landed in the other's place
// would show.
std::vector<Case> MealCases() {
  // Amounts go out as four bytes, high byte first: the price 1250 is 04E2 and becomes 00 00 04 E2.
  // The value 0 given near the end of the manager card rows says that the old clock is expected to
  // accept the call as well, where most rows expect 11 or 12.
  return {
      // Single values under their own names and under another export's.
      {"SetCardTimeInterval", [](IMealControl& s, int32_t id, Outs&) { return s.SetCardTimeInterval(id, 30, 1500); },
       0, {"0182"}, nullptr, kNotMapped, kUnknownDevice, true},
      {"ReadCardTimeInterval",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadCardTimeInterval(id, o.v[0], o.v[1]); }, 0, {"0102"},
       [](const Outs& o) {
         EXPECT_EQ(o.v[0], 30);
         // 1500 does not fit a byte; a read that lost the high byte would give 220.
         EXPECT_EQ(o.v[1], 1500);
       }},
      {"SetConsumeFixPrice", [](IMealControl& s, int32_t id, Outs&) { return s.SetConsumeFixPrice(id, 1250); }, 0,
       {"0284: 00 00 04 E2"}},
      {"ReadConsumeFixPrice", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadConsumeFixPrice(id, o.v[0]); },
       0, {"0204"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 1250); }},
      {"SetPerConsumeLimit", [](IMealControl& s, int32_t id, Outs&) { return s.SetPerConsumeLimit(id, 2000); }, 0,
       {"028D: 00 00 07 D0"}},
      {"ReadPerConsumeLimit", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadPerConsumeLimit(id, o.v[0]); },
       0, {"020D"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 2000); }},
      {"SetDayConsumeLimit", [](IMealControl& s, int32_t id, Outs&) { return s.SetDayConsumeLimit(id, 5000); }, 0,
       {"028E: 00 00 13 88"}},
      {"ReadDayConsumeLimit", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadDayConsumeLimit(id, o.v[0]); },
       0, {"020E"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 5000); }},
      {"SetConsumeTimeParam", [](IMealControl& s, int32_t id, Outs&) { return s.SetConsumeTimeParam(id, 1, 0); }, 0,
       {"0298: 01 00"}},
      {"ReadConsumeTimeParam",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadConsumeTimeParam(id, o.v[0], o.v[1]); }, 0, {"0218"},
       [](const Outs& o) {
         // The two values differ, so a read that swapped them would fail.
         EXPECT_EQ(o.v[0], 1);
         EXPECT_EQ(o.v[1], 0);
       }},
      {"SetOnlineCardMode", [](IMealControl& s, int32_t id, Outs&) { return s.SetOnlineCardMode(id, 1); }, 0,
       {"068A: 01"}},
      {"ReadOnlineCardMode", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadOnlineCardMode(id, o.v[0]); }, 0,
       {"060A"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 1); }},
      {"SetSoundSet", [](IMealControl& s, int32_t id, Outs&) { return s.SetSoundSet(id, 1, 0, 1); }, 0, {"018A"}, {},
       kNotMapped, kUnknownDevice, true},
      {"ReadSoundSet", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadSoundSet(id, o.v[0], o.v[1], o.v[2]); },
       0, {"010A: 00"},
       [](const Outs& o) { EXPECT_EQ(std::vector<int32_t>(o.v, o.v + 3), (std::vector<int32_t>{1, 0, 1})); }},
      {"WriteReserveMode", [](IMealControl& s, int32_t id, Outs&) { return s.WriteReserveMode(id, 2, 0x7F, 0x0F, 0); },
       0, {"02A0: 02 7F 0F 00"}},
      {"ReadReserveMode",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadReserveMode(id, o.v[0], o.v[1], o.v[2], o.v[3]); }, 0,
       {"0220"},
       [](const Outs& o) { EXPECT_EQ(std::vector<int32_t>(o.v, o.v + 4), (std::vector<int32_t>{2, 0x7F, 0x0F, 0})); }},
      // The verification flag, the constant 1 and the meal word, in the terminal's order; the
      // read hands the meal word out second.
      {"WriteVerifyMode", [](IMealControl& s, int32_t id, Outs&) { return s.WriteVerifyMode(id, 1, 1, 5); }, 0,
       {"02A1: 01 01 05"}},
      {"ReadVerifyMode",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadVerifyMode(id, o.v[0], o.v[1], o.v[2]); }, 0, {"0221"},
       [](const Outs& o) { EXPECT_EQ(std::vector<int32_t>(o.v, o.v + 3), (std::vector<int32_t>{1, 5, 1})); }},
      {"SetCPUCardKeySeed",
       [](IMealControl& s, int32_t id, Outs&) {
         // Two halves of 16 hex digits. ReadCPUCardSetting further down does not read this write
         // back; it takes its seeds from the server's settings.
         return s.SetCPUCardKeySeed(id, "0011223344556677", "8899AABBCCDDEEFF");
       },
       0, {"06C5"}, nullptr, kNotMapped, kUnknownDevice, true},

      // Manager cards and the record total also reach the old-protocol clock.
      {"SetManagerCard",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetManagerCard(id, 1, 0, "10015", "123456"); }, 0,
       {"0184: 01 00 00 00 27 1F 12 34 56"}, {}, 0},
      // Eight hex digits, the form ReadManagerCard hands out, go back as the same card.
      {"SetManagerCard as read",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetManagerCard(id, 1, 0, "0000271F", "123456"); }, 0,
       {"0184: 01 00 00 00 27 1F 12 34 56"}, {}, 0},
      {"ReadManagerCard",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadManagerCard(id, 1, o.text, o.v[0]); }, 0, {"0104: 01"},
       [](const Outs& o) {
         // The card was written as decimal 10015, which is 271F in hex, and the read hands it out
         // as eight hex digits with leading zeros. The row above sends this same form back and
         // expects the same bytes 00 00 27 1F, so the eight digits must not be taken as a decimal
         // number.
         EXPECT_EQ(o.text, "0000271F");
         EXPECT_EQ(o.v[0], 0);
       },
       0},
      {"ReadRecordCount", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadRecordCount(id, o.v[0]); }, 0,
       {"0442"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 3); }, 0, kUnknownDevice, true},

      // Policies pass as tag text.
      {"SetConsumeStrategy",
       [](IMealControl& s, int32_t id, Outs& o) { return s.SetConsumeStrategy(id, kPolicy, o.v[0], o.v[1]); }, 0,
       {"029E"}, nullptr, kNotMapped, kUnknownDevice, true},
      {"ReadConsumeStrategy",
       [](IMealControl& s, int32_t id, Outs& o) {
         // The 0, 0 and 255 fill the four data bytes 00 00 00 FF. The leading zeros alone do not
         // show which byte belongs to which argument.
         return s.ReadConsumeStrategy(id, 0, 0, 255, o.v[0], o.v[1], o.text);
       },
       0, {"021E: 00 00 00 FF"},
       [](const Outs& o) {
         // One policy was written by the row before, and 1 is expected here. A further accepted
         // SetConsumeStrategy row ahead of this one could change both this value and the text.
         EXPECT_EQ(o.v[0], 1);
         // Searches for single tags instead of comparing the whole text, so the order of the tags
         // and any others beside them are left open. The text is printed when a tag is not found.
         EXPECT_TRUE(o.text.contains("<CustomCode 3>")) << o.text.toStdString();
         EXPECT_TRUE(o.text.contains("<Discount 90>")) << o.text.toStdString();
       }},

      // Lists: text against the terminal's tables.
      {"SetPriceOfmenu",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetPriceOfmenu(id, "150,123.4,0,5,0,0,0,0,0,0"); },
       0, {"0285"}, nullptr, kNotMapped, kUnknownDevice, true},
      {"ReadPriceOfmenu", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadPriceOfmenu(id, o.text); }, 0,
       {"0205"}, [](const Outs& o) { EXPECT_EQ(o.text, "150,123,0,5,0,0,0,0,0,0"); }},
      {"SetPriceOfmenu eleven prices",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetPriceOfmenu(id, "1,2,3,4,5,6,7,8,9,10,11"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetPriceOfmenu not a number", [](IMealControl& s, int32_t id, Outs&) { return s.SetPriceOfmenu(id, "1,x"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetConsumeTimeSpan", [](IMealControl& s, int32_t id, Outs&) { return s.SetConsumeTimeSpan(id, kSpans, 2); }, 0,
       {"028B: 00 07 30 09 00", "028B: 01 11 30 13 00", "028B: 02 00 00 00 00", "028B: 03 00 00 00 00"}},
      {"ReadConsumeTimeSpan",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadConsumeTimeSpan(id, o.text, o.v[0]); }, 0, {"020B"},
       [](const Outs& o) {
         // Shorter than the written text: the three extra fields are gone, and so are the two
         // unused slots that the write filled with zeros.
         EXPECT_EQ(o.text, "0730,0900\r\n1130,1300\r\n");
         // Counts the spans in use, not the four slots that were sent. Four is also the limit for
         // a write, so the next row asks for five and is refused.
         EXPECT_EQ(o.v[0], 2);
       }},
      {"SetConsumeTimeSpan five spans",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetConsumeTimeSpan(id, kSpans + kSpans + kSpans, 5); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetConsumeTimeSpan time with a colon",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetConsumeTimeSpan(id, "07:30,0900,1,5,0\r\n", 1); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetEnterpriseClockId",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetEnterpriseClockId(id, kEnterpriseIds); },
       0, {"0287: 06 41 31 42 32 43 33 04 51 56 30 31 00 00 00"}},
      {"ReadEnterpriseClockId",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadEnterpriseClockId(id, o.text); },
       0, {"0207"}, [](const Outs& o) { EXPECT_EQ(o.text, "6,A1B2C3\r\n4,QV01\r\n0,\r\n0,\r\n"); }},
      {"SetEnterpriseClockId id longer than 8",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetEnterpriseClockId(id, "9,123456789\r\n"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetEnterpriseClockId id shorter than its length",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetEnterpriseClockId(id, "6,ABC\r\n"); }, kUnknownDevice, {},
       {}, kUnknownDevice},
      {"SetClockAIDData", [](IMealControl& s, int32_t id, Outs&) { return s.SetClockAIDData(id, kAidWritten); }, 0,
       {"0288: 00 18 08 01 41 30 30 30 00 00 00 00 00 00 00 00 00 00 00 00 46 2C 43 61 72 64",
        "0288: 01 18 10 02 41 30 30 30 30 30 30 33 00 00 00 00 00 00 00 00 45 2C 42 61 6E 6B"}},
      {"ReadClockAIDData", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadClockAIDData(id, o.text); }, 0,
       {"0208"}, [](const Outs& o) { EXPECT_EQ(o.text, "8,F,1,A000,Card\r\n16,E,2,A0000003,Bank\r\n"); }},
      // The four texts sent one after the other cannot be split: 12, nothing sent.
      {"SetClockAIDData texts joined",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetClockAIDData(id, "0,8,F1A000Card\r\n"); }, kUnknownDevice,
       {}, {}, kUnknownDevice},
      {"SetClockAIDData row 8",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetClockAIDData(id, "8,8,F,1,A000,Card\r\n"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetDinnerParam", [](IMealControl& s, int32_t id, Outs&) { return s.SetDinnerParam(id, kMealsWritten); }, 0,
       {"029F: 07 30 09 00 11 30 13 00 00 00 00 00 00 00 00 00 00 00 01 F4 00 00 03 20 00 00 00 00 00 00 00 00"}},
      {"ReadDinnerParam", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadDinnerParam(id, o.text); }, 0,
       {"021F"},
       [](const Outs& o) {
         // The read has its own form: each meal in quotes, commas between them and no #13#10.
         // Meals written with empty times come back as 0000. The amounts sit after all the times
         // on the wire, so 500 and 800, sent as 00 00 01 F4 and 00 00 03 20, have to be matched to
         // their meals again.
         EXPECT_EQ(o.text, "\"0,0730,0900,500\",\"1,1130,1300,800\",\"2,0000,0000,0\",\"3,0000,0000,0\"");
       }},
      {"SetDinnerParam five meals",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetDinnerParam(id, kMealsWritten + "0,0730,0900,500#13#10"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetDinnerParam time not hex digits",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetDinnerParam(id, "0,7:30,0900,500#13#10"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetConsumeTimeSpan time with a sign or a blank",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetConsumeTimeSpan(id, "-1-1,07 3\r\n", 1); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},

      // Formats: one character per code.
      {"SetRecordSaveFormat",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetRecordSaveFormat(id, Codes({0x06, 0x03, 0x82}), 24); }, 0,
       {"0481"}, nullptr, kNotMapped, kUnknownDevice, true},
      {"ReadRecordSaveFormat",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadRecordSaveFormat(id, o.v[0], o.text); }, 0, {"0401"},
       [](const Outs& o) { EXPECT_EQ(o.text, Codes({0x06, 0x03, 0x82})); }},
      {"SetRecordReturnFormat",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetRecordReturnFormat(id, 16, Codes({0x01, 0x06, 0xF0})); }, 0,
       {"0482"}, nullptr, kNotMapped, kUnknownDevice, true},
      {"ReadRecordReturnFormat",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadRecordReturnFormat(id, o.v[0], o.text); }, 0, {"0402"},
       [](const Outs& o) { EXPECT_EQ(o.text, Codes({0x01, 0x06, 0xF0})); }},
      {"SetRecordSaveFormat code above 0xFF",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetRecordSaveFormat(id, Codes({0x06, 0x100}), 8); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetNameListFormat",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetNameListFormat(id, Codes({0x10, 0x84, 0xF0}), 24); }, 0,
       {"0581"}, nullptr, kNotMapped, kUnknownDevice, true},
      {"ReadNameListFormat",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadNameListFormat(id, o.v[0], o.text); }, 0, {"0501"},
       [](const Outs& o) { EXPECT_EQ(o.text, Codes({0x10, 0x84, 0xF0})); }},
      {"SetNameListFormat zero inside",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetNameListFormat(id, Codes({0x10, 0x00, 0xF0}), 24); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},

      // The amount mode with the trade kind: the work-model pair, trade kind first on the wire.
      {"SetConsumeMode", [](IMealControl& s, int32_t id, Outs&) { return s.SetConsumeMode(id, 4, 2); }, 0,
       {"0296: 02 04"}},
      {"ReadConsumeMode", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadConsumeMode(id, o.v[0], o.v[1]); },
       0, {"0216"},
       [](const Outs& o) {
         // The call gives the amount mode first, while the wire has 02 04 with the trade kind
         // first. Both the write and the read have to swap; since 4 and 2 differ, leaving out the
         // swap on one side fails here or in the expected request.
         EXPECT_EQ(o.v[0], 4);
         EXPECT_EQ(o.v[1], 2);
       }},
      {"SetConsumeMode amount mode over a byte",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetConsumeMode(id, 256, 0); }, kUnknownDevice, {}, nullptr,
       kUnknownDevice},
      // The run mode: the alarm and list-check bytes of the work-mode block; the other six bytes go
      // back as the terminal holds them (01 00 02 .. 00 00 10), not as the zeros the page sends.
      {"SetConsumeRunMode",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetConsumeRunMode(id, 0, 0, 0, 5, 0, 0, 0, 6); }, 0,
       {"0103", "0183: 01 00 02 05 00 00 10 06"}},
      {"ReadConsumeRunMode",
       [](IMealControl& s, int32_t id, Outs& o) {
         return s.ReadConsumeRunMode(id, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5], o.v[6], o.v[7]);
       },
       0, {"0103"},
       [](const Outs& o) {
         // Of the eight values written, the fourth (5) and the eighth (6) reach the terminal. The
         // others were written as 0, but 1, 0, 2 and 0, 0, 0x10 are still there, which shows that
         // the write read the block first and put those bytes back.
         EXPECT_EQ(std::vector<int32_t>(o.v, o.v + 8), (std::vector<int32_t>{1, 0, 2, 5, 0, 0, 0x10, 6}));
       }},
      {"SetConsumeRunMode alarm bits over a byte",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetConsumeRunMode(id, 0, 0, 0, 300, 0, 0, 0, 6); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      // The card-result texts as the page sends them: 22 slots, each ended by CR. The terminal keeps
      // them up to the last text; an empty slot between two texts keeps its place.
      {"SetCardResultString",
       [](IMealControl& s, int32_t id, Outs&) {
         // kResultTexts already holds four slots, so 18 more CRs make the 22 the page sends. The
         // read expects kResultTexts alone, without the empty slots behind the last text.
         return s.SetCardResultString(id, 20, kResultTexts + QString(18, QLatin1Char('\r')));
       },
       0, {"0386"}, nullptr, kNotMapped, kUnknownDevice, true},
      {"ReadCardResultString",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadCardResultString(id, o.v[0], o.text); }, 0, {"0306"},
       [](const Outs& o) { EXPECT_EQ(o.text, kResultTexts); }},
      // The device API trims line ends off the front: an empty first result would move the others.
      {"SetCardResultString first result empty",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetCardResultString(id, 20, "\r黑名单卡\r"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetCardResultString longer than a read hands back",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetCardResultString(id, 20, QString(1100, QLatin1Char('x'))); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      // A card format kind's parameters: kind, bitmap and priority (16 bits), state, key indexes.
      {"SetCardFormatParam",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetCardFormatParam(id, 1, 3, 300, 1, 5, 6, 0); }, 0,
       {"0299: 01 00 03 01 2C 01 05 06 00"}},
      {"ReadCardFormatParam",
       [](IMealControl& s, int32_t id, Outs& o) {
         return s.ReadCardFormatParam(id, 1, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5], o.v[6]);
       },
       0, {"0219: 01"},
       [](const Outs& o) {
         // The leading 0 is the terminal's own result, meaning the kind is known; the rest is what
         // was written. On the wire the bitmap 3 is 00 03 and the priority 300 is 01 2C, each in
         // 16 bits, which is why 70000 is refused below.
         EXPECT_EQ(std::vector<int32_t>(o.v, o.v + 7), (std::vector<int32_t>{0, 3, 300, 1, 5, 6, 0}));
       }},
      // A kind the terminal does not know: the read says so in its result, the write is refused.
      {"ReadCardFormatParam unknown kind",
       [](IMealControl& s, int32_t id, Outs& o) {
         // For an unknown kind the call itself still returns 0 and the refusal stands in the first
         // out value, as 1. A caller has to look at both before using the other six values, which
         // this row does not check.
         return s.ReadCardFormatParam(id, 5, o.v[0], o.v[1], o.v[2], o.v[3], o.v[4], o.v[5], o.v[6]);
       },
       0, {"0219: 05"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 1); }},
      {"SetCardFormatParam unknown kind",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetCardFormatParam(id, 5, 3, 300, 1, 5, 6, 0); }, kNo,
       {"0299: 05 00 03 01 2C 01 05 06 00"}},
      {"SetCardFormatParam priority over 16 bits",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetCardFormatParam(id, 1, 3, 70000, 1, 5, 6, 0); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetCardFormatParam no bitmap chosen",
       [](IMealControl& s, int32_t id, Outs&) { return s.SetCardFormatParam(id, 1, -1, 1, 1, 5, 6, 0); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      // The CPU card: its application id (transaction file information) and its authentication
      // mode, which is not the terminal's own authentication mode.
      {"ReadCPUCardAID",
       [](IMealControl& s, int32_t id, Outs& o) { return s.ReadCPUCardAID(id, o.v[0], o.v[1], o.text, o.v[2]); }, 0,
       {"060B"},
       [](const Outs& o) {
         EXPECT_EQ(o.v[0], 1);
         EXPECT_EQ(o.v[1], 0x15);
         // The 16 bytes that the test body puts into the card store, as 32 upper-case hex digits
         // without separators.
         EXPECT_EQ(o.text, "D1560000401020300000001100000000");
         // The length in bytes, so half the number of hex digits in the text.
         EXPECT_EQ(o.v[2], 16);
       }},
      {"SetCPUAuthorMode", [](IMealControl& s, int32_t id, Outs&) { return s.SetCPUAuthorMode(id, 1); }, 0,
       {"068C: 01"}},
      {"SetAuthorMode", [](IMealControl& s, int32_t id, Outs&) { return s.SetAuthorMode(id, 3); }, 0, {"0684: 03"}},
      {"ReadCPUAuthorMode", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadCPUAuthorMode(id, o.v[0]); }, 0,
       {"060C"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 1); }},
      {"ReadAuthorMode", [](IMealControl& s, int32_t id, Outs& o) { return s.ReadAuthorMode(id, o.v[0]); }, 0,
       {"0604"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 3); }},
      {"SetCPUAuthorMode over a byte", [](IMealControl& s, int32_t id, Outs&) { return s.SetCPUAuthorMode(id, 256); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      // The key seeds come from the server's settings; the call names no device.
      {"ReadCPUCardSetting",
       [](IMealControl& s, int32_t, Outs& o) {
         // The lambda leaves out the Dev_id it is given, because the call has no such parameter.
         // The same call is therefore made for the old clock and for the unknown device, and the
         // row expects 0 from each instead of 11 and 12.
         QString t1, t2, t3, t4, t5;
         const CallResult r = s.ReadCPUCardSetting(o.v[0], t1, t2, t3, t4, t5);
         // There is one text to hand to the check, so the two seeds are joined with a bar, which
         // cannot occur in hex digits. The first three texts are not checked.
         o.text = t4 + QLatin1Char('|') + t5;
         return r;
       },
       0, {},
       [](const Outs& o) { EXPECT_EQ(o.text, "00112233445566778899AABBCCDDEEFF|FFEEDDCCBBAA99887766554433221100"); },
       0, 0},
  };
}

TEST_F(RowTableTest, EveryMealRowThroughTheDeviceApi) {
  // Gives the terminal the three records that the ReadRecordCount row expects. This has to happen
  // before Run, as no row in the table adds records.
  door_.With<sim::ae::RecordStore>([](sim::ae::RecordStore& s) {
    for (int i = 0; i < 3; ++i) s.Add(1, 0);
    return 0;
  });
  // The table has no write for the card's application id, so its state is set directly in the
  // simulated terminal. File, value and data must match the four checks in the ReadCPUCardAID row.
  door_.With<sim::ae::CpuCardStore>([](sim::ae::CpuCardStore& s) {
    s.transaction_file = 1;
    s.transaction_value = 0x15;
    s.transaction_data = {0xD1, 0x56, 0x00, 0x00, 0x40, 0x10, 0x20, 0x30, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00};
    return 0;
  });
  // The server object already exists here, so the ReadCPUCardSetting row depends on the server
  // looking these settings up later than its creation. The last argument 1 replaces a value that
  // the environment may already hold.
  setenv("QV_KEYS_CPUCARDKEYSEED", "00112233445566778899AABBCCDDEEFF", 1);
  setenv("QV_KEYS_CPUCARDKEYSEEDSECOND", "FFEEDDCCBBAA99887766554433221100", 1);
  Run(server_->MealControl(), MealCases());
  // Environment variables belong to the whole process, so they are removed to keep later tests in
  // the same program from seeing these seeds.
  unsetenv("QV_KEYS_CPUCARDKEYSEED");
  unsetenv("QV_KEYS_CPUCARDKEYSEEDSECOND");
}

// A terminal that stops answering: each row hands the link's code on, and a write of the run
// mode whose read fails sends nothing.
TEST_F(RowTableTest, MealRowsPassASilentTerminalsCodeOn) {
  using Call = std::function<CallResult(IMealControl&)>;
  // Shared by every call in the list, which refer to it by reference. It needs eight places
  // because ReadConsumeRunMode fills that many. The values are not checked, since each call is
  // expected to fail.
  int32_t v[8] = {};
  QString text;
  // The name is kept beside the call for the trace in the loop. std::function gives the lambdas,
  // each of a type of its own, one common type to be listed under.
  const std::vector<std::pair<const char*, Call>> calls = {
      {"ReadConsumeMode", [&](IMealControl& s) { return s.ReadConsumeMode(kCurrentDevice, v[0], v[1]); }},
      {"SetConsumeMode", [&](IMealControl& s) { return s.SetConsumeMode(kCurrentDevice, 1, 0); }},
      {"ReadConsumeRunMode",
       [&](IMealControl& s) {
         return s.ReadConsumeRunMode(kCurrentDevice, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
       }},
      {"SetConsumeRunMode", [&](IMealControl& s) { return s.SetConsumeRunMode(kCurrentDevice, 0, 0, 0, 1, 0, 0, 0, 2); }},
      {"ReadCardResultString", [&](IMealControl& s) { return s.ReadCardResultString(kCurrentDevice, v[0], text); }},
      {"SetCardResultString", [&](IMealControl& s) { return s.SetCardResultString(kCurrentDevice, 20, "OK\r"); }},
      {"ReadCardFormatParam",
       [&](IMealControl& s) {
         return s.ReadCardFormatParam(kCurrentDevice, 0, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
       }},
      {"SetCardFormatParam", [&](IMealControl& s) { return s.SetCardFormatParam(kCurrentDevice, 0, 1, 1, 1, 0, 0, 0); }},
      {"ReadCPUCardAID", [&](IMealControl& s) { return s.ReadCPUCardAID(kCurrentDevice, v[0], v[1], text, v[2]); }},
      {"ReadCPUAuthorMode", [&](IMealControl& s) { return s.ReadCPUAuthorMode(kCurrentDevice, v[0]); }},
      {"SetCPUAuthorMode", [&](IMealControl& s) { return s.SetCPUAuthorMode(kCurrentDevice, 1); }},
  };
  for (const auto& [name, call] : calls) {
    // Adds the row's name to a failure message, as the checks below are the same lines for each
    // call.
    SCOPED_TRACE(name);
    // Has to come before the call, so that the silence already covers the first reply. It is armed
    // again on each turn of the loop.
    door_carrier_->Arm(sim::Fault::kSilence);
    EXPECT_EQ(call(server_->MealControl()).code(), kTimedOut);
    // The requests of this call alone: if those of earlier turns were still included, the count
    // would exceed 1 from the second turn on.
    const auto heard = Heard(true);
    // The terminal heard the request and just did not answer. For SetConsumeRunMode that one
    // request is the 0103 read; going on to the 0183 write would make two, and would send a block
    // built from bytes that were not received.
    EXPECT_EQ(heard.size(), 1u);
  }
}

}  // namespace
}  // namespace qv::devserver::testing
