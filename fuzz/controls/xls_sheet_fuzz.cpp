// Workbooks come from users' files: whatever their bytes, opening one either refuses it with a
// reason or gives a sheet whose every cell can be read, shown and asked for by value.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "manage/import_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The workbook reader opens a path: the input goes through one scratch file.
  static QTemporaryDir dir;
  static const QString path = dir.filePath(QStringLiteral("input.xls"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
      __builtin_trap();
  }
  QString error;
  const std::optional<qv::controls::XlsSheet> sheet = qv::controls::XlsSheet::Open(path, &error);
  if (!sheet) {
    if (error.isEmpty()) __builtin_trap();
    return 0;
  }
  if (sheet->RowCount() < 0 || sheet->ColumnCount() < 0) __builtin_trap();
  // The import walks the first columns of every row, and one past the sheet's edges.
  for (int row = 0; row <= sheet->RowCount() + 1; ++row) {
    for (int column = 0; column <= 8; ++column) {
      const QVariant value = sheet->Value(row, column);
      const QString shown = sheet->DisplayText(row, column);
      if (!value.isValid() && !shown.isEmpty()) __builtin_trap();
    }
  }
  return 0;
}
