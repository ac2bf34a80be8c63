// Linkage texts come from the device server: whatever the text and the door count, the doors
// read are exactly the count asked for, and doors written as text read back the same.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "manage/adv_door.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the door count, -1 to 10, so counts out of range are tried too.
  const int count = data[0] % 12 - 1;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const auto doors = qv::controls::adv_door::LinkageDoorsOf(text, count);
  if (!doors) return 0;
  if (static_cast<int>(doors->size()) != count) __builtin_trap();
  if (qv::controls::adv_door::LinkageDoorsOf(qv::controls::adv_door::LinkageText(*doors), count) != doors)
    __builtin_trap();
  return 0;
}
