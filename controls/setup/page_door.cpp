/*
 * Builds the two door pages in code and moves their settings between widgets and device. The
 * attach functions create a sheet and register its Load and Save methods as read and write steps
 * under fixed names. A typical Load disables its group box, asks the device, fills the widgets,
 * puts the shown values in the setting cache and enables the box again; the matching Save compares
 * the widgets with that cache and calls the device on a difference. Widgets are looked up by
 * object name, so the name set in the constructor must match the one used by the steps. The work
 * mode page instead packs its radio buttons into one number.
 */
#include "setup/page_door.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/clock_dialogs.h"
#include "setup/door_dialogs.h"
#include "setup/door_rows.h"
#include "setup/edit_filters.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"
#include "text/exact_decimal.h"

namespace qv::controls {
namespace {

// The setting cache is given texts, so an index or mode word is turned into decimal digits the
// same way on load and on save. An unselected combo becomes "-1".
QString Decimal(int32_t v) { return QString::number(v); }

QGroupBox* Box(const char* name, const char* caption, QWidget* parent) {
  auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// The range also limits what a Load can show: QSpinBox::setValue moves a number outside low to
// high to the nearer end.
QSpinBox* NamedSpin(const char* name, int low, int high, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(low, high);
  return spin;
}

QComboBox* NamedCombo(const char* name, std::initializer_list<const char*> items, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  for (const char* item : items) combo->addItem(QString::fromUtf8(item));
  // Qt selects the first item as soon as one is added to an empty combo. Clearing that keeps
  // "nothing chosen" (index -1) apart from a real choice of item 0, and the Save methods rely on
  // it to send nothing before a load or a user's pick.
  combo->setCurrentIndex(-1);
  return combo;
}

void Labelled(QGridLayout* grid, int row, const char* label, QWidget* w, QWidget* parent) {
  auto* caption = new QLabel(QString::fromUtf8(label), parent);
  caption->setBuddy(w);
  grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(w, row, 1);
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// Shared by the read and write steps of both sheets, so a change here alters how all of them are
// registered.
const StepOptions kEscapes{.failure_value = -1, .raised_is_member_error = true};

}  // namespace

// Creates the widgets of the page under the object names that the Load and Save methods look up
// later. Widgets needed directly are kept in members; the others are reached through Spin, Combo
// and Group.
DoorSheet::DoorSheet(TFDevSetup& control, QWidget* sheet) : QObject(sheet), control_(control), sheet_(sheet) {
  IUiServices& ui = control.ui();
  auto* layout = new QGridLayout(sheet);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setHorizontalSpacing(10);
  layout->setVerticalSpacing(6);

  QGroupBox* times = Box("GroupBox18", "时间设置", sheet);
  auto* times_grid = new QGridLayout(times);
  const char* const time_labels[4] = {"开门保持时间:", "开门超时时间:", "布防延时时间:", "报警延时时间:"};
  for (int i = 0; i < 4; ++i) {
    // Row i gets the name SpinEdit(i+1), and LoadDoorTimes and SaveDoorTimes use the same number
    // as the device's item: row 0 is SpinEdit1 and item 1. Reordering the labels would therefore
    // put them on other settings.
    const QByteArray name = "SpinEdit" + QByteArray::number(i + 1);
    Labelled(times_grid, i, time_labels[i], NamedSpin(name.constData(), 1, 99, times), times);
  }
  layout->addWidget(times, 0, 0);

  QGroupBox* correct = Box("GroupBox24", "自动调正时间", sheet);
  auto* correct_grid = new QGridLayout(correct);
  // The position in this list is the number exchanged with the device, 0 to 2, so items can't be
  // reordered or inserted without changing what is sent.
  Labelled(correct_grid, 0, "调整方式:", NamedCombo("cbCorrectType", {"不调整", "调快", "调慢"}, correct), correct);
  Labelled(correct_grid, 1, "调整周期:", NamedCombo("cbCorrectRound", {"每天"}, correct), correct);
  Labelled(correct_grid, 2, "调整秒数:", NamedSpin("SpinEdit5", 0, 99, correct), correct);
  layout->addWidget(correct, 0, 1);

  QGroupBox* readers = Box("GroupBox25", "进出门类型", sheet);
  auto* readers_grid = new QGridLayout(readers);
  Labelled(readers_grid, 0, "内读卡器1:",
           NamedCombo("cbInReader", {"读卡器无效", "进门读卡器", "出门读卡器"}, readers), readers);
  Labelled(readers_grid, 1, "外读卡器1:",
           NamedCombo("cbOutReader", {"读卡器无效", "进门读卡器", "出门读卡器"}, readers), readers);
  readers_grid->setRowStretch(2, 1);
  readers_grid->setColumnStretch(1, 1);
  layout->addWidget(readers, 0, 2);

  QGroupBox* open_kind = Box("GroupBox20", "开门方式", sheet);
  auto* open_layout = new QVBoxLayout(open_kind);
  // SaveOpenKind sends the item index itself, 0 to 5, which makes the order of these texts part of
  // the device protocol.
  open_layout->addWidget(NamedCombo("cbOpenDoorType",
                                    {"卡或密码(普通开门密码)", "只刷卡", "只密码(普通开门密码)", "卡+密码(个人开门密码)",
                                     "任意多卡开门(需设置任意卡的卡数)", "指定多卡开门(需下载指定卡信息)"},
                                    open_kind));
  QGroupBox* card_count = Box("GroupBox9", "任意多卡开门卡数", sheet);
  auto* count_layout = new QVBoxLayout(card_count);
  // Unlike the other combos, this one is read and written by its text: choosing the first item
  // sends 2, not 0. Each item must therefore stay a plain number.
  count_layout->addWidget(
      NamedCombo("cbCardcount", {"2", "3", "4", "5", "6", "7", "8", "9", "10"}, card_count));
  QGroupBox* warning = Box("GroupBox23", "记录预警值(%)", sheet);
  auto* warning_layout = new QVBoxLayout(warning);
  warning_layout->addWidget(NamedSpin("SpinEdit6", 0, 99, warning));
  QGroupBox* backlight = Box("GroupBox27", "显示屏背光", sheet);
  auto* backlight_layout = new QVBoxLayout(backlight);
  backlight_layout->addWidget(NamedCombo(
      "cbBlackLight", {"自动(打卡时间亮)", "背光灯常亮", "常灭", "允许打卡时间段亮"}, backlight));
  auto* middle = new QGridLayout;
  middle->addWidget(open_kind, 0, 0);
  middle->addWidget(card_count, 0, 1);
  middle->addWidget(warning, 1, 0);
  middle->addWidget(backlight, 1, 1);
  layout->addLayout(middle, 1, 0, 1, 2);

  QGroupBox* intervals = Box("GroupBox26", "打卡间隔", sheet);
  auto* intervals_grid = new QGridLayout(intervals);
  same_card_ = new QLineEdit(intervals);
  same_card_->setObjectName(QStringLiteral("edDoorTheSameCard"));
  same_card_->setMaxLength(3);
  same_card_->setMaximumWidth(70);
  between_cards_ = new QLineEdit(intervals);
  between_cards_->setObjectName(QStringLiteral("edDoorBetweenTwoCard"));
  between_cards_->setMaxLength(4);
  between_cards_->setMaximumWidth(70);
  auto* same_label = new QLabel(QStringLiteral("相同卡最小时间间隔(0-65535秒)"), intervals);
  auto* between_label = new QLabel(QStringLiteral("异卡刷卡时间间隔(0,0.1---2秒)"), intervals);
  between_label->setObjectName(QStringLiteral("lbDoorBetweenTwoCard"));
  intervals_grid->addWidget(same_label, 0, 0);
  intervals_grid->addWidget(same_card_, 0, 1);
  intervals_grid->addWidget(between_label, 1, 0);
  intervals_grid->addWidget(between_cards_, 1, 1);
  // The label and edit for the second interval start hidden, yet the edit must exist, since the
  // interval steps pass both edits to intervals_ by reference.
  between_label->setVisible(false);
  between_cards_->setVisible(false);
  BindRepeatSpaceKeyPress(*same_card_, ui);
  BindBrushSpaceKeyPress(*between_cards_, ui);
  BindBrushSpaceExit(*between_cards_, ui);
  layout->addWidget(intervals, 1, 2);

  // Real-time door commands and the door state.
  QGroupBox* commands = Box("GroupBox32", "门禁实时控制", sheet);
  auto* commands_grid = new QGridLayout(commands);
  auto* send_action = new QComboBox(commands);
  send_action->setObjectName(QStringLiteral("cbSendActioin"));
  // SendAction turns the position in this list into the command number, so the order of
  // DoorCommandNames matters. Selecting item 0 at the start means there is a command to send from
  // the beginning.
  send_action->addItems(DoorCommandNames());
  send_action->setCurrentIndex(0);
  QAction* act_send =
      MakeAction(sheet, QStringLiteral("ActSendAction"), QStringLiteral("发送门禁控制命令"), [this] { SendAction(); });
  QAction* act_state =
      MakeAction(sheet, QStringLiteral("ActReadDoorState"), QStringLiteral("读门禁状态"), [this] { ReadDoorState(); });
  QPushButton* send = Button("btnSendAction", "发送门禁命令", commands);
  QPushButton* read_state = Button("btnReadDoorState", "读门禁状态", commands);
  // The buttons only trigger the actions, so a click and a trigger from elsewhere take the same
  // path.
  connect(send, &QPushButton::clicked, act_send, &QAction::trigger);
  connect(read_state, &QPushButton::clicked, act_state, &QAction::trigger);
  action_result_ = new QLabel(commands);
  action_result_->setObjectName(QStringLiteral("Label174"));
  state_ = new QPlainTextEdit(commands);
  state_->setObjectName(QStringLiteral("Memo6"));
  state_->setReadOnly(true);
  state_->setFixedHeight(150);
  commands_grid->addWidget(send_action, 0, 0);
  commands_grid->addWidget(send, 0, 1);
  commands_grid->addWidget(action_result_, 0, 2);
  commands_grid->addWidget(read_state, 1, 1);
  commands_grid->addWidget(state_, 2, 0, 1, 3);
  layout->addWidget(commands, 2, 0, 1, 2);

  // Door passwords and the open-door card groups.
  QGroupBox* others = Box("GroupBox33", "密码与卡组", sheet);
  auto* others_layout = new QVBoxLayout(others);
  // Capturing ui by reference is valid after the constructor returns, because it refers to the
  // control's service object and not to a local one. The server and device id are fetched when the
  // action runs, so a device id changed in the meantime is used.
  QAction* act_pwd = MakeAction(sheet, QStringLiteral("ActSetDoorPwd"), QStringLiteral("设置密码"), [this, &ui] {
    ActSetDoorPwd(ui, &control_, control_.server(), control_.devId());
  });
  QAction* act_cards =
      MakeAction(sheet, QStringLiteral("ActSetCardArray"), QStringLiteral("设置卡组"), [this, &ui] {
        ActSetCardArray(ui, &control_, control_.server(), control_.devId(), control_.cache());
      });
  QPushButton* pwd = Button("btnSetDoorPwd", "设置密码", others);
  QPushButton* cards = Button("btnSetCardArray", "设置卡组", others);
  connect(pwd, &QPushButton::clicked, act_pwd, &QAction::trigger);
  connect(cards, &QPushButton::clicked, act_cards, &QAction::trigger);
  others_layout->addWidget(pwd);
  others_layout->addWidget(cards);
  others_layout->addStretch(1);
  layout->addWidget(others, 2, 2);
  layout->setRowStretch(3, 1);
  for (int column = 0; column < 3; ++column) layout->setColumnStretch(column, 1);
}

// Gives null when the widget found is of another type. The callers use the result without a test,
// so a name passed here must belong to a spin box built in the constructor; Combo and Group have
// the same rule.
QSpinBox* DoorSheet::Spin(const char* name) const {
  return qobject_cast<QSpinBox*>(FindWidget(sheet_, QString::fromLatin1(name)));
}
QComboBox* DoorSheet::Combo(const char* name) const {
  return qobject_cast<QComboBox*>(FindWidget(sheet_, QString::fromLatin1(name)));
}
QGroupBox* DoorSheet::Group(const char* name) const {
  return qobject_cast<QGroupBox*>(FindWidget(sheet_, QString::fromLatin1(name)));
}

// --- door times ----------------------------------------------------------------------------------

CallResult DoorSheet::LoadDoorTimes() {
  QGroupBox* box = Group("GroupBox18");
  // The box is enabled again only after all four items have arrived. If item 3 fails, items 1 and
  // 2 are already shown and remembered, but the box stays disabled and SaveDoorTimes skips the
  // whole group.
  box->setEnabled(false);
  for (int item = 1; item <= 4; ++item) {
    int32_t value = 0;
    const CallResult call = control_.server().Door.ReadDoorTimeParam(control_.devId(), item, value);
    if (!call.ok()) return call;
    const QByteArray name = "SpinEdit" + QByteArray::number(item);
    QSpinBox* spin = Spin(name.constData());
    spin->setValue(value);
    // The shown text is remembered, not the number received. With a range of 1 to 99, a 0 from the
    // device shows as 1 and "1" is remembered, so a save without edits sends nothing.
    control_.cache().Remember(QString::fromLatin1(name), spin->text());
  }
  box->setEnabled(true);
  return CallResult::Code(0);
}

// Writes one spin box if its text differs from the cached one. The cache is updated only after a
// successful call, so a failed write is tried again at the next save. It doesn't look at the group
// box; the callers test that first.
CallResult DoorSheet::SaveSpin(const char* name, const std::function<CallResult(int32_t)>& write) {
  QSpinBox* spin = Spin(name);
  const QString text = spin->text();
  if (control_.cache().IsUnchanged(QString::fromLatin1(name), text)) return CallResult::Code(0);
  const CallResult call = write(spin->value());
  if (call.ok()) control_.cache().Remember(QString::fromLatin1(name), text);
  return call;
}

CallResult DoorSheet::SaveDoorTimes() {
  // isEnabled() is also false while a parent widget is disabled, so the write is skipped then too,
  // with code 0.
  if (!Group("GroupBox18")->isEnabled()) return CallResult::Code(0);
  CallResult last = CallResult::Code(0);
  for (int item = 1; item <= 4; ++item) {
    const QByteArray name = "SpinEdit" + QByteArray::number(item);
    // SaveSpin calls the lambda before it returns, and item is copied into it, so each pass writes
    // under its own number.
    last = SaveSpin(name.constData(), [this, item](int32_t value) {
      return control_.server().Door.SetDoorTimeParam(control_.devId(), item, value);
    });
  }
  return last;
}

// --- combos by item index ------------------------------------------------------------------------

CallResult DoorSheet::LoadIndex(const char* box, const char* combo_name,
                                const std::function<CallResult(int32_t&)>& read) {
  // Shared load for combos whose item index is the device's number. It returns the result of the
  // read callback, and on failure leaves both the combo and the cache as they were.
  QGroupBox* group = Group(box);
  group->setEnabled(false);
  int32_t value = 0;
  const CallResult call = read(value);
  if (!call.ok()) return call;
  QComboBox* combo = Combo(combo_name);
  // A number without an item keeps the current selection, and that selection is what gets
  // remembered. A 7 for a combo of six items that has nothing selected leaves index -1 and
  // remembers "-1"; SaveIndex then stops at the negative index.
  if (value >= 0 && value < combo->count()) combo->setCurrentIndex(value);
  control_.cache().Remember(QString::fromLatin1(combo_name), Decimal(combo->currentIndex()));
  group->setEnabled(true);
  return call;
}

CallResult DoorSheet::SaveIndex(const char* box, const char* combo_name,
                                const std::function<CallResult(int32_t)>& write) {
  // Code 0 is returned both for a skipped write and for a successful one, so a caller that must
  // tell them apart has to check beforehand, as SaveReaderTypes does.
  if (!Group(box)->isEnabled()) return CallResult::Code(0);
  const int32_t index = Combo(combo_name)->currentIndex();
  // Nothing chosen: nothing to write.
  if (index < 0) return CallResult::Code(0);
  if (control_.cache().IsUnchanged(QString::fromLatin1(combo_name), Decimal(index))) return CallResult::Code(0);
  const CallResult call = write(index);
  // Remembered only on success, so a refused value still counts as changed at the next save.
  if (call.ok()) control_.cache().Remember(QString::fromLatin1(combo_name), Decimal(index));
  return call;
}

// --- automatic clock adjustment ------------------------------------------------------------------

CallResult DoorSheet::LoadAutoCorrect() {
  QGroupBox* box = Group("GroupBox24");
  box->setEnabled(false);
  int32_t kind = 0, cycle = 0, seconds = 0;
  const CallResult call = control_.server().Door.ReadAutoCorrectTime(control_.devId(), kind, cycle, seconds);
  if (!call.ok()) return call;
  QComboBox* type = Combo("cbCorrectType");
  // The three values come from one call, but only a known kind moves the combo. For another kind
  // the earlier selection stays and is the one remembered, while the seconds are still filled in.
  if (kind >= 0 && kind <= 2) type->setCurrentIndex(kind);
  // The cycle read from the device isn't shown: the combo has one item, which is selected whatever
  // the value was.
  Combo("cbCorrectRound")->setCurrentIndex(0);
  Spin("SpinEdit5")->setValue(seconds);
  SettingCache& cache = control_.cache();
  cache.Remember(QStringLiteral("cbCorrectType"), Decimal(type->currentIndex()));
  cache.Remember(QStringLiteral("cbCorrectRound"), Decimal(0));
  cache.Remember(QStringLiteral("SpinEdit5"), Spin("SpinEdit5")->text());
  box->setEnabled(true);
  return call;
}

CallResult DoorSheet::SaveAutoCorrect() {
  if (!Group("GroupBox24")->isEnabled()) return CallResult::Code(0);
  const int32_t kind = Combo("cbCorrectType")->currentIndex();
  // Without a chosen kind nothing is sent, even if the seconds were edited, because the device
  // takes both in a single call.
  if (kind < 0) return CallResult::Code(0);
  QSpinBox* seconds = Spin("SpinEdit5");
  SettingCache& cache = control_.cache();
  // Either difference sends the full set. With kind 1 unchanged and the seconds edited from 5 to
  // 8, the call carries kind 1, cycle 1 and 8 seconds.
  if (cache.IsUnchanged(QStringLiteral("cbCorrectType"), Decimal(kind)) &&
      cache.IsUnchanged(QStringLiteral("SpinEdit5"), seconds->text()))
    return CallResult::Code(0);
  // The cycle is always daily.
  const CallResult call = control_.server().Door.SetAutoCorrectTime(control_.devId(), kind, 1, seconds->value());
  if (call.ok()) {
    cache.Remember(QStringLiteral("cbCorrectType"), Decimal(kind));
    cache.Remember(QStringLiteral("SpinEdit5"), seconds->text());
  }
  return call;
}

// --- reader enter types --------------------------------------------------------------------------

namespace {
// Reader numbers passed to ReadDoorReaderEnterType and SetDoorReaderEnterType; load and save must
// pair them with the same combos.
constexpr int32_t kInnerReader = 1;
constexpr int32_t kOuterReader = 129;
}  // namespace

// Reads the inner reader, then the outer one, and enables their common box only when both succeed.
// A failure at the second leaves the first shown and remembered, but with the box disabled neither
// is written.
CallResult DoorSheet::LoadReaderTypes() {
  QGroupBox* box = Group("GroupBox25");
  box->setEnabled(false);
  for (auto [reader, name] : {std::pair{kInnerReader, "cbInReader"}, std::pair{kOuterReader, "cbOutReader"}}) {
    int32_t type = 0;
    const CallResult call = control_.server().Door.ReadDoorReaderEnterType(control_.devId(), reader, type);
    if (!call.ok()) return call;
    QComboBox* combo = Combo(name);
    if (type >= 0 && type <= 2) combo->setCurrentIndex(type);
    control_.cache().Remember(QString::fromLatin1(name), Decimal(combo->currentIndex()));
  }
  box->setEnabled(true);
  return CallResult::Code(0);
}

CallResult DoorSheet::SaveReaderTypes() {
  CallResult last = CallResult::Code(0);
  for (auto [reader, name] : {std::pair{kInnerReader, "cbInReader"}, std::pair{kOuterReader, "cbOutReader"}}) {
    // A structured binding can't be captured by a lambda before C++20, hence the plain copy.
    const int32_t r = reader;
    const QComboBox* combo = Combo(name);
    // Must be worked out before SaveIndex runs, because a successful SaveIndex stores the new
    // index and the comparison would then say unchanged.
    const bool sends = combo->currentIndex() >= 0 &&
                       !control_.cache().IsUnchanged(QString::fromLatin1(name), Decimal(combo->currentIndex()));
    const CallResult call = SaveIndex("GroupBox25", name, [this, r](int32_t type) {
      return control_.server().Door.SetDoorReaderEnterType(control_.devId(), r, type);
    });
    // Only a reader with a pending change sets the result. If the inner write fails and the outer
    // reader is unchanged, the inner failure is returned instead of the code 0 of the skipped
    // write.
    if (sends) last = call;
  }
  return last;
}

// --- open kind, card count, record warning, backlight -------------------------------------------

CallResult DoorSheet::LoadOpenKind() {
  return LoadIndex("GroupBox20", "cbOpenDoorType",
                   [this](int32_t& kind) { return control_.server().Door.ReadDoorOpenKind(control_.devId(), kind); });
}
CallResult DoorSheet::SaveOpenKind() {
  return SaveIndex("GroupBox20", "cbOpenDoorType",
                   [this](int32_t kind) { return control_.server().Door.SetDoorOpenKind(control_.devId(), kind); });
}

CallResult DoorSheet::LoadCardCount() {
  QGroupBox* box = Group("GroupBox9");
  box->setEnabled(false);
  int32_t count = 0;
  const CallResult call = control_.server().Door.ReadCardCountOfOpenDoor(control_.devId(), count);
  if (!call.ok()) return call;
  QComboBox* combo = Combo("cbCardcount");
  // Looks for the item whose text is exactly the number: a count of 4 finds "4" at index 2. A
  // count that isn't listed gives -1 and leaves the selection alone.
  const int at = combo->findText(Decimal(count));
  if (at >= 0) combo->setCurrentIndex(at);
  // The combo's text, as the write compares it.
  control_.cache().Remember(QStringLiteral("cbCardcount"), combo->currentText());
  box->setEnabled(true);
  return call;
}

CallResult DoorSheet::SaveCardCount() {
  if (!Group("GroupBox9")->isEnabled()) return CallResult::Code(0);
  const QComboBox* combo = Combo("cbCardcount");
  if (combo->currentIndex() < 0) return CallResult::Code(0);
  const QString text = combo->currentText();
  if (control_.cache().IsUnchanged(QStringLiteral("cbCardcount"), text)) return CallResult::Code(0);
  // The text is one of the listed numbers, so toInt() yields the count itself, for example 10 for
  // the last item.
  const CallResult call = control_.server().Door.SetCardCountOfOpenDoor(control_.devId(), text.toInt());
  if (call.ok()) control_.cache().Remember(QStringLiteral("cbCardcount"), text);
  return call;
}

CallResult DoorSheet::LoadRecordWarning() {
  QGroupBox* box = Group("GroupBox23");
  box->setEnabled(false);
  int32_t level = 0;
  const CallResult call = control_.server().Door.ReadRecordWarning(control_.devId(), level);
  if (!call.ok()) return call;
  // The spin box holds 0 to 99, so a higher level from the device is shown and remembered as 99.
  Spin("SpinEdit6")->setValue(level);
  control_.cache().Remember(QStringLiteral("SpinEdit6"), Spin("SpinEdit6")->text());
  box->setEnabled(true);
  return call;
}

CallResult DoorSheet::SaveRecordWarning() {
  if (!Group("GroupBox23")->isEnabled()) return CallResult::Code(0);
  // SaveSpin does the comparison and the remembering; the enabled test has to come first, since
  // SaveSpin knows nothing of the group box.
  return SaveSpin("SpinEdit6",
                  [this](int32_t level) { return control_.server().Door.SetRecordWarning(control_.devId(), level); });
}

CallResult DoorSheet::LoadDoorBacklight() {
  return LoadIndex("GroupBox27", "cbBlackLight", [this](int32_t& type) {
    return control_.server().Door.ReadBlackLightDisplayType(control_.devId(), type);
  });
}
CallResult DoorSheet::SaveDoorBacklight() {
  return SaveIndex("GroupBox27", "cbBlackLight", [this](int32_t type) {
    return control_.server().Door.SetBlackLightDisplayType(control_.devId(), type);
  });
}

// --- card intervals ------------------------------------------------------------------------------

CallResult DoorSheet::LoadDoorCardInterval() { return intervals_.Read(control_, *same_card_, *between_cards_); }

// Seconds as whole seconds; seconds to milliseconds as they are.
CallResult DoorSheet::SaveDoorCardInterval() { return intervals_.Write(control_, *same_card_, *between_cards_); }

// --- door commands -------------------------------------------------------------------------------

void DoorSheet::SendAction() {
  // Commands count from 1 while combo items count from 0: the first item sends 1.
  const int32_t command = Combo("cbSendActioin")->currentIndex() + 1;
  IUiServices& ui = control_.ui();
  // The beep and the label follow the same code, in which 0 means success. The command goes out on
  // every click, with no cache involved.
  const int32_t code =
      BeepResult(ui, StepCode(control_.server().Door.RealControlDoor(control_.devId(), command), -1));
  action_result_->setText(code == 0 ? QStringLiteral("发送命令成功") : QStringLiteral("发送命令失败"));
}

void DoorSheet::ReadDoorState() {
  int32_t word = 0;
  const int32_t code =
      BeepResult(control_.ui(), StepCode(control_.server().Door.RealReadDoorState(control_.devId(), word), -1));
  // Cleared whatever the outcome, so that after a failed read the memo doesn't go on showing an
  // earlier state.
  state_->clear();
  if (code == 0) state_->setPlainText(DoorStateLines(word).join(QLatin1Char('\n')));
}

// --- door work mode ------------------------------------------------------------------------------

namespace {
// One group box with its buttons, listed in the order they appear on screen. The number ties a
// button to its slot in radios_ and so to its meaning in GatherMode and ShowMode.
struct RadioGroup {
  const char* name;
  const char* caption;
  std::initializer_list<std::pair<int, const char*>> radios;  // radio number, caption
};
// Numbers 1 to 12 each occur once, which GatherMode and ShowMode need since they use the slots
// without a null test. The display order is free: 8 stands above 7 and 12 above 11.
const RadioGroup kModeGroups[] = {
    {"rgGroupCheck", "分组刷卡检查控制", {{1, "检查IC卡组别与设备组别"}, {2, "不进行组别比较"}}},
    {"rgEventSave",
     "事件存储控制",
     {{3, "不保存事件"}, {4, "保存报警事件"}, {5, "保存报警和普通事件"}, {6, "保存所有事件"}}},
    {"rgFirstOpen", "首入常开", {{8, "启用(有效卡后门常开)"}, {7, "不启用(常开时间段内常开)"}}},
    {"rgAntiPassback", "防潜回", {{9, "有效"}, {10, "无效"}}},
    {"rgModeSwitch", "工作模式切换", {{12, "手动"}, {11, "自动"}}},
};
}  // namespace

DoorWorkModeSheet::DoorWorkModeSheet(TFDevSetup& control, QWidget* sheet) : QObject(sheet), control_(control) {
  auto* layout = new QGridLayout(sheet);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setHorizontalSpacing(10);
  layout->setVerticalSpacing(8);
  int at = 0;
  for (const RadioGroup& g : kModeGroups) {
    QGroupBox* box = Box(g.name, g.caption, sheet);
    // Each group has a parent box of its own. Radio buttons exclude one another among the children
    // of one parent, so a choice in one group leaves the other groups alone.
    auto* box_layout = new QVBoxLayout(box);
    for (auto [number, caption] : g.radios) {
      auto* radio = new QRadioButton(QString::fromUtf8(caption), box);
      radio->setObjectName(QStringLiteral("Radio%1").arg(number));
      radios_[number] = radio;
      box_layout->addWidget(radio);
    }
    box_layout->addStretch(1);
    // Fills three columns row by row: the fourth group (at = 3) lands in row 1, column 0.
    layout->addWidget(box, at / 3, at % 3);
    ++at;
  }
  layout->setRowStretch(2, 1);
  for (int column = 0; column < 3; ++column) layout->setColumnStretch(column, 1);
}

// Builds the mode word from the checked buttons. Buttons 2, 3, 7, 10 and 11 stand for cleared bits
// and add nothing, so a page with nothing checked gives 0, just like those five together. Example:
// 1, 6, 8, 10 and 12 checked give 0x01 + 0x06 + 0x08 + 0x80 = 0x8F.
int32_t DoorWorkModeSheet::GatherMode() const {
  int32_t word = 0;
  if (radios_[1]->isChecked()) word |= 0x01;
  if (radios_[4]->isChecked()) word |= 0x02;
  if (radios_[5]->isChecked()) word |= 0x04;
  if (radios_[6]->isChecked()) word |= 0x06;
  if (radios_[8]->isChecked()) word |= 0x08;
  if (radios_[9]->isChecked()) word |= 0x10;
  if (radios_[12]->isChecked()) word |= 0x80;
  return word;
}

// Reverse of GatherMode. It checks one button in each group, and Qt unchecks the others there, so
// no button has to be cleared by hand.
void DoorWorkModeSheet::ShowMode(int32_t word) {
  (word & 0x01 ? radios_[1] : radios_[2])->setChecked(true);
  // Bits 1 and 2 are one field of four values and must be compared together: testing bit 1 alone
  // would take 0x06 for button 4 instead of button 6.
  const int events = word & 0x06;
  (events == 0x06 ? radios_[6] : events == 0x02 ? radios_[4] : events == 0x04 ? radios_[5] : radios_[3])
      ->setChecked(true);
  (word & 0x08 ? radios_[8] : radios_[7])->setChecked(true);
  (word & 0x10 ? radios_[9] : radios_[10])->setChecked(true);
  (word & 0x80 ? radios_[12] : radios_[11])->setChecked(true);
}

CallResult DoorWorkModeSheet::LoadDoorWorkMode() {
  int32_t word = 0;
  const CallResult call = control_.server().Dev.ReadDoorMachineMode(control_.devId(), word);
  // A failed read changes neither the radio buttons nor the remembered word.
  if (!call.ok()) return call;
  control_.cache().Remember(QStringLiteral("DoorMode"), Decimal(word));
  ShowMode(word);
  return call;
}

CallResult DoorWorkModeSheet::SaveDoorWorkMode() {
  const int32_t word = GatherMode();
  // The whole word is compared, so changing a single group sends all five settings again in one
  // call.
  if (control_.cache().IsUnchanged(QStringLiteral("DoorMode"), Decimal(word))) return CallResult::Code(0);
  return control_.server().Dev.SetDoorMachineMode(control_.devId(), word);
}

// --- attach --------------------------------------------------------------------------------------

void AttachDoorSheet(SetupSheet& setup) {
  // Neither sheet pointer is stored here: the page widget is the QObject parent and deletes the
  // sheet, while the registered steps keep using the pointer.
  auto* sheet = new DoorSheet(setup.control(), setup.sheet());
  struct Step {
    const char* name;
    CallResult (DoorSheet::*load)();
    CallResult (DoorSheet::*save)();
  };
  const Step steps[] = {
      {"DoorTimeParams", &DoorSheet::LoadDoorTimes, &DoorSheet::SaveDoorTimes},
      {"AutoTimeCorrection", &DoorSheet::LoadAutoCorrect, &DoorSheet::SaveAutoCorrect},
      {"ReaderEntryType", &DoorSheet::LoadReaderTypes, &DoorSheet::SaveReaderTypes},
      {"DoorOpenKind", &DoorSheet::LoadOpenKind, &DoorSheet::SaveOpenKind},
      {"RecordWarning", &DoorSheet::LoadRecordWarning, &DoorSheet::SaveRecordWarning},
      {"CardsToOpen", &DoorSheet::LoadCardCount, &DoorSheet::SaveCardCount},
      {"BacklightDisplayType", &DoorSheet::LoadDoorBacklight, &DoorSheet::SaveDoorBacklight},
      {"DoorSwipeIntervals", &DoorSheet::LoadDoorCardInterval, &DoorSheet::SaveDoorCardInterval},
  };
  for (const Step& s : steps) {
    // The member pointers are copied so the lambdas can hold them by value. The steps array is
    // local and gone by the time a step runs, so a captured reference to s would dangle.
    const auto load = s.load;
    const auto save = s.save;
    setup.RegisterRead(QString::fromLatin1(s.name), [sheet, load] { return (sheet->*load)(); }, kEscapes);
    setup.RegisterWrite(QString::fromLatin1(s.name), [sheet, save] { return (sheet->*save)(); }, kEscapes);
  }
}

void AttachDoorWorkModeSheet(SetupSheet& setup) {
  auto* sheet = new DoorWorkModeSheet(setup.control(), setup.sheet());
  setup.RegisterRead(QStringLiteral("DoorMachineMode"), [sheet] { return sheet->LoadDoorWorkMode(); }, kEscapes);
  setup.RegisterWrite(QStringLiteral("DoorMachineMode"), [sheet] { return sheet->SaveDoorWorkMode(); }, kEscapes);
}

}  // namespace qv::controls
