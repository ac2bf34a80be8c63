// The one place that answers the operations this library does not implement yet: each returns
// its failure value from the operation list, without device I/O.
#pragma once
#include "oldprotocol/iold_qv_protocol.h"

namespace qv {

class OldProtocolFallbacks : public IOldQVProtocol {
 public:
#define QV_OLD_FALLBACK(name, result, params, failure) \
  result QV_STDCALL name params override { return failure; }
  QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_FALLBACK)
#undef QV_OLD_FALLBACK

 protected:
  ~OldProtocolFallbacks() = default;
};

}  // namespace qv
