// The extended exports with a link handle: every export for an unknown handle, an old-protocol
// clock on a pseudo-terminal and a current-protocol device on UDP loopback; then the formats as
// hex text, the records passed by value, the output table and the list test.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device_api_fixture.h"
#include "sim/aeproto/namelist.h"

namespace qv::testing {
namespace {

// Caller variables and buffers of one export call.
struct Out {
  ~Out() { std::free(block); }
  int32_t v[8] = {};
  uint8_t b[2] = {};
  uint8_t bytes[1024] = {};
  char text[4][1024] = {};
  char strategy[QV_STRATEGY_TEXT_SIZE] = {};
  QvAIDEntry aid[QV_AID_ENTRIES] = {};
  QvM1FormatEntry m1 = {};
  QvDinnerEntry dinner[QV_DINNER_ENTRIES] = {{0, {'0', '7', '3', '0'}, {'0', '9', '0', '0'}, 5}};
  QvOutputControl outputs[QV_OUTPUT_CONTROLS] = {};
  QvBackLightPeriod light[QV_BACKLIGHT_PERIODS] = {{3, 480, 1080}};
  uint8_t* block = nullptr;
};

// How a member treats an old-protocol device: card-reading parameters answer 11, the settings
// of current-protocol devices 12, both without traffic; the members of either protocol send
// their current-protocol command over the old device's link.
enum class OnOld { kNotSupported, kRefused, kSent };

// One export: what an old-protocol device gets, and for the current-protocol device its result
// and the requests it heard ("command: data"). `old_result` is the answer over the old link for
// the members that send there.
struct Row {
  const char* name;
  std::function<int32_t(int32_t handle, Out&)> call;
  OnOld on_old;
  int32_t current;
  std::vector<std::string> heard;
  int32_t old_result = 0;
};

constexpr char kCardKeyVariable[] = "QV_KEYS_CARDKEYTEXT";

std::vector<Row> Rows() {
  constexpr auto A = OnOld::kNotSupported;
  constexpr auto B = OnOld::kRefused;
  constexpr auto C = OnOld::kSent;
  return {
      // card-reading parameters
      {"ReadCardGetValueMode", [](int32_t h, Out& o) { return ReadCardGetValueMode(h, &o.v[0], &o.v[1], &o.v[2], &o.v[3]); }, A, 0,
       {"0609"}},
      {"SetCardGetValueMode", [](int32_t h, Out&) { return SetCardGetValueMode(h, 1, 2); }, A, 0, {"0689: 01 02"}},
      {"ReadReaderAIDInfo", [](int32_t h, Out& o) { return ReadReaderAIDInfo(h, o.aid); }, A, 0, {"0605"}},
      {"SetReaderAIDInfo", [](int32_t h, Out& o) { return SetReaderAIDInfo(h, 1, o.aid[0], 0); }, A, 0, {"0685: 01 00"}},
      {"ReadCheckCardParam", [](int32_t h, Out& o) { return ReadCheckCardParam(h, &o.v[0], &o.v[1], &o.v[2], &o.v[3]); }, A, 0,
       {"0607"}},
      {"SetCheckCardParam", [](int32_t h, Out&) { return SetCheckCardParam(h, 1, 0, 2, 3); }, A, 0, {"0687: 01 00 02 03"}},
      {"ReadM1CardFormatParam", [](int32_t h, Out& o) { return ReadM1CardFormatParam(h, 2, &o.m1); }, A, 0, {"0608: 02"}},
      {"SetM1CardFormatParam", [](int32_t h, Out& o) { return SetM1CardFormatParam(h, 2, o.m1, 0); }, A, 0, {"0688: 02 00"}},
      {"WriteRFIDCardPassword", [](int32_t h, Out&) { return WriteRFIDCardPassword(h, 1, "FFFFFFFFFFFF", 12); }, A, 0,
       {"06C4: 01 06 ae 89 d2 8b 9a 8c"}},
      // upload server and network
      {"DisableDeviceUpLoad", [](int32_t h, Out&) { return DisableDeviceUpLoad(h); }, B, 0, {"0085: 00 00 00 00 00 00 00"}},
      {"SetUpLoadRemoteIP", [](int32_t h, Out&) { return SetUpLoadRemoteIP(h, "127.0.0.9", 9000, 1, 1, 77); }, B, 0,
       {"0085: 7f 00 00 09 23 28 43"}},
      {"SetUpLoadRemoteDNS",
       [](int32_t h, Out&) { return SetUpLoadRemoteDNS(h, "upload.example", 9000, 0, 1, 0, "127.0.0.7", "127.0.0.8"); }, B, 0,
       {"0085: 00 00 00 00 23 28 23 03 7f 00 00 07 7f 00 00 08 75 70 6c 6f 61 64 2e 65 78 61 6d 70 6c 65 00"}},
      {"ReadRemoteIPorDNS",
       [](int32_t h, Out& o) {
         return ReadRemoteIPorDNS(h, &o.v[0], o.text[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4], o.text[1], &o.v[5], o.text[2],
                                  o.text[3]);
       },
       B, 0, {"0005"}},
      {"SetOnlineIP", [](int32_t h, Out&) { return SetOnlineIP(h, "127.0.0.9", 9001); }, B, 0,
       {"0086: 7f 00 00 09 23 29 00"}},
      {"ReadClockWIFI", [](int32_t h, Out& o) { return ReadClockWIFI(h, &o.b[0], &o.b[1], o.text[0], o.text[1]); }, B, 0,
       {"0007: 00"}},
      {"SetClockWIFI", [](int32_t h, Out&) { return SetClockWIFI(h, 1, 2, "net", "secret"); }, B, 0,
       {"0087: 01 6e 65 74 00 02 73 65 63 72 65 74 00"}},
      {"GetClockWIFIID", [](int32_t h, Out& o) { return GetClockWIFIID(h, &o.b[0]); }, B, 0, {"0008"}},
      {"SetClockWIFIID", [](int32_t h, Out&) { return SetClockWIFIID(h, 2); }, B, 0, {"0088: 02"}},
      // application mode, formats, keys
      {"ReadClockApplicationMode", [](int32_t h, Out& o) { return ReadClockApplicationMode(h, &o.v[0]); }, B, 0, {"010C"}},
      {"SetClockApplicationMode", [](int32_t h, Out&) { return SetClockApplicationMode(h, 1); }, B, 0, {"018C: 01"}},
      {"ReadRecordStorageFormatEx", [](int32_t h, Out& o) { return ReadRecordStorageFormatEx(h, &o.v[0], o.text[0]); }, B, 0,
       {"0401"}},
      {"ReadRecordReturnFormatEx", [](int32_t h, Out& o) { return ReadRecordReturnFormatEx(h, &o.v[0], o.text[0]); }, B, 0,
       {"0402"}},
      {"ReadNameListFormatEx", [](int32_t h, Out& o) { return ReadNameListFormatEx(h, &o.v[0], o.text[0]); }, B, 0,
       {"0501"}},
      {"SetRecordStorageFormatEx", [](int32_t h, Out&) { return SetRecordStorageFormatEx(h, "8a 01 00 "); }, B, 0,
       {"0481: 8a 01 00"}},
      {"SetRecordReturnFormatEx", [](int32_t h, Out&) { return SetRecordReturnFormatEx(h, "8a 01 00 "); }, B, 0,
       {"0482: 8a 01 00"}},
      {"SetNameListFormatEx", [](int32_t h, Out&) { return SetNameListFormatEx(h, "8a 01 00 "); }, B, 0, {"0581: 8a 01 00"}},
      {"ReadEMAPKey", [](int32_t h, Out& o) { return ReadEMAPKey(h, o.bytes, &o.v[0]); }, B, 0, {"80D0"}},
      {"SetEMAPKey", [](int32_t h, Out& o) { return SetEMAPKey(h, o.bytes, 4); }, B, 0, {"80D1: 00 00 00 00"}},
      // consumption
      {"ReadConsumeStrategy",
       [](int32_t h, Out& o) { return ReadConsumeStrategy(h, 1, 2, 3, &o.v[0], &o.v[1], o.strategy); }, B, 0, {"021E: 01 00 02 03"}},
      {"SetConsumeStrategy", [](int32_t h, Out& o) { return SetConsumeStrategy(h, "", &o.v[0], &o.v[1]); }, B, 0,
       {"029E: 00"}},
      {"ReadWhiteCardControl", [](int32_t h, Out& o) { return ReadWhiteCardControl(h, &o.v[0], &o.v[1], &o.v[2]); }, B, 0,
       {"0222"}},
      {"SetWhiteCardControl", [](int32_t h, Out&) { return SetWhiteCardControl(h, 1, 2, 3); }, B, 0, {"02A2: 10 07 00 00"}},
      {"ReadDinnerParam", [](int32_t h, Out& o) { return ReadDinnerParam(h, o.dinner); }, B, 0, {"021F"}},
      {"SetDinnerParam", [](int32_t h, Out& o) { return SetDinnerParam(h, o.dinner); }, B, 0,
       {"029F: 07 30 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 05 00 00 00 00 00 00 00 00 00 00 00 00"}},
      {"ReadReserveMode", [](int32_t h, Out& o) { return ReadReserveMode(h, &o.v[0], &o.v[1], &o.v[2], &o.v[3]); }, B, 0,
       {"0220"}},
      {"WriteReserveMode", [](int32_t h, Out&) { return WriteReserveMode(h, 1, 2, 3, 4); }, B, 0, {"02A0: 01 02 03 04"}},
      {"ReadVerifyMode", [](int32_t h, Out& o) { return ReadVerifyMode(h, &o.v[0], &o.v[1], &o.v[2]); }, B, 0, {"0221"}},
      {"WriteVerifyMode", [](int32_t h, Out&) { return WriteVerifyMode(h, 1, 2, 3); }, B, 0, {"02A1: 01 02 03"}},
      // outputs, photos, list test
      {"RealControlDevice", [](int32_t h, Out& o) { return RealControlDevice(h, 0, o.outputs); }, B, 0, {"08C1: 00"}},
      {"ReadPhotoStorageInfo",
       [](int32_t h, Out& o) { return ReadPhotoStorageInfo(h, &o.v[0], &o.v[1], &o.v[2], &o.v[3]); }, B, 0, {"0443"}},
      {"ReadPhotoInfo", [](int32_t h, Out& o) { return ReadPhotoInfo(h, 1, &o.v[0]); }, B, 0, {"0444: 00 00 00 01"}},
      {"ReadPhotoData", [](int32_t h, Out& o) { return ReadPhotoData(h, 1, 2, 3, o.bytes); }, B, 0,
       {"0445: 00 00 00 01 00 00 00 02 00 00 00 03"}},
      {"ReadPhotoType", [](int32_t h, Out& o) { return ReadPhotoType(h, &o.v[0]); }, B, 0, {"0103"}},
      {"SetPhotoType", [](int32_t h, Out&) { return SetPhotoType(h, 1); }, B, 0, {"0103", "0183: 01 00 02 00 02 00 10 00"}},
      {"TestListCard", [](int32_t h, Out& o) { return TestListCard(h, "1234", &o.v[0], &o.v[1], o.bytes); }, B, 0,
       {"05C3: 00 00 04 d2"}},
      // either protocol
      {"PrivateReadMemory",
       [](int32_t h, Out& o) {
         o.v[0] = 16;
         return PrivateReadMemory(h, 4, 0x100, &o.v[0], &o.block, &o.b[0]);
       },
       C, 0, {"8004: 04 00 00 01 00 00 10"}, 7},
      {"ReadDisplayBackLight", [](int32_t h, Out& o) { return ReadDisplayBackLight(h, &o.v[0], o.light); }, C, 0,
       {"0304"}, 7},
      {"SetDisplayBackLight", [](int32_t h, Out& o) { return SetDisplayBackLight(h, 1, o.light); }, C, 0,
       {"0384: 01 03 01 e0 04 38"}, 7},
      {"ReadDeviceWorkTime",
       [](int32_t h, Out& o) { return ReadDeviceWorkTime(h, &o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4], &o.v[5]); }, C, 0, {"0202"}, 7},
      {"WriteDeviceWorkTime", [](int32_t h, Out&) { return WriteDeviceWorkTime(h, 1, 2, 3, 4, 5, 6); }, C, 0,
       {"0282: 01 02 03 04 05 06"}, 7},
      {"SetTypeAndMode", [](int32_t h, Out&) { return SetTypeAndMode(h, 3); }, C, 0, {"8085: 03"}, 7},
      {"GetTypeAndMode", [](int32_t h, Out& o) { return GetTypeAndMode(h, &o.v[0]); }, C, 0, {"8005"}, 7},
  };
}

// The names of the family on the library's export list.
std::set<std::string> ExtendedNames() {
  std::ifstream list(QV_EXPORT_LIST);
  std::set<std::string> names;
  bool inside = false;
  for (std::string line; std::getline(list, line);) {
    if (line.starts_with("#")) {
      inside = line == "# Extended exports";
      continue;
    }
    if (inside && !line.empty()) names.insert(line);
  }
  return names;
}

// The extended members with both routes or without a handle; their tests are their own.
const std::set<std::string> kOtherShapes = {
    "ReadDeviceTime", "SetDeviceTime", "ReadDeviceID", "SetDeviceID", "ReadDeviceRecordTotal",
    "ReadDeviceNameListCount", "ReadManagerCardSetup", "SetManagerCardSetup", "ReadClockBaudRate", "GetFirework",
    "NewRecordsToICRecords", "GetLineValue", "IsClock", "IsMeal", "IsDoor", "SetK20StaticIP", "BroadCastSetIP",
    "QuickSetDeviceIP", "ChangeStrategyCHSorEn"};

using ExtendedExports = ExportTableTest;

// The bytes the old-protocol line received after the first `from` pieces.
Bytes LineBytesFrom(const sim::Carrier& line, size_t from) {
  Bytes out;
  const auto pieces = line.received();
  for (size_t i = from; i < pieces.size(); ++i) out.insert(out.end(), pieces[i].begin(), pieces[i].end());
  return out;
}

TEST_F(ExtendedExports, UnknownHandleOldClockAndCurrentDevice) {
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  setenv(kCardKeyVariable, "Qv-test-9", 1);  // the RFID password write needs a card key
  std::set<std::string> covered;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    covered.insert(row.name);
    const auto call = [&](int32_t handle) { return row.call(handle, *std::make_unique<Out>()); };
    // A frame of an earlier row may have left the old clock's call.
    ASSERT_EQ(CallClock(old_, 2), 1);
    device().ClearRequests();
    ExpectUnknownHandlesReachNoDevice(call, 12);

    const size_t line_before = line_carrier_->received().size();
    const auto [old_result, old_commands] = CallOldClock(call, false);
    const Bytes old_bytes = LineBytesFrom(*line_carrier_, line_before);
    switch (row.on_old) {
      case OnOld::kNotSupported:
      case OnOld::kRefused:
        EXPECT_EQ(old_result, row.on_old == OnOld::kNotSupported ? 11 : 12) << "old-protocol clock";
        EXPECT_TRUE(old_bytes.empty()) << "nothing is sent to an old-protocol clock";
        break;
      case OnOld::kSent:
        EXPECT_EQ(old_result, row.old_result) << "the operation's answer over the old link";
        ASSERT_FALSE(old_bytes.empty());
        EXPECT_EQ(old_bytes.back(), 0xAE) << "a current-protocol frame (sent last byte first)";
        break;
    }

    const auto [current_result, heard] = CallCurrentDevice(call);
    EXPECT_EQ(current_result, row.current) << "current-protocol device";
    EXPECT_EQ(heard, row.heard) << "current-protocol device";
    EXPECT_EQ(LineBytesFrom(*line_carrier_, line_before), old_bytes) << "the old-protocol line hears nothing of it";
  }
  unsetenv(kCardKeyVariable);
  const auto listed = ExtendedNames();
  for (const auto& name : covered) EXPECT_TRUE(listed.contains(name)) << name << " is not on the export list";
  for (const auto& name : listed)
    EXPECT_TRUE(covered.contains(name) || kOtherShapes.contains(name)) << name << " has no row";
}

// A format reads as "%.2x " text of its bytes and their terminating zero: two bytes and the zero
// are 9 characters, and the rest of the 1,024-byte buffer is zeros.
TEST_F(ExtendedExports, FormatReadsGiveNineCharactersForATwoByteFormat) {
  struct Read {
    const char* name;
    uint16_t command;
    int32_t (*read)(int32_t, int32_t*, char*);
  };
  const Read reads[] = {{"ReadRecordStorageFormatEx", 0x0401, ReadRecordStorageFormatEx},
                        {"ReadRecordReturnFormatEx", 0x0402, ReadRecordReturnFormatEx},
                        {"ReadNameListFormatEx", 0x0501, ReadNameListFormatEx}};
  for (const Read& r : reads) {
    SCOPED_TRACE(r.name);
    Answer(r.command, Bytes{0x20, 0x8A, 0xF1});  // entry length 32, the format 8a f1
    char text[QV_SETTING_TEXT_SIZE];
    std::memset(text, 'x', sizeof text);
    int32_t length = 0;
    ASSERT_EQ(r.read(current_, &length, text), 0);
    EXPECT_EQ(std::string(text), "8a f1 00 ");
    EXPECT_EQ(length, 32);
    EXPECT_EQ(std::string(text, sizeof text).find_first_not_of('\0', 9), std::string::npos) << "zeros behind the text";

    // 400 format bytes need 1,200 characters: refused, the buffer left zeroed.
    Bytes long_format(401, 0x41);
    long_format[0] = 0x20;
    Answer(r.command, long_format);
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(r.read(current_, &length, text), 9);
    EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, '\0'));
  }
}

// The setters send the bytes of "%.2x " text; text that is not such pairs is 12 and nothing is
// sent.
TEST_F(ExtendedExports, FormatSettersSendHexPairsAndRefuseOtherText) {
  struct Set {
    const char* name;
    const char* command;
    int32_t (*set)(int32_t, const char*);
  };
  const Set setters[] = {{"SetRecordStorageFormatEx", "0481", SetRecordStorageFormatEx},
                         {"SetRecordReturnFormatEx", "0482", SetRecordReturnFormatEx},
                         {"SetNameListFormatEx", "0581", SetNameListFormatEx}};
  const char* const bad[] = {"8g 01 ", "8", "0x8a", "8a 01 z", "8a\n01 0"};
  for (const Set& s : setters) {
    SCOPED_TRACE(s.name);
    for (const char* text : bad) {
      EXPECT_EQ(s.set(current_, text), 12) << text;
      EXPECT_TRUE(HeardRequests().empty()) << text;
    }
    EXPECT_EQ(s.set(current_, "8A f1"), 0) << "upper-case digits, no blank at the end";
    EXPECT_EQ(HeardRequests(), std::vector<std::string>{std::string(s.command) + ": 8a f1 00"})
        << "the format bytes and the zero that ends them";
  }
}

// The AID and M1 records travel by value and reach the device field by field.
TEST_F(ExtendedExports, RecordsPassedByValueReachTheDevice) {
  QvAIDEntry aid{};
  aid.length = 99;  // the record's own length is not sent: the state argument is
  aid.aidType = 2;
  aid.select = 1;
  aid.cardType = 3;
  aid.paramIndex = 5;
  for (uint8_t i = 0; i < 16; ++i) aid.aidCode[i] = static_cast<uint8_t>(0xA0 + i);
  std::memcpy(aid.aidString, "QV-AID-TEXT-0123", 16);
  ASSERT_EQ(SetReaderAIDInfo(current_, 3, aid, 34), 0);
  EXPECT_EQ(HeardRequests(), std::vector<std::string>{
                                 "0685: 03 22 a3 05 a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af "
                                 "51 56 2d 41 49 44 2d 54 45 58 54 2d 30 31 32 33"});

  QvM1FormatEntry m1{};
  m1.length = 17;
  m1.dataFormatType = 4;
  m1.sectionCount = 3;
  m1.sections[0] = {8, 1, 0, 2, 1, 0};
  m1.sections[1] = {9, 0x7F, 1, 3, 2, 1};
  m1.sections[2] = {10, 5, 1, 4, 3, 2};
  m1.sections[15] = {0xEE, 0xEE, 1, 0xEE, 0xEE, 0xEE};  // beyond the count: not sent
  ASSERT_EQ(SetM1CardFormatParam(current_, 1, m1, 1), 0);
  EXPECT_EQ(HeardRequests(), std::vector<std::string>{"0688: 01 11 04 03 08 01 02 01 00 09 ff 03 02 01 0a 85 04 03 02"});
  QvM1FormatEntry back;
  std::memset(&back, 0x55, sizeof back);
  ASSERT_EQ(ReadM1CardFormatParam(current_, 1, &back), 0);
  m1.sections[15] = {};
  EXPECT_EQ(std::memcmp(&back, &m1, sizeof m1), 0) << "the set read back as written";
}

// The output table is the host's whole 256 entries: the last one reaches the device.
TEST_F(ExtendedExports, RealControlDeviceSendsFromTheWholeTable) {
  auto table = std::make_unique<QvOutputControl[]>(QV_OUTPUT_CONTROLS);
  table[0] = {1, {10, 11, 12, 13, 14, 15}};
  table[7] = {99, {1, 2, 3, 4, 5, 6}};  // a kind the device does not know: skipped
  table[QV_OUTPUT_CONTROLS - 1] = {48, {0, 0, 0, 0, 0, 0x35}};
  ASSERT_EQ(RealControlDevice(current_, QV_OUTPUT_CONTROLS, table.get()), 0);
  EXPECT_EQ(HeardRequests(), std::vector<std::string>{"08C1: 02 01 0a 0b 0e 30 35"});
  EXPECT_EQ(RealControlDevice(current_, QV_OUTPUT_CONTROLS + 1, table.get()), 12);
  EXPECT_TRUE(HeardRequests().empty());
}

// The list test hands back the list state and the value; the rest of the answer stays inside
// and the last argument is not written.
TEST_F(ExtendedExports, TestListCardGivesTheListStateAndValueOnly) {
  device().With<sim::ae::NameListStore>([](sim::ae::NameListStore& s) {
    s.cards.push_back({14, 0, {}, {0x00, 0x00, 0x04, 0xD2, 0x01, 0x02}});
    return 0;
  });
  int32_t state = -1, value = -1;
  uint8_t untouched[8];
  std::memset(untouched, 0x77, sizeof untouched);
  ASSERT_EQ(TestListCard(current_, "1234", &state, &value, untouched), 0);
  EXPECT_EQ(state, 2) << "black list";
  EXPECT_EQ(value, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(untouched), sizeof untouched), std::string(8, '\x77'));
  EXPECT_EQ(TestListCard(current_, "1234", nullptr, &value, nullptr), 12) << "a variable missing";
}

}  // namespace
}  // namespace qv::testing
