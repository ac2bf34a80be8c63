// The setup control's initialisation and font sheets in the control host, rendered alone into
// the screenshot folder; the font sheet after its own read from a scripted fake server.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>

#include "sheet_host_support.h"

namespace qv::controls {
namespace {

const char kScript[] = R"({"rules": [
  {"method": "IDevControl.ReadDeviceLanguage", "outs": {"out_language": 1}}
]})";

TEST(SetupSheetsHost, TheInitialisationAndFontSheetsRender) {
  test::SheetHost host;
  ASSERT_TRUE(host.WriteScript("script.json", kScript));
  struct Row {
    const char* sheet;
    QStringList calls;
    const char* get;
    QJsonValue value;
  };
  const Row rows[] = {
      {"tsInitSetup", {}, "CinitAllparm.visible", QJsonValue(false)},
      {"tsFonts", {"--call", "ReadCurPageSetup||"}, "cbLanguageID.currentIndex", QJsonValue(1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sheet);
    const QString png = host.Png(row.sheet);
    const test::HostRun run = host.Render({640, 420}, QStringList{"--show", row.sheet} + row.calls, {row.get}, png);
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    EXPECT_EQ(test::GotValue(run, row.get), row.value) << run.out.toStdString();
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(640, 420));
  }
}

}  // namespace
}  // namespace qv::controls
