/*
 * Reads and writes the network settings kept in NetworkStore: the LAN block, the upload server,
 * the numbered Wi-Fi entries and the selected Wi-Fi id. Writes to the LAN block and the upload
 * server first pass AddressedHere, so a request addressed to another serial number changes nothing
 * and gets no reply value. LAN writes patch part of the block through FieldOf and answer with the
 * whole block.
 */
#include <algorithm>
#include <cstring>

#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/network.h"

namespace qv::sim::ae {
namespace {

// Where each LAN field selector of 0x0083 writes into the settings block, and how many bytes.
struct LanField {
  size_t at;
  size_t size;
};
std::optional<LanField> FieldOf(uint8_t selector) {
  switch (selector) {
    case 1: return LanField{0, 4};    // IP
    case 2: return LanField{4, 4};    // mask
    case 3: return LanField{8, 4};    // gateway
    case 4: return LanField{12, 2};   // first port
    case 5: return LanField{14, 2};   // second port
    case 6: return LanField{16, 1};   // setting byte
    // Covers selectors 1 to 4 in one write: 4 + 4 + 4 + 2 = 14 bytes.
    case 7: return LanField{0, 14};   // IP, mask, gateway, port (by broadcast)
    case 8: return LanField{12, 2};   // port (by broadcast)
    default: return std::nullopt;
  }
}

// Leaves the position after the NUL so that the next field can be read from there. If the data
// ends without a NUL, the position passes the end and a further call returns an empty string.
std::string TextAt(const Bytes& data, size_t& at) {
  std::string s;
  while (at < data.size() && data[at] != 0) s.push_back(static_cast<char>(data[at++]));
  ++at;  // past the NUL
  return s;
}

}  // namespace

// Only an eight-byte address is compared with the serial number; a request with an address of any
// other size counts as meant for this device.
bool AddressedHere(const Request& request, Device& device) {
  if (request.address.size() != 8) return true;
  const auto& serial = device.Store<IdentityStore>().serial;
  return std::equal(serial.begin(), serial.end(), request.address.begin());
}

void InstallNetworkFamily(Device& device) {
  device.Handle(0x0003, [](const Request&, Device& d) -> std::optional<Bytes> { return d.Store<NetworkStore>().lan; });
  // One field (or, by broadcast, the address block or the port); the answer is the new block.
  device.Handle(0x0083, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (!AddressedHere(r, d)) return std::nullopt;
    auto& n = d.Store<NetworkStore>();
    if (r.data.empty()) return n.lan;
    // The data must be the selector plus exactly the field's bytes, so selector 4 needs 3 in all.
    // An unknown selector or wrong size leaves the block as it was, which the reply then shows.
    if (const auto field = FieldOf(r.data[0]); field && r.data.size() == 1 + field->size)
      std::copy(r.data.begin() + 1, r.data.end(), n.lan.begin() + static_cast<std::ptrdiff_t>(field->at));
    return n.lan;
  });
  device.Handle(0x0005, [](const Request&, Device& d) -> std::optional<Bytes> {
    return d.Store<NetworkStore>().upload_server;
  });
  device.Handle(0x0085, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (!AddressedHere(r, d)) return std::nullopt;
    d.Store<NetworkStore>().upload_server = r.data;
    return r.data;
  });
  device.Handle(0x0086, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<NetworkStore>().online = r.data;
    return Bytes{0};
  });
  // Index, name and NUL, security byte, key and NUL.
  device.Handle(0x0007, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const uint8_t index = ByteAt(r.data, 0);
    const auto& wifi = d.Store<NetworkStore>().wifi;
    const auto it = wifi.find(index);
    // An index never written answers with a default entry in the same shape, and find avoids
    // creating one in the map.
    const NetworkStore::Wifi w = it == wifi.end() ? NetworkStore::Wifi{} : it->second;
    Bytes reply{index};
    reply.insert(reply.end(), w.network.begin(), w.network.end());
    reply.push_back(0);
    reply.push_back(w.security);
    reply.insert(reply.end(), w.key.begin(), w.key.end());
    reply.push_back(0);
    return reply;
  });
  device.Handle(0x0087, [](const Request& r, Device& d) -> std::optional<Bytes> {
    // Byte 0 is the index, and each read below moves the position for the next, so their order
    // must stay. With the name "ab", the NUL is byte 3, security is byte 4 and the key starts at
    // byte 5.
    size_t at = 1;
    NetworkStore::Wifi w;
    w.network = TextAt(r.data, at);
    w.security = ByteAt(r.data, at++);
    w.key = TextAt(r.data, at);
    d.Store<NetworkStore>().wifi[ByteAt(r.data, 0)] = w;
    return r.data;
  });
  device.Handle(0x0008, [](const Request&, Device& d) -> std::optional<Bytes> {
    return Bytes{d.Store<NetworkStore>().wifi_id};
  });
  device.Handle(0x0088, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<NetworkStore>().wifi_id = ByteAt(r.data, 0);
    return Bytes{ByteAt(r.data, 0)};
  });
}

}  // namespace qv::sim::ae
