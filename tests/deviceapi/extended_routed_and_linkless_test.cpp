// The extended exports on both protocols, over an unknown handle, an old-protocol clock on a
// pseudo-terminal and a current-protocol device on UDP loopback; the members without a handle;
// and the network setters that broadcast on the loopback LAN.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/device_models.h"
#include "common/result_codes.h"
#include "platform/codepage.h"
#include "device_api_fixture.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/network.h"
#include "sim/udp_lan.h"

namespace qv::testing {
namespace {

constexpr int32_t kUntouched = -7;

// Caller variables and buffers of one export call.
struct Out {
  int32_t v[8] = {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
  double time = 0;
  char text[1024] = {};
};

using ExtendedRoutedExports = ExportTableTest;

using Row = ExportRow<Out>;

TEST_F(ExtendedRoutedExports, EachMemberOnBothProtocols) {
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  clocks_[1]->SetValue("CO", "0012345678");
  // 2025-01-01 12:00:00.
  constexpr double kNoon = 45658.5;
  const Row rows[] = {
      {"ReadDeviceTime", [](int32_t h, Out& o) { return ReadDeviceTime(h, &o.time); }, 12, {"CD"}, 0, 0, {"0101"}},
      {"SetDeviceTime", [&](int32_t h, Out&) { return SetDeviceTime(h, kNoon); }, 12, {"CD202501011200003"}, 0, 0,
       {"0181: 07 e9 01 01 0c 00 00 03"}},
      {"ReadDeviceID", [](int32_t h, Out& o) { return ReadDeviceID(h, o.v); }, 12, {}, 0, 0, {"0001"}},
      {"SetDeviceID", [](int32_t h, Out&) { return SetDeviceID(h, h == 0 ? 0 : 2); }, 12, {"CX02"}, 0, 0,
       {"0081: 00 02"}},
      {"ReadDeviceRecordTotal", [](int32_t h, Out& o) { return ReadDeviceRecordTotal(h, &o.v[0], &o.v[1]); }, 12,
       {"CI01"}, 0, 0, {"0442"}},
      {"ReadDeviceNameListCount",
       [](int32_t h, Out& o) {
         int32_t* v = o.v;
         return ReadDeviceNameListCount(h, v, v + 1, v + 2, v + 3, v + 4, v + 5);
       },
       12, {"CI03", "CI04"}, 0, 0, {"0502"}},
      {"ReadManagerCardSetup", [](int32_t h, Out& o) { return ReadManagerCardSetup(h, 1, 0, o.v, o.text); }, 12,
       {"CO"}, 0, 0, {"0104: 01"}},
      {"SetManagerCardSetup",
       [](int32_t h, Out&) { return SetManagerCardSetup(h, 1, 0, 2, "12345678", "123456"); }, 12,
       {"CO12345678"}, 0, 0, {"0184: 01 02 00 bc 61 4e 12 34 56"}},
      {"ReadClockBaudRate", [](int32_t h, Out& o) { return ReadClockBaudRate(h, o.v); }, 0, {}, 1, 1, {"0002: 01"}},
  };
  for (const Row& row : rows) ExpectRow(row);
}

// What an old-protocol clock gives back: its clock id without asking it, only the variables it
// has values for, the manager card's characters without a terminating zero.
TEST_F(ExtendedRoutedExports, OldClockAnswers) {
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  const size_t before = LineCommands().size();
  int32_t id = kUntouched;
  ASSERT_EQ(ReadDeviceID(old_, &id), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(LineCommandsFrom(before), std::vector<std::string>{}) << "no device traffic";

  for (const char* card : {"1111", "2222"}) ASSERT_EQ(SetAllowedCard(old_, card, "E1", "Ann"), 1);
  ASSERT_EQ(SetBlackCard(old_, "3333"), 1);
  Out counts;
  int32_t* v = counts.v;
  ASSERT_EQ(ReadDeviceNameListCount(old_, v, v + 1, v + 2, v + 3, v + 4, v + 5), 0);
  EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{kUntouched, kUntouched, 2, 1, kUntouched, kUntouched}));
  // Either count failing fails the read.
  for (const char* failing : {"CI03", "CI04"}) {
    SCOPED_TRACE(failing);
    sim::ascii::OldClock& clock = *clocks_[1];
    clock.Handle(failing, [](const sim::ascii::Command&, sim::ascii::Device&) -> std::optional<std::string> {
      return "ERROR";
    });
    EXPECT_EQ(ReadDeviceNameListCount(old_, v, v + 1, v + 2, v + 3, v + 4, v + 5), 12);
    clock.Handle(failing, [](const sim::ascii::Command&, sim::ascii::Device&) -> std::optional<std::string> {
      return "5";
    });
  }

  clocks_[1]->SetValue("CO", "0012345678");
  Out card;
  std::memset(card.text, 'Z', sizeof card.text);
  ASSERT_EQ(ReadManagerCardSetup(old_, 1, 0, card.v, card.text), 0);
  EXPECT_EQ(std::string(card.text, 11), "0012345678Z") << "the byte after the text survives";
  EXPECT_EQ(card.v[0], kUntouched) << "an old clock has no card kind";

  for (int i = 0; i < 3; ++i) clocks_[1]->AddRecord(Bytes(64, '1'));
  int32_t capacity = kUntouched, stored = kUntouched;
  ASSERT_EQ(ReadDeviceRecordTotal(old_, &capacity, &stored), 0);
  EXPECT_EQ(capacity, kUntouched);
  EXPECT_EQ(stored, 3);

  int32_t baud = 0;
  ASSERT_EQ(ReadClockBaudRate(old_, &baud), 1);
  EXPECT_EQ(baud, 9600) << "the speed the link was opened with";

  // A new address: the clock is reached by it from then on.
  ASSERT_EQ(SetDeviceID(old_, 5), 0);
  ASSERT_EQ(ReadDeviceID(old_, &id), 0);
  EXPECT_EQ(id, 5);
}

// The firmware version as a double: from the current device's identity, from the old clock's
// identification text; 0.0 for an unknown handle.
TEST_F(ExtendedRoutedExports, FirmwareVersionAsADouble) {
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  EXPECT_DOUBLE_EQ(GetFirework(current_), 2.100517);
  EXPECT_DOUBLE_EQ(GetFirework(old_), 2.10);
  EXPECT_EQ(GetFirework(kUnknownHandle), 0.0);
  EXPECT_EQ(GetFirework(0), 0.0);
}

// The current device's list counts: its second value is not handed out.
TEST_F(ExtendedRoutedExports, CurrentDeviceNameListCounts) {
  Answer(0x0502, Bytes{0x21, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6});
  Out o;
  int32_t* v = o.v;
  ASSERT_EQ(ReadDeviceNameListCount(current_, v, v + 1, v + 2, v + 3, v + 4, v + 5), 0);
  EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{0x21, 2, 3, 4, 5, 6}));
}

TEST(ExtendedLinklessModels, ModelClasses) {
  struct Case {
    int32_t model;
    bool clock, meal, door;
  };
  const Case cases[] = {
      {699, false, false, false}, {700, true, false, false},  {799, true, false, false},
      {800, false, false, false}, {kModelK63, true, false, false}, {kModelK68, true, false, false},
      {kModelK20, true, false, false}, {kModelK21, true, false, false}, {kModelK09, false, true, false},
      {kModelK69, false, true, false}, {kModelK57, false, true, false}, {kModelK94, false, true, false},
      {692, false, false, false},  {kModelK59, false, false, true}, {kModelK59 + 1, false, false, false},
      {kModelK95, false, false, true}, {0, false, false, false},  {-1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(IsClock(c.model), c.clock ? 1 : 0);
    EXPECT_EQ(IsMeal(c.model), c.meal ? 1 : 0);
    EXPECT_EQ(IsDoor(c.model), c.door ? 1 : 0);
  }
  EXPECT_EQ(kModelK63, 63);
  EXPECT_EQ(kModelK59, 59);
}

TEST(ExtendedLinklessLines, LineValue) {
  char value[1024];
  std::memset(value, 'Z', sizeof value);
  EXPECT_EQ(GetLineValue("[DevId]=[5],[CardNo]=[123]", "cardno", value), 1);
  EXPECT_STREQ(value, "123");
  std::memset(value, 'Z', sizeof value);
  EXPECT_EQ(GetLineValue("[DevId]=[5]", "CardNo", value), 0);
  EXPECT_EQ(value[0], 0) << "zeroed";
  EXPECT_EQ(value[1023], 0);
  EXPECT_EQ(GetLineValue("[DevId]=[5]", "DevId", nullptr), 0);
  EXPECT_EQ(GetLineValue(nullptr, "DevId", value), 0);
}

TEST(ExtendedLinklessRecords, NewRecordsAsOldRecords) {
  auto block = std::make_unique<TDeviceRecordBlock>();
  std::memset(block.get(), 0, sizeof *block);
  std::strcpy(block->Records[0].CardNo, "0012345678");
  std::strcpy(block->Records[0].DateTime, "250101120000");
  std::strcpy(block->Records[1].EmpNo, "E77");
  block->Records[1].CardResult = 15;
  TOldBatchRecord records[QV_DEVICE_RECORDS_PER_BLOCK];
  std::memset(records, 0xEE, sizeof records);
  NewRecordsToICRecords(2, block.get(), records, 0);
  EXPECT_STREQ(records[0].CardNo, "0012345678");
  EXPECT_STREQ(records[0].DateTime, "250101120000");
  EXPECT_EQ(std::string(records[1].EmpNo), "E77");
  const int32_t flags = records[1].ResultFlags;
  EXPECT_EQ(flags, 0) << "an accepted punch";
  EXPECT_EQ(static_cast<uint8_t>(records[2].CardNo[0]), 0xEE) << "only `count` records are written";

  NewRecordsToICRecords(2, nullptr, records, 0);
  NewRecordsToICRecords(2, block.get(), nullptr, 0);
}

// ---- network settings on the loopback LAN ---------------------------------------------------

constexpr int64_t kSerialA = 2024051700000001;
constexpr int64_t kSerialB = 2024051700000002;
constexpr int64_t kSerialNobody = 2024051700000009;

std::array<uint8_t, 8> SerialBytes(int64_t serial) {
  std::array<uint8_t, 8> bytes{};
  for (int i = 7; i >= 0; --i) {
    const int low = static_cast<int>(serial % 10);
    serial /= 10;
    const int high = static_cast<int>(serial % 10);
    serial /= 10;
    bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(high << 4 | low);
  }
  return bytes;
}

Bytes Lan(sim::ae::Device& d) { return d.Store<sim::ae::NetworkStore>().lan; }

constexpr int32_t kNoSuchLink = 0x7FFF0001;
const Bytes kNewLan{10, 0, 0, 9, 255, 255, 255, 0, 10, 0, 0, 1, 0x13, 0x8D, 0x07, 0xD0, 0x01, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5F};

// Two devices on the loopback LAN (clock ids 1 and 2, serials A and B) and the fixture's devices
// on their own links.
class ExtendedLinklessLan : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    for (auto* d : {&a_, &b_}) sim::ae::InstallFamilies(*d);
    a_.With<sim::ae::IdentityStore>([](sim::ae::IdentityStore& id) {
      id.device_id = 1;
      id.serial = SerialBytes(kSerialA);
    });
    b_.With<sim::ae::IdentityStore>([](sim::ae::IdentityStore& id) {
      id.device_id = 2;
      id.serial = SerialBytes(kSerialB);
    });
    devices_[0].With<sim::ae::IdentityStore>([](sim::ae::IdentityStore& id) { id.serial = SerialBytes(kSerialNobody + 1); });
    // A device takes a network record sent to a one-byte device address only when the address
    // is its own, as it answers the read of that record.
    for (auto* device : {&a_, &b_}) {
      device->Handle(0x8082, [](const sim::ae::Request& r, sim::ae::Device& d) -> std::optional<Bytes> {
        const auto own = static_cast<uint8_t>(d.Store<sim::ae::IdentityStore>().device_id);
        if (!sim::ae::AddressedHere(r, d) || (r.address.size() == 1 && r.address[0] != own)) return std::nullopt;
        if (r.data.size() == kNewLan.size()) d.Store<sim::ae::NetworkStore>().lan = r.data;
        return r.data;
      });
    }
    ASSERT_TRUE(lan_.Start());
  }
  void TearDown() override {
    lan_.Stop();
    DeviceApiTest::TearDown();
  }

  sim::ae::Device a_, b_;
  sim::TwoDeviceLan lan_{a_, b_};
};


TEST_F(ExtendedLinklessLan, SetK20StaticIPByClockIdReachesThatDeviceOnly) {
  const Bytes a_before = Lan(a_);
  ASSERT_EQ(SetK20StaticIP(0, 2, "10.0.0.9", "255.255.255.0", "10.0.0.1", 0x07D0, 0x138D, 1, "00-1A-2B-3C-4D-5F"), 0);
  EXPECT_EQ(Lan(b_), kNewLan);
  EXPECT_EQ(Lan(a_), a_before);

  EXPECT_NE(SetK20StaticIP(0, 7, "10.0.0.9", "255.255.255.0", "10.0.0.1", 1, 2, 1, "00-1A-2B-3C-4D-5F"), 0)
      << "no device with that clock id";
  // One byte carries the clock id: 258 would reach the device with id 2.
  for (int32_t id : {0, 256 + 2, -1})
    EXPECT_EQ(SetK20StaticIP(0, id, "10.0.0.8", "255.255.255.0", "10.0.0.1", 1, 2, 1, "00-1A-2B-3C-4D-5F"), 12) << id;
  EXPECT_EQ(SetK20StaticIP(kNoSuchLink, 2, "10.0.0.9", "255.255.255.0", "10.0.0.1", 1, 2, 1, "00-1A-2B-3C-4D-5F"), 12);
  EXPECT_EQ(Lan(b_), kNewLan);
}

// With a link handle the called device on the link is set; the clock id argument is not used.
TEST_F(ExtendedLinklessLan, SetK20StaticIPOverALink) {
  const int32_t link = OpenDevice(0);
  ASSERT_NE(link, 0);
  ASSERT_EQ(CallClock(link, 1), 1);
  ASSERT_EQ(SetK20StaticIP(link, 99, "10.0.0.9", "255.255.255.0", "10.0.0.1", 0x07D0, 0x138D, 1, "00 1a 2b 3c 4d 5f"), 0);
  EXPECT_EQ(Lan(devices_[0]), kNewLan);
}

TEST_F(ExtendedLinklessLan, BroadCastSetIPBySerialNumber) {
  const Bytes a_before = Lan(a_);
  ASSERT_EQ(BroadCastSetIP(kSerialB, "10.0.0.9", "255.255.255.0", "10.0.0.1", 0x1388, 0), 0);
  const Bytes b_after = Lan(b_);
  EXPECT_EQ(Bytes(b_after.begin(), b_after.begin() + 14), (Bytes{10, 0, 0, 9, 255, 255, 255, 0, 10, 0, 0, 1, 0x13, 0x88}));
  EXPECT_EQ(Lan(a_), a_before);
  EXPECT_NE(BroadCastSetIP(kSerialNobody, "10.0.0.9", "255.255.255.0", "10.0.0.1", 0x1388, 0), 0);
}

TEST_F(ExtendedLinklessLan, QuickSetDeviceIPTakesTheBroadcastWhenItIsAnswered) {
  const size_t links = deviceapi::Controllers().size();
  ASSERT_EQ(QuickSetDeviceIP("127.0.0.1", port(0), kSerialA, 1, "10.0.0.9", "255.255.255.0", "10.0.0.1", 0x1388, 0), 0);
  const Bytes a_after = Lan(a_);
  EXPECT_EQ(Bytes(a_after.begin(), a_after.begin() + 4), (Bytes{10, 0, 0, 9}));
  EXPECT_EQ(deviceapi::Controllers().size(), links) << "no link opened";
  EXPECT_EQ(HeardRequests(0), std::vector<std::string>{});
}

// Nobody takes the broadcast: the device is set over a link of its own, which stays open; the MAC
// and the second port stay as the device had them.
TEST_F(ExtendedLinklessLan, QuickSetDeviceIPFallsBackToALink) {
  const Bytes before = Lan(devices_[0]);
  ASSERT_EQ(QuickSetDeviceIP("127.0.0.1", port(0), kSerialNobody, 1, "10.0.0.9", "255.255.255.0", "10.0.0.1", 0x1388, 0),
            0);
  Bytes expected = before;
  const Bytes address{10, 0, 0, 9, 255, 255, 255, 0, 10, 0, 0, 1, 0x13, 0x88};
  std::copy(address.begin(), address.end(), expected.begin());
  EXPECT_EQ(Lan(devices_[0]), expected);

  TConnectParams key{};
  key.link_kind = kLinkUdpDatagram;
  std::strcpy(key.address, "127.0.0.1");
  key.net_port = port(0);
  const int index = deviceapi::Controllers().IndexOfLink(key);
  ASSERT_GE(index, 0);
  EXPECT_TRUE(deviceapi::Controllers().GetDefault(index)->opened()) << "the link stays open";

  // Setting kind 1 changes the port only.
  ASSERT_EQ(QuickSetDeviceIP("127.0.0.1", port(0), kSerialNobody, 1, "1.2.3.4", "255.0.0.0", "1.2.3.1", 0x1389, 1), 0);
  expected[13] = 0x89;
  EXPECT_EQ(Lan(devices_[0]), expected);
}

// Neither the broadcast nor the call is answered (nothing listens on the discard port): 16.
TEST_F(ExtendedLinklessLan, QuickSetDeviceIPWithoutAnswerIsAFailedConnection) {
  EXPECT_EQ(QuickSetDeviceIP("127.0.0.1", 9, kSerialNobody, 1, "10.0.0.9", "255.255.255.0", "10.0.0.1", 1, 0),
            kConnectFailed);
}

// The strategy text goes through a current-protocol object of the export's own, both ways; a
// text that fills the whole block is read up to the block's end only.
TEST(ExtendedLinklessStrategy, KeywordsBothWays) {
  const std::string chinese = platform::Utf8ToGbk("<客户代码 3><结束>");
  std::vector<char> out(10240, 'Z');
  ChangeStrategyCHSorEn(chinese.c_str(), out.data(), 1);
  EXPECT_STREQ(out.data(), "<CustomCode 3><Finish>");
  std::vector<char> back(10240, 'Z');
  ChangeStrategyCHSorEn(out.data(), back.data(), 0);
  EXPECT_EQ(std::string(back.data()), chinese);

  std::vector<char> full(10240, 'A');
  std::fill(out.begin(), out.end(), 'Z');
  ChangeStrategyCHSorEn(full.data(), out.data(), 1);
  EXPECT_EQ(std::string(out.data(), strnlen(out.data(), out.size())).size(), 10239u);
  ChangeStrategyCHSorEn(nullptr, out.data(), 0);
  EXPECT_EQ(out[0], 0);
  ChangeStrategyCHSorEn("x", nullptr, 0);
}

}  // namespace
}  // namespace qv::testing
