// controlhost [--class <class id or coclass>] [--script <fake server script.json>]
//             [--server fake|real] [--devices <device table file>] [--device-table] [--set NAME=VALUE]... [--show SHEET]... [--call 'Member|arg|arg']...
//             [--answer yes|no|cancel|text=...]... [--control-only] [--size WxH]
//             [--screenshot <file.png>] [--quit] [--list-classes]
// Embeds one control of the library the way an ActiveX host would and lets a person set its
// properties, call its members and watch its events. By default it runs FDevMgr on the fake
// device server; --server real runs it on the device server QuorvanexDrv over the devices of the
// table --devices names (default: the file of the setting [DeviceServer] DeviceTable), and
// --device-table shows that table's dialog instead of a control. --set, --show and --call run in command-line order once the control is up; each
// is reported as a JSON line on stdout, with the events the control fired, what it showed and
// its device-server calls. --screenshot renders the window (or the control alone with
// --control-only; offscreen works) and exits; --quit exits after the actions. A run that ends by
// itself answers the control's questions from --answer (none left: no / cancel) instead of
// showing them. --help and --list-classes need no display.
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>

#include "controls/control_frame.h"
#include "controls/control_registry.h"
#include "controls/member_table.h"
#include "ctlserver/fake_device_server.h"
#include "scriptedui/scripted_ui_services.h"
#include "device_table_dialog.h"
#include "devserver/device_server.h"
#include "host_script.h"
#include "host_window.h"

namespace {

void AddOptions(QCommandLineParser& parser) {
  parser.addHelpOption();
  parser.addOption({"class", "Class id or coclass name of the control.", "id", "FDevMgr"});
  parser.addOption({"script", "JSON script of the fake device server.", "file"});
  parser.addOption({"server", "fake (default) or real.", "kind", "fake"});
  parser.addOption({"devices", "Device table file of the real device server.", "file"});
  parser.addOption({"device-table", "Show the real device server's device table dialog instead of a control."});
  parser.addOption({"set", "Set a property of the control, or widget.property of its child of that name "
                           "(repeatable; run in command-line order with --show and --call).", "NAME=VALUE"});
  parser.addOption({"show", "Bring the sheet of that name or tab text forward (repeatable).", "sheet"});
  parser.addOption({"get", "Report a property of the control, or widget.property of its child of that name "
                           "(repeatable; in command-line order with --set, --show and --call).", "NAME"});
  parser.addOption({"call", "Call a member with its arguments separated by |; an empty argument takes its "
                            "type's default (repeatable).", "Member|arg|arg"});
  parser.addOption({"answer", "Answer of the next question in a run that ends by itself: yes, no, cancel or "
                              "text=... (repeatable).", "answer"});
  parser.addOption({"control-only", "Show the control alone, without the host's panel."});
  parser.addOption({"size", "Size of the window (or of the control alone).", "WxH"});
  parser.addOption({"screenshot", "Render the window into this PNG and exit.", "file"});
  parser.addOption({"quit", "Exit once the actions have run."});
  parser.addOption({"list-classes", "List the control classes as JSON lines and exit."});
}

void ListClasses() {
  for (const qv::controls::ControlClassInfo& c : qv::controls::ControlClasses()) {
    const QJsonObject line{{"class", c.coclass}, {"class_id", c.class_id}, {"help", c.CoclassHelp()},
                           {"interface", c.interface_name}};
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
  }
}

bool QueueAnswers(const QStringList& answers, qv::sim::ScriptedUiServices& ui) {
  using qv::sim::UiAnswer;
  for (const QString& a : answers) {
    if (a == QLatin1String("yes")) ui.Answer(UiAnswer::Yes());
    else if (a == QLatin1String("no")) ui.Answer(UiAnswer::No());
    else if (a == QLatin1String("cancel")) ui.Answer(UiAnswer::Cancel());
    else if (a.startsWith(QLatin1String("text="))) ui.Answer(UiAnswer::Text(a.mid(5)));
    else return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  AddOptions(parser);
  // Parsed before any application object exists: --help and --list-classes need no display.
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "controlhost: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet("help")) {
    std::printf("%s", qPrintable(parser.helpText().replace(QLatin1String("<executable_name>"), "controlhost")));
    return 0;
  }
  if (parser.isSet("list-classes")) {
    ListClasses();
    return 0;
  }
  const QString class_id = parser.value("class");
  if (qv::controls::FindControlClass(class_id) == nullptr) {
    std::fprintf(stderr, "controlhost: unknown class %s\n", qPrintable(class_id));
    return 2;
  }
  const QString server = parser.value("server");
  if (server != QLatin1String("fake") && server != QLatin1String("real")) {
    std::fprintf(stderr, "controlhost: --server wants fake or real\n");
    return 2;
  }
  QSize size;
  if (parser.isSet("size")) {
    const QStringList wh = parser.value("size").split('x');
    size = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
    if (!size.isValid() || size.isEmpty()) {
      std::fprintf(stderr, "controlhost: --size wants WxH\n");
      return 2;
    }
  }
  const bool ends_by_itself = parser.isSet("quit") || parser.isSet("screenshot");

  QApplication app(argc, argv);
  std::shared_ptr<qv::sim::FakeDeviceServer> fake;
  qv::controls::ControlContext context;
  const bool real = server == QLatin1String("real") || parser.isSet("device-table");
  if (real) {
    // A table that does not load stops the host with its reason: a host listing no devices
    // would look like one with none, and its table dialog would save over the file.
    int line = 0;
    auto error = qv::devserver::DeviceListError::kNone;
    QString table;
    if (parser.isSet("devices")) {
      table = parser.value("devices");
      error = qv::devserver::UseDeviceTable(table.toStdString(), &line);
    } else {
      table = QString::fromStdString(qv::devserver::DeviceTableFile().string());
      error = qv::devserver::DeviceTableProblem(&line);
    }
    if (error != qv::devserver::DeviceListError::kNone) {
      std::fprintf(stderr, "controlhost: %s: %s%s\n", qPrintable(table), qv::devserver::DeviceListErrorText(error),
                   line > 0 ? qPrintable(QStringLiteral(" (line %1)").arg(line)) : "");
      return 2;
    }
    context.server = qv::devserver::Factory();
  } else {
    fake = qv::sim::FakeDeviceServer::Create();
    if (parser.isSet("script")) {
      QString error;
      if (!fake->LoadScriptFile(parser.value("script"), &error)) {
        std::fprintf(stderr, "controlhost: %s\n", qPrintable(error));
        return 2;
      }
    }
    context.server = fake->Factory();
  }
  // A run that ends by itself never waits for a person: questions are answered from --answer.
  std::shared_ptr<qv::sim::ScriptedUiServices> scripted_ui;
  if (ends_by_itself) {
    scripted_ui = std::make_shared<qv::sim::ScriptedUiServices>();
    if (!QueueAnswers(parser.values("answer"), *scripted_ui)) {
      std::fprintf(stderr, "controlhost: --answer wants yes, no, cancel or text=...\n");
      return 2;
    }
    context.ui = scripted_ui;
  } else {
    context.ui = qv::controls::MakeQtUiServices();
  }

  if (parser.isSet("device-table")) {
    qv::host::DeviceTableDialog dialog;
    if (size.isValid()) dialog.resize(size);
    dialog.show();
    int code = 0;
    QTimer::singleShot(0, &dialog, [&] {
      if (parser.isSet("screenshot")) {
        const QString file = parser.value("screenshot");
        if (!dialog.grab().save(file, "PNG")) {
          std::fprintf(stderr, "controlhost: cannot write %s\n", qPrintable(file));
          code = 1;
        }
        app.exit(code);
      } else if (parser.isSet("quit")) {
        app.exit(0);
      }
    });
    QObject::connect(&dialog, &QDialog::finished, &app, [&] { app.exit(code); });
    return app.exec();
  }

  qv::controls::ControlFrame* control = qv::controls::createControl(class_id, nullptr, context);
  std::unique_ptr<qv::controls::ControlFrame> alone;
  std::unique_ptr<qv::host::HostWindow> window;
  QWidget* shown = nullptr;
  if (parser.isSet("control-only")) {
    alone.reset(control);
    shown = control;
    if (size.isValid()) control->resize(size);
  } else {
    window = std::make_unique<qv::host::HostWindow>(control, fake);
    shown = window.get();
    if (size.isValid()) window->resize(size);
  }
  qv::host::HostScript script(control, fake, scripted_ui, stdout);
  shown->show();

  const std::vector<qv::host::HostAction> actions = qv::host::ActionsInOrder(arguments);
  int exit_code = 0;
  // After the control's creation event has been delivered.
  QTimer::singleShot(0, shown, [&] {
    for (const auto& action : actions)
      if (!script.Run(action)) exit_code = 1;
    script.Flush();
    if (window) window->Refresh();
    if (parser.isSet("screenshot")) {
      const QString file = parser.value("screenshot");
      const bool saved = shown->grab().save(file, "PNG");
      if (!saved) std::fprintf(stderr, "controlhost: cannot write %s\n", qPrintable(file));
      app.exit(saved ? exit_code : 1);
    } else if (parser.isSet("quit")) {
      app.exit(exit_code);
    }
  });
  const int code = app.exec();
  window.reset();
  alone.reset();
  return code;
}
