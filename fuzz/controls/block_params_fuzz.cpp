// Block parameter arrays come from the device server: whatever their bytes, the decoder either
// refuses them or gives exactly the items the bytes hold, and those encode back to the same bytes.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "setup/page_card.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray block(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto params = qv::controls::BlockParams::Decode(block);
  if (!params || block.isEmpty()) return 0;
  if (12 + 24 * static_cast<qsizetype>(params->items.size()) != block.size()) __builtin_trap();
  if (params->Encode() != block) __builtin_trap();
  return 0;
}
