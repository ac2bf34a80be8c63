// The service network record by device address, as the LAN broadcasts read and set it.
#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/network.h"

namespace qv::sim::ae {
namespace {

constexpr size_t kLanSize = 23;

}  // namespace

void InstallBroadcastFamily(Device& device) {
  device.Handle(0x8002, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (!AddressedHere(r, d)) return std::nullopt;
    // A one-byte device address is answered by the device of that address only.
    if (r.address.size() == 1 && r.address[0] != static_cast<uint8_t>(d.Store<IdentityStore>().device_id))
      return std::nullopt;
    return d.Store<NetworkStore>().lan;
  });
  device.Handle(0x8082, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (!AddressedHere(r, d)) return std::nullopt;
    if (r.data.size() == kLanSize) d.Store<NetworkStore>().lan = r.data;
    return r.data;
  });
}

}  // namespace qv::sim::ae
