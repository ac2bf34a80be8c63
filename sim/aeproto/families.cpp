// The command families the simulated device answers. Each family installs its handlers from
// its own file; list it here.
#include "sim/aeproto/clock.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"

namespace qv::sim::ae {

void InstallFamilies(Device& device) {
  InstallIdentityFamily(device);
  InstallClockFamily(device);
}

}  // namespace qv::sim::ae
