// Format texts come from the device server: whatever the text, the bytes read from it are at
// most 1024, and bytes written as text read back the same.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "setup/page_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto bytes = qv::controls::FormatBytes(text);
  if (!bytes) return 0;
  if (bytes->size() > qv::controls::kMaxFormatBytes) __builtin_trap();
  if (qv::controls::FormatBytes(qv::controls::FormatText(*bytes)) != bytes) __builtin_trap();
  return 0;
}
