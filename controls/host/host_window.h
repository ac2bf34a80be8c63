// The control host's window: the embedded control on the left; its member table, the property
// and call panel, the outcome and the event and server logs on the right.
#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <memory>

#include "controls/control_frame.h"
#include "ctlserver/fake_device_server.h"

namespace qv::host {

class HostWindow : public QMainWindow {
  Q_OBJECT
 public:
  HostWindow(controls::ControlFrame* control, std::shared_ptr<sim::FakeDeviceServer> fake);
  controls::ControlFrame* control() const { return control_; }
  // Shows the device server's calls made so far.
  void Refresh() { RefreshServerLog(); }

 private slots:
  void EventFired();

 private:
  void SetProperty();
  void CallMember();
  void RefreshServerLog();

  controls::ControlFrame* control_;
  std::shared_ptr<sim::FakeDeviceServer> fake_;
  QTreeWidget* members_;
  QLineEdit* value_;
  QLabel* outcome_;
  QPlainTextEdit* events_;
  QPlainTextEdit* server_log_;
};

}  // namespace qv::host
