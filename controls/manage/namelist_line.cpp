/*
 * Turns download-list entries into lines for the device server and puts values read back from a
 * device into entries. One key table drives the writing side: the template is built from it, the
 * filling looks placeholders up in it, and the checks walk the same columns before a line is made.
 * An entry whose values would break the format gets no line, and the caller reports it with a memo
 * text instead. Reading back has its own table, with its own spellings and order.
 */
#include "manage/namelist_line.h"

namespace qv::controls {

using F = NameListField;

// The order here is the order of the pairs in the line. A row added here reaches the template, the
// filling and the value checks together, because they all loop over this table. The key and its
// placeholder may differ in case, as in "Password" and "password".
const std::vector<NameListKey>& NameListKeys() {
  static const std::vector<NameListKey> keys = {
      {"listtype", "listtype", F::kListType},
      {"cardno", "cardno", F::kCardNo},
      {"emp_no", "emp_no", F::kEmpNo},
      {"emp_name", "emp_name", F::kEmpName},
      {"week", "week", F::kWeek},
      {"CustomInfo1", "CustomInfo1", F::kCustomInfo1},
      {"CustomInfo2", "CustomInfo2", F::kCustomInfo2},
      {"CustomInfo3", "CustomInfo3", F::kCustomInfo3},
      {"CustomInfo4", "CustomInfo4", F::kCustomInfo4},
      {"Password", "password", F::kPassword},
      {"Right", "right", F::kRight},
      {"Allowance", "allowance", F::kAllowance},
      {"Allowance_time", "allowance_time", F::kAllowanceTime},
      {"AllowanceType", "AllowanceType", F::kAllowanceType},
      {"Blacknametimes", "Blacknametimes", F::kBlackNameTimes},
      {"AllowanceStart", "AllowanceStart", F::kAllowanceStart},
      {"AllowanceEnd", "AllowanceEnd", F::kAllowanceEnd},
      {"BeginPass", "BeginPass", F::kBeginPass},
      {"EndPass", "EndPass", F::kEndPass},
  };
  return keys;
}

// Built on the first call and kept, so the reference stays valid and later calls cost nothing. The
// row for Right, for example, gives "[Right]=[{right}]".
const QString& NameListTemplate() {
  static const QString templ = [] {
    QStringList pairs;
    for (const NameListKey& k : NameListKeys())
      pairs << QStringLiteral("[%1]=[{%2}]").arg(QLatin1String(k.key), QLatin1String(k.placeholder));
    return pairs.join(QLatin1Char(','));
  }();
  return templ;
}

// With card number 12, "[cardno]=[{cardno}]" has its braces at 10 and 17. The text before 10 is
// copied, "12" is appended, the scan resumes at 18 and the final "]" comes from the tail, giving
// "[cardno]=[12]". The scan position moves only through the template, never through the output, so
// a value holding "{week}" goes out unchanged.
QString FillNameListTemplate(const QString& templ, const NameListEntry& entry) {
  QString out;
  out.reserve(templ.size() * 2);
  qsizetype at = 0;
  while (at < templ.size()) {
    const qsizetype open = templ.indexOf(QLatin1Char('{'), at);
    if (open < 0) break;
    const qsizetype close = templ.indexOf(QLatin1Char('}'), open + 1);
    if (close < 0) break;
    const QStringView name = QStringView(templ).mid(open + 1, close - open - 1);
    const NameListKey* found = nullptr;
    for (const NameListKey& k : NameListKeys())
      if (name.compare(QLatin1String(k.placeholder), Qt::CaseInsensitive) == 0) found = &k;
    if (found == nullptr) {
      // Not a placeholder: the brace stays and the scan goes on after it.
      out += QStringView(templ).mid(at, open + 1 - at);
      // Stepping over just the brace, not the whole bracketed text, lets a placeholder nested
      // further in still be found: "{x{cardno}}" with card 12 becomes "{x12}".
      at = open + 1;
      continue;
    }
    out += QStringView(templ).mid(at, open - at);
    out += entry.Text(found->field);
    at = close + 1;
  }
  // Copies what follows the last placeholder, or the whole rest when a brace is missing or never
  // closed.
  out += QStringView(templ).mid(at);
  return out;
}

namespace {

// The lines travel joined by CR LF, and the device server hands them on as C strings: a line
// break would split the entry in two and a NUL end the text there.
bool HoldsLineBreakOrNul(const QString& value) {
  return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) || value.contains(QChar(u'\0'));
}

bool HoldsBracket(const QString& value) {
  return value.contains(QLatin1Char('[')) || value.contains(QLatin1Char(']'));
}

// Tests just the columns that go into the line, so a bad character in another column, such as the
// device number, does not cost the entry its line.
bool AnyValue(const NameListEntry& entry, bool (*test)(const QString&)) {
  for (const NameListKey& k : NameListKeys())
    if (test(entry.Text(k.field))) return true;
  return false;
}

}  // namespace

// The check comes before the filling because brackets delimit the values and could not be told
// apart afterwards. Commas and braces are let through: a comma stands inside the brackets, and
// inserted text is not scanned again.
std::optional<QString> NameListLine(const NameListEntry& entry) {
  if (AnyValue(entry, HoldsBracket) || AnyValue(entry, HoldsLineBreakOrNul)) return std::nullopt;
  return FillNameListTemplate(NameListTemplate(), entry);
}

// The break stands between lines only, so the last line has none after it and an empty list gives
// an empty text.
QString JoinNameListLines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

// Meant for an entry that NameListLine turned down. When a value holds a bracket and a value holds
// a line break, the line break is the reason named; without a line break or NUL the text blames
// brackets unchecked.
QString SkippedEntryText(const NameListEntry& entry) {
  // The card number itself may hold the character: it is shown without it.
  QString card = entry.Text(F::kCardNo);
  card.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QChar(u'\0'));
  if (AnyValue(entry, HoldsLineBreakOrNul))
    return QStringLiteral("卡号[%1]的名单含有换行符或空字符,不能下载,已跳过.").arg(card);
  return QStringLiteral("卡号[%1]的名单含有\"[\"或\"]\",不能下载,已跳过.").arg(card);
}

// The card number is put in last, so a "%1" or "%2" inside it is not taken for a place marker.
QString RefusedEntryText(int32_t dev_id, const NameListEntry& entry) {
  return QStringLiteral("机号[%1]设备不接受卡号[%2]的名单(卡号或时间段等不符合设备的名单格式),已跳过.")
      .arg(dev_id)
      .arg(entry.Text(F::kCardNo));
}

// Unlike the writing table this one includes the device number, and the pass period comes before
// the allowance columns.
const std::vector<ReadBackKey>& ReadBackKeys() {
  static const std::vector<ReadBackKey> keys = {
      {"ListType", F::kListType},
      {"CardNo", F::kCardNo},
      {"Emp_no", F::kEmpNo},
      {"Emp_Name", F::kEmpName},
      {"DevId", F::kDevId},
      {"Week", F::kWeek},
      {"CustomInfo1", F::kCustomInfo1},
      {"CustomInfo2", F::kCustomInfo2},
      {"CustomInfo3", F::kCustomInfo3},
      {"CustomInfo4", F::kCustomInfo4},
      {"Password", F::kPassword},
      {"Right", F::kRight},
      {"BeginPass", F::kBeginPass},
      {"EndPass", F::kEndPass},
      {"Allowance", F::kAllowance},
      {"Allowance_time", F::kAllowanceTime},
      {"AllowanceType", F::kAllowanceType},
      {"Blacknametimes", F::kBlackNameTimes},
      {"AllowanceStart", F::kAllowanceStart},
      {"AllowanceEnd", F::kAllowanceEnd},
  };
  return keys;
}

// For an integer column " 12 " is stored as the number 12 and blanks as a null value. "12a", or a
// number too large for int such as "3000000000", stays as the untrimmed text. A text column takes
// the value exactly as read, spaces included.
void SetReadBackValue(NameListEntry& entry, NameListField field, const QString& value) {
  if (!FieldIsInteger(field)) {
    entry[field] = value;
    return;
  }
  if (value.trimmed().isEmpty()) {
    entry[field] = QVariant();
    return;
  }
  bool ok = false;
  const int n = value.trimmed().toInt(&ok);
  entry[field] = ok ? QVariant(n) : QVariant(value);
}

}  // namespace qv::controls
