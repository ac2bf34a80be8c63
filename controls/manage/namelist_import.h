// The name-list manager's workbook lines: a workbook's rows as the tab-led lines the text import
// takes.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv::controls {

class XlsSheet;

// A cell's value as its text in a line: whole numbers without a fraction ("1001"), other numbers
// in the shortest form that reads back (0.5 -> "0.5"), dates "yyyy-MM-dd", date-times
// "yyyy-MM-dd hh:mm:ss" (a date-time at midnight as its date), texts as they are, "" for empty.
QString WorkbookValueText(const QVariant& value);

// The sheet's lines: for rows 1, 2, ... while the row's first cell is not empty, the row's cells
// from column 1 up to the first empty one, each preceded by a tab.
QStringList WorkbookLines(const XlsSheet& sheet);

}  // namespace qv::controls
