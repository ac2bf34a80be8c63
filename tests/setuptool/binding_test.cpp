// Binding the device API by name: a whole library, a library that lacks an export, no library,
// and the real device API library.
#include <gtest/gtest.h>

#include <cstring>

#include "device_api_binding.h"
#include "link_helpers.h"

namespace qv::setuptool {
namespace {

TEST(BindingTest, EveryExportOfTheEditionIsBoundToTheLibrarysFunction) {
  QString error;
  const auto binding = DeviceApiBinding::Bind(QV_STUB_DEVICE_API, kDeviceApiExports.size(), &error);
  ASSERT_TRUE(binding) << error.toStdString();
  const DeviceApi& api = binding->api();
#define QV_EXPECT_BOUND(name) EXPECT_NE(api.name, nullptr) << #name;
  QV_TICKBENCH_EXPORTS(QV_EXPECT_BOUND)
#undef QV_EXPECT_BOUND
  EXPECT_EQ(api.OpenCommPort(1, 9600), 4101);
  EXPECT_EQ(api.OpenClientSocket("127.0.0.1", 4001), 4102);
  // ReadSerial takes the buffer first and the handle second.
  char serial[QV_SERIAL_TEXT_SIZE] = {};
  api.ReadSerial(serial, 7);
  EXPECT_STREQ(serial, "7");
}

TEST(BindingTest, AMissingExportOrLibraryIsNamedAndNothingIsBound) {
  struct Case {
    const char* library;
    size_t exports;
    const char* named;
  };
  const Case cases[] = {
      {QV_STUB_DEVICE_API_NO_INITK20, kDeviceApiExports.size(), "InitK20"},
      {QV_STUB_DEVICE_API_NO_SEARCH, kDeviceApiExports.size(), "SearchLanDevice"},
      {QV_STUB_DEVICE_API_NO_SEARCH, kBasicExportCount, "SearchLanDevice"},
      {"/nonexistent/libQuorvanex.so", kDeviceApiExports.size(), "/nonexistent/libQuorvanex.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    QString error;
    EXPECT_FALSE(DeviceApiBinding::Bind(c.library, c.exports, &error));
    EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
  }
}

TEST(BindingTest, TheFirstEighteenExportsLeaveTheDeviceTypeFunctionsUnbound) {
  QString error;
  const auto binding = DeviceApiBinding::Bind(QV_STUB_DEVICE_API_NO_INITK20, kBasicExportCount, &error);
  ASSERT_TRUE(binding) << error.toStdString();
  EXPECT_NE(binding->api().ClearAllNamelist, nullptr);
  EXPECT_EQ(binding->api().InitK20, nullptr);
  EXPECT_EQ(binding->api().GetTypeAndMode, nullptr);
  EXPECT_EQ(binding->api().SetTypeAndMode, nullptr);
}

TEST(BindingTest, TheDeviceApiLibraryHasEveryExportTheToolImports) {
  QString error;
  const auto binding = DeviceApiBinding::Bind(QV_DEVICE_API, kDeviceApiExports.size(), &error);
  ASSERT_TRUE(binding) << error.toStdString();
  // No link is open: an unknown handle answers without a device.
  char serial[QV_SERIAL_TEXT_SIZE] = {};
  binding->api().ReadSerial(serial, 0);
  EXPECT_EQ(binding->api().CallClock(0, 1), 0);
}

TEST(BindingTest, ADeviceSwitchedOffLeavesNoLinkOpenThroughTheDeviceApi) {
  QString error;
  const auto binding = DeviceApiBinding::Bind(QV_DEVICE_API, kDeviceApiExports.size(), &error);
  ASSERT_TRUE(binding) << error.toStdString();
  // Nothing listens on the port: the socket opens, the device is never called.
  TClockInfo info;
  info.comm_style = kStyleNetwork;
  info.ip = "127.0.0.1";
  info.net_port = 9;
  info.clock_id = 1;
  EXPECT_FALSE(OpenDeviceLink(binding->api(), info));
  EXPECT_EQ(info.handle, 0);
}

}  // namespace
}  // namespace qv::setuptool
