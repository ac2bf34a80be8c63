/*
 * Translates between the shapes of a door's setup: fifteen flags, four bit words, five radio
 * choices, and the text of a linkage rule. Flags are the middle form: FlagsOf and then ChoicesOf
 * lead from words to choices, while FlagsOfChoices and then WordsOf lead back. The functions share
 * no changing state, only constant tables, so they can be called in any order.
 */
#include "manage/adv_door.h"

#include <QStringList>

namespace qv::controls::adv_door {
namespace {

bool Bit(int32_t word, int bit) { return (word >> bit) & 1; }
int32_t BitIf(bool set, int bit) { return set ? int32_t(1) << bit : 0; }

// Group indexes.
constexpr int kDoorInput = 0, kGetoutButton = 1, kAssistInput = 2, kLockOutput = 3, kAssistOutput = 4;
// Groups 0 to 2 also serve as bit numbers in the input words, so renumbering them changes those
// words as well as the flag places.
constexpr int At(int group, int button) { return 3 * group + button; }

}  // namespace

const std::array<QString, 3 * kGroups>& FlagFields() {
  static const std::array<QString, 3 * kGroups> fields = {
      "DoorInput_disable",    "DoorInput_Open",    "DoorInput_Close",   "GetoutButton_disable", "GetoutButton_Open",
      "GetoutButton_Close",   "AssistInput_disable", "AssistInput_High", "AssistInput_Low",     "LockOutput_disable",
      "LockOutput_Ring",      "LockOutput_Lock",   "AssistOutput_disable", "AssistOutput_High", "AssistOutput_Low",
  };
  return fields;
}

DoorFlags FlagsOf(const DoorWords& w) {
  DoorFlags f{};
  // The three inputs: enable bit 0..2, level bit set for the second button.
  for (int input : {kDoorInput, kGetoutButton, kAssistInput}) {
    // With input_enable 5 and input_level 1, flags 1, 3 and 8 are set. The level bit of a disabled
    // input is ignored.
    if (!Bit(w.input_enable, input))
      f[At(input, 0)] = true;
    else
      f[At(input, Bit(w.input_level, input) ? 1 : 2)] = true;
  }
  // An output has one type bit per button: enabled with neither bit set it gets no flag, and with
  // both set the earlier button wins.
  if (!Bit(w.output_enable, 0))
    f[At(kLockOutput, 0)] = true;
  else if (Bit(w.output_type, 0))
    f[At(kLockOutput, 1)] = true;
  else if (Bit(w.output_type, 1))
    f[At(kLockOutput, 2)] = true;
  if (!Bit(w.output_enable, 1))
    f[At(kAssistOutput, 0)] = true;
  else if (Bit(w.output_type, 2))
    f[At(kAssistOutput, 1)] = true;
  else if (Bit(w.output_type, 3))
    f[At(kAssistOutput, 2)] = true;
  return f;
}

DoorWords WordsOf(const DoorFlags& f) {
  DoorWords w;
  for (int input : {kDoorInput, kGetoutButton, kAssistInput}) {
    // Enabled means only that the disable flag is clear, so an input with no flag at all is
    // written as enabled and reads back as its third button.
    w.input_enable |= BitIf(!f[At(input, 0)], input);
    w.input_level |= BitIf(f[At(input, 1)], input);
  }
  w.output_enable = BitIf(!f[At(kLockOutput, 0)], 0) | BitIf(!f[At(kAssistOutput, 0)], 1);
  // Flags 10 and 14 together give 1 | 8 = 9.
  w.output_type = BitIf(f[At(kLockOutput, 1)], 0) | BitIf(f[At(kLockOutput, 2)], 1) |
                  BitIf(f[At(kAssistOutput, 1)], 2) | BitIf(f[At(kAssistOutput, 2)], 3);
  return w;
}

DoorChoices ChoicesOf(const DoorFlags& f) {
  DoorChoices c{};
  for (int g = 0; g < kGroups; ++g) {
    if (f[At(g, 0)])
      c[g] = 0;
    else if (f[At(g, 1)])
      c[g] = 1;
    else
      c[g] = 2;
  }
  // The assist output takes its third button only for its own flag.
  if (c[kAssistOutput] == 2 && !f[At(kAssistOutput, 2)]) c[kAssistOutput] = -1;
  return c;
}

DoorFlags FlagsOfChoices(const DoorChoices& c) {
  DoorFlags f{};
  // A choice of -1 leaves the group's flags clear. For the assist output it survives the words:
  // enabled without a type bit reads back as no flag, hence -1 again.
  for (int g = 0; g < kGroups; ++g)
    if (c[g] >= 0 && c[g] < 3) f[At(g, c[g])] = true;
  return f;
}

QString LinkageText(const std::vector<LinkageDoor>& doors) {
  QString text;
  for (const LinkageDoor& d : doors) text += QString::asprintf("%d,%d,%d,\r\n", d.enable ? 1 : 0, d.output, d.logic);
  return text;
}

std::optional<std::vector<LinkageDoor>> LinkageDoorsOf(const QString& text, int count) {
  if (count < 0 || count > kLinkageDoors) return std::nullopt;
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // LinkageText ends each door with a line break, so its text splits into one extra empty line;
  // surplus lines are ignored.
  if (lines.size() < count) return std::nullopt;
  std::vector<LinkageDoor> doors;
  for (int n = 0; n < count; ++n) {
    const QStringList f = lines[n].split(QLatin1Char(','));
    if (f.size() < 3) return std::nullopt;
    // The first field must be exactly "1", untrimmed, to enable the door. "1,2,0," splits into
    // four fields, the last one empty and unused.
    doors.push_back({f[0] == QLatin1String("1"), f[1].trimmed().toInt(), f[2].trimmed().toInt()});
  }
  return doors;
}

const std::vector<std::pair<int, QString>>& LinkageEvents() {
  static const std::vector<std::pair<int, QString>> events = {
      {0x01, "非法入侵事件"},     {0x02, "防撬报警事件"},       {0x03, "内部胁迫报警事件"},   {0x04, "外部胁迫报警事件"},
      {0x05, "门开超时事件"},     {0x06, "门关超时事件"},       {0x07, "黑名单卡事件"},       {0x08, "非法卡事件"},
      {0x11, "复位事件"},         {0x21, "布防事件"},           {0x22, "撤防事件"},           {0x23, "门开事件"},
      {0x24, "门关事件"},         {0x25, "出门按钮事件"},       {0x26, "刷卡事件"},           {0x27, "刷卡+密码事件"},
      {0x28, "第2读头刷卡事件"},  {0x29, "第2读头刷卡+密码事件"}, {0x2A, "管理软件开门"},       {0x2B, "管理软件关门"},
      {0x2C, "普通密码事件"},     {0x2D, "超级密码事件"},       {0x41, "辅助输入1有效事件"},  {0x42, "辅助输入1无效事件"},
      {0x51, "电锁打开事件"},     {0x52, "电锁关闭事件"},       {0x53, "辅助电锁打开事件"},   {0x54, "辅助电锁关闭事件"},
      {0x55, "辅助输出1有效事件"}, {0x56, "辅助输出1无效事件"},  {0x61, "管理员卡事件"},       {0x62, "管理员密码事件"},
      {0x71, "改变参数事件"},
  };
  return events;
}

}  // namespace qv::controls::adv_door
