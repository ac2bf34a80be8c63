// The texts the device controller's adapters turn into device bytes come from hosts: dotted
// addresses, MAC and key texts, format hex texts and type texts. Each reader must stay inside
// the text and give bytes only for texts of the exact form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "adapter_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::deviceapi;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto ip = ParseDottedAddress(text); ip && (text.size() < 7 || text.size() > 15)) __builtin_trap();
  if (const auto mac = ParseMacText(text); mac && text.size() < 11) __builtin_trap();
  if (const auto key = HexPairs(text, 6); key && key->size() != 6) __builtin_trap();
  if (const auto bytes = FormatHexTextToBytes(text); bytes && bytes->size() != (text.size() + 2) / 3) __builtin_trap();
  (void)DeviceTypeSuffixIndex(text);
  if (size >= 2) {
    const int32_t type = DeviceTypeNumber(data[0], data[1]);
    if (type < 0 || type > 99915) __builtin_trap();
  }
  return 0;
}
