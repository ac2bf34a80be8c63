// Service commands of group 0x80 for installers and the setup tool: serial number, network
// record, type and edition, device memory, system information, device function and flush,
// serial-port (COM) settings and outer modules, LCD type and mode, and the EMAP key block.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "byte_settings.h"
#include "common/verify.h"
#include "converters.h"
#include "handout.h"
#include "qvprotocol.h"
#include "value_exchange.h"

namespace qv::protocol {
namespace {

constexpr size_t kBlockBuffer = 1024;  // caller buffers of the type/edition and EMAP reads
constexpr size_t kSerialBytes = 8;
constexpr size_t kNetworkRecord = 23;
constexpr uint32_t kMaxPort = 0xFFFE;
constexpr uint32_t kMinSecondPort = 2000;

constexpr Command kReadSerial{.code = 0x8001};
constexpr Command kSetSerial{.code = 0x8081};
constexpr Command kReadNetwork{.code = 0x8002};
constexpr Command kSetNetwork{.code = 0x8082, .reply = kAnyReply.Echoes(kNetworkRecord)};
constexpr Command kSetNetworkFromText{.code = 0x8082, .preset = kFunctionFailed};
constexpr Command kReadTypeEdition{.code = 0x8003};
constexpr Command kSetTypeEdition{.code = 0x8083};
constexpr Command kReadMemory{.code = 0x8004, .timeout_ms = timeout::kMemoryRead, .reply = kAnyReply.AtLeast(5)};
constexpr Command kWriteMemory{.code = 0x8084, .timeout_ms = timeout::kFlashWrite, .reply = kAnyReply.Status()};
constexpr ValueExchange kReadSystemInfo{.command = {.code = 0x8041, .reply = kAnyReply.AtLeast(3)},
                                        .reply = {ReplyField{0}},
                                        .outputs = Outputs::kRequired};
constexpr Command kDeviceFunction{.code = 0x80C2};
constexpr Command kFlushCard{.code = 0x80C1};
constexpr Command kReadEmapKey{.code = 0x80D0, .preset = kBadParameter};
constexpr Command kWriteEmapKey{.code = 0x80D1, .preset = kBadParameter};

// The outer modules share the first COM setting's codes, with the module index as first byte;
// the reply repeats the index and then carries the value (a write's reply must repeat it).
constexpr ValueExchange kReadOuterModule{
    .command = {.code = 0x8006, .preset = kFunctionFailed, .reply = kAnyReply.AtLeast(2)},
    .request = {1},
    .reply = {ReplyField{1}},
    .outputs = Outputs::kRequired};
constexpr ValueExchange kSetOuterModule{
    .command = {.code = 0x8086, .preset = kFunctionFailed, .reply = kAnyReply.AtLeast(2)},
    .request = {1, 1},
    .test = [](const ReplyView& d, const Request& sent) { return d.U8(1) == sent[1]; }};

Request NetworkRecord(const uint8_t* ip, const uint8_t* mask, const uint8_t* gateway, uint32_t first_port,
                      uint32_t second_port, int32_t extra, const uint8_t* mac) {
  Request q;
  q.Bytes(ip, 4).Bytes(mask, 4).Bytes(gateway, 4).BE16(first_port).BE16(second_port).U8(extra).Bytes(mac, 6);
  return q;
}

}  // namespace

// ---- serial number ----------------------------------------------------------------------------

// Out: the 16-bit value (data bytes 0-1) and the 8 serial bytes (2-9); missing bytes read as 0.
int32_t QVProtocol::CmdReadDeviceSerial(int32_t* value, uint8_t* serial) {
  return Guarded(kReadSerial, [&]() -> int32_t {
    if (value == nullptr || serial == nullptr) return kBadParameter;
    *value = 0;
    std::memset(serial, 0, kSerialBytes);
    return Run(kReadSerial, Request{}, [&](ReplyView d) {
      *value = d.BE16(0);
      d.CopyOut(2, kSerialBytes, serial, kSerialBytes);
      return kOk;
    });
  });
}

// The serial number is 16 decimal digits packed two to a byte; 0 when a byte is not.
int32_t QVProtocol::PrivateReadDeviceSerial(int32_t* value, int64_t* serial_number) {
  return Guarded(kReadSerial, [&]() -> int32_t {
    if (value == nullptr || serial_number == nullptr) return kBadParameter;
    *serial_number = 0;
    uint8_t serial[kSerialBytes];
    if (int32_t rc = CmdReadDeviceSerial(value, serial)) return rc;
    uint64_t number = 0;
    if (BcdToNumber(serial, number)) *serial_number = static_cast<int64_t>(number);
    return kOk;
  });
}

int32_t QVProtocol::CmdSetDeviceSerial(int32_t value, const uint8_t* serial) {
  return Guarded(kSetSerial, [&]() -> int32_t {
    if (serial == nullptr) return kBadParameter;
    return Run(kSetSerial, Request{}.BE16(static_cast<uint32_t>(value)).Bytes(serial, kSerialBytes));
  });
}

// 2468 travels as 00 00 00 00 00 00 24 68. A number that is negative or has more than 16 digits
// is refused (12): cutting it to 16 digits would write another serial number.
int32_t QVProtocol::PrivateSetDeviceSerial(int32_t value, int64_t serial_number) {
  return Guarded(kSetSerial, [&]() -> int32_t {
    uint8_t serial[kSerialBytes];
    if (serial_number < 0 || !NumberToBcd(static_cast<uint64_t>(serial_number), serial)) return kBadParameter;
    return CmdSetDeviceSerial(value, serial);
  });
}

// ---- network record ---------------------------------------------------------------------------

// Out: IP, mask and gateway (4 bytes each), the two ports, the further byte and the MAC (6 bytes).
int32_t QVProtocol::CmdReadLanIPAndMac(uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* first_port,
                                       int32_t* second_port, int32_t* extra, uint8_t* mac) {
  return Guarded(kReadNetwork, [&]() -> int32_t {
    if (!ip || !mask || !gateway || !first_port || !second_port || !extra || !mac) return kBadParameter;
    std::memset(ip, 0, 4);
    std::memset(mask, 0, 4);
    std::memset(gateway, 0, 4);
    std::memset(mac, 0, 6);
    *first_port = *second_port = *extra = 0;
    return Run(kReadNetwork, Request{}, [&](ReplyView d) {
      d.CopyOut(0, 4, ip, 4);
      d.CopyOut(4, 4, mask, 4);
      d.CopyOut(8, 4, gateway, 4);
      *first_port = d.BE16(12);
      *second_port = d.BE16(14);
      *extra = d.U8(16);
      d.CopyOut(17, 6, mac, 6);
      return kOk;
    });
  });
}

// The reply must repeat all 23 bytes.
int32_t QVProtocol::CmdSetDeviceIP(const uint8_t* ip, const uint8_t* mask, const uint8_t* gateway,
                                   int32_t first_port, int32_t second_port, int32_t extra, const uint8_t* mac) {
  return Guarded(kSetNetwork, [&]() -> int32_t {
    if (!ip || !mask || !gateway || !mac) return kBadParameter;
    return Run(kSetNetwork, NetworkRecord(ip, mask, gateway, static_cast<uint32_t>(first_port),
                                          static_cast<uint32_t>(second_port), extra, mac));
  });
}

// Ports: the first at most 65534, the second 2000..65534; otherwise 12 without traffic.
int32_t QVProtocol::SetDeviceIP(const uint8_t* ip, const uint8_t* mask, const uint8_t* gateway, int32_t first_port,
                                int32_t second_port, int32_t extra, const uint8_t* mac) {
  const uint32_t first = static_cast<uint32_t>(first_port), second = static_cast<uint32_t>(second_port);
  if (first > kMaxPort || second > kMaxPort || second < kMinSecondPort) return kBadParameter;
  return CmdSetDeviceIP(ip, mask, gateway, first_port, second_port, extra, mac);
}

// The same record from texts: dotted addresses of four numbers below 256 (else 9, nothing sent),
// the fifth argument's port first on the wire, and a MAC of six two-digit groups at character
// positions 1, 4, 7, 10, 13 and 16 with any separator (a group that is not hex gives 0).
int32_t QVProtocol::SetK20StaticIP(const char* ip, const char* mask, const char* gateway, int32_t port_sent_second,
                                   int32_t port_sent_first, int32_t extra, const char* mac) {
  return Guarded(kSetNetworkFromText, [&]() -> int32_t {
    std::array<uint8_t, 4> a{}, m{}, g{};
    if (!ip || !mask || !gateway || !ParseIPv4(ip, a) || !ParseIPv4(mask, m) || !ParseIPv4(gateway, g))
      return kFunctionFailed;
    std::array<uint8_t, 6> mac_bytes{};
    ParseMacText(mac ? std::string_view(mac) : std::string_view(), mac_bytes);
    return Run(kSetNetworkFromText,
               NetworkRecord(a.data(), m.data(), g.data(), static_cast<uint32_t>(port_sent_first),
                             static_cast<uint32_t>(port_sent_second), extra, mac_bytes.data()));
  });
}

// ---- type and edition -------------------------------------------------------------------------

// Out (1024 bytes each, cleared first): the 2 type bytes, the 4 edition bytes, and the block
// after them (the device text, its NUL and what follows; cut to 1024 bytes). *text_length is the
// block's length as received.
int32_t QVProtocol::CmdReadDeviceTypeAndEdition(uint8_t* type, uint8_t* edition, uint8_t* text,
                                                int32_t* text_length) {
  return Guarded(kReadTypeEdition, [&]() -> int32_t {
    if (!type || !edition || !text) return kBadParameter;
    std::memset(type, 0, kBlockBuffer);
    std::memset(edition, 0, kBlockBuffer);
    std::memset(text, 0, kBlockBuffer);
    if (text_length) *text_length = 0;
    return Run(kReadTypeEdition, Request{}, [&](ReplyView d) {
      d.CopyOut(0, 2, type, kBlockBuffer);
      d.CopyOut(2, 4, edition, kBlockBuffer);
      d.CopyOut(6, d.size(), text, kBlockBuffer);
      if (text_length) *text_length = d.size() > 6 ? static_cast<int32_t>(d.size() - 6) : 0;
      return kOk;
    });
  });
}

// Sends the 2 type bytes, the 4 edition bytes and the block (a text with its NUL, possibly more
// behind it); the reply must repeat the request's first (text length + 1) bytes.
int32_t QVProtocol::CmdSetDeviceTypeAndEdition(const uint8_t* type, const uint8_t* edition, const uint8_t* block,
                                               int32_t block_length) {
  return Guarded(kSetTypeEdition, [&]() -> int32_t {
    if (!type || !edition || block_length < 0 || (block == nullptr && block_length > 0)) return kBadParameter;
    const ByteView b(block, static_cast<size_t>(block_length));
    Request q;
    q.Bytes(type, 2).Bytes(edition, 4).Bytes(b);
    return Run(kSetTypeEdition, q, [&](ReplyView d) {
      const size_t text_length = ReplyView(b).TextZ(0).size();
      return d.Echoes(q.view(), text_length + 1) ? kOk : kFunctionFailed;
    });
  });
}

int32_t QVProtocol::PrivateSetDeviceTypeAndEdition(const uint8_t* type, const uint8_t* edition, const char* text) {
  return Guarded(kSetTypeEdition, [&]() -> int32_t {
    Request block;
    block.TextZ(text ? std::string_view(text) : std::string_view());
    if (!block.ok()) return kBadParameter;
    return CmdSetDeviceTypeAndEdition(type, edition, block.view().data(), static_cast<int32_t>(block.size()));
  });
}

// ---- memory -----------------------------------------------------------------------------------

// Sends area, address (4 bytes) and *length (2 bytes). The reply's first two bytes replace
// *length, the bytes between them and the last go into a new block (*block, released by the
// caller with free(); null when there are none), the last byte is the check byte (not verified).
// A count larger than the bytes that came is cut to them, so a caller reading *length bytes of
// the block never reads past it. Fewer than 5 reply bytes: 9, and nothing is allocated.
int32_t QVProtocol::CmdReadMemory(int32_t area, uint32_t address, int32_t* length, uint8_t** block, uint8_t* check) {
  return Guarded(kReadMemory, [&]() -> int32_t {
    if (length == nullptr || block == nullptr || check == nullptr) return kBadParameter;
    *block = nullptr;
    *check = 0;
    const Request q = Request{}.U8(area).BE32(address).BE16(static_cast<uint32_t>(*length));
    return Run(kReadMemory, q, [&](ReplyView d) {
      if (!HandOutIfAny(d.Bytes(2, d.size() - 3), block)) return kUnknownError;
      *length = std::min<int32_t>(static_cast<int32_t>(d.BE16(0)), static_cast<int32_t>(d.size() - 3));
      *check = d.U8(d.size() - 1);
      return kOk;
    });
  });
}

// Sends area, address, the further byte, the length, the data and their 8-bit sum; the device
// answers a status byte (1000 + status when not 0). A length outside 0..589 (what fits one frame)
// gives 12 without traffic.
int32_t QVProtocol::CmdWriteMemory(int32_t area, uint32_t address, int32_t extra, int32_t length,
                                   const uint8_t* data) {
  return Guarded(kWriteMemory, [&]() -> int32_t {
    if (length < 0 || (data == nullptr && length > 0)) return kBadParameter;
    Request q;
    q.U8(area).BE32(address).U8(extra).BE16(static_cast<uint32_t>(length)).Bytes(data, static_cast<size_t>(length));
    if (!q.ok() || q.size() >= Request::kMaxData) return kBadParameter;
    q.U8(Verify::SumCheck(q.view()));
    return Run(kWriteMemory, q);
  });
}

// ---- system information, device function, flush ----------------------------------------------

int32_t QVProtocol::CmdReadSystemInfo(int32_t* value) {
  return ExchangeValues(*this, kReadSystemInfo, {}, {value});
}

// Out: the reply's first byte, and the rest of the reply in a new block (*block, released by
// the caller with free(); null when the reply holds one byte or none). `unused` is ignored.
int32_t QVProtocol::CmdDeviceFunction(int32_t function, int32_t* result, uint8_t** block, int32_t) {
  return Guarded(kDeviceFunction, [&]() -> int32_t {
    if (result == nullptr || block == nullptr) return kBadParameter;
    *result = 0;
    *block = nullptr;
    return Run(kDeviceFunction, Request{}.U8(function), [&](ReplyView d) {
      if (!HandOutIfAny(d.From(1), block)) return kUnknownError;
      *result = d.U8(0);
      return kOk;
    });
  });
}

int32_t QVProtocol::CmdFlushCard(int32_t kind, const uint8_t* data, int32_t length) {
  return Guarded(kFlushCard, [&]() -> int32_t {
    if (length < 0 || (data == nullptr && length > 0)) return kBadParameter;
    return Run(kFlushCard, Request{}.U8(kind).Bytes(data, static_cast<size_t>(length)));
  });
}

// ---- one-byte settings ------------------------------------------------------------------------

int32_t QVProtocol::CmdGetTypeAndMode(int32_t* value) {
  return ReadByteSetting(*this, byte_setting::kTypeAndMode, value);
}
int32_t QVProtocol::CmdSetTypeAndMode(int32_t value) {
  return WriteByteSetting(*this, byte_setting::kTypeAndMode, value);
}
int32_t QVProtocol::SetTypeAndMode(int32_t* value) {
  return value == nullptr ? kBadParameter : CmdSetTypeAndMode(*value);
}
int32_t QVProtocol::CmdReadCOMInfo(int32_t* value) { return ReadByteSetting(*this, byte_setting::kComInfo, value); }
int32_t QVProtocol::CmdSetCOMInfo(int32_t value) { return WriteByteSetting(*this, byte_setting::kComInfo, value); }
int32_t QVProtocol::CmdReadCOMInfo1(int32_t* value) { return ReadByteSetting(*this, byte_setting::kComInfo1, value); }
int32_t QVProtocol::CmdSetCOMInfo1(int32_t value) { return WriteByteSetting(*this, byte_setting::kComInfo1, value); }

// Reply: the module index again, then the value.
int32_t QVProtocol::CmdReadCOMOuterModule(int32_t module, int32_t* value) {
  return ExchangeValues(*this, kReadOuterModule, {module}, {value});
}

int32_t QVProtocol::CmdSetCOMOuterModule(int32_t module, int32_t value) {
  return ExchangeValues(*this, kSetOuterModule, {module, value}, {});
}

// ---- EMAP key block ---------------------------------------------------------------------------

// Out: every reply byte into `block` (1024 bytes, cleared first, cut to fit) and their number.
int32_t QVProtocol::ReadEMAPKey(uint8_t* block, int32_t* length) {
  return Guarded(kReadEmapKey, [&]() -> int32_t {
    if (block == nullptr || length == nullptr) return kBadParameter;
    std::memset(block, 0, kBlockBuffer);
    *length = 0;
    return Run(kReadEmapKey, Request{}, [&](ReplyView d) {
      d.CopyOut(0, d.size(), block, kBlockBuffer);
      *length = static_cast<int32_t>(d.size() < kBlockBuffer ? d.size() : kBlockBuffer);
      return kOk;
    });
  });
}

int32_t QVProtocol::SetEMAPKey(const uint8_t* block, int32_t length) {
  return Guarded(kWriteEmapKey, [&]() -> int32_t {
    if (length < 0 || (block == nullptr && length > 0)) return kBadParameter;
    return Run(kWriteEmapKey, Request{}.Bytes(block, static_cast<size_t>(length)));
  });
}

}  // namespace qv::protocol
