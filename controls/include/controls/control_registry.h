// The control registry: a host creates a control by its class id. The context it passes carries
// the device-server factory and the UI services the control uses for its whole life.
#pragma once
#include <QString>
#include <memory>

#include "controls/device_server.h"
#include "controls/export.h"
#include "uiservices/ui_services.h"

class QWidget;

namespace qv::controls {

class ControlFrame;

struct ControlContext {
  DeviceServerFactory server;        // how wrappers connect (empty: every call is raised)
  std::shared_ptr<IUiServices> ui;   // empty: the Qt implementation
  // The folder the control takes for the current directory (options.ini, font files, the start
  // folder of its file dialogs, the card-list manager's TimeClock.ini); empty: the process's
  // working directory when the control is created.
  QString current_folder{};
};

// A new control of that class id (or coclass name), or nullptr for an unknown one. Creating a
// control makes no server call, but the card-list and name-list managers' read of the device
// table.
QV_CONTROLS_EXPORT ControlFrame* createControl(const QString& class_id, QWidget* parent, const ControlContext& context);

}  // namespace qv::controls
