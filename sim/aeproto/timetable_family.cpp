#include "sim/aeproto/device.h"
#include "sim/aeproto/stored_settings.h"
#include "sim/aeproto/timetable.h"

namespace qv::sim::ae {

void InstallTimeTableFamily(Device& device) {
  // A fresh device: every weekday value 0, no day entries, groups or periods.
  InstallStoredSetting(device, 0x0105, Bytes(7, 0));
  InstallStoredSetting(device, 0x0106, Bytes{0});
  InstallStoredSetting(device, 0x0107, Bytes{0});
  // The time periods and the price periods share one table on the device.
  InstallStoredSetting(device, 0x0108, Bytes{0});
}

}  // namespace qv::sim::ae
