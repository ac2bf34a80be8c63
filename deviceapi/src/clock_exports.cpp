// The first-generation clock exports: time, modes, model and identity, clock id. Each is a
// routed row: the value for an unknown handle, what a current-protocol device gets, and the
// old-protocol operation of the same name with the export's own arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "clock_ids.h"
#include "clock_modes.h"
#include "common/date_time.h"
#include "common/device_models.h"
#include "export_rows.h"

using namespace qv::deviceapi;

namespace qv::deviceapi {

bool SetOldClockId(DriverController& c, int32_t handle, int32_t new_id) {
  qv::IOldQVProtocol& old = c.old_protocol();
  // The device is changed first; if it refuses, the ids and the stored device information stay as
  // they were.
  if (!old.SetClockID(handle, new_id)) return false;
  old.SetCurrentClockID(new_id);
  // What is known of the device (its identity, check byte and parity) answers under the new id.
  const int32_t was = c.current_clock_id();
  // With an unchanged id the information is already in the right place.
  if (was != new_id) {
    // Taken as a copy, so giving it the new clock_id leaves the entry under the old id untouched.
    TDeviceInfo carried = c.GetDeviceInfo(was);
    carried.clock_id = new_id;
    c.GetDeviceInfo(new_id) = carried;
  }
  c.SetCalledClockId(new_id);
  return true;
}

}  // namespace qv::deviceapi

namespace {

// Texts handed back by the clock reads fit the old driver's 256-byte read buffers.
constexpr size_t kClockTextSize = 256;

// The caller's buffer needs room for 256 bytes. A null buffer is accepted and simply gets nothing,
// so the exports using this still report success.
void CopyText(char* out, const char* text, size_t text_capacity) {
  if (out == nullptr) return;
  // The source is a fixed buffer that may lack a NUL, so the search is limited to its capacity.
  const size_t n = strnlen(text, text_capacity);
  // Leaves room for the NUL: 255 characters are copied whole, 300 are cut to 255.
  const size_t kept = n < kClockTextSize ? n : kClockTextSize - 1;
  std::memcpy(out, text, kept);
  out[kept] = '\0';
}

// Compatibility mode reports some models under the model they stand in for.
void FoldModel(int32_t* model) {
  // Outside compatibility mode the model stays as the device reported it.
  if (model == nullptr || !Library().is_chang_clock_id()) return;
  switch (*model) {
    case qv::kModelK63:
    case qv::kModelK21:
      *model = qv::kModelK20;
      break;
    case qv::kModelK92:
    case qv::kModelK93:
      *model = qv::kModelK68;
      break;
    default:
      break;
  }
}

QvBool ReadModes(DriverController& c, int32_t* v1, int32_t* v2, int32_t* v3) {
  // Cleared before the device is asked, so a failed read leaves zeros and not the caller's earlier
  // values. Each of the three pointers may be null.
  for (int32_t* out : {v1, v2, v3})
    if (out != nullptr) *out = 0;
  int32_t b[8] = {};
  if (c.ReadAllDeviceWorkMode(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) != 0) return 0;
  WorkModeBlock block{};
  // The block takes the values in the order of the call's arguments. It may not have more entries
  // than the eight read here.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(b[i]);
  const OldClockModes modes = OldModesFromBlock(block);
  if (v1 != nullptr) *v1 = modes.value1;
  if (v2 != nullptr) *v2 = modes.value2;
  if (v3 != nullptr) *v3 = modes.value3;
  return 1;
}

// Passes the bytes in the order in which ReadAllDeviceWorkMode delivers them, so a block that was
// read can be written back with only some bytes changed.
QvBool WriteModes(DriverController& c, const WorkModeBlock& b) {
  return Succeeded(c.SetAllDeviceWorkMode(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]));
}

// The int32_t arguments of the exports go through LowByte here, since a work mode block stores
// bytes.
OldClockModes ModesOf(int32_t v1, int32_t v2, int32_t v3) { return {LowByte(v1), LowByte(v2), LowByte(v3)}; }

// The device's own extra interface, ring control and consumption modes stay as they are: the
// old values carry none of them.
QvBool SetModesKeepingTheRest(DriverController& c, const OldClockModes& modes) {
  int32_t b[8] = {};
  // The device takes all eight modes at once, so the present ones must be known before three old
  // values can be replaced. If they cannot be read, nothing is written. SetClockModeEx works
  // differently: it builds its block from the old values alone, without reading first.
  if (c.ReadAllDeviceWorkMode(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) != 0) return 0;
  WorkModeBlock block{};
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(b[i]);
  PutOldModes(modes, block);
  return WriteModes(c, block);
}

QvBool ReadModel(DriverController& c, int32_t* model, double* version, int32_t* value) {
  // GetClockModel also delivers a text, for which the old exports have no parameter; it is
  // received here and dropped.
  char text[kTextBufferSize] = {};
  return Succeeded(c.GetClockModel(model, version, value, text, 0));
}

// yyyymmddhhnnss from the first 14 characters, each part decimal; a date or time that does not
// exist reads as nothing.
std::optional<double> ParseTimeText(const char* text) {
  if (text == nullptr) return std::nullopt;
  // At most 64 characters are looked at, which bounds the search for the NUL; only the first 14
  // matter.
  const std::string_view t(text, strnlen(text, 64));
  // From here on 14 characters exist, so the fixed offsets used below stay inside the text.
  // Characters after them are ignored: "20240229123000xyz" reads as 29 February 2024, 12:30:00.
  if (t.size() <= 13) return std::nullopt;
  auto number = [&](size_t at, size_t n) -> std::optional<int> {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      // One character that is not a digit, such as a blank or a sign, makes the part empty and so
      // refuses the whole text.
      if (t[i] < '0' || t[i] > '9') return std::nullopt;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  const auto year = number(0, 4), month = number(4, 2), day = number(6, 2);
  const auto hour = number(8, 2), minute = number(10, 2), second = number(12, 2);
  // This tests whether the parts were readable, not whether they are nonzero, so "00" for hour,
  // minute or second passes. Ranges are left to CalendarToDateTime.
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  qv::CalendarTime when;
  when.year = *year;
  when.month = *month;
  when.day = *day;
  when.hour = *hour;
  when.minute = *minute;
  when.second = *second;
  double value = 0;
  if (!qv::CalendarToDateTime(when, value)) return std::nullopt;
  return value;
}

// Gives the year two digits: 5 March 2024, 14:07:09 becomes "240305140709". Those 12 characters
// are fewer than the 14 that ParseTimeText asks for, so the text cannot be handed back to
// SetClockTimeString as it is.
QvBool ReadTimeText(DriverController& c, char* out) {
  double when = 0;
  if (c.protocol().ReadClockTime(&when) != 0) return 0;
  qv::CalendarTime t;
  // The caller's text is written only after both the read and the conversion have succeeded; on
  // failure it keeps its content.
  if (!qv::DateTimeToCalendar(when, t)) return 0;
  char text[32] = {};
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute,
                t.second);
  CopyText(out, text, sizeof text);
  return 1;
}

QvBool SetCurrentClockId(DriverController& c, int32_t new_id) {
  int32_t id = new_id;
  // In compatibility mode the id sent is the one HexDigitsAsDecimal makes of the argument. When it
  // yields none, the result is 0 and the device has not been called.
  if (Library().is_chang_clock_id()) {
    const auto hex = HexDigitsAsDecimal(new_id);
    if (!hex) return 0;
    id = *hex;
  }
  if (c.SetDeviceID(id) != 0) return 0;
  // Recorded only once the device has taken the id, and in its converted form, so later calls use
  // the id the device now has.
  c.SetCalledClockId(id);
  return 1;
}

// The mark as a one-character text, as the old clocks hand it out.
QvBool ReadMark(DriverController& c, char* mark) {
  int32_t value = 0;
  uint8_t* block = nullptr;
  int32_t length = 0;
  const int32_t code = c.protocol().ReadClockMark(&value, &block, &length);
  // The block belongs to this function after the call and is not needed. Freeing it ahead of the
  // result check covers the failure path too, and the null it starts with makes std::free do
  // nothing if no block was delivered.
  std::free(block);
  if (code != 0) return 0;
  // The caller's buffer needs two bytes, the mark and its NUL; null is allowed when only the
  // success matters.
  if (mark != nullptr) {
    mark[0] = static_cast<char>(value);
    mark[1] = '\0';
  }
  return 1;
}

QvBool SetMark(DriverController& c, int32_t mark) {
  // The driver call takes the mark twice, as a number and as a text. The text holds the low byte
  // alone, while the number is passed on in full.
  const char text[2] = {static_cast<char>(LowByte(mark)), '\0'};
  return Succeeded(c.protocol().SetClockMark(mark, text));
}

}  // namespace

// ---- time ----------------------------------------------------------------------------------

QV_EXPORT_ROW(QvBool, ReadClockTime, (int32_t handle, double* dateTime), handle, 0,
              Succeeded(c.protocol().ReadClockTime(dateTime)), AsBool(old.ReadClockTime(handle, dateTime)))

QV_EXPORT_ROW(QvBool, SetClockTime, (int32_t handle, double dateTime), handle, 0,
              Succeeded(c.protocol().SetClockTime(dateTime)), AsBool(old.SetClockTime(handle, dateTime)))

QV_EXPORT_ROW(QvBool, ReadClockTimeString, (int32_t handle, char* text), handle, 0, ReadTimeText(c, text),
              AsBool(old.ReadClockTimeString(handle, text)))

QV_EXPORT_ROW(
    QvBool, SetClockTimeString, (int32_t handle, const char* text), handle, 0,
    [&]() -> QvBool {
      // A text that does not parse gives 0 without a call to the clock, so its time stays
      // unchanged.
      const auto when = ParseTimeText(text);
      return when ? Succeeded(c.protocol().SetClockTime(*when)) : 0;
    }(),
    AsBool(old.SetClockTimeString(handle, text)))

QV_EXPORT_ROW(QvBool, SetPortAllClockTime, (int32_t handle, double dateTime), handle, 0, 0,
              AsBool(old.SetPortAllClockTime(handle, dateTime)))

QV_EXPORT_ROW(QvBool, SetWholeTimeClock, (int32_t handle), handle, 1, 1, AsBool(old.SetWholeTimeClock(handle)))

// ---- modes ---------------------------------------------------------------------------------

QV_EXPORT_ROW(QvBool, ReadClockMode, (int32_t handle, int32_t* mode1, int32_t* mode2, int32_t* mode3), handle, 0,
              ReadModes(c, mode1, mode2, mode3), AsBool(old.ReadClockMode(handle, mode1, mode2, mode3)))

QV_EXPORT_ROW(
    QvBool, ReadClockModeEx, (int32_t handle, int32_t* mode1, int32_t* mode2, int32_t* mode3, int32_t* mode4), handle,
    0,
    [&]() -> QvBool {
      // The block's old values are only three, so the fourth mode has no source on a current
      // device and is reported as 0, also when the read fails.
      if (mode4 != nullptr) *mode4 = 0;
      return ReadModes(c, mode1, mode2, mode3);
    }(),
    AsBool(old.ReadClockModeEx(handle, mode1, mode2, mode3, mode4)))

QV_EXPORT_ROW(QvBool, SetClockMode, (int32_t handle, int32_t mode1, int32_t mode2, int32_t mode3), handle, 0,
              SetModesKeepingTheRest(c, ModesOf(mode1, mode2, mode3)),
              AsBool(old.SetClockMode(handle, LowByte(mode1), LowByte(mode2), mode3)))

QV_EXPORT_ROW(QvBool, SetClockModeEx, (int32_t handle, int32_t mode1, int32_t mode2, int32_t mode3, int32_t mode4),
              handle, 0, WriteModes(c, BlockFromOldModes(ModesOf(mode1, mode2, mode3))),
              AsBool(old.SetClockModeEx(handle, LowByte(mode1), LowByte(mode2), LowByte(mode3), mode4)))

QV_EXPORT_ROW(QvBool, ReadClockModeStr, (int32_t handle, char* text), handle, 0, 0,
              AsBool(old.ReadClockModeStr(handle, text)))
QV_EXPORT_ROW(QvBool, SetClockModeStr, (int32_t handle, const char* text), handle, 0, 1,
              AsBool(old.SetClockModeStr(handle, text)))

// ---- model, version and identity -----------------------------------------------------------

QV_EXPORT_ROW(
    QvBool, GetClockModel, (int32_t handle, int32_t* model, double* version, int32_t* value), handle, 0,
    [&]() -> QvBool {
      // Kept in a variable because the folding has to follow the read, which fills in the model,
      // and precede the return. Folding does not depend on the outcome.
      const QvBool done = ReadModel(c, model, version, value);
      FoldModel(model);
      return done;
    }(),
    [&]() -> QvBool {
      const QvBool done = AsBool(old.GetClockModel(handle, model, version, value));
      FoldModel(model);
      return done;
    }())

QV_EXPORT_ROW(
    QvBool, GetClockModelEx,
    (int32_t handle, int32_t* model, double* version, int32_t* value, uint8_t* readerSuffix, int32_t* subKind), handle,
    0,
    [&]() -> QvBool {
      const QvBool done = ReadModel(c, model, version, value);
      FoldModel(model);
      // A current device is not asked for these two values: both are reported as 1, even when
      // reading the model failed.
      if (readerSuffix != nullptr) *readerSuffix = 1;
      if (subKind != nullptr) *subKind = 1;
      return done;
    }(),
    [&]() -> QvBool {
      const QvBool done = AsBool(old.GetClockModelEx(handle, model, version, value, readerSuffix, subKind));
      FoldModel(model);
      return done;
    }())

QV_EXPORT_ROW(QvBool, SetClockModel, (int32_t handle, int32_t model, double version, int32_t reader), handle, 0, 1,
              AsBool(old.SetClockModel(handle, model, version, reader)))
QV_EXPORT_ROW(QvBool, SetClockModelEx, (int32_t handle, int32_t model, double version, int32_t reader, int32_t subKind),
              handle, 0, 1, AsBool(old.SetClockModelEx(handle, model, version, reader, subKind)))
QV_EXPORT_ROW(QvBool, ClockAutoModel, (int32_t handle), handle, 0, 1, AsBool(old.ClockAutoModel(handle)))
QV_EXPORT_ROW(QvBool, GetClockSupports, (int32_t handle, int32_t feature), handle, 0, 1,
              AsBool(old.GetClockSupports(handle, feature)))

QV_EXPORT_ROW(
    QvBool, GetClockVersion, (int32_t handle, char* text), handle, 0,
    [&]() -> QvBool {
      char model_name[kTextBufferSize] = {};
      char device_text[kTextBufferSize] = {};
      double firmware = 0;
      // The call delivers three values, of which the export returns just the device text. On
      // failure the caller's text is left untouched.
      if (c.protocol().GetClockVersion(model_name, &firmware, device_text) != 0) return 0;
      CopyText(text, device_text, sizeof device_text);
      return 1;
    }(),
    AsBool(old.GetClockVersion(handle, text)))

QV_EXPORT_ROW(
    int32_t, GetClockVersionOrd, (int32_t handle, int32_t cachedOk), handle, -1,
    [&]() -> int32_t {
      // Starts zeroed, so the answer is 0 if GetClockIdentity leaves the kind unset. The cachedOk
      // argument plays no part for a current device; only the old driver receives it.
      qv::TClockIdentity identity{};
      c.GetClockIdentity(identity);
      return identity.protocol_kind;
    }(),
    old.GetClockVersionOrd(handle, LowByteSet(cachedOk)))

QV_EXPORT_ROW(
    QvBool, ReadClockSerialNo, (int32_t handle, char* text), handle, 0,
    [&]() -> QvBool {
      // The call needs a place for the id bytes as well, but only the serial text is handed out.
      uint8_t id_bytes[kTextBufferSize] = {};
      char serial[kTextBufferSize] = {};
      if (c.protocol().ReadClockSerialNo(id_bytes, serial) != 0) return 0;
      CopyText(text, serial, sizeof serial);
      return 1;
    }(),
    AsBool(old.ReadClockSerialNo(handle, text)))

QV_EXPORT_ROW(QvBool, ReadClockMark, (int32_t handle, char* mark), handle, 0, ReadMark(c, mark),
              AsBool(old.ReadClockMark(handle, mark)))

QV_EXPORT_ROW(QvBool, SetClockMark, (int32_t handle, int32_t mark), handle, 0, SetMark(c, mark),
              AsBool(old.SetClockMark(handle, static_cast<char>(LowByte(mark)))))

// ---- clock id and line speed ---------------------------------------------------------------

QV_EXPORT_ROW(QvBool, SetClockID, (int32_t handle, int32_t clockId), handle, 0, SetCurrentClockId(c, clockId),
              AsBool(SetOldClockId(c, handle, clockId)))

// Calls the clock on the link whatever the protocol, also in compatibility mode.
QV_EXPORT_ROW(QvBool, TestCallClock, (int32_t handle, int32_t clockId, int32_t), handle, 0,
              AsBool(c.CallClockOnLink(clockId)), kAsCurrent)

QV_EXPORT_ROW(QvBool, SetClockBaudRate, (int32_t handle, int32_t baudRate), handle, 0,
              Succeeded(c.SetCommBaudRate(1, baudRate)), AsBool(old.SetClockBaudRate(handle, baudRate)))

QUORVANEX_API(int32_t) GetClockID(int32_t comPort, int32_t baudRate) {
  // Takes a port and a speed where the rows above take a handle, so it finds its driver object
  // itself.
  return qv::Guarded(0, [&]() -> int32_t {
    // A port with a serial link is asked through that link's own old-protocol object.
    if (auto controller = Controllers().FindSerial(comPort)) return controller->old_protocol().GetClockID(comPort, baudRate);
    // No link on the port: a driver object of its own, so the list keeps no controller for it.
    qv::ComPtr<qv::IOldQVProtocol> old;
    // This object lives for the one question: the ComPtr releases it when the lambda returns. If
    // none could be created, the answer is 0.
    CreateIOldQVProtocol(old.put());
    return old ? old->GetClockID(comPort, baudRate) : 0;
  });
}

// There is no handle argument, so the row names the default link in its place; the
// current-protocol column has no expression of its own and refers to the old operation.
QV_EXPORT_ROW(QvBool, SetClockIDLen, (int32_t width), kDefaultLink, 0, kAsOld, AsBool(old.SetClockIDLen(width)))
