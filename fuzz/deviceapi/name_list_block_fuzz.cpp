// A name-list read hands over a format text, an entry length, a data length, a count and reply
// bytes, all from the device: unpacking must stay inside the reply and the 16-entry block, and
// the entries it gives must pack again by the same format without leaving the 1,024-byte block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "name_list_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::deviceapi;
  if (size < 6) return 0;
  const size_t format_length = std::min<size_t>(data[0], size - 6);
  const std::string format(reinterpret_cast<const char*>(data + 1), format_length);
  const uint8_t* rest = data + 1 + format_length;
  const int32_t entry_length = rest[0];
  const int32_t data_length = rest[1] << 8 | rest[2];
  const int32_t count = static_cast<int8_t>(rest[3]);
  const int32_t models[] = {0, qv::kModelK21, qv::kModelK95, qv::kModelK63};
  const int32_t model_code = models[rest[4] % 4];
  uint8_t reply[kNameListBlockBytes] = {};
  const size_t reply_bytes = std::min(size - 6 - format_length, sizeof reply);
  std::memcpy(reply, rest + 5, reply_bytes);

  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  int32_t unpacked = -1;
  UnpackNameListBlock(format, entry_length, data_length, count, reply, model_code, 1, block, unpacked);
  if (unpacked < 0 || unpacked > QV_NAME_LIST_ENTRIES_PER_BLOCK) __builtin_trap();
  if (unpacked > 0 && static_cast<size_t>(unpacked) * static_cast<size_t>(entry_length) > sizeof reply)
    __builtin_trap();

  uint8_t packed[kNameListBlockBytes];
  int32_t length = -1;
  const std::string ordered = OrderNameListFormat(model_code, FormatTextOf(format.c_str(), format.size()));
  if (PackNameListBlock(block, unpacked, ordered, std::max(entry_length, 1), model_code, packed, length) == 0 &&
      static_cast<size_t>(length) > sizeof packed)
    __builtin_trap();
  return 0;
}
