// The name-list line: one entry of the download list as the text the device server takes,
// "[key]=[value]" pairs joined by commas in a fixed key order, built from a template whose value
// places hold placeholders ("{cardno}" ...). And the mapping back from the keys of lines read
// from a device to the entry's columns.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "manage/namelist_db.h"

namespace qv::controls {

// A key of the line, its placeholder in the template and the column it carries.
struct NameListKey {
  const char* key;
  const char* placeholder;  // without the braces
  NameListField field;
};
// The keys in line order.
const std::vector<NameListKey>& NameListKeys();
// The template: "[listtype]=[{listtype}],[cardno]=[{cardno}],...,[EndPass]=[{EndPass}]".
const QString& NameListTemplate();

// Replaces each "{name}" of `templ` whose name is a placeholder of the keys (without regard to
// case) by the entry's text of that column, in one pass from left to right: an inserted value is
// never scanned again. Other braces stay as they are.
QString FillNameListTemplate(const QString& templ, const NameListEntry& entry);

// The entry's line; nullopt when a value holds "[", "]", CR, LF or NUL, which the line cannot
// carry.
std::optional<QString> NameListLine(const NameListEntry& entry);
// Lines joined by CR LF.
QString JoinNameListLines(const QStringList& lines);
// The memo line of an entry skipped because it has no line (the reason named).
QString SkippedEntryText(const NameListEntry& entry);
// The memo line of an entry the device's list format cannot take (a card number with letters
// for a device keeping numbers, a period that is no time, ...), skipped.
QString RefusedEntryText(int32_t dev_id, const NameListEntry& entry);

// The keys of lines read back and the columns they fill, in reading order: ListType, CardNo,
// Emp_no, Emp_Name, DevId (Dev_Id), Week, CustomInfo1-4, Password (sPassword), Right (iRight),
// BeginPass, EndPass, Allowance, Allowance_time, AllowanceType, Blacknametimes, AllowanceStart,
// AllowanceEnd.
struct ReadBackKey {
  const char* key;
  NameListField field;
};
const std::vector<ReadBackKey>& ReadBackKeys();
// Stores a value read for `field`: integer columns take the number (an empty text an empty
// column; a text that is no number is kept as it is), text columns the text.
void SetReadBackValue(NameListEntry& entry, NameListField field, const QString& value);

}  // namespace qv::controls
