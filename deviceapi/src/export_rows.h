// The one shape of the device API's exports: QV_EXPORT_ROW (at the end). A row names the export, its
// C signature, the controller it acts on, and its answer for no controller, for a
// current-protocol device and for an old-protocol device. Every row runs behind the boundary
// guard, so no exception reaches the host; the controller list's lock is held for the lookup
// only. The helpers here are the conversions rows of several families share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "common/guard.h"
#include "common/result_codes.h"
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
// For export bodies that do more than one expression per protocol; their routing is still a row.
template <class R, class Body>
R WithController(int32_t handle, R unknown, Body&& body) noexcept {
  return Guarded(unknown, [&]() -> R {
    const auto controller = Controllers().FindByHandle(handle);
    if (!controller) return unknown;
    return body(*controller);
  });
}

// Runs `body` on the current controller (ConnectDevice's); `none` without one or for an exception.
template <class R, class Body>
R OnCurrent(R none, Body&& body) noexcept {
  return Guarded(none, [&]() -> R {
    const auto controller = Library().current_controller();
    if (!controller) return none;
    return body(*controller);
  });
}

// ---- the export row ----------------------------------------------------------------------------
//
// QV_EXPORT_ROW(Result, Name, (parameters), policy, unknown, current, old)
//
// The policy and column names below are in scope in every row.
// `policy` names the controller the row acts on:
//   handle          the controller of the export's `handle` parameter;
//   kDefaultLink    the controller of the last OpenCommPort (exports without a handle);
//   kCurrentDevice  the one current controller (ConnectDevice and its family);
//   kNoDevice       none: every call answers `unknown`, and no device is touched.
// `unknown` is the answer when the policy finds no controller (or on an exception).
// `current` is the answer for a device that speaks the current protocol: an expression on `c`
// (DriverController&) or a fixed value; kAsOld gives the old column whatever the device speaks.
// `old` is the answer for an old-protocol device: an expression on `old` (IOldQVProtocol&, the
// controller's old-protocol object; `c` is there too) or a fixed value; kAsCurrent gives the
// current column whatever the device speaks.
struct DefaultLinkPolicy {};
struct CurrentDevicePolicy {};
struct NoDevicePolicy {};
struct AsOldColumn {};
struct AsCurrentColumn {};

// The names rows use unqualified (every row has them in scope).
namespace row_names {
inline constexpr DefaultLinkPolicy kDefaultLink{};
inline constexpr CurrentDevicePolicy kCurrentDevice{};
inline constexpr NoDevicePolicy kNoDevice{};
// What a kCurrentDevice row answers while no controller is current.
inline constexpr int32_t kNoCurrentController = kBadParameter;
inline constexpr AsOldColumn kAsOld{};
inline constexpr AsCurrentColumn kAsCurrent{};
}  // namespace row_names
using namespace row_names;

inline DriverControllerList::Controller RowController(int32_t handle) { return Controllers().FindByHandle(handle); }
inline DriverControllerList::Controller RowController(DefaultLinkPolicy) {
  return Controllers().FindByHandle(Controllers().default_handle());
}
inline DriverControllerList::Controller RowController(CurrentDevicePolicy) { return Library().current_controller(); }

// The body of every row, behind the boundary guard. The controller is held for the whole call.
template <class R, class Policy, class Current, class Old>
R ExportRow([[maybe_unused]] Policy policy, R unknown, Current&& current, Old&& old) noexcept {
  return Guarded(unknown, [&]() -> R {
    if constexpr (std::is_same_v<Policy, NoDevicePolicy>) {
      return unknown;
    } else {
      const auto controller = RowController(policy);
      if (!controller) return unknown;
      DriverController& c = *controller;
      if constexpr (std::is_same_v<decltype(current(c)), AsOldColumn>) {
        return old(c, c.old_protocol());
      } else if constexpr (std::is_same_v<decltype(old(c, c.old_protocol())), AsCurrentColumn>) {
        return current(c);
      } else {
        if (c.IsNewProtocol()) return current(c);
        return old(c, c.old_protocol());
      }
    }
  });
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

// One export: see "the export row" above.
#define QV_EXPORT_ROW(Result, Name, Params, Policy, Unknown, Current, Old)                                \
  QUORVANEX_API(Result) Name Params {                                                                    \
    using namespace ::qv::deviceapi::row_names;                                                          \
    return ::qv::deviceapi::ExportRow<Result>(                                                         \
        Policy, Unknown, [&]([[maybe_unused]] ::qv::deviceapi::DriverController& c) { return Current; }, \
        [&]([[maybe_unused]] ::qv::deviceapi::DriverController& c,                                     \
            [[maybe_unused]] ::qv::IOldQVProtocol& old) { return Old; });                              \
  }
