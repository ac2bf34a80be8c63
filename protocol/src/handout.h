// Blocks the driver allocates and hands to its caller, who owns them from then on and frees
// them with free() (the device API passes some of them on to host programs).
#pragma once
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/bytes.h"

namespace qv::protocol {

// A copy of `bytes` followed by `zeros` zero bytes (so a block read as text ends); never a
// zero-size allocation. nullptr when memory runs out.
inline uint8_t* HandOutBytes(ByteView bytes, size_t zeros = 0) {
  const size_t size = bytes.size() + zeros;
  auto* block = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
  if (block != nullptr && !bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

// A copy of `bytes` into *block, or no block (nullptr) when there are none. False when memory
// runs out.
[[nodiscard]] inline bool HandOutIfAny(ByteView bytes, uint8_t** block) {
  *block = bytes.empty() ? nullptr : HandOutBytes(bytes);
  return bytes.empty() || *block != nullptr;
}

// A NUL-terminated copy of the text.
inline char* HandOutText(std::string_view text) {
  return reinterpret_cast<char*>(HandOutBytes(AsBytes(text), 1));
}

}  // namespace qv::protocol
