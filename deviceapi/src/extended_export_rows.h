// The shapes of the extended exports. Card-reading parameters answer 11 on an old-protocol
// device (QV_SETTING_EXPORT with 12 for an unknown handle); the settings of current-protocol
// devices answer 12 there, as for an unknown handle; a few members send their current-protocol
// command whatever the device speaks. Blocks the device gets are copied from the host before
// the handle is looked up.
#pragma once
#include "setting_export_rows.h"

// A setting of current-protocol devices: QV_CURRENT_ONLY_EXPORT(name, (parameters, the first
// named `handle`), expression on `c`). Unknown handle or old-protocol device: 12, no traffic.
#define QV_CURRENT_ONLY_EXPORT(Name, Params, CurrentExpr) \
  QV_ROUTED_EXPORT(int32_t, Name, Params, ::qv::kBadParameter, CurrentExpr, ::qv::kBadParameter)

// The same with the host's block `From` copied into a `Block` (a HostBlock) named `copy` first.
#define QV_CURRENT_ONLY_EXPORT_OF_COPY(Name, Params, Block, From, CurrentExpr)                                     \
  QUORVANEX_API(int32_t) Name Params {                                                                             \
    const Block copy(From);                                                                                        \
    return ::qv::deviceapi::Routed<int32_t>(                                                                       \
        handle, ::qv::kBadParameter, [&](::qv::deviceapi::DriverController& c) -> int32_t { return CurrentExpr; }, \
        [](::qv::IOldQVProtocol&) -> int32_t { return ::qv::kBadParameter; });                                     \
  }

// A member of either protocol: QV_ANY_PROTOCOL_EXPORT(name, (parameters, the first named
// `handle`), expression on `c`). Unknown handle: 12; otherwise the expression, whatever the
// called device speaks.
#define QV_ANY_PROTOCOL_EXPORT(Name, Params, Expr)                                                                 \
  QUORVANEX_API(int32_t) Name Params {                                                                             \
    return ::qv::deviceapi::WithController(handle, int32_t{::qv::kBadParameter},                                   \
                                           [&](::qv::deviceapi::DriverController& c) -> int32_t { return Expr; }); \
  }

#define QV_ANY_PROTOCOL_EXPORT_OF_COPY(Name, Params, Block, From, Expr)                                            \
  QUORVANEX_API(int32_t) Name Params {                                                                             \
    const Block copy(From);                                                                                        \
    return ::qv::deviceapi::WithController(handle, int32_t{::qv::kBadParameter},                                   \
                                           [&](::qv::deviceapi::DriverController& c) -> int32_t { return Expr; }); \
  }
