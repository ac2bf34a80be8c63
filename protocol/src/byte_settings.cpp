/*
 * Turns a table row into a Command and runs it inside Guarded, so the row's preset covers
 * unexpected failures. The reply rule settles whether empty data is acceptable before the lambda
 * unpacks or compares it.
 */
#include "byte_settings.h"

#include "qvprotocol.h"

namespace qv::protocol {

int32_t ReadByteSetting(QVProtocol& driver, const ByteSetting& setting, int32_t* value) {
  const Command read{.code = setting.read_code,
                     .preset = setting.preset,
                     .reply = setting.empty_read_ok ? kAnyReply : kDataReply};
  return QVProtocol::Guarded(read, [&] {
    if (value == nullptr) return int32_t{kBadParameter};
    *value = 0;
    return driver.Run(read, Request{}, [&](ReplyView d) -> int32_t {
      *value = d.U8(0);
      return int32_t{kOk};
    });
  });
}

int32_t WriteByteSetting(QVProtocol& driver, const ByteSetting& setting, int32_t value) {
  using Check = ByteSetting::WriteCheck;
  const Command write{.code = setting.write_code(),
                      .preset = setting.preset,
                      .reply = setting.write_check == Check::kEchoWhenGiven ? kAnyReply : kDataReply};
  return QVProtocol::Guarded(write, [&] {
    // With out_of_range left at kOk this test is skipped, so 0x1FF goes out as 0xFF.
    if (setting.out_of_range != kOk && (value < 0 || value > 0xFF)) return setting.out_of_range;
    const uint8_t sent = static_cast<uint8_t>(value);
    return driver.Run(write, Request{}.U8(sent), [&](ReplyView d) -> int32_t {
      // Empty data must bypass the comparison: U8(0) would read 0 and reject a nonzero value.
      if (setting.write_check != Check::kAnyData && !d.empty() && d.U8(0) != sent) return int32_t{kFunctionFailed};
      return int32_t{kOk};
    });
  });
}

}  // namespace qv::protocol
