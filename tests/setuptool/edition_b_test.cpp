// Edition B: eight models and the first eighteen exports, so a device API without the
// device-type functions is enough.
#include <gtest/gtest.h>

#include "device_api_binding.h"
#include "editions.h"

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

}  // namespace
}  // namespace qv::setuptool
