// The bytes of a text file the managers import: either refused with a reason naming a line, or
// lines holding no line break, NUL or replacement character, no more than the file has line ends
// plus one.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "manage/import_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString reason;
  const auto lines = qv::controls::GbkTextLines(bytes, &reason);
  if (!lines) {
    if (!reason.startsWith(QStringLiteral("第")) || !reason.contains(QStringLiteral("行"))) __builtin_trap();
    return 0;
  }
  if (lines->size() > bytes.count('\r') + bytes.count('\n') + 1) __builtin_trap();
  for (const QString& line : *lines)
    if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')) || line.contains(QChar(u'\0')) ||
        line.contains(QChar(0xFFFD)))
      __builtin_trap();
  return 0;
}
