// The transport object: opening and closing links, serial line settings, accessors, USB path
// lists, and the library's factory export.
#include "comm_class.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/result_codes.h"
#include "common/usb_product.h"
#include "common/guard.h"
#include "platform/serial.h"
#include "usb_devices.h"

namespace qv::transport {

// Keeps one link's record, chosen backend and descriptor together. SetParams picks link_ from the
// record, Open runs it and notes it in opened_ on success, and CloseLink, shared by Close, a
// reopening and the destructor, releases the descriptor. A zero state_.handle stands for no link,
// so a repeated close returns kOk and the line settings do nothing. Both USB listings run through
// ListUsbPaths and differ in separator and buffer size.
TCommClass::TCommClass() = default;

TCommClass::~TCommClass() { Guarded(0, [&] { return CloseLink(); }); }

int32_t TCommClass::Open(const TConnectParams& params) {
  return Guarded<int32_t>(kCommFailed, [&]() -> int32_t {
    // Reopening releases the old link first: no leaked descriptor, no port left locked.
    if (state_.handle != 0) CloseLink();
    SetParams(params);
    const int32_t result = link_->Open(params_, state_);
    if (result == kOk) opened_ = link_;
    return result;
  });
}

int32_t TCommClass::Close() {
  return Guarded<int32_t>(kCommCloseFailed, [&] { return CloseLink(); });
}

int32_t TCommClass::CloseLink() {
  if (state_.handle == 0) return kOk;
  // opened_ is null for a descriptor that came only through SetDevHandle, so the current record's
  // backend closes it.
  const LinkBackend& link = opened_ != nullptr ? *opened_ : *link_;
  const int fd = state_.handle;
  state_.handle = 0;
  // The system may reuse the number for the next socket; a stale match here would let an exchange
  // skip setting that socket's time-outs.
  state_.timeout_applied_handle = 0;
  opened_ = nullptr;
  return link.Close(fd);
}

void TCommClass::SetParams(const TConnectParams& params) {
  params_ = params;
  link_ = &BackendFor(params_.link_kind);
}

void TCommClass::SetPortParams(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits) {
  if (!HasDescriptor()) return;
  Guarded(0, [&] {
    ApplyLineSettings(state_.handle, baud_rate, byte_size, parity, stop_bits);
    return 0;
  });
}

void TCommClass::SetPortParamsEx(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits,
                                 uint8_t) {
  SetPortParams(baud_rate, byte_size, parity, stop_bits);
}

uint8_t TCommClass::SetParity(uint8_t parity) {
  constexpr uint8_t kParityFailed = 255;
  return Guarded<uint8_t>(kParityFailed, [&]() -> uint8_t {
    platform::LineSettings s;
    if (parity > 4 || !HasDescriptor() || !platform::GetLineSettings(state_.handle, s)) return kParityFailed;
    const uint8_t before = s.parity;
    // The previous parity is the result, so a caller can restore it: with 3 in force, SetParity(2)
    // returns 3, and repeating it returns 2 without writing to the port.
    if (before == parity) return before;
    s.parity = parity;
    return platform::SetLineSettings(state_.handle, s) ? before : kParityFailed;
  });
}

int32_t TCommClass::GetReserved() { return reserved_; }
int32_t TCommClass::GetDevHandle() { return state_.handle; }
void TCommClass::SetDevHandle(int32_t handle) { state_.handle = handle; }
void TCommClass::SetCheckByte(bool on) { state_.check_byte = on; }

int32_t TCommClass::ListUsbPaths(char* buffer, int32_t capacity, const char* separator) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    std::vector<UsbDevice> devices;
    const int32_t count = ListUsbDevices(devices);
    if (count <= 0 || buffer == nullptr) return count;
    const std::string text = JoinSuiteDevicePaths(devices, separator);
    std::memset(buffer, 0, static_cast<size_t>(capacity));
    // At most capacity - 1 bytes go over the zeroed buffer, so the text ends in NUL even when a
    // long list is cut.
    std::memcpy(buffer, text.data(), std::min(text.size(), static_cast<size_t>(capacity) - 1));
    return count;
  });
}

}  // namespace qv::transport

namespace qv::transport {

std::string JoinSuiteDevicePaths(const std::vector<UsbDevice>& devices, const char* separator) {
  std::string text;
  for (const auto& d : devices) {
    // The separator follows the last path too: paths A and B with a comma give "A,B,".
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
  // If construction throws, *out keeps the null set above.
  qv::Guarded([&] { *out = new qv::transport::TCommClass; });
}
