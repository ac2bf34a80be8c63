// The routed exports of the first generation, the card-reader link members and the consumption
// server, one row each, in three columns over real links: an unknown handle gives the row's value
// and no simulated device hears anything; an old-protocol device on a pseudo-terminal hears the
// operation's command built from the row's arguments and its result comes back; a
// current-protocol device on UDP loopback hears the adapter's commands (or nothing) and gives
// the adapter's or the fixed value.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "card_reader_library.h"
#include "device_api_fixture.h"
#include "sim/ascii/qvd_server.h"
#include "platform/serial.h"
#include "sim/rfsim.h"

namespace qv::testing {
namespace {

// Caller variables and buffers of one export call.
struct Out {
  int32_t v[8] = {};
  double when = 0;
  char text[1024] = {};
  char text2[1024] = {};
  char text3[1024] = {};
  uint8_t byte = 0;
  alignas(8) uint8_t bytes[4096] = {};
  QvdRealRecord real{};
};

// Which old-protocol device a row's old column talks to.
enum class OldDevice { kClock, kServer, kSimReader };

struct Row {
  const char* name;
  OldDevice device;
  std::function<int64_t(int32_t, Out&)> call;
  int64_t unknown;
  // The commands the old device heard, joined by " | " (hex for the SIM reader); '.' stands for
  // any character (the card's transfer stamp carries the host's time).
  std::string old_heard;
  int64_t old_result;
  std::string current_heard;  // the command codes the current device heard, joined by " "
  int64_t current_result;
};

constexpr int kServerCom = 23;
constexpr int kSimCom = 24;
constexpr int32_t kUnknownHandle = 0x7FFF0001;

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string all;
  for (const auto& p : parts) all += (all.empty() ? "" : separator) + p;
  return all;
}

std::string Hex(const Bytes& bytes) {
  std::string text;
  char pair[4];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += pair;
  }
  return text;
}

bool Matches(const std::string& heard, const std::string& pattern) {
  if (heard.size() != pattern.size()) return false;
  for (size_t i = 0; i < heard.size(); ++i)
    if (pattern[i] != '.' && pattern[i] != heard[i]) return false;
  return true;
}

uint8_t kBlock16[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
const QvCountedText kUsbCommand{reinterpret_cast<const uint8_t*>("\x01\x02"), 2};
bool QV_STDCALL KeepRecords(void*, const void*) { return true; }
void QV_STDCALL OnStart(void*, int32_t) {}

class RoutedExports : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    server_carrier_ = std::make_unique<sim::PtyCarrier>(server_);
    ASSERT_TRUE(server_carrier_->Start());
    setenv(ComSetting(kServerCom).c_str(), server_carrier_->slave_path().c_str(), 1);
    sim_carrier_ = std::make_unique<sim::PtyCarrier>(sim_reader_);
    ASSERT_TRUE(sim_carrier_->Start());
    setenv(ComSetting(kSimCom).c_str(), sim_carrier_->slave_path().c_str(), 1);
  }
  void TearDown() override {
    DeviceApiTest::TearDown();
    server_carrier_->Stop();
    sim_carrier_->Stop();
  }

  size_t Traffic() const {
    return line_.commands().size() + server_.commands().size() + sim_carrier_->received().size() +
           carriers_[0]->received().size() + carriers_[1]->received().size();
  }
  // What each old device heard from the mark on.
  void MarkOld() {
    clock_mark_ = clocks_[0]->commands().size();
    server_mark_ = server_.commands().size();
    sim_mark_ = sim_carrier_->received().size();
  }
  std::string OldHeard(OldDevice device) const {
    std::vector<std::string> out;
    if (device == OldDevice::kSimReader) {
      Bytes all;
      const auto pieces = sim_carrier_->received();
      for (size_t i = sim_mark_; i < pieces.size(); ++i) all.insert(all.end(), pieces[i].begin(), pieces[i].end());
      return Hex(all);
    }
    const auto commands = device == OldDevice::kClock ? clocks_[0]->commands() : server_.commands();
    const size_t mark = device == OldDevice::kClock ? clock_mark_ : server_mark_;
    for (size_t i = mark; i < commands.size(); ++i) out.push_back(commands[i].text);
    return Join(out, " | ");
  }
  std::string CurrentHeard() {
    std::vector<std::string> codes;
    for (const auto& r : devices_[0].requests()) {
      char code[8];
      std::snprintf(code, sizeof code, "%04X", r.command);
      codes.push_back(code);
    }
    devices_[0].ClearRequests();
    return Join(codes, " ");
  }

  sim::ascii::QvdServer server_;
  std::unique_ptr<sim::PtyCarrier> server_carrier_;
  sim::rfsim::Card card_;
  sim::rfsim::Reader sim_reader_{card_};
  std::unique_ptr<sim::PtyCarrier> sim_carrier_;
  size_t clock_mark_ = 0, server_mark_ = 0, sim_mark_ = 0;
};

std::vector<Row> Rows() {
  using D = OldDevice;
  return {
      // ---- clock ----
      {"ReadClockTime", D::kClock, [](int32_t h, Out& o) { return ReadClockTime(h, &o.when); }, 0, "CD", 1, "0101", 1},
      {"SetClockTime", D::kClock, [](int32_t h, Out&) { return SetClockTime(h, 45000.5); }, 0, "CD20230315120000", 1, "0181", 1},
      {"ReadClockTimeString", D::kClock, [](int32_t h, Out& o) { return ReadClockTimeString(h, o.text); }, 0, "CD", 1, "0101", 1},
      {"SetClockTimeString", D::kClock, [](int32_t h, Out&) { return SetClockTimeString(h, "20240229133007"); }, 0, "CD20240229133007", 1, "0181", 1},
      {"SetPortAllClockTime", D::kClock, [](int32_t h, Out&) { return SetPortAllClockTime(h, 45000.5); }, 0, "CE20230315120000", 1, "", 0},
      {"SetWholeTimeClock", D::kClock, [](int32_t h, Out&) { return SetWholeTimeClock(h); }, 1, "CI3", 1, "", 1},
      {"ReadClockMode", D::kClock, [](int32_t h, Out& o) { return ReadClockMode(h, &o.v[0], &o.v[1], &o.v[2]); }, 0, "CM", 0, "0103", 1},
      {"ReadClockModeEx", D::kClock, [](int32_t h, Out& o) { return ReadClockModeEx(h, &o.v[0], &o.v[1], &o.v[2], &o.v[3]); }, 0, "CM", 0, "0103", 1},
      {"SetClockMode", D::kClock, [](int32_t h, Out&) { return SetClockMode(h, 0x41, 0x10, 0x80); }, 0, "CM4110", 1, "0103 0183", 1},
      {"SetClockModeEx", D::kClock, [](int32_t h, Out&) { return SetClockModeEx(h, 0x41, 0x10, 0x80, 7); }, 0, "CM41108007", 1, "0183", 1},
      {"ReadClockModeStr", D::kClock, [](int32_t h, Out& o) { return ReadClockModeStr(h, o.text); }, 0, "CM", 1, "", 0},
      {"SetClockModeStr", D::kClock, [](int32_t h, Out&) { return SetClockModeStr(h, "0102"); }, 0, "CM04", 1, "", 1},
      {"GetClockModel", D::kClock, [](int32_t h, Out& o) { return GetClockModel(h, &o.v[0], &o.when, &o.v[1]); }, 0, "", 1, "8003", 1},
      {"GetClockModelEx", D::kClock, [](int32_t h, Out& o) { return GetClockModelEx(h, &o.v[0], &o.when, &o.v[1], &o.byte, &o.v[2]); }, 0, "", 1, "8003", 1},
      {"SetClockModel", D::kClock, [](int32_t h, Out&) { return SetClockModel(h, 8, 1.2, 0); }, 0, "", 1, "", 1},
      {"SetClockModelEx", D::kClock, [](int32_t h, Out&) { return SetClockModelEx(h, 8, 1.2, 0, 0); }, 0, "", 1, "", 1},
      {"ClockAutoModel", D::kClock, [](int32_t h, Out&) { return ClockAutoModel(h); }, 0, "", 0, "", 1},
      {"GetClockSupports", D::kClock, [](int32_t h, Out&) { return GetClockSupports(h, 3); }, 0, "", 1, "", 1},
      {"GetClockVersion", D::kClock, [](int32_t h, Out& o) { return GetClockVersion(h, o.text); }, 0, "CK", 1, "0004", 1},
      {"GetClockVersionOrd", D::kClock, [](int32_t h, Out&) { return GetClockVersionOrd(h, 0); }, -1, "", 0, "", 4},
      {"ReadClockSerialNo", D::kClock, [](int32_t h, Out& o) { return ReadClockSerialNo(h, o.text); }, 0, "CH1", 0, "0001", 1},
      {"ReadClockMark", D::kClock, [](int32_t h, Out& o) { return ReadClockMark(h, o.text); }, 0, "CZ", 0, "0307", 1},
      {"SetClockMark", D::kClock, [](int32_t h, Out&) { return SetClockMark(h, 'M'); }, 0, "CZM", 1, "0387", 1},
      {"SetClockBaudRate", D::kClock, [](int32_t h, Out&) { return SetClockBaudRate(h, 9600); }, 0, "CIC00", 1, "0082", 1},
      {"TestCallClock", D::kClock, [](int32_t h, Out&) { return TestCallClock(h, 1, 99); }, 0, "", 1, "", 1},
      // ---- display texts, settings ----
      {"ReadClockNormalMessage", D::kClock, [](int32_t h, Out& o) { return ReadClockNormalMessage(h, o.text); }, 0, "", 0, "", 0},
      {"SetClockNormalMessage", D::kClock, [](int32_t h, Out&) { return SetClockNormalMessage(h, "Hello"); }, 0, "CH3202020202048656C6C6F202020202020", 1, "", 1},
      {"ReadClockWelcomeMessage", D::kClock, [](int32_t h, Out& o) { return ReadClockWelcomeMessage(h, o.text); }, 0, "", 0, "", 0},
      {"SetClockWelcomeMessage", D::kClock, [](int32_t h, Out&) { return SetClockWelcomeMessage(h, "Welcome"); }, 0, "CH42020202057656C636F6D652020202020", 1, "", 0},
      {"ReadFirstWindowDispString", D::kClock, [](int32_t h, Out& o) { return ReadFirstWindowDispString(h, o.text); }, 0, "", 0, "", 0},
      {"SetFirstWindowDispString", D::kClock, [](int32_t h, Out&) { return SetFirstWindowDispString(h, "First"); }, 0, "CH920202020204669727374202020202020", 1, "", 0},
      {"ReadOEMMachineModel", D::kClock, [](int32_t h, Out& o) { return ReadOEMMachineModel(h, o.text); }, 0, "CNCC", 0, "", 0},
      {"SetOEMMachineModel", D::kClock, [](int32_t h, Out&) { return SetOEMMachineModel(h, "OEM1"); }, 0, "CNCC4F454D31202020202020202020202020", 1, "", 0},
      {"SetStartupShowClockModel", D::kClock, [](int32_t h, Out&) { return SetStartupShowClockModel(h, "K20"); }, 0, "CHO20202020204B32302020202020202020", 1, "", 0},
      {"ShowClockMessage", D::kClock, [](int32_t h, Out&) { return ShowClockMessage(h, "Hi", 0x101, 2, 5.0); }, 0, "", 0, "", 0},
      {"ClockConfig", D::kClock, [](int32_t h, Out& o) { return ClockConfig(h, 1, "", o.text); }, 0, "CNCA", 0, "", 0},
      {"SetClockParamManagerCard", D::kClock, [](int32_t h, Out&) { return SetClockParamManagerCard(h, "12345678"); }, 0, "COS12345678", 1, "", 1},
      {"SetClockState", D::kClock, [](int32_t h, Out&) { return SetClockState(h, 1); }, 0, "", 0, "", 1},
      {"GetParamK44", D::kClock, [](int32_t h, Out& o) { return GetParamK44(h, &o.v[0], 1); }, 0, "CUI", 0, "", 0},
      {"SetParamK44", D::kClock, [](int32_t h, Out&) { return SetParamK44(h, 5, 1); }, 0, "CUI5", 1, "", 0},
      {"InitK20", D::kClock, [](int32_t h, Out&) { return InitK20(h, 1); }, 0, "CJP", 1, "", 0},
      {"SetPortRWCardTimeOut", D::kClock, [](int32_t h, Out&) { return SetPortRWCardTimeOut(h, 5); }, 0, "", 1, "", 0},
      {"ReadSystemCheck", D::kClock, [](int32_t h, Out& o) { return ReadSystemCheck(h, &o.v[0]); }, 0, "CHI", 0, "", 0},
      {"SetSystemCheck", D::kClock, [](int32_t h, Out&) { return SetSystemCheck(h, 1); }, 0, "CHI01", 1, "", 0},
      {"ReadSystemMode", D::kClock, [](int32_t h, Out& o) { return ReadSystemMode(h, &o.v[0]); }, 0, "CHG", 0, "", 0},
      {"SetSystemMode", D::kClock, [](int32_t h, Out&) { return SetSystemMode(h, 1); }, 0, "CHG01", 1, "", 0},
      {"ReadKeyboardPressKey", D::kClock, [](int32_t h, Out& o) { return ReadKeyboardPressKey(h, &o.byte); }, 0, "CI07", 0, "", 0},
      {"QVAsyncSelect", D::kClock, [](int32_t h, Out&) { return QVAsyncSelect(h, nullptr, 0x400, 1); }, 0, "", 1, "", 0},
      {"ReadClockData", D::kClock, [](int32_t h, Out& o) { return ReadClockData(h, o.text, &o.when, o.text2, 0x100); }, 0, "CB", 0, "", 0},
      // ---- raw exchanges ----
      {"WriteText", D::kClock, [](int32_t h, Out&) { return WriteText(h, "CK", 2); }, 0, "CK", 1, "", 0},
      {"ReadText", D::kClock, [](int32_t h, Out& o) { return ReadText(h, o.bytes, 64, &o.v[0], 50); }, 0, "", 1, "", 0},
      {"WriteEcho", D::kClock, [](int32_t h, Out&) { return WriteEcho(h, "CK", 2); }, 0, "", 1, "", 0},
      {"ReadEcho", D::kClock, [](int32_t h, Out& o) { return ReadEcho(h, o.bytes, 4, 50); }, 0, "", 0, "", 0},
      {"WaitOK", D::kClock, [](int32_t h, Out&) { return WaitOK(h, "CK", 200); }, 0, "CKCK", 1, "", 0},
      {"ReadCommDataString", D::kClock, [](int32_t h, Out& o) { return ReadCommDataString(h, o.text); }, -1, "", 0, "", 0},
      // ---- memory and service ----
      {"ReadRAMData", D::kClock, [](int32_t h, Out& o) { return ReadRAMData(h, 0x20, o.bytes); }, 0, "C0120", 1, "", 0},
      {"WriteRAMByte", D::kClock, [](int32_t h, Out&) { return WriteRAMByte(h, 0x20, 0x1AB); }, 0, "C0420AB", 1, "", 0},
      {"ReadEEPROMData", D::kClock, [](int32_t h, Out& o) { return ReadEEPROMData(h, 0x100, o.bytes); }, 0, "C020100", 1, "", 0},
      {"WriteEEPROMData", D::kClock, [](int32_t h, Out&) { return WriteEEPROMData(h, 0x100, kBlock16); }, 0, "C050100101112131415161718191A1B1C1D1E1F", 1, "", 0},
      {"ReadFlashData", D::kClock, [](int32_t h, Out& o) { return ReadFlashData(h, 0x2000, o.bytes); }, 0, "C03002000", 1, "", 0},
      {"ReadFlashPageData", D::kClock, [](int32_t h, Out& o) { return ReadFlashPageData(h, 3, o.bytes); }, 0, "C03000300 | C03000310 | C03000320 | C03000330 | C03000340 | C03000350 | C03000360 | C03000370 | C03000380 | C03000390 | C030003A0 | C030003B0 | C030003C0 | C030003D0 | C030003E0 | C030003F0", 1, "", 0},
      {"WriteFlashPageData", D::kClock, [](int32_t h, Out& o) { return WriteFlashPageData(h, 3, o.bytes); }, 0, "C050F0000000000000000000000000000000000 | C050F1000000000000000000000000000000000 | C050F2000000000000000000000000000000000 | C050F3000000000000000000000000000000000 | C050F4000000000000000000000000000000000 | C050F5000000000000000000000000000000000 | C050F6000000000000000000000000000000000 | C050F7000000000000000000000000000000000 | C050F8000000000000000000000000000000000 | C050F9000000000000000000000000000000000 | C050FA000000000000000000000000000000000 | C050FB000000000000000000000000000000000 | C050FC000000000000000000000000000000000 | C050FD000000000000000000000000000000000 | C050FE000000000000000000000000000000000 | C050FF000000000000000000000000000000000 | C0600030F", 1, "", 0},
      {"EnterTestMode", D::kClock, [](int32_t h, Out&) { return EnterTestMode(h, 0x30, 0x100); }, 0, "", 0, "", 0},
      {"WatchDogTest", D::kClock, [](int32_t h, Out&) { return WatchDogTest(h); }, 0, "C00", 1, "", 0},
      {"ResetClock", D::kClock, [](int32_t h, Out&) { return ResetClock(h, 8, 77); }, 0, "", 0, "", 0},
      // ---- card reader and SIM over a link ----
      {"SimRequest", D::kSimReader, [](int32_t h, Out& o) { return deviceapi::reader::SimRequest(h, o.text); }, 0, "8005400A000000800590B0050000", 1, "", 0},
      {"SimRequestSN", D::kSimReader, [](int32_t h, Out& o) { return deviceapi::reader::SimRequestSN(h, o.bytes); }, 0, "8005400A000000", 1, "", 0},
      {"SimAuthentication", D::kSimReader, [](int32_t h, Out&) { return deviceapi::reader::SimAuthentication(h, 1, 0x60, 4, "FFFFFFFFFFFF"); }, 0, "800B4008016004FFFFFFFFFFFF", 1, "", 0},
      {"SimGetBlockData", D::kSimReader, [](int32_t h, Out& o) { return deviceapi::reader::SimGetBlockData(h, 1, o.text); }, 0, "80054002010100", 1, "", 0},
      {"SimSetBlockData", D::kSimReader, [](int32_t h, Out&) { return deviceapi::reader::SimSetBlockData(h, 1, "00112233445566778899AABBCCDDEEFF"); }, 0, "8015400202011000112233445566778899AABBCCDDEEFF", 1, "", 0},
      {"SimGetAccount", D::kSimReader, [](int32_t h, Out& o) { return deviceapi::reader::SimGetAccount(h, 2, "FFFFFFFFFFFF", o.text, o.text2, &o.when, &o.v[0], o.text3); }, 0, "800B4008020106FFFFFFFFFFFF80054002010000800540020101008005400201020080054004000000", 1, "", 0},
      {"SimSetAccount", D::kSimReader, [](int32_t h, Out&) { return deviceapi::reader::SimSetAccount(h, 2, "FFFFFFFFFFFF", "NAME", "1234", 12.5, 3, "AB"); }, 0, "800B4008020106FFFFFFFFFFFF800540020100008005400201020080154002020210D2048000000000004E414D452020202080054002010100801540020201100000FFFF0300AB0000000000000000F98015400202001000000000FFFFFFFF0000000000FF00FF80094002030004E2040000800C4002060007..............80054004000000", 1, "", 0},
      {"SimClearAccount", D::kSimReader, [](int32_t h, Out&) { return deviceapi::reader::SimClearAccount(h, 2, "FFFFFFFFFFFF"); }, 0, "800B4008020106FFFFFFFFFFFF801540020201100000000000000000000000000000000080154002020210000000000000000000000000000000008015400202001000000000FFFFFFFF0000000000FF00FF80054004000000", 1, "", 0},
      {"SimIncrement", D::kSimReader, [](int32_t h, Out&) { return deviceapi::reader::SimIncrement(h, 1, 5.0); }, 0, "80094002030104F4010000", 0, "", 0},
      {"SimDecrement", D::kSimReader, [](int32_t h, Out&) { return deviceapi::reader::SimDecrement(h, 1, 5.0); }, 0, "80094002040104F4010000", 0, "", 0},
      {"SimTransfer", D::kSimReader, [](int32_t h, Out&) { return deviceapi::reader::SimTransfer(h, 1); }, 0, "800C4002060107..............", 0, "", 0},
      {"SimSetCardAB", D::kSimReader, [](int32_t h, Out&) { return deviceapi::reader::SimSetCardAB(h, 2, "A0A1A2A3A4A5", "FFFFFFFFFFFF"); }, 0, "800B4008020106FFFFFFFFFFFF8005400201030080154002020310A0A1A2A3A4A5FF078069A0A1A2A3A4A5", 1, "", 0},
      {"SendComUsbCmd", D::kSimReader, [](int32_t h, Out& o) { return deviceapi::reader::SendComUsbCmd(h, &kUsbCommand, o.text, 0x100B3, 0); }, 0, "0102", 0, "", 0},
      {"SDReadAllRecord", D::kClock, [](int32_t h, Out&) { return SDReadAllRecord(h, nullptr, KeepRecords, OnStart); }, -1, "CA9", 0, "", -1},
      {"SendComCmd", D::kClock, [](int32_t h, Out& o) { o.v[0] = 256; return SendComCmd(h, kBlock16, 4, o.bytes, &o.v[0], 5); }, 0, "", 0, "", 0},
      // ---- consumption server ----
      {"QVDClearAllRecord", D::kServer, [](int32_t h, Out&) { return QVDClearAllRecord(h); }, -1, "CE30", 0, "", -1},
      {"QVDDelManyRecord", D::kServer, [](int32_t h, Out&) { return QVDDelManyRecord(h, 3); }, -1, "CE3203", 0, "", -1},
      {"QVDReadManyRecord", D::kServer, [](int32_t h, Out& o) { return QVDReadManyRecord(h, 3, &o.v[0], o.text); }, -1, "CE3103", 0, "", -1},
      {"QVDReadPageCount", D::kServer, [](int32_t h, Out& o) { return QVDReadPageCount(h, &o.v[0]); }, -1, "CE35", 0, "", -1},
      {"QVDReadPageRecord", D::kServer, [](int32_t h, Out& o) { return QVDReadPageRecord(h, 1, &o.v[0], o.text); }, -1, "CE340001", 0, "", -1},
      {"QVDReadRecordCount", D::kServer, [](int32_t h, Out& o) { return QVDReadRecordCount(h, &o.v[0]); }, -1, "CE33", 0, "", -1},
      {"QVDVerifyRecord", D::kServer, [](int32_t h, Out&) { return QVDVerifyRecord(h, "0102030400"); }, 0, "", 0, "", 0},
      {"QVDAddWhiteCard", D::kServer, [](int32_t h, Out&) { return QVDAddWhiteCard(h, "0012345678", "0012", 7, 200, 1234567); }, -1, "CE410012345678071234567200000C", 0, "", -1},
      {"QVDEditWhiteCard", D::kServer, [](int32_t h, Out&) { return QVDEditWhiteCard(h, "0012345678", "0012", 7, 200, 1234567, 1); }, -1, "CE420012345678071234567200800C", 0, "", -1},
      {"QVDDelWhiteCard", D::kServer, [](int32_t h, Out&) { return QVDDelWhiteCard(h, "0000012345"); }, -1, "CE430000012345", 4, "", -1},
      {"QVDClearWhiteCard", D::kServer, [](int32_t h, Out&) { return QVDClearWhiteCard(h); }, -1, "CE40", 0, "", -1},
      {"QVDReadWhiteCard", D::kServer, [](int32_t h, Out& o) { return QVDReadWhiteCard(h, "0000012345", o.text, &o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4]); }, -1, "CE440000012345", 4, "", -1},
      {"QVDReadWhiteCardCount", D::kServer, [](int32_t h, Out& o) { return QVDReadWhiteCardCount(h, &o.v[0]); }, -1, "CE45", 0, "", -1},
      {"QVDCardLockStatu", D::kServer, [](int32_t h, Out&) { return QVDCardLockStatu(h, "01"); }, -1, "CE4701", 0, "", -1},
      {"QVDCallServer", D::kServer, [](int32_t h, Out&) { return QVDCallServer(h, 1); }, -1, "CALL01", 0, "", -1},
      {"QVDInitServer", D::kServer, [](int32_t h, Out&) { return QVDInitServer(h); }, -1, "CE20", 0, "", -1},
      {"QVDGetServerVersion", D::kServer, [](int32_t h, Out& o) { return QVDGetServerVersion(h, o.text); }, -1, "CE24", 0, "", -1},
      {"QVDSetServerID", D::kServer, [](int32_t h, Out&) { return QVDSetServerID(h, 0x102, 0x203); }, -1, "CE230203", 0, "", -1},
      {"QVDReadServerDateTime", D::kServer, [](int32_t h, Out& o) { return QVDReadServerDateTime(h, o.text); }, -1, "CD", 0, "", -1},
      {"QVDSetServerDateTime", D::kServer, [](int32_t h, Out&) { return QVDSetServerDateTime(h, "20240229133007"); }, -1, "CD20240229133007", 0, "", -1},
      {"QVDReadServerCardLength", D::kServer, [](int32_t h, Out& o) { return QVDReadServerCardLength(h, &o.v[0]); }, -1, "CL00", 0, "", -1},
      {"QVDSetServerCardLength", D::kServer, [](int32_t h, Out&) { return QVDSetServerCardLength(h, 8); }, -1, "CL08", 0, "", -1},
      {"QVDReadServerPriceNo", D::kServer, [](int32_t h, Out& o) { return QVDReadServerPriceNo(h, 2, &o.v[0]); }, -1, "CE22002", 0, "", -1},
      {"QVDSetServerPriceNo", D::kServer, [](int32_t h, Out&) { return QVDSetServerPriceNo(h, 2, 350); }, -1, "CE2210200350", 0, "", -1},
      {"QVDServerMoneyUnit", D::kServer, [](int32_t h, Out& o) { return QVDServerMoneyUnit(h, 0, o.text); }, -1, "CE260", 0, "", -1},
      {"QVDInitClientMoneyUnit", D::kServer, [](int32_t h, Out& o) { return QVDInitClientMoneyUnit(h, "0102", o.text); }, -1, "CE28", 0, "", -1},
      {"QVDReadOffLineAlarm", D::kServer, [](int32_t h, Out& o) { return QVDReadOffLineAlarm(h, o.text); }, -1, "CE270", 0, "", -1},
      {"QVDSetOffLineAlarm", D::kServer, [](int32_t h, Out&) { return QVDSetOffLineAlarm(h, "05"); }, -1, "CE2715", 0, "", -1},
      {"QVDSetManagerCard", D::kServer, [](int32_t h, Out&) { return QVDSetManagerCard(h, "0000012345"); }, 0, "CO0000012345", 1, "", 0},
      {"QVDSetManagerPassword", D::kServer, [](int32_t h, Out&) { return QVDSetManagerPassword(h, "123456"); }, 0, "CE251234", 1, "", 0},
      {"QVDReadClientParamter", D::kServer, [](int32_t h, Out& o) { return QVDReadClientParamter(h, 1, o.text, &o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4]); }, -1, "CE210001", 4, "", -1},
      {"QVDSetClientParamter", D::kServer, [](int32_t h, Out&) { return QVDSetClientParamter(h, 1, "CLIENT-ONE-CLIENT-ONE-CLIENT-ONE-CLIENT1", 12, 3, 100, 200, 300); }, -1, "CE21100112CLIENT-ONE-CLIENT-ONE-CLIENT-ONE-CLIENT10010000200300300", 0, "", -1},
      {"QVDRealReadRecord", D::kServer, [](int32_t h, Out& o) { return QVDRealReadRecord(h, 0x101, &o.real); }, 0, "", 1, "", 0},
      {"QVDRealReadStringRecord", D::kServer, [](int32_t h, Out& o) { return QVDRealReadStringRecord(h, 1, o.text); }, 0, "", 1, "", 0},
      {"QVDRealFeedback", D::kServer, [](int32_t h, Out&) { return QVDRealFeedback(h, 0, 150, 1, 9); }, 0, "", 1, "", 0},
      {"QVDRealFeedbackExt", D::kServer, [](int32_t h, Out&) { return QVDRealFeedbackExt(h, 0, 150, 20, 1, 9); }, 0, "", 1, "", 0},
  };
}

TEST_F(RoutedExports, UnknownHandleOldDeviceAndCurrentDevice) {
  const int32_t clock = OpenCommPort(kLineCom, 9600);
  ASSERT_NE(clock, 0);
  ASSERT_EQ(CallClock(clock, 1), 1);
  const int32_t server = OpenCommPort(kServerCom, 9600);
  ASSERT_NE(server, 0);
  const int32_t sim = OpenCommPort(kSimCom, 9600);
  ASSERT_NE(sim, 0);
  const int32_t current = OpenDevice(0);
  ASSERT_NE(current, 0);
  ASSERT_EQ(CallClock(current, 1), 1);
  // QV_DISCOVER_ROWS=1 prints what each row heard and answered instead of checking it (for a new row).
  const bool discover = std::getenv("QV_DISCOVER_ROWS") != nullptr;
  std::ostringstream found;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    Out out;
    // unknown handle
    size_t before = Traffic();
    EXPECT_EQ(row.call(kUnknownHandle, out), row.unknown);
    EXPECT_EQ(Traffic(), before);
    // old-protocol device
    MarkOld();
    const int32_t old_handle = row.device == OldDevice::kClock ? clock : row.device == OldDevice::kServer ? server : sim;
    Out old_out;
    const int64_t old_result = row.call(old_handle, old_out);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string old_heard = OldHeard(row.device);
    // current-protocol device
    CurrentHeard();
    const size_t line_before = line_.commands().size();
    Out current_out;
    const int64_t current_result = row.call(current, current_out);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string current_heard = CurrentHeard();
    EXPECT_EQ(line_.commands().size(), line_before) << "the old line hears nothing of a current device";
    if (discover) {
      found << row.name << " | old {" << old_heard << "} " << old_result << " | current {" << current_heard << "} "
            << current_result << "\n";
      continue;
    }
    EXPECT_TRUE(Matches(old_heard, row.old_heard)) << old_heard << "\n" << row.old_heard;
    EXPECT_EQ(old_result, row.old_result);
    EXPECT_EQ(current_heard, row.current_heard);
    EXPECT_EQ(current_result, row.current_result);
  }
  if (discover) std::cout << found.str();
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// ---- consumption server ----------------------------------------------------------------------

TEST_F(RoutedExports, RealReadRecordPausesBeforeItsPoll) {
  const int32_t h = OpenCommPort(kServerCom, 9600);
  ASSERT_NE(h, 0);
  const size_t before = server_carrier_->arrivals().size();
  const auto start = std::chrono::system_clock::now();
  QvdRealRecord record{};
  record.Size = sizeof record;
  QVDRealReadRecord(h, 1, &record);
  const auto arrivals = server_carrier_->arrivals();
  ASSERT_GT(arrivals.size(), before);
  EXPECT_GE(arrivals[before] - start, std::chrono::milliseconds(200));
  EXPECT_GE(server_.polls(), 1u);
}

TEST_F(RoutedExports, OpeningAServerPortSetsItsLineWithoutTakingTheDefault) {
  EXPECT_EQ(QVDOpenCommPortEx(98, 9600, 7, 2, 2), 0) << "a port that does not open";
  EXPECT_EQ(deviceapi::Controllers().size(), 0u);

  const int32_t line = OpenCommPort(kLineCom, 9600);
  const int32_t h = QVDOpenCommPortEx(kServerCom, 19200, 7, 2, 2);
  ASSERT_NE(h, 0);
  EXPECT_EQ(deviceapi::Controllers().default_handle(), line) << "the default link stays";
  platform::LineSettings s;
  ASSERT_TRUE(platform::GetLineSettings(h, s));
  EXPECT_EQ(s.baud_rate, 19200);
  EXPECT_EQ(s.byte_size, 7);
  EXPECT_EQ(s.parity, 2);
  EXPECT_EQ(s.stop_bits, 2);
  EXPECT_EQ(QVDCloseCommPort(h), 1);
  EXPECT_EQ(QVDCloseCommPort(h), 0);
  EXPECT_EQ(QVDSelectCommStyle(0), 1);
  QVDSetTimeParam(1, 2, 3, 4);
}

TEST_F(RoutedExports, ServerRefusalsForUnknownHandles) {
  EXPECT_EQ(QVDVerifyRecord(kUnknownHandle, "0102030400"), 0);
  EXPECT_EQ(QVDAddWhiteCard(kUnknownHandle, "0012345678", "0012", 7, 200, 1), -1);
  const int32_t h = OpenCommPort(kServerCom, 9600);
  EXPECT_EQ(QVDVerifyRecord(h, "01020304" "04"), 1) << "a record text whose check pair holds";
  EXPECT_EQ(QVDVerifyRecord(h, "0102030405"), 0);
}

// ---- card reader -----------------------------------------------------------------------------

TEST_F(RoutedExports, SimMembersOnACurrentDeviceSendNothing) {
  const int32_t h = OpenDevice(0);
  ASSERT_EQ(CallClock(h, 1), 1);
  const size_t before = Traffic();
  char id[64] = {};
  EXPECT_EQ(deviceapi::reader::SimRequest(h, id), 0);
  EXPECT_EQ(SDReadAllRecord(kUnknownHandle, nullptr, KeepRecords, OnStart), -1);
  EXPECT_EQ(Traffic(), before);
  // An amount the driver cannot carry in whole units is refused before any traffic.
  const int32_t sim = OpenCommPort(kSimCom, 9600);
  EXPECT_EQ(deviceapi::reader::SimIncrement(sim, 1, 2.5), 0);
  EXPECT_EQ(deviceapi::reader::SimDecrement(sim, 1, 1e12), 0);
  EXPECT_EQ(Traffic(), before);
}

TEST(ReaderNames, AnswerZero) {
  EXPECT_EQ(MFOpenReader(1, 2, 3, 4, 5), 0);
  EXPECT_EQ(MFCloseReader(1), 0);
  EXPECT_EQ(MFSetReaderKey(1, 2, 3), 0);
  EXPECT_EQ(MFSeekCard(1, 2, 3, 4), 0);
  EXPECT_EQ(MFCloseCard(1, 2), 0);
  EXPECT_EQ(MFICAuthentication(1, 2, 3, 4, 5), 0);
  EXPECT_EQ(MFICReadBlock(1, 2, 3, 4), 0);
  EXPECT_EQ(MFICWriteBlock(1, 2, 3, 4), 0);
  EXPECT_EQ(MFICIncrement(1, 2, 3), 0);
  EXPECT_EQ(MFICDecrement(1, 2, 3), 0);
  EXPECT_EQ(MFICDuplicate(1, 2, 3), 0);
  EXPECT_EQ(CMGetReaderVer(1, 2, 3), 0);
  EXPECT_EQ(CMGetSimCardConnectState(1, 2), 0);
  EXPECT_EQ(CMSeekSimCard(1, 2, 3), 0);
  EXPECT_EQ(CMDisConnectSimCard(1), 0);
  EXPECT_EQ(CMGetChallenge(1, 2, 3), 0);
  EXPECT_EQ(CMSelectOneCardApp(1, 2), 0);
  EXPECT_EQ(CMGetSubAppState(1, 2, 3), 0);
  EXPECT_EQ(CMGetBalance(1, 2, 3, 4, 5), 0);
  EXPECT_EQ(CMAPDU(1, 2, 3, 4, 5, 6), 0);
  EXPECT_EQ(CTGetReaderAID(1, 2, 3), 0);
  EXPECT_EQ(CTSetReaderAID(1, 2, 3), 0);
  EXPECT_EQ(CTReaderControl(1, 2, 3, 4, 5, 6), 0);
}

// Every export of these families is a row of the table above or has its own test here or in
// first_gen_clock_test.cpp (fixed answers, the exports without a handle, the clock id, the
// server's link) or reader_passthrough_test.cpp (the card-reader library's functions).
TEST(RoutedExportRows, CoverEveryExportOfTheirFamilies) {
  std::set<std::string> covered;
  for (const Row& row : Rows()) EXPECT_TRUE(covered.insert(row.name).second) << "twice: " << row.name;
  for (const char* name :
       {"GetDLLVersion", "GetEndChar", "GetSystemLangID", "GetRecentErrCode", "GetPortTimeOut", "SetPortTimeOut",
        "SetEndChar", "GetCmdVerify", "SetCmdVerify", "SetCardStyle", "GetCardStyle", "ClockVerOrd", "DataToRecord",
        "ClearSocketBuff", "BIG5TGB", "GBTBIG5", "GetAutoTranslateCardNo", "SetAutoTranslateCardNo", "SetClockIDLen",
        "SetClockID", "GetClockID", "QVDOpenCommPortEx", "QVDCloseCommPort", "QVDSelectCommStyle", "QVDSetTimeParam",
        "OpenUSBDevice", "CloseUSBDevice", "GetUSBDevInfoList", "SendUsbNewCmd", "USBGetVersion", "USBGetSerialNo",
        "USBGetBlockData", "USBSetBlockData", "USBGetAccount", "USBSetAccount", "USBClearAccount", "USBSetCardPWD",
        "USBSetDevicePWD", "USBSetDevicePWDType", "USBSetPWDSECTOR", "USBBlockCopyICCard", "USBChargeICCard",
        "USBUnChargeICCard", "CheckCRC16"})
    covered.insert(name);
  std::ifstream list(QV_EXPORT_LIST);
  ASSERT_TRUE(list.good());
  std::string line;
  bool in_family = false;
  size_t names = 0;
  while (std::getline(list, line)) {
    if (line.rfind("#", 0) == 0) {
      in_family = line == "# First-generation clock and device exports" || line == "# Card reader, SIM and USB" ||
                  line == "# Consumption server";
      continue;
    }
    if (!in_family || line.empty()) continue;
    ++names;
    const bool stub = line.rfind("MF", 0) == 0 || line.rfind("CM", 0) == 0 || line.rfind("CT", 0) == 0;
    EXPECT_TRUE(stub || covered.count(line)) << "no row: " << line;
  }
  EXPECT_EQ(names, 86u + 57u + 40u);
}

}  // namespace
}  // namespace qv::testing
