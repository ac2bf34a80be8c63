// Network commands of group 0x00 over the link: the LAN settings (0x0003/0x0083), the upload
// server the device pushes records to (0x0005/0x0085), the online address (0x0086) and the
// WIFI settings (0x0007/0x0087, 0x0008/0x0088).
#include <algorithm>
#include <cstring>

#include "converters.h"
#include "network_blocks.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr size_t kTextBuffer = 1024;  // the text and block outputs of the upload-server reads
constexpr size_t kWifiField = 32;     // network name and key
constexpr size_t kMinNameLength = 10;  // shortest server name the device takes over the link

// Reads answer with data; the LAN block and the upload-server block have their fixed parts.
constexpr Command kReadLan{.code = 0x0003, .reply = kAnyReply.AtLeast(LanSettings::kSize)};
constexpr Command kSetLan{.code = 0x0083, .reply = kAnyReply.Exactly(LanSettings::kSize)};
constexpr Command kReadUploadServer{.code = 0x0005, .reply = kAnyReply.AtLeast(7)};
constexpr Command kSetUploadServer{.code = 0x0085, .reply = kAnyReply.AtLeast(7).Echoes()};
constexpr Command kSetUploadBlock{.code = 0x0085, .preset = kFunctionFailed};
constexpr Command kSetOnline{.code = 0x0086, .preset = kFunctionFailed};
constexpr Command kReadWifi{.code = 0x0007, .reply = kDataReply};
constexpr Command kSetWifi{.code = 0x0087, .preset = kFunctionFailed};
constexpr Command kReadWifiId{.code = 0x0008, .reply = kDataReply};
constexpr Command kSetWifiId{.code = 0x0088};

// LAN field selectors of 0x0083.
enum LanSelector : int32_t { kIp = 1, kMask = 2, kGateway = 3, kPort1 = 4, kPort2 = 5, kSetting = 6 };
constexpr int64_t kLowestPort = 2000;
constexpr int64_t kHighestPort = 65534;

// Clears a caller text buffer of `capacity` bytes and copies the text into it, cut so that a
// NUL always ends it.
void PutText(char* out, size_t capacity, std::string_view text) {
  if (out == nullptr) return;
  std::memset(out, 0, capacity);
  if (!text.empty()) std::memcpy(out, text.data(), text.size() < capacity ? text.size() : capacity - 1);
}

void SetOut(int32_t* out, int32_t value) {
  if (out) *out = value;
}

// The upload-server reply: address, port, flags, and whatever follows the 7 bytes.
void UploadServerOut(const ReplyView& d, char* address, int32_t* port, uint8_t* rest, int32_t* rest_length) {
  PutText(address, kTextBuffer, FormatIPv4(d.Bytes(0, 4)));
  SetOut(port, d.BE16(4));
  const size_t more = d.size() > 7 ? d.size() - 7 : 0;
  if (rest) d.CopyOut(7, more, rest, kTextBuffer);
  SetOut(rest_length, static_cast<int32_t>(more < kTextBuffer ? more : kTextBuffer));
}

}  // namespace

// ---- blocks --------------------------------------------------------------------------------

LanSettings LanSettings::From(const ReplyView& d) {
  LanSettings s;
  d.CopyOut(0, 4, s.ip.data(), 4);
  d.CopyOut(4, 4, s.mask.data(), 4);
  d.CopyOut(8, 4, s.gateway.data(), 4);
  s.port1 = d.BE16(12);
  s.port2 = d.BE16(14);
  s.setting = d.U8(16);
  d.CopyOut(17, 6, s.mac.data(), 6);
  return s;
}

void LanSettings::AppendTo(Request& q) const {
  q.Bytes(ip).Bytes(mask).Bytes(gateway).BE16(port1).BE16(port2).U8(setting).Bytes(mac);
}

void LanSettings::CopyOut(uint8_t* ip_out, uint8_t* mask_out, uint8_t* gateway_out, int32_t* port1_out,
                          int32_t* port2_out, uint8_t* setting_out, uint8_t* mac_out) const {
  if (ip_out) std::memcpy(ip_out, ip.data(), ip.size());
  if (mask_out) std::memcpy(mask_out, mask.data(), mask.size());
  if (gateway_out) std::memcpy(gateway_out, gateway.data(), gateway.size());
  SetOut(port1_out, port1);
  SetOut(port2_out, port2);
  if (setting_out) *setting_out = setting;
  if (mac_out) std::memcpy(mac_out, mac.data(), mac.size());
}

void LanSettings::ClearOut(uint8_t* ip_out, uint8_t* mask_out, uint8_t* gateway_out, int32_t* port1_out,
                           int32_t* port2_out, uint8_t* setting_out, uint8_t* mac_out) {
  LanSettings{}.CopyOut(ip_out, mask_out, gateway_out, port1_out, port2_out, setting_out, mac_out);
}

uint8_t UploadFlags(int32_t mode, int32_t option_bit6, int32_t use) {
  uint8_t flags = static_cast<uint8_t>(mode);
  if (option_bit6 == 1) flags |= UploadServer::kOptionBit6;
  if (use == 0) flags |= UploadServer::kNotUsed;
  return flags;
}

int32_t UploadServer::Build(Request& q) const {
  if (form == Form::kSwitchOff) {
    q.Zeros(7);
    return kOk;
  }
  std::array<uint8_t, 4> server{};
  if (form == Form::kAddress && !ParseIPv4(address, server)) return kBadParameter;
  const uint8_t flags = UploadFlags(kUploadOn, option_bit6, use);
  q.Bytes(server).BE16(static_cast<uint32_t>(port));
  if (form == Form::kAddress) {
    q.U8(flags);
    return kOk;
  }
  q.U8(flags | kNameForm);
  if (name_only) {
    q.U8(kNameOnly).Text(name).Zeros(2);
    return kOk;
  }
  std::array<uint8_t, 4> first{}, second{};
  if (!ParseIPv4(address1, first) || !ParseIPv4(address2, second)) return kBadParameter;
  q.U8(kTwoAddresses).Bytes(first).Bytes(second).Text(name).Zeros(1);
  return kOk;
}

// ---- LAN settings ----------------------------------------------------------------------------

// Out: IP, mask and gateway (4 raw bytes each, in 1024-byte buffers cleared first), the two
// ports, the setting byte and the MAC (6 bytes); outputs not given are skipped.
int32_t QVProtocol::CmdReadLanIP(uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* port1, int32_t* port2,
                                 uint8_t* setting, uint8_t* mac) {
  return Guarded(kReadLan, [&]() -> int32_t {
    for (uint8_t* address : {ip, mask, gateway})
      if (address) std::memset(address, 0, kTextBuffer);
    LanSettings::ClearOut(ip, mask, gateway, port1, port2, setting, mac);
    Reply r;
    if (int32_t rc = Run(kReadLan, Request{}, r)) return rc;
    LanSettings::From(r.data()).CopyOut(ip, mask, gateway, port1, port2, setting, mac);
    return kOk;
  });
}

int32_t QVProtocol::ReadLanIP(uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* port1, int32_t* port2,
                              uint8_t* setting, uint8_t* mac) {
  return CmdReadLanIP(ip, mask, gateway, port1, port2, setting, mac);
}

int32_t QVProtocol::ReadLanIP2(uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* port1, int32_t* port2,
                               uint8_t* setting, uint8_t* mac) {
  return ReadLanIP(ip, mask, gateway, port1, port2, setting, mac);
}

// One field of the LAN settings; the device answers with its whole new settings block.
int32_t QVProtocol::CmdSetLanIP(int32_t selector, const uint8_t* value, int32_t value_length) {
  return Guarded(kSetLan, [&]() -> int32_t {
    if (value_length < 0 || (value == nullptr && value_length > 0)) return kBadParameter;
    Request q;
    q.U8(static_cast<uint32_t>(selector)).Bytes(value, static_cast<size_t>(value_length));
    Reply r;
    return Run(kSetLan, q, r);
  });
}

int32_t QVProtocol::InsideNewSetLanIP(int32_t selector, const char* text) {
  return Guarded(kBadParameter, [&]() -> int32_t {
    const std::string_view t = TextArg(text);
    uint8_t value[4] = {};
    size_t length = 0;
    int64_t number = 0;
    switch (selector) {
      case kIp:
      case kMask:
      case kGateway: {
        std::array<uint8_t, 4> octets{};
        if (!ParseIPv4(t, octets)) return kBadParameter;
        std::memcpy(value, octets.data(), 4);
        length = 4;
        break;
      }
      case kPort1:
      case kPort2:
        if (!ParseDecimal(t, number) || number < kLowestPort || number > kHighestPort) return kBadParameter;
        value[0] = static_cast<uint8_t>(number >> 8);
        value[1] = static_cast<uint8_t>(number);
        length = 2;
        break;
      case kSetting:
        if (!ParseDecimal(t, number)) return kBadParameter;
        value[0] = static_cast<uint8_t>(number);
        length = 1;
        break;
      default:
        return kBadParameter;
    }
    return CmdSetLanIP(selector, value, static_cast<int32_t>(length));
  });
}

// ---- upload server -----------------------------------------------------------------------------

// Out: the address text (1024 bytes), the port, the flags byte, and the bytes after the first
// seven (1024-byte buffer) with their count. Outputs not given are skipped.
int32_t QVProtocol::ReadRemoteIP(char* address, int32_t* port, uint8_t* flags, uint8_t* rest, int32_t* rest_length) {
  return Guarded(kReadUploadServer, [&]() -> int32_t {
    PutText(address, kTextBuffer, {});
    SetOut(port, 0);
    if (flags) *flags = 0;
    if (rest) std::memset(rest, 0, kTextBuffer);
    SetOut(rest_length, 0);
    Reply r;
    if (int32_t rc = Run(kReadUploadServer, Request{}, r)) return rc;
    const ReplyView d = r.data();
    UploadServerOut(d, address, port, rest, rest_length);
    if (flags) *flags = d.U8(6);
    return kOk;
  });
}

int32_t QVProtocol::NewReadRemoteIP(char* address, int32_t* port, uint8_t* flags, uint8_t* rest,
                                    int32_t* rest_length) {
  return ReadRemoteIP(address, port, flags, rest, rest_length);
}

// As ReadRemoteIP with the flags byte split: mode (bits 0-4), bit 6 (0 or 0x40), and the use
// flag (1 when bit 7 is clear).
int32_t QVProtocol::ReadRemoteIPEx(char* address, int32_t* port, int32_t* mode, int32_t* option_bit6, int32_t* use,
                                   uint8_t* rest, int32_t* rest_length) {
  return Guarded(kReadUploadServer, [&]() -> int32_t {
    SetOut(mode, 0);
    SetOut(option_bit6, 0);
    SetOut(use, 0);
    uint8_t flags = 0;
    if (int32_t rc = ReadRemoteIP(address, port, &flags, rest, rest_length)) return rc;
    SetOut(mode, flags & 0x1F);
    SetOut(option_bit6, flags & UploadServer::kOptionBit6);
    SetOut(use, (flags & UploadServer::kNotUsed) ? 0 : 1);
    return kOk;
  });
}

// The device must answer with what was sent. Address parts above 255 are refused (12) like
// any other text that is not an address.
int32_t QVProtocol::SetRemoteIP(const char* address, int32_t port, int32_t flags, const uint8_t* extra,
                                int32_t extra_length) {
  return Guarded(kSetUploadServer, [&]() -> int32_t {
    std::array<uint8_t, 4> server{};
    if (!ParseIPv4(TextArg(address), server) || extra_length < 0) return kBadParameter;
    Request q;
    q.Bytes(server).BE16(static_cast<uint32_t>(port)).U8(static_cast<uint32_t>(flags));
    if (extra != nullptr) q.Bytes(extra, static_cast<size_t>(extra_length));
    Reply r;
    return Run(kSetUploadServer, q, r);
  });
}

int32_t QVProtocol::NewSetRemoteIP(const char* address, int32_t port, int32_t flags, const uint8_t* extra,
                                   int32_t extra_length) {
  return SetRemoteIP(address, port, flags, extra, extra_length);
}

int32_t QVProtocol::SetRemoteIPEx(const char* address, int32_t port, int32_t mode, int32_t option_bit6, int32_t use,
                                  const uint8_t* extra, int32_t extra_length) {
  return SetRemoteIP(address, port, UploadFlags(mode, option_bit6, use), extra, extra_length);
}

// Out (all cleared first; texts 1024 bytes): whether the upload is on (mode 3), the address
// text, the port, bit 6 (0 or 1), the use flag, whether the name form is set, the name, the
// name-only flag and the two further address texts. The name is read from where the setter
// writes it: byte 8 in the name-only form, byte 16 with the two addresses.
int32_t QVProtocol::ReadRemoteIPorDNS(int32_t* upload_on, char* address, int32_t* port, int32_t* option_bit6,
                                      int32_t* use, int32_t* dns_form, char* name, int32_t* name_only,
                                      char* address1, char* address2) {
  return Guarded(kFunctionFailed, [&]() -> int32_t {
    for (int32_t* out : {upload_on, port, option_bit6, use, dns_form, name_only}) SetOut(out, 0);
    for (char* out : {address, name, address1, address2}) PutText(out, kTextBuffer, {});
    Reply r;
    if (int32_t rc = Run(kReadUploadServer, Request{}, r)) return rc;
    const ReplyView d = r.data();
    const uint8_t flags = d.U8(6);
    const bool on = (flags & 0x1F) == UploadServer::kUploadOn;
    PutText(address, kTextBuffer, FormatIPv4(d.Bytes(0, 4)));
    SetOut(port, d.BE16(4));
    SetOut(upload_on, on ? 1 : 0);
    SetOut(option_bit6, (flags & UploadServer::kOptionBit6) ? 1 : 0);
    SetOut(use, (flags & UploadServer::kNotUsed) ? 0 : 1);
    if (!on || !(flags & UploadServer::kNameForm)) return kOk;
    SetOut(dns_form, 1);
    if (d.U8(7) == UploadServer::kNameOnly) {
      SetOut(name_only, 1);
      PutText(name, kTextBuffer, d.TextZ(8));
    } else {
      PutText(address1, kTextBuffer, FormatIPv4(d.Bytes(8, 4)));
      PutText(address2, kTextBuffer, FormatIPv4(d.Bytes(12, 4)));
      PutText(name, kTextBuffer, d.TextZ(16));
    }
    return kOk;
  });
}

// The three upload-server setters send their block and take any well-formed reply.
int32_t QVProtocol::SetUpLoadRemoteIP(const char* address, int32_t port, int32_t option_bit6, int32_t use,
                                      int32_t /*unused*/) {
  return Guarded(kSetUploadBlock, [&]() -> int32_t {
    UploadServer block{.form = UploadServer::Form::kAddress, .address = TextArg(address), .port = port,
                       .option_bit6 = option_bit6, .use = use};
    Request q;
    if (int32_t rc = block.Build(q)) return rc;
    Reply r;
    return Run(kSetUploadBlock, q, r);
  });
}

int32_t QVProtocol::SetUpLoadRemoteDNS(const char* name, int32_t port, int32_t option_bit6, int32_t use,
                                       int32_t name_only, const char* address1, const char* address2) {
  return Guarded(kSetUploadBlock, [&]() -> int32_t {
    if (TextArg(name).size() < kMinNameLength) return kFunctionFailed;
    UploadServer block{.form = UploadServer::Form::kName, .port = port, .option_bit6 = option_bit6, .use = use,
                       .name = TextArg(name), .name_only = name_only == 1, .address1 = TextArg(address1),
                       .address2 = TextArg(address2)};
    Request q;
    if (int32_t rc = block.Build(q)) return rc;
    Reply r;
    return Run(kSetUploadBlock, q, r);
  });
}

int32_t QVProtocol::DisableDeviceUpLoad() {
  return Guarded(kSetUploadBlock, [&]() -> int32_t {
    Request q;
    UploadServer{}.Build(q);
    Reply r;
    return Run(kSetUploadBlock, q, r);
  });
}

// ---- online address ------------------------------------------------------------------------

// Address and port, then a zero byte; any well-formed reply is success, every failure 9. An
// address text that is not four numbers below 256 is refused (12) instead of sending zeros.
int32_t QVProtocol::SetOnlineIP(const char* address, int32_t port) {
  return Guarded(kSetOnline, [&]() -> int32_t {
    std::array<uint8_t, 4> octets{};
    if (!ParseIPv4(TextArg(address), octets)) return kBadParameter;
    Request q;
    q.Bytes(octets).BE16(static_cast<uint32_t>(port)).U8(0);
    Reply r;
    return Run(kSetOnline, q, r) == kOk ? kOk : kFunctionFailed;
  });
}

// ---- WIFI ----------------------------------------------------------------------------------

// In: the index byte. Out: the index the device answered for, the security byte, the network
// name and the key (32-byte buffers, cleared first, the texts cut to fit). On the wire: index,
// name and NUL, security byte, key and NUL. Outputs not given are skipped.
int32_t QVProtocol::ReadClockWIFI(uint8_t* index, uint8_t* security, char* network, char* key) {
  return Guarded(kReadWifi, [&]() -> int32_t {
    if (index == nullptr) return kBadParameter;
    if (security) *security = 0;
    PutText(network, kWifiField, {});
    PutText(key, kWifiField, {});
    Request q;
    q.U8(*index);
    Reply r;
    if (int32_t rc = Run(kReadWifi, q, r)) return rc;
    const ReplyView d = r.data();
    *index = d.U8(0);
    const std::string_view name = d.TextZ(1);
    const size_t security_at = 1 + name.size() + 1;
    if (security) *security = d.U8(security_at);
    // The 32-byte fields take the texts without a terminator when they fill them.
    if (network && !name.empty()) std::memcpy(network, name.data(), std::min(name.size(), kWifiField));
    const std::string_view k = d.TextZ(security_at + 1);
    if (key && !k.empty()) std::memcpy(key, k.data(), std::min(k.size(), kWifiField));
    return kOk;
  });
}

// The device answers with the settings; its security byte must be the one sent. A reply
// without data is taken as accepted; every failure is 9.
int32_t QVProtocol::SetClockWIFI(int32_t index, int32_t security, const char* network, const char* key) {
  return Guarded(kSetWifi, [&]() -> int32_t {
    if (network == nullptr || key == nullptr) return kBadParameter;
    const std::string_view name = network;
    Request q;
    q.U8(static_cast<uint32_t>(index)).TextZ(name).U8(static_cast<uint32_t>(security)).TextZ(key);
    Reply r;
    const int32_t rc = Run(kSetWifi, q, r);
    if (rc == kBadParameter) return rc;  // too long to send
    if (rc != kOk) return kFunctionFailed;
    const ReplyView d = r.data();
    if (d.empty()) return kOk;
    return d.U8(1 + name.size() + 1) == static_cast<uint8_t>(security) ? kOk : kFunctionFailed;
  });
}

int32_t QVProtocol::GetClockWIFIID(uint8_t* id) {
  return Guarded(kReadWifiId, [&]() -> int32_t {
    if (id == nullptr) return kBadParameter;
    *id = 0;
    Reply r;
    if (int32_t rc = Run(kReadWifiId, Request{}, r)) return rc;
    *id = r.data().U8(0);
    return kOk;
  });
}

int32_t QVProtocol::SetClockWIFIID(int32_t id) {
  return Guarded(kSetWifiId, [&]() -> int32_t {
    Request q;
    q.U8(static_cast<uint32_t>(id));
    Reply r;
    return Run(kSetWifiId, q, r);
  });
}

}  // namespace qv::protocol
