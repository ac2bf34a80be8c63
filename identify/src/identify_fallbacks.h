// The one place that answers the operations this library does not implement yet: each PENDING
// operation of the list returns its failure value without I/O. They are final, so an
// implementation has to flip its entry to BUILT (and so comes behind the boundary guard).
#pragma once
#include "identify/iqvidentify.h"

namespace qv {

class IdentifyFallbacks : public IQVIdentify {
 public:
#define QV_IDENTIFY_BUILT_STAYS_ABSTRACT(name, result, params, args, failure)
#define QV_IDENTIFY_PENDING_FALLBACK(name, result, params, failure) \
  result QV_STDCALL name params final { return failure; }
  QV_IDENTIFY_OPERATIONS(QV_IDENTIFY_BUILT_STAYS_ABSTRACT, QV_IDENTIFY_PENDING_FALLBACK)
#undef QV_IDENTIFY_BUILT_STAYS_ABSTRACT
#undef QV_IDENTIFY_PENDING_FALLBACK

 protected:
  ~IdentifyFallbacks() = default;
};

}  // namespace qv
