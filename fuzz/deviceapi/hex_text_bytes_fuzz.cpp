// Hex texts of the device API come from hosts and files: the reader must stay inside the text
// and the output, whatever they hold.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/ostring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t capacity = data[0] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<uint8_t> out(capacity);
  size_t count = 0;
  const bool ok = qv::OString::HexTextToBytes(text, out, count);
  if (count > capacity || (!ok && count != 0)) __builtin_trap();
  return 0;
}
