/*
 * Answers the commands that read and change the simulated device's id, serial number, baud rates,
 * type, edition, block and custom text. InstallIdentityFamily registers one handler per command
 * code, and the handlers share a single IdentityStore, so a value written by one command shows in
 * later reads by another. They run with the device already locked and take no lock of their own.
 * ModelTypeCode and VersionBytes turn text into the packed-decimal form in which the store holds
 * type and edition.
 */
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

// The value of a run of 1..max_digits decimal digits, or -1.
int DecimalRun(std::string_view digits, size_t max_digits) {
  // The length cap also keeps value from overflowing; an empty run fails here, so callers need no
  // check for a missing part.
  if (digits.empty() || digits.size() > max_digits) return -1;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// One decimal digit per nibble, so 33 becomes 0x33; the argument must be 0 to 99.
uint8_t Bcd(int two_digits) { return static_cast<uint8_t>(((two_digits / 10) << 4) | (two_digits % 10)); }

}  // namespace

std::optional<std::array<uint8_t, 2>> ModelTypeCode(std::string_view text) {
  if (text.size() < 2 || (text[0] != 'K' && text[0] != 'k')) return std::nullopt;
  text.remove_prefix(1);
  int variant = 0;
  if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
    // A colon with nothing after it gives -1 and is rejected below, unlike a missing colon, which
    // leaves variant 0.
    variant = DecimalRun(text.substr(colon + 1), 1);
    text = text.substr(0, colon);
  }
  const int number = DecimalRun(text, 3);
  if (number < 1 || variant < 0) return std::nullopt;
  // K63:3 gives 633, split into 6 and 33 and packed as 06 33; the largest, 9999, still fits two
  // bytes.
  const int code = number * 10 + variant;  // four decimal digits
  return std::array<uint8_t, 2>{Bcd(code / 100), Bcd(code % 100)};
}

std::optional<std::array<uint8_t, 4>> VersionBytes(std::string_view text) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const int major = DecimalRun(text.substr(0, dot), 2);
  std::string fraction(text.substr(dot + 1));
  // Check before padding: the resize would turn an empty fraction into zeros and cut an overlong
  // one. A second dot fails here as a non-digit.
  if (major < 0 || DecimalRun(fraction, 6) < 0) return std::nullopt;
  fraction.resize(6, '0');
  std::array<uint8_t, 4> out{Bcd(major), 0, 0, 0};
  for (size_t i = 0; i < 3; ++i)
    out[i + 1] = static_cast<uint8_t>(((fraction[2 * i] - '0') << 4) | (fraction[2 * i + 1] - '0'));
  return out;
}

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
    // Indexing the map adds a zero entry for an unknown selector, so such a read answers baud rate
    // 0.
    const uint32_t baud = d.Store<IdentityStore>().baud_rates[selector];
    return Bytes{selector, static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                 static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)};
  });
  device.Handle(0x0082, [](const Request& r, Device& d) -> std::optional<Bytes> {
    // Selector byte, then four rate bytes; shorter data changes nothing but is still echoed.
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
      // Whatever follows the first six bytes becomes the block, so exactly six bytes leave it
      // empty.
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
    // Data of four bytes or fewer has no text part and clears the stored text.
    const std::string_view sent = AsText(r.data.size() > 4 ? ByteView(r.data).subspan(4) : ByteView());
    // Without a NUL, find returns npos and substr keeps the whole rest.
    id.custom_text = std::string(sent.substr(0, sent.find('\0')));
    return r.data;
  });
  device.Handle(0x8001, [](const Request& r, Device& d) -> std::optional<Bytes> {
    if (!AddressedHere(r, d)) return std::nullopt;
    return IdAndSerial(d.Store<IdentityStore>());
  });
  device.Handle(0x8081, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& id = d.Store<IdentityStore>();
    // Two id bytes and eight serial bytes, the layout IdAndSerial replies with; the copy fills the
    // serial array exactly.
    if (r.data.size() >= 10) {
      id.device_id = static_cast<uint16_t>(BE16At(r.data, 0));
      std::copy(r.data.begin() + 2, r.data.begin() + 10, id.serial.begin());
    }
    return r.data;
  });
}

}  // namespace qv::sim::ae
