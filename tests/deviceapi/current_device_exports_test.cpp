// The current-device family: every member without a current controller (its stated failure, no
// device touched) and on a current controller over UDP loopback (the commands the simulated
// device hears), then the connection members and the members with conversions of their own.
#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/handle_hex_text.h"
#include "common/result_codes.h"
#include "device_api_fixture.h"
#include "library_state.h"
#include "sim/aeproto/identity.h"
#include "sim/udp_lan.h"
#include "upgrade_fixture.h"

namespace qv::testing {
namespace {

// Caller variables and buffers of one member call.
struct Out {
  // All fields start zeroed, so a call that passes one as input without setting it first, as
  // NewSetTimeGroup does with bytes, hands over zeros and not chance values.
  int32_t v[8] = {};
  int64_t serial = 0;
  double number = 0;
  char text[1024] = {};
  char text2[1024] = {};
  char text3[1024] = {};
  // Members receive these as plain byte pointers, though some of them stand for records; the
  // alignment suits a record whose fields are up to eight bytes wide.
  alignas(8) uint8_t bytes[2048] = {};
  alignas(8) uint8_t bytes2[1024] = {};
  // Members that return memory of their own store its address here or in texts. The caller owns
  // that memory, and the destructor gives it back.
  uint8_t* block = nullptr;
  char* texts[4] = {};
  QvConnectParams link = {};
  QvRealTimeQuery query = {};
  TDeviceRecord record = {};
  TDeviceRecordBlock records = {};
  TNameListEntry entries[QV_NAME_LIST_ENTRIES_PER_BLOCK] = {};
  // Pointers that no member filled are still null, which free ignores. A copied Out would free the
  // same blocks twice, so the tests create one per call and pass it by reference.
  ~Out() {
    std::free(block);
    for (char* t : texts) std::free(t);
  }
};

// The current controller belongs to the library and not to a test, so it would carry over from one
// test to the next within the process. Clearing it on both sides lets each test start without one
// and choose its own with ConnectDevice.
class CurrentDeviceExports : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    deviceapi::Library().set_current_controller(nullptr);
  }
  // The order is the reverse of SetUp: the library lets go of its current controller while the
  // base fixture is still in place, and the base is taken down after that.
  void TearDown() override {
    deviceapi::Library().set_current_controller(nullptr);
    DeviceApiTest::TearDown();
  }

  // The network link record of simulated device `i` with `clock_id`.
  QvConnectParams Record(size_t i, int32_t clock_id) const {
    // Zeroed first, so the COM port and the rest of the address array hold nothing left over.
    // Records for the same device differ in clockId alone, which the reconnect tests rely on.
    QvConnectParams p{};
    p.clockId = clock_id;
    std::strcpy(p.address, "127.0.0.1");
    p.netPort = port(i);
    p.linkKind = QV_LINK_NETWORK;
    return p;
  }
  // The device behind Record(0, ...). Tests use it to look at raw requests or to change its state,
  // while HeardRequests gives the same traffic as text.
  sim::ae::Device& device() { return devices_[0]; }
};

using Call = std::function<int32_t(Out&)>;

// One member: what it answers without a current controller, and the commands the current
// device hears from it.
struct Member {
  // Goes into the trace of both passes, since a failure inside the shared loop would not otherwise
  // tell which member it belongs to.
  const char* name;
  // Takes the caller's variables by reference, so members with very different parameter lists fit
  // one signature and one loop.
  Call call;
  // Command codes as four hexadecimal digits in the order they are sent. An empty list is a claim
  // of its own: the member must send nothing even with a link open.
  std::vector<std::string> heard;
  // Most rows rely on this default. Five state another value: CheckDeviceType and the two
  // DeviceMask members answer -1, GetDevHandle and CloseDevice give 0.
  int32_t without = kBadParameter;
};

// Adapts an export without a result to Call. The 0 is made up here, which is why the row of
// CloseDevice expects 0 without a controller instead of kBadParameter.
int32_t Void(void (*f)()) {
  f();
  return 0;
}

// A name-list format of a card number and an employee number.
const char kCardFormat[] = "\x83\x91";

// The rows run from top to bottom on a single link, so their order matters: CloseDevice ends that
// link and has to remain last. A new member belongs above it, with its commands in sending order.
std::vector<Member> Members() {
  // A row with several codes shows a member built from several exchanges. NewSetDeviceWorkMode
  // expects 0103 and then 0183, because it reads the whole set of modes before it writes the set
  // back with one changed. NewReadLastCard expects 0442, 0402, 0441, 0442: the record total, the
  // return format, the record itself, and the total once more.
  return {
      // connection helpers that act on the current controller
      {"CheckDeviceType", [](Out& o) { QvConnectParams p{}; p.clockId = 1; return CheckDeviceType(p, o.bytes); }, {}, -1},
      {"NewGetDeviceType", [](Out& o) { return NewGetDeviceType(o.bytes); }, {}},
      {"GetDeviceCP", [](Out& o) { return GetDeviceCP(&o.link); }, {}},
      {"GetDevHandle", [](Out&) { return GetDevHandle() > 0 ? 1 : 0; }, {}, 0},
      // device type, edition, language, card length
      {"PrivateReadDeviceTypeAndEdition", [](Out& o) { return PrivateReadDeviceTypeAndEdition(o.text, o.text2, o.bytes); }, {"8003"}},
      {"PrivateSetDeviceTypeAndEdition", [](Out&) { return PrivateSetDeviceTypeAndEdition("123ct", "01020304", ""); }, {"8083"}},
      {"SetDeviceLanguage", [](Out&) { return SetDeviceLanguage(1); }, {}},
      {"ReadDeviceLanguage", [](Out&) { return ReadDeviceLanguage(0); }, {}},
      {"ReadDeviceCardLength", [](Out& o) { return ReadDeviceCardLength(&o.v[0]); }, {}},
      {"SetDeviceCardLength", [](Out&) { return SetDeviceCardLength(8); }, {}},
      // Inside*
      {"InsideNewReadCOMInfo", [](Out& o) { return InsideNewReadCOMInfo(0, &o.v[0]); }, {"8006"}},
      {"InsideNewSetCOMInfo", [](Out&) { return InsideNewSetCOMInfo(1, 4); }, {"8087"}},
      {"InsideNewReadCommBaudRate", [](Out& o) { return InsideNewReadCommBaudRate(1, &o.v[0]); }, {"0002"}},
      {"InsideNewSetCommBaudRate", [](Out&) { return InsideNewSetCommBaudRate(1, 19200); }, {"0082"}},
      {"InsideNewReadCOMOuterModule", [](Out& o) { return InsideNewReadCOMOuterModule(2, &o.v[0]); }, {"8006"}},
      {"InsideNewSetCOMOuterModule", [](Out&) { return InsideNewSetCOMOuterModule(1, 2); }, {"8086"}},
      {"InsideNewReadDeviceSerial", [](Out& o) { return InsideNewReadDeviceSerial(&o.v[0], &o.serial); }, {"8001"}},
      {"InsideNewReadDeviceTypeEx",
       [](Out& o) { return InsideNewReadDeviceTypeEx(o.text, &o.number, o.text2, &o.v[0], &o.v[1], &o.v[2]); }, {"8003"}},
      {"InsideNewSetDeviceTypeEx", [](Out&) { return InsideNewSetDeviceTypeEx("123CT", "x"); }, {"8083"}},
      {"InsideNewSetDeviceTypeString", [](Out&) { return InsideNewSetDeviceTypeString(0); }, {}},
      {"InsideNewReadLanIP",
       [](Out& o) { return InsideNewReadLanIP(o.bytes, o.bytes + 4, o.bytes + 8, &o.v[0], &o.v[1], o.bytes + 12, o.bytes + 16); },
       {"0003"}},
      {"InsideNewSetLanIP", [](Out&) { return InsideNewSetLanIP(1, "127.0.0.9"); }, {"0083"}},
      {"InsideNewReadLcdTypeAndMode", [](Out& o) { return InsideNewReadLcdTypeAndMode(&o.v[0]); }, {"8005"}},
      {"InsideNewSetLcdTypeAndMode", [](Out& o) { o.v[0] = 2; return InsideNewSetLcdTypeAndMode(&o.v[0]); }, {"8085"}},
      {"InsideNewSetDeviceAddress", [](Out&) { return InsideNewSetDeviceAddress(1); }, {"0081"}},
      // Private*
      {"PrivateAutoUpgrade", [](Out& o) { return PrivateAutoUpgrade(&o.texts[0], &o.block); }, {}},
      {"PrivateDeviceFunction", [](Out& o) { return PrivateDeviceFunction(2, &o.v[0], &o.block, 0); }, {"80C2"}},
      {"PrivateFlushCard", [](Out& o) { return PrivateFlushCard(5, o.bytes, 3); }, {"80C1"}},
      {"PrivateNormalWork", [](Out&) { return PrivateNormalWork(); }, {"81C2"}},
      {"PrivateReadDeviceSerial", [](Out& o) { return PrivateReadDeviceSerial(&o.v[0], &o.serial); }, {"8001"}},
      {"PrivateSetDeviceSerial", [](Out&) { return PrivateSetDeviceSerial(1, 2024051700001234); }, {"8081"}},
      {"PrivateReadLanIPAndMac",
       [](Out& o) { return PrivateReadLanIPAndMac(&o.texts[0], &o.texts[1], &o.texts[2], &o.v[0], &o.v[1], &o.v[2], &o.texts[3]); },
       {"8002"}},
      {"PrivateSetLanIPAndMac", [](Out&) { return PrivateSetLanIPAndMac(1, 2, 3, 4, 5, 6, 7); }, {}},
      {"PrivateReadSystemInfo", [](Out& o) { return PrivateReadSystemInfo(&o.v[0]); }, {"8041"}},
      {"PrivateTestFlushCard", [](Out&) { return PrivateTestFlushCard("1234", "a", "b"); }, {"80C1"}},
      {"PrivateUpgrade", [](Out& o) { return PrivateUpgrade(&o.v[0]); }, {"8142"}},
      {"PrivateWatchDog", [](Out&) { return PrivateWatchDog(1); }, {"8142"}},
      {"PrivateWriteMemory", [](Out& o) { return PrivateWriteMemory(1, 0x10, 0, 2, o.bytes); }, {"8084"}},
      {"PrivateWriteUpgrade", [](Out& o) { return PrivateWriteUpgrade(0x100, 0x400, o.bytes); }, {"8143"}},
      // clock, work modes, interface, display settings
      {"NewGetClockModel", [](Out& o) { return NewGetClockModel(&o.v[0], &o.number, &o.v[1], o.text); }, {"8003"}},
      {"NewInitDeviceSetting", [](Out&) { return NewInitDeviceSetting(4); }, {"01C1"}},
      {"NewFixedUserParam", [](Out&) { return NewFixedUserParam(5); }, {"01C2"}},
      {"NewControlDevice", [](Out&) { return NewControlDevice(3); }, {"0A40"}},
      {"NewReadAllDeviceWorkMode",
       [](Out& o) { return NewReadAllDeviceWorkMode(&o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4], &o.v[5], &o.v[6], &o.v[7]); },
       {"0103"}},
      {"NewSetAllDeviceWorkMode", [](Out&) { return NewSetAllDeviceWorkMode(1, 0, 0, 0, 0, 0, 0, 0); }, {"0183"}},
      {"NewReadDeviceWorkMode", [](Out& o) { return NewReadDeviceWorkMode(&o.v[0]); }, {"0103"}},
      {"NewSetDeviceWorkMode", [](Out&) { return NewSetDeviceWorkMode(1); }, {"0103", "0183"}},
      {"NewReadDeviceRecordSaveMode", [](Out& o) { return NewReadDeviceRecordSaveMode(&o.v[0]); }, {"0103"}},
      {"NewSetDeviceRecordSaveMode", [](Out&) { return NewSetDeviceRecordSaveMode(0); }, {"0103", "0183"}},
      {"NewReadDeviceExtraInterMode", [](Out& o) { return NewReadDeviceExtraInterMode(&o.v[0]); }, {"0103"}},
      {"NewSetDeviceExtraInterMode", [](Out&) { return NewSetDeviceExtraInterMode(0); }, {"0103", "0183"}},
      {"NewReadDeviceRingControlMode", [](Out& o) { return NewReadDeviceRingControlMode(&o.v[0]); }, {"0103"}},
      {"NewSetDeviceRingControlMode", [](Out&) { return NewSetDeviceRingControlMode(0); }, {"0103", "0183"}},
      {"NewReadAttendMachineMode", [](Out& o) { return NewReadAttendMachineMode(&o.v[0]); }, {"0103"}},
      {"NewSetAttendMachineMode", [](Out&) { return NewSetAttendMachineMode(0); }, {"0103", "0183"}},
      {"NewReadDoorMachineMode", [](Out& o) { return NewReadDoorMachineMode(&o.v[0]); }, {"0103"}},
      {"NewSetDoorMachineMode", [](Out&) { return NewSetDoorMachineMode(0); }, {"0103", "0183"}},
      {"NewReadConsumeMachineMode", [](Out& o) { return NewReadConsumeMachineMode(&o.v[0]); }, {"0103"}},
      {"NewSetConsumeMachineMode", [](Out&) { return NewSetConsumeMachineMode(0); }, {"0103", "0183"}},
      {"NewReadAutoCorrectTime", [](Out& o) { return NewReadAutoCorrectTime(&o.v[0], &o.v[1], &o.v[2]); }, {"0109"}},
      {"NewSetAutoCorrectTime", [](Out&) { return NewSetAutoCorrectTime(1, 2, 3); }, {"0189"}},
      {"NewReadCardTimeInterval", [](Out& o) { return NewReadCardTimeInterval(&o.v[0], &o.v[1]); }, {"0102"}},
      {"NewSetCardTimeInterval", [](Out&) { return NewSetCardTimeInterval(60, 1500); }, {"0182"}},
      {"NewReadDeviceWorkTime",
       [](Out& o) { return NewReadDeviceWorkTime(&o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4], &o.v[5]); }, {"0202"}},
      {"NewSetDeviceWorkTime", [](Out&) { return NewSetDeviceWorkTime(8, 0, 17, 30, 1, 2); }, {"0282"}},
      {"NewSetWholeTimeClock", [](Out&) { return NewSetWholeTimeClock(); }, {"0282"}},
      {"NewReadDeviceScheduling", [](Out& o) { return NewReadDeviceScheduling(&o.v[0], o.bytes); }, {"0201"}},
      {"NewSetDeviceScheduling", [](Out&) { return NewSetDeviceScheduling(1); }, {"0281"}},
      {"NewReadDeviceGroupSetup", [](Out& o) { return NewReadDeviceGroupSetup(o.text); }, {"0203"}},
      {"NewSetDeviceGroupSetup", [](Out&) { return NewSetDeviceGroupSetup(std::string(256, '0').c_str()); }, {"0283"}},
      {"NewReadDeviceCustomMask", [](Out& o) { return NewReadDeviceCustomMask(o.text); }, {"0041"}},
      {"NewSetDeviceCustomMask", [](Out&) { return NewSetDeviceCustomMask("Hall"); }, {"00C1"}},
      {"NewReadDeviceMask", [](Out&) { return NewReadDeviceMask(1, 2); }, {}, -1},
      {"NewSetDeviceMask", [](Out&) { return NewSetDeviceMask(1, 2); }, {}, -1},
      {"NewReadInterfaceParam", [](Out& o) { return NewReadInterfaceParam(&o.v[0], &o.v[1], &o.v[2]); }, {"0804"}},
      {"NewSetInterfaceParam", [](Out&) { return NewSetInterfaceParam(1, 2, 3); }, {"0884"}},
      {"NewReadBlockParam", [](Out& o) { return NewReadBlockParam(&o.v[0], &o.v[1], &o.v[2]); }, {"0601"}},
      {"NewSetBlockParam", [](Out& o) { o.v[0] = 1; return NewSetBlockParam(&o.v[0], &o.v[1], &o.v[2]); }, {"0681"}},
      {"NewReadRecordWarning", [](Out& o) { return NewReadRecordWarning(&o.v[0]); }, {"0403"}},
      {"NewSetRecordWarning", [](Out&) { return NewSetRecordWarning(90); }, {"0483"}},
      {"NewReadClockMark", [](Out& o) { return NewReadClockMark(&o.v[0], &o.block, &o.v[1]); }, {"0307"}},
      {"NewSetClockMark", [](Out&) { return NewSetClockMark(1, "AB"); }, {"0387"}},
      {"NewReadClockInResult", [](Out& o) { return NewReadClockInResult(&o.v[0], o.text); }, {"0306"}},
      {"NewSetClockInResult", [](Out&) { return NewSetClockInResult("Good"); }, {"0386"}},
      {"NewReadCardResultType", [](Out& o) { return NewReadCardResultType(&o.v[0], &o.v[1]); }, {"030B"}},
      {"NewSetCardResultType", [](Out&) { return NewSetCardResultType(1, 2); }, {"038B"}},
      {"NewSetCardResult", [](Out&) { return NewSetCardResult(1, "OK"); }, {"0386"}},
      {"NewReadCardFormatDirectory", [](Out& o) { return NewReadCardFormatDirectory(&o.v[0]); }, {"021D"}},
      {"NewSetCardFormatDirectory", [](Out&) { return NewSetCardFormatDirectory(4); }, {"029D"}},
      {"NewReadMFCardPasswordSelect", [](Out& o) { return NewReadMFCardPasswordSelect(&o.v[0]); }, {"0603"}},
      {"NewSetMFCardPassWordSelect", [](Out&) { return NewSetMFCardPassWordSelect(1); }, {"0683"}},
      {"NewWriteICCardPassWord", [](Out&) { return NewWriteICCardPassWord(1, "A1B2C3D4E5F6", "A1B2C3D4E5F6"); }, {"06C1"}},
      {"NewControlICCard", [](Out&) { return NewControlICCard(2, 0, 0); }, {"06C2"}},
      {"NewReadRemoteIP", [](Out& o) { return NewReadRemoteIP(o.text, &o.v[0], o.bytes, o.bytes + 8, &o.v[1]); }, {"0005"}},
      {"NewSetRemoteIP", [](Out&) { return NewSetRemoteIP("127.0.0.5", 9000, 1, nullptr, 0); }, {"0085"}},
      // display
      {"NewReadBlackLightDisplayType", [](Out& o) { return NewReadBlackLightDisplayType(&o.v[0]); }, {"030C"}},
      {"NewSetBlackLightDisplayType", [](Out&) { return NewSetBlackLightDisplayType(2); }, {"038C"}},
      {"NewReadDisplayBackLight", [](Out& o) { return NewReadDisplayBackLight(&o.v[0], o.bytes); }, {"0304"}},
      {"NewSetDisplayBackLight", [](Out& o) { return NewSetDisplayBackLight(1, o.bytes); }, {"0384"}},
      {"NewReadDisplayContrast", [](Out& o) { return NewReadDisplayContrast(&o.v[0]); }, {"0308"}},
      {"NewSetDisplayContrast", [](Out&) { return NewSetDisplayContrast(5); }, {"0308"}},
      {"NewSetDisplayScreen", [](Out&) { return NewSetDisplayScreen(1, "Hi", 2); }, {"03C1"}},
      {"NewSetDisplayScroll", [](Out&) { return NewSetDisplayScroll(1, "Go", 2); }, {"03C2"}},
      {"NewReadDisplaySetup", [](Out& o) { return NewReadDisplaySetup(2, o.bytes, &o.v[0]); }, {"0303"}},
      {"NewSetDisplaySetup", [](Out& o) { return NewSetDisplaySetup(2, o.bytes, 4); }, {"0383"}},
      {"NewReadDisplaySetupEx", [](Out& o) { return NewReadDisplaySetupEx(2, o.text); }, {"0303"}},
      {"NewSetDisplaySetupEx", [](Out&) { return NewSetDisplaySetupEx(2, ""); }, {"0383"}},
      {"NewReadDeviceLoginDisplayString", [](Out& o) { return NewReadDeviceLoginDisplayString(o.text, o.text2); }, {"0316"}},
      {"NewSetDeviceLoginDisplayString", [](Out&) { return NewSetDeviceLoginDisplayString("A", "B"); }, {"0396"}},
      {"NewReadDeviceLogoBmp", [](Out& o) { return NewReadDeviceLogoBmp(1, o.bytes, &o.v[0]); }, {"0302"}},
      {"NewSetDeviceLogoBmp", [](Out& o) { return NewSetDeviceLogoBmp(1, o.bytes, 4); }, {"0382"}},
      {"NewReadPowerONDislpyString", [](Out& o) { return NewReadPowerONDislpyString(o.text); }, {"0315"}},
      {"NewSetPowerONDislpyString", [](Out&) { return NewSetPowerONDislpyString("Hello"); }, {"0395"}},
      {"NewReadSchedulingDisplayString", [](Out& o) { return NewReadSchedulingDisplayString(&o.v[0], &o.v[1], o.text); }, {"0301"}},
      {"NewSetSchedulingDisplayString", [](Out&) { return NewSetSchedulingDisplayString(1, 0, "Shift"); }, {"0381"}},
      {"NewReadTimeDisplayString", [](Out& o) { o.v[0] = 1; return NewReadTimeDisplayString(&o.v[0], o.text); }, {"0305"}},
      {"NewSetTimeDisplayString", [](Out&) { return NewSetTimeDisplayString(1, "hh:nn"); }, {"0385"}},
      {"NewReadWordBmp", [](Out& o) { return NewReadWordBmp("\xB0\xA1", &o.block); }, {"0701"}},
      {"NewWriteWordBmp", [](Out& o) { return NewWriteWordBmp(reinterpret_cast<const uint8_t*>("\xB0\xA1"), o.bytes); }, {"0781"}},
      {"NewReadWordParam", [](Out& o) { return NewReadWordParam(o.bytes, &o.v[0], &o.v[1]); }, {"0702"}},
      {"NewWriteWordParam", [](Out&) { return NewWriteWordParam(1, 16); }, {"0782"}},
      {"NewWriteWordPage", [](Out& o) { return NewWriteWordPage(3, 1, o.bytes); }, {"07C1"}},
      {"NewDownLoadFontLibrary", [](Out&) { return NewDownLoadFontLibrary(1, "/nonexistent/font.bin", nullptr); }, {}},
      // door, time tables, bells, lamps, outputs
      {"NewReadDoorControlParam", [](Out& o) { return NewReadDoorControlParam(1, &o.v[0], &o.v[1], &o.v[2], &o.v[3]); }, {"0212"}},
      {"NewSetDoorControlParam", [](Out&) { return NewSetDoorControlParam(1, 2, 3, 4, 5); }, {"0292"}},
      {"NewReadDoorLinkageParam", [](Out& o) { return NewReadDoorLinkageParam(1, &o.v[0], &o.v[1], o.bytes); }, {"0215"}},
      {"NewSetDoorLinkageParam", [](Out& o) { return NewSetDoorLinkageParam(1, 2, 1, o.bytes); }, {"0295"}},
      {"NewReadDoorOpenKind", [](Out& o) { return NewReadDoorOpenKind(&o.v[0]); }, {"0210"}},
      {"NewSetDoorOpenKind", [](Out&) { return NewSetDoorOpenKind(2); }, {"0290"}},
      {"NewReadDoorReaderEnterType", [](Out& o) { return NewReadDoorReaderEnterType(2, &o.v[0]); }, {"021A"}},
      {"NewSetDoorReaderEnterType", [](Out&) { return NewSetDoorReaderEnterType(1, 1); }, {"029A"}},
      {"NewReadDoorTimeParam", [](Out& o) { return NewReadDoorTimeParam(1, &o.v[0]); }, {"0211"}},
      {"NewSetDoorTimeParam", [](Out&) { return NewSetDoorTimeParam(1, 5); }, {"0291"}},
      {"NewReadDoorPassword", [](Out& o) { return NewReadDoorPassword(2, &o.v[0], o.text); }, {"020F"}},
      {"NewSetDoorPassword", [](Out&) { return NewSetDoorPassword(2, 0, "123456"); }, {"028F"}},
      {"NewReadCardArrayOfOpenDoor", [](Out& o) { return NewReadCardArrayOfOpenDoor(1, &o.v[0], o.text); }, {"021C"}},
      {"NewSetCardArrayOfOpenDoor", [](Out& o) { return NewSetCardArrayOfOpenDoor(1, 2, o.text); }, {"029C"}},
      {"NewReadCardCountOfOpenDoor", [](Out& o) { return NewReadCardCountOfOpenDoor(&o.v[0]); }, {"021B"}},
      {"NewSetCardCountOfOpenDoor", [](Out&) { return NewSetCardCountOfOpenDoor(3); }, {"029B"}},
      {"NewRealControlDoor", [](Out&) { return NewRealControlDoor(1); }, {"02C2"}},
      {"NewRealReadDoorState", [](Out& o) { return NewRealReadDoorState(&o.v[0]); }, {"02C3"}},
      {"NewReadDayProperty", [](Out& o) { return NewReadDayProperty(&o.v[0], o.bytes); }, {"0106"}},
      {"NewSetDayProperty", [](Out& o) { return NewSetDayProperty(1, o.bytes); }, {"0186"}},
      {"NewReadWeekProperty", [](Out& o) { return NewReadWeekProperty(o.bytes); }, {"0105"}},
      {"NewSetWeekProperty", [](Out& o) { return NewSetWeekProperty(o.bytes); }, {"0185"}},
      {"NewReadTimeGroup", [](Out& o) { return NewReadTimeGroup(&o.v[0], o.bytes); }, {"0107"}},
      {"NewSetTimeGroup", [](Out& o) { return NewSetTimeGroup(1, o.bytes); }, {"0187"}},
      {"NewReadTimePeriods", [](Out& o) { return NewReadTimePeriods(&o.v[0], o.bytes); }, {"0108"}},
      {"NewSetTimePeriods", [](Out& o) { return NewSetTimePeriods(1, o.bytes); }, {"0188"}},
      {"ReadRingTime", [](Out& o) { return ReadRingTime(&o.v[0], o.bytes); }, {"0801"}},
      {"SetRingTime", [](Out& o) { return SetRingTime(1, o.bytes); }, {"0881"}},
      {"NewClearRing", [](Out&) { return NewClearRing(); }, {"0881"}},
      {"NewReadStateLampTime", [](Out& o) { return NewReadStateLampTime(&o.v[0], &o.v[1]); }, {"0802"}},
      {"NewSetStateLampTime", [](Out&) { return NewSetStateLampTime(5, 6); }, {"0882"}},
      {"ReadDoorParam", [](Out& o) { return ReadDoorParam(&o.v[0], &o.v[1]); }, {"0803"}},
      {"SetDoorParam", [](Out&) { return SetDoorParam(3, 4); }, {"0883"}},
      {"SetAlarm", [](Out&) { return SetAlarm(1); }, {"08C1"}},
      {"Setbuzz", [](Out&) { return Setbuzz(0); }, {"08C1"}},
      // card lists, name lists, manager cards
      {"NewSetAllowedCard", [](Out&) { return NewSetAllowedCard(kCardFormat, "1234567", "E1", "Li"); }, {"05C2"}},
      {"NewSetBlackCard", [](Out&) { return NewSetBlackCard(kCardFormat, "1234567", "E1", "Li"); }, {"05C2"}},
      {"NewSetAllowedCardEx", [](Out&) { return NewSetAllowedCardEx(kCardFormat, 1, "", "", "1234567", "E1", "Li"); }, {"05C2"}},
      {"NewSetBlackCardEx", [](Out&) { return NewSetBlackCardEx(kCardFormat, 1, "", "", "1234567", "E1", "Li"); }, {"05C2"}},
      {"NewSetDoorPassCard", [](Out&) { return NewSetDoorPassCard(kCardFormat, 1, "", "", "1234567", "E1", "Li"); }, {"05C2"}},
      {"NewDownLoadCardListOfCustom",
       [](Out&) { return NewDownLoadCardListOfCustom(kCardFormat, 1, 1, "", "", "1234567", "E1", "Li", "", "", "", ""); },
       {"05C2"}},
      {"NewDeleteAllowedCard", [](Out&) { return NewDeleteAllowedCard("1234567"); }, {"05C1"}},
      {"NewDeleteBlackCard", [](Out&) { return NewDeleteBlackCard("1234567"); }, {"05C1"}},
      {"NewDeleteDoorPassCard", [](Out&) { return NewDeleteDoorPassCard("1234567"); }, {"05C1"}},
      {"NewDeleteAllowCharge", [](Out&) { return NewDeleteAllowCharge("1234567"); }, {"05C1"}},
      {"NewDeleteAllCardByEmpID", [](Out&) { return NewDeleteAllCardByEmpID("E7"); }, {}},
      {"NewDeleteAllAllowedCard", [](Out&) { return NewDeleteAllAllowedCard(); }, {"05C1"}},
      {"NewDeleteAllBlackCard", [](Out&) { return NewDeleteAllBlackCard(); }, {"05C1"}},
      {"NewDeleteAllAllowCharge", [](Out&) { return NewDeleteAllAllowCharge(); }, {"05C1"}},
      {"NewDeleteAllCard", [](Out&) { return NewDeleteAllCard(); }, {"05C1"}},
      {"NewClearAllReadCard", [](Out&) { return NewClearAllReadCard(); }, {"04C1"}},
      {"NewDownLoadNameList",
       [](Out& o) { std::strcpy(o.entries[0].cardno, "1234567"); return NewDownLoadNameList(1, o.entries); }, {"05C4"}},
      {"NewReadDeviceListCard", [](Out& o) { o.v[0] = 1; return NewReadDeviceListCard(0, 0, &o.v[0], o.entries); }, {"0541"}},
      {"NewNameListDownLoad",
       [](Out&) {
         // Value-initialised, so the fields other than the card number are zero or null when the
         // item is passed; leaving them unset would hand the member stray pointers or numbers.
         TNameListItem item{};
         item.CardNo = "12345678";
         return NewNameListDownLoad(1, 5, 1, "\x84\xF1", &item, 0);
       },
       {"05C4"}},
      {"NewReadListCardSaveParam", [](Out& o) { return NewReadListCardSaveParam(&o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4]); }, {"0502"}},
      {"ReadListCardCount", [](Out& o) { return ReadListCardCount(&o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4]); }, {"0502"}},
      {"NewSetListCardMaxCount", [](Out& o) { o.v[0] = 3000; return NewSetListCardMaxCount(&o.v[0]); }, {"0582"}},
      {"NewSetManagerCard", [](Out&) { return NewSetManagerCard(1, 1, "1234567", ""); }, {"0184"}},
      {"NewSetManagerCardEx", [](Out&) { return NewSetManagerCardEx(1, 1, "0012D687", "123456"); }, {"0184"}},
      {"NewReadManagerCard", [](Out& o) { return NewReadManagerCard(1, &o.v[0], o.text); }, {"0104"}},
      {"NewReadManagerCardEx", [](Out& o) { return NewReadManagerCardEx(1, &o.v[0], o.bytes); }, {"0104"}},
      {"NewTestListCard", [](Out& o) { return NewTestListCard("1234567", &o.texts[0], &o.v[0], &o.block); }, {"05C3"}},
      // formats
      {"NewReadRecordReturnFormat", [](Out& o) { return NewReadRecordReturnFormat(&o.v[0], o.text); }, {"0402"}},
      {"NewSetRecordReturnFormat", [](Out&) { return NewSetRecordReturnFormat(15, "\x05\x70"); }, {"0482"}},
      {"NewReadRecordSaveFormat", [](Out& o) { return NewReadRecordSaveFormat(&o.v[0], o.text); }, {"0401"}},
      {"NewSetRecordSaveFormat", [](Out&) { return NewSetRecordSaveFormat("\x05\x70", 15); }, {"0481"}},
      {"NewReadListCardSaveFormat", [](Out& o) { return NewReadListCardSaveFormat(&o.v[0], o.text); }, {"0501"}},
      {"NewSetListCardSaveForamt", [](Out&) { return NewSetListCardSaveForamt("\x84", 4); }, {"0581"}},
      {"NewReadRecordStorageFormatEx", [](Out& o) { return NewReadRecordStorageFormatEx(&o.v[0], o.text); }, {"0401"}},
      {"NewReadRecordReturnFormatEx", [](Out& o) { return NewReadRecordReturnFormatEx(&o.v[0], o.text); }, {"0402"}},
      {"NewReadNameListFormatEx", [](Out& o) { return NewReadNameListFormatEx(&o.v[0], o.text); }, {"0501"}},
      {"NewSetRecordStorageFormatEx", [](Out&) { return NewSetRecordStorageFormatEx("05 70 00 "); }, {"0481"}},
      {"NewSetRecordReturnFormatEx", [](Out&) { return NewSetRecordReturnFormatEx("05 70 00 "); }, {"0482"}},
      {"NewSetNameListFormatEx", [](Out&) { return NewSetNameListFormatEx("84 00 "); }, {"0581"}},
      // records and real-time records
      {"NewReadClockRecordTotal", [](Out& o) { return NewReadClockRecordTotal(&o.v[0], &o.v[1]); }, {"0442"}},
      {"NewReadRecord", [](Out& o) { o.v[0] = 2; return NewReadRecord(1, &o.v[0], &o.v[1], &o.v[2], o.bytes); }, {"0441"}},
      {"NewBatchReadRecord", [](Out& o) { o.v[0] = 2; return NewBatchReadRecord("", &o.v[0], &o.records, 0); }, {"0441"}},
      {"NewBatchReadDelRecord", [](Out& o) { o.v[0] = 2; return NewBatchReadDelRecord("", 1, &o.v[0], &o.records); }, {"0441"}},
      {"NewReadRecordNotDel", [](Out& o) { o.v[0] = 2; return NewReadRecordNotDel("", 0, &o.v[0], &o.records); }, {"0441"}},
      {"NewDelRecord", [](Out&) { return NewDelRecord(2, 16); }, {"04C1"}},
      {"NewReadLastCard", [](Out& o) { return NewReadLastCard(&o.record); }, {"0442", "0402", "0441", "0442"}},
      {"NewRealReadRecord", [](Out& o) { return NewRealReadRecord(o.bytes2, o.bytes); }, {"060A", "0B01"}},
      {"NewRealFeedBack", [](Out&) { return NewRealFeedBack(0, "ok", "1234", 1, 2, 3); }, {"0B02"}},
      {"NewRealtimeBack", [](Out&) { return NewRealtimeBack("1234", 1, 2, 3, 4); }, {"0B02"}},
      {"NewRealtimeContranmitQry", [](Out& o) { return NewRealtimeContranmitQry(&o.query); }, {"0B01"}},
      {"NewReadRealTimeCardType", [](Out& o) { return NewReadRealTimeCardType(&o.v[0]); }, {"060A"}},
      {"NewSetRealTimeCardType", [](Out&) { return NewSetRealTimeCardType(1); }, {"068A"}},
      // consumption terminals
      {"NewConsumeMachineDeductMoney", [](Out& o) { return NewConsumeMachineDeductMoney(250, &o.v[0]); }, {"02C1"}},
      {"NewReadConsumeFixPrice", [](Out& o) { return NewReadConsumeFixPrice(&o.v[0]); }, {"0204"}},
      {"NewSetConsumeFixPrice", [](Out&) { return NewSetConsumeFixPrice(300); }, {"0284"}},
      {"NewReadPriceOfmenu", [](Out& o) { return NewReadPriceOfmenu(o.v); }, {"0205"}},
      {"NewSetPriceOfmenu", [](Out&) { const int32_t p[10] = {100}; return NewSetPriceOfmenu(p); }, {"0285"}},
      {"NewReadSpanTimeofPrice", [](Out& o) { return NewReadSpanTimeofPrice(o.bytes, &o.v[0]); }, {"0108"}},
      {"NewSetSpanTimeofPrice", [](Out& o) { return NewSetSpanTimeofPrice(o.bytes, 1); }, {"0188"}},
      {"NewReadConsumeTimeSpan", [](Out& o) { return NewReadConsumeTimeSpan(o.bytes); }, {"020B"}},
      {"NewSetConsumeTimeSpan", [](Out&) { return NewSetConsumeTimeSpan(1, 2, 3, 4, 5); }, {"028B"}},
      {"NewReadConsumeTimes", [](Out& o) { return NewReadConsumeTimes(&o.v[0]); }, {"020C"}},
      {"NewSetConsumeTimes", [](Out&) { return NewSetConsumeTimes(3); }, {"028C"}},
      {"NewReadDayConsumelimit", [](Out& o) { return NewReadDayConsumelimit(&o.v[0]); }, {"020E"}},
      {"NewSetDayConsumelimit", [](Out&) { return NewSetDayConsumelimit(5000); }, {"028E"}},
      {"NewReadperConsumelimit", [](Out& o) { return NewReadperConsumelimit(&o.v[0]); }, {"020D"}},
      {"NewSetperConsumelimit", [](Out&) { return NewSetperConsumelimit(500); }, {"028D"}},
      {"NewGetConsumetimeParam", [](Out& o) { return NewGetConsumetimeParam(&o.v[0], &o.v[1]); }, {"0218"}},
      {"NewSetConsumetimeParam", [](Out&) { return NewSetConsumetimeParam(1, 2); }, {"0298"}},
      {"NewGetWorkModelSta", [](Out& o) { return NewGetWorkModelSta(&o.v[0], &o.v[1]); }, {"0216"}},
      {"NewGetCurrentWorkModelSta", [](Out& o) { return NewGetCurrentWorkModelSta(&o.v[0], &o.v[1]); }, {"0217"}},
      {"NewSetWorkModelSta", [](Out&) { return NewSetWorkModelSta(1, 2); }, {"0296"}},
      {"NewReadConsumeCardNoMode", [](Out& o) { return NewReadConsumeCardNoMode(&o.v[0]); }, {"060A"}},
      {"NewSetConsumeCardNoMode", [](Out&) { return NewSetConsumeCardNoMode(1); }, {"068A"}},
      {"NewReadEnterpriseClockId", [](Out& o) { return NewReadEnterpriseClockId(o.bytes); }, {"0207"}},
      {"NewSetEnterpriseClockId", [](Out& o) { return NewSetEnterpriseClockId(o.bytes); }, {"0287"}},
      {"NewReadCardContrParam",
       [](Out& o) { return NewReadCardContrParam(1, &o.v[0], &o.v[1], &o.v[2], &o.v[3], &o.v[4], &o.v[5], &o.v[6]); }, {"0219"}},
      {"NewSetCardContrParam", [](Out&) { return NewSetCardContrParam(1, 2, 3, 4, 5, 6, 7); }, {"0299"}},
      {"NewReadClockAIDData", [](Out&) { QvAidRecord r[QV_AID_RECORDS]; return NewReadClockAIDData(r); }, {"0208"}},
      {"NewSetClockAIDData", [](Out&) { const uint16_t t1[] = {'A', 0}, t2[] = {'B', 0}; return NewSetClockAIDData(1, 19, 2, 3, t1, t2); }, {"0288"}},
      {"NewReadSoundSet", [](Out& o) { return NewReadSoundSet(&o.v[0], &o.v[1], &o.v[2]); }, {"010A"}},
      {"NewSetSoundSet", [](Out&) { return NewSetSoundSet(1, 2, 3); }, {"018A"}},
      // card security
      {"NewReadAuthorMode", [](Out& o) { return NewReadAuthorMode(&o.v[0]); }, {"060C"}},
      {"NewSetAuthorMode", [](Out&) { return NewSetAuthorMode(1); }, {"068C"}},
      {"NewReadClockKeyAuth", [](Out& o) { return NewReadClockKeyAuth(&o.v[0]); }, {"0604"}},
      {"NewSetClockKeyAuth", [](Out&) { return NewSetClockKeyAuth(1); }, {"0684"}},
      {"NewSetCPUCardKeySeed", [](Out&) { return NewSetCPUCardKeySeed("00112233445566778899AABBCCDDEEFF", "00112233445566778899AABBCCDDEEFF"); }, {"06C5"}},
      {"NewReadCPUTransactionFileInfo", [](Out& o) { return NewReadCPUTransactionFileInfo(&o.v[0], &o.v[1], o.text, &o.v[2]); }, {"060B"}},
      {"NewSetCPUTransactionFileInfo", [](Out&) { return NewSetCPUTransactionFileInfo(1, 2, "0011", 0); }, {"068B"}},
      // without the card key setting the driver sends no key
      {"NewsetStaticAuthor", [](Out&) { return NewsetStaticAuthor(1, 1, "00112233445566778899AABBCCDDEEFF"); }, {}},
      // the link closes last; it stays current
      {"CloseDevice", [](Out&) { return Void(CloseDevice); }, {}, 0},
  };
}

// The table is walked twice. The first pass has no controller and compares results; the second has
// device 0 connected and compares the commands that arrive there. One table for both means that a
// new row is covered in both situations at once.
TEST_F(CurrentDeviceExports, EveryMemberWithoutAndWithACurrentController) {
  const auto members = Members();
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    // A new Out for each call keeps one member's output from becoming the next one's input and
    // frees returned memory right after the check. It is held on the heap because its buffers and
    // record blocks are large.
    auto out = std::make_unique<Out>();
    EXPECT_EQ(m.call(*out), m.without) << "no current controller";
  }
  // Checked once after the whole pass: the results above would not show a member that sends
  // something and then reports failure. Both simulated devices and the line commands have to be
  // silent.
  EXPECT_TRUE(HeardRequests().empty()) << "no device is touched without a current controller";
  EXPECT_TRUE(HeardRequests(1).empty());
  EXPECT_TRUE(LineCommands().empty());

  // The rest of the test depends on this link, so a failure ends it here instead of repeating
  // itself for each row.
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  // Takes the requests made by connecting off the record. Without this call they would be counted
  // as the first member's commands.
  HeardRequests();
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    auto out = std::make_unique<Out>();
    // The result is not compared in this pass. Several calls pass arguments that are zero or
    // empty, and what matters here is which commands they lead to.
    m.call(*out);
    // The number of expected commands is passed along with the request for codes alone. Each call
    // also takes up what it returns, so the next member begins with an empty record.
    EXPECT_EQ(HeardRequests(0, m.heard.size(), RequestText::kCommand), m.heard);
    // Sets the simulated command families up anew after each member. Otherwise settings written by
    // one, such as NewInitDeviceSetting or PrivateSetDeviceTypeAndEdition, could change what a
    // later member finds on the device.
    sim::ae::InstallFamilies(device());
  }
  // The second device runs during the whole pass, so a request sent to a wrong address or port
  // would have shown up there.
  EXPECT_TRUE(HeardRequests(1).empty()) << "only the current device hears the family";
}

// The local port of a socket descriptor (0 when it is none).
uint16_t LocalPort(int fd) {
  // The length goes in as the size of the structure and comes back as the size written, so it
  // needs a variable. The port is stored in network byte order and is turned round before it is
  // returned.
  sockaddr_in a{};
  socklen_t n = sizeof a;
  // A closed descriptor, or one that is no socket, makes getsockname fail and yields 0. Callers
  // can therefore tell a missing link from a bound port without a separate check.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) return 0;
  return ntohs(a.sin_port);
}

// Searches all requests since the last ClearRequests, not just the newest. The address has to be
// exactly one byte with this clock id, so a broadcast or a longer address does not count.
bool HeardAddressed(const sim::ae::Device& d, uint8_t clock_id) {
  for (const auto& r : d.requests())
    if (r.address == Bytes{clock_id}) return true;
  return false;
}

// Address and port are the same in both records and the clock id alone changes. The controller is
// expected to stay while its socket is replaced, and both halves are checked: the list size for
// the controller, the local port for the socket.
TEST_F(CurrentDeviceExports, ConnectDeviceWithAnotherClockIdReopensTheLinkAndCallsIt) {
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  const int first = GetDevHandle();
  ASSERT_GT(first, 0);
  // The port is noted while the socket is open, because it can't be asked for once the link has
  // been closed.
  const uint16_t first_port = LocalPort(first);
  ASSERT_NE(first_port, 0);
  // Forgets the first connection, so a request to clock id 2 can only come from the second one.
  device().ClearRequests();

  ASSERT_EQ(ConnectDevice(Record(0, 2)), 0);
  EXPECT_TRUE(HeardAddressed(device(), 2)) << "the new clock id is called";
  const int second = GetDevHandle();
  // Ports are compared and not descriptors, since the system hands out the lowest free descriptor
  // number: a link closed and reopened can easily get the same number back, while a new socket is
  // bound to a port of its own.
  EXPECT_NE(LocalPort(second), first_port) << "the link was closed and opened afresh";
  // The held record has to follow the change too. If it kept clock id 1, the next ConnectDevice
  // with id 2 would again see a difference.
  QvConnectParams held{};
  ASSERT_EQ(GetDeviceCP(&held), 0);
  EXPECT_EQ(held.clockId, 2);
  // One entry shows that ids 1 and 2 at the same address and port share a controller: for a
  // network link the clock id is not part of what tells links apart.
  EXPECT_EQ(deviceapi::Controllers().size(), 1u) << "the same link keeps its controller";
}

// The opposite of the test before: with nothing changed in the record, connecting again must be
// free of any effect that the device or the host could notice.
TEST_F(CurrentDeviceExports, ConnectDeviceTwiceWithTheSameRecordReusesTheOpenLink) {
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  // The descriptor and its local port are both kept, because an equal descriptor number alone
  // could also belong to a socket that was closed and reopened.
  const int fd = GetDevHandle();
  const uint16_t local = LocalPort(fd);
  device().ClearRequests();
  // The second call goes through the other export name, so the test also shows that
  // ConnectNewDevice finds the link which ConnectDevice opened.
  EXPECT_EQ(ConnectNewDevice(Record(0, 1)), 0);
  EXPECT_TRUE(HeardRequests().empty()) << "nothing reopened, nothing called again";
  EXPECT_EQ(GetDevHandle(), fd);
  EXPECT_EQ(LocalPort(fd), local);
  EXPECT_EQ(deviceapi::Controllers().size(), 1u);
}

// One current controller is followed through its changes: replaced by a tested link, closed but
// kept, reopened, and finally replaced by a link that fails to open. Each step starts from the
// state that the one before it left.
TEST_F(CurrentDeviceExports, ConnectionMembersReplaceTheCurrentControllerAndCloseDeviceKeepsIt) {
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  // Success is 1 here, unlike the 0 of ConnectDevice, so the two results can't be checked in the
  // same way.
  EXPECT_EQ(TestDevConnction(12345, Record(1, 1)), 1);
  // Both devices have traffic from connecting. It is taken up here and again for device 1 below,
  // so that the mode read is the one request left to compare.
  HeardRequests();
  int32_t mode = -1;
  HeardRequests(1);
  EXPECT_EQ(NewReadDeviceWorkMode(&mode), 0);
  EXPECT_EQ(HeardRequests(1, 1, RequestText::kCommand), std::vector<std::string>{"0103"}) << "the tested link became current";
  EXPECT_TRUE(HeardRequests().empty());
  CloseDevice();
  EXPECT_EQ(GetDevHandle(), 0) << "closed";
  // With no current controller this member answers kBadParameter, as the table shows. A different
  // failure therefore means that a controller is still there and that its closed link was tried.
  EXPECT_NE(NewReadDeviceWorkMode(&mode), kBadParameter) << "still current: the closed link answers";
  // The same record normally reuses an open link, but this one was closed, so the call has to open
  // it again; the positive handle on the next line confirms that.
  EXPECT_EQ(ConnectDevice(Record(1, 1)), 0) << "the same record reopens it";
  EXPECT_GT(GetDevHandle(), 0);
  // A link that cannot be opened still becomes current.
  QvConnectParams missing{};
  // The port number is one for which no serial line is set up, so the open must fail. The address
  // stays empty.
  missing.comPort = 4000;
  missing.clockId = 1;
  EXPECT_EQ(ConnectDevice(missing), -1);
  // The link to device 1 was open just before this. Had it remained current after the failed
  // connect, its positive handle would be returned here.
  EXPECT_EQ(GetDevHandle(), 0);
}

// The search has to work for a host that has not connected to anything, and it needs a controller
// to run on. The first half checks that one is made, the second that an existing one is used and
// left in place.
TEST_F(CurrentDeviceExports, SearchDevBeforeAnyConnectFindsBothDevicesOnTheLan) {
  // Declared before the network object that refers to them, so that they are destroyed after it.
  sim::ae::Device a, b;
  for (auto* d : {&a, &b}) sim::ae::InstallFamilies(*d);
  // Gives the second device its own id and a different last serial byte. Otherwise the two would
  // answer with the same identity, and a search that merges equal answers could not tell them
  // apart.
  b.With<sim::ae::IdentityStore>([](sim::ae::IdentityStore& id) {
    id.device_id = 5;
    id.serial.back() = 0x05;
  });
  sim::TwoDeviceLan lan(a, b);
  ASSERT_TRUE(lan.Start());
  // The buffer has the full size named by the interface: the call gets no length, so it can't know
  // of a smaller one.
  std::vector<uint8_t> records(QV_LAN_SEARCH_BUFFER_SIZE);
  EXPECT_EQ(SearchDev(records.data(), 300, 0, 0), 2);
  // The fixture starts with no current controller, so this single entry can only come from the
  // search.
  EXPECT_EQ(deviceapi::Controllers().size(), 1u) << "an unconnected controller was made for the search";
  QvConnectParams held{};
  // GetDeviceCP answers kBadParameter while nothing is current, so 0 shows that the new controller
  // was also made the current one.
  EXPECT_EQ(GetDeviceCP(&held), 0) << "and became current";
  // A current controller stays current through a later search.
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  // The controller is noted before the second search and compared as an object. An equal number of
  // list entries would not show that another one had taken its place.
  const auto current = deviceapi::Library().current_controller();
  EXPECT_EQ(SearchDev(records.data(), 300, 0, 0), 2);
  EXPECT_EQ(deviceapi::Library().current_controller(), current);
  // The simulated network stops before its settings are removed. They are environment variables
  // and hold for the whole process, so a later test would still broadcast to this address and port
  // if they stayed.
  lan.Stop();
  unsetenv("QV_TRANSPORT_BROADCASTADDRESS");
  unsetenv("QV_TRANSPORT_BROADCASTPORT");
}

// The record passed to CheckDeviceType contradicts the open link in each field. Using any of them
// besides the clock id would mean another link, and so a failure or a second controller.
TEST_F(CurrentDeviceExports, CheckDeviceTypeReadsOnlyTheClockId) {
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  // Connecting has called clock id 1. The request to id 2 is looked for in what follows this line.
  device().ClearRequests();
  QvConnectParams other{};
  other.clockId = 2;
  other.comPort = 7;
  std::strcpy(other.address, "10.1.2.3");
  other.netPort = 1;
  other.linkKind = QV_LINK_USB;
  uint8_t identity[QV_CLOCK_IDENTITY_SIZE];
  // A fill that is not zero makes bytes the call leaves unwritten stand out: they would differ
  // from the copy that NewGetDeviceType returns further down.
  std::memset(identity, 0xEE, sizeof identity);
  ASSERT_EQ(CheckDeviceType(other, identity), 0);
  EXPECT_TRUE(HeardAddressed(device(), 2)) << "the record's clock id is called on the current link";
  TClockIdentity called{};
  // The export deals in plain bytes. Copying them into the structure avoids reading it through a
  // pointer of another type, for which the byte array may not be aligned.
  std::memcpy(&called, identity, sizeof called);
  EXPECT_GT(called.protocol_kind, 3) << "a current-protocol identity";
  EXPECT_EQ(deviceapi::Controllers().size(), 1u) << "no link of the record's other fields is made";
  uint8_t copy[QV_CLOCK_IDENTITY_SIZE];
  // NewGetDeviceType sends nothing, as its table row states, so it can only hand out what the
  // check before it stored. Comparing all bytes shows that both members give the same identity.
  ASSERT_EQ(NewGetDeviceType(copy), 0);
  EXPECT_EQ(std::memcmp(copy, identity, sizeof copy), 0);
}

// The type text: the model's three digits and the suffix of the table index the device keeps.
TEST_F(CurrentDeviceExports, DeviceTypeTextsAndSuffixes) {
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  // Each digit takes four bits and the suffix index takes the last four. In 123CT the digits 1, 2,
  // 3 and index 3 give 12 33; 123CR(JK) has index A and gives 12 3A; a model without suffix has
  // index 0, so 123 gives 12 30.
  const struct {
    const char* set;
    Bytes type;         // the type bytes sent
    const char* read;   // the text read back
  } cases[] = {
      {"123ct", {0x12, 0x33}, "123CT"},
      {"123CR(jk)", {0x12, 0x3A}, "123CR(JK)"},
      {"063cT", {0x06, 0x33}, "063CT"},
      {"123dv", {0x12, 0x3D}, "123DV"},
      {"123", {0x12, 0x30}, "123"},
  };
  // Upper and lower case are mixed in the texts that are set, while the texts read back are in
  // capitals: 063cT returns as 063CT. The device keeps an index and not the text, so the original
  // spelling is gone.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.set);
    // Removes the read request of the previous round, without which the count of one below would
    // be wrong from the second case on.
    device().ClearRequests();
    ASSERT_EQ(PrivateSetDeviceTypeAndEdition(k.set, "01020304", ""), 0);
    const auto heard = device().requests();
    // Has to hold before the request is opened: with an empty list the next lines would reach past
    // its end.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].command, 0x8083);
    // The type takes the first two data bytes and the edition comes after it, so just this part is
    // compared.
    EXPECT_EQ(Bytes(heard[0].data.begin(), heard[0].data.begin() + 2), k.type);
    char type[QV_CURRENT_TEXT_SIZE], edition[QV_CURRENT_TEXT_SIZE];
    uint8_t block[QV_CURRENT_TEXT_SIZE];
    // Reads from the device what the call above wrote, so the text passes through both directions
    // of the suffix table.
    ASSERT_EQ(PrivateReadDeviceTypeAndEdition(type, edition, block), 0);
    EXPECT_STREQ(type, k.read);
  }
  device().ClearRequests();
  // An unknown suffix and a null text are refused before anything is sent. The check for silence
  // after them covers both calls, so it needs the clearing just above.
  EXPECT_EQ(PrivateSetDeviceTypeAndEdition("123XY", "01020304", ""), kBadParameter) << "a suffix of no table entry";
  EXPECT_EQ(PrivateSetDeviceTypeAndEdition(nullptr, "01020304", ""), kBadParameter);
  EXPECT_TRUE(HeardRequests().empty());
}

// One call with its result and the complete requests it causes. The data is compared along with
// the command, since these members are about how arguments are turned into bytes.
struct Exchange {
  const char* what;
  std::function<int32_t()> call;
  int32_t result;
  // The command is in capitals and the data in lower case, each byte as two digits with a blank
  // between them. Expected texts have to follow that form exactly, because they are compared as
  // strings.
  std::vector<std::string> heard;  // "command: data"
};

// The table covers members that convert text or numbers before sending. A refused argument must
// give kBadParameter and also leave the device without a request.
TEST_F(CurrentDeviceExports, ConversionsOfTheirOwn) {
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  // Further data for the two remote server rows, captured by reference and alive until the test
  // ends. Port 9000 is 2328 in hexadecimal and goes out as 23 28. Mode 0x102 is sent as the single
  // byte 02 and followed by 07 08 09, while mode 1 leaves the three bytes out.
  const uint8_t rest[3] = {7, 8, 9};
  // A card number is sent as four bytes, high byte first: 1234567 is 12D687 in hexadecimal and
  // becomes 00 12 d6 87. The number 12345678901 needs more than 32 bits and would turn into
  // 3755744309. Passwords take two digits per byte and are filled with ff: 123456 becomes 12 34
  // 56, four digits leave one ff, and an empty text gives three.
  const Exchange cases[] = {
      {"an empty format text sends nothing", [] { return NewSetRecordReturnFormatEx(""); }, 0, {}},
      {"blanks are no hexadecimal pair", [] { return NewSetRecordStorageFormatEx("  "); }, kBadParameter, {}},
      {"a pair that is not hexadecimal", [] { return NewSetNameListFormatEx("8g "); }, kBadParameter, {}},
      {"format bytes, the last group without its blank", [] { return NewSetRecordReturnFormatEx("05 70 00"); }, 0,
       {"0482: 05 70 00"}},
      {"11 digits would be cut into another card", [] { return NewSetManagerCard(1, 1, "12345678901", ""); },
       kBadParameter, {}},
      {"a short card number is padded", [] { return NewSetManagerCard(1, 1, "1234567", "123456"); }, 0,
       {"0184: 01 01 00 12 d6 87 12 34 56"}},
      {"ten digits go as they are", [] { return NewSetManagerCard(2, 1, "0001234567", ""); }, 0,
       {"0184: 02 01 00 12 d6 87 ff ff ff"}},
      {"remote server without further data in mode 1", [&] { return NewSetRemoteIP("127.0.0.5", 9000, 1, rest, 3); },
       0, {"0085: 7f 00 00 05 23 28 01"}},
      {"remote server with further data in mode 2", [&] { return NewSetRemoteIP("127.0.0.5", 9000, 0x102, rest, 3); },
       0, {"0085: 7f 00 00 05 23 28 02 07 08 09"}},
      {"door password 1 keeps four characters", [] { return NewSetDoorPassword(1, 2, "123456"); }, 0,
       {"028F: 01 02 12 34 ff"}},
      {"door password 2 keeps six", [] { return NewSetDoorPassword(2, 2, "123456"); }, 0, {"028F: 02 02 12 34 56"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Each row is judged by its own requests. An earlier one left over would hide that a refused
    // call had been silent.
    device().ClearRequests();
    EXPECT_EQ(k.call(), k.result);
    // Without a device number or count this gives all requests of device 0 with their data, so an
    // additional request fails the comparison as much as a wrong byte.
    EXPECT_EQ(HeardRequests(), k.heard);
  }

  // Reads: the format bytes with their zero as "%.2x " text; a short door password cut to four.
  int32_t length = 0;
  char text[QV_CURRENT_TEXT_SIZE];
  // The array is full of letters beforehand, so the text that is read ends where it should only if
  // the member writes its own terminating zero.
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(NewReadRecordReturnFormatEx(&length, text), 0);
  const std::string format_text(text);
  // Each byte takes three characters, two digits and a blank, the last one included: the bytes 05
  // 70 00 make nine. A length that 3 does not divide would mean that a group is incomplete.
  EXPECT_EQ(format_text.size() % 3, 0u);
  EXPECT_EQ(format_text.substr(format_text.size() - 3), "00 ") << "the terminating zero is written";
  // The read text ends in a blank and the row above has none there. Both forms have to be
  // accepted, so that a host can save a format and restore it later.
  EXPECT_EQ(NewSetRecordReturnFormatEx(text), 0) << "what is read is written back unchanged";
  int32_t value = 0;
  // Written first because the read below needs a known password. The digits 9876 fill two bytes,
  // and the filler after them must not appear in the text.
  ASSERT_EQ(NewSetDoorPassword(4, 1, "9876"), 0);
  ASSERT_EQ(NewReadDoorPassword(4, &value, text), 0);
  EXPECT_STREQ(text, "9876");
}

// AID entries keep their UTF-16 texts in the host's records: one written, the table read back.
TEST_F(CurrentDeviceExports, AidEntryRoundTrip) {
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  // The interface takes no text lengths, so both arrays have to end in a zero element of their
  // own.
  const uint16_t text1[] = {'A', 'I', 'D', 0};
  const uint16_t text2[] = {0x4E2D, 'x', 0};  // a Chinese character and a letter: 3 GBK bytes
  ASSERT_EQ(NewSetClockAIDData(0, 21, 2, 3, text1, text2), 0);
  QvAidRecord records[QV_AID_RECORDS];
  // The fill stands for a host's unused memory: the texts below compare equal only if the read
  // writes them together with their terminating zeros.
  std::memset(records, 0xEE, sizeof records);
  ASSERT_EQ(NewReadClockAIDData(records), 0);
  EXPECT_EQ(records[0].byte1, 2);
  EXPECT_EQ(records[0].byte2, 3);
  // Both types are 16 bits wide, and the string constructor reads up to the first zero element.
  // Comparing strings also leaves whatever follows the terminator out of the result.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(records[0].text1)), u"AID");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(records[0].text2)), u"\u4E2Dx");
}

// Hosts may use the handle as a descriptor, so it has to be the real socket and not a number that
// the library made up.
TEST_F(CurrentDeviceExports, GetDevHandleIsTheLinksSocket) {
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  const int fd = GetDevHandle();
  ASSERT_GT(fd, 0);
  int type = 0;
  socklen_t n = sizeof type;
  // The system answers this query for sockets alone. A made-up number, or a descriptor of another
  // sort, would fail here, and the type then shows that the link runs over UDP.
  ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &n), 0) << "a descriptor of this process";
  EXPECT_EQ(type, SOCK_DGRAM);
  // The device answers the link's own socket: it heard a request from that local port.
  int32_t mode = 0;
  EXPECT_EQ(NewReadDeviceWorkMode(&mode), 0);
  // The handle given to the host and the one held by the controller have to agree, also after a
  // request has gone over the link.
  EXPECT_EQ(fd, deviceapi::Library().current_controller()->handle());
}

// The upgrade takes a plain function pointer with no room for a context, so the callback can reach
// a list only at this level. It outlasts a test and must be cleared before use.
std::vector<std::pair<int32_t, int32_t>> g_progress;
// Receives the total and the amount sent so far, not the size of the latest block. The result is
// true each time, and with it the upgrade below runs through to the end.
bool RecordProgress(int32_t total, int32_t sent) {
  g_progress.emplace_back(total, sent);
  return true;
}

// Follows a whole upgrade from a file to the closed link and then repeats the call with a file
// that does not exist. Progress reports, frame counts and the state of the link are checked
// separately, because a result of 0 covers none of them.
TEST_F(CurrentDeviceExports, UpgradeProgramEndToEndWithProgress) {
  // Set for this test alone and removed in its last line, since an environment variable would
  // otherwise stay for the tests that follow.
  setenv(kGuardVariable, kGuardText, 1);
  FreshUpgradeState(device());
  FirmwareFiles files;
  const std::string file = files.Write("fw.bin", WholeBodyFile(1000));
  // Reports of an earlier run in the same process would be compared along with the new ones.
  g_progress.clear();
  // The host held this link open; the upgrade closes it afterwards all the same.
  ASSERT_EQ(ConnectDevice(Record(0, 1)), 0);
  // The frame counts below take in all requests since this point, so those made by connecting are
  // dropped.
  device().ClearRequests();
  EXPECT_EQ(UpgradeProgram(Record(0, 1), file.c_str(), RecordProgress), 0);
  // The size of 1000 is rounded up to four blocks of 256, which makes the total 1024. One report
  // follows each block with the sum so far, and the last equals the total: 256, 512, 768, 1024.
  const std::vector<std::pair<int32_t, int32_t>> blocks = {{1024, 256}, {1024, 512}, {1024, 768}, {1024, 1024}};
  EXPECT_EQ(g_progress, blocks);
  // One frame of this command for each of the four blocks, so no block was sent twice or left out.
  EXPECT_EQ(UpgradeFrames(device(), 0x8143), 4u);
  EXPECT_EQ(UpgradeFrames(device(), 0x81C2), 10u);
  EXPECT_EQ(GetDevHandle(), 0) << "the link is closed after the upgrade";
  // As with CloseDevice, closing the link does not take the controller away; a host can connect
  // again with the same record.
  EXPECT_NE(deviceapi::Library().current_controller(), nullptr);
  // A file that fails its checks leaves the device alone.
  device().ClearRequests();
  // The progress function may be null. The file is examined before the device is told anything, so
  // a missing one gives its own error code and the count below finds no upgrade frame.
  EXPECT_EQ(UpgradeProgram(Record(0, 1), files.Path("missing.bin").c_str(), nullptr), kUpgradeFileError);
  EXPECT_EQ(AnyUpgradeFrames(device()), 0u);
  unsetenv(kGuardVariable);
}


}  // namespace
}  // namespace qv::testing
