// The door controller's sheets tsDoorSetup, tsDoorWorkMode and tsTimeGroup: the list rows both
// ways, the steps through the fake server (what a read shows and remembers, what a write sends,
// an unchanged page sending nothing, a failed read keeping its setting from being written), the
// door commands and the door state, and the interval edits' input checks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>

#include "controls/forms.h"
#include "setup/door_rows.h"
#include "setup/fdevsetup.h"
#include "setup/page_door.h"
#include "setup/page_timegroup.h"
#include "setup/setup_pages.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;

// --- rows ----------------------------------------------------------------------------------------

TEST(DoorRows, CommaTextsSplitAtCommasAndBlanksOutsideQuotes) {
  // A comma closes a field instead of opening the next one, so "08:00,," has two fields and not
  // three. Blanks outside quotes split as commas do, and a doubled quote inside quotes stands for
  // one.
  struct Row {
    QString line;
    QStringList fields;
  };
  const Row rows[] = {
      {"08:00,18:00,1,", {"08:00", "18:00", "1"}},
      {"08:00,,", {"08:00", ""}},
      {"a,,b", {"a", "", "b"}},
      {",,", {"", ""}},
      {"  a b ,c", {"a", "b", "c"}},
      {"\"x y\",\"say \"\"hi\"\"\",z", {"x y", "say \"hi\"", "z"}},
      {"", {}},
      {"   ", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(SplitCommaText(r.line), r.fields) << r.line.toStdString();
  // All three line endings split a text, and the ending of the last line adds no empty line. An
  // empty line in the middle is kept, because rows are counted by lines.
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd\r\n"), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitTextLines("a\r\n\r\nb"), (QStringList{"a", "", "b"}));
  // Whatever the endings were, joining ends each line with \r\n, the last one included.
  EXPECT_EQ(JoinedLines("a\nb"), "a\r\nb\r\n");
}

// Every list read back gives the text it was read from.
TEST(DoorRows, EachListReadsAndWritesTheSameText) {
  // The second line has a disabled period and a negative number, so the flag and the signs are
  // also checked on the way back.
  const QString periods = "08:00,12:00,1,1,2,0,0,\r\n13:30,18:00,0,19,5,-3,7,\r\n";
  const auto p = PeriodRowsOfText(periods, 2);
  ASSERT_TRUE(p);
  EXPECT_EQ((*p)[1], (PeriodRow{"13:30", "18:00", false, 19, 5, -3, 7}));
  EXPECT_EQ(PeriodRowsText(*p), periods);

  // A group line has eight fields, one for each period cell. Numbers become names when read and
  // numbers again when written, while empty fields stay empty both ways.
  const QString groups = "0,1,12,,,,,,\r\n-1,,,,,,,,\r\n,,,,,,,,\r\n";
  const auto g = GroupRowsOfText(groups);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->size(), 3u);
  EXPECT_EQ((*g)[0].periods[2], "第12段");
  EXPECT_EQ((*g)[1].periods[0], "第-1段");
  EXPECT_EQ((*g)[2].periods[7], "");
  EXPECT_EQ(GroupRowsText(*g), groups) << "period 12 is written as 12, period -1 as -1";

  const QString days = "01/01,01/03,1,0,2,\r\n10/01,10/07,0,1,-1,\r\n";
  const auto d = DayRowsOfText(days);
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)[1], (DayRow{"10/01", "10/07", false, true, -1}));
  EXPECT_EQ(DayRowsText(*d), days);
  // The start day contains %1 and the end day %2. If the row were built by chained arg() calls, a
  // later value would be put into those texts.
  EXPECT_EQ(DayRowsText({{"%1/01", "%2", true, false, 3}}), "%1/01,%2,1,0,3,\r\n") << "texts are no patterns";

  const QString weeks = "1,1,0,\r\n0,0,-1,\r\n1,0,3,\r\n";
  const auto w = WeekRowsOfText(weeks);
  ASSERT_TRUE(w);
  EXPECT_EQ((*w)[2], (WeekRow{true, false, 3}));
  EXPECT_EQ(WeekRowsText(*w), weeks);
}

TEST(DoorRows, ShortLinesAndNonNumbersRefuseTheList) {
  // The period count, not the lines, says how many rows there are.
  const QString two = "08:00,12:00,1,1,0,0,0,\r\n13:00,18:00,1,1,0,0,0,\r\n";
  // Two lines with a count of 1 give one row and the surplus line is ignored, but a count of 3
  // refuses the whole list.
  EXPECT_EQ(PeriodRowsOfText(two, 1)->size(), 1u);
  EXPECT_EQ(PeriodRowsOfText(two, 0)->size(), 0u);
  EXPECT_FALSE(PeriodRowsOfText(two, 3)) << "fewer lines than the count";
  // A period needs seven fields. The trailing comma closes the seventh, so leaving off one field
  // makes the line too short.
  EXPECT_FALSE(PeriodRowsOfText("08:00,12:00,1,1,0,0\r\n", 1)) << "six fields";
  EXPECT_FALSE(PeriodRowsOfText("08:00,12:00,1,x,0,0,0,\r\n", 1)) << "the type is no number";
  // The enable flag is the number 1; no number is off.
  EXPECT_FALSE(PeriodRowsOfText("a,b,yes,1,0,0,0,", 1)->front().enabled);
  // A flag of 2 counts as off and does not refuse the list, unlike the type, where text that is no
  // number does.
  EXPECT_FALSE(PeriodRowsOfText("a,b,2,1,0,0,0,", 1)->front().enabled);
  EXPECT_FALSE(GroupRowsOfText("1,2,3,4,5,6,7\r\n")) << "seven fields";
  EXPECT_FALSE(GroupRowsOfText("1,a,,,,,,,\r\n"));
  EXPECT_FALSE(DayRowsOfText("01/01,01/02,1,1\r\n"));
  EXPECT_FALSE(DayRowsOfText("01/01,01/02,1,1,x,\r\n"));
  EXPECT_FALSE(WeekRowsOfText("1,1\r\n"));
  EXPECT_FALSE(WeekRowsOfText("1,on,0,\r\n"));
  // Day flags are on for "1" exactly.
  EXPECT_FALSE(DayRowsOfText("a,b,01,1,0,")->front().active);
  // The same line has 01 for active and 1 for work day, so just the second flag is on.
  EXPECT_TRUE(DayRowsOfText("a,b,01,1,0,")->front().work_day);
  // The number is cut out of its label with the sign kept, and an empty cell gives empty text
  // instead of 0.
  EXPECT_EQ(CellNumberText("第-12段"), "-12");
  EXPECT_EQ(CellNumberText(""), "");
}

TEST(DoorRows, DoorStateWordLines) {
  // 0x00030001 is 196609 with bits 0, 16 and 17 set. The first line gives the value, then each
  // listed bit adds a line in rising order.
  EXPECT_EQ(DoorStateLines(0x00030001), (QStringList{"返回值:196609", "设备故障", "门开", "布防"}));
  EXPECT_EQ(DoorStateLines(0), QStringList{"返回值:0"});
  // Bits 1 to 6 and bits 20 and 21 make eight lines, and the value line makes nine.
  EXPECT_EQ(DoorStateLines(0x0030007e).size(), 9);
  // Bits 7 and 31 have no text. With bit 31 set the value line is printed as a signed number.
  EXPECT_EQ(DoorStateLines(int32_t(0x80000080)), QStringList{"返回值:-2147483520"}) << "bits not listed: no line";
}

// --- the sheets through the fake server ----------------------------------------------------------

class DoorPages : public test::ControlFixture {
 protected:
  // The model and version answers must be scripted before CheckModel asks for them. The calls made
  // here are cleared at the end, so each test starts with an empty call list.
  void SetUp() override {
    setup = MakeControl<TFDevSetup>("FDevSetup");
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(Set("Dev_id", 1));
    Outs("IDevControl.ReadDeviceModel", {{"out_type", kModelK95}});
    Outs("IDevControl.OpenDevice", {{"out_version", 3.05}});
    ASSERT_EQ(Call("CheckModel", {0}).Result(), 0);
    setup->resize(1000, 680);
    setup->show();
    server->ClearCalls();
  }
  // Scripts one answer of the fake server. Without a matcher it holds for any arguments, and a
  // later rule for the same method wins over an earlier one, which lets tests call ScriptDoor()
  // first and then replace single answers.
  void Outs(const QString& method, QVariantMap outs, int32_t code = 0,
            std::function<bool(const QStringList&)> matcher = {}) {
    ScriptRule rule;
    rule.method = method;
    rule.outs = std::move(outs);
    rule.code = code;
    rule.matcher = std::move(matcher);
    server->Script(rule);
  }
  // Matches on the second call argument, such as the time item or the reader number. The first
  // argument is the device.
  static std::function<bool(const QStringList&)> Second(const QString& value) {
    return [value](const QStringList& args) { return args.size() > 1 && args[1] == value; };
  }
  // A full set of successful answers for the door sheet. The cycle is 7 on purpose, a value the
  // page does not show as such.
  void ScriptDoor(int32_t correct_kind = 1) {
    for (int item = 1; item <= 4; ++item)
      Outs("IDoorControl.ReadDoorTimeParam", {{"out_value", item * 5}}, 0,
           Second(QString::number(item)));
    Outs("IDoorControl.ReadAutoCorrectTime", {{"out_kind", correct_kind}, {"out_cycle", 7}, {"out_seconds", 12}});
    Outs("IDoorControl.ReadDoorReaderEnterType", {{"out_type", 1}}, 0, Second("1"));
    Outs("IDoorControl.ReadDoorReaderEnterType", {{"out_type", 2}}, 0, Second("129"));
    Outs("IDoorControl.ReadDoorOpenKind", {{"out_kind", 4}});
    Outs("IDoorControl.ReadRecordWarning", {{"out_level", 80}});
    Outs("IDoorControl.ReadCardCountOfOpenDoor", {{"out_count", 3}});
    Outs("IDoorControl.ReadBlackLightDisplayType", {{"out_type", 3}});
    Outs("IDevControl.ReadCardTimeInterval", {{"out_same_card", 30}, {"out_between_cards", 1500}});
  }
  void ScriptLists() {
    Outs("IDoorControl.ReadTimePeriods",
         {{"out_count", 3},
          {"out_rows", "08:00,12:00,1,1,2,0,0,\r\n13:00,18:00,1,19,0,0,0,\r\n22:00,23:59,0,17,0,0,0,\r\n"}});
    Outs("IDoorControl.ReadTimeGroup", {{"out_rows", "0,1,,,,,,,\r\n2,12,-1,,,,,,\r\n"}});
    Outs("IDoorControl.ReadWeekProperty",
         {{"out_rows", "0,0,-1,\r\n1,1,0,\r\n1,1,0,\r\n1,1,0,\r\n1,1,0,\r\n1,1,0,\r\n1,0,1,\r\n"}});
    Outs("IDoorControl.ReadDayProperty", {{"out_rows", "01/01,01/03,1,0,1,\r\n10/01,10/07,1,0,1,\r\n"}});
  }
  // Reads a sheet, checks the result code and returns the collected failure text, which is empty
  // when all steps succeed.
  QString Read(const QString& sheet, int32_t expected = 0) {
    QString text;
    EXPECT_EQ(setup->ReadPageByName(sheet, text), expected) << text.toStdString();
    return text;
  }
  // Returns the result code unchecked, so that a test can also expect a failing write. The text is
  // passed on if a place for it is given.
  int32_t Write(const QString& sheet, QString* text = nullptr) {
    QString t;
    const int32_t code = setup->WritePageByName(sheet, t);
    if (text != nullptr) *text = t;
    return code;
  }
  // Keeps the calls whose method name starts with Set, so reads made during a write do not disturb
  // the comparison.
  QStringList SetCalls() const {
    QStringList sets;
    for (const QString& c : server->CallTexts())
      if (c.contains(".Set")) sets << c;
    return sets;
  }
  template <class W = QWidget>
  W* Widget(const char* name) const {
    // The cast gives null for a widget of another class, so a wrong type is reported like a
    // missing name.
    W* w = qobject_cast<W*>(FindWidget(setup->pages(), QString::fromLatin1(name)));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Cache lines come in pairs, the key in upper case and then its value. A missing key gives an
  // empty string, as an empty value does.
  QString Cached(const QString& key) const {
    const QStringList& lines = setup->cache().Lines();
    const qsizetype at = lines.indexOf(key.toUpper());
    return at < 0 || at + 1 >= lines.size() ? QString() : lines[at + 1];
  }
  TimeGroupSheet* Lists() const { return setup->pages()->Sheet("tsTimeGroup")->findChild<TimeGroupSheet*>(); }
  QAction* Action(const char* name) const { return setup->pages()->findChild<QAction*>(QString::fromLatin1(name)); }

  TFDevSetup* setup = nullptr;
};

TEST_F(DoorPages, EveryStepOfTheThreeSheetsIsRegistered) {
  // Walks the read and write tables of the three sheets. A table row naming a step that nobody
  // registered fails here with its sheet and step name.
  for (const char* sheet : {"tsDoorSetup", "tsDoorWorkMode", "tsTimeGroup"})
    for (StepKind kind : {StepKind::kRead, StepKind::kWrite})
      for (const SetupRow& row : (kind == StepKind::kRead ? ReadTableOf(sheet) : WriteTableOf(sheet)).rows)
        EXPECT_TRUE(setup->steps().Has(kind, row.step)) << sheet << " " << row.step.toStdString();
}

TEST_F(DoorPages, TheDoorPageShowsAndRemembersWhatItReadAndSendsNothingUnchanged) {
  ScriptDoor();
  EXPECT_EQ(Read("tsDoorSetup"), "");
  for (int item = 1; item <= 4; ++item) {
    const QByteArray name = "SpinEdit" + QByteArray::number(item);
    // Spin box N shows time item N, so the expected values are 5, 10, 15 and 20.
    EXPECT_EQ(Widget<QSpinBox>(name.constData())->value(), item * 5);
    EXPECT_EQ(Cached(QString::fromLatin1(name)), QString::number(item * 5));
  }
  EXPECT_EQ(Widget<QComboBox>("cbCorrectType")->currentText(), "调快");
  // The server answered cycle 7, yet the combo shows 每天.
  EXPECT_EQ(Widget<QComboBox>("cbCorrectRound")->currentText(), "每天");
  EXPECT_EQ(Widget<QSpinBox>("SpinEdit5")->value(), 12);
  EXPECT_EQ(Widget<QComboBox>("cbInReader")->currentText(), "进门读卡器");
  EXPECT_EQ(Widget<QComboBox>("cbOutReader")->currentText(), "出门读卡器");
  EXPECT_EQ(Widget<QComboBox>("cbOpenDoorType")->currentIndex(), 4);
  EXPECT_EQ(Widget<QSpinBox>("SpinEdit6")->value(), 80);
  EXPECT_EQ(Widget<QComboBox>("cbCardcount")->currentText(), "3");
  EXPECT_EQ(Widget<QComboBox>("cbBlackLight")->currentIndex(), 3);
  EXPECT_EQ(Widget<QLineEdit>("edDoorTheSameCard")->text(), "30");
  // The server's 1500 milliseconds are shown as seconds with two decimals. The cache keeps the raw
  // 1500, so comparing with it needs no rounding.
  EXPECT_EQ(Widget<QLineEdit>("edDoorBetweenTwoCard")->text(), "1.50");
  EXPECT_EQ(Cached("cbCorrectType"), "1");
  EXPECT_EQ(Cached("cbOutReader"), "2");
  EXPECT_EQ(Cached("cbOpenDoorType"), "4");
  EXPECT_EQ(Cached("cbCardcount"), "3") << "the card count is remembered as its combo text";
  EXPECT_EQ(Cached("TheSaveCard"), "30");
  EXPECT_EQ(Cached("BetweenToCard"), "1500");

  server->ClearCalls();
  // The widgets now give back the values in the cache, and each write step sends only what differs
  // from it.
  EXPECT_EQ(Write("tsDoorSetup"), 0);
  EXPECT_TRUE(SetCalls().isEmpty()) << SetCalls().join("\n").toStdString();

  // Changed values go alone, once.
  Widget<QSpinBox>("SpinEdit2")->setValue(40);
  Widget<QComboBox>("cbCardcount")->setCurrentText("5");
  Widget<QComboBox>("cbOutReader")->setCurrentIndex(0);
  // 0.5 seconds goes out as 500. The unchanged 30 goes with it because both intervals share one
  // call.
  Widget<QLineEdit>("edDoorBetweenTwoCard")->setText("0.5");
  EXPECT_EQ(Write("tsDoorSetup"), 0);
  EXPECT_EQ(SetCalls(), (QStringList{"IDoorControl.SetDoorTimeParam(1, 2, 40)",
                                     "IDoorControl.SetDoorReaderEnterType(1, 129, 0)",
                                     "IDoorControl.SetCardCountOfOpenDoor(1, 5)",
                                     "IDevControl.SetCardTimeInterval(1, 30, 500)"}));
  server->ClearCalls();
  // A successful write here updates the cache, so writing a second time finds nothing changed.
  EXPECT_EQ(Write("tsDoorSetup"), 0);
  EXPECT_TRUE(SetCalls().isEmpty()) << SetCalls().join("\n").toStdString();
}

TEST_F(DoorPages, AnAdjustmentKindOutOfRangeLeavesTheComboAndTheCycleIsAlwaysDaily) {
  // The first read, with kind 2, puts 调慢 in the combo. The second read then shows whether kind 3
  // disturbs it.
  ScriptDoor(/*correct_kind=*/2);
  Read("tsDoorSetup");
  ScriptDoor(/*correct_kind=*/3);
  Read("tsDoorSetup");
  EXPECT_EQ(Widget<QComboBox>("cbCorrectType")->currentText(), "调慢") << "kind 3 leaves the combo as it was";
  EXPECT_EQ(Widget<QComboBox>("cbCorrectRound")->currentText(), "每天");
  server->ClearCalls();
  Widget<QSpinBox>("SpinEdit5")->setValue(30);
  EXPECT_EQ(Write("tsDoorSetup"), 0);
  // The arguments are the device, the kind taken from the combo, cycle 1 although 7 was read, and
  // the changed seconds.
  EXPECT_EQ(server->CallTexts("IDoorControl.SetAutoCorrectTime"),
            QStringList{"IDoorControl.SetAutoCorrectTime(1, 2, 1, 30)"});
}

TEST_F(DoorPages, AFailedReadDisablesItsGroupAndItsSettingIsNotWritten) {
  ScriptDoor();
  // These rules come after ScriptDoor() and so replace its answers for item 3, the open kind and
  // the intervals.
  Outs("IDoorControl.ReadDoorTimeParam", {}, 4, Second("3"));
  Outs("IDoorControl.ReadDoorOpenKind", {}, 5);
  Outs("IDevControl.ReadCardTimeInterval", {}, 6);
  // The steps go on after a failure. The texts are joined in step order, and the code is that of
  // the last failing step, 6 rather than 4 or 5.
  EXPECT_EQ(Read("tsDoorSetup", 6), "时间设置读取失败,开门方式读取失败,打卡时间间隔设置读取失败,");
  EXPECT_FALSE(Widget<QGroupBox>("GroupBox18")->isEnabled());
  EXPECT_FALSE(Widget<QGroupBox>("GroupBox20")->isEnabled());
  EXPECT_TRUE(Widget<QGroupBox>("GroupBox24")->isEnabled());
  EXPECT_EQ(server->CallTexts("IDoorControl.ReadDoorTimeParam").size(), 3) << "item 4 is not read";
  EXPECT_EQ(Widget<QLineEdit>("edDoorTheSameCard")->text(), "0");
  EXPECT_EQ(Widget<QLineEdit>("edDoorBetweenTwoCard")->text(), "0");
  server->ClearCalls();
  // Four settings are changed, three of them from failed reads. The record warning was read
  // properly and is the only one sent.
  Widget<QSpinBox>("SpinEdit1")->setValue(9);
  Widget<QComboBox>("cbOpenDoorType")->setCurrentIndex(1);
  Widget<QLineEdit>("edDoorTheSameCard")->setText("9");
  Widget<QSpinBox>("SpinEdit6")->setValue(50);
  QString text;
  EXPECT_EQ(Write("tsDoorSetup", &text), 6) << "what was not read is not sent, and that is a failure";
  EXPECT_EQ(text, "时间设置设置失败,开门方式设置失败,打卡间隔设置失败,");
  EXPECT_EQ(SetCalls(), QStringList{"IDoorControl.SetRecordWarning(1, 50)"});
}

TEST_F(DoorPages, AComboWithNothingChosenIsNotWritten) {
  ScriptDoor();
  // Kind 9 has no place in the combo and display type -1 means no choice, so both combos end up
  // with nothing selected.
  Outs("IDoorControl.ReadDoorOpenKind", {{"out_kind", 9}});
  Outs("IDoorControl.ReadBlackLightDisplayType", {{"out_type", -1}});
  Read("tsDoorSetup");
  EXPECT_EQ(Widget<QComboBox>("cbOpenDoorType")->currentIndex(), -1);
  // The cache says -1 too: make it differ so only the missing choice keeps the write back.
  setup->cache().Remember("cbOpenDoorType", "0");
  setup->cache().Remember("cbBlackLight", "0");
  server->ClearCalls();
  EXPECT_EQ(Write("tsDoorSetup"), 0);
  EXPECT_TRUE(SetCalls().isEmpty()) << SetCalls().join("\n").toStdString();
}

TEST_F(DoorPages, TheWorkModeWordAndItsRadioGroups) {
  // One mode word, the radio buttons it must check, and the word the buttons give back when
  // written.
  struct Row {
    int32_t word;
    std::vector<int> checked;  // radio numbers
    int32_t written;           // bits 5 and 6 dropped
  };
  // Bit 0 picks radio 1 or 2, bits 1 and 2 pick 3 to 6, bit 3 picks 8 or 7, bit 4 picks 9 or 10,
  // and bit 7 picks 12 or 11. For 0x91 bits 0, 4 and 7 are set, which gives 1, 3, 7, 9 and 12.
  const Row rows[] = {
      {6, {2, 6, 7, 10, 11}, 6},
      {0x91, {1, 3, 7, 9, 12}, 0x91},
      {0x02, {2, 4, 7, 10, 11}, 0x02},
      {0x04 | 0x08 | 0x60, {2, 5, 8, 10, 11}, 0x0c},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    server->ClearStoredValues();
    Outs("IDevControl.ReadDoorMachineMode", {{"out_mode", r.word}});
    Read("tsDoorWorkMode");
    EXPECT_EQ(Cached("DoorMode"), QString::number(r.word));
    // Goes through all twelve buttons, so one that is wrongly checked fails as much as one that is
    // missing.
    for (int n = 1; n <= 12; ++n) {
      const QByteArray name = "Radio" + QByteArray::number(n);
      const bool want = std::find(r.checked.begin(), r.checked.end(), n) != r.checked.end();
      EXPECT_EQ(Widget<QRadioButton>(name.constData())->isChecked(), want) << name.constData();
    }
    server->ClearCalls();
    EXPECT_EQ(Write("tsDoorWorkMode"), 0);
    // A write is expected only where the word changes. The last row reads 0x6c and gives back
    // 0x0c, which is sent as 12.
    const QStringList expected =
        r.written == r.word ? QStringList{} : QStringList{QString("IDevControl.SetDoorMachineMode(1, %1)").arg(r.written)};
    EXPECT_EQ(SetCalls(), expected);
  }
  EXPECT_EQ(Widget<QRadioButton>("Radio6")->text(), "保存所有事件");
  // The cache keeps what was read, not what was written: writing again sends again.
  server->ClearCalls();
  // The cache still says 108 while the buttons give 12, so the values differ again.
  EXPECT_EQ(Write("tsDoorWorkMode"), 0);
  EXPECT_EQ(SetCalls(), QStringList{"IDevControl.SetDoorMachineMode(1, 12)"});
}

TEST_F(DoorPages, TheTimetableListsReadAndWriteBack) {
  ScriptLists();
  EXPECT_EQ(Read("tsTimeGroup"), "");
  TimeGroupSheet* lists = Lists();
  ASSERT_NE(lists, nullptr);
  DatasetModel* periods = lists->periods();
  ASSERT_EQ(periods->rowCount(), 3);
  // Names and index cells come from the row position, starting at 0, and are not part of the
  // server's text.
  EXPECT_EQ(periods->Text(2, "PName"), "第2段");
  EXPECT_EQ(periods->Text(1, "index"), "1");
  // The cell stores code 19, and the display role turns it into its text.
  EXPECT_EQ(periods->data(periods->index(1, periods->Column("Type")), Qt::DisplayRole), "电锁常开时间段");
  DatasetModel* groups = lists->groups();
  ASSERT_EQ(groups->rowCount(), 2);
  EXPECT_EQ(groups->Text(1, "PName"), "第1组");
  EXPECT_EQ(groups->Text(1, "P2"), "第12段");
  EXPECT_EQ(groups->Text(1, "P3"), "第-1段");
  EXPECT_EQ(groups->Text(1, "P4"), "");
  DatasetModel* weeks = lists->weeks();
  ASSERT_EQ(weeks->rowCount(), 7);
  EXPECT_EQ(weeks->Text(0, "WName"), "星期日");
  // Group number -1 is turned into a name like any other number.
  EXPECT_EQ(weeks->Text(0, "TimeGroup"), "第-1组");
  EXPECT_EQ(weeks->Text(6, "TimeGroup"), "第1组");
  EXPECT_EQ(weeks->Text(6, "iTimeGroup"), "1");
  DatasetModel* days = lists->days();
  ASSERT_EQ(days->rowCount(), 2);
  EXPECT_EQ(days->Text(1, "PTimeGroup"), "第1组");
  // The cache keeps the list as one text exactly as read, and the write compares the rebuilt text
  // with it.
  EXPECT_EQ(Cached("lsTimeGroups"), "0,1,,,,,,,\r\n2,12,-1,,,,,,\r\n");

  // Unchanged lists are not written; a changed one goes whole, the periods with their count.
  server->ClearCalls();
  EXPECT_EQ(Write("tsTimeGroup"), 0);
  EXPECT_TRUE(SetCalls().isEmpty()) << SetCalls().join("\n").toStdString();
  // The groups are changed before the periods, but the calls below come in the order of the write
  // steps, periods first. The count drops from 3 to 2 with the removed row.
  groups->Set(0, "P3", "第12段");
  periods->Remove(2);
  EXPECT_EQ(Write("tsTimeGroup"), 0);
  EXPECT_EQ(SetCalls(),
            (QStringList{"IDoorControl.SetTimePeriods(1, 2, \"08:00,12:00,1,1,2,0,0,\r\n13:00,18:00,1,19,0,0,0,\r\n\")",
                         "IDoorControl.SetTimeGroup(1, \"0,1,12,,,,,,\r\n2,12,-1,,,,,,\r\n\")"}));
  // The cache is not updated by a list write: the same lists go again.
  server->ClearCalls();
  EXPECT_EQ(Write("tsTimeGroup"), 0);
  EXPECT_EQ(SetCalls().size(), 2);
}

TEST_F(DoorPages, AFailedListReadKeepsThatListOnlyFromBeingWritten) {
  ScriptLists();
  Outs("IDoorControl.ReadWeekProperty", {}, 3);
  EXPECT_EQ(Read("tsTimeGroup", 3), "星期属性读取失败,");
  TimeGroupSheet* lists = Lists();
  // Changes the three lists that were read, so each of them has something to send.
  for (DatasetModel* table : {lists->periods(), lists->groups(), lists->days()}) table->Remove(0);
  // The week list is changed as well. It still must not go out, because its read failed and
  // sending it would replace the device's days with rows that never came from it.
  lists->weeks()->Set(0, "Active", "1");
  server->ClearCalls();
  QString text;
  EXPECT_EQ(Write("tsTimeGroup", &text), 3);
  EXPECT_EQ(text, "星期属性设置失败,");
  const QStringList sets = SetCalls();
  ASSERT_EQ(sets.size(), 3) << sets.join("\n").toStdString();
  // One of the three periods was removed, so the count sent is 2.
  EXPECT_TRUE(sets[0].startsWith("IDoorControl.SetTimePeriods(1, 2, "));
  EXPECT_TRUE(sets[1].startsWith("IDoorControl.SetTimeGroup("));
  EXPECT_TRUE(sets[2].startsWith("IDoorControl.SetDayProperty("));
  EXPECT_FALSE(FindWidget(setup->pages(), "GroupBox31")->isEnabled());
}

// A text whose rows cannot be taken fails the read as a raised call does: the member fails, and
// the list's box stays disabled.
TEST_F(DoorPages, AnUnreadableListFailsTheReadLikeARaisedCall) {
  struct Row {
    const char* method;
    QVariantMap outs;
    const char* box;
  };
  // In turn: fewer lines than the count, a period with six fields, a period number that is no
  // number, and a day line with four fields.
  const Row rows[] = {
      {"IDoorControl.ReadTimePeriods", {{"out_count", 3}, {"out_rows", "08:00,12:00,1,1,0,0,0,\r\n"}}, "GroupBox28"},
      {"IDoorControl.ReadTimePeriods", {{"out_count", 1}, {"out_rows", "08:00,12:00,1,1,0,0\r\n"}}, "GroupBox28"},
      {"IDoorControl.ReadTimeGroup", {{"out_rows", "1,x,,,,,,,\r\n"}}, "GroupBox29"},
      {"IDoorControl.ReadDayProperty", {{"out_rows", "01/01,01/02,1,1\r\n"}}, "GroupBox30"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.method);
    // Restores good answers for all lists, then spoils a single one, so the previous round's bad
    // answer does not carry over.
    ScriptLists();
    Outs(r.method, r.outs);
    // ReadCurPageSetup reads the page that is selected, so the sheet must be chosen first.
    setup->SelectSheet(SheetPosition("tsTimeGroup"));
    const test::MemberCall read = Call("ReadCurPageSetup", {"", 0});
    EXPECT_FALSE(read.status.ok());
    EXPECT_FALSE(FindWidget(setup->pages(), r.box)->isEnabled());
  }
}

// A raised call of a door setting fails the member too; its box stays disabled.
TEST_F(DoorPages, ARaisedSettingCallFailsTheMember) {
  ScriptDoor();
  // The server raises an error here instead of returning a code. A returned code is collected as
  // text and the read goes on, while a raised call fails the whole member.
  server->ScriptRaised("IDoorControl.ReadRecordWarning", "gone");
  setup->SelectSheet(SheetPosition("tsDoorSetup"));
  EXPECT_FALSE(Call("ReadCurPageSetup", {"", 0}).status.ok());
  EXPECT_FALSE(Widget<QGroupBox>("GroupBox23")->isEnabled());
  EXPECT_TRUE(Widget<QGroupBox>("GroupBox20")->isEnabled()) << "the settings before it were read";
}

TEST_F(DoorPages, DoorCommandsAndTheDoorState) {
  QComboBox* commands = Widget<QComboBox>("cbSendActioin");
  ASSERT_EQ(commands->count(), 8);
  // The commands are numbered from 1, so combo position i sends command i + 1.
  for (int i = 0; i < 8; ++i) {
    commands->setCurrentIndex(i);
    Action("ActSendAction")->trigger();
  }
  QStringList sent;
  for (int c = 1; c <= 8; ++c) sent << QString("IDoorControl.RealControlDoor(1, %1)").arg(c);
  EXPECT_EQ(server->CallTexts(), sent);
  EXPECT_EQ(Widget<QLabel>("Label174")->text(), "发送命令成功");
  EXPECT_EQ(commands->itemText(7), "解除常闭");
  ui->ClearRecords();
  server->ScriptCode("IDoorControl.RealControlDoor", 2);
  // The button does the same as the action used above, and on failure it also beeps.
  Widget<QPushButton>("btnSendAction")->click();
  EXPECT_EQ(Widget<QLabel>("Label174")->text(), "发送命令失败");
  EXPECT_EQ(ui->RecordTexts(), QStringList{"Beep: 2500: 1000"});

  Outs("IDoorControl.RealReadDoorState", {{"out_state", 0x00030001}});
  Widget<QPushButton>("btnReadDoorState")->click();
  // 196609 has bits 0, 16 and 17 set, which gives the value line and three state lines.
  EXPECT_EQ(Widget<QPlainTextEdit>("Memo6")->toPlainText(), "返回值:196609\n设备故障\n门开\n布防");
  server->ScriptCode("IDoorControl.RealReadDoorState", 1);
  // The memo still holds the four lines from the good read, so an empty memo shows that it was
  // cleared.
  Action("ActReadDoorState")->trigger();
  EXPECT_EQ(Widget<QPlainTextEdit>("Memo6")->toPlainText(), "") << "a failed read leaves the memo empty";

  // The timetable page's own read and save buttons do nothing.
  server->ClearCalls();
  ui->ClearRecords();
  for (int n = 22; n <= 29; ++n) Widget<QPushButton>(QByteArray("BitBtn" + QByteArray::number(n)).constData())->click();
  EXPECT_TRUE(server->CallTexts().isEmpty());
  EXPECT_TRUE(ui->RecordTexts().isEmpty());
}

// Sends one key press straight to the widget, so the edit needs no keyboard focus. The character
// travels in the event's text.
void Type(QWidget* edit, QChar c) {
  QKeyEvent press(QEvent::KeyPress, c == QChar('\b') ? Qt::Key_Backspace : 0, Qt::NoModifier, QString(c));
  QApplication::sendEvent(edit, &press);
}

TEST_F(DoorPages, TheIntervalEditsFilterKeysAndTheOtherCardEditChecksItself) {
  struct Row {
    const char* edit;
    QString typed;
    QString kept;
    int beeps;
  };
  // The same-card edit takes digits only, so 1.5 becomes 15 with one beep for the point. The other
  // edit takes the point but refuses letters and the minus sign.
  const Row rows[] = {{"edDoorTheSameCard", "1.5", "15", 1}, {"edDoorTheSameCard", "a99", "99", 1},
                      {"edDoorBetweenTwoCard", "1.5x", "1.5", 1}, {"edDoorBetweenTwoCard", "-2", "2", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.edit);
    QLineEdit* edit = Widget<QLineEdit>(r.edit);
    // Each round starts from an empty edit, since two rows share each widget and typing adds to
    // what is there.
    edit->clear();
    ui->ClearRecords();
    for (QChar c : r.typed) Type(edit, c);
    EXPECT_EQ(edit->text(), r.kept);
    EXPECT_EQ(ui->RecordTexts(), QStringList(r.beeps, "SystemBeep: : "));
  }
  // Leaving the other-card edit with 3 seconds checks that edit, not the clock page's one.
  QLineEdit* brush = Widget<QLineEdit>("edBrushSpace");
  // The clock page's edit gets a value of its own, so that a check on the wrong edit would be
  // noticed below.
  brush->setText("1");
  QLineEdit* between = Widget<QLineEdit>("edDoorBetweenTwoCard");
  between->setText("3");
  ui->ClearRecords();
  // The focus event is sent directly, because real focus changes depend on the window being
  // active.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(between, &out);
  // The value 3 is over the limit of 2 seconds, so it is cut to 2, with a beep before the message.
  EXPECT_EQ(between->text(), "2");
  EXPECT_EQ(brush->text(), "1");
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"SystemBeep: : ", "MessageBox: 通知: 两次刷卡时间间隔不能超过2秒"}));
}

}  // namespace
}  // namespace qv::controls
