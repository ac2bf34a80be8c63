// U-disk files come from a stick a device wrote: the reader must stay inside the file whatever
// its header announces (block lengths, entry length and count, format widths), and write text
// only for a file it accepted.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "udisk_file.h"

namespace {
std::chrono::system_clock::time_point FixedNow() { return std::chrono::system_clock::time_point{}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::deviceapi::udisk;
  // A copy of exactly the input's length, so a read past it is seen.
  std::vector<uint8_t> file(data, data + size);
  std::string text;
  TFileHead head;
  FileToText(file, text, head, FixedNow);

  // The same bytes with an accepted signature and a matching checksum, so the layout checks and
  // the entry decoders are reached rather than stopped at the first two tests.
  if (file.size() < 8) return 0;
  static constexpr uint8_t kSignatures[4][4] = {
      {0x51, 0x56, 0x01, 0x00}, {0x51, 0x56, 0x02, 0x00}, {0x51, 0x56, 0x11, 0x00}, {0x51, 0x56, 0x12, 0x00}};
  const uint8_t* signature = kSignatures[file[3] & 3];
  for (size_t i = 0; i < 4; ++i) file[i] = signature[i];
  const uint16_t sum = FileChecksum(file);
  file[4] = static_cast<uint8_t>(sum >> 8);
  file[5] = static_cast<uint8_t>(sum);
  const int32_t result = FileToText(file, text, head, FixedNow);
  if (result == kBadSignature || result == 1) __builtin_trap();
  if (result != 0 && !text.empty()) __builtin_trap();
  return 0;
}
