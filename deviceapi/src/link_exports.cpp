// Opening and closing links, calling devices on them, and the link's line settings.
#include "export_rows.h"

using namespace qv::deviceapi;

namespace {

// SetPortParity gives this same answer in every case, because its row names no device and so never
// looks at the handle.
constexpr int32_t kNoParityChange = 3;
constexpr uint8_t kKeepLineSetting = 255;

}  // namespace

QUORVANEX_API(int32_t) OpenCommPort(int32_t comPort, int32_t baudRate) {
  return qv::Guarded(0, [&] { return Controllers().OpenCommPort(comPort, baudRate); });
}

// An address that names a USB device sends the call to OpenUSB with `port` as its only argument;
// the address text itself goes no further.
QUORVANEX_API(int32_t) OpenClientSocket(const char* address, int32_t port) {
  return qv::Guarded(0, [&] {
    if (NamesUsbDevice(address)) return Controllers().OpenUSB(port);
    return Controllers().OpenClientSocket(address, port);
  });
}

// A port number of zero or below returns 0 before the controller list is touched.
QUORVANEX_API(int32_t) CloseCommPort(int32_t comPort) {
  if (comPort <= 0) return 0;
  return qv::Guarded(0, [&] { return Controllers().CloseCommPort(comPort); });
}

QUORVANEX_API(int32_t) ClosePortHandle(int32_t handle) {
  return qv::Guarded(0, [&] { return Controllers().CloseHandle(handle); });
}

QUORVANEX_API(int32_t) CloseClientSocket(int32_t handle) { return ClosePortHandle(handle); }

QUORVANEX_API(QvBool) CallClock(int32_t handle, int32_t clockId) {
  return WithController(handle, QvBool{0}, [&](DriverController& c) {
    // The flag is read on each call. With it on, id 5 goes through CallClockChangedId, while id 0
    // still takes the plain call, as every id does with the flag off.
    if (Library().is_chang_clock_id() && clockId != 0) return AsBool(c.CallClockChangedId(clockId));
    return AsBool(c.CallClockOnLink(clockId));
  });
}

QUORVANEX_API(void) UnCallClock(int32_t handle) {
  WithController(handle, 0, [](DriverController& c) {
    c.UnCallClockOnLink();
    return 0;
  });
}

// The result of CallClock is dropped, so the returned handle tells how the opening went, not
// whether the clock answered.
QUORVANEX_API(int32_t) ConnectClock(int32_t comPort, int32_t baudRate, int32_t clockId) {
  const int32_t handle = OpenCommPort(comPort, baudRate);
  CallClock(handle, clockId);
  return handle;
}

// The clock is released first, while the handle still leads to its controller; the result is that
// of the closing alone.
QUORVANEX_API(int32_t) DisConnectClock(int32_t handle) {
  UnCallClock(handle);
  return ClosePortHandle(handle);
}

QV_EXPORT_ROW(QvBool, CheckConnectClock, (int32_t handle, int32_t), handle, 0, AsBool(c.opened()), kAsCurrent)
QV_EXPORT_ROW(int32_t, ReadSerial, (char* buffer, int32_t handle), handle, 0, c.ReadSerialOnLink(buffer), kAsCurrent)
QV_EXPORT_ROW(int32_t, SetSerial, (int32_t handle, intptr_t value), handle, 0, c.SetSerialOnLink(value), kAsCurrent)

QUORVANEX_API(QvBool) InitCommPort(int32_t handle, int32_t portValue, int32_t option) {
  return WithController(handle, QvBool{0}, [&](DriverController& c) {
    // Only the low byte of `option` is passed on: 256 arrives as 0.
    c.identify().InitCommPort(portValue, kKeepLineSetting, kKeepLineSetting, static_cast<uint8_t>(option));
    return QvBool{1};
  });
}

QUORVANEX_API(int32_t) SetPortPara(int32_t handle, int32_t value, int32_t byteSize, int32_t parity, int32_t stopBits,
                                   int32_t option) {
  return WithController(handle, 0, [&](DriverController& c) {
    // The three casts keep the low byte, so -1 arrives as 255; `value` and `option` go through
    // whole.
    return AsBool(c.identify().SetPortPara(value, static_cast<uint8_t>(byteSize),
                                                         static_cast<uint8_t>(parity), static_cast<uint8_t>(stopBits),
                                                         option));
  });
}

QV_EXPORT_ROW(int32_t, SetPortParity, (int32_t, int32_t), kNoDevice, kNoParityChange, kNoParityChange, kNoParityChange)

QV_EXPORT_ROW(QvBool, SelectCommStyle, (int32_t), kNoDevice, 1, 1, 1)
