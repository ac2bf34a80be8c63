// Broadcast commands: network settings sent to a device on the LAN without a link to it,
// addressed by its serial number (8 address bytes), a one-byte device address, or the device
// number. Each call makes a transport object of its own, broadcasts the frame once, collects
// replies for 2000 ms and lets the object go. The target address and port are the transport's
// broadcast settings. Every whole frame with a valid CRC counts as an answer (broadcast_replies.h).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "broadcast_replies.h"
#include "common/hex.h"
#include "converters.h"
#include "network_blocks.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr int32_t kCollectMs = 2000;

constexpr uint16_t kSetLan = 0x0083;
constexpr uint16_t kSetUploadServer = 0x0085;
constexpr uint16_t kReadNetwork = 0x8002;
constexpr uint16_t kSetNetwork = 0x8082;

// Blocks of 0x0083 by broadcast.
constexpr uint8_t kLanBlock = 7;   // IP, mask, gateway, port
constexpr uint8_t kPortBlock = 8;  // port only
constexpr int32_t kPortOnlySelector = 1;

// Where a broadcast frame goes: address bytes least significant first (as the driver object
// keeps them), the length code, and the sequence number it carries.
struct BroadcastAddress {
  std::array<uint8_t, 8> address{};
  uint8_t code = 0;
  uint8_t sequence = 0;

  static BroadcastAddress Serial(const std::array<uint8_t, 8>& framed) {
    BroadcastAddress a;
    for (size_t i = 0; i < framed.size(); ++i) a.address[i] = framed[framed.size() - 1 - i];
    a.code = 7;
    return a;
  }
  static BroadcastAddress OneByte(int32_t device_address) {
    BroadcastAddress a;
    a.address[0] = static_cast<uint8_t>(device_address);
    return a;
  }
};

// Frames `data` for `to`, broadcasts it and returns the replies that count. 12 when the data
// does not fit a frame; otherwise kOk (the list may be empty: nobody answered, or the broadcast
// could not be made).
int32_t Broadcast(uint16_t command, const Request& data, const BroadcastAddress& to, std::vector<Bytes>& replies) {
  replies.clear();
  FrameImage image;
  if (!data.ok() || !QVProtocol::BuildFrame(command, data.view(), to.sequence, to.code, to.address, image))
    return kBadParameter;

  ComPtr<ICommClass> comm;
  CreateICommClass(comm.put());
  if (!comm) return kOk;
  std::array<uint8_t, kFrameBuffer> wire{};
  std::reverse_copy(image.bytes.begin(), image.bytes.begin() + static_cast<std::ptrdiff_t>(image.length),
                    wire.begin());
  std::vector<char> text(kBroadcastQueryTextSize);
  int32_t records_length = 0;
  const int32_t count = comm->BroadcastQuery(wire.data(), static_cast<int32_t>(image.length), text.data(),
                                             &records_length, kCollectMs, nullptr, 0);
  if (count <= 0) return kOk;
  replies = AcceptedReplies(std::string_view(text.data(), strnlen(text.data(), text.size())));
  return kOk;
}

// Broadcasts and reduces the outcome to one result: 0 when a device answered,
// `none` when nobody did, 12 when the frame could not be made.
int32_t BroadcastAnswered(uint16_t command, const Request& data, const BroadcastAddress& to, int32_t none) {
  std::vector<Bytes> replies;
  if (int32_t rc = Broadcast(command, data, to, replies)) return rc;
  return replies.empty() ? none : kOk;
}

// The upload-server block to a device addressed by serial number.
int32_t BroadcastUploadServer(const UploadServer& block, int64_t serial) {
  std::array<uint8_t, 8> framed{};
  if (!SerialNumberAddress(serial, framed)) return kBadParameter;
  Request q;
  if (int32_t rc = block.Build(q)) return rc;
  return BroadcastAnswered(kSetUploadServer, q, BroadcastAddress::Serial(framed), kFunctionFailed);
}

}  // namespace

// Selector 1 sets only the port; any other selector sets IP, mask, gateway and port.
int32_t QVProtocol::BroadCastSetIP(const char* ip, const char* mask, int64_t serial, const char* gateway,
                                   int32_t port, int32_t selector) {
  return Guarded(kFunctionFailed, [&]() -> int32_t {
    std::array<uint8_t, 8> framed{};
    if (!SerialNumberAddress(serial, framed)) return kBadParameter;
    Request q;
    if (selector == kPortOnlySelector) {
      q.U8(kPortBlock).BE16(static_cast<uint32_t>(port));
    } else {
      std::array<uint8_t, 4> a{}, m{}, g{};
      if (!ParseIPv4(TextArg(ip), a) || !ParseIPv4(TextArg(mask), m) || !ParseIPv4(TextArg(gateway), g))
        return kBadParameter;
      q.U8(kLanBlock).Bytes(a).Bytes(m).Bytes(g).BE16(static_cast<uint32_t>(port));
    }
    return BroadcastAnswered(kSetLan, q, BroadcastAddress::Serial(framed), kFunctionFailed);
  });
}

// The network record to a one-byte device address. The MAC text is six hex pairs with any
// one-character separator; a pair that is not hex gives the byte 0.
int32_t QVProtocol::BroadCastSetK20StaticIP(int32_t device_address, const char* ip, const char* mask,
                                            const char* gateway, int32_t port_at_14, int32_t port_at_12,
                                            int32_t setting, const char* mac) {
  return Guarded(kFunctionFailed, [&]() -> int32_t {
    LanSettings s;
    if (!ParseIPv4(TextArg(ip), s.ip) || !ParseIPv4(TextArg(mask), s.mask) || !ParseIPv4(TextArg(gateway), s.gateway))
      return kBadParameter;
    ParseMacText(TextArg(mac), s.mac);
    s.port1 = static_cast<uint16_t>(port_at_12);
    s.port2 = static_cast<uint16_t>(port_at_14);
    s.setting = static_cast<uint8_t>(setting);
    Request q;
    s.AppendTo(q);
    return BroadcastAnswered(kSetNetwork, q, BroadcastAddress::OneByte(device_address), kFunctionFailed);
  });
}

// Out (cleared first): the network record of the first device that answered with a whole
// record; 9 when none did.
int32_t QVProtocol::ReadK20IP(int32_t device_address, uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* port1,
                              int32_t* port2, uint8_t* setting, uint8_t* mac) {
  return Guarded(kFunctionFailed, [&]() -> int32_t {
    LanSettings::ClearOut(ip, mask, gateway, port1, port2, setting, mac);
    std::vector<Bytes> replies;
    if (int32_t rc = Broadcast(kReadNetwork, Request{}, BroadcastAddress::OneByte(device_address), replies)) return rc;
    for (const Bytes& data : replies) {
      if (data.size() < LanSettings::kSize) continue;
      LanSettings::From(ReplyView(data)).CopyOut(ip, mask, gateway, port1, port2, setting, mac);
      return kOk;
    }
    return kFunctionFailed;
  });
}

// The network record to the device number: its hex digits read as a decimal number give the
// address, of which this object's address length is used; the frame carries this object's
// sequence number without stepping it. 8 when nobody answered or the number has hex digits
// above 9.
int32_t QVProtocol::SetLanIPAndMac2(uint32_t ip, uint32_t mask, uint32_t gateway, const uint8_t* mac, int32_t port1,
                                    int32_t port2, int32_t setting, int32_t device_number) {
  return Guarded(kUnknownError, [&]() -> int32_t {
    if (mac == nullptr) return kBadParameter;
    LanSettings s;
    std::memcpy(s.ip.data(), &ip, 4);
    std::memcpy(s.mask.data(), &mask, 4);
    std::memcpy(s.gateway.data(), &gateway, 4);
    std::memcpy(s.mac.data(), mac, 6);
    s.port1 = static_cast<uint16_t>(port1);
    s.port2 = static_cast<uint16_t>(port2);
    s.setting = static_cast<uint8_t>(setting);
    Request q;
    s.AppendTo(q);

    std::string hex;
    for (int shift = 24; shift >= 0; shift -= 8) AppendHex2(hex, static_cast<uint8_t>(device_number >> shift));
    hex.erase(0, std::min(hex.find_first_not_of('0'), hex.size() - 2));
    uint64_t number = 0;
    if (!ParseUnsignedDecimal(hex, number)) return kUnknownError;
    BroadcastAddress to;
    for (size_t i = 0; i < to.address.size(); ++i) to.address[i] = static_cast<uint8_t>(number >> (8 * i));
    to.code = address_code();
    to.sequence = sequence();
    return BroadcastAnswered(kSetNetwork, q, to, kUnknownError);
  });
}

// The upload-server broadcasts report whether a device answered (0) or not (9),
// like the other broadcasts, so that silence never reads as success.
int32_t QVProtocol::BroadCastSetUpLoadRemoteIP(const char* address, int32_t port, int64_t serial, int32_t option_bit6,
                                               int32_t use) {
  return Guarded(kFunctionFailed, [&]() -> int32_t {
    return BroadcastUploadServer({.form = UploadServer::Form::kAddress, .address = TextArg(address), .port = port,
                                  .option_bit6 = option_bit6, .use = use},
                                 serial);
  });
}

int32_t QVProtocol::BroadCastSetUpLoadRemoteDNS(const char* name, int32_t port, int64_t serial, int32_t option_bit6,
                                                int32_t use, int32_t name_only, const char* address1,
                                                const char* address2) {
  return Guarded(kFunctionFailed, [&]() -> int32_t {
    return BroadcastUploadServer({.form = UploadServer::Form::kName, .port = port, .option_bit6 = option_bit6,
                                  .use = use, .name = TextArg(name), .name_only = name_only == 1,
                                  .address1 = TextArg(address1), .address2 = TextArg(address2)},
                                 serial);
  });
}

int32_t QVProtocol::BroadCastDisableDeviceUpLoad(int64_t serial) {
  return Guarded(kFunctionFailed, [&]() -> int32_t { return BroadcastUploadServer(UploadServer{}, serial); });
}

}  // namespace qv::protocol
