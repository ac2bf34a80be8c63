// Name lists through the server: the server's name-list array, downloads in the batches the list
// manager sends (8 entries) with OnAfterDownLoad, the read-back page by page with OnReadNameList,
// a read the sink stops, a device that goes silent during a download, and calls the host makes
// from inside a read's event.
#include <functional>
#include <utility>
#include <vector>

#include "devserver_fixture.h"

namespace qv::devserver::testing {
namespace {

using controls::INameListArray;
using controls::TNameList;

// Records the list events and stops a read after `stop_after` pages (0: never).
class Sink : public controls::IListControlEvents {
 public:
  void OnAfterDownLoad(int32_t max, int32_t position, bool&) override { downloads.emplace_back(max, position); }
  void OnReadNameList(int32_t max, int32_t position, bool& stop) override {
    reads.emplace_back(max, position);
    if (stop_after > 0 && reads.size() >= stop_after) stop = true;
    if (during_read) during_read();
  }
  std::vector<std::pair<int32_t, int32_t>> downloads, reads;
  size_t stop_after = 0;
  std::function<void()> during_read;
};

TNameList Entry(int i) {
  TNameList e;
  e.ListType = 1;
  e.CardNo = QString::number(100200 + i);
  e.EmpNo = QString::number(7000 + i);
  e.Name = QStringLiteral("员工%1").arg(i);
  e.Dev_id = 1;
  return e;
}

class NameLists : public DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    server().SetListEvents(&sink_);
    // Type, card number (4 bytes), employee number (4 bytes), name (8 bytes).
    ASSERT_EQ(server().ListControl().SetListCardSaveFormat(kDoor, QStringLiteral("10 84 93 a7 00 ")).code(), 0);
  }
  void TearDown() override {
    server().SetListEvents(nullptr);
    DevServerTest::TearDown();
  }

  // The array holds entries 0 .. count-1 as downloaded, read back from the door device.
  static void ExpectReadBack(INameListArray& read, int count) {
    int32_t held = 0;
    ASSERT_EQ(read.Count(held).code(), 0);
    ASSERT_EQ(held, count);
    for (int i = 0; i < count; ++i) {
      TNameList got;
      ASSERT_EQ(read.GetItem(i, got).code(), 0);
      const TNameList sent = Entry(i);
      EXPECT_EQ(got.ListType, sent.ListType) << i;
      EXPECT_EQ(got.CardNo.toLongLong(), sent.CardNo.toLongLong()) << i;  // read back ten digits wide
      EXPECT_EQ(got.EmpNo, sent.EmpNo) << i;
      EXPECT_EQ(got.Name, sent.Name) << i;
      EXPECT_EQ(got.Dev_id, kDoor) << i;
    }
  }

  // Sends `count` entries in batches of 8 as the list manager does.
  void Download(int count) {
    auto batch = server().CreateNameListArray();
    ASSERT_EQ(server().ListControl().ResetDownLoad().code(), 0);
    int in_batch = 0;
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(batch->Add(Entry(i)).code(), 0);
      if (++in_batch == 8 || i == count - 1) {
        ASSERT_EQ(server().ListControl().DownLoadNameList(kDoor, in_batch, batch.get()).code(), 0) << i;
        ASSERT_EQ(batch->Clear().code(), 0);
        in_batch = 0;
      }
    }
  }

  Sink sink_;
};

TEST_F(NameLists, ArrayKeepsItsEntriesAndRefusesAnIndexOutside) {
  auto array = server().CreateNameListArray();
  int32_t count = -1;
  ASSERT_EQ(array->Add(Entry(1)).code(), 0);
  ASSERT_EQ(array->Add(Entry(2)).code(), 0);
  EXPECT_EQ(array->Count(count).code(), 0);
  EXPECT_EQ(count, 2);
  TNameList got;
  EXPECT_EQ(array->GetItem(1, got).code(), 0);
  EXPECT_EQ(got.CardNo, Entry(2).CardNo);
  EXPECT_EQ(got.Name, Entry(2).Name);
  EXPECT_EQ(array->GetItem(2, got).code(), 12);
  EXPECT_EQ(array->GetItem(-1, got).code(), 12);
  EXPECT_EQ(array->Clear().code(), 0);
  EXPECT_EQ(array->Count(count).code(), 0);
  EXPECT_EQ(count, 0);
  // A count beyond what the array holds sends nothing.
  EXPECT_EQ(server().ListControl().DownLoadNameList(kDoor, 1, array.get()).code(), 12);
}

TEST_F(NameLists, TwentyEntriesInBatchesOfEightReadBackEqual) {
  Download(20);
  // One OnAfterDownLoad per batch: entries of this download so far, sent since ResetDownLoad.
  EXPECT_EQ(sink_.downloads, (std::vector<std::pair<int32_t, int32_t>>{{8, 8}, {16, 16}, {20, 20}}));

  auto read = server().CreateNameListArray();
  ASSERT_EQ(read->Add(Entry(99)).code(), 0);  // emptied by the read
  ASSERT_EQ(server().ListControl().ReadDeviceListCard(kDoor, read.get()).code(), 0);
  ExpectReadBack(*read, 20);
  // One OnReadNameList per page of 16: entries the device holds, entries read.
  EXPECT_EQ(sink_.reads, (std::vector<std::pair<int32_t, int32_t>>{{20, 16}, {20, 20}}));

  int32_t value = 0, capacity = 0, white = 0, black = 0;
  ASSERT_EQ(server().ListControl().ReadListCardCount(kDoor, value, capacity, white, black).code(), 0);
  EXPECT_EQ(white, 20);
  EXPECT_EQ(black, 0);
}

TEST_F(NameLists, StopEndsTheReadAfterThePageItWasAskedOn) {
  Download(20);
  sink_.stop_after = 1;
  auto read = server().CreateNameListArray();
  ASSERT_EQ(server().ListControl().ReadDeviceListCard(kDoor, read.get()).code(), 0);
  int32_t count = 0;
  ASSERT_EQ(read->Count(count).code(), 0);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(sink_.reads.size(), 1u);
}

TEST_F(NameLists, SilenceDuringADownloadIsACommunicationFailure) {
  int32_t model = 0, kind = 0;
  double version = 0;
  QString type;
  ASSERT_EQ(server().DevControl().OpenDevice(kDoor, model, version, kind, type).code(), 0);
  door_carrier_->Stop();  // the device goes quiet while the bracket holds its link
  auto batch = server().CreateNameListArray();
  for (int i = 0; i < 8; ++i) ASSERT_EQ(batch->Add(Entry(i)).code(), 0);
  const int32_t code = server().ListControl().DownLoadNameList(kDoor, 8, batch.get()).code();
  EXPECT_TRUE(code == 7 || code == 10060) << code;
  EXPECT_TRUE(sink_.downloads.empty());
  auto read = server().CreateNameListArray();
  EXPECT_NE(server().ListControl().ReadDeviceListCard(kDoor, read.get()).code(), 0);
  EXPECT_EQ(server().DevControl().CloseDevice(kDoor).code(), 0);
}

// While the read holds the door's link, a call on that link or another current-family call is
// refused at once (it used to wait on its own thread for ever); a call on another link runs. The
// read goes on undisturbed and the link serves calls again afterwards.
TEST_F(NameLists, CallsFromInsideAReadEventOnItsOwnLinkAreRefusedAtOnce) {
  Download(20);
  std::vector<int32_t> inside;
  sink_.during_read = [&] {
    if (!inside.empty()) return;  // on the first page only
    int32_t value = 0, capacity = 0, white = 0, black = 0, model = 0, kind = 0;
    double version = 0;
    QString type;
    inside = {
        server().DevControl().TestConnect(kDoor).code(),
        server().DevControl().OpenDevice(kDoor, model, version, kind, type).code(),
        server().DevControl().CloseDevice(kDoor).code(),
        server().ListControl().ReadListCardCount(kDoor, value, capacity, white, black).code(),
        server().ListControl().ReadListCardCount(kLine1, value, capacity, white, black).code(),
        server().DevControl().TestConnect(kLine1).code(),
    };
  };
  auto read = server().CreateNameListArray();
  ASSERT_EQ(server().ListControl().ReadDeviceListCard(kDoor, read.get()).code(), 0);
  EXPECT_EQ(inside, (std::vector<int32_t>{kLinkBusy, kLinkBusy, kLinkBusy, kLinkBusy, kLinkBusy, 0}));
  EXPECT_EQ(sink_.reads, (std::vector<std::pair<int32_t, int32_t>>{{20, 16}, {20, 20}}));
  ExpectReadBack(*read, 20);
  EXPECT_EQ(server().DevControl().TestConnect(kDoor).code(), 0);
}

TEST_F(NameLists, OldProtocolClocksHaveNoPagedRead) {
  auto read = server().CreateNameListArray();
  EXPECT_EQ(server().ListControl().ReadDeviceListCard(kLine2, read.get()).code(), 11);
  EXPECT_TRUE(sink_.reads.empty());
}

}  // namespace
}  // namespace qv::devserver::testing

namespace qv::devserver::testing {
namespace {

// Both clocks of the old-protocol line take a download in the form of their own generation
// (the first-generation clock its one list by "CQ", the newer one "CHA") and count it.
// On a COM port with a link slot of its own, as a user's line: the driver knows each clock's
// generation.
class OldLineNameLists : public NameLists {
 protected:
  void SetUp() override {
    line_com_ = 3;
    NameLists::SetUp();
  }
};

TEST_F(OldLineNameLists, BothClocksCountWhatTheyWereSent) {
  for (const int32_t clock : {kLine1, kLine2}) {
    SCOPED_TRACE(clock);
    auto batch = server().CreateNameListArray();
    ASSERT_EQ(server().ListControl().ResetDownLoad().code(), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(batch->Add(Entry(i)).code(), 0);
    EXPECT_EQ(server().ListControl().DownLoadNameList(clock, 3, batch.get()).code(), 0);
  }
  for (const int32_t clock : {kLine1, kLine2}) {
    SCOPED_TRACE(clock);
    int32_t value = 0, capacity = 0, white = -1, black = -1;
    EXPECT_EQ(server().DataControl().ReadListCardTotal(clock, value, capacity, white, black).code(), 0);
    EXPECT_EQ(white, 3);
  }
}

}  // namespace
}  // namespace qv::devserver::testing
