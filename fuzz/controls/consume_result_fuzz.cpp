// The card-result and format texts a consumption terminal hands over: whatever the text, there
// are 22 result slots of at most 50 GBK bytes, joined again with 22 CRs, and at most 1023 codes,
// which written as text read back the same.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "controls/forms.h"
#include "setup/page_consume_formats.h"
#include "setup/page_consume_result.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::controls;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList slots_read = CardResultSlotsOf(text);
  if (slots_read.size() != kCardResultSlots) __builtin_trap();
  for (const QString& s : slots_read)
    if (GbkPrefixOf(s, kCardResultSlotBytes) != s) __builtin_trap();
  if (CardResultTextOf(slots_read).count(QLatin1Char('\r')) < kCardResultSlots) __builtin_trap();
  const std::vector<int> codes = FormatTextCodes(text);
  if (codes.size() > static_cast<size_t>(kMaxFormatCodes)) __builtin_trap();
  if (FormatTextCodes(FormatCodesText(codes)) != codes) __builtin_trap();
  return 0;
}
