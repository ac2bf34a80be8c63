// The device controller's current-protocol adapters through the real driver, against the
// simulated current-protocol device on UDP loopback: what reaches the device and what comes back.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "adapter_texts.h"
#include "common/handle_hex_text.h"
#include "common/result_codes.h"
#include "device_api_fixture.h"
#include "deviceapi/display_template.h"
#include "sim_driver.h"
#include "sim/aeproto/device_settings.h"

namespace qv::testing {
namespace {

using deviceapi::DriverController;
namespace fs = std::filesystem;

// Caller variables and buffers of one adapter call.
struct Out {
  // Eight slots, because ReadAllDeviceWorkMode writes eight separate variables. They start at 0,
  // and a case that needs an input presets its slot in its own lambda, as ReadRecord does with
  // v[0] = 2 and v[1] = 5.
  int32_t v[8] = {};
  int64_t serial = 0;
  double when = 0;
  char text[1024] = {};
  char text2[1024] = {};
  // Aligned to 8 because many cases cast this buffer to entry structs such as DayPropertyEntry.
  // ReadLanIP shares it between two outputs, one at offset 0 and one at offset 1024.
  alignas(8) uint8_t bytes[2048] = {};
  uint8_t* block = nullptr;
  char* texts[4] = {};
  // Releases what an adapter allocated with free, as a host does, so those outputs must come from
  // malloc or a matching function. Pointers left null are no problem for free. Copying an Out
  // would free the same memory twice, so the tests make a new one where they need it and pass it
  // by reference.
  ~Out() {
    std::free(block);
    for (char* t : texts) std::free(t);
  }
};

// Gives n zero bytes in the form request texts use, with a blank before each byte so that it can
// be appended directly: Zeros(2) is " 00 00", and "0283: 04" + Zeros(31) stands for 32 data bytes.
std::string Zeros(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += " 00";
  return text;
}

// Opens the first simulated device through the exports, calls clock 1 and then works on the
// controller behind that handle, so adapters without an export of their own can be tested on a
// link in its normal called state. The logs go to a private directory, which lets tests check what
// was written and what was kept out.
class ControllerAdapters : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    // The process id keeps test processes running side by side out of each other's logs. A
    // directory left by an earlier process with the same id is removed first, as its old lines
    // would break the tests that expect an empty log or an exact number of lines.
    log_dir_ = fs::path(::testing::TempDir()) / ("qv_adapters_" + std::to_string(getpid()));
    fs::remove_all(log_dir_);
    fs::create_directories(log_dir_);
    // Set before the device is opened, so that anything logged from the open onwards already goes
    // to this directory.
    setenv("QV_PATHS_LOGDIR", log_dir_.c_str(), 1);
    handle_ = OpenDevice(0);
    ASSERT_NE(handle_, 0);
    // The call also reads the device's format settings into the cache for clock 1, which
    // FormatCachesFollowTheCalledClockId takes as its starting point.
    ASSERT_EQ(CallClock(handle_, 1), 1);
    // Drops the traffic of opening and calling, so the first comparison in a test sees nothing but
    // the requests of the adapter under test.
    device().ClearRequests();
  }
  void TearDown() override {
    // The fixture's own teardown runs first, while the log directory and the variable that names
    // it still exist. Removing them earlier could leave late log output without its directory.
    DeviceApiTest::TearDown();
    unsetenv("QV_PATHS_LOGDIR");
    fs::remove_all(log_dir_);
  }

  DriverController& c() { return ControllerOf(handle_); }
  sim::ae::Device& device() { return devices_[0]; }
  // Replaces the device's handling of one command with a fixed reply. The handler keeps its own
  // copy of the data, because it is called after this method has returned. The reply stays in
  // force for repeated requests until another handler is set, so tests that need the device's
  // normal behaviour again call InstallFamilies.
  void Answer(uint16_t command, Bytes data) {
    device().Handle(command, [data](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return data; });
  }
  // Joins both log files into one text. A file that was not created adds nothing: inserting from
  // its unopened buffer only sets the fail state of s. That is why s is made anew for each name,
  // as a failed stream would also refuse the second file's text.
  std::string Logs() const {
    std::string all;
    for (const char* name : {"DLL_Error.txt", "COMM_Error.txt"}) {
      std::stringstream s;
      s << std::ifstream(log_dir_ / name).rdbuf();
      all += s.str();
    }
    return all;
  }

  int32_t handle_ = 0;
  fs::path log_dir_;
};

// One adapter call: the requests it makes ("command: data bytes"), given a reply where the
// simulated device's own answer is not the one wanted; the result; and the first caller
// variables afterwards.
struct Case {
  // Shown by SCOPED_TRACE when a check fails. Names need not be unique: PrivateReadDeviceSerial
  // stands twice, once through the controller and once through its protocol object.
  const char* name;
  // Takes the controller and the case's Out by reference. Inputs that live in caller variables,
  // such as the 3000 in v[0] for SetListCardTotal, are set inside the lambda just before the call.
  std::function<int32_t(DriverController&, Out&)> call;
  // Compared as a whole, in order and with all data bytes, so an additional request fails the case
  // too. An empty list states that the adapter sends nothing, as with SetDeviceTypeString.
  std::vector<std::string> heard;
  int32_t result = kOk;
  // Checked against v[0], v[1] and so on for as many entries as are given. Later variables are not
  // looked at, so an empty list says nothing about the outputs.
  std::vector<int32_t> values = {};
  std::vector<std::pair<uint16_t, Bytes>> replies = {};
};

// Runs the table on one link, case after case, and compares request bytes, result and outputs. The
// cases share the controller and its caches, so their order counts: the card deletions stand
// before SetListCardSaveFormat, because that write empties the name list format and a deletion
// after it would first send 0501. SetDeviceID writes 1, the address already in use, since the
// address written becomes the called clock id.
TEST_F(ControllerAdapters, RequestsAndReplies) {
  // Numbers go out high byte first and not always in argument order: SetCardTimeInterval(60, 1500)
  // sends 05 dc 00 3c, the 1500 before the 60. Card 1234567 becomes 00 12 d6 87, and
  // SetManagerCardEx gets the same bytes from the hex text 0012D687. Values wider than their field
  // lose the upper part: the 0x107 in SetAllDeviceWorkMode goes out as 07. PrivateWriteMemory
  // sends length 0x10002 as 00 02 and ends with the low byte of the sum of its data, 0x18b, so 8b.
  const Case cases[] = {
      // ---- forwards ----
      {"ConsumeMachineDeductMoney", [](auto& c, auto& o) { return c.ConsumeMachineDeductMoney(250, &o.v[0]); }, {"02C1: 00 00 00 fa"}},
      {"NewControlDevice", [](auto& c, auto&) { return c.protocol().NewControlDevice(3); }, {"0A40: 03"}},
      {"NewControlICCard", [](auto& c, auto&) { return c.protocol().NewControlICCard(2, 7, 8); }, {"06C2: 02"}},
      {"FixedUserParam", [](auto& c, auto&) { return c.FixedUserParam(5); }, {"01C2: 05"}},
      {"InitDeviceSetting", [](auto& c, auto&) { return c.InitDeviceSetting(4); }, {"01C1: 04"}},
      {"PrivateDeviceFunction", [](auto& c, auto& o) { return c.PrivateDeviceFunction(2, &o.v[0], &o.block, 0); }, {"80C2: 02"}},
      {"PrivateFlushCard", [](auto& c, auto&) { const uint8_t d[3] = {1, 2, 3}; return c.PrivateFlushCard(5, d, 3); }, {"80C1: 05 01 02 03"}},
      {"PrivateNormalWork", [](auto& c, auto&) { return c.PrivateNormalWork(); }, {"81C2"}},
      {"PrivateReadDeviceSerial", [](auto& c, auto& o) { return c.PrivateReadDeviceSerial(&o.v[0], &o.serial); }, {"8001"}, kOk, {1}},
      {"PrivateReadMemory", [](auto& c, auto& o) { o.v[0] = 4; return c.PrivateReadMemory(1, 0x1234, &o.v[0], &o.block, o.bytes); }, {"8004: 01 00 00 12 34 00 04"}, kOk, {4}},
      {"PrivateReadSystemInfo", [](auto& c, auto& o) { return c.PrivateReadSystemInfo(&o.v[0]); }, {"8041"}, kOk, {33}},
      {"PrivateSetDeviceSerial", [](auto& c, auto&) { return c.PrivateSetDeviceSerial(1, 2024051700001234); }, {"8081: 00 01 20 24 05 17 00 00 12 34"}},
      {"PrivateUpgrade", [](auto& c, auto& o) { return c.PrivateUpgrade(&o.v[0]); }, {"8142"}, kOk, {5}},
      {"PrivateWatchDog", [](auto& c, auto&) { return c.PrivateWatchDog(1); }, {"8142: 01"}},
      {"PrivateWriteMemory", [](auto& c, auto&) { const uint8_t d[2] = {0xAB, 0xCD}; return c.PrivateWriteMemory(1, 0x10, 0, 0x10002, d); }, {"8084: 01 00 00 00 10 00 00 02 ab cd 8b"}},
      {"PrivateWriteUpgrade", [](auto& c, auto& o) { return c.PrivateWriteUpgrade(0x100, 0x400, o.bytes); }, {"8143: 00 00 01 00 00 00 04" + Zeros(257)}, 1001},
      {"ReadAutoCorrectTime", [](auto& c, auto& o) { return c.ReadAutoCorrectTime(&o.v[0], &o.v[1], &o.v[2]); }, {"0109"}, kOk, {1, 3, 30}},
      {"ReadBlackLightDisplayType", [](auto& c, auto& o) { return c.ReadBlackLightDisplayType(&o.v[0]); }, {"030C"}},
      {"ReadBlockParam", [](auto& c, auto& o) { return c.ReadBlockParam(&o.v[0], &o.v[1], &o.v[2]); }, {"0601"}},
      {"ReadCardArrayOfOpenDoor", [](auto& c, auto& o) { return c.ReadCardArrayOfOpenDoor(1, &o.v[0], o.text); }, {"021C: 01"}},
      {"ReadCardCountOfOpenDoor", [](auto& c, auto& o) { return c.ReadCardCountOfOpenDoor(&o.v[0]); }, {"021B"}, kOk, {1}},
      {"ReadCardFormatDirectory", [](auto& c, auto& o) { return c.ReadCardFormatDirectory(&o.v[0]); }, {"021D"}},
      {"NewReadCardResultType", [](auto& c, auto& o) { return c.protocol().NewReadCardResultType(&o.v[0], &o.v[1]); }, {"030B"}},
      {"ReadCardTimeInterval", [](auto& c, auto& o) { return c.ReadCardTimeInterval(&o.v[0], &o.v[1]); }, {"0102"}, kOk, {10, 60}},
      {"ReadClockMark", [](auto& c, auto& o) { return c.ReadClockMark(&o.v[0], &o.block, &o.v[1]); }, {"0307"}},
      {"ReadClockRecordTotal", [](auto& c, auto& o) { return c.ReadClockRecordTotal(&o.v[0], &o.v[1]); }, {"0442"}},
      {"ReadClockTime", [](auto& c, auto& o) { return c.ReadClockTime(&o.when); }, {"0101"}},
      {"ReadCommBaudRate", [](auto& c, auto& o) { return c.ReadCommBaudRate(1, &o.v[0]); }, {"0002: 01"}, kOk, {9600}},
      {"InsideNewReadCOMOuterModule", [](auto& c, auto& o) { return c.protocol().InsideNewReadCOMOuterModule(2, &o.v[0]); }, {"8006: 02"}},
      {"ReadDayProperty", [](auto& c, auto& o) { return c.ReadDayProperty(&o.v[0], reinterpret_cast<DayPropertyEntry*>(o.bytes)); }, {"0106"}},
      {"NewReadDeviceCustomMask", [](auto& c, auto& o) { return c.protocol().NewReadDeviceCustomMask(o.text); }, {"0041"}},
      {"NewReadDeviceGroupSetup", [](auto& c, auto& o) { return c.protocol().NewReadDeviceGroupSetup(o.text); }, {"0203"}},
      {"ReadDeviceID", [](auto& c, auto& o) { return c.ReadDeviceID(&o.v[0]); }, {"0001"}, kOk, {1}},
      {"NewReadDeviceLoginDisplayString", [](auto& c, auto& o) { return c.protocol().NewReadDeviceLoginDisplayString(o.text, o.text2); }, {"0316"}},
      {"NewReadDeviceLogoBmp", [](auto& c, auto& o) { return c.protocol().NewReadDeviceLogoBmp(1, o.bytes, &o.v[0]); }, {"0302: 01"}},
      {"NewReadDeviceScheduling", [](auto& c, auto& o) { return c.protocol().NewReadDeviceScheduling(&o.v[0], o.bytes); }, {"0201"}},
      {"PrivateReadDeviceSerial", [](auto& c, auto& o) { return c.protocol().PrivateReadDeviceSerial(&o.v[0], &o.serial); }, {"8001"}, kOk, {1}},
      {"ReadDeviceWorkTime", [](auto& c, auto& o) { return c.ReadDeviceWorkTime(o.v); }, {"0202"}},
      {"ReadDisplayBackLight", [](auto& c, auto& o) { return c.ReadDisplayBackLight(&o.v[0], reinterpret_cast<BackLightPeriod*>(o.bytes)); }, {"0304"}},
      {"NewReadDisplayContrast", [](auto& c, auto& o) { return c.protocol().NewReadDisplayContrast(&o.v[0]); }, {"0308"}},
      {"ReadDisplaySetup", [](auto& c, auto& o) { return c.ReadDisplaySetup(2, o.bytes, &o.v[0]); }, {"0303: 02"}},
      {"ReadDoorControlParam", [](auto& c, auto& o) { return c.ReadDoorControlParam(1, &o.v[0], &o.v[1], &o.v[2], &o.v[3]); }, {"0212: 01"}},
      {"ReadDoorLinkageParam", [](auto& c, auto& o) { return c.ReadDoorLinkageParam(1, &o.v[0], &o.v[1], reinterpret_cast<DoorLinkageEntry*>(o.bytes)); }, {"0215: 01"}},
      {"ReadDoorOpenKind", [](auto& c, auto& o) { return c.ReadDoorOpenKind(&o.v[0]); }, {"0210"}},
      {"ReadDoorParam", [](auto& c, auto& o) { return c.ReadDoorParam(&o.v[0], &o.v[1]); }, {"0803"}},
      {"ReadDoorPassword", [](auto& c, auto& o) { return c.ReadDoorPassword(1, &o.v[0], o.text); }, {"020F: 01"}},
      {"ReadDoorReaderEnterType", [](auto& c, auto& o) { return c.ReadDoorReaderEnterType(2, &o.v[0]); }, {"021A: 02"}},
      {"ReadDoorTimeParam", [](auto& c, auto& o) { return c.ReadDoorTimeParam(1, &o.v[0]); }, {"0211: 01"}, kOk, {5}},
      {"NewReadInterfaceParam", [](auto& c, auto& o) { return c.protocol().NewReadInterfaceParam(&o.v[0], &o.v[1], &o.v[2]); }, {"0804"}},
      {"ReadLanIP", [](auto& c, auto& o) { return c.ReadLanIP(o.bytes, o.bytes + 1024, reinterpret_cast<uint8_t*>(o.text), &o.v[0], &o.v[1], reinterpret_cast<uint8_t*>(&o.v[2]), reinterpret_cast<uint8_t*>(o.text2)); }, {"0003"}, kOk, {5000, 2000}},
      {"GetTypeAndMode", [](auto& c, auto& o) { return c.protocol().GetTypeAndMode(&o.v[0]); }, {"8005"}, kOk, {2}},
      {"ReadListCardTotal", [](auto& c, auto& o) { return c.protocol().ReadListCardTotal(&o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4]); }, {"0502"}, kOk, {5, 0, 10000}},
      {"ReadManagerCard", [](auto& c, auto& o) { o.v[0] = 77; return c.ReadManagerCard(1, &o.v[0], o.text); }, {"0104: 01"}, kOk, {16}},
      {"ReadMFCardPasswordSelect", [](auto& c, auto& o) { return c.ReadMFCardPasswordSelect(&o.v[0]); }, {"0603"}},
      {"NewReadPowerONDislpyString", [](auto& c, auto& o) { return c.protocol().NewReadPowerONDislpyString(o.text); }, {"0315"}},
      {"ReadRecord", [](auto& c, auto& o) { o.v[0] = 2; o.v[1] = 5; return c.ReadRecord(1, &o.v[0], &o.v[1], &o.v[2], o.bytes); }, {"0441: 01 02 00 00 00 05"}, kOk, {0, 5, 16}},
      {"ReadRecordSaveFormat", [](auto& c, auto& o) { return c.ReadRecordSaveFormat(&o.v[0], o.text); }, {"0401"}, kOk, {16}},
      {"ReadRecordWarning", [](auto& c, auto& o) { return c.ReadRecordWarning(&o.v[0]); }, {"0403"}, kOk, {80}},
      {"ReadRemoteIP", [](auto& c, auto& o) { return c.ReadRemoteIP(o.text, &o.v[0], o.bytes, o.bytes + 8, &o.v[1]); }, {"0005"}},
      {"ReadRing", [](auto& c, auto& o) { return c.protocol().ReadRing(&o.v[0], reinterpret_cast<BellEntry*>(o.bytes)); }, {"0801"}},
      {"ReadStateLampTime", [](auto& c, auto& o) { return c.ReadStateLampTime(&o.v[0], &o.v[1]); }, {"0802"}},
      {"ReadTimeGroup", [](auto& c, auto& o) { return c.ReadTimeGroup(&o.v[0], reinterpret_cast<TimeGroupEntry*>(o.bytes)); }, {"0107"}},
      {"ReadTimePeriods", [](auto& c, auto& o) { return c.ReadTimePeriods(&o.v[0], reinterpret_cast<TimePeriodEntry*>(o.bytes)); }, {"0108"}},
      {"ReadWeekProperty", [](auto& c, auto& o) { return c.ReadWeekProperty(reinterpret_cast<WeekPropertyEntry*>(o.bytes)); }, {"0105"}},
      {"NewReadWordBmp", [](auto& c, auto& o) { return c.protocol().NewReadWordBmp("\xB0\xA1", &o.block, &o.v[0]); }, {"0701: b0 a1"}, kOk, {32}},
      {"NewReadWordParam", [](auto& c, auto& o) { return c.protocol().NewReadWordParam(o.bytes, &o.v[0], &o.v[1]); }, {"0702"}},
      {"RealControlDoor", [](auto& c, auto&) { return c.RealControlDoor(1); }, {"02C2: 01"}},
      {"RealReadDoorState", [](auto& c, auto& o) { return c.RealReadDoorState(&o.v[0]); }, {"02C3"}, kOk, {2}},
      {"SetAutoCorrectTime", [](auto& c, auto&) { return c.SetAutoCorrectTime(1, 2, 3); }, {"0189: 01 02 03"}},
      {"SetBlackLightDisplayType", [](auto& c, auto&) { return c.SetBlackLightDisplayType(2); }, {"038C: 02"}},
      {"SetBlockParam", [](auto& c, auto&) { return c.SetBlockParam(1, 2, 3); }, {"0681: 01 02 03"}},
      {"SetCardArrayOfOpenDoor", [](auto& c, auto&) { char cards[160] = "123"; std::strcpy(cards + 16, "45"); return c.SetCardArrayOfOpenDoor(1, 2, cards); }, {"029C: 01 02 00 00 00 7b 00 00 00 2d" + Zeros(152)}},
      {"SetCardCountOfOpenDoor", [](auto& c, auto&) { return c.SetCardCountOfOpenDoor(3); }, {"029B: 03"}},
      {"SetCardFormatDirectory", [](auto& c, auto&) { return c.SetCardFormatDirectory(4); }, {"029D: 04"}},
      {"SetCardResult", [](auto& c, auto&) { return c.SetCardResult(1, "OK"); }, {"0386: 01 4f 4b 00"}},
      {"NewSetCardResultType", [](auto& c, auto&) { return c.protocol().NewSetCardResultType(1, 2); }, {"038B: 01 02"}},
      {"SetCardTimeInterval", [](auto& c, auto&) { return c.SetCardTimeInterval(60, 1500); }, {"0182: 05 dc 00 3c"}},
      {"SetClockMark", [](auto& c, auto&) { return c.SetClockMark(1, "AB"); }, {"0387: 01 41 42 00"}},
      {"SetClockTime", [](auto& c, auto&) { return c.SetClockTime(45658.5); }, {"0181: 07 e9 01 01 0c 00 00 03"}},
      {"InsideNewSetCOMOuterModule", [](auto& c, auto&) { return c.protocol().InsideNewSetCOMOuterModule(1, 2); }, {"8086: 01 02"}},
      {"SetDayProperty", [](auto& c, auto& o) { return c.SetDayProperty(1, reinterpret_cast<DayPropertyEntry*>(o.bytes)); }, {"0186: 01 00 00 00 00 00"}},
      {"SetDeviceID", [](auto& c, auto&) { return c.protocol().SetDeviceID(1); }, {"0081: 00 01"}},
      {"NewSetDeviceCustomMask", [](auto& c, auto&) { return c.protocol().NewSetDeviceCustomMask("Hall"); }, {"00C1: 00 00 00 00 48 61 6c 6c 00"}},
      {"NewSetDeviceGroupSetup", [](auto& c, auto&) { return c.protocol().NewSetDeviceGroupSetup(std::string(256, '0').replace(2, 1, "1").c_str()); }, {"0283: 04" + Zeros(31)}},
      {"NewSetDeviceLoginDisplayString", [](auto& c, auto&) { return c.protocol().NewSetDeviceLoginDisplayString("A", "B"); }, {"0396: 41 00 42 00"}},
      {"NewSetDeviceLogoBmp", [](auto& c, auto& o) { return c.protocol().NewSetDeviceLogoBmp(1, o.bytes, 4); }, {"0382: 01 00 00 00 00"}},
      {"NewSetDeviceScheduling", [](auto& c, auto&) { return c.protocol().NewSetDeviceScheduling(1); }, {"0281: 01"}},
      {"SetDeviceWorkTime", [](auto& c, auto&) { const int32_t t[6] = {8, 0, 17, 30, 1, 2}; return c.SetDeviceWorkTime(t); }, {"0282: 08 00 11 1e 01 02"}},
      {"SetDisplayBackLight", [](auto& c, auto&) { BackLightPeriod p[8] = {{3, 60, 120}}; return c.SetDisplayBackLight(1, p); }, {"0384: 01 03 00 3c 00 78"}},
      {"NewSetDisplayContrast", [](auto& c, auto&) { return c.protocol().NewSetDisplayContrast(5); }, {"0308: 05"}},
      {"NewSetDisplayScreen", [](auto& c, auto&) { return c.protocol().NewSetDisplayScreen(1, "Hi", 2); }, {"03C1: 00 01 48 69 00"}},
      {"NewSetDisplayScroll", [](auto& c, auto&) { return c.protocol().NewSetDisplayScroll(1, "Go", 2); }, {"03C2: 00 01 47 6f 00"}},
      {"SetDisplaySetup", [](auto& c, auto&) { const uint8_t d[4] = {0, 0x87, 'A', 0}; return c.SetDisplaySetup(2, d, 4); }, {"0383: 02 00 87 41 00 00"}},
      {"SetDoorControlParam", [](auto& c, auto&) { return c.SetDoorControlParam(1, 2, 3, 4, 5); }, {"0292: 01 02 03 04 05"}},
      {"SetDoorLinkageParam", [](auto& c, auto&) { DoorLinkageEntry t[8] = {{1, 1, 0}}; return c.SetDoorLinkageParam(1, 2, 1, t); }, {"0295: 01 02 01 41"}},
      {"SetDoorOpenKind", [](auto& c, auto&) { return c.SetDoorOpenKind(2); }, {"0290: 02"}},
      {"SetDoorParam", [](auto& c, auto&) { return c.SetDoorParam(3, 4); }, {"0883: 03 00 04"}},
      {"SetDoorPassword", [](auto& c, auto&) { return c.SetDoorPassword(1, 2, "1234FF"); }, {"028F: 01 02 12 34 ff"}},
      {"SetDoorReaderEnterType", [](auto& c, auto&) { return c.SetDoorReaderEnterType(1, 1); }, {"029A: 01 01"}},
      {"SetDoorTimeParam", [](auto& c, auto&) { return c.SetDoorTimeParam(1, 5); }, {"0291: 01 05"}},
      {"NewSetInterfaceParam", [](auto& c, auto&) { return c.protocol().NewSetInterfaceParam(1, 2, 3); }, {"0884: 01 02 03"}},
      {"SetLanIP", [](auto& c, auto&) { return c.SetLanIP(1, "127.0.0.9"); }, {"0083: 01 7f 00 00 09"}},
      {"SetTypeAndMode", [](auto& c, auto& o) { o.v[0] = 2; return c.protocol().SetTypeAndMode(&o.v[0]); }, {"8085: 02"}, kOk, {2}},
      {"SetListCardTotal", [](auto& c, auto& o) { o.v[0] = 3000; return c.protocol().SetListCardTotal(&o.v[0]); }, {"0582: 00 00 0b b8"}, kOk, {3000}},
      {"SetManagerCard", [](auto& c, auto&) { return c.SetManagerCard(1, 1, "0001234567", ""); }, {"0184: 01 01 00 12 d6 87 ff ff ff"}},
      {"SetManagerCardEx", [](auto& c, auto&) { return c.SetManagerCardEx(1, 1, "0012D687", "123456"); }, {"0184: 01 01 00 12 d6 87 12 34 56"}},
      {"SetMFCardPassWordSelect", [](auto& c, auto&) { return c.SetMFCardPassWordSelect(1); }, {"0683: 01"}},
      {"NewSetPowerONDislpyString", [](auto& c, auto&) { return c.protocol().NewSetPowerONDislpyString("Hello"); }, {"0395: 48 65 6c 6c 6f 00 00"}},
      {"SetRecordWarning", [](auto& c, auto&) { return c.SetRecordWarning(90); }, {"0483: 5a"}},
      {"SetRemoteIP", [](auto& c, auto&) { return c.SetRemoteIP("127.0.0.5", 9000, 1, nullptr, 0); }, {"0085: 7f 00 00 05 23 28 01"}},
      {"SetRingTime", [](auto& c, auto&) { BellEntry t[33] = {{{1, 8, 0, 10, 1}}}; return c.SetRingTime(1, t); }, {"0881: 01 01 08 00 0a 01"}},
      {"SetSchedulingDisplayString", [](auto& c, auto&) { return c.SetSchedulingDisplayString(1, 0, "Shift"); }, {"0381: 01 53 68 69 66 74 00"}},
      {"SetStateLampTime", [](auto& c, auto&) { return c.SetStateLampTime(5, 6); }, {"0882: 00 05 00 06"}},
      {"SetTimeDisplayString", [](auto& c, auto&) { return c.SetTimeDisplayString(1, "hh:nn"); }, {"0385: 01 68 68 3a 6e 6e 00"}},
      {"SetTimeGroup", [](auto& c, auto&) { TimeGroupEntry t[128] = {{1, 5}}; return c.SetTimeGroup(1, t); }, {"0187: 01 05 80 80 80 80 80 80 80"}},
      {"SetWeekProperty", [](auto& c, auto&) { WeekPropertyEntry t[7] = {{1, 0, 3}, {0, 1, 15}}; return c.SetWeekProperty(t); }, {"0185: 83 4f 00 00 00 00 00"}},
      {"PrivateAutoUpgrade", [](auto& c, auto& o) { return c.PrivateAutoUpgrade(&o.texts[0], &o.block, &o.v[0]); }, {}, kNoUpgradeMode},
      {"SetTimePeriods", [](auto& c, auto&) { TimePeriodEntry t[32] = {{8, 0, 12, 0, 1, 2, 3, 0, 0}}; return c.SetTimePeriods(1, t); }, {"0188: 01 08 00 0c 00 82 00"}},
      {"NewWriteWordBmp", [](auto& c, auto& o) { return c.protocol().NewWriteWordBmp(reinterpret_cast<const uint8_t*>("\xB0\xA1"), o.bytes); }, {"0781: b0 a1" + Zeros(32)}},
      {"NewWriteWordPage", [](auto& c, auto& o) { return c.protocol().NewWriteWordPage(3, 1, o.bytes); }, {"07C1: 00 00 00 03 01" + Zeros(257)}},
      {"NewWriteWordParam", [](auto& c, auto&) { return c.protocol().NewWriteWordParam(1, 16); }, {"0782: 01 00 00 00 10"}},
      // ---- fixed arguments, selectors and deletions ----
      {"ClearAllReadCard", [](auto& c, auto&) { return c.ClearAllReadCard(); }, {"04C1: 01"}},
      {"DelRecord", [](auto& c, auto&) { return c.DelRecord(9, 16); }, {"04C1: 02 00 00 00 10"}},
      {"SetWholeTimeClock", [](auto& c, auto&) { return c.SetWholeTimeClock(); }, {"0282: ff ff ff ff ff ff"}},
      {"DeleteAllAllowedCard", [](auto& c, auto&) { return c.DeleteAllAllowedCard(); }, {"05C1: 11"}},
      {"DeleteAllAllowCharge", [](auto& c, auto&) { return c.DeleteAllAllowCharge(); }, {"05C1: 12"}},
      {"DeleteAllBlackCard", [](auto& c, auto&) { return c.DeleteAllBlackCard(); }, {"05C1: 14"}},
      {"DeleteAllCard", [](auto& c, auto&) { return c.DeleteAllCard(); }, {"05C1: 17"}},
      {"DeleteBlackCard", [](auto& c, auto&) { return c.DeleteBlackCard("1234567"); }, {"05C1: 04 00 12 d6 87"}},
      {"DeleteAllowedCard", [](auto& c, auto&) { return c.DeleteAllowedCard("1234567"); }, {"05C1: 01 00 12 d6 87"}},
      {"DeleteDoorPassCard", [](auto& c, auto&) { return c.DeleteDoorPassCard("1234567"); }, {"05C1: 01 00 12 d6 87"}},
      {"DeleteAllowCharge", [](auto& c, auto&) { return c.DeleteAllowCharge("1234567"); }, {"05C1: 02 00 12 d6 87"}},
      {"DeleteAllCardByEmpID", [](auto& c, auto&) { return c.DeleteAllCardByEmpID("E7"); }, {}, kCardNumberError},
      {"ReadCOMInfo0", [](auto& c, auto& o) { return c.ReadCOMInfo(0, &o.v[0]); }, {"8006"}, kOk, {3}},
      {"ReadCOMInfo1", [](auto& c, auto& o) { return c.ReadCOMInfo(1, &o.v[0]); }, {"8007"}, kOk, {4}},
      {"SetCOMInfo0", [](auto& c, auto&) { return c.SetCOMInfo(0, 3); }, {"8086: 03"}},
      {"SetCOMInfo1", [](auto& c, auto&) { return c.SetCOMInfo(1, 4); }, {"8087: 04"}},
      {"SetCommBaudRate", [](auto& c, auto&) { return c.SetCommBaudRate(1, 19200); }, {"0082: 01 00 00 4b 00"}},
      {"ClearRing", [](auto& c, auto&) { return c.ClearRing(); }, {"0881: 00"}},
      {"SetDeviceTypeString", [](auto& c, auto&) { return c.SetDeviceTypeString("K63C"); }, {}},
      // ---- output bits ----
      {"SetAlarm on", [](auto& c, auto&) { return c.SetAlarm(1); }, {"08C1: 08"}},
      {"SetAlarm off", [](auto& c, auto&) { return c.SetAlarm(0); }, {"08C1: 00"}},
      {"Setbuzz on", [](auto& c, auto&) { return c.Setbuzz(1); }, {"08C1: 02"}},
      {"Setbuzz off", [](auto& c, auto&) { return c.Setbuzz(0); }, {"08C1: 03"}},
      {"SetDoorOpen 1", [](auto& c, auto&) { return c.SetDoorOpen("1"); }, {"08C1: 04"}},
      {"SetDoorOpen 0", [](auto& c, auto&) { return c.SetDoorOpen("0"); }, {"08C1: 00"}},
      // ---- formats, texts, work mode ----
      {"ReadRecordReturnFormat", [](auto& c, auto& o) { return c.ReadRecordReturnFormat(&o.v[0], o.text); }, {"0402"}, kOk, {16}},
      {"ReadListCardSaveFormat", [](auto& c, auto& o) { return c.ReadListCardSaveFormat(&o.v[0], o.text); }, {"0501"}, kOk, {5}},
      {"SetRecordReturnFormat", [](auto& c, auto&) { return c.SetRecordReturnFormat(15, "\x05\x70"); }, {"0482: 05 70 00"}},
      {"SetRecordSaveFormat", [](auto& c, auto&) { return c.SetRecordSaveFormat("\x05\x70", 15); }, {"0481: 05 70 00"}},
      {"SetListCardSaveFormat", [](auto& c, auto&) { return c.SetListCardSaveFormat("\x84", 4); }, {"0581: 84 00"}},
      {"ReadClockInResult", [](auto& c, auto& o) { return c.ReadClockInResult(&o.v[0], o.text); }, {"0306"}, kOk, {1}},
      {"ReadSchedulingDisplayString", [](auto& c, auto& o) { return c.ReadSchedulingDisplayString(&o.v[0], &o.v[1], o.text); }, {"0301"}, kOk, {1}},
      {"ReadTimeDisplayString", [](auto& c, auto& o) { return c.ReadTimeDisplayString(1, o.text); }, {"0305: 01"}},
      {"SetClockInResult", [](auto& c, auto&) { return c.SetClockInResult("Good\r\nmorning\nall"); }, {"0386: 03 47 6f 6f 64 00 0a 6d 6f 72 6e 69 6e 67 0a 61 6c 6c 00"}},
      {"ReadAllDeviceWorkMode", [](auto& c, auto& o) { return c.ReadAllDeviceWorkMode(&o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4], &o.v[5], &o.v[6], &o.v[7]); }, {"0103"}, kOk, {1, 0, 2}},
      {"SetAllDeviceWorkMode", [](auto& c, auto&) { return c.SetAllDeviceWorkMode(1, 2, 3, 4, 5, 6, 0x107, 8); }, {"0183: 01 02 03 04 05 06 07 08"}},
      {"ReadDeviceWorkMode", [](auto& c, auto& o) { return c.ReadDeviceWorkMode(&o.v[0]); }, {"0103"}, kOk, {1}},
      {"ReadConsumeMachineMode", [](auto& c, auto& o) { return c.ReadConsumeMachineMode(&o.v[0]); }, {"0103"}, kOk, {7}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const auto& [command, data] : k.replies) Answer(command, data);
    // A new Out for each case, so values checked afterwards cannot come from the case before, and
    // memory an adapter handed out is freed at the end of the round.
    Out out;
    EXPECT_EQ(k.call(c(), out), k.result);
    // HeardRequests also empties the record, which the tests here build on: each comparison covers
    // the traffic since the previous one.
    EXPECT_EQ(HeardRequests(0, k.heard.size()), k.heard);
    for (size_t i = 0; i < k.values.size(); ++i) EXPECT_EQ(out.v[i], k.values[i]) << i;
    // Puts the device's own handlers back, so that a fixed reply given for one case does not
    // answer the next.
    sim::ae::InstallFamilies(device());
  }
}


// Texts and selectors that do not read give 12 before any device traffic.
TEST_F(ControllerAdapters, BadArgumentsGive12WithoutTraffic) {
  // Twelve hex digits are a well-formed key of six bytes. Using it for the other argument makes
  // sure the refusal comes from the bad key alone.
  const std::string good_key(12, 'a');
  // Each call has one fault, with the other arguments well formed. The addresses have three parts,
  // five parts, a part above 255 and an empty part; the MACs have five bytes, seven bytes and a
  // digit that is not hex. The keys are one digit short, not hex, or null. 18446744073709551616 is
  // 2^64, one more than 64 bits hold, and 65536 is one more than a 16-bit device id.
  const std::function<int32_t(DriverController&)> calls[] = {
      [](auto& c) { return c.SetNetworkParams("127.0.0", "255.255.255.0", "127.0.0.1", 1, 2, 0, "00 11 22 33 44 55"); },
      [](auto& c) { return c.SetNetworkParams("127.0.0.1.5", "255.255.255.0", "127.0.0.1", 1, 2, 0, "00 11 22 33 44 55"); },
      [](auto& c) { return c.SetNetworkParams("127.0.0.300", "255.255.255.0", "127.0.0.1", 1, 2, 0, "00 11 22 33 44 55"); },
      [](auto& c) { return c.SetNetworkParams("127.0..1", "255.255.255.0", "127.0.0.1", 1, 2, 0, "00 11 22 33 44 55"); },
      [](auto& c) { return c.SetNetworkParams("127.0.0.1", "255.255.255.0", "127.0.0.1", 1, 2, 0, "00-11-22-33-44"); },
      [](auto& c) { return c.SetNetworkParams("127.0.0.1", "255.255.255.0", "127.0.0.1", 1, 2, 0, "00 11 22 33 44 55 66"); },
      [](auto& c) { return c.SetNetworkParams("127.0.0.1", "255.255.255.0", "127.0.0.1", 1, 2, 0, "00 11 22 33 44 5G"); },
      [](auto& c) { return c.SetNetworkParams("127.0.0.1", nullptr, "127.0.0.1", 1, 2, 0, "00 11 22 33 44 55"); },
      [](auto& c) { return c.SetCommBaudRate(1, 0); },
      [](auto& c) { int32_t v = 0; return c.ReadCOMInfo(2, &v); },
      [](auto& c) { return c.SetCOMInfo(-1, 3); },
      [&](auto& c) { return c.WriteICCardPassWord(1, "A1B2C3D4E5F", good_key.c_str()); },
      [&](auto& c) { return c.WriteICCardPassWord(1, good_key.c_str(), "A1B2C3D4E5FG"); },
      [&](auto& c) { return c.WriteICCardPassWord(1, nullptr, good_key.c_str()); },
      [](auto& c) { return c.PrivateTestFlushCard("12a4", "x", "y"); },
      [](auto& c) { return c.PrivateTestFlushCard("18446744073709551616", "x", "y"); },
      [](auto& c) { return c.PrivateSetDeviceTypeAndEdition("12G3", "01020304", ""); },
      [](auto& c) { return c.PrivateSetDeviceTypeAndEdition("123A", "0102030Z", ""); },
      [](auto& c) { return c.SetDeviceID(65536); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    // The calls have no names, so a failure prints the index into the list.
    EXPECT_EQ(calls[i](c()), kBadParameter) << i;
    // Result 12 alone would not show when the call was refused. The empty list proves that the
    // arguments were checked before anything was sent.
    EXPECT_EQ(HeardRequests(), std::vector<std::string>{}) << i;
  }
}

// Network settings: dotted texts and a MAC with "-" or blanks give the same bytes.
TEST_F(ControllerAdapters, NetworkTexts) {
  // Besides both separators and mixed case, the third text has bytes of a single digit: "0" and
  // "5" must arrive as 00 and 05.
  for (const char* mac : {"00-1a-2B-3c-44-05", "00 1a 2B 3c 44 05", "0 1a 2B 3c 44 5"}) {
    device().AnswerSerialFramesFromDeviceId(true);
    EXPECT_EQ(c().SetNetworkParams("127.0.0.9", "255.255.0.0", "127.0.0.1", 5000, 6000, 1, mac), kOk) << mac;
    const auto heard = HeardRequests();
    ASSERT_EQ(heard.size(), 1u);
    // The 19 characters cover the command, the four address bytes and the first digit of the mask
    // 255.255.0.0. The remaining fields are not compared here, and the MAC is looked for anywhere
    // in the request.
    EXPECT_EQ(heard[0].substr(0, 19), "8082: 7f 00 00 09 f") << mac;
    EXPECT_NE(heard[0].find("00 1a 2b 3c 44 05"), std::string::npos) << heard[0];
  }
  // Read back as allocated texts the host frees with free.
  Out o;
  // Reads what the last round of the loop wrote. The MAC comes back as two-digit lower-case bytes
  // with blanks between them, although it was written as "0 1a 2B 3c 44 5".
  ASSERT_EQ(c().PrivateReadLanIPAndMac(&o.texts[0], &o.texts[1], &o.texts[2], &o.v[0], &o.v[1], &o.v[2], &o.texts[3]),
            kOk);
  EXPECT_STREQ(o.texts[0], "127.0.0.9");
  EXPECT_STREQ(o.texts[1], "255.255.0.0");
  EXPECT_STREQ(o.texts[2], "127.0.0.1");
  EXPECT_STREQ(o.texts[3], "00 1a 2b 3c 44 05");
  // A failed read hands nothing out.
  carriers_[0]->Arm(sim::Fault::kBadCheck);
  // A second Out, because o still owns the texts of the good read: a failed read that left its
  // pointers alone would look as if it had handed them out, and one that nulled them would leak
  // them.
  Out failed;
  EXPECT_NE(c().PrivateReadLanIPAndMac(&failed.texts[0], &failed.texts[1], &failed.texts[2], &failed.v[0],
                                       &failed.v[1], &failed.v[2], &failed.texts[3]),
            kOk);
  for (char* t : failed.texts) EXPECT_EQ(t, nullptr);
}

// Setting one work-mode byte writes the seven others as the device reported them; a failed read
// writes nothing and leaves a reader's variable 0.
TEST_F(ControllerAdapters, WorkModeBytes) {
  using Setter = int32_t (DriverController::*)(int32_t);
  using Reader = int32_t (DriverController::*)(int32_t*);
  // The position in this list is the position of the byte in the device's block, which the loop
  // uses as block[i] and sent[i]. An entry added or moved must keep that match. The seven pairs
  // cover bytes 0 to 6; the eighth byte, 0x88, has to come through each write unchanged.
  const std::pair<Reader, Setter> bytes[] = {
      {&DriverController::ReadDeviceWorkMode, &DriverController::SetDeviceWorkMode},
      {&DriverController::ReadDeviceRecordSaveMode, &DriverController::SetDeviceRecordSaveMode},
      {&DriverController::ReadDeviceExtraInterMode, &DriverController::SetDeviceExtraInterMode},
      {&DriverController::ReadDeviceRingControlMode, &DriverController::SetDeviceRingControlMode},
      {&DriverController::ReadAttendMachineMode, &DriverController::SetAttendMachineMode},
      {&DriverController::ReadDoorMachineMode, &DriverController::SetDoorMachineMode},
      {&DriverController::ReadConsumeMachineMode, &DriverController::SetConsumeMachineMode},
  };
  // All eight values differ, so a reader or setter that takes the wrong byte cannot pass by
  // chance.
  const Bytes block = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  for (size_t i = 0; i < std::size(bytes); ++i) {
    Answer(0x0103, block);
    // Starts at -1, a value no byte can give, so a reader that leaves the variable alone is
    // noticed.
    int32_t value = -1;
    EXPECT_EQ((c().*bytes[i].first)(&value), kOk);
    EXPECT_EQ(value, block[i]);
    // Discards the reader's own 0103, so the next comparison starts with the setter.
    HeardRequests();
    // 0x1AB does not fit a byte. The setter must send the low byte 0xAB and must not let the 1
    // reach a neighbouring byte.
    EXPECT_EQ((c().*bytes[i].second)(0x1AB), kOk);
    Bytes sent = block;
    // The expected block is the reported one with a single byte changed. For i = 2 it is 11 22 ab
    // 44 55 66 77 88.
    sent[i] = 0xAB;
    // A setter is a read followed by a write of all eight bytes, because the device has one
    // command for the whole block. Without the read first, the other modes would be overwritten
    // with values the caller did not give.
    EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0103", "0183: " + HexOf(sent)})) << i;
    // The armed fault spoils one reply: the next round of the loop succeeds without disarming it.
    // Each call that is meant to fail therefore needs its own Arm.
    carriers_[0]->Arm(sim::Fault::kBadCheck);
    value = -1;
    EXPECT_EQ((c().*bytes[i].first)(&value), kCheckError);
    EXPECT_EQ(value, 0);
    carriers_[0]->Arm(sim::Fault::kBadCheck);
    EXPECT_EQ((c().*bytes[i].second)(1), kCheckError);
    // One 0103 is from the reader and one from the setter, with no 0183 after them. The setter
    // stops when its read fails instead of writing a block it does not know, and the spoiled read
    // is not repeated.
    EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0103", "0103"})) << i;
  }
}

// Type number and edition text of the device type read, and the type text written back.
TEST_F(ControllerAdapters, TypeNumberAndEdition) {
  // The first two reply bytes are the type and its hex digits are read as a number: 01 23 gives
  // 123 and 12 3A gives 12310, the A standing as 10, while 0A 01 gives 0. The edition text shows
  // the first, second and fourth of the next bytes and ends in 00, so 02 10 05 17 becomes
  // 02.10.17.00.
  const struct {
    Bytes reply;
    int32_t type;
    const char* edition;
  } reads[] = {
      {{0x01, 0x23, 0x01, 0x02, 0x03, 0x04, 'Q', 0}, 123, "01.02.04.00"},
      {{0x0A, 0x01, 0x02, 0x10, 0x05, 0x17, 0}, 0, "02.10.17.00"},
      {{0x12, 0x3A, 0x01, 0x02, 0x03, 0x04, 0}, 12310, "01.02.04.00"},
  };
  for (const auto& r : reads) {
    Answer(0x8003, r.reply);
    Out o;
    // The second reply is expected to give type 0, which is also the start value of v. Presetting
    // -1 shows that the 0 was written.
    o.v[0] = -1;
    // Fills the buffer with a visible character. The last byte must be 0 after the read, so the
    // adapter writes to the full 1024 bytes and callers have to provide that much.
    std::memset(o.text, 'x', sizeof o.text);
    EXPECT_EQ(c().PrivateReadDeviceTypeAndEdition(&o.v[0], o.text, o.bytes), kOk);
    EXPECT_EQ(o.v[0], r.type);
    EXPECT_STREQ(o.text, r.edition);
    EXPECT_EQ(o.text[sizeof o.text - 1], 0);
  }
  // The edition has seven digits and is filled up on the left: 1020304 goes out as 01 02 03 04.
  // The type text keeps its hex digits, 123A as 12 3a, and the closing text is sent with its NUL.
  EXPECT_EQ(c().PrivateSetDeviceTypeAndEdition("123A", "1020304", "QV"), kOk);
  // The reads above were not taken from the record, so the write is the last request in it.
  EXPECT_EQ(HeardRequests().back(), "8083: 12 3a 01 02 03 04 51 56 00");
  // Number and suffix lead back to each other for 1 to 13. For 14 to 16 the lookup gives 0, so
  // code that goes from number to suffix and back loses those three.
  for (int32_t i = 1; i <= 16; ++i) {
    const std::string_view suffix = deviceapi::DeviceTypeSuffix(i);
    EXPECT_EQ(deviceapi::DeviceTypeSuffixIndex(suffix), i <= 13 ? i : 0) << i;
  }
  EXPECT_EQ(deviceapi::DeviceTypeSuffix(10), "CR(JK)");
  // The lookup ignores case, although the suffix is handed out in capitals.
  EXPECT_EQ(deviceapi::DeviceTypeSuffixIndex("cr(jk)"), 10);
}

// Keys reach the device as bytes, and no log holds them even when the reply is spoiled.
TEST_F(ControllerAdapters, IcCardKeysStayOutOfTheLogs) {
  TestSecrets secrets(29);
  // The second key has 14 digits on purpose. A key is six bytes, so the first 12 digits are sent
  // and the other two are dropped, as the expected request shows.
  const std::string first = secrets.Hex(12), second = secrets.Hex(14);
  EXPECT_EQ(c().WriteICCardPassWord(3, first.c_str(), second.c_str()), kOk);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"06C1: 03 " + HexOf(HexBytes(first)) + " " +
                                                HexOf(HexBytes(second.substr(0, 12)))}));
  // A failed exchange is what makes the driver log, so the same keys are written again with a
  // spoiled reply.
  carriers_[0]->Arm(sim::Fault::kBadCheck);
  EXPECT_EQ(c().WriteICCardPassWord(3, first.c_str(), second.c_str()), kCheckError);
  const std::string logs = Logs();
  // Without this check the search below would also pass on an empty log and prove nothing.
  EXPECT_NE(logs.find("Error_Info"), std::string::npos) << "the spoiled reply is logged";
  for (const std::string& key : {first, second.substr(0, 12)}) {
    // Looks for both ways of writing bytes as hex text, since a log could use either. The first
    // eight characters are enough to match, so a key that was logged cut short is found as well.
    for (const std::string& form : {HexOf(HexBytes(key)), PublicFunc::BytesToHexText(HexBytes(key))})
      EXPECT_EQ(logs.find(form.substr(0, 8)), std::string::npos);
  }
}

// Cards: the 40-byte flush test block, the list test's bit text and the manager card's kind.
TEST_F(ControllerAdapters, CardBlocksAndBitTexts) {
  // The block is 8 bytes of number and 16 each of name and department. 1311768467463790320 is
  // 0x123456789abcdef0, the name is cut after "Name that is lon", and "Dept" is filled up with 12
  // zero bytes. The 07 stands before the block.
  EXPECT_EQ(c().PrivateTestFlushCard("1311768467463790320", "Name that is longer than 16", "Dept"), kOk);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"80C1: 07 12 34 56 78 9a bc de f0 " +
                                               HexOf(Bytes{'N', 'a', 'm', 'e', ' ', 't', 'h', 'a', 't', ' ', 'i',
                                                           's', ' ', 'l', 'o', 'n'}) +
                                               " 44 65 70 74" + Zeros(12)}));
  // The last four bytes, 00 12 D6 87, are card 1234567, the same number the request carries.
  Answer(0x05C3, {0x0E, 0x01, 0x00, 0x00, 0x12, 0xD6, 0x87});
  Out o;
  EXPECT_EQ(c().TestListCard("1234567", &o.texts[0], &o.v[0], &o.block), kOk);
  EXPECT_EQ(HeardRequests(), std::vector<std::string>{"05C3: 00 12 d6 87"});
  EXPECT_STREQ(o.texts[0], "00000010") << "on the black list";
  EXPECT_EQ(o.v[0], 1);
  carriers_[0]->Arm(sim::Fault::kBadCheck);
  Out failed;
  EXPECT_EQ(c().TestListCard("1234567", &failed.texts[0], &failed.v[0], &failed.block), kCheckError);
  // On failure the text is an allocated empty string, not null, so a host can read and free it
  // without a check. PrivateReadLanIPAndMac does it differently and leaves its texts null.
  EXPECT_STREQ(failed.texts[0], "");

  // Both ReadManagerCard calls in this suite preset 77. It must be overwritten with what the
  // device reports and must not act as an input.
  o.v[1] = 77;
  EXPECT_EQ(c().ReadManagerCard(1, &o.v[1], o.text), kOk);
  EXPECT_NE(o.v[1], 77);
}

// ClearRing writes an empty table, and a failed write gives 9.
TEST_F(ControllerAdapters, ClearRingAnswersNineOnFailure) {
  EXPECT_EQ(c().ClearRing(), kOk);
  EXPECT_EQ(HeardRequests(), std::vector<std::string>{"0881: 00"});
  carriers_[0]->Arm(sim::Fault::kBadCheck);
  // The same spoiled reply gives kCheckError from adapters such as TestListCard. ClearRing turns
  // it into the general failure 9, and hosts see that value.
  EXPECT_EQ(c().ClearRing(), kFunctionFailed);
}

// The week table is read from a host block of exactly 42 bytes.
TEST_F(ControllerAdapters, WeekPropertyFromAnExactHostBlock) {
  // Seven entries of six bytes with nothing behind them, so a memory checker reports a read past
  // the seventh. A table on the stack or in Out could hide such a read.
  auto* table = static_cast<WeekPropertyEntry*>(std::malloc(42));
  std::memset(table, 0, 42);
  // Fills the last entry, the one that ends at byte 42, so the adapter has real content to read
  // right up to the edge.
  table[6] = {1, 1, 7};
  EXPECT_EQ(c().SetWeekProperty(table), kOk);
  EXPECT_EQ(HeardRequests().size(), 1u);
  std::free(table);
}

// Display pages as template text: a long template comes back cut at 1,023 bytes and a NUL, in a
// caller buffer of exactly 1,024 bytes. Pages read and written go to no log.
TEST_F(ControllerAdapters, DisplayTemplatesAreBounded) {
  // Takes the tag with the longest text, because it grows most when a page is turned into a
  // template: a page within its own size limit then gives more text than the caller's buffer
  // holds.
  const auto tag = std::max_element(deviceapi::DisplayTemplateTags.begin(), deviceapi::DisplayTemplateTags.end(),
                                    [](const auto& a, const auto& b) { return a.text.size() < b.text.size(); });
  Bytes code = {tag->code};
  // Some tags are a code followed by an item byte, others the code alone. Leaving the item out
  // where one is needed would make the next code be read as the item.
  if (tag->item != deviceapi::DisplayTag::kNoItem) code.push_back(static_cast<uint8_t>(tag->item));
  // The page starts with its number, 2, which is the page asked for below, and two bytes that
  // belong to no tag. The repeated tags follow, with two bytes left free for the closing zeros.
  Bytes page = {0x02, 0x00, 0x87};
  while (page.size() + code.size() + 2 <= 1000) page.insert(page.end(), code.begin(), code.end());
  // Checks the test's own premise: the number of tags times the text length must exceed 1024, or
  // nothing would be cut. The 3 taken off is the start of the page. If the tag table changes, this
  // fails before the test turns meaningless.
  ASSERT_GT((page.size() - 3) / code.size() * tag->text.size(), 1024u);
  page.insert(page.end(), {0x00, 0x00});
  Answer(0x0303, page);
  // Allocated at exactly 1024 bytes so that a memory checker notices a NUL written one place too
  // far, which is the likely slip when 1023 characters are kept.
  auto* text = static_cast<char*>(std::malloc(1024));
  EXPECT_EQ(c().ReadDisplaySetupEx(2, text), kOk);
  EXPECT_EQ(std::strlen(text), 1023u);
  EXPECT_EQ(std::string_view(text).substr(0, 2 + tag->text.size()), "$T" + std::string(tag->text));
  std::free(text);

  // The fixed reply for 0303 would otherwise also answer the read below, and the page just written
  // would not be what comes back.
  sim::ae::InstallFamilies(device());
  EXPECT_EQ(c().SetDisplaySetupEx(3, "$TAB\r\n$1CD"), kOk);
  char back[1024];
  EXPECT_EQ(c().ReadDisplaySetupEx(3, back), kOk);
  // The second row was written without a line break and comes back with one, because reading ends
  // the rows with CR LF. Text that is read and written back therefore need not be equal byte for
  // byte.
  EXPECT_EQ(std::string(back).substr(0, 12), "$TAB\r\n$1CD\r\n");
  EXPECT_EQ(Logs(), "") << "a display page read or written is no error";
}

// A display page that fails is one log line each, the template's line breaks escaped.
TEST_F(ControllerAdapters, FailedDisplayPagesAreLoggedOnOneLineEach) {
  carriers_[0]->Arm(sim::Fault::kBadCheck);
  // The template has a real CR LF in it. Logged as it is, it would split the entry in two, and the
  // count of log lines below would be 3 instead of 2.
  EXPECT_EQ(c().SetDisplaySetupEx(3, "$TAB\r\n$1CD"), kCheckError);
  carriers_[0]->Arm(sim::Fault::kBadCheck);
  char back[1024];
  EXPECT_EQ(c().ReadDisplaySetupEx(2, back), kCheckError);
  std::vector<std::string> lines;
  std::stringstream log;
  log << std::ifstream(log_dir_ / "DLL_Error.txt").rdbuf();
  for (std::string line; std::getline(log, line);) {
    // getline stops at the LF and leaves the CR. It is taken off here, so that a CR found further
    // down can only come from the template.
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the log's own line ends: CR LF
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 2u) << log.str();
  // The doubled backslashes are C++ escapes: the log holds the characters \r and \n as visible
  // text where the template had its line break.
  EXPECT_NE(lines[0].find("display page 3 not written (1): $TAB\\r\\n$1CD | "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find('\r'), std::string::npos);
  EXPECT_NE(lines[1].find("display page 2 not read (1)"), std::string::npos) << lines[1];
}

// The format caches belong to the called clock id: a read fills them, a successful write empties
// them, so the next reader asks the device again.
TEST_F(ControllerAdapters, FormatCachesFollowTheCalledClockId) {
  // A reference on purpose: the checks below watch the cache change through it. It is still used
  // after clock 2's entry has been looked up, so GetDeviceInfo must keep earlier entries in place
  // when it adds one.
  auto& info1 = c().GetDeviceInfo(1);
  ASSERT_GT(info1.namelist_format_length, 0) << "the call read the formats";
  // Copied before the write, because a successful write clears the array it came from. The copy
  // has the size of the whole array, so the text in it ends at the first NUL and not at
  // kept.size().
  const std::string kept(info1.namelist_format, sizeof info1.namelist_format);
  Out o;
  ASSERT_EQ(c().SetListCardSaveFormat(kept.c_str(), info1.namelist_format_length), kOk);
  EXPECT_EQ(info1.namelist_format_length, 0);
  EXPECT_EQ(info1.namelist_format[0], 0);
  // A deletion needs the name list format to encode the card number. With the cache empty it sends
  // 0501 first and then 05C1; with a filled cache it sends 05C1 alone, as in the table of
  // RequestsAndReplies.
  EXPECT_EQ(c().DeleteAllowedCard("1234567"), kOk);
  // The format goes out as its bytes up to and including the NUL, hence strlen plus 1. The array's
  // unused rest is not sent.
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0581: " + HexOf(ByteView(reinterpret_cast<const uint8_t*>(kept.data()),
                                                                         std::strlen(kept.data()) + 1)),
                                               "0501", "05C1: 01 00 12 d6 87"}));
  EXPECT_GT(info1.namelist_format_length, 0);

  ASSERT_EQ(c().SetRecordReturnFormat(15, "\x05\x70"), kOk);
  EXPECT_EQ(info1.record_format_length, 0);
  // Sets the id without calling the clock, so called() is false afterwards. Reads still work and
  // fill the cache of the new id.
  c().SetCalledClockId(2);
  EXPECT_FALSE(c().called());
  ASSERT_EQ(c().ReadRecordReturnFormat(&o.v[0], o.text), kOk);
  const auto& info2 = c().GetDeviceInfo(2);
  EXPECT_EQ(info2.record_format_length, o.v[0]);
  EXPECT_STREQ(info2.record_format, o.text);
  EXPECT_EQ(info1.record_format_length, 0) << "clock 1's cache is not touched";
  // Writing the save format empties the same cache that the return format read filled, so either
  // write makes the next user ask the device again.
  ASSERT_EQ(c().SetRecordSaveFormat("\x05\x70", 15), kOk);
  EXPECT_EQ(info2.record_format_length, 0);
}

// A changed device address becomes the called clock id with what was known of the device, so
// routed exports keep reaching the current protocol at the new address.
TEST_F(ControllerAdapters, SetDeviceIdKeepsTheLinkOnTheCurrentProtocol) {
  // A copy, not a reference, so the values from before the change are still there to compare once
  // the entries have been updated.
  const deviceapi::TDeviceInfo before = c().GetDeviceInfo(1);
  ASSERT_EQ(c().SetDeviceID(7), kOk);
  EXPECT_EQ(c().current_clock_id(), 7);
  const auto& after = c().GetDeviceInfo(7);
  // The entry for 7 must be a copy of what was known about 1. The kind of protocol matters most:
  // without it the exports could not tell how to talk to address 7.
  EXPECT_EQ(after.identity.protocol_kind, before.identity.protocol_kind);
  EXPECT_EQ(after.record_format_length, before.record_format_length);
  EXPECT_EQ(after.namelist_format_length, before.namelist_format_length);
  HeardRequests();
  double when = 0;
  // Goes through the export and not the controller, because the choice of protocol by the called
  // clock id is what is tested here.
  EXPECT_EQ(ReadClockTime(handle_, &when), 1);
  // Uses the device's own record instead of HeardRequests, whose texts hold command and data but
  // not the address.
  const auto requests = device().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, 0x0101);
  EXPECT_EQ(requests[0].address, Bytes{7});

  int32_t model = 0, value = -1;
  double version = 0;
  char text[1024];
  ASSERT_EQ(c().GetClockModel(&model, &version, &value, text, 0), kOk);
  EXPECT_EQ(model, 63);
  EXPECT_EQ(c().GetDeviceInfo(7).identity.model_code, 63);
  // An exact comparison of doubles is right here: both should be the same stored value, with no
  // calculation in between.
  EXPECT_EQ(c().GetDeviceInfo(7).identity.firmware_version, version);
  EXPECT_EQ(value, c().GetDeviceInfo(7).identity.reader);
  EXPECT_STREQ(text, "QV-TA");
}

}  // namespace
}  // namespace qv::testing
