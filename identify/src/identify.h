// QVIdentify: the link and identification object. It owns one transport object (the link the
// host opens through it) and one object of each protocol driver bound to that transport, which
// identify, call and release the devices on the link.
#pragma once
#include <cstdint>

#include "common/guard.h"
#include "identify_fallbacks.h"

namespace qv {

// The bodies of the BUILT operations. Objects are made as GuardedQVIdentify only, which puts
// every one of them behind the boundary guard.
class QVIdentify : public ComObject<QVIdentify, IdentifyFallbacks, kIID_IQVIdentify> {
 public:
  QVIdentify() = default;
  ~QVIdentify() override = default;

  int32_t QV_STDCALL Reserved14() override { return 0; }
};

// The object the library hands out. Each BUILT operation of the list runs its body behind the
// boundary guard, so an exception inside it gives the operation's failure value from the list.
class GuardedQVIdentify final : public QVIdentify {
 public:
  GuardedQVIdentify() = default;

#define QV_IDENTIFY_GUARD_BUILT(name, result, params, args, failure)                 \
  result QV_STDCALL name params override {                                           \
    return GuardedWith<result>([]() -> result { return failure; },                    \
                               [&]() -> result { return QVIdentify::name args; });   \
  }
#define QV_IDENTIFY_PENDING_ANSWERS_ALONE(name, result, params, failure)
  QV_IDENTIFY_OPERATIONS(QV_IDENTIFY_GUARD_BUILT, QV_IDENTIFY_PENDING_ANSWERS_ALONE)
#undef QV_IDENTIFY_GUARD_BUILT
#undef QV_IDENTIFY_PENDING_ANSWERS_ALONE
};

}  // namespace qv
