// The first-generation card, list and record exports: every export for an unknown handle, an
// old-protocol clock on a pseudo-terminal and a current-protocol device on UDP loopback, then the
// conversions the current-protocol rows make.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/handle_hex_text.h"
#include "common/result_codes.h"
#include "device_api_fixture.h"
#include "link_records.h"
#include "sim/aeproto/namelist.h"
#include "sim/aeproto/records.h"

namespace qv::testing {
namespace {

// Caller variables and buffers of one export call.
struct Out {
  int32_t v[24] = {};
  char text[4][4200] = {};
  uint8_t bytes[1024] = {};
  TOldBatchRecord records[QV_DEVICE_RECORDS_PER_BLOCK] = {};
  uint8_t real[QV_OLD_REAL_RECORD_SIZE] = {};
};

using FirstGenCardExports = ExportTableTest;

using Row = ExportRow<Out>;

// The 32 page reads of an old-protocol list read from `first`.
std::vector<std::string> PageReads(int first) {
  std::vector<std::string> reads;
  for (int page = first; page < first + 0x200; page += 0x10) {
    char text[16];
    std::snprintf(text, sizeof text, "C02%04X", page);
    reads.emplace_back(text);
  }
  return reads;
}

bool QV_STDCALL KeepGoing(void*, const void*) { return true; }
void QV_STDCALL NoProgress(void*, int32_t) {}
void QV_STDCALL NoListProgress(int32_t, int32_t, int32_t) {}
void QV_STDCALL NoFileRecord(int32_t, int32_t, const void*, int32_t) {}

TEST_F(FirstGenCardExports, UnknownHandleOldClockAndCurrentDevice) {
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  const Row rows[] = {
      {"SetAllowedCard", [](int32_t h, Out& o) { return SetAllowedCard(h, "1234", "E1", "Ann"); }, 0,
       {"CHAAnn,0400000000001234"}, 1, 1, {"05C4: 01 05 00 00 04 d2 00"}},
      {"SetBlackCard", [](int32_t h, Out& o) { return SetBlackCard(h, "1234"); }, 0,
       {"CHC0400000000001234"}, 1, 1, {"05C4: 01 05 00 00 04 d2 00"}},
      {"SetDoorPassCard", [](int32_t h, Out& o) { return SetDoorPassCard(h, "0800", "1200", "1234", "E1"); }, 0,
       {"CQ080012000400000000001234"}, 1, 1, {"0501", "05C2: 0d 01 ff 00 00 ff 00 00 00 01 04 00 00 04 d2"}},
      {"DeleteAllowedCard", [](int32_t h, Out& o) { return DeleteAllowedCard(h, "1234"); }, 0,
       {"CHB0400000000001234"}, 1, 1, {"05C1: 01 00 00 04 d2"}},
      {"DeleteBlackCard", [](int32_t h, Out& o) { return DeleteBlackCard(h, "1234"); }, 0,
       {"CHD0400000000001234"}, 1, 1, {"05C1: 04 00 00 04 d2"}},
      {"DeleteDoorPassCard", [](int32_t h, Out& o) { return DeleteDoorPassCard(h, "1234"); }, 0,
       {"CP0400000000001234"}, 1, 1, {"05C1: 01 00 00 04 d2"}},
      {"DeleteAllAllowedCard", [](int32_t h, Out& o) { return DeleteAllAllowedCard(h); }, 0,
       {"CHB"}, 1, 1, {"05C1: 11"}},
      {"DeleteAllBlackCard", [](int32_t h, Out& o) { return DeleteAllBlackCard(h); }, 0,
       {"CHD"}, 1, 1, {"05C1: 14"}},
      {"DeleteAllDoorPassCard", [](int32_t h, Out& o) { return DeleteAllDoorPassCard(h); }, 0,
       {"CP"}, 1, 1, {"05C1: 11"}},
      {"SetAllowedCardDE", [](int32_t h, Out& o) { return SetAllowedCardDE(h, 0x101, "1234", "E1", "Ann"); }, 0,
       {"CHAAnn,1234"}, 1, 0, {}},
      {"SetAllowedCardX", [](int32_t h, Out& o) { return SetAllowedCardX(h, "1234", "E1", "Ann", "1"); }, 0,
       {"CHAAnn,0400000000001234", "CY2E1"}, 1, 0, {}},
      {"SetBlackCardDE", [](int32_t h, Out& o) { return SetBlackCardDE(h, 1, "1234"); }, 0,
       {"CHC1234"}, 1, 0, {}},
      {"SetBlackCardX", [](int32_t h, Out& o) { return SetBlackCardX(h, "1234", "1"); }, 0,
       {"CHC0400000000001234", "CY2D1"}, 1, 0, {}},
      {"SetDoorPassCardDE",
       [](int32_t h, Out& o) { return SetDoorPassCardDE(h, 1, "1234", "1", 2, "0800", "1200", "E1"); }, 0,
       {"CHE   1021234"}, 1, 0, {}},
      {"DeleteAllowedCardDE", [](int32_t h, Out& o) { return DeleteAllowedCardDE(h, 1, "1234"); }, 0,
       {"CHB1234"}, 1, 0, {}},
      {"DeleteBlackCardDE", [](int32_t h, Out& o) { return DeleteBlackCardDE(h, 1, "1234"); }, 0,
       {"CHD1234"}, 1, 0, {}},
      {"DeleteDoorPassCardDE", [](int32_t h, Out& o) { return DeleteDoorPassCardDE(h, 1, "1234"); }, 0,
       {"CP1234"}, 1, 0, {}},
      {"BatchReadAllowedCard",
       [](int32_t h, Out& o) { return (o.v[0] = 4, BatchReadAllowedCard(h, o.bytes, 0, o.v, NoListProgress)); }, 0,
       PageReads(0x0400), 1, 0, {}},
      {"BatchReadBlackCard",
       [](int32_t h, Out& o) { return (o.v[0] = 4, BatchReadBlackCard(h, o.bytes, 0, o.v, NoListProgress)); }, 0,
       PageReads(0x0600), 1, 0, {}},
      {"BatchReadDoorPassCard",
       [](int32_t h, Out& o) { return (o.v[0] = 4, BatchReadDoorPassCard(h, o.bytes, 0, o.v, NoListProgress)); }, 0,
       PageReads(0x0200), 1, 0, {}},
      {"BroadCastAllCard",
       [](int32_t h, Out& o) { return BroadCastAllCard(h, nullptr, 1, 1, "1234", "E1", "", "", o.v, 0); }, 0,
       {"ESP4", "CP"}, 1, 0, {}},
      {"CheckCardExists", [](int32_t h, Out& o) { return CheckCardExists(h, 1, "1234", o.text[0]); }, 0,
       {"CRA0400000000001234"}, 0, 0, {}},
      {"GetCardListVer", [](int32_t h, Out& o) { return GetCardListVer(h, 1, o.text[0]); }, 0,
       {"CY2E"}, 1, 0, {}},
      {"SetCardListVer", [](int32_t h, Out& o) { return SetCardListVer(h, 1, "12"); }, 0,
       {"CY2E12"}, 1, 0, {}},
      {"ReadSavedAllowedClockerCardNumber",
       [](int32_t h, Out& o) { return ReadSavedAllowedClockerCardNumber(h, o.v); }, 0,
       {"CI03"}, 1, 0, {}},
      {"ReadSavedBlackCardNumber", [](int32_t h, Out& o) { return ReadSavedBlackCardNumber(h, o.v); }, 0,
       {"CI04"}, 1, 0, {}},
      {"ReadSavedLockerPassCardNumber", [](int32_t h, Out& o) { return ReadSavedLockerPassCardNumber(h, o.v); }, 0,
       {"CI05"}, 1, 0, {}},
      {"RegisiterCardList", [](int32_t h, Out& o) { return RegisiterCardList(h, 1, "1234"); }, -1,
       {}, 2, -1, {}},
      {"ReadRegisiterCardList", [](int32_t h, Out& o) { return ReadRegisiterCardList(h, 1, "1234", o.text[0]); }, -1,
       {"CNDCB0400000000001234"}, 1, -1, {}},
      {"DelRegisiterCardList", [](int32_t h, Out& o) { return DelRegisiterCardList(h, 1, "1234"); }, -1,
       {"CNDBB1234"}, 0, -1, {}},
      {"SetManagerCard", [](int32_t h, Out& o) { return SetManagerCard(h, "1234"); }, 0,
       {"CO1234"}, 1, 1, {"0184: 01 80 00 00 04 d2 ff ff ff"}},
      {"ReadManagerCard", [](int32_t h, Out& o) { return ReadManagerCard(h, o.text[0]); }, 0,
       {"CO"}, 1, 1, {"0104: 01"}},
      {"SetClientCode", [](int32_t h, Out& o) { return SetClientCode(h, 0x41); }, 0,
       {"CH541"}, 1, 1, {"0601", "0681: 41 00 00", "0603", "0683: 0b"}},
      {"ReadClientCode", [](int32_t h, Out& o) { return ReadClientCode(h, o.v); }, 0,
       {}, 0, 1, {"0603"}},
      {"SetSecurityCode", [](int32_t h, Out& o) { return SetSecurityCode(h, "A1A2A3A4A5A6", "B1B2B3B4B5B6"); }, 0,
       {"CGA1A2A3A4A5A6", "CFB1B2B3B4B5B6"}, 1, 1, {"0603", "06C1: 01 a1 a2 a3 a4 a5 a6 b1 b2 b3 b4 b5 b6"}},
      {"ReadCardLength", [](int32_t h, Out& o) { return ReadCardLength(h, &o.v[0], &o.v[1]); }, 0,
       {"CL"}, 0, 0, {}},
      {"SetCardLength", [](int32_t h, Out& o) { return SetCardLength(h, 8, 10); }, 0,
       {"CL0810"}, 1, 1, {}},
      {"ReadGroupByteChecks", [](int32_t h, Out& o) { return ReadGroupByteChecks(h, o.text[0], 0); }, 0,
       {"C020140", "C020150"}, 1, 1, {"0203"}},
      {"WriteGroupByteChecks", [](int32_t h, Out& o) { return WriteGroupByteChecks(h, "1-3"); }, 0,
       {"CIB00000000000000000000000000000000E"}, 0, 1, {"0283: 0e 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
      {"ReadSystemCardRange", [](int32_t h, Out& o) { return ReadSystemCardRange(h, o.text[0], o.text[1]); }, 0,
       {"CHH"}, 0, 0, {}},
      {"SetSystemCardRange", [](int32_t h, Out& o) { return SetSystemCardRange(h, "100", "200"); }, 0,
       {"CHH00000001000000000200"}, 1, 0, {}},
      {"ReadCardParseStyle", [](int32_t h, Out& o) { return ReadCardParseStyle(h, o.text[0]); }, 0,
       {"CNCP"}, 0, 0, {}},
      {"SetCardParseStyle", [](int32_t h, Out& o) { return SetCardParseStyle(h, "1"); }, 0,
       {}, 0, 0, {}},
      {"ReadProcessCardStyle", [](int32_t h, Out& o) { return ReadProcessCardStyle(h, o.text[0]); }, 0,
       {"CNCP"}, 0, 0, {}},
      {"SetProcessCardStyle", [](int32_t h, Out& o) { return SetProcessCardStyle(h, "1"); }, 0,
       {}, 0, 0, {}},
      {"ReadGroupByteStation", [](int32_t h, Out& o) { return ReadGroupByteStation(h, o.v); }, 0,
       {"CIA"}, 0, 0, {}},
      {"WriteGroupByteStation", [](int32_t h, Out& o) { return WriteGroupByteStation(h, 3); }, 0,
       {"CIA03"}, 0, 0, {}},
      {"ReadCardManyGroupChecks", [](int32_t h, Out& o) { return ReadCardManyGroupChecks(h, o.text[0], 0, 1); }, 0,
       {"CS01"}, 0, 0, {}},
      {"WriteCardManyGroupChecks", [](int32_t h, Out& o) { return WriteCardManyGroupChecks(h, "1,2", 1); }, 0,
       {"CT0102020202020202020202020202020201"}, 1, 0, {}},
      {"GetCardOnReader", [](int32_t h, Out& o) { return GetCardOnReader(h, 1, o.bytes); }, 0,
       {"EO0101"}, 1, 0, {}},
      {"WriteBack", [](int32_t h, Out& o) { return WriteBack(h, "CD", o.text[0]); }, 0,
       {"CD"}, 1, 0, {}},
      {"ClearICCard", [](int32_t h, Out& o) { return ClearICCard(h, 4); }, 0,
       {"CT0000000000000000000000000000000004", "CT0000000000000000000000000000000005", "CT0000000000000000000000000000000006"}, 1, 0, {}},
      {"ModifyICAccessPassword",
       [](int32_t h, Out& o) { return ModifyICAccessPassword(h, 1, "FFFFFFFFFFFF", "A1A2A3A4A5A6"); }, 0,
       {"CNCJ1FFFFFFFFFFFFA1A2A3A4A5A6"}, 1, 0, {}},
      {"ReadAllICCard",
       [](int32_t h, Out& o) { return ReadAllICCard(h, o.text[0], o.text[1], &o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4]); }, 0,
       {"CS"}, 0, 0, {}},
      {"WriteAllICCard", [](int32_t h, Out& o) { return WriteAllICCard(h, "1234", "Ann", 1, 2, 3, 4, 5, 0); }, 0,
       {}, 0, 0, {}},
      {"ReadICCard", [](int32_t h, Out& o) { return ReadICCard(h, o.text[0], o.text[1], &o.v[0], &o.v[1], &o.v[2]); },
       0,
       {"CS"}, 0, 0, {}},
      {"WriteICCard", [](int32_t h, Out& o) { return WriteICCard(h, "1234", "Ann", 1, 2, 0); }, 0,
       {"CT3412000000000000416E6E2020202020"}, 1, 0, {}},
      {"ReadICCardEx",
       [](int32_t h, Out& o) { return ReadICCardEx(h, o.text[0], o.text[1], o.text[2], &o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4], &o.v[5], &o.v[6], &o.v[7], &o.v[8], &o.v[9]); }, 0,
       {"CS"}, 0, 0, {}},
      {"WriteICCardEx",
       [](int32_t h, Out& o) { return WriteICCardEx(h, "1234", "Ann", "7", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0); }, 0,
       {"CT3412000000000000416E6E2020202020"}, 1, 0, {}},
      {"WriteMatchICCard", [](int32_t h, Out& o) { return WriteMatchICCard(h, "1234", "Ann", 1, 2, 0, 0); }, 0,
       {"CTX3412000000000000416E6E2020202020"}, 1, 0, {}},
      {"WriteMatchICCardEx",
       [](int32_t h, Out& o) { return WriteMatchICCardEx(h, "1234", "Ann", "7", 1, 2, 3, 4, 5, 6, 7, 0, 0); }, 0,
       {"CTX3412000000000000416E6E2020202020"}, 1, 0, {}},
      {"ReadICCardInfo", [](int32_t h, Out& o) { return ReadICCardInfo(h, 1, o.text[0], 2); }, 0,
       {"CS09"}, 0, 0, {}},
      {"WriteICCardInfo", [](int32_t h, Out& o) { return WriteICCardInfo(h, 1, "0102", 2); }, 0,
       {}, 0, 0, {}},
      {"ReadICCardPassWord", [](int32_t h, Out& o) { return ReadICCardPassWord(h, o.text[0], 4); }, 0,
       {"CS07"}, 0, 0, {}},
      {"WriteICCardPassWord", [](int32_t h, Out& o) { return WriteICCardPassWord(h, "A1A2A3A4A5A6", 4); }, 0,
       {}, 0, 0, {}},
      {"ReadICCardSerialNo", [](int32_t h, Out& o) { return ReadICCardSerialNo(h, o.bytes, 0); }, 0,
       {"CSS"}, 0, 0, {}},
      {"ReadICCardStyle", [](int32_t h, Out& o) { return ReadICCardStyle(h, 1); }, -1,
       {"CS06"}, 0, -1, {}},
      {"ReadICSectorParameter", [](int32_t h, Out& o) { return ReadICSectorParameter(h, 1, o.text[0]); }, 0,
       {"CNCK1"}, 0, 0, {}},
      {"SetICSectorParameter", [](int32_t h, Out& o) { return SetICSectorParameter(h, 1, "01"); }, 0,
       {}, 0, 0, {}},
      {"ReadCardMessage", [](int32_t h, Out& o) { return ReadCardMessage(h, o.bytes, 4); }, 0,
       {"CS04"}, 0, 0, {}},
      {"WriteCardMessage", [](int32_t h, Out& o) { return WriteCardMessage(h, o.bytes, 4); }, 0,
       {"CT0000000000000000000000000000000004"}, 1, 0, {}},
      {"ReadCardMessageString", [](int32_t h, Out& o) { return ReadCardMessageString(h, o.text[0], 4); }, 0,
       {"CS04"}, 0, 0, {}},
      {"WriteCardMessageString",
       [](int32_t h, Out& o) { return WriteCardMessageString(h, "00112233445566778899AABBCCDDEEFF", 4); }, 0,
       {"CT00112233445566778899AABBCCDDEEFF04"}, 1, 0, {}},
      {"ReadNewICCard",
       [](int32_t h, Out& o) { return ReadNewICCard(h, 1, &o.v[0], o.text[0], o.text[1], o.text[2], &o.v[1], &o.v[2], o.text[3], o.text[0] + 100, o.text[0] + 200, &o.v[3], &o.v[4], &o.v[5], &o.v[6], o.text[1] + 100, &o.v[7], &o.v[8], &o.v[9], &o.v[10], &o.v[11], o.text[1] + 200, &o.v[12]); }, -1,
       {"CS04"}, 1, -1, {}},
      {"WriteNewICCard",
       [](int32_t h, Out& o) { return WriteNewICCard(h, 1, 2, "3", "4", "5", 6, 7, "8", "9", "10", 11, 12, 13, 14, "15", 16, 17, 18, 19, 20, "21", 22); }, -1,
       {}, 102, -1, {}},
      {"BatchReadRecord", [](int32_t h, Out& o) { return BatchReadRecord(h, o.records, 5); }, 0,
       {"CA2"}, 0, 0, {"0441: 01 10 00 00 00 00"}},
      {"BatchReadPrevRecord", [](int32_t h, Out& o) { return BatchReadPrevRecord(h, o.records, 5); }, 0,
       {"CA3"}, 0, 0, {"0441: 01 10 00 00 00 00"}},
      {"BatchReadRecordEx", [](int32_t h, Out& o) { return BatchReadRecordEx(h, 0, 32, o.v, o.text[0]); }, -1,
       {"CA2"}, 0, 0, {"0441: 01 10 00 00 00 00"}},
      {"ReadClockRecordTotal", [](int32_t h, Out& o) { return ReadClockRecordTotal(h, o.v); }, 0,
       {"CI01"}, 1, 1, {"0442"}},
      {"ReadMaxClockRecordTotal", [](int32_t h, Out& o) { return ReadMaxClockRecordTotal(h, o.v); }, 0,
       {"CI02"}, 0, 1, {"0442"}},
      {"ReadLastCard", [](int32_t h, Out& o) { return ReadLastCard(h, o.bytes); }, 0,
       {"CANEW"}, 0, 1, {"0442", "0441: 03 01 00 00 00 00", "0442"}},
      {"ReadAllRecord", [](int32_t h, Out& o) { return ReadAllRecord(h, nullptr, KeepGoing, NoProgress); }, -1,
       {"CA9"}, 0, 0, {"0442"}},
      {"ReadAllRecordAsFile",
       [](int32_t h, Out& o) { return ReadAllRecordAsFile(h, 1, "", nullptr, 0, NoFileRecord); }, -1,
       {"SSCA9"}, -9, 0, {"0442"}},
      {"ReadAllStringRecord", [](int32_t h, Out& o) { return ReadAllStringRecord(h, 1, 2, o.text[0]); }, -1,
       {"CA500010002"}, 0, -1, {}},
      {"ReadRecord", [](int32_t h, Out& o) { return ReadRecord(h, o.text[0], o.text[1], o.text[2], 1); }, 0,
       {"CA"}, 0, 0, {}},
      {"ReadRecordText", [](int32_t h, Out& o) { return ReadRecordText(h, o.text[0], 1); }, -1,
       {"CA"}, -1, -1, {}},
      {"ReadStandardRecord",
       [](int32_t h, Out& o) { return ReadStandardRecord(h, o.text[0], o.text[1], o.text[2], &o.v[0], &o.v[1], &o.v[2]); }, 0,
       {"CA1"}, 0, 0, {}},
      {"RealReadCard", [](int32_t h, Out& o) { return RealReadCard(h, 1, o.bytes); }, 0,
       {"EO0101"}, 1, 0, {}},
      {"RealReadRecord",
       [](int32_t h, Out& o) { return (o.real[0] = static_cast<uint8_t>(QV_OLD_REAL_RECORD_SIZE & 0xFF), o.real[1] = static_cast<uint8_t>(QV_OLD_REAL_RECORD_SIZE >> 8), RealReadRecord(h, 1, o.real)); }, 0,
       {"EO0101"}, 1, 0, {}},
      {"RealReadRecordBack", [](int32_t h, Out& o) { return RealReadRecordBack(h, 1); }, 0,
       {"EW0101"}, 1, 0, {}},
      {"RealReadRecordEx", [](int32_t h, Out& o) { return RealReadRecordEx(h, 1, 0, o.text[0]); }, -1,
       {"CNGA100FF00FF"}, 1, -1, {}},
      {"RealReadStringRecord", [](int32_t h, Out& o) { return RealReadStringRecord(h, 1, o.text[0]); }, 0,
       {"EO0101"}, 1, 0, {}},
      {"RealReadStrRecord", [](int32_t h, Out& o) { return RealReadStrRecord(h, 1, o.text[0]); }, 0,
       {"EO0101"}, 1, 0, {}},
      // last: its current-protocol frames on the old clock's line leave bytes the line would read
      // as the start of the next command
      {"ClearAllReadCard", [](int32_t h, Out& o) { return ClearAllReadCard(h, 2); }, 0,
       {}, 0, 1, {"0442", "04C1: 02 00 00 00 00"}},
  };
  EXPECT_EQ(std::size(rows), 94u) << "every export of the family";

  for (const Row& row : rows) ExpectRow(row);
}


using Conversion = ConversionCase<Out>;

TEST_F(FirstGenCardExports, CurrentDeviceConversions) {
  const Conversion cases[] = {
      // the client code: block parameters, then the card-password scheme by bit 6
      {"bit 6 selects bits 0, 1 and 3", {{0x0601, Bytes{0x05, 0x06, 0x07}}, {0x0603, Bytes{0xF4}}},
       [](int32_t h, Out&) { return SetClientCode(h, 0x41); }, 1, {"0601", "0681: 41 06 07", "0603", "0683: ff"}},
      {"without bit 6 only bit 0", {{0x0601, Bytes{0x05, 0x06, 0x07}}, {0x0603, Bytes{0xF7}}},
       [](int32_t h, Out&) { return SetClientCode(h, 0x12); }, 1, {"0601", "0681: 12 06 07", "0603", "0683: f5"}},
      {"a failed block read writes nothing", {}, [](int32_t h, Out&) { return SetClientCode(h, 0x41); }, 0, {"0601"},
       [](const Out&) {}, {0x0601}},
      {"a failed block write is a failure", {{0x0601, Bytes{0x05, 0x06, 0x07}}},
       [](int32_t h, Out&) { return SetClientCode(h, 0x41); }, 0, {"0601", "0681: 41 06 07"}, [](const Out&) {}, {0x0681}},
      {"a failed scheme write is a failure", {{0x0601, Bytes{0x05, 0x06, 0x07}}, {0x0603, Bytes{0x00}}},
       [](int32_t h, Out&) { return SetClientCode(h, 0x41); }, 0, {"0601", "0681: 41 06 07", "0603", "0683: 0b"},
       [](const Out&) {}, {0x0683}},
      {"scheme bit 0 clears bit 6 of the code", {{0x0603, Bytes{0x03}}},
       [](int32_t h, Out& o) { o.v[0] = 0x7F; return ReadClientCode(h, o.v); }, 1, {"0603"},
       [](const Out& o) { EXPECT_EQ(o.v[0], 0x3F); }},
      {"scheme bit 1 sets bit 6", {{0x0603, Bytes{0x02}}},
       [](int32_t h, Out& o) { o.v[0] = 0x01; return ReadClientCode(h, o.v); }, 1, {"0603"},
       [](const Out& o) { EXPECT_EQ(o.v[0], 0x41); }},
      {"neither keeps the code", {{0x0603, Bytes{0x08}}},
       [](int32_t h, Out& o) { o.v[0] = 0x41; return ReadClientCode(h, o.v); }, 1, {"0603"},
       [](const Out& o) { EXPECT_EQ(o.v[0], 0x41); }},
      {"security code under the second scheme", {{0x0603, Bytes{0x02}}},
       [](int32_t h, Out&) { return SetSecurityCode(h, "A1A2A3A4A5A6", "B1B2B3B4B5B6"); }, 1,
       {"0603", "06C1: 0b a1 a2 a3 a4 a5 a6 b1 b2 b3 b4 b5 b6"}},
      // manager cards
      {"card 0 is flag 0", {}, [](int32_t h, Out&) { return SetManagerCard(h, "0"); }, 1,
       {"0184: 01 00 00 00 00 00 ff ff ff"}},
      {"any other card is flag 128", {}, [](int32_t h, Out&) { return SetManagerCard(h, "00012"); }, 1,
       {"0184: 01 80 00 00 00 0c ff ff ff"}},
      {"a text that is no number is flag 128, which needs a number", {},
       [](int32_t h, Out&) { return SetManagerCard(h, "0x"); }, 0, {}},
      // records counts and clearing
      {"stored records and capacity", {{0x0442, Bytes{0x00, 0x00, 0x27, 0x10, 0x00, 0x00, 0x00, 0x2A}}},
       [](int32_t h, Out& o) { return ReadClockRecordTotal(h, &o.v[0]) + 2 * ReadMaxClockRecordTotal(h, &o.v[1]); }, 3,
       {"0442", "0442"}, [](const Out& o) { EXPECT_EQ((std::vector<int32_t>{o.v[0], o.v[1]}), (std::vector<int32_t>{42, 10000})); }},
      {"mode 1 clears the records read", {}, [](int32_t h, Out&) { return ClearAllReadCard(h, 1); }, 1, {"04C1: 01"}},
      {"mode 0 deletes the records stored", {{0x0442, Bytes{0x00, 0x00, 0x27, 0x10, 0x00, 0x00, 0x00, 0x2A}}},
       [](int32_t h, Out&) { return ClearAllReadCard(h, 0); }, 1, {"0442", "04C1: 02 00 00 00 2a"}},
      {"no totals, nothing deleted", {}, [](int32_t h, Out&) { return ClearAllReadCard(h, 3); }, 0, {"0442"},
       [](const Out&) {}, {0x0442}},
      {"card length kept for the device", {},
       [](int32_t h, Out& o) { o.v[0] = o.v[1] = 9; return ReadCardLength(h, &o.v[0], &o.v[1]); }, 0, {},
       [](const Out& o) { EXPECT_EQ((std::vector<int32_t>{o.v[0], o.v[1]}), (std::vector<int32_t>{0, 0})); }},
  };
  for (const Conversion& k : cases) ExpectConversion(k);
}

// The manager card's password comes from the manager-card password setting.
TEST_F(FirstGenCardExports, ManagerCardPasswordFromTheSetting) {
  setenv("QV_PROTOCOL_MANAGERCARDPASSWORD", "123456", 1);
  EXPECT_EQ(SetManagerCard(current_, "5"), 1);
  unsetenv("QV_PROTOCOL_MANAGERCARDPASSWORD");
  EXPECT_EQ(HeardRequests(), std::vector<std::string>{"0184: 01 80 00 00 00 05 12 34 56"});
}

// A single allowed card is one entry of a 16-entry block: card, employee number and name in
// their fields; texts longer than their fields send nothing.
TEST_F(FirstGenCardExports, SingleCardsAreOneNameListEntry) {
  device().With<sim::ae::NameListStore>([](sim::ae::NameListStore& s) {
    s.format = Bytes{16, 132, 148, 164};
    s.record_length = 3 + 4 + 5 + 5;
    return 0;
  });
  ControllerOf(current_).GetDeviceInfo(1).namelist_format[0] = '\0';
  ASSERT_EQ(SetAllowedCard(current_, "300000", "E7", "Ann"), 1);
  ASSERT_EQ(SetBlackCard(current_, "12"), 1);
  const auto heard = HeardRequests();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[1], "05C4: 01 11 0d ff ff 00 04 93 e0 45 37 00 00 00 41 6e 6e 00 00");
  EXPECT_EQ(heard[2], "05C4: 01 11 0e ff ff 00 00 00 0c 00 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(SetAllowedCard(current_, "1", std::string(17, 'E').c_str(), ""), 0);
  EXPECT_EQ(SetAllowedCard(current_, std::string(21, '1').c_str(), "", ""), 0);
  EXPECT_TRUE(HeardRequests().empty());
}

TEST_F(FirstGenCardExports, BatchReadRecordFillsSixteenOldRecords) {
  device().With<sim::ae::RecordStore>([](sim::ae::RecordStore& s) {
    for (uint8_t i = 1; i <= 20; ++i) {
      s.records.push_back({LinkRecord(i, 0x0F, s.return_length, 0), 0});
    }
    return 0;
  });
  struct {
    TOldBatchRecord records[QV_DEVICE_RECORDS_PER_BLOCK];
    uint8_t guard[8];
  } buffer;
  std::memset(&buffer, 0xEE, sizeof buffer);
  static_assert(sizeof buffer.records == QV_BATCH_RECORD_BUFFER_SIZE);
  EXPECT_EQ(BatchReadRecord(current_, buffer.records, 1), 16) << "the maximum count is not used";
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(std::string(buffer.records[i].CardNo), "000000000000" + std::string(1, "0123456789ABCDEF"[(i + 1) >> 4]) +
                                                          std::string(1, "0123456789ABCDEF"[(i + 1) & 15]))
        << i;
  EXPECT_EQ(buffer.guard[0], 0xEE);

  // Three failed tries: minus the last answer.
  Silence(0x0441);
  EXPECT_LT(BatchReadPrevRecord(current_, buffer.records, 16), 0);
  size_t reads = 0;
  for (const auto& h : HeardRequests()) reads += h.rfind("0441", 0) == 0;
  EXPECT_EQ(reads, 2u + 3u) << "the first block read and confirmed, then three tries";
}

TEST_F(FirstGenCardExports, BatchReadRecordExLines) {
  Out out;
  std::strcpy(out.text[0], "untouched");
  EXPECT_EQ(BatchReadRecordEx(current_, 0, 0, out.v, out.text[0]), 0);
  EXPECT_EQ(out.v[0], 0);
  EXPECT_STREQ(out.text[0], "untouched") << "no records: the text stays";

  device().With<sim::ae::RecordStore>([](sim::ae::RecordStore& s) {
    for (uint8_t i = 1; i <= 2; ++i) {
      s.records.push_back({LinkRecord(i, 0x0F, s.return_length, 0), 0});
    }
    return 0;
  });
  EXPECT_EQ(BatchReadRecordEx(current_, 0, 0, out.v, out.text[0]), 0);
  EXPECT_EQ(out.v[0], 2);
  const std::string text = out.text[0];
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(text.substr(0, 18), "00000000000001  20") << text;
  EXPECT_NE(text.find("  0  "), std::string::npos) << text;
}

}  // namespace
}  // namespace qv::testing
