// Pair lists ("[key]=[value],...") come from hosts and files: the lookup must keep its value
// inside the 1,024-byte buffer, NUL-terminated, whatever the list holds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "deviceapi/list_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t key_size = data[0] % 16;
  if (size - 1 < key_size) return 0;
  const std::string_view key(reinterpret_cast<const char*>(data) + 1, key_size);
  const std::string_view list(reinterpret_cast<const char*>(data) + 1 + key_size, size - 1 - key_size);
  std::array<char, qv::deviceapi::kLineValueSize> out;
  (void)qv::deviceapi::ParseLineValue(list, key, out);
  if (out.back() != '\0') __builtin_trap();
  (void)qv::deviceapi::TextToLines(list);
  return 0;
}
