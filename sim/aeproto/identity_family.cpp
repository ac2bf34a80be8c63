#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/network.h"

namespace qv::sim::ae {
namespace {

Bytes IdAndSerial(const IdentityStore& id) {
  Bytes reply{static_cast<uint8_t>(id.device_id >> 8), static_cast<uint8_t>(id.device_id)};
  reply.insert(reply.end(), id.serial.begin(), id.serial.end());
  return reply;
}

// Type code, version and block: the version read and the type-and-edition read answer alike.
Bytes TypeEditionBlock(const IdentityStore& id) {
  Bytes reply(id.type.begin(), id.type.end());
  reply.insert(reply.end(), id.edition.begin(), id.edition.end());
  reply.insert(reply.end(), id.block.begin(), id.block.end());
  return reply;
}

}  // namespace

void InstallIdentityFamily(Device& device) {
  // Device id (big-endian) and the packed serial number.
  device.Handle(0x0001, [](const Request&, Device& d) -> std::optional<Bytes> {
    return IdAndSerial(d.Store<IdentityStore>());
  });
  // The new id takes effect; the reply is the identity as it now stands.
  device.Handle(0x0081, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& id = d.Store<IdentityStore>();
    if (r.data.size() >= 2) id.device_id = static_cast<uint16_t>(BE16At(r.data, 0));
    return IdAndSerial(id);
  });
  // Selector, then the baud rate big-endian.
  device.Handle(0x0002, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const uint8_t selector = ByteAt(r.data, 0);
    const uint32_t baud = d.Store<IdentityStore>().baud_rates[selector];
    return Bytes{selector, static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                 static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)};
  });
  device.Handle(0x0082, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (r.data.size() >= 5) d.Store<IdentityStore>().baud_rates[r.data[0]] = BE32At(r.data, 1);
    return r.data;
  });
  device.Handle(0x0004, [](const Request&, Device& d) -> std::optional<Bytes> {
    return TypeEditionBlock(d.Store<IdentityStore>());
  });
  // Service reads addressed by a serial number are answered by that device only.
  device.Handle(0x8003, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (!AddressedHere(r, d)) return std::nullopt;
    return TypeEditionBlock(d.Store<IdentityStore>());
  });
  device.Handle(0x8083, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& id = d.Store<IdentityStore>();
    if (r.data.size() >= 6) {
      id.type = {r.data[0], r.data[1]};
      id.edition = {r.data[2], r.data[3], r.data[4], r.data[5]};
      id.block.assign(r.data.begin() + 6, r.data.end());
    }
    return r.data;
  });
  // Four reserved bytes, then the text and its NUL.
  device.Handle(0x0041, [](const Request&, Device& d) -> std::optional<Bytes> {
    Bytes reply(4, 0);
    const std::string& text = d.Store<IdentityStore>().custom_text;
    reply.insert(reply.end(), text.begin(), text.end());
    reply.push_back(0);
    return reply;
  });
  device.Handle(0x00C1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& id = d.Store<IdentityStore>();
    const std::string_view sent = AsText(r.data.size() > 4 ? ByteView(r.data).subspan(4) : ByteView());
    id.custom_text = std::string(sent.substr(0, sent.find('\0')));
    return r.data;
  });
  device.Handle(0x8001, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (!AddressedHere(r, d)) return std::nullopt;
    return IdAndSerial(d.Store<IdentityStore>());
  });
  device.Handle(0x8081, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& id = d.Store<IdentityStore>();
    if (r.data.size() >= 10) {
      id.device_id = static_cast<uint16_t>(BE16At(r.data, 0));
      std::copy(r.data.begin() + 2, r.data.begin() + 10, id.serial.begin());
    }
    return r.data;
  });
}

}  // namespace qv::sim::ae
