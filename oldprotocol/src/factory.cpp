// The factory export and the operation names of the interface.
#include <new>

#include "old_protocol.h"

namespace qv {

#define QV_OLD_BUILT_NAME(name, result, params, args, failure) #name,
const char* const kOldProtocolOperationNames[kOldProtocolOperationCount] = {
    QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_BUILT_NAME)};
#undef QV_OLD_BUILT_NAME

}  // namespace qv

QV_API(void) CreateIOldQVProtocol(qv::IOldQVProtocol** out) {
  if (out == nullptr) return;
  *out = nullptr;
  qv::Guarded([&] { *out = new qv::GuardedOldQVProtocol(); });  // on a failure the caller sees no object
}
