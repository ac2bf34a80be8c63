// Reader-level exports: password, key type, state, version, status, RF-SIM pass-through and
// the card serial numbers.
#include "hid/reader_exports.h"

#include <algorithm>

#include "export_support.h"
#include "platform/settings.h"
#include "common/export_texts.h"

using namespace qv::usb;

namespace {

// Decimal text of a number whose bytes come least significant first (any length).
std::string DecimalOfLittleEndian(qv::ByteView bytes) {
  qv::Bytes n(bytes.rbegin(), bytes.rend());  // most significant first
  std::string digits;
  // Long division by ten, one decimal digit per pass, lowest digit first. Input 2C 01 is 300: the
  // passes leave 30, 3 and 0 with remainders 0, 0 and 3, which reversed read "300".
  while (std::any_of(n.begin(), n.end(), [](uint8_t b) { return b != 0; })) {
    unsigned rest = 0;
    for (uint8_t& b : n) {
      // rest is at most 9, so cur is at most 2559 and the quotient at most 255, which fits the
      // byte.
      const unsigned cur = rest << 8 | b;
      b = static_cast<uint8_t>(cur / 10);
      rest = cur % 10;
    }
    digits.push_back(static_cast<char>('0' + rest));
  }
  // Empty or all-zero input never enters the loop.
  if (digits.empty()) return "0";
  return std::string(digits.rbegin(), digits.rend());
}

// A 12-digit hex key or password; nullopt otherwise.
std::optional<qv::Bytes> SixByteKey(std::string_view text) {
  // HexBytes alone would accept any even length, so the 12 digits are enforced here.
  if (text.size() != 12) return std::nullopt;
  return HexBytes(text);
}

}  // namespace

// A status byte is 0 to 255, so -1 cannot be mistaken for one.
QV_API(int32_t) USBGetDevicePWDState() {
  return Guarded(kExportFailed, [] { return StatusCommand(kCmdPasswordState); });
}

QV_API(int32_t) USBSetDevicePWD(const char* new_password) {
  return Guarded(kExportFailed, [&] {
    const auto fresh = SixByteKey(TextOf(new_password));
    if (!fresh) return kExportFailed;
    // The current password comes from the platform settings; if it is not 12 hex digits, nothing
    // is sent.
    const auto old = SixByteKey(qv::platform::UsbReaderOldPassword());
    if (!old) return kExportFailed;
    // Readers expect the state query first; the set's own answer is the result.
    USBGetDevicePWDState();
    // The reader gets 12 bytes: the old password, then the new one.
    qv::Bytes data = *old;
    data.insert(data.end(), fresh->begin(), fresh->end());
    return StatusCommand(kCmdSetPassword, data);
  });
}

QV_API(int32_t) USBSetDevicePWDType(int32_t type) {
  return Guarded(kExportFailed, [&] {
    // Any type other than 1 selects 0x0A.
    const uint8_t key = type == 1 ? 0x0B : 0x0A;
    return StatusCommand(kCmdKeyType, qv::ByteView(&key, 1));
  });
}

QV_API(int32_t) USBSetDeviceState(int32_t state) {
  return Guarded(kExportFailed, [&] {
    // Only the low byte is sent, so 256 goes out as 0 and -1 as 255.
    const uint8_t b = LowByte(state);
    return StatusCommand(kCmdSetState, qv::ByteView(&b, 1));
  });
}

QV_API(int32_t) USBGetVersion(char* out) {
  return Guarded(kExportFailed, [&] {
    if (out == nullptr) return kExportFailed;
    const auto reply = SendReaderCommand(kCmdVersion, {});
    // A one-byte reply counts as a failure here and its value is not passed on, unlike in the
    // serial number reads.
    if (!reply || reply->size() <= 1) return kExportFailed;
    CopyOut(out, kVersionTextSize, qv::AsText(*reply));
    return 0;
  });
}

QV_API(int32_t) USBReadStatus() {
  return Guarded(kExportFailed, [] { return StatusCommand(kCmdReaderStatus); });
}

QV_API(bool) USBTestStatus() {
  // A failed exchange gives -1, so it also reads as false.
  return Guarded(false, [] { return StatusCommand(kCmdTestStatus) == 0; });
}

QV_API(bool) RFSIMTransferData(const uint8_t* command, int32_t length, char* reply_hex, int32_t* reply_length) {
  return Guarded(false, [&] {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge length.
    if (length < 0 || (command == nullptr && length != 0) || reply_hex == nullptr) return false;
    const auto reply = SendReaderCommand(kCmdRfsimPassThrough, qv::ByteView(command, static_cast<size_t>(length)));
    if (!reply) return false;
    CopyOut(reply_hex, kRfsimReplyTextSize, HexText(*reply));
    if (reply_length != nullptr) *reply_length = static_cast<int32_t>(reply->size());
    return true;
  });
}

QV_API(int32_t) USBReadSerialNo(char* out) {
  return Guarded(kExportFailed, [&] {
    if (out == nullptr) return kExportFailed;
    const auto reply = SendReaderCommand(kCmdSerialNumber, {});
    if (!reply || reply->empty()) return kExportFailed;
    // A lone byte is the reader's status, returned as it is with out left untouched.
    if (reply->size() == 1) return int32_t{(*reply)[0]};
    CopyOut(out, kSerialTextSize, DecimalOfLittleEndian(*reply));
    return 0;
  });
}

QV_API(int32_t) USBReadSerialNoEx(char* out) {
  return Guarded(kExportFailed, [&] {
    if (out == nullptr) return kExportFailed;
    const auto reply = SendReaderCommand(kCmdSerialNumberEx, {});
    if (!reply || reply->empty()) return kExportFailed;
    if (reply->size() == 1) return int32_t{(*reply)[0]};
    // Whole bytes only: a cut hex text still reads as the serial's leading bytes.
    const size_t fit = std::min(reply->size(), static_cast<size_t>(kSerialTextSize - 1) / 2);
    CopyOut(out, kSerialTextSize, HexText(qv::ByteView(*reply).first(fit)));
    // Tests the whole reply, including bytes cut from the text. An all-zero serial still fills
    // out, but the result is 14 instead of 0.
    const bool zero = std::all_of(reply->begin(), reply->end(), [](uint8_t b) { return b == 0; });
    return zero ? 14 : 0;
  });
}

QV_API(int32_t) USBGetSerialNo(char* out, int32_t* kind) {
  return Guarded(kExportFailed, [&] {
    // Any nonzero result, whether a reader status or -1, leads to the second read.
    if (USBReadSerialNo(out) == 0) {
      if (kind != nullptr) *kind = 0;
      return 0;
    }
    // Set before the read, so kind is 1 even when that read fails too.
    if (kind != nullptr) *kind = 1;
    return USBReadSerialNoEx(out);
  });
}
