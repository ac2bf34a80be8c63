// Display template bytes come from devices: decoding must stay inside them, always give eight
// lines, and its text must encode again without passing the device buffer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "deviceapi/display_template.h"

using qv::deviceapi::TDisplayToText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = TDisplayToText::CodesToText(qv::ByteView(data, size));
  size_t breaks = 0;
  for (char c : text) breaks += c == '\n';
  if (breaks != 8) __builtin_trap();
  std::array<uint8_t, TDisplayToText::kDeviceBufferSize> out;
  int32_t length = -1;
  const bool ok = TDisplayToText::TextToCodes(text, out, length);
  if (length < 0 || length > static_cast<int32_t>(out.size()) || (!ok && length != 0)) __builtin_trap();
  return 0;
}
