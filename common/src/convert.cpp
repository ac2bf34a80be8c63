/*
 * Converts integers to and from big-endian bytes, checking sizes before any write.
 */
#include "common/convert.h"

namespace qv {

bool Convert::BytesToIntBE(uint32_t& dest, ByteView src) {
  if (src.size() < 4) return false;
  dest = BE32At(src, 0);
  return true;
}

bool Convert::IntToBytesBE(MutableByteView out, size_t n, uint64_t value) {
  if (n < 1 || n > 8 || out.size() < n) return false;
  // With n = 2 the shifts are 8, then 0.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
  return true;
}

}  // namespace qv
