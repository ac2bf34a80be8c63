// The ring and backlight blocks and the group text come from the device, the group memo and the
// period texts from the user: whatever the bytes, decoding stays inside the block and within the
// blocks' entry counts, what was decoded encodes back to the same entries, and the group runs
// read back as the groups they were made of.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "setup/clock_blocks.h"

using namespace qv::controls;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int32_t count = 0;
  std::memcpy(&count, data, sizeof count);
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 4, static_cast<qsizetype>(size - 4));

  const auto rings = DecodeRingBlock(bytes, count);
  if (rings.size() > static_cast<size_t>(kRingEntries)) __builtin_trap();
  if (DecodeRingBlock(*EncodeRingBlock(rings), static_cast<int32_t>(rings.size())) != rings) __builtin_trap();
  const auto lights = DecodeLightBlock(bytes, count);
  if (lights.size() > static_cast<size_t>(kLightEntries)) __builtin_trap();
  if (DecodeLightBlock(*EncodeLightBlock(lights), static_cast<int32_t>(lights.size())) != lights) __builtin_trap();

  const QString text = QString::fromUtf8(bytes);
  const std::optional<QString> groups = GroupTextOfRuns(GroupRunsOfText(text));
  if (!groups || groups->size() != kDeviceGroups) __builtin_trap();
  for (int n = 0; n < kDeviceGroups; ++n)
    if (((*groups)[n] == QLatin1Char('1')) != (n < text.size() && text[n] == QLatin1Char('1'))) __builtin_trap();
  if (const auto memo = GroupTextOfRuns(text); memo && memo->size() != kDeviceGroups) __builtin_trap();

  const qsizetype half = text.size() / 2;
  if (const auto words = SlotsOfPeriods({{text.left(half), text.mid(half)}}))
    for (const TimePeriod& p : PeriodsOfSlots(*words))
      if (p.start.size() != 5 || p.end.size() != 5) __builtin_trap();
  return 0;
}
