// The connection methods over the device table: the device list, calls with and without an
// OpenDevice bracket on a UDP device and on two clocks sharing one multi-drop line, failed opens,
// unknown device ids, CloseDriver, and a connection that ends inside a device event.
#include <QByteArray>
#include <algorithm>
#include <functional>
#include <utility>

#include "controls/device_table.h"
#include "devserver_fixture.h"
#include "server.h"

namespace qv::devserver::testing {
namespace {

bool LinkOpen(int32_t dev_id) { return Server::Instance().LinkOpen(dev_id); }

struct Opened {
  CallResult result;
  int32_t model = -1;
  double version = -1;
  int32_t kind = -1;
  QString text;
};
Opened OpenOn(controls::IDeviceServer& server, int32_t dev_id) {
  Opened o;
  o.result = server.DevControl().OpenDevice(dev_id, o.model, o.version, o.kind, o.text);
  return o;
}

TEST_F(DevServerTest, DeviceListGivesTheTableAsRecords) {
  QByteArray table;
  int32_t count = -1;
  ASSERT_EQ(server_->DevControl().GetDeviceList(table, count).code(), 0);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(table.size(), 6 * controls::kDeviceRecordSize);
  const auto entries = controls::ReadDeviceTable(table, count);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0], (controls::DeviceTableEntry{kDoor, "Door"}));
  EXPECT_EQ(entries[2], (controls::DeviceTableEntry{kLine2, "Line clock 2"}));
}

TEST_F(DevServerTest, CallsOutsideABracketOpenAndCloseTheLinkEachTime) {
  for (int32_t id : {kDoor, kLine1, kLine2, kLine1}) {
    EXPECT_EQ(server_->DevControl().TestConnect(id).code(), 0) << id;
    EXPECT_FALSE(LinkOpen(id)) << id;
  }
  int32_t a = -1, b = -1;
  QByteArray data("x");
  EXPECT_EQ(server_->DataControl().CheckConnect(kLine2, a, data, b).code(), 0);
  EXPECT_FALSE(LinkOpen(kLine2));
  // Each unbracketed call on the line called its clock and ended the call.
  const auto commands = LineCommands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front(), "CALL01");
  EXPECT_EQ(commands.back(), "END");
}

TEST_F(DevServerTest, OpenDeviceReportsTheDeviceAndHoldsItsLinkUntilCloseDevice) {
  const Opened door = OpenOn(*server_, kDoor);
  ASSERT_EQ(door.result.code(), 0);
  EXPECT_EQ(door.kind, 4);  // current protocol
  EXPECT_GT(door.model, 0);
  EXPECT_GT(door.version, 0);
  EXPECT_FALSE(door.text.isEmpty());
  EXPECT_TRUE(LinkOpen(kDoor));
  EXPECT_EQ(server_->DevControl().TestConnect(kDoor).code(), 0);
  EXPECT_TRUE(LinkOpen(kDoor));
  EXPECT_EQ(server_->DevControl().CloseDevice(kDoor).code(), 0);
  EXPECT_FALSE(LinkOpen(kDoor));

  // One clock of the line bracketed, the other called in between on the same link: the link
  // stays open for the bracket, and the bracketed clock is called again for its next call.
  const Opened clock1 = OpenOn(*server_, kLine1);
  ASSERT_EQ(clock1.result.code(), 0);
  EXPECT_LE(clock1.kind, 3);
  EXPECT_FALSE(clock1.text.isEmpty());
  const size_t before = LineCommands().size();
  EXPECT_EQ(server_->DevControl().TestConnect(kLine2).code(), 0);
  EXPECT_TRUE(LinkOpen(kLine1));
  EXPECT_EQ(server_->DevControl().TestConnect(kLine1).code(), 0);
  const auto commands = LineCommands();
  std::vector<std::string> calls;
  for (size_t i = before; i < commands.size(); ++i)
    if (commands[i].starts_with("CALL") && (calls.empty() || calls.back() != commands[i])) calls.push_back(commands[i]);
  EXPECT_EQ(calls, (std::vector<std::string>{"CALL02", "CALL01"}));
  EXPECT_EQ(server_->DevControl().CloseDevice(kLine1).code(), 0);
  EXPECT_FALSE(LinkOpen(kLine2));
  EXPECT_EQ(LineCommands().back(), "END");
}

// Bytes of current-protocol frames the line heard from piece `from` on: an old-protocol
// command never carries a byte with the high bit set, the 0xAE frame always does.
size_t CurrentProtocolBytes(const sim::Carrier& line, size_t from) {
  const auto pieces = line.received();
  size_t count = 0;
  for (size_t i = from; i < pieces.size(); ++i)
    count += static_cast<size_t>(std::count_if(pieces[i].begin(), pieces[i].end(), [](uint8_t b) { return b >= 0x80; }));
  return count;
}

// Every call outside a bracket opens the line again: only the first one asks the current
// protocol who the clock is, and a method old clocks lack is refused without a word to the line.
TEST_F(DevServerTest, AnOldClockIsAskedInTheCurrentProtocolOnlyOnItsFirstOpen) {
  ASSERT_EQ(server_->DevControl().TestConnect(kLine1).code(), 0);
  const size_t before = line_carrier_->received().size();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(server_->DevControl().TestConnect(kLine1).code(), 0);
    const Opened clock = OpenOn(*server_, kLine1);
    ASSERT_EQ(clock.result.code(), 0);
    EXPECT_EQ(clock.kind, 1) << "old protocol";
    EXPECT_EQ(server_->DevControl().CloseDevice(kLine1).code(), 0);
    int32_t w[8] = {};
    EXPECT_EQ(server_->DevControl().ReadAllDeviceWorkMode(kLine1, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]).code(),
              kNotMapped);
  }
  EXPECT_EQ(CurrentProtocolBytes(*line_carrier_, before), 0u);
  EXPECT_EQ(LineCommands().back(), "END");
}

TEST_F(DevServerTest, AFailedOpenHoldsNothing) {
  // A link that does not open gives 16; a device that does not answer gives its link's
  // time-out, the communication failure callers retry on (10060 on UDP, 7 on a serial line).
  const std::pair<int32_t, int32_t> cases[] = {{kSilent, 10060}, {kNoPort, kOpenFailed}};
  for (const auto& [id, code] : cases) {
    const Opened o = OpenOn(*server_, id);
    EXPECT_EQ(o.result.code(), code) << id;
    EXPECT_FALSE(LinkOpen(id)) << id;
    EXPECT_EQ(server_->DevControl().TestConnect(id).code(), code) << id;
    EXPECT_FALSE(LinkOpen(id)) << id;
  }
  // The control does not close after a failed open; a later close is harmless.
  EXPECT_EQ(server_->DevControl().CloseDevice(kSilent).code(), 0);
  // A clock that does not answer on a line another clock's bracket holds: the serial time-out;
  // the failed open adds no bracket and leaves the other one as it was.
  ASSERT_EQ(OpenOn(*server_, kLine1).result.code(), 0);
  EXPECT_EQ(OpenOn(*server_, kAbsent).result.code(), 7);
  EXPECT_EQ(server_->DevControl().TestConnect(kLine1).code(), 0);
  EXPECT_TRUE(LinkOpen(kLine1));
  EXPECT_EQ(server_->DevControl().CloseDevice(kLine1).code(), 0);
  EXPECT_FALSE(LinkOpen(kAbsent));
}

TEST_F(DevServerTest, UnknownDeviceIdsGiveTwelve) {
  int32_t a = 0, b = 0;
  double v = 0;
  QString t;
  QByteArray data;
  EXPECT_EQ(server_->DevControl().OpenDevice(99, a, v, b, t).code(), kUnknownDevice);
  EXPECT_EQ(server_->DevControl().CloseDevice(99).code(), kUnknownDevice);
  EXPECT_EQ(server_->DevControl().TestConnect(0).code(), kUnknownDevice);
  EXPECT_EQ(server_->DataControl().CheckConnect(-1, a, data, b).code(), kUnknownDevice);
}

TEST_F(DevServerTest, CloseDriverEndsOnlyThisConnectionsBrackets) {
  QString error;
  auto other = Connect(error);
  ASSERT_EQ(OpenOn(*server_, kDoor).result.code(), 0);
  ASSERT_EQ(OpenOn(*server_, kLine1).result.code(), 0);
  ASSERT_EQ(OpenOn(*other, kLine2).result.code(), 0);
  EXPECT_EQ(server_->DevControl().CloseDriver().code(), 0);
  EXPECT_FALSE(LinkOpen(kDoor));
  EXPECT_TRUE(LinkOpen(kLine1));  // the other connection's bracket holds the line
  // A connection that goes away ends its brackets.
  other.reset();
  EXPECT_FALSE(LinkOpen(kLine2));
}

class ReadEvent : public controls::IListControlEvents {
 public:
  explicit ReadEvent(std::function<void()> during) : during_(std::move(during)) {}
  void OnAfterDownLoad(int32_t, int32_t, bool&) override {}
  void OnReadNameList(int32_t, int32_t, bool&) override {
    if (during_) std::exchange(during_, nullptr)();
  }

 private:
  std::function<void()> during_;
};

// A connection ended inside a device event of a call that holds a link it has a bracket on: the
// bracket cannot end there (that would shut the link under the call, and waiting for the call
// never ends), so the call drops it when it lets the link go. Its brackets elsewhere end at once.
TEST_F(DevServerTest, AConnectionEndedInsideAnEventLeavesItsBracketToTheCallHoldingTheLink) {
  QString error;
  auto other = Connect(error);
  ASSERT_EQ(OpenOn(*other, kDoor).result.code(), 0);
  ASSERT_EQ(OpenOn(*other, kLine1).result.code(), 0);
  bool door_open_after = false, line_open_after = true;
  ReadEvent sink([&] {
    other.reset();
    door_open_after = LinkOpen(kDoor);
    line_open_after = LinkOpen(kLine1);
  });
  server_->SetListEvents(&sink);
  auto read = server_->CreateNameListArray();
  EXPECT_EQ(server_->ListControl().ReadDeviceListCard(kDoor, read.get()).code(), 0);
  server_->SetListEvents(nullptr);
  EXPECT_EQ(other, nullptr);
  EXPECT_TRUE(door_open_after);  // still the read's
  EXPECT_FALSE(line_open_after);
  EXPECT_FALSE(LinkOpen(kDoor));
  EXPECT_EQ(server_->DevControl().TestConnect(kDoor).code(), 0);
}

}  // namespace
}  // namespace qv::devserver::testing
