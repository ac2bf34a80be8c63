// Edition B's window: no initialise button and no device-type group, the status bar's edit shown,
// and eight models in the device dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "device_dialogs.h"
#include "fake_device_api.h"
#include "main_window.h"
#include "scriptedui/scripted_ui_services.h"

namespace qv::setuptool {
namespace {

TEST(EditionBWindow, ShowsWhatTheEditionOffers) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testing::FakeDeviceApi fake;
  auto ui = std::make_shared<sim::ScriptedUiServices>();
  TFrmClockMain window(fake.api(), ui, dir.path().toStdString());
  EXPECT_EQ(window.windowTitle(), "新K20设置工具 - 客户版");
  EXPECT_TRUE(window.init_button->isHidden());
  EXPECT_TRUE(window.type_group->isHidden());
  EXPECT_FALSE(window.status_edit->isHidden());

  QStringList models;
  ui->Answer(sim::UiAnswer::Dialog([&](QDialog& d) {
    auto& dialog = dynamic_cast<TFrmClockInfo&>(d);
    for (int i = 0; i < dialog.model->count(); ++i) models << dialog.model->itemText(i);
    return static_cast<int>(QDialog::Rejected);
  }));
  window.AddDevice();
  EXPECT_EQ(models, QStringList({"K20", "K21", "K57", "K94", "K09", "K69", "K63", "K91"}));
}

}  // namespace
}  // namespace qv::setuptool
