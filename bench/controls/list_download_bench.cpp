// The card-list and the name-list managers downloading the same 1,000 entries to the same
// simulated clock through the device server, with Qt's real UI services (their pauses really
// wait) and the control shown offscreen, so every repaint the loop causes is paid. Both report
// the milliseconds per 1,000 entries; the two should keep the same pace, as both send 8 entries
// per server call.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/control_registry.h"
#include "devserver/device_server.h"
#include "manage/flistcardmgr.h"
#include "manage/fnamelistmgr.h"
#include "platform/settings.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/namelist.h"
#include "sim/carrier.h"
#include "uiservices/ui_services.h"

namespace {

using namespace qv;

constexpr int kEntries = 1000;

// A simulated clock as the only entry of the server's table, and folders for the control.
class Bench {
 public:
  Bench() {
    platform::SetSettingsDirOverride(settings_.path().toStdString());
    QDir::setCurrent(current_.path());
    sim::ae::InstallFamilies(device_);
    ok_ = carrier_.Start();
    devserver::DeviceList table;
    const auto link = devserver::DeviceLink::Parse("udp 127.0.0.1 " + std::to_string(carrier_.port()));
    ok_ = ok_ && link && table.Add({1, "bench", *link, 1}) == devserver::DeviceListError::kNone;
    const std::filesystem::path file = QDir(settings_.path()).filePath("devices.txt").toStdString();
    ok_ = ok_ && table.Save(file) == devserver::DeviceListError::kNone &&
          devserver::UseDeviceTable(file) == devserver::DeviceListError::kNone;
    QString error;
    server_ = devserver::Connect(error);
    // The clock keeps list type, card number, employee number and name.
    ok_ = ok_ && server_->ListControl().SetListCardSaveFormat(1, QStringLiteral("10 84 93 a7 00 ")).code() == 0;
  }
  ~Bench() {
    control_.reset();
    server_->DevControl().CloseDriver();
    carrier_.Stop();
    platform::SetSettingsDirOverride({});
  }
  bool ok() const { return ok_; }

  template <class T>
  T* Make(const char* class_name) {
    controls::ControlContext context{devserver::Factory(), controls::MakeQtUiServices(), current_.path()};
    control_.reset(controls::createControl(QString::fromLatin1(class_name), nullptr, context));
    auto* made = qobject_cast<T*>(control_.get());
    if (made == nullptr) return nullptr;
    made->resize(1024, 640);
    made->show();
    QApplication::processEvents();
    return made;
  }
  // Empties the clock's lists (outside the timed part).
  void ClearDevice() { server_->ListControl().ClearAllNamelist(1); }
  // The requests the clock got since the last call, by command code.
  std::map<uint16_t, int> TakeRequests() {
    std::map<uint16_t, int> counts;
    for (const sim::ae::Request& r : device_.requests()) ++counts[r.command];
    device_.ClearRequests();
    return counts;
  }
  size_t Stored() {
    return device_.With<sim::ae::NameListStore>([](sim::ae::NameListStore& s) { return s.records.size(); });
  }

 private:
  QTemporaryDir settings_;
  QTemporaryDir current_;
  sim::ae::Device device_;
  sim::UdpCarrier carrier_{device_};
  std::shared_ptr<controls::IDeviceServer> server_;
  std::unique_ptr<controls::ControlFrame> control_;
  bool ok_ = false;
};

template <class T>
void RunDownloads(benchmark::State& state, Bench& bench, T* mgr) {
  QAction* start = mgr->Action(QStringLiteral("ActStartDownLoad"));
  int requests = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench.ClearDevice();
    bench.TakeRequests();
    state.ResumeTiming();
    start->trigger();
    state.PauseTiming();
    if (bench.Stored() != static_cast<size_t>(kEntries)) state.SkipWithError("not every entry was stored");
    for (const auto& by_command : bench.TakeRequests()) requests += by_command.second;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  // Exchanges with the clock per download: both managers should need the same.
  state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
}

void BM_CardListManagerDownload(benchmark::State& state) {
  Bench bench;
  auto* mgr = bench.Make<controls::TFListCardMgr>("FListCardMgr");
  if (!bench.ok() || mgr == nullptr || mgr->LvDevice()->topLevelItemCount() != 1) {
    state.SkipWithError("no simulated clock");
    return;
  }
  mgr->LvDevice()->topLevelItem(0)->setCheckState(controls::TFListCardMgr::kColDevId, Qt::Checked);
  for (int i = 0; i < kEntries; ++i)
    mgr->AppendListRow({QString::number(100000 + i), QString::number(7000 + i), QStringLiteral("员工%1").arg(i)},
                       controls::TFListCardMgr::kRightOrdinary);
  RunDownloads(state, bench, mgr);
}
BENCHMARK(BM_CardListManagerDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NameListManagerDownload(benchmark::State& state) {
  Bench bench;
  auto* mgr = bench.Make<controls::TFNameListMgr>("FNameListMgr");
  if (!bench.ok() || mgr == nullptr || mgr->LvDevice()->topLevelItemCount() != 1) {
    state.SkipWithError("no simulated clock");
    return;
  }
  mgr->LvDevice()->topLevelItem(0)->setCheckState(controls::TFNameListMgr::kColDevId, Qt::Checked);
  std::vector<controls::NameListEntry> entries;
  for (int i = 0; i < kEntries; ++i) {
    controls::NameListEntry e;
    e[controls::NameListField::kListType] = controls::kListWhite;
    e[controls::NameListField::kCardNo] = QString::number(100000 + i);
    e[controls::NameListField::kEmpNo] = QString::number(7000 + i);
    e[controls::NameListField::kEmpName] = QStringLiteral("员工%1").arg(i);
    entries.push_back(e);
  }
  if (!mgr->Db().InsertMany(entries)) {
    state.SkipWithError("the name list could not be stored");
    return;
  }
  mgr->RefreshView();
  RunDownloads(state, bench, mgr);
}
BENCHMARK(BM_NameListManagerDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless the caller chose a platform.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
