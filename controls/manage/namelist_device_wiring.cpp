// The name-list manager's device actions wired to its device operations.
#include <QAction>
#include <functional>
#include <utility>

#include "manage/fnamelistmgr.h"
#include "manage/namelist_device_ops.h"

namespace qv::controls {

// The manager owns the operations object through device_ops_, while each handler captures just the
// raw pointer. The object must therefore exist before the table is built and stay in place for as
// long as the actions can fire.
void TFNameListMgr::WireDeviceOps() {
  device_ops_ = std::make_unique<NameListDeviceOps>(*this);
  NameListDeviceOps* ops = device_ops_.get();
  const std::pair<const char*, std::function<void()>> handlers[] = {
      {"ActStartDownLoad", [ops] { ops->Download(); }},
      {"ActStopDownLoad", [ops] { ops->Stop(); }},
      {"ActReadListCard", [ops] { ops->ReadBack(); }},
      {"ActReadListCardCount", [ops] { ops->ReadCounts(); }},
      {"ActClearWhite", [ops] { ops->Clear(NameListDeviceOps::ClearKind::kWhite); }},
      {"ActClearBlack", [ops] { ops->Clear(NameListDeviceOps::ClearKind::kBlack); }},
      {"ActClearListCard", [ops] { ops->Clear(NameListDeviceOps::ClearKind::kAll); }},
      {"ActDelListCard", [ops] { ops->DeleteCard(); }},
      {"ActSetListCardCapacity", [ops] { ops->SetCapacity(); }},
      {"ActUDiskDownLoad", [ops] { ops->WriteUDisk(); }},
  };
  // One string both looks up the action and goes to ConnectHandler beside its handler, so a
  // further device operation needs a single new table row.
  for (const auto& [name, handler] : handlers) {
    const QString action = QString::fromLatin1(name);
    ConnectHandler(Action(action), &QAction::triggered, this, action, handler);
  }
}

}  // namespace qv::controls
