// Tickbench: binds the device API (a missing library or export ends the program with a message
// and exit code 1), then runs the main window. --screenshot FILE renders the window offscreen
// into a PNG and exits, with --page NAME (a shown page's tab text or object name) brought forward
// first. --make-access-code prints the setting for edition B's access code read from standard
// input.
#include <QApplication>
#include <QCommandLineParser>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "access_code.h"
#include "device_api_binding.h"
#include "editions.h"
#include "main_window.h"
#include "platform/settings.h"
#include "uiservices/ui_services.h"

namespace {

// The shown page whose tab text or object name is `name`; -1 when there is none (pages the
// edition hides are not shown).
int FindPage(const QTabWidget& pages, const QString& name) {
  for (int i = 0; i < pages.count(); ++i)
    if (pages.isTabVisible(i) && (pages.tabText(i) == name || pages.widget(i)->objectName() == name)) return i;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"screenshot", "Render the main window into this PNG and exit.", "file"});
  parser.addOption({"page", "Bring this page (tab text or object name) forward first.", "name"});
  parser.addOption({"make-access-code",
                    "Read an access code from the first line of standard input and print the setting that holds "
                    "its salted hash, then exit."});
  parser.process(app);
  if (parser.isSet("make-access-code")) {
    std::string code;
    std::getline(std::cin, code);
    if (QString::fromStdString(code).trimmed().isEmpty()) {
      std::fprintf(stderr, "Tickbench: no access code on standard input\n");
      return 2;
    }
    std::printf("[Tickbench]\nAccessCode=%s\n", qv::setuptool::MakeAccessCodeSetting(QString::fromStdString(code)).c_str());
    return 0;
  }

  auto ui = qv::controls::MakeQtUiServices();
  QString error;
  const auto binding =
      qv::setuptool::DeviceApiBinding::Bind(qv::setuptool::DeviceApiLibraryPath(), qv::setuptool::kEdition.export_count, &error);
  if (!binding) {
    std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    // Offscreen there is nobody to close a message box.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      ui->MessageBox(nullptr, error, QStringLiteral("Tickbench"), qv::controls::MsgIcon::kError);
    return 1;
  }

  // conf.ini and the other files of the tool live in the folder that stands for the program's.
  qv::setuptool::TFrmClockMain window(binding->api(), ui, qv::platform::DataDir());
  window.show();
  if (!parser.isSet("screenshot")) return app.exec();

  int code = 0;
  QTimer::singleShot(0, &window, [&] {
    if (parser.isSet("page")) {
      const int page = FindPage(*window.pages, parser.value("page"));
      if (page < 0) {
        std::fprintf(stderr, "Tickbench: no page %s\n", qPrintable(parser.value("page")));
        code = 2;
      } else {
        window.pages->setCurrentIndex(page);
      }
    }
    if (code == 0 && !window.grab().save(parser.value("screenshot"), "PNG")) {
      std::fprintf(stderr, "Tickbench: cannot write %s\n", qPrintable(parser.value("screenshot")));
      code = 1;
    }
    app.exit(code);
  });
  return app.exec();
}
