// Edition B: eight models and the first eighteen exports, so a device API without the
// device-type functions is enough; its window without the initialise button and the device-type
// group, with the status bar's edit.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "device_api_binding.h"
#include "device_dialogs.h"
#include "editions.h"
#include "fake_device_api.h"
#include "main_window.h"
#include "scriptedui/scripted_ui_services.h"

namespace qv::setuptool {
namespace {

TEST(EditionBTest, EightModelsWithoutK68AndK64) {
  EXPECT_EQ(EditionModels(), (QStringList{"K20", "K21", "K57", "K94", "K09", "K69", "K63", "K91"}));
  EXPECT_FALSE(kEdition.init_button);
  EXPECT_FALSE(kEdition.type_group);
  EXPECT_TRUE(kEdition.status_switch);
}

TEST(EditionBTest, BindsWithoutTheDeviceTypeExportsButNotWithoutAnotherExport) {
  QString error;
  EXPECT_TRUE(DeviceApiBinding::Bind(QV_STUB_DEVICE_API_NO_INITK20, kEdition.export_count, &error))
      << error.toStdString();
  EXPECT_FALSE(DeviceApiBinding::Bind(QV_STUB_DEVICE_API_NO_SEARCH, kEdition.export_count, &error));
  EXPECT_TRUE(error.contains("SearchLanDevice"));
}

TEST(EditionBTest, TheWindowHidesEditionAsFunctionsAndItsDeviceDialogOffersEightModels) {
  testing::FakeDeviceApi fake;
  auto ui = std::make_shared<sim::ScriptedUiServices>();
  QTemporaryDir dir;
  TFrmClockMain window(fake.api(), ui, dir.path().toStdString());
  EXPECT_EQ(window.windowTitle(), "新K20设置工具 - 客户版");
  EXPECT_TRUE(window.init_button->isHidden());
  EXPECT_TRUE(window.type_group->isHidden());
  EXPECT_FALSE(window.status_edit->isHidden());

  QStringList offered;
  ui->Answer(sim::UiAnswer::Dialog([&](QDialog& d) {
    const QComboBox& models = *static_cast<TFrmClockInfo&>(d).model;
    for (int i = 0; i < models.count(); ++i) offered << models.itemText(i);
    return int(QDialog::Rejected);
  }));
  window.AddDevice();
  EXPECT_EQ(offered, (QStringList{"K20", "K21", "K57", "K94", "K09", "K69", "K63", "K91"}));
  EXPECT_TRUE(fake.calls().empty());
}

}  // namespace
}  // namespace qv::setuptool
