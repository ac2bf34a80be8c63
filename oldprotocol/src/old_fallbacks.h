// The one place that answers the operations this library does not implement yet: each PENDING
// operation of the list returns its failure value without device I/O. They are final, so an
// implementation has to flip its entry to BUILT (and so comes behind the boundary guard).
#pragma once
#include "oldprotocol/iold_qv_protocol.h"

namespace qv {

class OldProtocolFallbacks : public IOldQVProtocol {
 public:
#define QV_OLD_BUILT_STAYS_ABSTRACT(name, result, params, args, failure)
#define QV_OLD_PENDING_FALLBACK(name, result, params, failure) \
  result QV_STDCALL name params final { return failure; }
  QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_BUILT_STAYS_ABSTRACT, QV_OLD_PENDING_FALLBACK)
#undef QV_OLD_BUILT_STAYS_ABSTRACT
#undef QV_OLD_PENDING_FALLBACK

 protected:
  ~OldProtocolFallbacks() = default;
};

}  // namespace qv
