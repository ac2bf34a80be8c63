// The simulated device's time tables (week and day properties, time groups, time periods):
// each is kept in its wire form as last written (StoredSettings).
#pragma once

namespace qv::sim::ae {

class Device;

void InstallTimeTableFamily(Device& device);

}  // namespace qv::sim::ae
