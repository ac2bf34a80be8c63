// The command families the simulated device answers. Each family installs its handlers from
// its own file; list it here.
#include "sim/aeproto/clock.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/font.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/network.h"
#include "sim/aeproto/realtime.h"
#include "sim/aeproto/upgrade.h"

namespace qv::sim::ae {

void InstallFamilies(Device& device) {
  InstallIdentityFamily(device);
  InstallClockFamily(device);
  InstallFontFamily(device);
  InstallUpgradeFamily(device);
  InstallRealTimeFamily(device);
  InstallNetworkFamily(device);
  InstallBroadcastFamily(device);
}

}  // namespace qv::sim::ae
