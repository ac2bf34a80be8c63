// The fixture of every controls test: a fake device server, scripted UI services, a temporary
// current folder (the process's working directory while the test runs) and a temporary settings
// folder (the host program's folder of the controls: TimeClock.ini, options files), and the
// control under test, made by class id with that context. The control is destroyed before the
// folders go, so what it writes on its way out lands in them.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

#include "controls/control_frame.h"
#include "ctlserver/fake_device_server.h"
#include "scriptedui/scripted_ui_services.h"

namespace qv::test {

// What one member call gave: its status and its arguments as they came back (outs filled).
struct MemberCall {
  controls::MemberStatus status;
  QVariantList args;
  // The member's Result (its last argument) and ErrMsg (the argument before it), for the
  // members that have them.
  int Result() const { return args.isEmpty() ? 0 : args.back().toInt(); }
  QString ErrMsg() const { return args.size() < 2 ? QString() : args[args.size() - 2].toString(); }
};

class ControlFixture : public testing::Test {
 protected:
  ControlFixture();
  ~ControlFixture() override;

  // The control of that class id or coclass name, made with the fixture's context (the one of a
  // test, replacing any made before); fails the test and gives nullptr for an unknown class.
  controls::ControlFrame* MakeControl(const QString& class_id);
  template <class T>
  T* MakeControl(const QString& class_id) {
    controls::ControlFrame* made = MakeControl(class_id);
    T* typed = qobject_cast<T*>(made);
    EXPECT_NE(typed, nullptr) << "the control of " << class_id.toStdString() << " is of another class";
    return typed;
  }
  controls::ControlFrame* control() const { return control_.get(); }
  // Destroys the control now (the test then checks what its destruction did).
  void DestroyControl() { control_.reset(); }

  // Calls a member of the control by name, as a host's late-bound call does; `args` in order,
  // outs included (an empty QVariant takes the parameter type's default).
  MemberCall Call(const QString& member, QVariantList args);
  // Sets a property by name; false when the control has no such property or refused the value.
  bool Set(const char* property, const QVariant& value);

  // The control shown offscreen at `size` (its own size when empty) and rendered.
  QImage Screenshot(QSize size = {});

  // Paths of files in the temporary current and settings folders.
  QString CurrentFile(const QString& name) const;
  QString SettingsFile(const QString& name) const;
  QString current_folder() const { return current_.path(); }
  QString settings_folder() const { return settings_.path(); }

  std::shared_ptr<sim::FakeDeviceServer> server = sim::FakeDeviceServer::Create();
  std::shared_ptr<sim::ScriptedUiServices> ui = std::make_shared<sim::ScriptedUiServices>();
  controls::ControlContext context{server->Factory(), ui};

 private:
  QTemporaryDir current_;
  QTemporaryDir settings_;
  QString previous_current_;
  std::unique_ptr<controls::ControlFrame> control_;
};

}  // namespace qv::test
