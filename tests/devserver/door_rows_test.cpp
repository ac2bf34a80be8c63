// Every IDoorControl row through the device API: on the current-protocol device over loopback
// UDP (values written, read back, and the requests the device heard), on an old-protocol clock
// (the door exports have no old-protocol form: 11) and for a Dev_id in no table (12). The
// timetable rows also with texts the server cannot read: 12 and no request.
#include "row_table_fixture.h"

namespace qv::devserver::testing {
namespace {

using controls::CallResult;
using controls::IDoorControl;
using Case = RowCase<IDoorControl>;

// One byte per weekday row: the first field is bit 7, the second bit 6, the group the low bits, so
// 1,0,2 becomes 82 and 1,1,15 becomes CF. The group 16 row below replaces "15," in this text, so
// the last row has to keep its 15 or that replacement changes nothing.
const QString kWeek = "1,0,2,\r\n0,1,3,\r\n0,0,0,\r\n0,0,0,\r\n0,0,0,\r\n0,0,0,\r\n1,1,15,\r\n";
// Five bytes per range after a leading count: month, day, month, day, then flags and group packed
// as in a week row. 01/15,02/28,1,0,3 becomes 01 0F 02 1C 83.
const QString kDays = "01/15,02/28,1,0,3,\r\n12/24,12/26,0,1,1,\r\n";
// Eight places per group, each closed by a comma. An empty place and -1 both go out as 80, so
// 12,-1,127 starts 0C 80 7F. Period 128 is refused; its byte would be that same 80.
const QString kGroupsWritten = "1,2,,,,,,,\r\n12,-1,127,,,,,,\r\n";
// Differs from the written text in one place: -1 comes back empty, because the device holds the
// same byte for both.
const QString kGroupsRead = "1,2,,,,,,,\r\n12,,127,,,,,,\r\n";
// Times go out as binary hours and minutes, then the third field as bit 7 over the fourth, then
// the fifth: 11:30,13:00,0,18,4 becomes 0B 1E 0D 00 12 04. The last two fields are 0 in both rows,
// so the expected bytes do not show where another value would go.
const QString kPeriods = "08:00,12:00,1,1,2,0,0,\r\n11:30,13:00,0,18,4,0,0,\r\n";
// Packed in a different field order from a week row: the first field is bit 7, the second the low
// bits, the third bit 6. 1,3,0 becomes 83 and 0,1,1 becomes 41.
const QString kLinkage = "1,3,0,\r\n0,1,1,\r\n";
// The read hands the empty places back too, so the commas at the end are part of what is compared.
const QString kCards = "123,4567,,,,,,,,,";

// Order matters in this table: the device keeps what a write row left, and the read row after it
// expects exactly that, such as 45 after SetDoorTimeParam(id, 2, 45). A new accepted write to the
// same setting must not come between the two. Refused rows expect no request, so they leave the
// device as it was.
std::vector<Case> DoorCases() {
  // After the name and the call come the code expected from the current device, the requests it
  // should hear, the check of the out values and, where given, the code for the old clock. A
  // request is the command and its data bytes in hex: SetDoorReaderEnterType(id, 129, 2) is 029A:
  // 81 02. Refused texts give 12 on the old clock too, not 11, so the text is judged before the
  // lacking old form.
  return {
      // Single values: written, then read back.
      {"SetAutoCorrectTime", [](IDoorControl& s, int32_t id, Outs&) { return s.SetAutoCorrectTime(id, 1, 1, 30); }, 0,
       {"0189"}, nullptr, kNotMapped, kUnknownDevice, true},
      {"ReadAutoCorrectTime",
       [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadAutoCorrectTime(id, o.v[0], o.v[1], o.v[2]); }, 0,
       {"0109"},
       [](const Outs& o) { EXPECT_EQ(std::vector<int32_t>(o.v, o.v + 3), (std::vector<int32_t>{1, 1, 30})); }},
      {"SetBlackLightDisplayType", [](IDoorControl& s, int32_t id, Outs&) { return s.SetBlackLightDisplayType(id, 3); },
       0, {"038C: 03"}},
      {"ReadBlackLightDisplayType",
       [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadBlackLightDisplayType(id, o.v[0]); }, 0, {"030C"},
       [](const Outs& o) { EXPECT_EQ(o.v[0], 3); }},
      {"SetCardCountOfOpenDoor", [](IDoorControl& s, int32_t id, Outs&) { return s.SetCardCountOfOpenDoor(id, 4); }, 0,
       {"029B: 04"}},
      {"ReadCardCountOfOpenDoor",
       [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadCardCountOfOpenDoor(id, o.v[0]); }, 0, {"021B"},
       [](const Outs& o) { EXPECT_EQ(o.v[0], 4); }},
      {"SetCardFormatDirectory", [](IDoorControl& s, int32_t id, Outs&) { return s.SetCardFormatDirectory(id, 7); }, 0,
       {"029D: 07"}},
      {"ReadCardFormatDirectory",
       [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadCardFormatDirectory(id, o.v[0]); }, 0, {"021D"},
       [](const Outs& o) { EXPECT_EQ(o.v[0], 7); }},
      {"SetDoorControlParam",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetDoorControlParam(id, 1, 7, 2, 3, 9); }, 0,
       {"0292: 01 07 02 03 09"}},
      {"ReadDoorControlParam",
       [](IDoorControl& s, int32_t id, Outs& o) {
         // The 1 goes out as the request's data byte and is not handed back; the out values are
         // the other four that were written, in the same order.
         return s.ReadDoorControlParam(id, 1, o.v[0], o.v[1], o.v[2], o.v[3]);
       },
       0, {"0212: 01"},
       [](const Outs& o) { EXPECT_EQ(std::vector<int32_t>(o.v, o.v + 4), (std::vector<int32_t>{7, 2, 3, 9})); }},
      {"SetDoorOpenKind", [](IDoorControl& s, int32_t id, Outs&) { return s.SetDoorOpenKind(id, 5); }, 0, {"0290: 05"}},
      {"ReadDoorOpenKind", [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadDoorOpenKind(id, o.v[0]); }, 0,
       {"0210"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 5); }},
      {"SetDoorReaderEnterType",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetDoorReaderEnterType(id, 129, 2); }, 0, {"029A: 81 02"}},
      {"ReadDoorReaderEnterType",
       [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadDoorReaderEnterType(id, 129, o.v[0]); }, 0,
       {"021A: 81"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 2); }},
      {"SetDoorTimeParam", [](IDoorControl& s, int32_t id, Outs&) { return s.SetDoorTimeParam(id, 2, 45); }, 0,
       {"0291: 02 2D"}},
      {"ReadDoorTimeParam", [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadDoorTimeParam(id, 2, o.v[0]); }, 0,
       {"0211: 02"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 45); }},
      {"SetRecordWarning", [](IDoorControl& s, int32_t id, Outs&) { return s.SetRecordWarning(id, 80); }, 0,
       {"0483: 50"}},
      {"ReadRecordWarning", [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadRecordWarning(id, o.v[0]); }, 0,
       {"0403"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 80); }},
      // A door password passes through as text.
      {"SetDoorPassword", [](IDoorControl& s, int32_t id, Outs&) { return s.SetDoorPassword(id, 2, 1, "123456"); }, 0,
       {"028F: 02 01 12 34 56"}},
      {"ReadDoorPassword",
       [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadDoorPassword(id, 2, o.v[0], o.text); }, 0,
       {"020F: 02"},
       [](const Outs& o) {
         EXPECT_EQ(o.v[0], 1);
         // The digits travel two to a byte, as 12 34 56, and have to come back as the same text.
         EXPECT_EQ(o.text, "123456");
       }},
      {"RealControlDoor", [](IDoorControl& s, int32_t id, Outs&) { return s.RealControlDoor(id, 1); }, 0,
       {"02C2: 01"}},
      {"RealReadDoorState", [](IDoorControl& s, int32_t id, Outs& o) { return s.RealReadDoorState(id, o.v[0]); }, 0,
       {"02C3"}, [](const Outs& o) { EXPECT_EQ(o.v[0], 2); }},

      // Timetable lists: text rows against the device's tables.
      {"SetWeekProperty", [](IDoorControl& s, int32_t id, Outs&) { return s.SetWeekProperty(id, kWeek); }, 0,
       {"0185: 82 43 00 00 00 00 CF"}},
      {"ReadWeekProperty", [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadWeekProperty(id, o.text); }, 0,
       {"0105"}, [](const Outs& o) { EXPECT_EQ(o.text, kWeek); }},
      {"SetWeekProperty rows ended by CR",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetWeekProperty(id, QString(kWeek).replace("\r\n", "\r")); },
       0, {"0185: 82 43 00 00 00 00 CF"}},
      {"SetWeekProperty six rows",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetWeekProperty(id, kWeek.section("\r\n", 0, 5) + "\r\n"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetWeekProperty group 16",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetWeekProperty(id, QString(kWeek).replace("15,", "16,")); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetDayProperty", [](IDoorControl& s, int32_t id, Outs&) { return s.SetDayProperty(id, kDays); }, 0,
       {"0186: 02 01 0F 02 1C 83 0C 18 0C 1A 41"}},
      {"ReadDayProperty", [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadDayProperty(id, o.text); }, 0,
       {"0106"}, [](const Outs& o) { EXPECT_EQ(o.text, kDays); }},
      {"SetDayProperty month 13",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetDayProperty(id, "13/01,02/28,1,0,3,\r\n"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetDayProperty four fields",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetDayProperty(id, "01/01,02/28,1,0,\r\n"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetTimeGroup", [](IDoorControl& s, int32_t id, Outs&) { return s.SetTimeGroup(id, kGroupsWritten); }, 0,
       {"0187: 02 01 02 80 80 80 80 80 80 0C 80 7F 80 80 80 80 80"}},
      {"ReadTimeGroup", [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadTimeGroup(id, o.text); }, 0,
       {"0107"}, [](const Outs& o) { EXPECT_EQ(o.text, kGroupsRead); }},
      {"SetTimeGroup period 128",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetTimeGroup(id, "128,,,,,,,,\r\n"); }, kUnknownDevice, {},
       {}, kUnknownDevice},
      {"SetTimeGroup nine periods",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetTimeGroup(id, "1,2,3,4,5,6,7,8,9,\r\n"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetTimePeriods", [](IDoorControl& s, int32_t id, Outs&) { return s.SetTimePeriods(id, 2, kPeriods); }, 0,
       {"0188: 02 08 00 0C 00 81 02 0B 1E 0D 00 12 04"}},
      {"ReadTimePeriods", [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadTimePeriods(id, o.v[0], o.text); },
       0, {"0108"},
       [](const Outs& o) {
         // The count that led the 0188 request. A count above the rows in the text, 3 for these
         // two, is refused before anything is sent.
         EXPECT_EQ(o.v[0], 2);
         // The whole text is compared, so the read has to restore two-digit times, the closing
         // comma and the line end: bytes 0B 1E become 11:30 again.
         EXPECT_EQ(o.text, kPeriods);
       }},
      {"SetTimePeriods count above the rows",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetTimePeriods(id, 3, kPeriods); }, kUnknownDevice, {}, {},
       kUnknownDevice},
      {"SetTimePeriods hour 25",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetTimePeriods(id, 1, "25:00,12:00,1,1,2,0,0,\r\n"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetTimePeriods sign or blank in a time",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetTimePeriods(id, 1, "+8:00,1 :00,1,1,2,0,0,\r\n"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},

      // Door linkage and the cards that open a door together.
      {"SetDoorLinkageParam",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetDoorLinkageParam(id, 2, 5, 2, kLinkage); }, 0,
       {"0295: 02 05 02 83 41"}},
      {"ReadDoorLinkageParam",
       [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadDoorLinkageParam(id, 2, o.v[0], o.v[1], o.text); }, 0,
       {"0215: 02"},
       [](const Outs& o) {
         EXPECT_EQ(o.v[0], 5);
         EXPECT_EQ(o.v[1], 2);
         // The packed bytes taken apart again: 83 is bit 7 plus 3, giving 1,3,0, and 41 is bit 6
         // plus 1, giving 0,1,1.
         EXPECT_EQ(o.text, kLinkage);
       }},
      {"SetDoorLinkageParam output 8",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetDoorLinkageParam(id, 2, 5, 1, "1,8,0,\r\n"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetCardArrayOfOpenDoor",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetCardArrayOfOpenDoor(id, 3, 127, kCards); }, 0, {"029C"},
       {}, kNotMapped, kUnknownDevice, true},
      {"ReadCardArrayOfOpenDoor",
       [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadCardArrayOfOpenDoor(id, 3, o.v[0], o.text); }, 0,
       {"021C: 03"},
       [](const Outs& o) {
         EXPECT_EQ(o.v[0], 127);
         EXPECT_EQ(o.text, kCards);
       }},
      {"SetCardArrayOfOpenDoor not digits",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetCardArrayOfOpenDoor(id, 3, 127, "12a,"); },
       kUnknownDevice, {}, nullptr, kUnknownDevice},
      {"SetCardArrayOfOpenDoor eleven cards",
       [](IDoorControl& s, int32_t id, Outs&) {
         return s.SetCardArrayOfOpenDoor(id, 3, 127, "1,2,3,4,5,6,7,8,9,10,11,");
       },
       kUnknownDevice, {}, nullptr, kUnknownDevice},

      // The lock parameter: lock time in a byte, the open timeout in 16 bits; the old clock keeps
      // no timeout (12).
      {"SetDoorOpenTime", [](IDoorControl& s, int32_t id, Outs&) { return s.SetDoorOpenTime(id, 5, 300); }, 0,
       {"0883: 05 01 2C"}, nullptr, kUnknownDevice},
      {"ReadDoorOpenTime", [](IDoorControl& s, int32_t id, Outs& o) { return s.ReadDoorOpenTime(id, o.v[0], o.v[1]); },
       0, {"0803"},
       [](const Outs& o) {
         EXPECT_EQ(o.v[0], 5);
         // 300 is 012C, sent high byte first as 01 2C. A read that took just the low byte would
         // give 44.
         EXPECT_EQ(o.v[1], 300);
       }},
      {"SetDoorOpenTime lock time over a byte",
       [](IDoorControl& s, int32_t id, Outs&) { return s.SetDoorOpenTime(id, 256, 30); }, kUnknownDevice, {}, nullptr,
       kUnknownDevice},
  };
}

// The whole table is one test because its reads depend on the writes before them.
TEST_F(RowTableTest, EveryDoorRowThroughTheDeviceApi) { Run(server_->DoorControl(), DoorCases()); }

// A device that stops answering: the link's code reaches the caller unchanged.
TEST_F(RowTableTest, DoorRowPassesASilentDevicesCodeOn) {
  // 0211 is the request ReadDoorTimeParam sends. Returning nullopt means no reply leaves the
  // device, so the server's wait has to run out.
  door_.Handle(0x0211,
                 [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return std::nullopt; });
  int32_t value = 0;
  const CallResult result = server_->DoorControl().ReadDoorTimeParam(kCurrentDevice, 1, value);
  // The server's own refusals are 11 and 12. If the link's code were turned into one of them, a
  // caller could not tell a silent device from a rejected call.
  EXPECT_EQ(result.code(), 10060);
}

}  // namespace
}  // namespace qv::devserver::testing
