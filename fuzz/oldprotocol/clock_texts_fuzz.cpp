// A clock's time reply and the texts a terminal is sent: whatever the reply, a time read from
// it prints as a time text that reads back as the same time; whatever the notification text, its
// lines are whole, non-empty and at most one display field wide, and a display field is always
// 16 bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "oldprotocol/clock_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::old;
  if (size < 1) return 0;
  const bool flag = data[0] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  if (const auto time = ParseClockTime(text)) {
    const auto printed = ClockTimeText(*time, flag);
    if (!printed) __builtin_trap();
    const auto again = ParseClockTime(std::string_view(*printed).substr(0, 14));
    if (!again || ClockTimeText(*again, flag) != printed) __builtin_trap();
  }

  for (const std::string& line : NotificationLines(text, flag)) {
    if (line.empty() || line.size() > kDisplayFieldSize) __builtin_trap();
    if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  }
  if (DisplayFieldHex(text).size() != 2 * kDisplayFieldSize) __builtin_trap();
  const size_t width = data[0] >> 1;
  if (WholeCharacters(text, width) > std::min(width, text.size())) __builtin_trap();
  volatile size_t wrapped = WrapText(text, width == 0 ? 1 : width).size();
  (void)wrapped;
  return 0;
}
