// Identity commands of group 0x00 (serial number, device id, baud rate, version, custom text)
// and the device type operations built on the type-and-edition service commands.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/device_models.h"
#include "common/hex.h"
#include "common/public_func.h"
#include "converters.h"
#include "device_type.h"
#include "qvprotocol.h"
#include "value_exchange.h"

namespace qv::protocol {
namespace {

constexpr size_t kTextBuffer = 1024;  // the out buffers of the identity operations

constexpr Command kReadSerialNo{.code = 0x0001, .timeout_ms = timeout::kQuickRead};
constexpr ValueExchange kReadBaudRate{
    .command = {.code = 0x0002}, .request = {1}, .reply = {ReplyField{1, 4}}, .outputs = Outputs::kRequired};
// The reply repeats what it took (an empty reply counts as agreeing).
constexpr ValueExchange kSetBaudRate{.command = {.code = 0x0082, .reply = kAnyReply.EchoesOverReply()}, .request = {1, 4}};
constexpr ValueExchange kSetDeviceId{.command = {.code = 0x0081, .reply = kAnyReply.AtLeast(10).Echoes(2)}, .request = {2}};
constexpr Command kReadVersion{.code = 0x0004};
constexpr Command kReadCustomMask{.code = 0x0041, .preset = kFunctionFailed, .reply = kAnyReply.AtLeast(5)};
constexpr Command kSetCustomMask{.code = 0x00C1, .preset = kFunctionFailed, .reply = kAnyReply.AtLeast(5)};

// Models whose type-and-edition block may end in a 4-byte device type code.
constexpr bool HasTypeCode(int32_t model) { return model == kModelK21 || model == kModelK63; }

// A text into a caller buffer of kTextBuffer bytes: cleared, cut so the NUL always fits.
void CopyText(std::string_view text, char* out) {
  if (out == nullptr) return;
  std::memset(out, 0, kTextBuffer);
  if (!text.empty()) std::memcpy(out, text.data(), text.size() < kTextBuffer ? text.size() : kTextBuffer - 1);
}

// The version bytes printed with the given first-byte format and read as a decimal fraction:
// 02 10 05 17 gives 2.100517.
bool VersionNumber(ByteView four, bool pad_first, double& out) {
  std::string text;
  if (pad_first || four[0] > 0x0F) AppendHex2(text, four[0]);
  else text.push_back(kHexDigits[four[0]]);
  text.push_back('.');
  for (size_t i = 1; i < 4; ++i) AppendHex2(text, four[i]);
  return ParseDecimalFraction(text, out);
}

}  // namespace

// Out: the two id bytes as received, and the 8 serial-number bytes as 16 upper-case hex digits
// (both buffers 1024 bytes, cleared first; a missing buffer is skipped). No length check:
// missing bytes read as 0.
int32_t QVProtocol::ReadClockSerialNo(uint8_t* id_bytes, char* serial_text) {
  return Guarded(kReadSerialNo, [&]() -> int32_t {
    if (id_bytes) std::memset(id_bytes, 0, kTextBuffer);
    if (serial_text) std::memset(serial_text, 0, kTextBuffer);
    return Run(kReadSerialNo, Request{}, [&](ReplyView d) {
      if (id_bytes) {
        id_bytes[0] = d.U8(0);
        id_bytes[1] = d.U8(1);
      }
      if (serial_text) {
        uint8_t serial[8];
        for (size_t i = 0; i < 8; ++i) serial[i] = d.U8(2 + i);
        PublicFunc::BinToHex(serial, std::span<char>(serial_text, 16));
      }
      return kOk;
    });
  });
}

// The device id (big-endian) and the serial number as the number its 16 packed decimal digits
// spell (0 when a byte is not two decimal digits).
int32_t QVProtocol::ReadDeviceID(int32_t* device_id, int64_t* serial_number) {
  return Guarded(kReadSerialNo, [&]() -> int32_t {
    if (device_id == nullptr || serial_number == nullptr) return kBadParameter;
    *device_id = 0;
    *serial_number = 0;
    uint8_t id[kTextBuffer];
    char serial_text[kTextBuffer];
    if (int32_t rc = ReadClockSerialNo(id, serial_text)) return rc;
    *device_id = id[0] * 256 + id[1];
    uint64_t serial = 0;
    if (ParseUnsignedDecimal(serial_text, serial) && serial <= static_cast<uint64_t>(INT64_MAX))
      *serial_number = static_cast<int64_t>(serial);
    return kOk;
  });
}

// The baud rate is data bytes 1..4, big-endian (byte 0 repeats the selector).
int32_t QVProtocol::CmdReadClockBaudRate(int32_t selector, int32_t* baud_rate) {
  return ExchangeValues(*this, kReadBaudRate, {selector}, {baud_rate});
}

int32_t QVProtocol::CmdSetClockBaudRate(int32_t selector, int32_t baud_rate) {
  return ExchangeValues(*this, kSetBaudRate, {selector, baud_rate}, {});
}

// The driver's own address stays; the caller selects the device again with SetClockID.
int32_t QVProtocol::CmdSetDeviceID(int32_t device_id) {
  return ExchangeValues(*this, kSetDeviceId, {device_id}, {});
}

// Out: the model name, the firmware version and the device text (both texts 1024 bytes,
// cleared first, cut to fit). Reply: 2 type-code bytes (4 BCD digits: model number x 10 +
// variant), 4 version bytes, the device text with its NUL, optionally a 4-byte device type code
// whose name then replaces the table's. 9 when the type code or version is not decimal.
int32_t QVProtocol::GetClockVersion(char* model_name, double* firmware_version, char* device_text) {
  return Guarded(kReadVersion, [&]() -> int32_t {
    if (model_name == nullptr || firmware_version == nullptr || device_text == nullptr)
      return kBadParameter;
    CopyText({}, model_name);
    CopyText({}, device_text);
    *firmware_version = 0;
    return Run(kReadVersion, Request{}, [&](ReplyView d) {
      const uint8_t type[2] = {d.U8(0), d.U8(1)};
      uint64_t type_code = 0;
      if (!BcdToNumber(type, type_code)) return kFunctionFailed;
      CopyText(ModelNameOfTypeCode(static_cast<uint32_t>(type_code)), model_name);
      const uint8_t version[4] = {d.U8(2), d.U8(3), d.U8(4), d.U8(5)};
      double v = 0;
      if (!VersionNumber(version, true, v)) return kFunctionFailed;
      *firmware_version = v;
      const std::string_view text = d.TextZ(6);
      CopyText(text, device_text);
      // Bytes behind the text's NUL: a device type code naming the model more exactly.
      const size_t after_text = 6 + text.size() + 1;
      if (after_text < d.size()) {
        const uint8_t code[4] = {d.U8(after_text), d.U8(after_text + 1), d.U8(after_text + 2), d.U8(after_text + 3)};
        if (auto named = DeviceTypeCodeToName(code)) CopyText(named->name, model_name);
      }
      return kOk;
    });
  });
}

// Out: model name and device text (1024 bytes each, cleared first), the firmware version (4.0
// when the version bytes are not decimal), the model number; value1 and value2 are set to 0.
// The name is the model number's three digits and the suffix the type's low nibble selects; K21
// and K63 devices may end their block with a device type code that names them more exactly.
int32_t QVProtocol::InsideNewReadDeviceTypeEx(char* model_name, double* firmware_version, int32_t* model_number,
                                              int32_t* value1, int32_t* value2, char* device_text) {
  return Guarded(kUnknownError, [&]() -> int32_t {
    if (model_name == nullptr || firmware_version == nullptr || model_number == nullptr || value1 == nullptr ||
        value2 == nullptr || device_text == nullptr)
      return kBadParameter;
    CopyText({}, model_name);
    CopyText({}, device_text);
    *firmware_version = 0;
    *model_number = *value1 = *value2 = 0;
    uint8_t type[kTextBuffer], edition[kTextBuffer], block[kTextBuffer];
    int32_t block_length = 0;
    if (int32_t rc = CmdReadDeviceTypeAndEdition(type, edition, block, &block_length)) return rc;
    double v = 0;
    *firmware_version = VersionNumber(ByteView(edition, 4), false, v) ? v : 4.0;

    std::string digits;
    AppendHex2(digits, type[0]);
    AppendHex2(digits, type[1]);
    digits.resize(3);
    int64_t number = 0;
    if (ParseDecimal(digits, number)) *model_number = static_cast<int32_t>(number);
    std::string name = digits + std::string(ModelSuffixAt(type[1] & 0x0F));

    const size_t length = std::min(static_cast<size_t>(block_length), kTextBuffer);
    const ReplyView b(ByteView(block, length));
    const std::string_view text = b.TextZ(0);
    if (length > text.size() + 1 && length >= 4 && HasTypeCode(*model_number)) {
      if (auto named = DeviceTypeCodeToName(b.Bytes(length - 4, 4))) {
        name = named->name;
        *model_number = named->model_number;
      }
    }
    CopyText(name, model_name);
    CopyText(text, device_text);
    return kOk;
  });
}

// Writes the type bytes (the model number's three digits as BCD, the suffix's index in the low
// nibble), four zero edition bytes, and the device text, its NUL and the 4-byte device type code.
// A name that does not begin with the three digits of a model number is refused with 12 before
// anything is sent: it would overwrite the device's type with zeros. An unknown suffix sends a
// zero device type code.
int32_t QVProtocol::InsideNewSetDeviceTypeEx(const char* model_name, const char* device_text) {
  return Guarded(kUnknownError, [&]() -> int32_t {
    if (model_name == nullptr) return kBadParameter;
    const std::string_view name(model_name);
    if (name.size() < 3) return kBadParameter;
    for (size_t i = 0; i < 3; ++i)
      if (name[i] < '0' || name[i] > '9') return kBadParameter;
    const std::array<uint8_t, 4> code = NameToDeviceTypeCode(name).value_or(std::array<uint8_t, 4>{});
    const uint8_t type[2] = {static_cast<uint8_t>((name[0] - '0') << 4 | (name[1] - '0')),
                             static_cast<uint8_t>((name[2] - '0') << 4 | ModelSuffixIndex(name.substr(3)))};
    const uint8_t edition[4] = {};
    const std::string_view text = device_text ? std::string_view(device_text) : std::string_view();
    Request block;
    block.TextZ(text).Bytes(code.data(), code.size());
    if (!block.ok()) return kBadParameter;
    return CmdSetDeviceTypeAndEdition(type, edition, block.view().data(), static_cast<int32_t>(block.size()));
  });
}

// Kept for the interface's order; it has nothing to do.
int32_t QVProtocol::InsideNewSetDeviceTypeString(const char*) { return kOk; }

// Out: the text behind the reply's first 4 bytes (1024 bytes, cleared first, cut to fit).
int32_t QVProtocol::CmdReadDeviceCustomMask(char* text) {
  return Guarded(kReadCustomMask, [&]() -> int32_t {
    if (text == nullptr) return kBadParameter;
    CopyText({}, text);
    return Run(kReadCustomMask, Request{}, [&](ReplyView d) {
      CopyText(AsText(d.From(4)), text);
      return kOk;
    });
  });
}

int32_t QVProtocol::CmdSetDeviceCustomMask(const char* text) {
  return Guarded(kSetCustomMask, [&] {
    const std::string_view t = text ? std::string_view(text) : std::string_view();
    return Run(kSetCustomMask, Request{}.Zeros(4).TextZ(t));
  });
}

}  // namespace qv::protocol
