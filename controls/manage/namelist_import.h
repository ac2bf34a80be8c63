// The name-list manager's workbook lines: a workbook's rows as the tab-led lines the text import
// takes.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

#include "manage/namelist_db.h"

namespace qv::controls {

class XlsSheet;
struct MappingRow;

// Where a confirmed mapping row puts a file column: its number from 1 and the download-list field.
struct ImportTarget {
  int number;
  NameListField field;
};
// The targets of the mapping rows that name a column, in their order.
std::vector<ImportTarget> ImportTargets(const std::vector<MappingRow>& mapping);

// One import line as a download-list row: the list type (when given) and, for every target whose
// column number the line's fields reach, that field (a number for an integer column). nullopt,
// with the field in `refused`, when a field meant for an integer column is no 32-bit integer.
std::optional<NameListEntry> ImportEntry(const QString& line, const std::vector<ImportTarget>& targets,
                                         std::optional<int32_t> list_type, QString* refused);

// A cell's value as its text in a line: whole numbers without a fraction ("1001"), other numbers
// in the shortest form that reads back (0.5 -> "0.5"), dates "yyyy-MM-dd", date-times
// "yyyy-MM-dd hh:mm:ss" (a date-time at midnight as its date), texts as they are, "" for empty.
QString WorkbookValueText(const QVariant& value);

// The sheet's lines: for rows 1, 2, ... while the row's first cell is not empty, the row's cells
// from column 1 up to the first empty one, each preceded by a tab.
QStringList WorkbookLines(const XlsSheet& sheet);

}  // namespace qv::controls
