// The second-generation setting exports: every export in three columns over real links (an
// unknown handle gives its value and reaches no device; an old-protocol clock on a
// pseudo-terminal hears the commands of the members old terminals serve and answers 11
// elsewhere; a current-protocol device on UDP loopback hears the command codes of the adapter or
// operation), then the members that add steps of their own.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "command.h"
#include "common/handle_hex_text.h"
#include "device_api_fixture.h"
#include "sim/aeproto/device_settings.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/network.h"
#include "sim/udp_lan.h"

namespace qv::testing {
namespace {

// Caller variables and buffers of one export call.
struct Out {
  int32_t v[16] = {};
  uint8_t byte = 0;
  char text[1024] = {};
  char text2[1024] = {};
  char text3[1024] = {};
  // Exports that return text through a char** write the pointer here. The slots start null and
  // belong to this struct once filled, so a row that needs such an output must use them rather
  // than a local pointer, or the text is never freed.
  char* handed[4] = {};
  // The 8-byte alignment lets a callee view these bytes as wider integers or records without a
  // misaligned access. The zero fill matters as well, because the same buffer serves as input for
  // setters such as SetWeekProperty, which then send a defined value.
  alignas(8) uint8_t bytes[4096] = {};
  alignas(8) uint8_t ip[4] = {}, mask[4] = {}, gateway[4] = {}, mac[8] = {};
  QvAIDDataRec aids[QV_AID_RECORDS] = {};
  char xml[QV_CARD_FORMAT_XML_SIZE] = {};
  TDeviceRecordBlock records{};
  // Frees what the exports handed out. Because of this the struct has to travel by reference: a
  // copy would hold the same pointers and free them a second time.
  ~Out() {
    // Slots that no export filled are still null, and free does nothing with null, so no check is
    // needed.
    for (char* p : handed) std::free(p);
  }
};

// One export together with what is expected of it for an unknown handle, an old-protocol clock and
// a current-protocol device. Rows() fills the fields by position, so a field added or moved here
// shifts the meaning of the values in the table; the two int32_t results and the two strings would
// still compile when swapped.
struct Row {
  const char* name;
  // Takes the handle as a parameter so that the same call can run with the unknown handle, with 0,
  // with the old clock and with the current device. Exports that have no handle, such as
  // SelectClockID, ignore it and therefore expect the same result in each column.
  std::function<int32_t(int32_t, Out&)> call;
  // The expected answer for kUnknownHandle as well as for handle 0. It is not uniform: the table
  // holds -1, 0 and 12, depending on the export.
  int32_t unknown;
  std::string old_heard;  // the old clock's commands, joined by " | "
  // Success has no single value on this side: the members that send CY commands expect 1, while
  // ReadDeviceRecord expects 0. A 0 or 1 here must therefore be read per export.
  int32_t old_result;
  // Only the codes are compared, not the data sent with them. Several exports share a code, for
  // example ReadSpanTimeofPrice and ReadTimePeriods with 0108, so an equal string shows which
  // command went out but not that its contents were right.
  std::string current_heard;  // the command codes the current device heard, joined by " "
  int32_t current_result;
};

// Joins the parts with the separator between them: {"0103", "0183"} and a space give "0103 0183",
// and an empty list gives an empty string, which is how the table writes that nothing was heard.
std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string all;
  // The separator is added only once the result has some text. Empty parts at the front thus leave
  // no trace: {"", "A"} gives "A", whereas {"A", ""} gives "A" with a trailing separator.
  for (const auto& p : parts) all += (all.empty() ? "" : separator) + p;
  return all;
}

// Makes line commands fit for a one-line print: printable ASCII stays as it is and other bytes
// become an escape, so a carriage return appears as \x0D. A backslash in the text is not escaped
// itself, so the result is for reading and cannot be turned back with certainty.
std::string Printable(const std::string& text) {
  std::string out;
  // The unsigned type matters. With a signed char a byte such as 0x80 would be negative and would
  // be extended to a wide negative int when formatted, giving more than two hex digits.
  for (unsigned char ch : text) {
    if (ch >= 0x20 && ch < 0x7F) {
      out += static_cast<char>(ch);
    } else {
      // An escape takes four characters and the terminating zero, so eight bytes are enough.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", ch);
      out += hex;
    }
  }
  return out;
}

// Prepares the process-wide settings the table needs and turns what the two kinds of device heard
// into strings that can be compared with a Row. The current device's requests are read and cleared
// in one go, while the old line's commands only accumulate and are read from a remembered
// position.
class SettingExports : public ExportTableTest {
 protected:
  void SetUp() override {
    // Broadcasts stay on the loopback LAN; nothing listens on the discard port.
    setenv("QV_TRANSPORT_BROADCASTADDRESS", "127.255.255.255", 1);
    setenv("QV_TRANSPORT_BROADCASTPORT", "9", 1);
    // The delete-all command waits up to 120 s for a device that does not answer.
    protocol::testing::SetLongTimeoutScale(0.01);
    // The base set-up runs last, so that whatever it starts already finds the broadcast address,
    // the port and the shortened waits in place. With the scale of 0.01, a wait of 120 s comes
    // down to about 1.2 s.
    ExportTableTest::SetUp();
  }
  void TearDown() override {
    // The base fixture closes down first, while the shortened waits still apply, so a device that
    // has fallen silent cannot hold up the tear-down for the full time.
    ExportTableTest::TearDown();
    // The scale lives outside the fixture object and would otherwise carry over into later tests
    // of the process, so it is put back to 1, the unshortened wait.
    protocol::testing::SetLongTimeoutScale(1);
    // The loopback broadcast address stays: every test of the process keeps broadcasts there.
    unsetenv("QV_TRANSPORT_BROADCASTPORT");
  }
  // Gives the codes the current device heard since the last clearing, as four upper-case hex
  // digits each, and forgets them. The call has a side effect: a second call right after it
  // returns an empty string, so a caller that needs the text twice must keep it.
  std::string CurrentHeard() {
    std::vector<std::string> codes;
    for (const auto& r : device().requests()) {
      char code[8];
      std::snprintf(code, sizeof code, "%04X", r.command);
      codes.push_back(code);
    }
    // Clearing after the copy is what separates one step from the next. In the table test the look
    // after the old clock's call empties the list, so the following look holds only the current
    // device's own call.
    device().ClearRequests();
    return Join(codes, " ");
  }
  // Each request since the last look as "command: data".
  std::string LineHeardFrom(size_t from) const {
    // The position is the size of LineCommands() that the caller noted earlier. Nothing is removed
    // here, so the same position can be asked again later and then also shows commands that
    // arrived in between.
    const auto all = LineCommands();
    // The start is limited to the size of the list, so a position beyond the end gives an empty
    // string instead of an iterator outside the vector.
    std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    return Join(out, " | ");
  }
};

// The AID texts are passed as 16-bit characters, so the array needs its own terminating zero,
// which a char literal would have brought along.
const uint16_t kAidText[] = {'A', 'I', 'D', 0};
// A small format document with one M1 and one CPU parameter. Its row expects a single command,
// 0687, whereas reading a format takes eleven: 0607, 0605, eight times 0608, then 0609.
const char kCardFormat[] =
    "<CardFormat><HardwareParam><M1Param>1</M1Param><CPUParam>0</CPUParam></HardwareParam></CardFormat>";

// Builds the expectations for the table test. The rows run in this order against the same two
// devices, so a setter may change what a later reader gets; only results and commands are
// compared, not the values read. An empty string means that the device heard nothing. Where one
// column shows two codes, such as "0103 0183" for SetDeviceWorkMode, their order is checked too:
// the modes are read before they are written. A new export in the family needs a row here, or the
// check at the end of the test fails.
std::vector<Row> Rows() {
  // In many pairs the setter's code is the reader's plus 0x80, as with 0204 and 0284. Old commands
  // carry their numbers as fixed-width upper-case hex: SetAllowChargeUpperLimitK09 with 1, 500 and
  // 70000 gives CY306, then 01, 01F4 and 011170, since 500 is 0x1F4 and 70000 is 0x11170. In the
  // same way an allowance limit of 300 ends in 012C. The two K09 clear calls write F digits over
  // the periods instead of sending a command of their own.
  return {
      // ---- consumption, CPU card and key settings ----
      {"ReadConsumeCardNoMode", [](int32_t h, Out& o) { return ReadConsumeCardNoMode(h, o.v); }, -1, "", 11, "060A", 0},
      {"SetConsumeCardNoMode", [](int32_t h, Out&) { return SetConsumeCardNoMode(h, 1); }, -1, "", 11, "068A", 0},
      {"ReadCPUTransactionFileInfo",
       [](int32_t h, Out& o) { return ReadCPUTransactionFileInfo(h, &o.v[0], &o.v[1], o.text, &o.v[2]); }, -1, "", 11,
       "060B", 0},
      {"SetCPUTransactionFileInfo", [](int32_t h, Out&) { return SetCPUTransactionFileInfo(h, 1, 2, "0a0b", 0); }, -1,
       "", 11, "068B", 0},
      {"ReadAuthorMode", [](int32_t h, Out& o) { return ReadAuthorMode(h, o.v); }, -1, "", 11, "060C", 0},
      {"SetAuthorMode", [](int32_t h, Out&) { return SetAuthorMode(h, 1); }, -1, "", 11, "068C", 0},
      {"SetCPUCardKeySeed", [](int32_t h, Out&) { return SetCPUCardKeySeed(h, "0102030405060708", "1112131415161718"); },
       -1, "", 11, "06C5", 0},
      {"setCPUscaParam", [](int32_t h, Out&) { return setCPUscaParam(h, "0102030405060708", "1112131415161718"); }, -1,
       "", 11, "06C5", 0},
      {"ReadConsumeFixPrice", [](int32_t h, Out& o) { return ReadConsumeFixPrice(h, o.v); }, -1, "", 11, "0204", 0},
      {"SetConsumeFixPrice", [](int32_t h, Out&) { return SetConsumeFixPrice(h, 250); }, -1, "", 11, "0284", 0},
      {"ReadPriceOfmenu", [](int32_t h, Out& o) { return ReadPriceOfmenu(h, o.v); }, -1, "", 11, "0205", 0},
      {"SetPriceOfmenu", [](int32_t h, Out& o) { return SetPriceOfmenu(h, o.v); }, -1, "", 11, "0285", 0},
      {"ReadSpanTimeofPrice", [](int32_t h, Out& o) { return ReadSpanTimeofPrice(h, o.bytes, o.v); }, -1, "", 11, "0108",
       0},
      {"SetSpanTimeofPrice", [](int32_t h, Out& o) { return SetSpanTimeofPrice(h, o.bytes, 1); }, -1, "", 11, "0188", 0},
      {"ReadEnterpriseClockId", [](int32_t h, Out& o) { return ReadEnterpriseClockId(h, o.bytes); }, -1, "", 11, "0207",
       0},
      {"SetEnterpriseClockId", [](int32_t h, Out& o) { return SetEnterpriseClockId(h, o.bytes); }, -1, "", 11, "0287", 0},
      {"ReadClockAIDData", [](int32_t h, Out& o) { return ReadClockAIDData(h, o.aids); }, -1, "", 11, "0208", 0},
      {"SetClockAIDData", [](int32_t h, Out&) { return SetClockAIDData(h, 0, 21, 1, 2, kAidText, kAidText); }, -1, "", 11,
       "0288", 0},
      {"ReadClockKeyAuth", [](int32_t h, Out& o) { return ReadClockKeyAuth(h, o.v); }, -1, "", 11, "0604", 0},
      {"SetClockKeyAuth", [](int32_t h, Out&) { return SetClockKeyAuth(h, 1); }, -1, "", 11, "0684", 0},
      {"ReadConsumeTimeSpan", [](int32_t h, Out& o) { return ReadConsumeTimeSpan(h, o.v); }, -1, "", 11, "020B", 0},
      {"SetConsumeTimeSpan", [](int32_t h, Out&) { return SetConsumeTimeSpan(h, 1, 7, 30, 9, 0); }, -1, "", 11, "028B", 0},
      {"ReadDayConsumeTimes", [](int32_t h, Out& o) { return ReadDayConsumeTimes(h, o.v); }, -1, "", 11, "020C", 0},
      {"SetDayConsumeTimes", [](int32_t h, Out&) { return SetDayConsumeTimes(h, 3); }, -1, "", 11, "028C", 0},
      {"ReadperConsumelimit", [](int32_t h, Out& o) { return ReadperConsumelimit(h, o.v); }, -1, "", 11, "020D", 0},
      {"SetperConsumelimit", [](int32_t h, Out&) { return SetperConsumelimit(h, 500); }, -1, "", 11, "028D", 0},
      {"ReadDayConsumelimit", [](int32_t h, Out& o) { return ReadDayConsumelimit(h, o.v); }, -1, "", 11, "020E", 0},
      {"SetDayConsumelimit", [](int32_t h, Out&) { return SetDayConsumelimit(h, 5000); }, -1, "", 11, "028E", 0},
      {"GetWorkModelSta", [](int32_t h, Out& o) { return GetWorkModelSta(h, &o.v[0], &o.v[1]); }, -1, "", 11, "0216", 0},
      {"SetWorkModelSta", [](int32_t h, Out&) { return SetWorkModelSta(h, 1, 2); }, -1, "", 11, "0296", 0},
      {"GetCurrentWorkModelSta", [](int32_t h, Out& o) { return GetCurrentWorkModelSta(h, &o.v[0], &o.v[1]); }, -1, "",
       11, "0217", 0},
      {"GetConsumetimeParam", [](int32_t h, Out& o) { return GetConsumetimeParam(h, &o.v[0], &o.v[1]); }, -1, "", 11,
       "0218", 0},
      {"SetConsumetimeParam", [](int32_t h, Out&) { return SetConsumetimeParam(h, 1, 2); }, -1, "", 11, "0298", 0},
      {"ReadCardContrParam",
       [](int32_t h, Out& o) {
         // The seven results go into neighbouring slots of the array, v[0] to v[6], which leaves
         // room in its sixteen entries.
         int32_t* v = o.v;
         return ReadCardContrParam(h, 1, v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6);
       },
       -1, "", 11, "0219", 0},
      {"SetCardContrParam", [](int32_t h, Out&) { return SetCardContrParam(h, 1, 2, 3, 4, 5, 6, 7); }, -1, "", 11, "0299",
       0},
      {"ReadRealTimeCardType", [](int32_t h, Out& o) { return ReadRealTimeCardType(h, o.v); }, -1, "", 11, "060A", 0},
      {"SetRealTimeCardType", [](int32_t h, Out&) { return SetRealTimeCardType(h, 1); }, -1, "", 11, "068A", 0},
      {"ReadSoundSet", [](int32_t h, Out& o) { return ReadSoundSet(h, &o.v[0], &o.v[1], &o.v[2]); }, -1, "", 11, "010A",
       0},
      {"SetSoundSet", [](int32_t h, Out&) { return SetSoundSet(h, 1, 2, 3); }, -1, "", 11, "018A", 0},
      // Without the card key setting the key is not sent.
      {"setStaticAuthor", [](int32_t h, Out&) { return setStaticAuthor(h, 1, 1, "0102030405060708"); }, -1, "", 11, "",
       9},
      {"SetManagerCardEx", [](int32_t h, Out&) { return SetManagerCardEx(h, 1, 2, "12AB34CD", "123456"); }, -1, "", 11,
       "0184", 0},
      {"ReadManagerCardEx", [](int32_t h, Out& o) { return ReadManagerCardEx(h, 1, o.v, o.bytes); }, -1, "", 11, "0104",
       0},
      {"SetTimePeriods", [](int32_t h, Out& o) { return SetTimePeriods(h, 1, o.bytes); }, -1, "", 11, "0188", 0},
      {"ReadTimePeriods", [](int32_t h, Out& o) { return ReadTimePeriods(h, o.v, o.bytes); }, -1, "", 11, "0108", 0},
      {"ConsumeMachineDeductMoney", [](int32_t h, Out& o) { return ConsumeMachineDeductMoney(h, 100, o.v); }, 12, "", 11,
       "02C1", 0},
      // ---- consumption settings of old-protocol terminals ----
      {"SetGroupAID", [](int32_t h, Out&) { return SetGroupAID(h, "1234"); }, 0, "CY3000025081234", 1, "", 0},
      {"SetProvinceAID", [](int32_t h, Out&) { return SetProvinceAID(h, "1234"); }, 0, "CY3000025141234", 1, "", 0},
      {"SetEnterpriseAID", [](int32_t h, Out&) { return SetEnterpriseAID(h, "1234"); }, 0, "CY3000025201234", 1, "", 0},
      {"SetConsumeKey", [](int32_t h, Out&) { return SetConsumeKey(h, "000102030405060708090A0B0C0D0E0F", 0x100); }, 0,
       "CY40000000102030405060708090A0B0C0D0E0F", 1, "", 0},
      {"SetChargeKey", [](int32_t h, Out&) { return SetChargeKey(h, "0102030405060708", 1); }, 0, "CY40101", 1, "", 0},
      {"SetTACKey", [](int32_t h, Out&) { return SetTACKey(h, "0102030405060708", 1); }, 0, "CY40102", 1, "", 0},
      {"SetAreaCode", [](int32_t h, Out&) { return SetAreaCode(h, "0571"); }, 0, "CY3000024570571", 1, "", 0},
      {"RestoreFactorySetting", [](int32_t h, Out&) { return RestoreFactorySetting(h); }, 0, "CYS000002", 1, "", 0},
      {"GetAllowanceLimitMoney", [](int32_t h, Out& o) { return GetAllowanceLimitMoney(h, o.v); }, 0, "CY30100246202", 1, "", 0},
      {"SetAllowanceLimitMoney", [](int32_t h, Out&) { return SetAllowanceLimitMoney(h, 300); }, 0, "CY300002462012C", 1, "", 0},
      {"GetAllowanceLimitTimes", [](int32_t h, Out& o) { return GetAllowanceLimitTimes(h, o.v); }, 0, "CY30100246401", 1, "", 0},
      {"SetAllowanceLimitTimes", [](int32_t h, Out&) { return SetAllowanceLimitTimes(h, 3); }, 0, "CY30000246403", 1, "", 0},
      {"SetClockTimePeriodsK09", [](int32_t h, Out&) { return SetClockTimePeriodsK09(h, "08001200", "13001800"); }, 0,
       "CY3050800120013001800", 1, "", 0},
      {"ClearClockTimePeriodsK09", [](int32_t h, Out&) { return ClearClockTimePeriodsK09(h); }, 0, "CY305FFFFFFFF", 1, "", 0},
      {"ReadClockTimePeriodsK09", [](int32_t h, Out& o) { return ReadClockTimePeriodsK09(h, o.text, o.text2); }, 0,
       "CY305", 1, "", 0},
      {"SetAllowChargeUpperLimitK09", [](int32_t h, Out&) { return SetAllowChargeUpperLimitK09(h, 1, 500, 70000); }, 0,
       "CY3060101F4011170", 1, "", 0},
      {"ReadAllowChargeUpperLimitK09",
       [](int32_t h, Out& o) { return ReadAllowChargeUpperLimitK09(h, 1, &o.v[0], &o.v[1]); }, 0, "CY30601", 1, "", 0},
      {"SetAllowChargeMoneyK09", [](int32_t h, Out&) { return SetAllowChargeMoneyK09(h, 1, 2, 3); }, 0, "CY308000100020003", 1, "", 0},
      {"ReadAllowChargeMoneyK09",
       [](int32_t h, Out& o) { return ReadAllowChargeMoneyK09(h, &o.v[0], &o.v[1], &o.v[2]); }, 0, "CY308", 1, "", 0},
      {"SetAllowChargePeriodsK09", [](int32_t h, Out&) { return SetAllowChargePeriodsK09(h, "A", "B", "C"); }, 0,
       "CY309ABC", 1, "", 0},
      {"ReadAllowChargePeriodsK09",
       [](int32_t h, Out& o) { return ReadAllowChargePeriodsK09(h, o.text, o.text2, o.text3); }, 0, "CY309", 1, "", 0},
      {"SetHolidaytable", [](int32_t h, Out&) { return SetHolidaytable(h, "0101"); }, 0, "CY3040101", 1, "", 0},
      {"Readholidaytabale", [](int32_t h, Out& o) { return Readholidaytabale(h, &o.handed[0]); }, 0, "CY304", 1, "", 0},
      {"ClearAllowChargePeriodsK09", [](int32_t h, Out&) { return ClearAllowChargePeriodsK09(h); }, 0, "CY309FFFFFFFFFFFFFFFFFFFFFFFF", 1, "", 0},
      {"SetClockTimePeriodsK09Ex", [](int32_t h, Out&) { return SetClockTimePeriodsK09Ex(h, "08001200\r\n"); }, 0,
       "CY30508001200", 1, "", 0},
      {"ReadClockTimePeriodsK09Ex", [](int32_t h, Out& o) { return ReadClockTimePeriodsK09Ex(h, o.text); }, 0,
       "CY305", 1, "", 0},
      {"DeleteAllowCharge", [](int32_t h, Out&) { return DeleteAllowCharge(h, "12345678"); }, 0, "CHB0800000012345678", 1, "05C1", 1},
      {"DeleteAllAllowCharge", [](int32_t h, Out&) { return DeleteAllAllowCharge(h); }, 0, "CHB", 1, "05C1", 1},
      // ---- clock, time and work modes ----
      {"ReadWeekProperty", [](int32_t h, Out& o) { return ReadWeekProperty(h, o.bytes); }, 12, "", 11, "0105", 0},
      {"SetWeekProperty", [](int32_t h, Out& o) { return SetWeekProperty(h, o.bytes); }, 12, "", 11, "0185", 0},
      {"ReadDayProperty", [](int32_t h, Out& o) { return ReadDayProperty(h, o.v, o.bytes); }, 12, "", 11, "0106", 0},
      {"SetDayProperty", [](int32_t h, Out& o) { return SetDayProperty(h, 1, o.bytes); }, 12, "", 11, "0186", 0},
      {"ReadTimeGroup", [](int32_t h, Out& o) { return ReadTimeGroup(h, o.v, o.bytes); }, 12, "", 11, "0107", 0},
      {"SetTimeGroup", [](int32_t h, Out& o) { return SetTimeGroup(h, 1, o.bytes); }, 12, "", 11, "0187", 0},
      {"ReadAutoCorrectTime", [](int32_t h, Out& o) { return ReadAutoCorrectTime(h, &o.v[0], &o.v[1], &o.v[2]); }, 12,
       "", 11, "0109", 0},
      {"SetAutoCorrectTime", [](int32_t h, Out&) { return SetAutoCorrectTime(h, 1, 2, 3); }, 12, "", 11, "0189", 0},
      {"FixedUserParam", [](int32_t h, Out&) { return FixedUserParam(h, 1); }, 12, "", 11, "01C2", 0},
      {"ReadRecordWarning", [](int32_t h, Out& o) { return ReadRecordWarning(h, o.v); }, 12, "", 11, "0403", 0},
      {"SetRecordWarning", [](int32_t h, Out&) { return SetRecordWarning(h, 100); }, 12, "", 11, "0483", 0},
      {"ReadCardTimeInterval_4G", [](int32_t h, Out& o) { return ReadCardTimeInterval_4G(h, &o.v[0], &o.v[1]); }, 12, "",
       11, "0102", 0},
      {"SetCardTimeInterval_4G", [](int32_t h, Out&) { return SetCardTimeInterval_4G(h, 10, 60); }, 12, "", 11, "0182",
       0},
      {"SetAllDeviceWorkMode", [](int32_t h, Out&) { return SetAllDeviceWorkMode(h, 1, 2, 3, 4, 5, 6, 7, 8); }, 12, "",
       11, "0183", 0},
      {"ReadAllDeviceWorkMode",
       [](int32_t h, Out& o) {
         // Eight modes come back from one 0103 request. The rows that read a single mode expect
         // the same request, and those that set a single mode expect 0103 before 0183, because the
         // modes travel together and the others must be known before they are written back.
         int32_t* v = o.v;
         return ReadAllDeviceWorkMode(h, v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7);
       },
       12, "", 11, "0103", 0},
      {"ReadDeviceWorkMode", [](int32_t h, Out& o) { return ReadDeviceWorkMode(h, o.v); }, 12, "", 11, "0103", 0},
      {"ReadDeviceRecordSaveMode", [](int32_t h, Out& o) { return ReadDeviceRecordSaveMode(h, o.v); }, 12, "", 11, "0103",
       0},
      {"ReadDeviceExtraInterMode", [](int32_t h, Out& o) { return ReadDeviceExtraInterMode(h, o.v); }, 12, "", 11, "0103",
       0},
      {"ReadDeviceRingControlMode", [](int32_t h, Out& o) { return ReadDeviceRingControlMode(h, o.v); }, 12, "", 11,
       "0103", 0},
      {"ReadAttendMachineMode", [](int32_t h, Out& o) { return ReadAttendMachineMode(h, o.v); }, 12, "", 11, "0103", 0},
      {"ReadDoorMachineMode", [](int32_t h, Out& o) { return ReadDoorMachineMode(h, o.v); }, 12, "", 11, "0103", 0},
      {"ReadConsumeMachineMode", [](int32_t h, Out& o) { return ReadConsumeMachineMode(h, o.v); }, 12, "", 11, "0103", 0},
      {"SetDeviceWorkMode", [](int32_t h, Out&) { return SetDeviceWorkMode(h, 1); }, 12, "", 11, "0103 0183", 0},
      {"SetDeviceRecordSaveMode", [](int32_t h, Out&) { return SetDeviceRecordSaveMode(h, 1); }, 12, "", 11, "0103 0183",
       0},
      {"SetDeviceExtraInterMode", [](int32_t h, Out&) { return SetDeviceExtraInterMode(h, 1); }, 12, "", 11, "0103 0183",
       0},
      {"SetDeviceRingControlMode", [](int32_t h, Out&) { return SetDeviceRingControlMode(h, 1); }, 12, "", 11,
       "0103 0183", 0},
      {"SetAttendMachineMode", [](int32_t h, Out&) { return SetAttendMachineMode(h, 1); }, 12, "", 11, "0103 0183", 0},
      {"SetDoorMachineMode", [](int32_t h, Out&) { return SetDoorMachineMode(h, 1); }, 12, "", 11, "0103 0183", 0},
      {"SetConsumeMachineMode", [](int32_t h, Out&) { return SetConsumeMachineMode(h, 1); }, 12, "", 11, "0103 0183", 0},
      {"GetDeviceType", [](int32_t h, Out& o) { return GetDeviceType(h, o.bytes); }, -1, "", 11, "", 0},
      {"SelectClockID", [](int32_t, Out&) { return SelectClockID(1); }, 0, "", 0, "", 0},
      {"OldCallClock", [](int32_t h, Out&) { return OldCallClock(h, 2); }, 0, "", 1,
       "8003 0402 0501", 1},
      {"QuickOldCallClock", [](int32_t, Out&) { return QuickOldCallClock(1, 2); }, 0, "", 0, "", 0},
      {"QuickCallClock", [](int32_t, Out&) { return QuickCallClock(1, 2, 3); }, 0, "", 0, "", 0},
      // ---- doors ----
      {"ReadDoorPassword", [](int32_t h, Out& o) { return ReadDoorPassword(h, 2, o.v, o.text); }, 12, "", 11, "020F", 0},
      {"SetDoorPassword", [](int32_t h, Out&) { return SetDoorPassword(h, 2, 1, "123456"); }, 12, "", 11, "028F", 0},
      {"ReadDoorTimeParam", [](int32_t h, Out& o) { return ReadDoorTimeParam(h, 1, o.v); }, 12, "", 11, "0211", 0},
      {"SetDoorTimeParam", [](int32_t h, Out&) { return SetDoorTimeParam(h, 1, 5); }, 12, "", 11, "0291", 0},
      {"ReadDoorControlParam",
       [](int32_t h, Out& o) { return ReadDoorControlParam(h, 1, &o.v[0], &o.v[1], &o.v[2], &o.v[3]); }, 12, "", 11,
       "0212", 0},
      {"SetDoorControlParam", [](int32_t h, Out&) { return SetDoorControlParam(h, 1, 1, 2, 3, 4); }, 12, "", 11, "0292",
       0},
      {"ReadDoorLinkageParam", [](int32_t h, Out& o) { return ReadDoorLinkageParam(h, 1, &o.v[0], &o.v[1], o.bytes); },
       12, "", 11, "0215", 0},
      {"SetDoorLinkageParam", [](int32_t h, Out& o) { return SetDoorLinkageParam(h, 1, 1, 1, o.bytes); }, 12, "", 11,
       "0295", 0},
      {"RealControlDoor", [](int32_t h, Out&) { return RealControlDoor(h, 3); }, 12, "", 11, "02C2", 0},
      {"RealReadDoorState", [](int32_t h, Out& o) { return RealReadDoorState(h, o.v); }, 12, "", 11, "02C3", 0},
      {"ReadDoorReaderEnterType", [](int32_t h, Out& o) { return ReadDoorReaderEnterType(h, 1, o.v); }, 12, "", 11,
       "021A", 0},
      {"SetDoorReaderEnterType", [](int32_t h, Out&) { return SetDoorReaderEnterType(h, 1, 1); }, 12, "", 11, "029A", 0},
      {"ReadCardCountOfOpenDoor", [](int32_t h, Out& o) { return ReadCardCountOfOpenDoor(h, o.v); }, 12, "", 11, "021B",
       0},
      {"SetCardCountOfOpenDoor", [](int32_t h, Out&) { return SetCardCountOfOpenDoor(h, 2); }, 12, "", 11, "029B", 0},
      {"ReadCardArrayOfOpenDoor", [](int32_t h, Out& o) { return ReadCardArrayOfOpenDoor(h, 1, o.v, o.text); }, 12, "",
       11, "021C", 0},
      {"SetCardArrayOfOpenDoor", [](int32_t h, Out& o) { return SetCardArrayOfOpenDoor(h, 1, 1, o.text); }, 12, "", 11,
       "029C", 0},
      {"ReadDoorOpenKind", [](int32_t h, Out& o) { return ReadDoorOpenKind(h, o.v); }, 12, "", 11, "0210", 0},
      {"SetDoorOpenKind", [](int32_t h, Out&) { return SetDoorOpenKind(h, 1); }, 12, "", 11, "0290", 0},
      // ---- cards and display ----
      {"ReadCardFormatDirectory", [](int32_t h, Out& o) { return ReadCardFormatDirectory(h, o.v); }, 12, "", 11, "021D",
       0},
      {"SetCardFormatDirectory", [](int32_t h, Out&) { return SetCardFormatDirectory(h, 1); }, 12, "", 11, "029D", 0},
      {"ReadBlackLightDisplayType", [](int32_t h, Out& o) { return ReadBlackLightDisplayType(h, o.v); }, 12, "", 11,
       "030C", 0},
      {"SetBlackLightDisplayType", [](int32_t h, Out&) { return SetBlackLightDisplayType(h, 1); }, 12, "", 11, "038C", 0},
      {"ReadScreenSetup", [](int32_t h, Out& o) { return ReadScreenSetup(h, 1, o.text); }, 12, "", 11, "0303", 0},
      {"SetScreenSetup", [](int32_t h, Out&) { return SetScreenSetup(h, 1, ""); }, 12, "", 11, "0383", 0},
      {"ReadDisplaySetup", [](int32_t h, Out& o) { return ReadDisplaySetup(h, 1, o.bytes, o.v); }, 12, "", 11, "0303", 0},
      {"SetDisplaySetup", [](int32_t h, Out& o) { return SetDisplaySetup(h, 1, o.bytes, 4); }, 12, "", 11, "0383", 0},
      {"ReadBlockParam", [](int32_t h, Out& o) { return ReadBlockParam(h, &o.v[0], &o.v[1], &o.v[2]); }, 12, "", 11,
       "0601", 0},
      {"SetBlockParam", [](int32_t h, Out& o) { return SetBlockParam(h, &o.v[0], &o.v[1], &o.v[2]); }, 12, "", 11, "0681",
       0},
      {"WriteDeviceICCardPassWord",
       [](int32_t h, Out&) { return WriteDeviceICCardPassWord(h, 1, "FFFFFFFFFFFF", "FFFFFFFFFFFF"); }, 12, "", 11,
       "06C1", 0},
      {"ReadMFCardPasswordSelect", [](int32_t h, Out& o) { return ReadMFCardPasswordSelect(h, o.v); }, 12, "", 11, "0603",
       0},
      {"SetMFCardPassWordSelect", [](int32_t h, Out&) { return SetMFCardPassWordSelect(h, 1); }, 12, "", 11, "0683", 0},
      {"ReadClockInResult", [](int32_t h, Out& o) { return ReadClockInResult(h, o.v, o.text); }, 12, "", 11, "0306", 0},
      {"SetCardResult", [](int32_t h, Out&) { return SetCardResult(h, 9, "OK"); }, 12, "", 11, "0386", 0},
      {"ReadCardFormat", [](int32_t h, Out& o) { return ReadCardFormat(h, 0, o.xml, o.v); }, 12, "", 11,
       "0607 0605 0608 0608 0608 0608 0608 0608 0608 0608 0609", 0},
      {"SetCardFormat", [](int32_t h, Out&) { return SetCardFormat(h, 0, kCardFormat, 0); }, 12, "", 11, "0687", 0},
      // ---- network and serial settings ----
      {"ReadCommBaudRate", [](int32_t h, Out& o) { return ReadCommBaudRate(h, o.v); }, -1, "", 11, "0002", 0},
      {"SetReadCommBaudRate", [](int32_t h, Out&) { return SetReadCommBaudRate(h, 9600); }, -1, "", 11, "0082", 0},
      {"ReadLanIP",
       [](int32_t h, Out& o) { return ReadLanIP(h, o.ip, o.mask, o.gateway, &o.v[0], &o.v[1], &o.byte, o.mac); }, -1, "",
       11, "0003", 0},
      {"SetLanIP", [](int32_t h, Out&) { return SetLanIP(h, "10.0.0.5", "255.0.0.0", "10.0.0.1", 5005, 5006, 0); }, 12,
       "", 11, "0003 8082", 0},
      {"ReadRemoteIP", [](int32_t h, Out& o) { return ReadRemoteIP(h, o.text, o.v, &o.byte, o.bytes, &o.v[1]); }, 12, "",
       11, "0005", 0},
      {"SetRemoteIP", [](int32_t h, Out& o) { return SetRemoteIP(h, "10.0.0.9", 8080, 1, o.bytes, 0); }, 12, "", 11,
       "0085", 0},
      {"ReadRemoteIPEx",
       [](int32_t h, Out& o) {
         // Five integers come back, in v[0] to v[4]. The request is the same 0005 that
         // ReadRemoteIP sends; the two exports differ in how many outputs they take.
         return ReadRemoteIPEx(h, o.text, &o.v[0], &o.v[1], &o.v[2], &o.v[3], o.bytes, &o.v[4]);
       },
       12, "", 11, "0005", 0},
      {"SetRemoteIPEx", [](int32_t h, Out& o) { return SetRemoteIPEx(h, "10.0.0.9", 8080, 1, 0, 1, o.bytes, 0); }, 12, "",
       11, "0085", 0},
      // ---- records, record formats, real-time records ----
      {"ReadRecordFmt", [](int32_t h, Out& o) { return ReadRecordFmt(h, o.text, o.v); }, -1, "", 11, "0402", 0},
      {"ReadRecordReturnFormat", [](int32_t h, Out& o) { return ReadRecordReturnFormat(h, o.v, o.text); }, 12, "", 11,
       "0402", 0},
      {"SetRecordReturnFormat", [](int32_t h, Out&) { return SetRecordReturnFormat(h, 2, "\x80\x81"); }, 12, "", 11,
       "0482", 0},
      {"ReadRecordSaveFormat", [](int32_t h, Out& o) { return ReadRecordSaveFormat(h, o.v, o.text); }, 12, "", 11, "0401",
       0},
      {"SetRecordSaveFormat", [](int32_t h, Out&) { return SetRecordSaveFormat(h, "\x80\x81", 2); }, 12, "", 11, "0481",
       0},
      {"ReadDeviceRecord", [](int32_t h, Out& o) { return ReadDeviceRecord(h, o.v, &o.records); }, -1, "CA2", 0,
       "0402 0441", 0},
      {"ReadDeviceRecordNotDel", [](int32_t h, Out& o) { return ReadDeviceRecordNotDel(h, 0, o.v, &o.records); }, -1, "",
       11, "0441", 0},
      {"RecoveryRecord", [](int32_t h, Out& o) { return RecoveryRecord(h, 1, o.v, &o.records); }, 12, "", 11, "0441", 0},
      {"DeleteRecrodBeforeDate", [](int32_t h, Out& o) { return DeleteRecrodBeforeDate(h, 2024, 1, 31, o.v); }, 12, "",
       12, "04C1", 0},
      {"RealReadRecord_4G", [](int32_t h, Out& o) { return RealReadRecord_4G(h, 2, &o.byte, o.bytes); }, 12, "END", 11, "060A 0B01",
       0},
      {"RealFeedBack_4G", [](int32_t h, Out&) { return RealFeedBack_4G(h, 2, 0, "", "12345678", 1, 2, 3); }, 12, "END", 11,
       "0B02", 0},
      // ---- name lists and list formats ----
      {"ReadNameListFmt", [](int32_t h, Out& o) { return ReadNameListFmt(h, o.text, o.v); }, -1, "", 11, "0501", 0},
      {"ReadListCardSaveFormat", [](int32_t h, Out& o) { return ReadListCardSaveFormat(h, o.v, o.text); }, 12, "", 11,
       "0501", 0},
      {"SetListCardSaveForamt", [](int32_t h, Out&) { return SetListCardSaveForamt(h, "\x80\x81", 2); }, 12, "", 11,
       "0581", 0},
      // ---- members sent whatever protocol the device speaks: an old-protocol clock does not
      // answer current-protocol frames (and hears no command of its own in them) ----
      {"InitDeviceSetting", [](int32_t h, Out&) { return InitDeviceSetting(h, 1); }, -1, "", 7, "01C1", 0},
      {"ReadLanIPAndMac_4G",
       [](int32_t h, Out& o) {
         // The four texts are received in the handed slots and not in local pointers, so that they
         // are freed when the Out of this call goes out of scope.
         return ReadLanIPAndMac_4G(h, &o.handed[0], &o.handed[1], &o.handed[2], &o.v[0], &o.v[1], &o.v[2], &o.handed[3]);
       },
       12, "", 7, "8002", 0},
      {"ReadDeviceIP",
       [](int32_t h, Out& o) { return ReadDeviceIP(h, o.ip, o.mask, o.gateway, 0, &o.v[0], &o.byte, o.mac); }, 12, "",
       7, "0003", 0},
      {"SetLanIPAndMac2",
       [](int32_t h, Out& o) { return SetLanIPAndMac2(h, 0x0A000005, 0xFF000000, 0x0A000001, o.mac, 1, 2, 0, 1); }, 12,
       "", 8, "", 8},
      {"SetDeviceIP", [](int32_t h, Out&) { return SetDeviceIP(h, "10.0.0.5", "255.0.0.0", "00 1a 2b 3c 4d 5e", 5005, 0); },
       12, "", 7, "0003 8082", 0},
      {"ClearAllNamelist", [](int32_t h, Out&) { return ClearAllNamelist(h); }, -1, "", 0, "05C1", 0},
  };
}

// The names of the family in the export list: from its heading to the next.
std::set<std::string> FamilyNames() {
  // The path is a macro that has to be defined for this source when it is built.
  std::ifstream list(QV_EXPORT_LIST);
  std::set<std::string> names;
  bool inside = false;
  for (std::string line; std::getline(list, line);) {
    // Every line that starts with # is treated as a heading and sets the state anew. A plain
    // remark inside the family's section would therefore end it, and the names after it would no
    // longer be required to have a row.
    if (line.starts_with("#")) {
      inside = line.starts_with("# Second-generation settings");
      continue;
    }
    // Names are taken as whole lines, so a trailing blank or carriage return would make a name
    // differ from the one in its row. Names that stand outside the section are passed over.
    if (inside && !line.empty()) names.insert(line);
  }
  return names;
}

// Walks through the table and puts each export through the same steps: call both devices, try two
// invalid handles, then the old clock, then the current device, looking after each step at what
// was heard. The order matters, since each look is the baseline for the next. Expectations within
// a row do not stop the loop, so one run reports all rows that differ, whereas a device that
// cannot be called ends the test.
TEST_F(SettingExports, UnknownHandleOldClockAndCurrentDevice) {
  // A fatal failure inside a helper only leaves the helper. The wrapper makes it end this test
  // too, because old_ would be of no use without the open link.
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  // If this variable is set, whatever its value, the test prints what was observed instead of
  // comparing it with the last four fields of a row. The checks with invalid handles still run.
  const bool learn = std::getenv("QV_LEARN_ROWS") != nullptr;
  std::set<std::string> covered;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    // The name is compared with the export list at the end, so it has to match the exported
    // spelling exactly, odd spellings included.
    covered.insert(row.name);
    // Calls of a row before may have ended the device's call.
    ASSERT_EQ(CallClock(old_, 2), 1);
    ASSERT_EQ(CallClock(current_, 1), 1);
    // Calling the clock may itself cause traffic. The requests are dropped only after both calls,
    // so that the row sees just what its own export sends.
    device().ClearRequests();
    // The old line's commands are not cleared, so their number after CallClock serves as the start
    // of this row.
    const size_t line_before = LineCommands().size();
    // Counts what both datagram carriers received, below the level of decoded requests. That way
    // even a datagram that no device took as a request would be noticed in the check with invalid
    // handles.
    const size_t udp_before = carriers_[0]->received().size() + carriers_[1]->received().size();
    {
      // Both invalid handles share one set of buffers. It ends with the block, so nothing written
      // here can reach the calls on real devices.
      Out out;
      EXPECT_EQ(row.call(kUnknownHandle, out), row.unknown) << "unknown handle";
      EXPECT_EQ(row.call(0, out), row.unknown) << "handle 0";
    }
    EXPECT_EQ(LineCommands().size(), line_before) << "an unknown handle reaches no device";
    EXPECT_EQ(carriers_[0]->received().size() + carriers_[1]->received().size(), udp_before);

    // Declared outside the block because the result is compared later, while the buffers and the
    // texts in them are released as soon as the call is over.
    int32_t old_result = 0;
    // The time is only shown in the printed line of the learning run; no expectation depends on
    // it.
    const auto old_start = std::chrono::steady_clock::now();
    {
      // Each device gets fresh, zeroed buffers. Setters that take their input from Out would
      // otherwise send whatever an earlier call had left there.
      Out out;
      old_result = row.call(old_, out);
    }
    const auto old_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - old_start).count();
    // Kept as a value, because it is used twice: against the row, and after the current device's
    // call to see whether the line has heard anything more.
    const std::string old_heard = LineHeardFrom(line_before);
    // This look must come before the current device is called. It shows whether the old clock's
    // call went astray and at the same time empties the request list for the next step.
    const std::string heard_by_current_of_old = CurrentHeard();
    int32_t current_result = 0;
    {
      Out out;
      current_result = row.call(current_, out);
    }
    const std::string current_heard = CurrentHeard();
    if (learn) {
      // The printed fields are those a row needs: result and commands for the old clock, then the
      // same for the current device. The line text is escaped, so control bytes can be seen.
      std::printf("LEARN %s | old %d \"%s\" %lld ms | current %d \"%s\"\n", row.name, old_result,
                  Printable(old_heard).c_str(), static_cast<long long>(old_ms), current_result, current_heard.c_str());
      // Leaves out the comparisons below but not the search for exports without a row, which
      // follows the loop.
      continue;
    }
    EXPECT_EQ(old_result, row.old_result) << "old-protocol clock";
    EXPECT_EQ(old_heard, row.old_heard) << "old-protocol clock";
    EXPECT_EQ(heard_by_current_of_old, "") << "the current-protocol device hears nothing of an old-protocol call";
    EXPECT_EQ(current_result, row.current_result) << "current-protocol device";
    EXPECT_EQ(current_heard, row.current_heard) << "current-protocol device";
    // Reads again from the same start, so a command that the current device's call had put on the
    // old line would appear as an extra part at the end and break the equality.
    EXPECT_EQ(LineHeardFrom(line_before), old_heard) << "the old-protocol line hears nothing of the current call";
  }
  covered.insert("ReadK20IP");  // no link handle: a test of its own on the loopback LAN
  std::set<std::string> missing;
  // The comparison goes one way: a listed name without a row is reported, but a row whose name is
  // not in the list is not.
  for (const auto& name : FamilyNames())
    if (!covered.contains(name)) missing.insert(name);
  // The braces build a vector from the iterators of the set, so the missing names appear in sorted
  // order in one message.
  EXPECT_TRUE(missing.empty()) << "exports without a row: " << Join({missing.begin(), missing.end()}, ", ");
}


// The format reads hand out the format bytes with their terminating zero as lower-case hex text.
TEST_F(SettingExports, FormatReadsGiveHexTextWithTheTerminatingZero) {
  Answer(0x0402, Bytes{0x18, 0x8A, 0x01});  // record length 24, a two-byte format
  Answer(0x0501, Bytes{0x20, 0xF1});        // entry length 32, a one-byte format
  Out out;
  // Out starts with zeros, so the buffer is filled with x first; otherwise nobody could tell
  // whether the export had cleared it.
  std::memset(out.text, 'x', sizeof out.text);
  ASSERT_EQ(ReadRecordFmt(current_, out.text, out.v), 0);
  // Each byte gives two digits and a blank, including the last one. The length byte 0x18 is not
  // part of the text but comes back as the number 24.
  EXPECT_STREQ(out.text, "8a 01 00 ");
  EXPECT_EQ(out.v[0], 24);
  EXPECT_EQ(out.text[sizeof out.text - 1], 0) << "the whole buffer is zeroed first";
  ASSERT_EQ(ReadNameListFmt(current_, out.text, out.v), 0);
  EXPECT_STREQ(out.text, "f1 00 ");
  EXPECT_EQ(out.v[0], 32);

  // From here on the device gives no answer to this command, while the buffer is filled with x
  // again to show that the failing call clears it too.
  Silence(0x0402);
  std::memset(out.text, 'x', sizeof out.text);
  // Only the failure itself is required here, not a particular result code.
  EXPECT_NE(ReadRecordFmt(current_, out.text, out.v), 0);
  EXPECT_EQ(out.text[0], 0) << "a failed read leaves the buffer zeroed";
}

// Door passwords 1, 4 and 5 have four digits; the others six.
TEST_F(SettingExports, ShortDoorPasswordsHaveFourDigits) {
  // The same answer serves both reads below, and its door byte says 2 in either case. The
  // different lengths can therefore only come from the door number the caller asked for.
  Answer(0x020F, Bytes{0x02, 0x01, 0x12, 0x34, 0x56});  // door, value, password bytes
  Out out;
  std::memset(out.text, 'x', sizeof out.text);
  ASSERT_EQ(ReadDoorPassword(current_, 4, out.v, out.text), 0);
  // The password bytes hold two digits each, so door 4 takes 12 and 34 and drops the third byte,
  // 56. Door 2 uses all three.
  EXPECT_STREQ(out.text, "1234");
  EXPECT_EQ(out.text[sizeof out.text - 1], 0);
  ASSERT_EQ(ReadDoorPassword(current_, 2, out.v, out.text), 0);
  EXPECT_STREQ(out.text, "123456");
  // Takes the two reads out of the request list, so that the comparison below holds the writes
  // alone.
  HeardRequests();

  ASSERT_EQ(SetDoorPassword(current_, 1, 7, "123456"), 0);
  ASSERT_EQ(SetDoorPassword(current_, 2, 7, "123456"), 0);
  // Both calls give six digits. For door 1 only the first four are sent and the third byte is
  // filled with ff; for door 2 all three bytes carry digits. The 07 is the value passed beside the
  // password.
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"028F: 01 07 12 34 ff", "028F: 02 07 12 34 56"}));
}

// SetLanIP keeps the MAC the device reports; a failed read writes nothing. SetDeviceIP keeps the
// gateway, second port and setting byte as read and answers the write's own result.
TEST_F(SettingExports, NetworkSettersKeepWhatTheHostDoesNotGive) {
  // The settings as the device stores them, 23 bytes: address, mask and gateway with four bytes
  // each, two ports with the high byte first (0x1388 is 5000, 0x07D0 is 2000), one setting byte
  // and six bytes of MAC. The values differ from those the host passes below, so it can be seen
  // which side a written byte came from.
  const Bytes read{192, 168, 1, 100, 255, 255, 255, 0, 192, 168, 1, 1, 0x13, 0x88, 0x07, 0xD0, 0x05,
                   0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  device().With<sim::ae::NetworkStore>([&](sim::ae::NetworkStore& n) { n.lan = read; });
  ASSERT_EQ(SetLanIP(current_, "10.0.0.5", "255.0.0.0", "10.0.0.1", 5005, 5006, 1), 0);
  auto heard = HeardRequests();
  // Must be fatal, because the entries are indexed right after it.
  ASSERT_EQ(heard.size(), 2u);
  // A read carries no data, so its text is the bare code without a colon.
  EXPECT_EQ(heard[0], "0003");
  EXPECT_EQ(heard[1].substr(0, 4), "8082");
  // The host passed no MAC to SetLanIP, so these six bytes can only come from the read before the
  // write.
  EXPECT_NE(heard[1].find("00 1a 2b 3c 4d 5e"), std::string::npos) << heard[1];

  // Puts the stored settings back, whatever the first write left there, so that the gateway looked
  // for below is again 192.168.1.1.
  device().With<sim::ae::NetworkStore>([&](sim::ae::NetworkStore& n) { n.lan = read; });
  ASSERT_EQ(SetDeviceIP(current_, "10.0.0.7", "255.255.0.0", "00 11 22 33 44 55", 6000, 0), 0);
  heard = HeardRequests();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], "0003");
  EXPECT_NE(heard[1].find("c0 a8 01 01"), std::string::npos) << "the gateway read: " << heard[1];
  // Here the MAC comes from the host and replaces the one that was read, unlike in SetLanIP.
  EXPECT_NE(heard[1].find("00 11 22 33 44 55"), std::string::npos) << heard[1];

  // The mask has three parts instead of four, which makes the call fail with 12. The flag is 1
  // here and 0 in the successful call above.
  EXPECT_EQ(SetDeviceIP(current_, "10.0.0.7", "255.255.0", "00 11 22 33 44 55", 6000, 1), 12)
      << "a failed write is reported whatever the flag";
  // Drops whatever the failed call sent, since the last check counts the requests exactly.
  HeardRequests();
  Silence(0x0003);
  EXPECT_NE(SetLanIP(current_, "10.0.0.5", "255.0.0.0", "10.0.0.1", 5005, 5006, 1), 0);
  EXPECT_NE(SetDeviceIP(current_, "10.0.0.7", "255.255.0.0", "00 11 22 33 44 55", 6000, 0), 0);
  // One unanswered read from each setter and no 8082. Writing without the read would send a MAC or
  // gateway that nobody had given.
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0003", "0003"})) << "nothing written after a failed read";
}

// The two key-seed names send the same command.
TEST_F(SettingExports, KeySeedUnderBothNamesSendsTheSameCommand) {
  ASSERT_EQ(SetCPUCardKeySeed(current_, "0102030405060708", "1112131415161718"), 0);
  ASSERT_EQ(setCPUscaParam(current_, "0102030405060708", "1112131415161718"), 0);
  const auto heard = HeardRequests();
  // Guards the two index accesses below.
  ASSERT_EQ(heard.size(), 2u);
  // The texts include the data, so this also proves that both seeds are sent in the same order.
  // The table only compares the code 06C5.
  EXPECT_EQ(heard[0], heard[1]);
}

// Real-time records run inside a call of their own: the clock is called, asked and uncalled.
TEST_F(SettingExports, RealTimeRecordsCallAndUncall) {
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  // Taken after the link is open, so commands from opening it are not counted.
  const size_t before = LineCommands().size();
  Out out;
  // The old clock does not serve real-time records and answers 11, yet the call around the request
  // still takes place, as the next checks show.
  EXPECT_EQ(RealReadRecord_4G(old_, 1, &out.byte, out.bytes), 11);
  const std::string heard = LineHeardFrom(before);
  EXPECT_NE(heard.find("CALL01"), std::string::npos) << heard;
  // END has to be the last thing on the line: the clock is released even though the request was
  // refused.
  EXPECT_TRUE(heard.ends_with("END")) << heard;

  EXPECT_EQ(RealFeedBack_4G(current_, 1, 0, "", "123", 0, 0, 0), 0);
  // The call before this one ended with the clock uncalled, so it is called again before the next
  // attempt.
  EXPECT_EQ(CallClock(current_, 1), 1);
  EXPECT_EQ(RealReadRecord_4G(current_, 70000, &out.byte, out.bytes), 12) << "a clock id that cannot be called";
}

// The LAN settings of the device with an address, read by broadcast on the loopback LAN; the
// texts are the library's, freed by the host.
TEST(SettingExportsLan, ReadK20IPAsksTheAddressedDevice) {
  // Runs without the fixture because the export takes a device address and no link handle. It
  // brings two devices of its own, so that the answer must come from the right one.
  sim::ae::Device a, b;
  for (auto* d : {&a, &b}) sim::ae::InstallFamilies(*d);
  a.With<sim::ae::IdentityStore>([](sim::ae::IdentityStore& id) { id.device_id = 1; });
  b.With<sim::ae::IdentityStore>([](sim::ae::IdentityStore& id) { id.device_id = 2; });
  // Only the device with address 2 gets these settings, so the values checked below also show that
  // the other device's answer was not taken.
  b.With<sim::ae::NetworkStore>([](sim::ae::NetworkStore& n) {
    // The same layout as in the setter test: address, mask, gateway, first port 0x138D (5005),
    // second port 0x07D0 (2000), setting byte 1 and the MAC.
    n.lan = Bytes{10, 0, 0, 9, 255, 255, 255, 0, 10, 0, 0, 1, 0x13, 0x8D, 0x07, 0xD0, 0x01,
                  0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F};
  });
  sim::TwoDeviceLan lan(a, b);
  ASSERT_TRUE(lan.Start());
  // The start values are ones the successful call cannot leave behind: null texts, ports of -1 and
  // a setting of 0xFF. An output that was not written would show.
  char *ip = nullptr, *gateway = nullptr, *mask = nullptr, *mac = nullptr;
  int32_t port1 = -1, port2 = -1;
  uint8_t setting = 0xFF;
  // The order of the outputs differs from the stored layout: the gateway comes before the mask and
  // the second port before the first. Since the pointer types are equal, a mix-up would compile;
  // the checks on the distinct values below catch it.
  ASSERT_EQ(ReadK20IP(0, 2, &ip, &gateway, &mask, &port2, &port1, &setting, &mac), 0);
  ASSERT_TRUE(ip && gateway && mask && mac);
  EXPECT_STREQ(ip, "10.0.0.9");
  EXPECT_STREQ(gateway, "10.0.0.1");
  EXPECT_STREQ(mask, "255.255.255.0");
  EXPECT_STREQ(mac, "00 1a 2b 3c 4d 5f");
  EXPECT_EQ(port1, 0x138D);
  EXPECT_EQ(port2, 0x07D0);
  EXPECT_EQ(setting, 1);
  // The pointers keep their old values after this, so they must not be read again until the next
  // call has replaced them.
  for (char* p : {ip, gateway, mask, mac}) std::free(p);

  // No device with the address: the outputs are zeros.
  ASSERT_NE(ReadK20IP(0, 7, &ip, &gateway, &mask, &port2, &port1, &setting, &mac), 0);
  // A failed call hands out new texts as well. Reading them here depends on that, because the
  // earlier ones have already been freed.
  EXPECT_STREQ(ip, "0.0.0.0");
  EXPECT_STREQ(mac, "00 00 00 00 00 00");
  EXPECT_EQ(port1, 0);
  EXPECT_EQ(setting, 0);
  // The texts of the failed call belong to the host just like those of a successful one.
  for (char* p : {ip, gateway, mask, mac}) std::free(p);
  lan.Stop();
  unsetenv("QV_TRANSPORT_BROADCASTADDRESS");
  unsetenv("QV_TRANSPORT_BROADCASTPORT");
}

// An old-protocol clock's records reach the host's block; a read that fails gives 9. The holiday
// table is handed out as a text of the host's.
TEST_F(SettingExports, OldClockRecordsAndHolidayTable) {
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  // Seventeen records are one more than a block takes. Each consists of 64 equal digits, and the
  // digit starts again at 0 after ten records, so record 10 looks like record 0.
  for (int i = 0; i < 17; ++i) clocks_[1]->AddRecord(Bytes(64, static_cast<uint8_t>('0' + i % 10)));
  auto out = std::make_unique<Out>();
  ASSERT_EQ(ReadDeviceRecord(old_, out->v, &out->records), 0);
  EXPECT_EQ(out->v[0], 16) << "a block holds 16";
  // The block started as zeros, so a first character other than zero shows that the last slot was
  // really filled and not just counted.
  EXPECT_NE(out->records.Records[15].CardNo[0], 0);

  // Sets the value the clock gives for CY304, the command the holiday read sends according to its
  // row.
  clocks_[1]->SetValue("CY304", "0101FF");
  char* table = nullptr;
  // The old-protocol success value is 1 here, while ReadDeviceRecord above reports success with 0.
  ASSERT_EQ(Readholidaytabale(old_, &table), 1);
  ASSERT_NE(table, nullptr);
  EXPECT_NE(std::string(table).find("0101"), std::string::npos) << table;
  std::free(table);

  // The line falls silent.
  line_carrier_->Stop();
  // A count of 5 is set beforehand, so the zero checked at the end must have been written by the
  // failing call. A host that loops up to this count then handles no leftover records.
  out->v[0] = 5;
  EXPECT_EQ(ReadDeviceRecord(old_, out->v, &out->records), 9);
  EXPECT_EQ(out->v[0], 0);
}

}  // namespace
}  // namespace qv::testing
