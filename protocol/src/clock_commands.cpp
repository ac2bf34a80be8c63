// Clock commands of group 0x01: the device clock travels as 8 bytes (year big-endian, month,
// day, hour, minute, second, weekday 0 = Sunday), plain numbers; the host sees a date-time value.
#include "converters.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr Command kReadClock{.code = 0x0101, .timeout_ms = timeout::kQuickRead, .reply = kAnyReply.Exactly(8)};
// Only year to minute must come back: the device may already be a second further.
constexpr Command kSetClock{.code = 0x0181, .reply = kAnyReply.Echoes(6)};

bool DateTimeFromWire(const ReplyView& d, double& out) {
  CalendarTime t;
  t.year = d.BE16(0);
  t.month = d.U8(2);
  t.day = d.U8(3);
  t.hour = d.U8(4);
  t.minute = d.U8(5);
  t.second = d.U8(6);
  return CalendarToDateTime(t, out);  // the weekday byte is not used
}

}  // namespace

int32_t QVProtocol::CmdReadClockTime(double* date_time) {
  return Guarded(kReadClock, [&]() -> int32_t {
    if (date_time == nullptr) return kBadParameter;
    *date_time = 0;
    return Run(kReadClock, Request{}, [&](ReplyView d) {
      double value = 0;
      // A clock that does not form a calendar date (month 13, day 0 ...) is the device's fault.
      if (!DateTimeFromWire(d, value)) return kFunctionFailed;
      *date_time = value;
      return kOk;
    });
  });
}

int32_t QVProtocol::CmdSetClockTime(double date_time) {
  return Guarded(kSetClock, [&]() -> int32_t {
    CalendarTime t;
    if (!DateTimeToCalendar(date_time, t)) return kBadParameter;
    Request q;
    q.BE16(t.year).U8(t.month).U8(t.day).U8(t.hour).U8(t.minute).U8(t.second).U8(t.weekday);
    return Run(kSetClock, q);
  });
}

}  // namespace qv::protocol
