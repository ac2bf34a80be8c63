/*
 * Builds a nested tab widget of editors for a device's display texts, card result mode and icons,
 * and moves each group between the widgets and the device with a read and a write step. A text
 * read asks the server, remembers the answer in the setting cache and fills the editors. A text
 * write gathers the editors, returns code 0 without a device call when the cache reports no
 * change, and remembers the new value only after the call succeeds. Texts live in the widgets
 * alone, found by object name. Icons live in grids, and one is written only if the latest icon
 * read delivered it.
 */
#include "setup/page_display_ex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"

namespace qv::controls {
namespace {

// Separator of the text lines in what the memos and the card results send to the device.
const QString kCR = QStringLiteral("\r");
// Follows each edit's text while a step joins them. WriteCardResults then turns it into kCR, while
// WritePowerOn sends it as it is.
const QString kCRLF = QStringLiteral("\r\n");

// Ties one check box to one bit of the card result mask. The constructor, ReadCardResultMode and
// WriteCardResultMode all loop over the same table, so a new row takes effect in all three at
// once.
struct ModeBox {
  const char* name;
  const char* caption;
  int32_t bit;
};
// The names are the object names that Find looks up, so they must be unique within the sheet. The
// bits combine by OR: cbIN1OK and cbIN2Enable checked together give 0x01 | 0x20 = 0x21.
constexpr ModeBox kModeBoxes[] = {
    {"cbIN1OK", "IN1输入正确电平", 0x01},     {"cbIN2OK", "IN2输入正确电平", 0x02},
    {"cbIN3OK", "IN3输入正确电平", 0x04},     {"cbIN1Enable", "IN1输入有效", 0x10},
    {"cbIN2Enable", "IN2输入有效", 0x20}, {"cbIN3Enable", "IN3输入有效", 0x40},
};

// Gives null when the widget found is not a W. Callers use the result unchecked, so an object name
// or widget class set in the constructor must change together with every lookup of it.
template <class W>
W* Find(const QWidget* root, const char* name) {
  return qobject_cast<W*>(FindWidget(root, QString::fromLatin1(name)));
}

// Memo lines to the device's CR separators and back.
QString MemoToDevice(const QPlainTextEdit* memo) { return memo->toPlainText().replace(QLatin1Char('\n'), QLatin1Char('\r')); }
// Replaces on a copy, since QString::replace changes its object and the caller's text must stay as
// it was. The text should be separated by a lone CR: a CR LF pair would become two line breaks and
// show an empty line.
void DeviceToMemo(QPlainTextEdit* memo, const QString& text) {
  memo->setPlainText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}
// Counts as SplitTextLines does: an empty memo has 0 lines, and one final line break adds none, so
// "A", "B" and a closing break count as 2.
int MemoLineCount(const QPlainTextEdit* memo) {
  const QString text = memo->toPlainText();
  return text.isEmpty() ? 0 : static_cast<int>(SplitTextLines(text).size());
}

// The parent owns the memo. The object name is what later steps use to reach it, as no pointer to
// it is kept.
QPlainTextEdit* Memo(QWidget* parent, const char* name, const QStringList& lines) {
  auto* memo = new QPlainTextEdit(lines.join(QLatin1Char('\n')), parent);
  memo->setObjectName(QString::fromLatin1(name));
  memo->setMinimumWidth(120);
  return memo;
}
QLineEdit* Edit(QWidget* parent, const char* name, const char* text) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// The last failing call of a step that makes several.
void KeepFailure(CallResult& kept, const CallResult& call) {
  // A success never clears an earlier failure, so a step reports ok only if all its calls were ok.
  if (!call.ok()) kept = call;
}

}  // namespace

QStringList SplitTextLines(const QString& text) {
  // CR LF stands first among the alternatives so that the pair is one break. With the lone CR
  // tried first, each pair would split twice and put an empty line between two texts.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(breaks);
  // Drops just one empty piece at the end, the one a closing break produces. Empty lines in the
  // middle stay, because callers match lines to edits by position: "A", empty, "C" must still put
  // "C" into the third edit.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// The order is the order of the lines in the device text: line k belongs to edit k, for reading
// and writing alike. Reordering the names would move texts to other card results. The
// constructor's list of initial texts follows the same order and length.
const std::array<const char*, 8>& DisplayExSheet::CardResultEdits() {
  static const std::array<const char*, 8> names = {"EcardOk",    "EcardWhite", "Ecardblack", "Ecardgray",
                                                   "Ecarderror", "Ecard1",     "Ecard2",     "Ecard3"};
  return names;
}
// The order is that of the lines in the power-on text. The captions and initial texts in the
// constructor are indexed in parallel with it, so the three lists must keep the same length.
const std::array<const char*, 5>& DisplayExSheet::PowerOnEdits() {
  static const std::array<const char*, 5> names = {"edInitSuccess", "edInitNet", "edInitRecord", "edInitCard",
                                                   "edInitClock"};
  return names;
}

// The sheet widget is the QObject parent and so destroys this object with itself. The device id
// comes in as a function and is asked for at each server call, so a step uses the id valid at that
// moment.
DisplayExSheet::DisplayExSheet(ControlFrame& control, SettingCache& cache, QWidget* sheet,
                               std::function<int32_t()> dev_id)
    : QObject(sheet), control_(control), cache_(cache), sheet_(sheet), dev_id_(std::move(dev_id)) {
  auto* outer = new QVBoxLayout(sheet);
  outer->setContentsMargins(6, 6, 6, 6);
  inner_ = new QTabWidget(sheet);
  inner_->setObjectName(QStringLiteral("pcDisplayEx"));
  outer->addWidget(inner_);

  // Names.
  auto* names = new QWidget(inner_);
  names->setObjectName(QStringLiteral("tsTimeNames"));
  auto* names_grid = new QGridLayout(names);
  const struct {
    const char* name;
    const char* caption;
    QStringList lines;
  } memos[] = {
      {"meMonth", "月份名称",
       {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"}},
      {"meWeek", "星期名称", {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"}},
      {"meAMPM", "上下午名称", {"am", "pm"}},
  };
  int column = 0;
  for (const auto& m : memos) {
    names_grid->addWidget(new QLabel(QString::fromUtf8(m.caption), names), 0, column);
    auto* memo = Memo(names, m.name, m.lines);
    memo->setFixedSize(160, 300);
    names_grid->addWidget(memo, 1, column);
    ++column;
  }
  // Row 2 and the column after the last memo hold nothing. They take the spare space, which keeps
  // the fixed-size memos together at the top left.
  names_grid->setRowStretch(2, 1);
  names_grid->setColumnStretch(column, 1);
  inner_->addTab(names, QStringLiteral("时间显示"));

  // Scheduling.
  auto* scheduling = new QWidget(inner_);
  scheduling->setObjectName(QStringLiteral("tsScheduling"));
  auto* sched_layout = new QHBoxLayout(scheduling);
  auto* sched_texts = new QVBoxLayout;
  sched_texts->addWidget(new QLabel(QStringLiteral("排班字符串"), scheduling));
  auto* sched_memo = Memo(scheduling, "meScheduling", {"上班", "下班", "加班上", "加班下", "外出", "返回"});
  sched_memo->setFixedSize(200, 240);
  sched_texts->addWidget(sched_memo);
  sched_texts->addStretch(1);
  sched_layout->addLayout(sched_texts);
  auto* sched_keys = new QFormLayout;
  auto* key = new QComboBox(scheduling);
  key->setObjectName(QStringLiteral("cbSchedulingKey"));
  key->addItems({QStringLiteral("按键有效"), QStringLiteral("按键无效")});
  key->setCurrentIndex(0);
  auto* now = new QComboBox(scheduling);
  now->setObjectName(QStringLiteral("cbSchedulingNow"));
  now->setMinimumWidth(120);
  sched_keys->addRow(QStringLiteral("排班按键:"), key);
  sched_keys->addRow(QStringLiteral("当前排班:"), now);
  auto* sched_right = new QVBoxLayout;
  sched_right->addSpacing(24);
  sched_right->addLayout(sched_keys);
  sched_right->addStretch(1);
  sched_layout->addLayout(sched_right);
  sched_layout->addStretch(1);
  inner_->addTab(scheduling, QStringLiteral("排班显示"));
  // Has to follow the creation of both the memo and the combo box, as it finds them by name and
  // fills the one from the other.
  RebuildSchedulingNow();

  // Card results and their display mode.
  auto* results = new QWidget(inner_);
  results->setObjectName(QStringLiteral("tsCardResult"));
  auto* results_layout = new QHBoxLayout(results);
  auto* texts = new QFormLayout;
  // One entry for each name in CardResultEdits, read with the same index in the loop below.
  const char* initial[] = {"正常", "黑名单卡", "非允许时间刷卡", "灰名单卡", "刷卡时间短", "", "", ""};
  for (size_t i = 0; i < CardResultEdits().size(); ++i)
    texts->addRow(QStringLiteral("打卡结果%1:").arg(i + 1), Edit(results, CardResultEdits()[i], initial[i]));
  results_layout->addLayout(texts);
  auto* mode = new QGroupBox(QStringLiteral("打卡结果显示方式"), results);
  auto* mode_layout = new QVBoxLayout(mode);
  auto* by_inputs = new QCheckBox(QStringLiteral("按外部输入状态显示打卡结果"), mode);
  by_inputs->setObjectName(QStringLiteral("cbCardResultType"));
  mode_layout->addWidget(by_inputs);
  for (const ModeBox& box : kModeBoxes) {
    auto* check = new QCheckBox(QString::fromUtf8(box.caption), mode);
    check->setObjectName(QString::fromLatin1(box.name));
    mode_layout->addWidget(check);
  }
  mode_layout->addStretch(1);
  results_layout->addWidget(mode);
  inner_->addTab(results, QStringLiteral("打卡结果显示"));

  // Icons.
  logo_ = new LogoEditor(
      icons_, control_.ui(), [this] { return CurrentFolder(control_.context()); },
      [this] { ReadIcons(); }, inner_);
  inner_->addTab(logo_, QStringLiteral("LOGO"));

  // Power-on and login texts.
  auto* power = new QWidget(inner_);
  power->setObjectName(QStringLiteral("tsPowerOn"));
  auto* power_layout = new QFormLayout(power);
  const char* power_captions[] = {"初始化成功:", "网络初始化:", "名单记录初始化:", "射频初始化:", "时钟初始化:"};
  const char* power_texts[] = {"初始化成功", "网络初始化", "名单记录初始化", "射频初始化", "时钟初始化"};
  for (size_t i = 0; i < PowerOnEdits().size(); ++i)
    power_layout->addRow(QString::fromUtf8(power_captions[i]), Edit(power, PowerOnEdits()[i], power_texts[i]));
  power_layout->addRow(QStringLiteral("联机显示:"), Edit(power, "edConnection", "联机字符串"));
  power_layout->addRow(QStringLiteral("脱机显示:"), Edit(power, "edDisconnection", "脱机字符串"));
  inner_->addTab(power, QStringLiteral("上电字符串"));
  inner_->setCurrentIndex(0);
}

// A kind that is neither months nor weekdays gets the AM/PM memo. NamesKey falls through the same
// way, so memo and cache key stay paired.
QPlainTextEdit* DisplayExSheet::NamesMemo(int32_t kind) const {
  return Find<QPlainTextEdit>(sheet_, kind == kMonths ? "meMonth" : kind == kWeekdays ? "meWeek" : "meAMPM");
}
QString DisplayExSheet::NamesKey(int32_t kind) const {
  return kind == kMonths ? QStringLiteral("DisplayMonth")
                         : kind == kWeekdays ? QStringLiteral("DisplayWeek") : QStringLiteral("DisplayAMPM");
}

// The memo is emptied before the call, so after a failed read it shows nothing instead of names
// from an earlier device or read. The cache entry changes only on success.
CallResult DisplayExSheet::ReadNames(int32_t kind) {
  QPlainTextEdit* memo = NamesMemo(kind);
  memo->clear();
  QString text;
  const CallResult call = control_.server().Display.ReadTimeDisplayString(dev_id_(), kind, text);
  if (call.ok()) {
    // Only the month names go through the device-text conversion. Weekday and AM/PM texts are
    // taken as delivered, and WriteNames makes the same distinction, which keeps both directions
    // symmetrical.
    if (kind == kMonths) text = FromDeviceText(text);
    // Remembered after the conversion and with CR separators, the form MemoToDevice yields. An
    // unedited memo therefore compares equal on the next write.
    cache_.Remember(NamesKey(kind), text);
    DeviceToMemo(memo, text);
  }
  return call;
}

CallResult DisplayExSheet::WriteNames(int32_t kind) {
  const QString text = MemoToDevice(NamesMemo(kind));
  if (cache_.IsUnchanged(NamesKey(kind), text)) return CallResult::Code(0);
  const CallResult call =
      control_.server().Display.SetTimeDisplayString(dev_id_(), kind, kind == kMonths ? ToDeviceText(text) : text);
  // A failed write leaves the cache alone, so the next write still sees a difference and sends the
  // names again.
  if (call.ok()) cache_.Remember(NamesKey(kind), text);
  return call;
}

// Rebuilds the choices from the memo's lines. Each item carries its number as a string: "0" for no
// schedule, then "1" for the first line, so the six initial lines give "0" to "6". The selection
// falls back to item 0, so a caller that knows the current schedule must select it afterwards.
void DisplayExSheet::RebuildSchedulingNow() {
  auto* now = Find<QComboBox>(sheet_, "cbSchedulingNow");
  now->clear();
  now->addItem(QStringLiteral("不选择排班"), QStringLiteral("0"));
  const QString text = Find<QPlainTextEdit>(sheet_, "meScheduling")->toPlainText();
  const QStringList lines = text.isEmpty() ? QStringList() : SplitTextLines(text);
  for (int i = 0; i < lines.size(); ++i) now->addItem(lines[i], QString::number(i + 1));
  now->setCurrentIndex(0);
}

// Makes two independent calls, first for the texts and then for the current schedule. The second
// runs even if the first fails, and then selects among the items already in the list.
CallResult DisplayExSheet::ReadScheduling() {
  ServerWrappers& server = control_.server();
  int32_t control_word = 0;
  int32_t count = 0;
  QString text;
  CallResult result = server.Display.ReadSchedulingDisplayString(dev_id_(), control_word, count, text);
  if (result.ok()) {
    text = FromDeviceText(text);
    cache_.Remember(QStringLiteral("Scheduling_ControlWord"), QString::number(control_word));
    cache_.Remember(QStringLiteral("Scheduling_Count"), QString::number(count));
    cache_.Remember(QStringLiteral("Scheduling_DisplayString"), text);
    DeviceToMemo(Find<QPlainTextEdit>(sheet_, "meScheduling"), text);
    // Tests the single bit, so other bits in the control word do not affect the choice. Index 1 is
    // the entry for disabled keys.
    Find<QComboBox>(sheet_, "cbSchedulingKey")->setCurrentIndex((control_word & kSchedulingKeysOff) != 0 ? 1 : 0);
    RebuildSchedulingNow();
  }
  int32_t number = 0;
  QString unused;
  const CallResult current = server.Dev.ReadCurrentScheduling(dev_id_(), number, unused);
  if (current.ok()) {
    auto* now = Find<QComboBox>(sheet_, "cbSchedulingNow");
    // Must come after RebuildSchedulingNow, which resets the selection. The number is looked up in
    // its string form, as stored. A number without an item gives -1, which leaves the combo box
    // with nothing selected.
    now->setCurrentIndex(now->findData(QString::number(number)));
  }
  KeepFailure(result, current);
  return result;
}

CallResult DisplayExSheet::WriteScheduling() {
  auto* memo = Find<QPlainTextEdit>(sheet_, "meScheduling");
  const QString trimmed = memo->toPlainText().trimmed();
  // The trimmed text is put back into the memo before the count and the text are taken from it, so
  // both describe what the user sees. Closing empty lines thus never count as schedules.
  if (trimmed != memo->toPlainText()) memo->setPlainText(trimmed);
  const int32_t count = MemoLineCount(memo);
  const QString text = MemoToDevice(memo);
  const int32_t control_word = Find<QComboBox>(sheet_, "cbSchedulingKey")->currentIndex() == 1 ? kSchedulingKeysOff : 0;
  const QString word_text = QString::number(control_word);
  const QString count_text = QString::number(count);
  // The three values travel in one call, so a change in any of them sends all three. The step is
  // skipped only when none has changed.
  if (cache_.IsUnchanged(QStringLiteral("Scheduling_ControlWord"), word_text) &&
      cache_.IsUnchanged(QStringLiteral("Scheduling_Count"), count_text) &&
      cache_.IsUnchanged(QStringLiteral("Scheduling_DisplayString"), text))
    return CallResult::Code(0);
  const CallResult call =
      control_.server().Display.SetSchedulingDisplayString(dev_id_(), control_word, count, ToDeviceText(text));
  if (call.ok()) {
    cache_.Remember(QStringLiteral("Scheduling_ControlWord"), word_text);
    cache_.Remember(QStringLiteral("Scheduling_Count"), count_text);
    cache_.Remember(QStringLiteral("Scheduling_DisplayString"), text);
  }
  return call;
}

// Fills as many edits as there are lines, at most eight. With five lines the first five edits are
// set and the last three keep their text.
CallResult DisplayExSheet::ReadCardResults() {
  int32_t unused = 0;
  QString text;
  const CallResult call = control_.server().Display.ReadCardResult(dev_id_(), unused, text);
  if (call.ok()) {
    text = FromDeviceText(text);
    // Trimmed because WriteCardResults compares a trimmed text. The separators after the last
    // filled edit would otherwise look like a change.
    cache_.Remember(QStringLiteral("CardResult"), text.trimmed());
    const QStringList lines = SplitTextLines(text);
    for (size_t k = 0; k < CardResultEdits().size() && static_cast<qsizetype>(k) < lines.size(); ++k)
      Find<QLineEdit>(sheet_, CardResultEdits()[k])->setText(lines[static_cast<qsizetype>(k)]);
  }
  return call;
}

CallResult DisplayExSheet::WriteCardResults() {
  QString joined;
  for (const char* name : CardResultEdits()) joined += Find<QLineEdit>(sheet_, name)->text() + kCRLF;
  // Trimming removes the separators left by empty edits at the end: "A", "B" and six empty edits
  // become "A" CR "B". An empty edit between two filled ones keeps its separator and so its place.
  const QString text = joined.replace(kCRLF, kCR).trimmed();
  if (cache_.IsUnchanged(QStringLiteral("CardResult"), text)) return CallResult::Code(0);
  const CallResult call = control_.server().Display.SetCardResult(dev_id_(), ToDeviceText(text));
  if (call.ok()) cache_.Remember(QStringLiteral("CardResult"), text);
  return call;
}

// Only mode 1 checks the box; any other value clears it. Each input box then follows its own bit,
// so 0x21 checks cbIN1OK and cbIN2Enable and clears the other four.
CallResult DisplayExSheet::ReadCardResultMode() {
  int32_t mode = 0;
  int32_t bits = 0;
  const CallResult call = control_.server().Display.ReadCardResultType(dev_id_(), mode, bits);
  if (call.ok()) {
    Find<QCheckBox>(sheet_, "cbCardResultType")->setChecked(mode == 1);
    for (const ModeBox& box : kModeBoxes) Find<QCheckBox>(sheet_, box.name)->setChecked((bits & box.bit) != 0);
  }
  return call;
}

// Has no cache check, unlike the text writes: the mode and the mask go to the device on every run.
CallResult DisplayExSheet::WriteCardResultMode() {
  const int32_t mode = Find<QCheckBox>(sheet_, "cbCardResultType")->isChecked() ? 1 : 0;
  int32_t bits = 0;
  for (const ModeBox& box : kModeBoxes)
    if (Find<QCheckBox>(sheet_, box.name)->isChecked()) bits |= box.bit;
  return control_.server().Display.SetCardResultType(dev_id_(), mode, bits);
}

// Also handed to the logo editor as a callback, so it runs outside the registered step too. All
// grids and read marks are reset first; an icon that then fails stays blank and unmarked, and
// WriteIcons leaves it alone.
CallResult DisplayExSheet::ReadIcons() {
  for (IconGrid& icon : icons_) icon.Clear();
  icon_read_.fill(false);
  CallResult result = CallResult::Code(0);
  for (int n = 1; n <= kIconCount; ++n) {
    int32_t size = 0;
    QByteArray bytes;
    const CallResult call = control_.server().Display.ReadDeviceLogoBmp(dev_id_(), n, size, bytes);
    // A raised call ends the step at once. A plain failure is only noted, and the remaining icons
    // are still read.
    if (call.raised()) return call;
    if (!call.ok()) {
      result = call;
      continue;
    }
    if (!IconSizeFits(size)) {
      // Wider than the grid or half a column: nothing of it is kept.
      result = CallResult::Code(-1);
      continue;
    }
    IconGrid& icon = icons_[static_cast<size_t>(n - 1)];
    // Icon 1 alone decides the width selected in the editor. A column takes two bytes, so a size
    // of 32 selects width 16.
    if (n == 1) logo_->SelectWidth(size / 2);
    icon.size = size;
    // If the answer cannot be turned into a buffer, zero bytes of the reported size take its
    // place, so decoding and the cache still get a full-length icon.
    const QByteArray kept = VariantToNewBuffer(QVariant(bytes), size).value_or(QByteArray(size, '\0'));
    DecodeIcon(kept, icon);
    cache_.Remember(QStringLiteral("LOGO%1").arg(n), IconHex(kept));
    icon_read_[static_cast<size_t>(n - 1)] = true;
  }
  logo_->Repaint();
  // Holds the last failure of the loop, even when icons after it were read successfully.
  return result;
}

CallResult DisplayExSheet::WriteIcons() {
  // An index below 0 means no width is selected. The first width offered is chosen then, before
  // any icon is encoded.
  if (logo_->widthCombo()->currentIndex() < 0) logo_->SelectWidth(LogoEditor::Widths()[0]);
  CallResult result = CallResult::Code(0);
  for (int n = 1; n <= kIconCount; ++n) {
    // An unread icon has a blank grid. Sending it would overwrite the device's icon with that
    // blank, so it is passed over without counting as a failure.
    if (!icon_read_[static_cast<size_t>(n - 1)]) continue;
    const IconGrid& icon = icons_[static_cast<size_t>(n - 1)];
    const QByteArray bytes = EncodeIcon(icon);
    const QString key = QStringLiteral("LOGO%1").arg(n);
    const QString hex = IconHex(bytes);
    // Compares the hex form of the encoded grid with the one ReadIcons or an earlier write
    // remembered, so only edited icons cause a device call.
    if (cache_.IsUnchanged(key, hex)) continue;
    const CallResult call = control_.server().Display.SetDeviceLogoBmp(
        dev_id_(), n, BufferToVariant(bytes.constData(), bytes.size()), static_cast<int32_t>(bytes.size()));
    if (call.raised()) return call;
    if (call.ok())
      cache_.Remember(key, hex);
    else
      result = call;
  }
  return result;
}

// Sets an edit only if the text has a line for it; with three lines, the last two edits keep what
// they show.
CallResult DisplayExSheet::ReadPowerOn() {
  QString text;
  const CallResult call = control_.server().Display.ReadPowerOnString(dev_id_(), text);
  if (call.ok()) {
    text = FromDeviceText(text);
    cache_.Remember(QStringLiteral("PowerOnString"), text.trimmed());
    const QStringList lines = SplitTextLines(text);
    for (size_t k = 0; k < PowerOnEdits().size() && static_cast<qsizetype>(k) < lines.size(); ++k)
      Find<QLineEdit>(sheet_, PowerOnEdits()[k])->setText(lines[static_cast<qsizetype>(k)]);
  }
  return call;
}

CallResult DisplayExSheet::WritePowerOn() {
  QString text;
  // Every edit contributes a line, even an empty one, so the device gets five lines, each closed
  // by CR LF.
  for (const char* name : PowerOnEdits()) text += Find<QLineEdit>(sheet_, name)->text() + kCRLF;
  if (cache_.IsUnchanged(QStringLiteral("PowerOnString"), text)) return CallResult::Code(0);
  const CallResult call = control_.server().Display.SetPowerOnString(dev_id_(), ToDeviceText(text));
  // Kept trimmed, as a read keeps it: the texts go again on the next write.
  if (call.ok()) cache_.Remember(QStringLiteral("PowerOnString"), text.trimmed());
  return call;
}

CallResult DisplayExSheet::ReadLogin() {
  QString online;
  QString offline;
  const CallResult call = control_.server().Display.ReadLoginDisplayString(dev_id_(), online, offline);
  if (call.ok()) {
    auto* on = Find<QLineEdit>(sheet_, "edConnection");
    auto* off = Find<QLineEdit>(sheet_, "edDisconnection");
    on->setText(FromDeviceText(online));
    off->setText(FromDeviceText(offline));
    // Remembers what the edits hold, not the raw answer, since WriteLogin compares the edits' own
    // text.
    cache_.Remember(QStringLiteral("edConnection"), on->text());
    cache_.Remember(QStringLiteral("edDisconnection"), off->text());
  }
  return call;
}

CallResult DisplayExSheet::WriteLogin() {
  const QString online = Find<QLineEdit>(sheet_, "edConnection")->text();
  const QString offline = Find<QLineEdit>(sheet_, "edDisconnection")->text();
  // Both texts share one call, so changing either sends both.
  if (cache_.IsUnchanged(QStringLiteral("edConnection"), online) &&
      cache_.IsUnchanged(QStringLiteral("edDisconnection"), offline))
    return CallResult::Code(0);
  const CallResult call =
      control_.server().Display.SetLoginDisplayString(dev_id_(), ToDeviceText(online), ToDeviceText(offline));
  if (call.ok()) {
    cache_.Remember(QStringLiteral("edConnection"), online);
    cache_.Remember(QStringLiteral("edDisconnection"), offline);
  }
  return call;
}

// The sheet object belongs to the setup sheet's widget, while the registered steps keep a bare
// pointer to it. They must not run once that widget is destroyed. A read and its write share one
// step name.
void AttachDisplayExSheet(SetupSheet& setup) {
  TFDevSetup& control = setup.control();
  auto* sheet = new DisplayExSheet(control, setup.Cache(), setup.sheet(), [&control] { return control.devId(); });
  const StepOptions escapes{-1, true};
  const struct {
    const char* step;
    int32_t kind;
  } names[] = {{"MonthNames", DisplayExSheet::kMonths},
               {"WeekdayNames", DisplayExSheet::kWeekdays},
               {"AmPmTexts", DisplayExSheet::kAmPm}};
  for (const auto& n : names) {
    // Copied into each lambda, because the table is local and gone by the time the steps run.
    const int32_t kind = n.kind;
    setup.RegisterRead(QString::fromLatin1(n.step), [sheet, kind] { return sheet->ReadNames(kind); });
    setup.RegisterWrite(QString::fromLatin1(n.step), [sheet, kind] { return sheet->WriteNames(kind); });
  }
  setup.RegisterRead(QStringLiteral("SchedulingTexts"), [sheet] { return sheet->ReadScheduling(); });
  setup.RegisterWrite(QStringLiteral("SchedulingTexts"), [sheet] { return sheet->WriteScheduling(); });
  setup.RegisterRead(QStringLiteral("CardResultTexts"), [sheet] { return sheet->ReadCardResults(); });
  setup.RegisterWrite(QStringLiteral("CardResultTexts"), [sheet] { return sheet->WriteCardResults(); }, escapes);
  setup.RegisterRead(QStringLiteral("CardResultMode"), [sheet] { return sheet->ReadCardResultMode(); }, escapes);
  setup.RegisterWrite(QStringLiteral("CardResultMode"), [sheet] { return sheet->WriteCardResultMode(); }, escapes);
  setup.RegisterRead(QStringLiteral("Icons"), [sheet] { return sheet->ReadIcons(); }, escapes);
  setup.RegisterWrite(QStringLiteral("Icons"), [sheet] { return sheet->WriteIcons(); }, escapes);
  setup.RegisterRead(QStringLiteral("PowerOnTexts"), [sheet] { return sheet->ReadPowerOn(); });
  setup.RegisterWrite(QStringLiteral("PowerOnTexts"), [sheet] { return sheet->WritePowerOn(); });
  setup.RegisterRead(QStringLiteral("LoginTexts"), [sheet] { return sheet->ReadLogin(); });
  setup.RegisterWrite(QStringLiteral("LoginTexts"), [sheet] { return sheet->WriteLogin(); }, escapes);
}

}  // namespace qv::controls
