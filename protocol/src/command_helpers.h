// The two shapes most device settings take: a command whose result is all that matters, and a
// read whose answer is one data byte.
#pragma once
#include <cstddef>
#include <cstdint>

#include "qvprotocol.h"

namespace qv::protocol {

// Runs the command; its result (the exchange's, the frame check's or the reply rule's).
inline int32_t RunCommand(QVProtocol& p, const Command& command, const Request& request) {
  return QVProtocol::Guarded(command, [&]() -> int32_t {
    Reply r;
    return p.Run(command, request, r);
  });
}

// Runs a read and hands out data byte `at` (0 when the reply is shorter); *out is cleared
// first. 12 without traffic when `out` is missing.
inline int32_t ReadDataByte(QVProtocol& p, const Command& command, const Request& request, size_t at,
                            int32_t* out) {
  return QVProtocol::Guarded(command, [&]() -> int32_t {
    if (out == nullptr) return kBadParameter;
    *out = 0;
    Reply r;
    if (int32_t rc = p.Run(command, request, r)) return rc;
    *out = r.data().U8(at);
    return kOk;
  });
}

}  // namespace qv::protocol
