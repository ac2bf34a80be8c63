// Comma texts, the list form the device server hands several settings in: items separated by
// commas or blanks; an item in double quotes may hold both ("" is one quote). Blanks after a
// comma are skipped, so a comma at the very end adds no item, and every field a writer ends with
// a comma comes back, an empty one too ("a,,b," gives "a", "", "b"). The text ends at a NUL.
#pragma once
#include <QString>
#include <QStringList>

namespace qv::controls {

QStringList SplitCommaText(const QString& text);

}  // namespace qv::controls
