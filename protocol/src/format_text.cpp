/*
 * Reads and writes a format text under the command the caller passes in; both functions check
 * their pointers before the exchange and judge the reply in the lambda given to Run.
 */
#include "format_text.h"

#include <cstring>

namespace qv::protocol {

int32_t ReadFormatText(QVProtocol& driver, const Command& command, int32_t* record_length, char* format) {
  return QVProtocol::Guarded(command, [&]() -> int32_t {
    if (record_length == nullptr || format == nullptr) return kBadParameter;
    // Cleared before the exchange: if the lambda never runs, format is empty while *record_length
    // keeps the caller's value.
    std::memset(format, 0, kCallerBuffer);
    return driver.Run(command, Request{}, [&](ReplyView d) {
      *record_length = d.U8(0);
      d.CopyOut(1, d.size(), format, kCallerBuffer);
      return kOk;
    });
  });
}

int32_t SetFormatText(QVProtocol& driver, const Command& command, const char* format) {
  return QVProtocol::Guarded(command, [&]() -> int32_t {
    if (format == nullptr) return kBadParameter;
    Request q;
    q.TextZ(format);
    return driver.Run(command, q, [&](ReplyView d) {
      return ReplyIncludesRequest(q.view(), d) ? kOk : kFunctionFailed;
    });
  });
}

}  // namespace qv::protocol
