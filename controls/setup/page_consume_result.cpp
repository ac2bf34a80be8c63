/*
 * Builds one settings sheet of result-text edits, switches and intervals, and moves its values
 * between the widgets and the terminal. The constructor creates the widgets, and the load and save
 * methods mostly find them again by object name, so the name tables near the top tie the two
 * halves together. Each load asks the terminal first and touches the widgets only after a good
 * answer, while each save gathers the widget values and sends them in one call. Two free functions
 * convert between the joined result text and its slots, and the attach function at the end
 * registers every load and save pair as a named step.
 */
#include "setup/page_consume_result.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/qv_edit.h"
#include "setup/setup_pages.h"

namespace qv::controls {

// A row's index is its slot number on the wire, so moving a row moves its text to another result.
// The array size is fixed by kCardResultSlots; a row too few would still compile and leave null
// names at the end.
const std::array<CardResultSlot, kCardResultSlots> kCardResultSlotTable = {{
    {"edtNormal", "正常"},           {"edtblackcard", "黑名单"},     {"edtTimeErr", "非法时间"},
    {"edtGrayNameList", "灰名单"},   {"edtCardTime", "间隔短"},      {"edtGroupErr", "组别错误"},
    {"edtDiskFull", "存储满"},       {"edtNoOpen", "未启用"},        {"edYiGuoYouXiaoQi", "已过有效期"},
    {"edtLockcard", "锁卡"},         {"edrecard", "卡被回收"},       {"edsaveerr", "存储失败"},
    {"ednocash", "金额不足"},        {"edflow", "超本机限额"},       {"ednospan", "本卡限额"},
    {"edoutspan", "超本卡限次"},     {"edreaderr", "读卡错误"},      {"edwriteerr", "写卡失败"},
    {"edencrypterr", "密码错误"},    {"edallowed", "已补贴"},        {"edcancel", "交易取消"},
    {"edSecretKey", "密钥错误"},
}};

// Splits by hand so that position is kept: an empty line still fills a slot. For example "A\r\rB"
// gives A, empty, B and then 19 empty slots. Text after the last slot is ignored.
QStringList CardResultSlotsOf(const QString& device_text) {
  QStringList lines;
  QString line;
  bool open = false;  // a line has started and is not yet ended
  for (qsizetype i = 0; i < device_text.size() && lines.size() < kCardResultSlots; ++i) {
    const QChar c = device_text[i];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      // CR LF has to count as one line end; without this skip the LF would add an empty slot and
      // shift all later texts by one.
      if (c == QLatin1Char('\r') && i + 1 < device_text.size() && device_text[i + 1] == QLatin1Char('\n')) ++i;
      lines << GbkPrefixOf(line, kCardResultSlotBytes);
      line.clear();
      open = false;
    } else {
      line += c;
      open = true;
    }
  }
  // Takes a last line that has no line end. A text that does end in CR gets no extra slot from it.
  if (open && lines.size() < kCardResultSlots) lines << GbkPrefixOf(line, kCardResultSlotBytes);
  while (lines.size() < kCardResultSlots) lines << QString();
  return lines;
}

// Always writes all the slots, empty ones as a bare CR, because the position alone tells which
// result a text belongs to. A list that is too short is filled up with empty texts. Trimming comes
// before the cut, so outer spaces use up none of the byte limit.
QString CardResultTextOf(const QStringList& lines) {
  QString text;
  for (int i = 0; i < kCardResultSlots; ++i) {
    text += GbkPrefixOf(i < lines.size() ? lines[i].trimmed() : QString(), kCardResultSlotBytes);
    text += QLatin1Char('\r');
  }
  return text;
}

namespace {

// The constant the terminal takes with the result texts.
constexpr int32_t kCardResultTextKind = 20;
// Device units per shown unit of the second card interval: 1500 from the terminal is shown as
// 1.50. SaveIntervals goes the other way with AsDecimal(3), so the two must change together.
constexpr int kIntervalScale = 1000;

// One check box that stands for one bit of a run-mode value. The name becomes the widget's object
// name, by which Box() finds it again, and bit counts from 0 at the low end.
struct BitBox {
  const char* name;
  const char* caption;
  int bit;
};
// The digits in the names do not follow the bits: cbchk4 is bit 2 and cbchk3 is bit 3. The order
// here is also the order on screen.
constexpr BitBox kAlarmBits[] = {{"cbchk1", "正常刷卡有提示音", 0},
                                 {"cbchk2", "非允许时段发出相对应提示音", 1},
                                 {"cbchk4", "黑名单刷卡报警，否则静音", 2},
                                 {"cbchk3", "灰名单刷卡报警，否则静音", 3}};
constexpr BitBox kGeneralBits[] = {{"cbNamelistTime", "启用名单时间段", 0},
                                   {"cbwhitenamelist", "检查白名单", 1},
                                   {"cbblacknamelist", "检查黑名单", 2}};
// A sound switch; its place in kSounds decides which argument of the sound calls it fills.
struct SoundCombo {
  const char* name;
  const char* label;
};
constexpr SoundCombo kSounds[] = {{"cberr", "错误提示音"}, {"cbwarm", "警告提示音"}, {"cbkey", "按键音"}};

// Widget names are plain ASCII, while captions hold Chinese text and must go through Text(), which
// decodes UTF-8.
QString Name(const char* name) { return QString::fromLatin1(name); }
QString Text(const char* text) { return QString::fromUtf8(text); }

// The form texts the first five lines start with.
constexpr const char* kInitialTexts[] = {"正常", "黑名单卡", "非允许时间刷卡", "灰名单卡", "刷卡时间短"};

// Owned by the sheet widget through the QObject parent, so it lives as long as the widgets it
// looks up. It keeps no copy of the settings; the widgets are the only state.
class CardResultSheet final : public QObject {
 public:
  explicit CardResultSheet(SetupSheet& setup) : QObject(setup.sheet()), control_(setup.control()), sheet_(setup.sheet()) {
    auto* layout = new QHBoxLayout(sheet_);
    layout->setContentsMargins(8, 8, 8, 8);

    auto* texts = new QGroupBox(QStringLiteral("打卡结果字符串"), sheet_);
    auto* grid = new QGridLayout(texts);
    constexpr int kRowsPerColumn = 11;
    for (int i = 0; i < kCardResultSlots; ++i) {
      const CardResultSlot& slot = kCardResultSlotTable[static_cast<size_t>(i)];
      const int row = i % kRowsPerColumn;
      // Each block of 11 slots takes two grid columns, label and edit: slot 13 lands in row 2 with
      // its label in column 2 and its edit in column 3.
      const int column = (i / kRowsPerColumn) * 2;
      grid->addWidget(new QLabel(Text(slot.label), texts), row, column);
      QWidget* edit = MakeWidget(WidgetSpec(Name(slot.field), WidgetKind::kGbkEdit).Max(kCardResultSlotBytes), texts);
      edit->setMinimumWidth(130);
      // Only the first five edits start with a text; the others stay as MakeWidget leaves them
      // until a read fills them.
      if (i < static_cast<int>(std::size(kInitialTexts))) SetWidgetValue(edit, WidgetKind::kGbkEdit, Text(kInitialTexts[i]));
      grid->addWidget(edit, row, column + 1);
    }
    layout->addWidget(texts, 1);

    auto* right = new QVBoxLayout;
    auto* sounds = new QGroupBox(QStringLiteral("消费机提示音控制"), sheet_);
    auto* sound_grid = new QGridLayout(sounds);
    int row = 0;
    for (const SoundCombo& s : kSounds) {
      sound_grid->addWidget(new QLabel(Text(s.label), sounds), row, 0);
      // The item index is itself the value sent to the terminal, so off must stay first and on
      // second.
      QWidget* combo = MakeWidget(WidgetSpec(Name(s.name), WidgetKind::kComboIndex)
                                      .Picks({{0, QStringLiteral("关")}, {1, QStringLiteral("开")}}),
                                  sounds);
      sound_grid->addWidget(combo, row++, 1);
    }
    right->addWidget(sounds);
    right->addWidget(BitGroup(QStringLiteral("报警设置"), kAlarmBits));
    right->addWidget(BitGroup(QStringLiteral("通用设置"), kGeneralBits));

    auto* intervals = new QGroupBox(QStringLiteral("打卡间隔设置"), sheet_);
    auto* interval_grid = new QGridLayout(intervals);
    interval_grid->addWidget(new QLabel(QStringLiteral("异卡刷卡时间间隔 (0-60) "), intervals), 0, 0);
    edt00_ = new QLineEdit(intervals);
    edt00_->setObjectName(QStringLiteral("edt00"));
    edt00_->setMaximumWidth(80);
    interval_grid->addWidget(edt00_, 0, 1);
    interval_grid->addWidget(new QLabel(QStringLiteral("同卡刷卡时间间隔 (0-9999)"), intervals), 1, 0);
    se11_ = new TQVEdit(intervals);
    se11_->setObjectName(QStringLiteral("se11"));
    se11_->SetInputStyle(TQVEdit::IsFloat);
    se11_->SetIntegrals(4);
    se11_->SetDecimals(2);
    se11_->SetMinValueText(QStringLiteral("0"));
    se11_->SetMaxValueText(QStringLiteral("9999"));
    se11_->setMaximumWidth(80);
    interval_grid->addWidget(se11_, 1, 1);
    right->addWidget(intervals);
    right->addStretch(1);
    layout->addLayout(right);
  }

  // A failed call returns before any edit is changed, so the sheet keeps what it showed. The text
  // is converted from the device form before it is split, since the slot limit is counted on the
  // converted text.
  CallResult LoadTexts() {
    int32_t unused = 0;
    QString text;
    const CallResult call = Meal().ReadCardResultString(control_.devId(), unused, text);
    if (!call.ok()) return call;
    const QStringList lines = CardResultSlotsOf(FromDeviceText(text));
    for (int i = 0; i < kCardResultSlots; ++i) SetWidgetValue(Edit(i), WidgetKind::kGbkEdit, lines[i]);
    return call;
  }
  // Reads the edits in slot order, which CardResultTextOf relies on, and converts to the device
  // form last, after joining.
  CallResult SaveTexts() {
    QStringList lines;
    for (int i = 0; i < kCardResultSlots; ++i) lines << Edit(i)->text();
    return Meal().SetCardResultString(control_.devId(), kCardResultTextKind, ToDeviceText(CardResultTextOf(lines)));
  }

  CallResult LoadSounds() {
    int32_t values[3] = {0, 0, 0};
    const CallResult call = Meal().ReadSoundSet(control_.devId(), values[0], values[1], values[2]);
    if (!call.ok()) return call;
    // A value other than 0 or 1 has no item, so it is shown as no choice instead of as on or off.
    for (int i = 0; i < 3; ++i) Combo(kSounds[i].name)->setCurrentIndex(values[i] == 0 || values[i] == 1 ? values[i] : -1);
    return call;
  }
  CallResult SaveSounds() {
    return Meal().SetSoundSet(control_.devId(), Combo(kSounds[0].name)->currentIndex(),
                              Combo(kSounds[1].name)->currentIndex(), Combo(kSounds[2].name)->currentIndex());
  }

  // All eight values must be taken by the call, but only m[3] and m[7] reach the check boxes. An
  // alarm value of 5, binary 101, checks bits 0 and 2, that is cbchk1 and cbchk4.
  CallResult LoadRunMode() {
    int32_t m[8] = {};
    const CallResult call = Meal().ReadConsumeRunMode(control_.devId(), m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]);
    if (!call.ok()) return call;
    for (const BitBox& b : kAlarmBits) Box(b.name)->setChecked(((m[3] >> b.bit) & 1) != 0);
    for (const BitBox& b : kGeneralBits) Box(b.name)->setChecked(((m[7] >> b.bit) & 1) != 0);
    return call;
  }
  // Builds both masks from zero out of the check boxes, so a bit that has no box here goes out as
  // 0.
  CallResult SaveRunMode() {
    int32_t alarm = 0;
    int32_t general = 0;
    for (const BitBox& b : kAlarmBits)
      if (Box(b.name)->isChecked()) alarm |= 1 << b.bit;
    for (const BitBox& b : kGeneralBits)
      if (Box(b.name)->isChecked()) general |= 1 << b.bit;
    return Meal().SetConsumeRunMode(control_.devId(), 0, 0, 0, alarm, 0, 0, 0, general);
  }

  CallResult LoadIntervals() {
    int32_t first = 0;
    int32_t second = 0;
    const CallResult call = Meal().ReadCardTimeInterval(control_.devId(), first, second);
    if (!call.ok()) return call;
    edt00_->setText(QString::number(first));
    // Dividing as a double keeps the fraction; an integer division would show 1500 as 1.00.
    se11_->setText(QString::asprintf("%1.2f", static_cast<double>(second) / kIntervalScale));
    return call;
  }
  // The first interval goes out as typed, in whole units, and a text that is no integer is sent as
  // 0. The second is scaled to thousandths, so 2.5 becomes 2500.
  CallResult SaveIntervals() {
    bool ok = false;
    const int32_t first = edt00_->text().trimmed().toInt(&ok);
    // Thousandths of the shown value, the fraction beyond them cut off; a non-number is 0.
    const int64_t second = se11_->AsDecimal(3).value_or(0);
    // Limits the 64-bit value before narrowing, so an oversized entry stops at the int32 bounds
    // and does not wrap to an unrelated number.
    const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(second, INT32_MIN, INT32_MAX));
    return Meal().SetCardTimeInterval(control_.devId(), ok ? first : 0, clamped);
  }

 private:
  // The array is taken by reference so that N is deduced and a longer bit table needs no other
  // change here.
  template <size_t N>
  QGroupBox* BitGroup(const QString& caption, const BitBox (&bits)[N]) {
    auto* group = new QGroupBox(caption, sheet_);
    auto* box_layout = new QVBoxLayout(group);
    for (const BitBox& b : bits) {
      auto* box = new QCheckBox(Text(b.caption), group);
      box->setObjectName(Name(b.name));
      box_layout->addWidget(box);
    }
    return group;
  }
  TMealControl& Meal() const { return control_.server().Meal; }
  // Gives null when no line edit of that name exists. The callers use the result unchecked, so the
  // names and widget kinds made in the constructor must match the table.
  QLineEdit* Edit(int slot) const {
    return qobject_cast<QLineEdit*>(FindWidget(sheet_, Name(kCardResultSlotTable[static_cast<size_t>(slot)].field)));
  }
  QComboBox* Combo(const char* name) const { return qobject_cast<QComboBox*>(FindWidget(sheet_, Name(name))); }
  QCheckBox* Box(const char* name) const { return qobject_cast<QCheckBox*>(FindWidget(sheet_, Name(name))); }

  TFDevSetup& control_;
  QWidget* sheet_;
  QLineEdit* edt00_ = nullptr;
  TQVEdit* se11_ = nullptr;
};

}  // namespace

// The page is not deleted here because the sheet owns it. The registered callbacks hold a plain
// pointer to it and may run only while the sheet exists.
void AttachConsumeCardResultSheet(SetupSheet& setup) {
  auto* page = new CardResultSheet(setup);
  struct Step {
    const char* name;
    CallResult (CardResultSheet::*load)();
    CallResult (CardResultSheet::*save)();
  };
  const Step steps[] = {
      {"ConsumeCardResultTexts", &CardResultSheet::LoadTexts, &CardResultSheet::SaveTexts},
      {"ConsumeSounds", &CardResultSheet::LoadSounds, &CardResultSheet::SaveSounds},
      {"ConsumeRunMode", &CardResultSheet::LoadRunMode, &CardResultSheet::SaveRunMode},
      {"ConsumeSwipeInterval", &CardResultSheet::LoadIntervals, &CardResultSheet::SaveIntervals},
  };
  for (const Step& s : steps) {
    // The member pointer is copied into the callback, since the steps array is gone once this
    // function returns.
    setup.RegisterRead(Name(s.name), [page, load = s.load] { return (page->*load)(); });
    setup.RegisterWrite(Name(s.name), [page, save = s.save] { return (page->*save)(); });
  }
}

}  // namespace qv::controls
