// The device's own display texts converted between simplified and traditional characters: each
// text is read, converted in place and written back. A text whose read failed is not written, so
// a device never gets an empty text in place of the one it had.
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "common/result_codes.h"
#include "driver_controller.h"
#include "gbbig5/gbk2big5.h"

namespace qv::deviceapi {
namespace {

constexpr int32_t kToTraditional = 1;
constexpr int32_t kFirstDisplayPage = 1;
constexpr int32_t kLastDisplayPage = 3;

using TextBuffer = std::array<char, kTextBufferSize>;
static_assert(kTextBufferSize == kCodePageTextSize);

void Convert(int32_t from, int32_t to, TextBuffer& text) {
  const std::string_view source(text.data(), strnlen(text.data(), text.size()));
  TransformCodePageText(from, to, source, std::span<char, kCodePageTextSize>(text));
}

}  // namespace

int32_t DriverController::ChangeDeviceLanguageTexts(int32_t direction) {
  const int32_t from = direction == kToTraditional ? kGbkSimplified : kGbkTraditional;
  const int32_t to = direction == kToTraditional ? kGbkTraditional : kGbkSimplified;

  TextBuffer text{};
  int32_t enable = 0;
  int32_t option = 0;
  if (ReadSchedulingDisplayString(&enable, &option, text.data()) == kOk) {
    Convert(from, to, text);
    SetSchedulingDisplayString(enable, option, text.data());
  }

  text.fill(0);
  int32_t kind = 0;
  if (ReadClockInResult(&kind, text.data()) == kOk) {
    Convert(from, to, text);
    SetClockInResult(text.data());
  }

  int32_t result = kOk;
  for (int32_t page = kFirstDisplayPage; page <= kLastDisplayPage; ++page) {
    text.fill(0);
    result = ReadDisplaySetupEx(page, text.data());
    if (result != kOk) continue;
    Convert(from, to, text);
    result = SetDisplaySetupEx(page, text.data());
  }
  return result;
}

}  // namespace qv::deviceapi
