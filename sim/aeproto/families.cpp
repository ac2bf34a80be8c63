// The command families the simulated device answers. Each family installs its handlers from
// its own file; list it here.
#include "sim/aeproto/device.h"

namespace qv::sim::ae {

void InstallFamilies(Device& device) { (void)device; }

}  // namespace qv::sim::ae
