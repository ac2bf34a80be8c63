// The current-protocol driver interface of QVDriver03 and its factory export.
//
// Every operation talks to the device behind the bound transport in 0xAE frames (or only sets
// local state: SetClockID, SetCommClass) and returns a result code: 0 success, 1 no frame or a
// bad CRC in the reply, 8 unexpected failure, 9 the reply's content failed the command's check,
// 11 not available in this build, 12 a rejected argument, 14 a wrong sequence number, 1000 + s a
// device status s, anything else the transport's own result passed through unchanged.
// Calls on one object must not overlap.
#pragma once
#include <cstdint>

#include "common/abi.h"
#include "common/com_base.h"
#include "common/icommclass.h"
#include "protocol/display_card_records.h"
#include "protocol/access_records.h"
#include "protocol/qvprotocol_operations.h"
#include "protocol/realtime_records.h"

namespace qv {

struct IQVProtocol : IQVUnknown {
#define QV_DECLARE_BUILT(name, params) virtual int32_t QV_STDCALL name params = 0;
#define QV_DECLARE_ALIAS(name, params, target, args) QV_DECLARE_BUILT(name, params)
  QV_IQVPROTOCOL_OPERATIONS(QV_DECLARE_BUILT, QV_DECLARE_ALIAS)
#undef QV_DECLARE_BUILT
#undef QV_DECLARE_ALIAS

 protected:
  ~IQVProtocol() = default;
};

// The operation names in vtable order (after QueryInterface, AddRef, Release).
inline constexpr const char* kIQVProtocolOperations[] = {
#define QV_NAME_BUILT(name, params) #name,
#define QV_NAME_ALIAS(name, params, target, args) #name,
    QV_IQVPROTOCOL_OPERATIONS(QV_NAME_BUILT, QV_NAME_ALIAS)
#undef QV_NAME_BUILT
#undef QV_NAME_ALIAS
};
static_assert(sizeof(kIQVProtocolOperations) / sizeof(kIQVProtocolOperations[0]) == QV_IQVPROTOCOL_OPERATION_COUNT,
              "IQVProtocol has a fixed number of operations");

}  // namespace qv

// Export of QVDriver03: a new driver object with a transport object of its own (not opened),
// holding one reference for the caller (*out is NULL when it could not be made).
QV_API(void) CreateIQVProtocol(qv::IQVProtocol** out);
