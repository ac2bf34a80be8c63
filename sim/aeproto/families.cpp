// The command families the simulated device answers. Each family installs its handlers from
// its own file; list it here.
#include "sim/aeproto/card_settings.h"
#include "sim/aeproto/clock.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/device_settings.h"
#include "sim/aeproto/display.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/settings.h"
#include "sim/aeproto/service.h"
#include "sim/aeproto/door.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/namelist.h"
#include "sim/aeproto/records.h"
#include "sim/aeproto/timetable.h"

namespace qv::sim::ae {

// Gives the device its handlers, so it has to run before requests are fed: a command without one
// is recorded but gets no reply. Device::Handle replaces an existing handler, so if two families
// claimed the same code, the one installed later here would answer. Keep that in mind when adding
// or moving a call.
void InstallFamilies(Device& device) {
  InstallIdentityFamily(device);
  InstallClockFamily(device);
  InstallManagerCardFamily(device);
  InstallSchedulingFamily(device);
  InstallConsumptionFamily(device);
  InstallConsumeRuleFamily(device);
  InstallOutputFamily(device);
  InstallDeviceSettingFamily(device);
  InstallServiceFamily(device);
  InstallDisplayFamily(device);
  InstallCardSettingFamily(device);
  InstallCpuCardFamily(device);
  InstallRecordFamily(device);
  InstallNameListFamily(device);
  InstallTimeTableFamily(device);
  InstallDoorFamily(device);
}

}  // namespace qv::sim::ae
