// Record formats and raw records both come from devices (a record-format reply, a U-disk file,
// an upload): both decoders must stay inside the raw record whatever the format describes,
// and the name-list key built from a device's format must stay inside its field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "card_number_codec.h"
#include "deviceapi/record_decoder.h"

namespace {
std::chrono::system_clock::time_point FixedNow() { return std::chrono::system_clock::time_point{}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::deviceapi;
  if (size < 1) return 0;
  const size_t format_size = data[0];
  if (size - 1 < format_size) return 0;
  // Copies of exactly their length, so a read past either is seen.
  const std::vector<uint8_t> format(data + 1, data + 1 + format_size);
  const std::vector<uint8_t> raw(data + 1 + format_size, data + size);
  for (const RecordDecoder d : {RecordDecoder::kDeviceApi, RecordDecoder::kUpload}) {
    TDeviceRecord record;
    DecodeRecordByFormat(d, format, raw, record, 1, FixedNow);
    if (record.ClockId != 1) __builtin_trap();
    // The layout read once decodes the same record.
    TDeviceRecord by_layout;
    DecodeRecordByLayout(RecordLayout(d, format), raw, by_layout, 1, FixedNow);
    if (std::memcmp(&record, &by_layout, sizeof record) != 0) __builtin_trap();
  }
  qv::Bytes key;
  const std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
  if (NameListKey(format, text, key) == 0 && key.size() > 16) __builtin_trap();
  return 0;
}
