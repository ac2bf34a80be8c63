// The transport object: opening and closing links, serial line settings, accessors, USB path
// lists, and the library's factory export.
#include "comm_class.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "common/usb_product.h"
#include "common/guard.h"
#include "platform/serial.h"
#include "platform/udp.h"
#include "usb_link_adapter.h"

namespace qv::transport {
namespace {

using std::chrono::milliseconds;

// Held while a UDP socket is made (the library's one lock).
std::mutex g_socket_creation;

// Parity the port is set to when a serial link opens: mark, so the first byte of a
// multi-drop address stands out.
constexpr uint8_t kOpenParity = 3;

}  // namespace

int OpenUdpSocketLocked() {
  std::lock_guard lock(g_socket_creation);
  return platform::OpenUdpSocket();
}

TCommClass::TCommClass() = default;

TCommClass::~TCommClass() { Guarded(0, [&] { return CloseLink(); }); }

int32_t TCommClass::Open(const TConnectParams& params) {
  return Guarded<int32_t>(-1, [&]() -> int32_t {
    // Reopening releases the old link first: no leaked descriptor, no port left locked.
    if (handle_ != 0) CloseLink();
    params_ = params;
    switch (Kind()) {
      case kLinkSerial: return OpenSerial();
      case kLinkUdpLoop:
      case kLinkUdpDatagram: return OpenUdp();
      case kLinkUsb: {
        // The path field need not hold a terminator: read it within its 100 bytes.
        const std::string path(params_.usb_path, strnlen(params_.usb_path, sizeof params_.usb_path));
        if (!usb::Open(path.c_str())) return -1;
        handle_ = usb::DeviceHandle();
        open_kind_ = kLinkUsb;
        return 0;
      }
      default: return -1;
    }
  });
}

int32_t TCommClass::OpenSerial() {
  const int fd = platform::OpenSerialPort(params_.com_port);
  if (fd < 0) {
    handle_ = 0;
    return 5;
  }
  handle_ = fd;
  open_kind_ = kLinkSerial;
  ApplyLineSettings(params_.baud_rate, 8, kOpenParity, 0);
  std::this_thread::sleep_for(milliseconds(1));
  platform::PurgeSerial(fd);
  return 0;
}

int32_t TCommClass::OpenUdp() {
  const auto address = platform::ParseIpv4(std::string(params_.address, strnlen(params_.address, sizeof params_.address)).c_str());
  const int fd = OpenUdpSocketLocked();
  if (fd < 0) return 5;
  const bool port_ok = params_.net_port >= 0 && params_.net_port <= 0xFFFF;
  if (!platform::SetSocketTimeouts(fd, 200) || !address || !port_ok ||
      !platform::ConnectUdp(fd, {*address, static_cast<uint16_t>(params_.net_port)})) {
    platform::CloseUdpSocket(fd);
    std::this_thread::sleep_for(milliseconds(10));
    return 5;
  }
  socket_timeout_ms_ = 200;
  handle_ = fd;
  timeout_applied_handle_ = fd;
  open_kind_ = Kind();
  return 0;
}

int32_t TCommClass::Close() {
  return Guarded<int32_t>(1, [&] { return CloseLink(); });
}

int32_t TCommClass::CloseLink() {
  if (handle_ == 0) return 0;
  const int32_t kind = open_kind_.value_or(Kind());
  const int fd = handle_;
  handle_ = 0;
  timeout_applied_handle_ = 0;
  open_kind_.reset();
  switch (kind) {
    case kLinkUdpLoop:
    case kLinkUdpDatagram: return platform::CloseUdpSocket(fd) ? 0 : -1;
    case kLinkUsb: return usb::Close() ? 0 : 6;
    default: return platform::CloseSerialPort(fd) ? 0 : 6;
  }
}

void TCommClass::SetParams(const TConnectParams& params) { params_ = params; }

void TCommClass::ApplyLineSettings(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits) {
  platform::LineSettings s;
  if (!platform::GetLineSettings(handle_, s)) return;
  if (baud_rate > 0) s.baud_rate = baud_rate;
  if (byte_size >= 4 && byte_size <= 8) s.byte_size = byte_size;
  if (parity <= 4) s.parity = parity;
  if (stop_bits <= 3) s.stop_bits = stop_bits;
  s.dtr = true;
  s.rts = true;
  // Reads on this layer always return at once with what has arrived, so there are no port
  // time-outs to replace; errors of the line settings are not reported.
  platform::SetLineSettings(handle_, s);
}

void TCommClass::SetPortParams(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits) {
  Guarded(0, [&] {
    ApplyLineSettings(baud_rate, byte_size, parity, stop_bits);
    return 0;
  });
}

void TCommClass::SetPortParamsEx(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits,
                                 uint8_t) {
  SetPortParams(baud_rate, byte_size, parity, stop_bits);
}

uint8_t TCommClass::SetParity(uint8_t parity) {
  return Guarded<uint8_t>(255, [&]() -> uint8_t {
    platform::LineSettings s;
    if (parity > 4 || !platform::GetLineSettings(handle_, s)) return 255;
    const uint8_t before = s.parity;
    if (before == parity) return before;
    s.parity = parity;
    return platform::SetLineSettings(handle_, s) ? before : 255;
  });
}

int32_t TCommClass::GetReserved() { return reserved_; }
int32_t TCommClass::GetDevHandle() { return handle_; }
void TCommClass::SetDevHandle(int32_t handle) { handle_ = handle; }
void TCommClass::SetCheckByte(bool on) { check_byte_ = on; }

int32_t TCommClass::ListUsbPaths(char* buffer, int32_t capacity, const char* separator) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    std::vector<usb::DeviceEntry> devices;
    const int32_t count = usb::ListDevices(devices);
    if (count <= 0 || buffer == nullptr) return count;
    const std::string text = JoinSuiteDevicePaths(devices, separator);
    std::memset(buffer, 0, static_cast<size_t>(capacity));
    std::memcpy(buffer, text.data(), std::min(text.size(), static_cast<size_t>(capacity) - 1));
    return count;
  });
}

}  // namespace qv::transport

namespace qv::transport {

std::string JoinSuiteDevicePaths(const std::vector<UsbDevice>& devices, const char* separator) {
  std::string text;
  for (const auto& d : devices) {
    if (IsSuiteUsbProduct(d.product)) text += d.path + separator;
  }
  return text;
}

int32_t TCommClass::GetUSBDevPaths(char* buffer) { return ListUsbPaths(buffer, kUsbDevPathsSize, ","); }
int32_t TCommClass::GetUSBDevPathLines(char* buffer) { return ListUsbPaths(buffer, kUsbDevPathLinesSize, "\r\n"); }

}  // namespace qv::transport

QV_API(void) CreateICommClass(qv::ICommClass** out) {
  if (out == nullptr) return;
  *out = nullptr;
  qv::Guarded([&] { *out = new qv::transport::TCommClass; });
}
