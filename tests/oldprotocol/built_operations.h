// Whether an operation of the interface list is built in this library: a test of an operation
// that rests on another family's operation skips, saying which one, while that one is still
// PENDING (it answers its failure value without I/O).
#pragma once
#include <string_view>

#include "oldprotocol/iold_qv_protocol.h"

namespace qv::testing {

constexpr bool OldOperationBuilt(std::string_view name) {
#define QV_OLD_BUILT_NAME(op, result, params, args, failure) \
  if (name == #op) return true;
#define QV_OLD_PENDING_NAME(op, result, params, failure)
  QV_OLD_PROTOCOL_OPERATIONS(QV_OLD_BUILT_NAME, QV_OLD_PENDING_NAME)
#undef QV_OLD_BUILT_NAME
#undef QV_OLD_PENDING_NAME
  return false;
}

}  // namespace qv::testing

// Skips the test while any of the named operations is PENDING.
#define QV_SKIP_UNLESS_BUILT(...)                                                        \
  for (std::string_view qv_needed : {__VA_ARGS__})                                       \
    if (!::qv::testing::OldOperationBuilt(qv_needed)) GTEST_SKIP() << qv_needed << " is not built yet"
