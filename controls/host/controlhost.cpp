// controlhost [--class <class id or coclass>] [--script <fake server script.json>]
//             [--server fake|real] [--screenshot <file.png>]
// Embeds one control of the library the way an ActiveX host would and lets a person set its
// properties, call its members and watch its events. By default it runs FDevMgr on the fake
// device server; --screenshot renders the window (offscreen works) and exits.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

#include "controls/control_frame.h"
#include "controls/control_registry.h"
#include "ctlserver/fake_device_server.h"
#include "host_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"class", "Class id or coclass name of the control.", "id", "FDevMgr"});
  parser.addOption({"script", "JSON script of the fake device server.", "file"});
  parser.addOption({"server", "fake (default) or real.", "kind", "fake"});
  parser.addOption({"screenshot", "Render the window into this PNG and exit.", "file"});
  parser.process(app);

  std::shared_ptr<qv::sim::FakeDeviceServer> fake;
  qv::controls::ControlContext context;
  if (parser.value("server") == QLatin1String("real")) {
    // No real device server is part of this build yet: every call reports that.
    context.server = [](QString& error) -> std::shared_ptr<qv::controls::IDeviceServer> {
      error = QStringLiteral("no real device server is available in this build");
      return nullptr;
    };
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
  context.ui = qv::controls::MakeQtUiServices();

  qv::controls::ControlFrame* control = qv::controls::createControl(parser.value("class"), nullptr, context);
  if (control == nullptr) {
    std::fprintf(stderr, "controlhost: unknown class %s\n", qPrintable(parser.value("class")));
    return 2;
  }
  qv::host::HostWindow window(control, fake);
  window.show();
  if (parser.isSet("screenshot")) {
    const QString file = parser.value("screenshot");
    QTimer::singleShot(0, &window, [&] {
      const bool saved = window.grab().save(file, "PNG");
      if (!saved) std::fprintf(stderr, "controlhost: cannot write %s\n", qPrintable(file));
      app.exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
