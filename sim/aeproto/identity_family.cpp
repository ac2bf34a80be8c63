#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"

namespace qv::sim::ae {

void InstallIdentityFamily(Device& device) {
  // Device id (big-endian) and the packed serial number.
  device.Handle(0x0001, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& id = d.Store<IdentityStore>();
    Bytes reply{static_cast<uint8_t>(id.device_id >> 8), static_cast<uint8_t>(id.device_id)};
    reply.insert(reply.end(), id.serial.begin(), id.serial.end());
    return reply;
  });
}

}  // namespace qv::sim::ae
