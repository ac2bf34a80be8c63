// Identity commands of group 0x00.
#include <cstring>

#include "common/public_func.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr size_t kTextBuffer = 1024;  // the out buffers of the identity operations

constexpr Command kReadSerialNo{.code = 0x0001, .timeout_ms = timeout::kQuickRead};

}  // namespace

// Out: the two id bytes as received, and the 8 serial-number bytes as 16 upper-case hex digits
// (both buffers 1024 bytes, cleared first; a missing buffer is skipped). No length check:
// missing bytes read as 0.
int32_t QVProtocol::ReadClockSerialNo(uint8_t* id_bytes, char* serial_text) {
  return Guarded(kReadSerialNo, [&]() -> int32_t {
    if (id_bytes) std::memset(id_bytes, 0, kTextBuffer);
    if (serial_text) std::memset(serial_text, 0, kTextBuffer);
    Reply r;
    if (int32_t rc = Run(kReadSerialNo, Request{}, r)) return rc;
    const ReplyView d = r.data();
    if (id_bytes) {
      id_bytes[0] = d.U8(0);
      id_bytes[1] = d.U8(1);
    }
    if (serial_text) {
      uint8_t serial[8];
      for (size_t i = 0; i < 8; ++i) serial[i] = d.U8(2 + i);
      PublicFunc::BinToHex(serial, std::span<char>(serial_text, 16));
    }
    return kOk;
  });
}

}  // namespace qv::protocol
