/*
 * Turns the door controller's comma rows into row structs and back, and supplies the names and
 * code tables that go with them. Reading cuts a text into lines, Split cuts each line into fields
 * and checks their count, and NumberOf converts the number fields; one bad line or number gives
 * nullopt for the whole list, so a caller never gets a partly read one. Writing builds the same
 * format again, through Fields or, for the groups, cell by cell. Nothing here keeps state between
 * calls apart from constant tables built on first use.
 */
#include "setup/door_rows.h"

namespace qv::controls {
namespace {

// A whole number of a field (optional sign, decimal digits only).
std::optional<int32_t> NumberOf(const QString& field) {
  if (field.isEmpty()) return std::nullopt;
  // The scan runs before toInt because toInt alone would also take surrounding white space. A sign
  // counts in the first place with something after it, so "+5" passes and "-" is refused.
  for (qsizetype i = 0; i < field.size(); ++i) {
    const QChar c = field[i];
    const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && field.size() > 1;
    if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9'))) return std::nullopt;
  }
  // Digits alone do not prove that the number fits: "2147483648" passes the scan but overflows 32
  // bits, and toInt reports that here.
  bool ok = false;
  const int32_t value = field.toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// A row: every field followed by a comma, then CR LF (texts are taken as they are, never as
// patterns).
QString Fields(std::initializer_list<QString> fields) {
  QString row;
  // The last field gets its comma too, so the fields 1, 0 and 3 give "1,0,3," before the line end.
  for (const QString& f : fields) row += f + QLatin1Char(',');
  return row + QStringLiteral("\r\n");
}

// The fields of every line, each line holding at least `fields`; nullopt otherwise.
std::optional<std::vector<QStringList>> Split(const QStringList& lines, qsizetype fields) {
  std::vector<QStringList> rows;
  for (const QString& line : lines) {
    QStringList split = SplitCommaText(line);
    // Extra fields are no error; the readers index the leading ones and ignore the others. With no
    // lines at all the result is an empty list, not nullopt.
    if (split.size() < fields) return std::nullopt;
    rows.push_back(std::move(split));
  }
  return rows;
}

}  // namespace

QString JoinedLines(const QString& text) {
  const QStringList lines = SplitTextLines(text);
  // Different line ends become one form, so "a" LF "b" gives "a" CR LF "b" CR LF. Texts that
  // differ in their line ends alone then compare equal.
  return lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString PeriodName(int32_t number) { return QStringLiteral("第%1段").arg(number); }
QString GroupName(int32_t number) { return QStringLiteral("第%1组").arg(number); }

// Undoes PeriodName and GroupName: "第12段" gives "12". The text is filtered character by character,
// not parsed, so there is no range check.
QString CellNumberText(const QString& cell) {
  QString number;
  for (QChar c : cell)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')) number += c;
  return number;
}

std::optional<std::vector<PeriodRow>> PeriodRowsOfText(const QString& text, int32_t count) {
  const QStringList lines = SplitTextLines(text);
  // Too few lines refuse the list, but lines past `count` are cut off before Split and may be
  // malformed. A count of zero or less gives an empty list, whatever the text holds.
  if (count > 0 && lines.size() < count) return std::nullopt;
  const auto split = Split(lines.mid(0, count > 0 ? count : 0), 7);
  if (!split) return std::nullopt;
  std::vector<PeriodRow> rows;
  for (const QStringList& f : *split) {
    // These four fields must be numbers. The enabled field is read more loosely below: "01" is on,
    // and "x" is off without refusing the row.
    const auto type = NumberOf(f[3]), option = NumberOf(f[4]), amount = NumberOf(f[5]), times = NumberOf(f[6]);
    if (!type || !option || !amount || !times) return std::nullopt;
    rows.push_back({f[0], f[1], NumberOf(f[2]).value_or(0) == 1, *type, *option, *amount, *times});
  }
  return rows;
}

QString PeriodRowsText(const std::vector<PeriodRow>& rows) {
  QString text;
  for (const PeriodRow& r : rows)
    text += Fields({r.start_time, r.end_time, Flag(r.enabled), QString::number(r.type), QString::number(r.door_param),
                    QString::number(r.amount), QString::number(r.limit_times)});
  return text;
}

std::optional<std::vector<GroupRow>> GroupRowsOfText(const QString& text) {
  const auto split = Split(SplitTextLines(text), 8);
  if (!split) return std::nullopt;
  std::vector<GroupRow> rows;
  for (const QStringList& f : *split) {
    GroupRow row;
    for (int i = 0; i < 8; ++i) {
      // An empty field leaves its cell empty but keeps its place: with 1 in the first field and 3
      // in the third, cells 0 and 2 are filled and cell 1 stays blank.
      if (f[i].isEmpty()) continue;
      const auto n = NumberOf(f[i]);
      if (!n) return std::nullopt;
      row.periods[size_t(i)] = PeriodName(*n);
    }
    rows.push_back(row);
  }
  return rows;
}

QString GroupRowsText(const std::vector<GroupRow>& rows) {
  QString text;
  for (const GroupRow& r : rows) {
    // A blank cell still writes its comma, so a row has eight fields and GroupRowsOfText puts each
    // period back in the same cell.
    for (const QString& cell : r.periods) text += CellNumberText(cell) + QLatin1Char(',');
    text += QStringLiteral("\r\n");
  }
  return text;
}

std::optional<std::vector<DayRow>> DayRowsOfText(const QString& text) {
  const auto split = Split(SplitTextLines(text), 5);
  if (!split) return std::nullopt;
  std::vector<DayRow> rows;
  for (const QStringList& f : *split) {
    const auto group = NumberOf(f[4]);
    if (!group) return std::nullopt;
    // The flags are compared as text, so "01" is off here, while the period and week readers take
    // it as the number 1.
    rows.push_back({f[0], f[1], f[2] == QLatin1String("1"), f[3] == QLatin1String("1"), *group});
  }
  return rows;
}

QString DayRowsText(const std::vector<DayRow>& rows) {
  QString text;
  for (const DayRow& r : rows)
    text += Fields({r.start_day, r.end_day, Flag(r.active), Flag(r.work_day), QString::number(r.time_group)});
  return text;
}

std::optional<std::vector<WeekRow>> WeekRowsOfText(const QString& text) {
  const auto split = Split(SplitTextLines(text), 3);
  if (!split) return std::nullopt;
  std::vector<WeekRow> rows;
  for (const QStringList& f : *split) {
    // All three fields must be numbers, flags included; a flag of 2 is accepted and reads as off.
    const auto active = NumberOf(f[0]), work = NumberOf(f[1]), group = NumberOf(f[2]);
    if (!active || !work || !group) return std::nullopt;
    rows.push_back({*active == 1, *work == 1, *group});
  }
  return rows;
}

QString WeekRowsText(const std::vector<WeekRow>& rows) {
  QString text;
  for (const WeekRow& r : rows)
    text += Fields({Flag(r.active), Flag(r.work_day), QString::number(r.time_group)});
  return text;
}

const std::vector<CodeName>& PeriodTypes() {
  // The codes have gaps, so a list position is not a code: code 17 stands at position 1.
  // Reordering the entries changes what a stored position means.
  static const std::vector<CodeName> types = {
      {1, "允许刷卡时间段"}, {17, "休眠时间段"}, {18, "布防时间段"}, {19, "电锁常开时间段"},
      {32, "输入"},          {33, "定值"},       {34, "次数"},       {35, "固次"},
      {36, "菜号"},          {37, "充值"},       {38, "自动补贴"}};
  return types;
}

const std::vector<CodeName>& DoorOptions() {
  static const std::vector<CodeName> options = {{0, "不改变原方式"}, {1, "刷卡或密码"}, {2, "只刷卡"},
                                                {3, "只密码"},       {4, "刷卡+密码"},   {5, "任意多卡开门"}};
  return options;
}

// The first match wins. Callers must handle -1 before using the result as an index.
int PositionOfCode(const std::vector<CodeName>& list, int32_t code) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].code == code) return int(i);
  return -1;
}

QStringList DoorStateLines(int32_t word) {
  static const std::pair<int, const char*> bits[] = {
      {0, "设备故障"},     {1, "非法侵入报警"}, {2, "防撬报警"},     {3, "内部胁迫报警"},
      {4, "外部胁迫报警"}, {5, "存储空间满"},   {6, "存储空间慢"},   {16, "门开"},
      {17, "布防"},        {18, "首入常开启动"}, {19, "反潜回启动"}, {20, "辅助输入1有效"},
      {21, "辅助输出1有效"}};
  QStringList lines = {QStringLiteral("返回值:%1").arg(word)};
  // The bits are tested on the unsigned value, while the first line shows the signed one. For
  // 65537, bits 0 and 16 are set, so the value line is followed by "设备故障" and "门开".
  const uint32_t bitsof = static_cast<uint32_t>(word);
  for (const auto& [bit, text] : bits)
    if ((bitsof >> bit) & 1u) lines << QString::fromUtf8(text);
  return lines;
}

const QStringList& DoorCommandNames() {
  // The order is part of the meaning: a command's number is its position plus one, so "开门" at
  // position 2 is command 3.
  static const QStringList names = {QStringLiteral("布防"),   QStringLiteral("撤防"),     QStringLiteral("开门"),
                                    QStringLiteral("关门"),   QStringLiteral("门常开"),   QStringLiteral("解除常开"),
                                    QStringLiteral("门常闭"), QStringLiteral("解除常闭")};
  return names;
}

}  // namespace qv::controls
