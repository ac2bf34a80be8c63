#include "format_text.h"

#include <cstring>

namespace qv::protocol {

int32_t ReadFormatText(QVProtocol& driver, const Command& command, int32_t* record_length, char* format) {
  return QVProtocol::Guarded(command, [&] {
    if (record_length == nullptr || format == nullptr) return int32_t{kBadParameter};
    std::memset(format, 0, kCallerBuffer);
    Reply r;
    if (int32_t rc = driver.Run(command, Request{}, r)) return rc;
    const ReplyView d = r.data();
    *record_length = d.U8(0);
    d.CopyOut(1, d.size(), format, kCallerBuffer);
    return int32_t{kOk};
  });
}

bool ReplyIncludesRequest(ByteView sent, const ReplyView& reply) {
  const size_t n = reply.size();
  if (n < 2) return false;
  const ByteView among = reply.Bytes(1, n - 1);
  for (size_t i = 1; i < n; ++i) {
    const uint8_t wanted = ByteAt(sent, i);
    if (std::memchr(among.data(), wanted, among.size()) == nullptr) return false;
  }
  return true;
}

int32_t SetFormatText(QVProtocol& driver, const Command& command, const char* format) {
  return QVProtocol::Guarded(command, [&] {
    if (format == nullptr) return int32_t{kBadParameter};
    Request q;
    q.TextZ(format);
    Reply r;
    if (int32_t rc = driver.Run(command, q, r)) return rc;
    return ReplyIncludesRequest(q.view(), r.data()) ? int32_t{kOk} : int32_t{kFunctionFailed};
  });
}

int32_t RecordsHeld(uint8_t announced, uint8_t record_length, size_t copied) {
  if (record_length == 0) return announced;
  const size_t fit = copied / record_length;
  return static_cast<int32_t>(announced < fit ? announced : fit);
}

}  // namespace qv::protocol
