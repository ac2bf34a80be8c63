// The control host's scripted actions: --set, --show and --call, run in command-line order
// against the control, each reported as one JSON line on stdout together with the events the
// control fired, what it showed through the UI services and the calls it made to the device server.
#pragma once
#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdio>
#include <memory>
#include <optional>

#include "controls/control_frame.h"
#include "ctlserver/fake_device_server.h"
#include "scriptedui/scripted_ui_services.h"

namespace qv::host {

struct HostAction {
  enum class Kind { kSet, kShow, kCall, kGet };
  Kind kind = Kind::kSet;
  QString text;  // "NAME=VALUE", the sheet, "Member|arg|arg", "NAME"
};

// The actions in the order they stand among `args` ("--set X" and "--set=X" alike).
std::vector<HostAction> ActionsInOrder(const QStringList& args);

// The arguments of a late-bound call from texts: missing and empty texts give an empty value,
// which the call turns into the parameter type's default (0, false, an empty text).
// Texts beyond the parameters are kept, so that the call fails with a wrong argument count.
QVariantList MemberArguments(const QMetaMethod& method, const QStringList& texts);

// Sets a property of the control ("Dev_id") or of its child of that object name ("edPwd11.text");
// an empty value is the property type's default. False when there is no such object or property or
// the value does not convert.
bool SetHostProperty(QObject* control, const QString& name, const QString& value);
// The value of a property named as SetHostProperty names it; nullopt when there is no such object
// or property.
std::optional<QVariant> HostProperty(QObject* control, const QString& name);
// Brings forward the sheet whose object name or tab text (without its "&") is `sheet`, in the first
// tab widget or stacked widget of the control that has it. False when none has.
bool ShowSheet(QWidget* control, const QString& sheet);

class HostScript : public QObject {
  Q_OBJECT
 public:
  HostScript(controls::ControlFrame* control, std::shared_ptr<sim::FakeDeviceServer> fake,
             std::shared_ptr<sim::ScriptedUiServices> ui, std::FILE* out);

  // Runs one action and reports it; false when it could not be done (no such property, sheet or
  // member, arguments that do not convert, a failure status).
  bool Run(const HostAction& action);
  // Reports what happened since the last report: events, UI records, server calls.
  void Flush();

 private slots:
  void EventFired();

 private:
  void Line(const QJsonObject& object);

  controls::ControlFrame* control_;
  std::shared_ptr<sim::FakeDeviceServer> fake_;
  std::shared_ptr<sim::ScriptedUiServices> ui_;
  std::FILE* out_;
  size_t calls_reported_ = 0;
  size_t ui_reported_ = 0;
};

}  // namespace qv::host
