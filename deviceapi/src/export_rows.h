// The shapes of the device API's exports. Most exports are one row: the value for an unknown
// handle, what a current-protocol device gets (a controller adapter or a fixed value) and the
// old-protocol operation that receives the export's arguments. Every row runs behind the
// boundary guard, so no exception reaches the host, and finds its controller through the one
// list; the list's lock is held for the lookup only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "common/guard.h"
#include "controller_list.h"
#include "deviceapi/quorvanex.h"
#include "library_state.h"

namespace qv::deviceapi {

inline DriverControllerList& Controllers() { return Library().controllers(); }

// A 32-bit Boolean of the exports (1 true, 0 false; a host reading one byte reads the same).
constexpr QvBool AsBool(bool value) { return value ? 1 : 0; }
// A current-protocol adapter's code as an export's success flag.
constexpr QvBool Succeeded(int32_t code) { return AsBool(code == 0); }

// Runs `body` on the controller of `handle`; `unknown` for an unknown handle or an exception.
template <class R, class Body>
R WithController(int32_t handle, R unknown, Body&& body) noexcept {
  return Guarded(unknown, [&]() -> R {
    const auto controller = Controllers().FindByHandle(handle);
    if (!controller) return unknown;
    return body(*controller);
  });
}

// The routed shape: the called device decides whether the current-protocol adapter or the
// old-protocol operation answers.
template <class R, class Current, class Old>
R Routed(int32_t handle, R unknown, Current&& current, Old&& old) noexcept {
  return WithController(handle, unknown, [&](DriverController& c) -> R {
    if (c.IsNewProtocol()) return current(c);
    return old(c.old_protocol());
  });
}

// The shape of the exports without a handle: the old-protocol object of the default link (the
// last OpenCommPort), whatever its device speaks; `unknown` while there is no default link.
template <class R, class Old>
R OnDefaultLink(R unknown, Old&& old) noexcept {
  return WithController(Controllers().default_handle(), unknown,
                        [&](DriverController& c) -> R { return old(c.old_protocol()); });
}

// The low 8 bits of a byte-value argument, and as a flag.
constexpr uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }
constexpr bool LowByteSet(int32_t value) { return LowByte(value) != 0; }

// Values a caller passes one by one, handed to the driver as one table, and back (a null
// variable is skipped).
inline void Spread(const int32_t* values, std::initializer_list<int32_t*> variables) {
  size_t i = 0;
  for (int32_t* v : variables) {
    if (v != nullptr) *v = values[i];
    ++i;
  }
}

// The device's six work-time values, one variable each.
inline constexpr size_t kWorkTimeValues = 6;
inline int32_t ReadWorkTime(DriverController& c, std::initializer_list<int32_t*> variables) {
  int32_t values[kWorkTimeValues] = {};
  const int32_t result = c.ReadDeviceWorkTime(values);
  Spread(values, variables);
  return result;
}
inline int32_t WriteWorkTime(DriverController& c, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5,
                             int32_t v6) {
  const int32_t values[kWorkTimeValues] = {v1, v2, v3, v4, v5, v6};
  return c.SetDeviceWorkTime(values);
}

}  // namespace qv::deviceapi

// One export without a handle on the default link: QV_DEFAULT_LINK_EXPORT(result type, name,
// (parameters), value without a default link, old-protocol expression on `old`).
#define QV_DEFAULT_LINK_EXPORT(Result, Name, Params, Unknown, OldExpr)                   \
  QUORVANEX_API(Result) Name Params {                                                  \
    return ::qv::deviceapi::OnDefaultLink<Result>(                                      \
        Unknown, [&](::qv::IOldQVProtocol& old) -> Result { return OldExpr; });        \
  }

// One routed export: QV_ROUTED_EXPORT(result type, name, (parameters, the first named `handle`),
// unknown-handle value, current-device expression on `c` (DriverController&), old-protocol
// expression on `old` (IOldQVProtocol&)).
#define QV_ROUTED_EXPORT(Result, Name, Params, Unknown, CurrentExpr, OldExpr)                          \
  QUORVANEX_API(Result) Name Params {                                                                 \
    return ::qv::deviceapi::Routed<Result>(                                                           \
        handle, Unknown, [&]([[maybe_unused]] ::qv::deviceapi::DriverController& c) -> Result { return CurrentExpr; }, \
        [&]([[maybe_unused]] ::qv::IOldQVProtocol& old) -> Result { return OldExpr; });              \
  }

// Rows of exports that a current-protocol device does not serve: Result, Name, Params, the
// value for an unknown handle and for a current device, and the old-protocol call.
#define QV_OLD_ONLY_EXPORT(Result, Name, Params, Unknown, OldExpr) \
  QV_ROUTED_EXPORT(Result, Name, Params, Unknown, Unknown, OldExpr)
// The old-protocol operation of the export's name: its flag as a Boolean (0 elsewhere), or its
// number (-1 elsewhere).
#define QV_OLD_FLAG(Name, Params, Args) \
  QV_OLD_ONLY_EXPORT(QvBool, Name, Params, 0, ::qv::deviceapi::AsBool(old.Name Args))
#define QV_OLD_NUMBER(Name, Params, Args) QV_OLD_ONLY_EXPORT(int32_t, Name, Params, -1, old.Name Args)
