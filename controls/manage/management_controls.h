// The name-list manager's automation members and events on the shared frame (its screen comes
// with its own behaviour later).
#pragma once
#include "controls/control_frame.h"

namespace qv::controls {

class TFNameListMgr final : public ControlFrame {
  Q_OBJECT
 public:
  TFNameListMgr(const ControlContext& context, QWidget* parent);
 signals:
  void OnClose();
};

}  // namespace qv::controls
