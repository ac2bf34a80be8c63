// The factory export and the operation names of the interface.
#include <new>

#include "old_protocol.h"

namespace qv {

#define QV_OLD_NAME(name, result, params, failure) #name,
const char* const kOldProtocolOperationNames[kOldProtocolOperationCount] = {QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_NAME)};
#undef QV_OLD_NAME

}  // namespace qv

QV_API(void) CreateIOldQVProtocol(qv::IOldQVProtocol** out) {
  if (out == nullptr) return;
  *out = nullptr;
  try {
    *out = new qv::OldQVProtocol();
  } catch (...) {
    *out = nullptr;  // no object: the caller sees none
  }
}
