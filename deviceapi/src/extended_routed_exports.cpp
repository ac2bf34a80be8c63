// The extended exports that serve both protocols: time, clock id, record total, list counts,
// manager card, baud rate and firmware version. They answer result codes: 12 for an unknown
// handle, a current-protocol device the adapter's code, an old-protocol device 0 when the
// driver's operation succeeded and 12 when it did not.
#include <cstring>

#include "clock_ids.h"
#include "common/result_codes.h"
#include "export_rows.h"

namespace qv::deviceapi {
namespace {

// The driver's Boolean answer as a result code.
constexpr int32_t OldResult(bool done) { return done ? kOk : kBadParameter; }

// The port the baud-rate read asks for.
constexpr int32_t kFirstSerialPort = 1;
// The old driver's manager-card text: up to 20 bytes with its NUL.
constexpr size_t kOldManagerCardSize = 20;

int32_t ReadOldManagerCard(IOldQVProtocol& old, int32_t handle, char* text) {
  char card[kOldManagerCardSize + 1] = {};
  if (!old.ReadManagerCard(handle, card)) return kBadParameter;
  // The characters only: the caller's byte after them is left as it is.
  if (text != nullptr) std::memcpy(text, card, strnlen(card, kOldManagerCardSize));
  return kOk;
}

// An old-protocol device keeps two list counts: allowed cards into the third variable, black
// cards into the fourth. Both are asked; 0 only when both answered.
int32_t ReadOldNameListCounts(IOldQVProtocol& old, int32_t handle, int32_t* allowed, int32_t* black) {
  const bool allowed_read = old.ReadSavedAllowedClockerCardNumber(handle, allowed);
  const bool black_read = old.ReadSavedBlackCardNumber(handle, black);
  return OldResult(allowed_read && black_read);
}

QvBool ReadCurrentBaudRate(DriverController& c, int32_t* baud_rate) {
  int32_t value = 0;
  if (c.protocol().ReadClockBaudRate(kFirstSerialPort, &value) != kOk) return 0;
  if (baud_rate != nullptr) *baud_rate = value;
  return 1;
}

// An old-protocol clock is known by the clock id its link calls: no device traffic.
int32_t LinkClockId(DriverController& c, int32_t* clock_id) {
  TConnectParams link{};
  c.GetLinkParams(link);
  if (clock_id != nullptr) *clock_id = link.clock_id;
  return kOk;
}

// An old-protocol link runs at the speed it was opened with.
QvBool LinkBaudRate(DriverController& c, int32_t* baud_rate) {
  TConnectParams link{};
  c.GetLinkParams(link);
  if (baud_rate != nullptr) *baud_rate = link.baud_rate;
  return 1;
}

}  // namespace
}  // namespace qv::deviceapi

using namespace qv::deviceapi;
using qv::kBadParameter;
using qv::kOk;

QV_EXPORT_ROW(int32_t, ReadDeviceTime, (int32_t handle, double* dateTime), handle, kBadParameter,
              c.protocol().ReadClockTime(dateTime), OldResult(old.ReadClockTime(handle, dateTime)))

QV_EXPORT_ROW(int32_t, SetDeviceTime, (int32_t handle, double dateTime), handle, kBadParameter,
              c.protocol().SetClockTime(dateTime), OldResult(old.SetClockTime(handle, dateTime)))

QV_EXPORT_ROW(int32_t, ReadDeviceID, (int32_t handle, int32_t* clockId), handle, kBadParameter, c.ReadDeviceID(clockId),
              LinkClockId(c, clockId))

QV_EXPORT_ROW(int32_t, SetDeviceID, (int32_t handle, int32_t clockId), handle, kBadParameter, c.SetDeviceID(clockId),
              OldResult(SetOldClockId(c, handle, clockId)))

// An old-protocol clock reports the stored records only; the capacity is left as it was.
QV_EXPORT_ROW(int32_t, ReadDeviceRecordTotal, (int32_t handle, int32_t* capacity, int32_t* stored), handle,
              kBadParameter, c.protocol().ReadDeviceRecordTotal(capacity, stored),
              OldResult(old.ReadClockRecordTotal(handle, stored)))

// The device's second count (reply bytes 1 to 4) is not handed out.
QV_EXPORT_ROW(
    int32_t, ReadDeviceNameListCount,
    (int32_t handle, int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4, int32_t* value5,
     int32_t* value6),
    handle, kBadParameter,
    [&] {
      int32_t kept = 0;
      return c.protocol().ReadDeviceNameListCount(value1, &kept, value2, value3, value4, value5, value6);
    }(),
    ReadOldNameListCounts(old, handle, value3, value4))

QV_EXPORT_ROW(int32_t, ReadManagerCardSetup,
              (int32_t handle, int32_t group, int32_t unused, int32_t* kind, char* cardText), handle, kBadParameter,
              ((void)unused, c.ReadManagerCard(group, kind, cardText)), ReadOldManagerCard(old, handle, cardText))

QV_EXPORT_ROW(int32_t, SetManagerCardSetup,
              (int32_t handle, int32_t group, int32_t unused, int32_t kind, const char* cardText,
               const char* passwordText),
              handle, kBadParameter, ((void)unused, c.protocol().SetManagerCard(group, kind, cardText, passwordText)),
              OldResult(old.SetManagerCard(handle, cardText)))

QV_EXPORT_ROW(QvBool, ReadClockBaudRate, (int32_t handle, int32_t* baudRate), handle, 0,
              ReadCurrentBaudRate(c, baudRate), LinkBaudRate(c, baudRate))

// The firmware version: the called device's identity, or what the old driver's model read
// gives (0 when it gives nothing).
QV_EXPORT_ROW(
    double, GetFirework, (int32_t handle), handle, 0.0,
    [&] {
      qv::TClockIdentity identity{};
      c.GetClockIdentity(identity);
      return identity.firmware_version;
    }(),
    [&] {
      int32_t model = 0;
      int32_t value = 0;
      double version = 0.0;
      old.GetClockModel(handle, &model, &version, &value);
      return version;
    }())
