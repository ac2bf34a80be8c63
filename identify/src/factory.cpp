// The factory export of QVDriver01.
#include "identify.h"

QV_API(void) CreateIQVIdentify(qv::IQVIdentify** out) {
  if (out == nullptr) return;
  *out = nullptr;
  qv::Guarded([&] { *out = new qv::GuardedQVIdentify(); });  // on a failure the caller sees no object
}
