// Two connections on two threads, as a control's UI thread and its font-download worker hold
// them, calling two clocks on one multi-drop line: the server runs their calls one after the
// other, so every command reaches the clock its call was for. A third connection calls the UDP
// device on another link meanwhile. Two calls on two links whose device events each call the
// other's link: one of them is refused rather than both waiting for ever.
#include <algorithm>
#include <string>
#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include "devserver_fixture.h"

namespace qv::devserver::testing {
namespace {

size_t ClockReads(const sim::ascii::OldClock& clock) {
  size_t n = 0;
  for (const auto& c : clock.commands()) n += c.text == "CD";
  return n;
}

TEST_F(DevServerTest, CallsOnOneLinkFromTwoThreadsNeverInterleave) {
  constexpr int kRounds = 3;
  std::atomic<int> failures{0};
  QString error;
  auto ui = Connect(error);
  auto worker = Connect(error);
  auto door = Connect(error);
  // The UI thread: a bracket around a call, as a page read does.
  std::thread ui_thread([&] {
    for (int i = 0; i < kRounds; ++i) {
      int32_t model = 0, kind = 0;
      double version = 0;
      QString text;
      if (ui->DevControl().OpenDevice(kLine1, model, version, kind, text).code() != 0) ++failures;
      if (ui->DevControl().TestConnect(kLine1).code() != 0) ++failures;
      if (ui->DevControl().CloseDevice(kLine1).code() != 0) ++failures;
    }
  });
  // The worker: calls without a bracket on the other clock of the same line.
  std::thread worker_thread([&] {
    for (int i = 0; i < kRounds; ++i)
      if (worker->DevControl().TestConnect(kLine2).code() != 0) ++failures;
  });
  std::thread door_thread([&] {
    for (int i = 0; i < 2 * kRounds; ++i)
      if (door->DevControl().TestConnect(kDoor).code() != 0) ++failures;
  });
  ui_thread.join();
  worker_thread.join();
  door_thread.join();
  EXPECT_EQ(failures, 0);
  // Each clock read its time exactly once per call made for it: no call's read went to the
  // clock another thread had called in between.
  EXPECT_EQ(ClockReads(clock1_), static_cast<size_t>(kRounds));
  EXPECT_EQ(ClockReads(clock2_), static_cast<size_t>(kRounds));
  // The line ended idle: the last call's device was sent away and nothing holds the link.
  EXPECT_EQ(LineCommands().back(), "END");
}

class Events : public controls::IListControlEvents {
 public:
  explicit Events(std::function<void()> during) : during_(std::move(during)) {}
  void OnAfterDownLoad(int32_t, int32_t, bool&) override { Once(); }
  void OnReadNameList(int32_t, int32_t, bool&) override { Once(); }

 private:
  void Once() {
    if (during_) std::exchange(during_, nullptr)();
  }
  std::function<void()> during_;
};

TEST_F(DevServerTest, EventsCallingEachOthersLinkFromTwoThreadsRefuseOneCallInsteadOfWaitingForEver) {
  constexpr int32_t kDoor2 = 7;
  sim::ae::Device door2;
  sim::ae::InstallFamilies(door2);
  sim::UdpCarrier carrier2(door2);
  ASSERT_TRUE(carrier2.Start());
  ASSERT_EQ(AddDevice({kDoor2, "Door 2", *DeviceLink::Parse("udp 127.0.0.1 " + std::to_string(carrier2.port())), 1}),
            DeviceListError::kNone);
  QString error;
  auto reader = Connect(error);
  auto loader = Connect(error);
  ASSERT_EQ(loader->ListControl().SetListCardSaveFormat(kDoor2, QStringLiteral("10 84 93 a7 00 ")).code(), 0);
  auto batch = loader->CreateNameListArray();
  controls::TNameList entry;
  entry.ListType = 1;
  entry.CardNo = QStringLiteral("100200");
  entry.EmpNo = QStringLiteral("7000");
  entry.Dev_id = kDoor2;
  ASSERT_EQ(batch->Add(entry).code(), 0);

  // Each event starts its call on the other link once both calls hold their own.
  std::latch both_inside(2);
  int32_t from_reader = -1, from_loader = -1;
  Events reader_events([&] {
    both_inside.arrive_and_wait();
    from_reader = reader->DevControl().TestConnect(kDoor2).code();
  });
  Events loader_events([&] {
    both_inside.arrive_and_wait();
    from_loader = loader->DevControl().TestConnect(kDoor).code();
  });
  reader->SetListEvents(&reader_events);
  loader->SetListEvents(&loader_events);
  int32_t read_code = -1, load_code = -1;
  std::thread reading([&] {
    auto read = reader->CreateNameListArray();
    read_code = reader->ListControl().ReadDeviceListCard(kDoor, read.get()).code();
  });
  std::thread loading([&] { load_code = loader->ListControl().DownLoadNameList(kDoor2, 1, batch.get()).code(); });
  reading.join();
  loading.join();
  reader->SetListEvents(nullptr);
  loader->SetListEvents(nullptr);
  carrier2.Stop();
  EXPECT_EQ(read_code, 0);
  EXPECT_EQ(load_code, 0);
  // Whichever wait would have closed the circle is refused; the other call runs once the
  // refused one's outer call lets its link go.
  EXPECT_EQ(std::min(from_reader, from_loader), 0);
  EXPECT_EQ(std::max(from_reader, from_loader), kLinkBusy);
}

}  // namespace
}  // namespace qv::devserver::testing
