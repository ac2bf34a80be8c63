/*
 * Two handlers share the entries map of ManagerCardStore: 0x0184 stores a nine-byte entry under
 * its first byte, and 0x0104 answers that index with the five bytes that follow it in the entry.
 */
#include "sim/aeproto/device.h"
#include "sim/aeproto/settings.h"

namespace qv::sim::ae {

void InstallManagerCardFamily(Device& device) {
  // Read: index, kind, card number (an entry never written is kind 0, card 0).
  device.Handle(0x0104, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const uint8_t index = ByteAt(r.data, 0);
    const auto& entries = d.Store<ManagerCardStore>().entries;
    auto it = entries.find(index);
    std::array<uint8_t, 9> e{};
    if (it != entries.end()) e = it->second;
    return Bytes{index, e[1], e[2], e[3], e[4], e[5]};
  });
  device.Handle(0x0184, [](const Request& r, Device& d) -> std::optional<Bytes> {
    // Any other length stores nothing and is answered with empty data.
    if (r.data.size() != 9) return Bytes{};
    std::array<uint8_t, 9> e{};
    std::copy(r.data.begin(), r.data.end(), e.begin());
    d.Store<ManagerCardStore>().entries[e[0]] = e;
    return r.data;
  });
}

}  // namespace qv::sim::ae
