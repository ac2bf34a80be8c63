// The card-list manager's device actions wired to its device operations, and the control as the
// sink of its list events.
#include <QAction>

#include "manage/flistcardmgr.h"
#include "manage/listcard_device_ops.h"

namespace qv::controls {


// Copies the control's widget and data set pointers as they are at this moment, so the widgets,
// data sets and actions must exist before this runs.
void TFListCardMgr::WireDeviceOps() {
  ListCardScreen screen;
  screen.devices = lv_device_;
  screen.local = list_;
  screen.local_grid = dbg_list_;
  screen.read_back = read_back_;
  screen.read_back_grid = dbg_read_;
  screen.pages = pages_;
  screen.list_type = cb_list_type_;
  screen.label1 = label1_;
  screen.label3 = label3_;
  screen.pb1 = pb1_;
  screen.pb2 = pb2_;
  screen.start = Action(QStringLiteral("ActStartDownLoad"));
  screen.stop = Action(QStringLiteral("ActStopDownLoad"));
  screen.read = Action(QStringLiteral("ActReadListCard"));
  screen.read_counts = Action(QStringLiteral("ActReadListCardCount"));
  // findChild gives null when no widget of that name exists yet, so the group has to be built and
  // named first.
  screen.manage_group = findChild<QWidget*>(QStringLiteral("GroupBox2"));
  screen.record_id = [](QTreeWidgetItem* item) { return DeviceIdOf(item); };
  // Captures the control rather than a value, so FirstPassTime is asked each time the operations
  // need the pass times, not once at wiring.
  screen.pass_time = [this] { return FirstPassTime(); };
  screen.write_list_file = [this] { WriteListCardFile(); };
  device_ops_ = std::make_unique<ListCardDeviceOps>(*this, *this, std::move(screen));

  // device_ops_ owns the object and the handlers below keep only this raw pointer. Replacing
  // device_ops_ while the actions are connected would leave them calling a destroyed object.
  ListCardDeviceOps* ops = device_ops_.get();
  const std::pair<const char*, std::function<void()>> handlers[] = {
      {"ActStartDownLoad", [ops] { ops->Download(); }},
      {"ActStopDownLoad", [ops] { ops->Stop(); }},
      {"ActReadListCard", [ops] { ops->ReadBack(); }},
      {"ActReadListCardCount", [ops] { ops->ReadCounts(); }},
      {"ActClearListCard", [ops] { ops->Clear(ListCardDeviceOps::ClearKind::kAll); }},
      {"ActClearWhite", [ops] { ops->Clear(ListCardDeviceOps::ClearKind::kWhite); }},
      {"ActClearBlack", [ops] { ops->Clear(ListCardDeviceOps::ClearKind::kBlack); }},
      {"ActDelListCard", [ops] { ops->DeleteCard(); }},
      {"ActSetListCardCapacity", [ops] { ops->SetCapacity(); }},
  };
  for (const auto& [name, handler] : handlers) {
    const QString action = QString::fromLatin1(name);
    ConnectHandler(Action(action), &QAction::triggered, this, action, handler);
  }
}

// Downloads report nothing on the screen: the record loop shows the progress.
void TFListCardMgr::OnAfterDownLoad(int32_t, int32_t, bool&) {}

// Needs device_ops_, so WireDeviceOps must have run before a read can report here. The bool is
// left as the caller set it.
void TFListCardMgr::OnReadNameList(int32_t max, int32_t position, bool&) { device_ops_->ReadProgress(max, position); }

}  // namespace qv::controls
