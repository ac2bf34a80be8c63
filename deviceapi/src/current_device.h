// The shape of the current-device family: exports without a handle that act on the one
// current controller (LibraryState::current_controller). Each export is one row on that
// controller behind the boundary guard; the controller is held for the whole call, so a
// connect on another thread that replaces it never frees it under the call.
#pragma once
#include <cstdint>

#include "common/guard.h"
#include "common/result_codes.h"
#include "controller_list.h"
#include "deviceapi/quorvanex.h"
#include "library_state.h"

namespace qv::deviceapi {

// What a member answers while no controller is current: no device is touched.
inline constexpr int32_t kNoCurrentController = kBadParameter;

// Runs `body` on the current controller; `none` without one or for an exception.
template <class R, class Body>
R OnCurrent(R none, Body&& body) noexcept {
  return Guarded(none, [&]() -> R {
    const auto controller = Library().current_controller();
    if (!controller) return none;
    return body(*controller);
  });
}

}  // namespace qv::deviceapi

// One member on the current controller: QV_CURRENT_EXPORT(result type, name, (parameters),
// value without a current controller, expression on `c` (DriverController&)).
#define QV_CURRENT_EXPORT(Result, Name, Params, None, Expr)                                         \
  QUORVANEX_API(Result) Name Params {                                                              \
    return ::qv::deviceapi::OnCurrent<Result>(                                                     \
        None, [&]([[maybe_unused]] ::qv::deviceapi::DriverController& c) -> Result { return Expr; }); \
  }
// The common row: the adapter's code, 12 without a current controller.
#define QV_CURRENT_FORWARD(Name, Params, Expr) \
  QV_CURRENT_EXPORT(int32_t, Name, Params, ::qv::deviceapi::kNoCurrentController, Expr)
