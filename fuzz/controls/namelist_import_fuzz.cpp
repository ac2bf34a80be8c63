// Import lines come from files the user picks: whatever the line, mapping every column to each
// of its fields gives a row or a refused field of the line; a row's texts are the line's fields,
// and the export template writes it back as one line with a tab after every column.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "manage/namelist_import.h"
#include "manage/namelist_import_dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::controls;
  const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList fields = ImportLineFields(line);
  std::vector<MappingRow> mapping = DefaultMapping(line);
  if (static_cast<qsizetype>(mapping.size()) != fields.size()) __builtin_trap();
  // Every import column on its own file column (past the line's end for the later ones).
  mapping.clear();
  QStringList columns;
  for (size_t k = 0; k < ImportColumns().size(); ++k) {
    mapping.push_back({QStringLiteral("列%1").arg(k + 1), QString::fromLatin1(ImportColumns()[k].column)});
    columns << QString::fromLatin1(ImportColumns()[k].column);
  }
  QString refused;
  const auto entry = ImportEntry(line, ImportTargets(mapping), kListWhite, &refused);
  if (!entry) {
    if (!fields.contains(refused)) __builtin_trap();
    return 0;
  }
  for (size_t k = 0; k < ImportColumns().size() && static_cast<qsizetype>(k) < fields.size(); ++k) {
    const auto field = FieldOfColumn(QString::fromLatin1(ImportColumns()[k].column));
    if (!field || entry->Text(*field).isEmpty() != fields[static_cast<qsizetype>(k)].isEmpty()) __builtin_trap();
  }
  const QString out = ExpandExportTemplate(ExportTemplate(columns), *entry);
  if (out.count(QLatin1Char('\t')) < columns.size()) __builtin_trap();
  return 0;
}
