/*
 * Builds one tab per input from a table of option groups and converts between each tab's widgets
 * and one integer word. The constructor makes the boxes and radio buttons from the table, Read
 * checks the buttons whose values match the word, and Word ORs the checked values together again.
 * FunctionChanged resets an input's groups and enables those of the chosen function; both
 * conversions skip disabled groups. The words of a successful read or write go into the control's
 * cache, which Write compares with before it calls the server.
 */
#include "setup/page_interface.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>
#include <vector>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"

namespace qv::controls {

// Each button gets its own exclusivity setting back after the unchecking, so the group works as a
// one-of-several choice again. Nested children are searched too.
void ClearRadioButtons(QGroupBox& box) {
  for (QRadioButton* button : box.findChildren<QRadioButton*>()) {
    // An exclusive button cannot be unchecked on its own.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
  }
}

namespace {

constexpr int kInputs = 3;
constexpr int32_t kFunctionMask = 0xF0;
constexpr int32_t kReaderFunction = 0;
constexpr int32_t kSerialFunction = 16;
constexpr int32_t kStateFunction = 128;
constexpr int32_t kAlarmFunctions[] = {144, 160, 176};
// The alarm functions put two independent choices into the low four bits: bits 0-2 hold the alarm
// condition, bit 3 the door action. Separate masks let each group be matched without the other's
// bits.
constexpr int32_t kAlarmLevelMask = 0x07;
constexpr int32_t kOpenDoorBit = 0x08;
constexpr int32_t kOptionMask = 0x0F;

struct Option {
  QString name;
  QString caption;
  int32_t value;
};
struct OptionGroup {
  QString name;
  QString caption;
  std::vector<int32_t> functions;  // the functions that enable it
  int32_t mask;                    // the bits of the word its buttons set
  std::vector<Option> options;
};

// The option groups of input `n` (1-3), in the order the tab shows them.
std::vector<OptionGroup> GroupsOf(int n) {
  const QString in = QStringLiteral("rbIN%1").arg(n);
  std::vector<OptionGroup> groups;
  // IN3 gets no second-reader group. No other group lists function 0, so with that function all
  // option groups of IN3 stay disabled.
  if (n != 3)
    groups.push_back({QStringLiteral("gbIN%1Reader").arg(n), QStringLiteral("第二读头"), {kReaderFunction}, kOptionMask,
                      {{in + "ABA", QStringLiteral("仅ABA"), 1},
                       {in + "WEG", QStringLiteral("仅韦根"), 2},
                       {in + "ABA_WEG", QStringLiteral("ABA和韦根"), 3}}});
  groups.push_back({QStringLiteral("gbIN%1Serial").arg(n), QStringLiteral("串口数据"), {kSerialFunction}, kOptionMask,
                    {{in + "EnableReceive", QStringLiteral("接收"), 1},
                     {in + "EnableSend", QStringLiteral("发送"), 2},
                     {in + "ReceiveSend", QStringLiteral("接收和发送"), 3}}});
  // The option names differ in letter case between the inputs, and findChild compares names
  // exactly. Read and Word look the buttons up by the names stored here, which the constructor
  // also assigned.
  groups.push_back({QStringLiteral("gbIN%1State").arg(n), QStringLiteral("状态检测"), {kStateFunction}, kOptionMask,
                    {{in + "Positive", QStringLiteral("正逻辑"), 0},
                     {in + "Negative", QStringLiteral("负逻辑"), 1},
                     {in + (n == 1 ? "_State_LowToHigh" : "_State_LowtoHigh"), QStringLiteral("上升沿"), 2},
                     {in + (n == 3 ? "_State_HighToLow" : "_state_HighToLow"), QStringLiteral("下降沿"), 3}}});
  const std::vector<int32_t> alarms(std::begin(kAlarmFunctions), std::end(kAlarmFunctions));
  groups.push_back({QStringLiteral("gbIN%1Alarm").arg(n), QStringLiteral("报警检测"), alarms, kAlarmLevelMask,
                    {{in + "CheckHigh", QStringLiteral("高电平报警"), 0},
                     {in + "CheckLow", QStringLiteral("低电平报警"), 1},
                     {in + "LowToHigh", QStringLiteral("上升沿报警"), 2},
                     {in + "HighToLow", QStringLiteral("下降沿报警"), 3}}});
  // Lists the same functions as the alarm group, so choosing one of them enables both boxes.
  groups.push_back({QStringLiteral("gbIN%1Door").arg(n), QStringLiteral("门禁动作"), alarms, kOpenDoorBit,
                    {{in + "OpenDoor", QStringLiteral("开门"), kOpenDoorBit}, {in + "CloseDoor", QStringLiteral("关门"), 0}}});
  return groups;
}

PickList FunctionPicks(int n) {
  return {{kReaderFunction, n == 3 ? QStringLiteral("CMOS控制输出") : QStringLiteral("第二读头功能")},
          {kSerialFunction, QStringLiteral("串口数据收发")},
          {kStateFunction, QStringLiteral("通用状态(开门状态)检测")},
          {kAlarmFunctions[0], QStringLiteral("报警状态检测后仅报警输出")},
          {kAlarmFunctions[1], QStringLiteral("报警状态检测后仅控制门禁")},
          {kAlarmFunctions[2], QStringLiteral("报警状态检测后报警输出且控制门禁")}};
}

const char* const kFunctionCombos[kInputs] = {"cbIN1Fun", "cbIN2fun", "cbIN3Fun"};

class InterfaceSheet final : public QObject {
 public:
  explicit InterfaceSheet(SetupSheet& setup) : QObject(setup.sheet()), control_(setup.control()) {
    QWidget* sheet = setup.sheet();
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* tabs = new QTabWidget(sheet);
    tabs->setObjectName(QStringLiteral("pcInterface"));
    layout->addWidget(tabs);
    for (int i = 0; i < kInputs; ++i) {
      Input& input = inputs_[i];
      input.groups = GroupsOf(i + 1);
      auto* tab = new QWidget(tabs);
      tab->setObjectName(QStringLiteral("tsIN%1").arg(i + 1));
      tabs->addTab(tab, QStringLiteral("IN%1").arg(i + 1));
      auto* grid = new QGridLayout(tab);
      auto* label = new QLabel(QStringLiteral("输入功能:"), tab);
      label->setObjectName(QStringLiteral("lblIN%1Fun").arg(i + 1));
      input.function = qobject_cast<QComboBox*>(
          MakeWidget(WidgetSpec(QString::fromLatin1(kFunctionCombos[i]), WidgetKind::kComboKey).Picks(FunctionPicks(i + 1)), tab));
      grid->addWidget(label, 0, 0);
      grid->addWidget(input.function, 0, 1, 1, 2);
      int row = 1;
      int column = 0;
      for (const OptionGroup& group : input.groups) {
        auto* box = new QGroupBox(group.caption, tab);
        box->setObjectName(group.name);
        auto* box_layout = new QVBoxLayout(box);
        for (const Option& option : group.options) {
          auto* button = new QRadioButton(option.caption, box);
          button->setObjectName(option.name);
          box_layout->addWidget(button);
        }
        box_layout->addStretch(1);
        input.boxes.push_back(box);
        grid->addWidget(box, row, column);
        if (++column == 3) {
          column = 0;
          ++row;
        }
      }
      grid->setRowStretch(row + 1, 1);
      grid->setColumnStretch(3, 1);
      const QString handler = QStringLiteral("%1Change").arg(QString::fromLatin1(kFunctionCombos[i]));
      // Connected after the boxes exist, since the handler indexes them. The direct call that
      // follows sets the starting state, because new group boxes are enabled until FunctionChanged
      // disables them.
      ConnectHandler(input.function, &QComboBox::currentIndexChanged, this, handler, [this, i] { FunctionChanged(i); });
      FunctionChanged(i);
    }
  }

  CallResult Read() {
    std::array<int32_t, kInputs> words{};
    const CallResult call = control_.server().Dev.ReadInterfaceParam(control_.devId(), words[0], words[1], words[2]);
    // A failed read leaves both the widgets and the cache as they were.
    if (!call.ok()) return call;
    for (int i = 0; i < kInputs; ++i) {
      control_.cache().Remember(CacheKey(i), QString::number(words[i]));
      Input& input = inputs_[i];
      // The combo's change clears and enables the option groups; then the word's options.
      SetWidgetValue(input.function, WidgetKind::kComboKey, words[i] & kFunctionMask);
      // When the same function is read twice, the combo's index does not change and no signal
      // comes. This call still clears the old option, which would otherwise survive a word whose
      // option bits match no button.
      FunctionChanged(i);
      // Example: word 154 has function 154 & 0xF0 = 144, which enables the alarm and door groups.
      // 154 & 0x07 = 2 checks the rising-edge alarm and 154 & 0x08 = 8 the open-door button. A
      // value that no option has, such as 0 in the reader group, leaves that group without a
      // choice.
      for (size_t g = 0; g < input.groups.size(); ++g) {
        const OptionGroup& group = input.groups[g];
        if (!input.boxes[g]->isEnabled()) continue;
        for (const Option& option : group.options)
          if ((words[i] & group.mask) == option.value)
            input.boxes[g]->findChild<QRadioButton*>(option.name)->setChecked(true);
      }
    }
    return call;
  }

  CallResult Write() {
    std::array<int32_t, kInputs> words{};
    bool unchanged = true;
    for (int i = 0; i < kInputs; ++i) {
      // Computed for all three inputs even after a difference is found, because the one server
      // call carries all three words.
      words[i] = Word(i);
      unchanged = unchanged && control_.cache().IsUnchanged(CacheKey(i), QString::number(words[i]));
    }
    if (unchanged) return CallResult::Code(0);
    const CallResult call = control_.server().Dev.SetInterfaceParam(control_.devId(), words[0], words[1], words[2]);
    // Cached only on success, so after a failed write the next one still finds a difference and
    // sends again.
    if (call.ok())
      for (int i = 0; i < kInputs; ++i) control_.cache().Remember(CacheKey(i), QString::number(words[i]));
    return call;
  }

 private:
  struct Input {
    QComboBox* function = nullptr;
    std::vector<OptionGroup> groups;
    // boxes[g] is the widget of groups[g]; the loops over the groups depend on this pairing.
    std::vector<QGroupBox*> boxes;
  };

  static QString CacheKey(int i) { return QStringLiteral("InterFaceParam_IN%1").arg(i + 1); }

  int32_t Function(int i) const { return WidgetValue(inputs_[i].function, WidgetKind::kComboKey).toInt(); }

  // cbIN1FunChange, cbIN2funChange, cbIN3FunChange.
  void FunctionChanged(int i) {
    Input& input = inputs_[i];
    const int32_t function = Function(i);
    // Two passes, because one function can enable several groups: first all are disabled and
    // cleared, then the matches are enabled. Afterwards no button is checked, even in an enabled
    // box.
    for (size_t g = 0; g < input.groups.size(); ++g) {
      input.boxes[g]->setEnabled(false);
      ClearRadioButtons(*input.boxes[g]);
    }
    for (size_t g = 0; g < input.groups.size(); ++g)
      for (int32_t f : input.groups[g].functions)
        if (f == function) input.boxes[g]->setEnabled(true);
  }

  // The function and the options of its enabled groups' checked buttons.
  int32_t Word(int i) const {
    const Input& input = inputs_[i];
    // A negative combo value counts as function 0. Example: function 144 with the low-level alarm
    // (1) and open door (8) gives 144 | 1 | 8 = 153. A group without a checked button adds
    // nothing, so for state detection no choice and positive logic both give 128.
    int32_t word = std::max(0, Function(i));
    for (size_t g = 0; g < input.groups.size(); ++g) {
      if (!input.boxes[g]->isEnabled()) continue;
      for (const Option& option : input.groups[g].options)
        if (input.boxes[g]->findChild<QRadioButton*>(option.name)->isChecked()) word |= option.value;
    }
    return word;
  }

  // The control: the attach's SetupSheet lives only while the sheet is attached.
  TFDevSetup& control_;
  std::array<Input, kInputs> inputs_;
};

}  // namespace

void AttachInterfaceSheet(SetupSheet& setup) {
  auto* page = new InterfaceSheet(setup);
  // The steps keep a bare pointer to the page, so they may run only while the sheet that owns it
  // exists.
  setup.RegisterRead(QStringLiteral("InterfaceParams"), [page] { return page->Read(); });
  setup.RegisterWrite(QStringLiteral("InterfaceParams"), [page] { return page->Write(); });
}

}  // namespace qv::controls
