// The link: opening and closing it through the instance's transport object, binding both driver
// objects to it, the serial line settings, and the list of the suite's USB device paths.
#include <cstring>
#include <string>
#include <string_view>

#include "common/result_codes.h"
#include "common/usb_product.h"
#include "identify.h"
#include "platform/hid.h"
#include "platform/serial.h"

namespace qv {
namespace {

constexpr uint8_t kParityFailed = 255;
constexpr uint8_t kHighestParity = 4;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
constexpr uint8_t kOneAndAHalfStopBits = 1;
constexpr uint8_t kTwoStopBits = 2;

// Byte size 5-8, parity 0-4, stop bits 0 (one) or 2 (two). One and a half stop bits has no
// termios setting: it is refused rather than quietly made two.
bool LineSettingsValid(uint8_t byte_size, uint8_t parity, uint8_t stop_bits) {
  return byte_size >= 5 && byte_size <= 8 && parity <= kHighestParity && stop_bits != kOneAndAHalfStopBits &&
         stop_bits <= kTwoStopBits;
}

std::string_view PathOf(const TConnectParams& p) { return {p.usb_path, strnlen(p.usb_path, sizeof p.usb_path)}; }

}  // namespace

QVIdentify::QVIdentify() {
  CreateICommClass(comm_.put());
  CreateIQVProtocol(current_.put());
  CreateIOldQVProtocol(old_.put());
}

QVIdentify::~QVIdentify() {
  if (LinkOpen()) CloseLink();
}

int32_t QVIdentify::OpenLink(const TConnectParams& params) {
  if (!comm_ || !current_ || !old_) return 0;
  if (LinkOpen()) CloseLink();
  switch (params.link_kind) {
    case kLinkSerial:
    case kLinkUdpDatagram:
      break;
    case kLinkUsb:
      // No path means no device: never let the reader link pick some other one.
      if (PathOf(params).empty()) return 0;
      break;
    default:
      return 0;
  }
  if (comm_->Open(params) != kOk) return 0;
  const int32_t handle = comm_->GetDevHandle();
  if (handle <= 0) {
    comm_->Close();
    return 0;
  }
  params_ = params;
  handle_ = handle;
  called_ = -1;
  kinds_.clear();
  current_->SetCommClass(comm_.get(), params_);
  old_->SetCommClass(comm_.get(), params_);
  return handle_;
}

int32_t QVIdentify::CloseLink() {
  if (!LinkOpen()) return kCannotOpenPort;
  const int32_t result = comm_->Close();
  handle_ = 0;
  called_ = -1;
  return result;
}

void QVIdentify::GetCommClass(ICommClass** out) {
  if (out == nullptr) return;
  *out = comm_.get();
  if (*out) (*out)->AddRef();
}

bool QVIdentify::InitCommPort(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits) {
  if (!OnSerialLine() || !LineSettingsValid(byte_size, parity, stop_bits)) return false;
  comm_->SetPortParams(baud_rate, byte_size, parity, stop_bits);
  return true;
}

bool QVIdentify::SetPortPara(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits,
                             int32_t write_timeouts) {
  if (!OnSerialLine() || !LineSettingsValid(byte_size, parity, stop_bits)) return false;
  if (write_timeouts != 0) comm_->SetPortParamsEx(baud_rate, byte_size, parity, stop_bits, 0);
  else comm_->SetPortParams(baud_rate, byte_size, parity, stop_bits);
  return true;
}

uint8_t QVIdentify::SetPortParity(uint8_t parity) {
  if (!OnSerialLine() || parity > kHighestParity) return kParityFailed;
  return comm_->SetParity(parity);
}

uint8_t QVIdentify::GetPortParity() {
  platform::LineSettings s;
  if (!OnSerialLine() || !platform::GetLineSettings(handle_, s)) return 0;
  return s.parity;
}

// The HID devices whose product names them as the suite's, read from the device list alone: no
// device is opened, so the reader link (and a USB link open on it) stays as it is.
int32_t QVIdentify::GetUSBDevPathLines(char* buffer) {
  if (buffer == nullptr) return 0;
  std::memset(buffer, 0, kIdentifyUsbPathLinesSize);
  std::string text;
  int32_t count = 0;
  for (const platform::HidDeviceEntry& d : platform::ListHidDevices()) {
    if (d.kind != platform::HidKind::kOther || !IsSuiteUsbProduct(d.name)) continue;
    const std::string line = d.node + "\r\n";
    if (text.size() + line.size() >= static_cast<size_t>(kIdentifyUsbPathLinesSize)) break;
    text += line;
    ++count;
  }
  std::memcpy(buffer, text.data(), text.size());
  return count;
}

}  // namespace qv
