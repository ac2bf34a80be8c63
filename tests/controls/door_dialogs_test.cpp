// The door controller's timetable dialogs and the open-door card groups, driven through the
// timetable sheet's actions and the scripted UI services' dialog answers on the fake server.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "controls/forms.h"
#include "setup/door_dialogs.h"
#include "setup/fdevsetup.h"
#include "setup/page_timegroup.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;
using sim::UiAnswer;

// The default type lets a bare Child(dialog, "MaskEdit1") fetch a line edit, while other widgets
// name their class. The name must exist with that class, because callers use the pointer at once
// and EXPECT_NE does not stop them.
template <class W = QLineEdit>
W* Child(QDialog& dialog, const QString& name) {
  W* w = dialog.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}

// Presses OK; the dialog's result (still open: not accepted).
int PressOk(QDialog& dialog) {
  // click() runs the connected slots before it returns, so result() already tells whether the
  // dialog took the press. The test lambdas hand this value back as the dialog's answer.
  Child<QPushButton>(dialog, QStringLiteral("btnOK"))->click();
  return dialog.result();
}

void Snap(QDialog& dialog, const QString& name) {
  // An unset variable and an empty one both mean no pictures, so an ordinary run writes no files.
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  dialog.adjustSize();
  dialog.show();
  EXPECT_TRUE(dialog.grab().toImage().save(QDir(folder).filePath(QStringLiteral("door_dialog_%1.png").arg(name))));
}

class DoorDialogs : public test::ControlFixture {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests may use setup and
  // lists without checking them.
  void SetUp() override {
    setup = MakeControl<TFDevSetup>(QStringLiteral("FDevSetup"));
    ASSERT_NE(setup, nullptr);
    // Device number 1 comes back as the first argument in the expected server calls, such as
    // SetCardArrayOfOpenDoor(1, 4, ...).
    ASSERT_TRUE(Set("Dev_id", 1));
    lists = setup->pages()->Sheet("tsTimeGroup")->findChild<TimeGroupSheet*>();
    ASSERT_NE(lists, nullptr);
  }
  // Finds the action by its object name and runs it synchronously. An answer for the dialog must
  // therefore be queued with ui->Answer before this is called. The ASSERT leaves only this helper,
  // not the calling test.
  void Trigger(const char* action) {
    QAction* a = setup->pages()->findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }
  // Names follow the row numbers from 0, so AddPeriods(10) gives 第0段 to 第9段. The other cells are
  // left as Append makes them.
  void AddPeriods(int n) {
    for (int i = 0; i < n; ++i) {
      const int row = lists->periods()->Append();
      lists->periods()->Set(row, "PName", QStringLiteral("第%1段").arg(row));
    }
  }
  void AddGroups(int n) {
    for (int i = 0; i < n; ++i) {
      const int row = lists->groups()->Append();
      lists->groups()->Set(row, "PName", QStringLiteral("第%1组").arg(row));
    }
  }
  // Picks the dialog openings out of the UI records, leaving out beeps and message boxes. Records
  // pile up until ui->ClearRecords(), so clear them before the step under test.
  QStringList Executed() const {
    QStringList shown;
    for (const auto& r : ui->records())
      if (r.kind == "ExecDialog") shown << r.text;
    return shown;
  }

  TFDevSetup* setup = nullptr;
  TimeGroupSheet* lists = nullptr;
};

TEST_F(DoorDialogs, TheFirstPeriodAndTheFirstGroupAreNumberedZero) {
  // The lambda runs while the dialog is open, inside the Trigger below, and its return value
  // becomes the dialog's result.
  ui->Answer(UiAnswer::Dialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "时间段");
    QComboBox* types = Child<QComboBox>(dialog, "cbType");
    QComboBox* options = Child<QComboBox>(dialog, "cbDoorParam");
    EXPECT_EQ(types->count(), 11);
    EXPECT_EQ(options->count(), 6) << "the option without a code is not offered";
    EXPECT_EQ(options->findText("指定多卡开门"), -1);
    Child(dialog, "MaskEdit1")->setText("08:00");
    Child(dialog, "MaskEdit2")->setText("12:30");
    // The combo position is not the stored code: position 3 is saved as type 19, which the Type
    // check below expects. For the door option, position 5 is saved as 5.
    types->setCurrentIndex(3);
    options->setCurrentIndex(5);
    Child<QCheckBox>(dialog, "CheckBox1")->setChecked(true);
    Snap(dialog, "TFTimePeriods");
    return PressOk(dialog);
  }));
  Trigger("ActAddTime");
  DatasetModel* periods = lists->periods();
  ASSERT_EQ(periods->rowCount(), 1);
  EXPECT_EQ(periods->Text(0, "index"), "0");
  EXPECT_EQ(periods->Text(0, "PName"), "第0段");
  EXPECT_EQ(periods->Text(0, "StartTime") + "-" + periods->Text(0, "EndTime"), "08:00-12:30");
  EXPECT_EQ(periods->Int(0, "Type"), 19);
  EXPECT_EQ(periods->Int(0, "DoorParam"), 5);
  EXPECT_EQ(periods->Int(0, "EnableTime"), 1);

  ui->Answer(UiAnswer::Dialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "工作时间组");
    EXPECT_EQ(Child<QListWidget>(dialog, "LB1")->count(), 1);
    Child<QPushButton>(dialog, "btnAdd")->click();  // nothing selected: the first period
    Snap(dialog, "TFTimeGroup");
    return PressOk(dialog);
  }));
  Trigger("ActaddTimeGroup");
  DatasetModel* groups = lists->groups();
  ASSERT_EQ(groups->rowCount(), 1);
  EXPECT_EQ(groups->Text(0, "index"), "0");
  EXPECT_EQ(groups->Text(0, "PName"), "第0组");
  // A group cell holds the period's name, not its number, and cells without a period stay empty
  // text.
  EXPECT_EQ(groups->Text(0, "P1"), "第0段");
  EXPECT_EQ(groups->Text(0, "P2"), "");
}

TEST_F(DoorDialogs, AGroupTakesEightPeriodsAtMostAndNoneTwice) {
  AddPeriods(10);
  ui->Answer(UiAnswer::Dialog([](QDialog& dialog) {
    QListWidget* all = Child<QListWidget>(dialog, "LB1");
    QListWidget* chosen = Child<QListWidget>(dialog, "LB2");
    // Row 2 goes in first, so 第2段 stands at the top of the chosen list until it is removed further
    // down.
    all->setCurrentRow(2);
    Child<QPushButton>(dialog, "btnAdd")->click();
    Child<QPushButton>(dialog, "btnAdd")->click();
    EXPECT_EQ(chosen->count(), 1) << "a period is taken once";
    // With 第2段 already taken, rows 0, 1, 3, 4, 5, 6 and 7 fill the list to eight. Rows 8 and 9 are
    // then refused.
    for (int row : {0, 1, 3, 4, 5, 6, 7, 8, 9}) {
      all->setCurrentRow(row);
      // setCurrentRow alone does not emit itemClicked, so the signal is sent by hand to act as a
      // mouse click on the row.
      emit all->itemClicked(all->item(row));
    }
    EXPECT_EQ(chosen->count(), 8) << "the ninth is ignored";
    chosen->setCurrentRow(0);
    Child<QPushButton>(dialog, "btnRemove")->click();
    EXPECT_EQ(chosen->item(0)->text(), "第0段");
    return PressOk(dialog);
  }));
  Trigger("ActaddTimeGroup");
  DatasetModel* groups = lists->groups();
  ASSERT_EQ(groups->rowCount(), 1);
  QStringList cells;
  for (int i = 1; i <= 8; ++i) cells << groups->Text(0, QStringLiteral("P%1").arg(i));
  // Removing 第2段 left seven periods, which move up without a gap: P1 is 第0段, P3 is 第3段 and P8 is
  // empty.
  EXPECT_EQ(cells, (QStringList{"第0段", "第1段", "第3段", "第4段", "第5段", "第6段", "第7段", ""}));

  // Editing starts from the group's periods; a cancelled dialog changes nothing.
  ui->Answer(UiAnswer::Dialog([](QDialog& dialog) {
    EXPECT_EQ(Child<QListWidget>(dialog, "LB2")->count(), 7);
    QListWidget* chosen = Child<QListWidget>(dialog, "LB2");
    // The chosen list is clicked before the cancel, so the unchanged P1 below shows that the
    // dialog works on its own copy until OK.
    emit chosen->itemClicked(chosen->item(0));
    return int(QDialog::Rejected);
  }));
  Trigger("ActEditTimeGroup");
  EXPECT_EQ(groups->Text(0, "P1"), "第0段");
}

TEST_F(DoorDialogs, EditingAPeriodShowsItsCodesByPosition) {
  AddPeriods(1);
  DatasetModel* periods = lists->periods();
  // 99 matches none of the type combo's codes, so the dialog opens with no type selected. Saving
  // in that state must not overwrite the code with -1 or with the first type.
  periods->Set(0, "Type", "99");
  periods->Set(0, "DoorParam", "4");
  periods->Set(0, "StartTime", "07:15");
  ui->Answer(UiAnswer::Dialog([](QDialog& dialog) {
    EXPECT_EQ(Child<QComboBox>(dialog, "cbType")->currentIndex(), -1) << "code 99 is in no position";
    EXPECT_EQ(Child<QComboBox>(dialog, "cbDoorParam")->currentText(), "刷卡+密码");
    EXPECT_EQ(Child(dialog, "MaskEdit1")->text(), "07:15");
    Child(dialog, "MaskEdit2")->setText("09:45");
    return PressOk(dialog);
  }));
  Trigger("ActEditTime");
  EXPECT_EQ(periods->Int(0, "Type"), 99) << "no type chosen keeps the code";
  EXPECT_EQ(periods->Text(0, "EndTime"), "09:45");
  EXPECT_EQ(periods->Text(0, "PName"), "第0段");
  // The only period is deleted here, and groups and days were never filled, so the three edit
  // actions below each meet an empty table.
  Trigger("ActDelTime");
  EXPECT_EQ(periods->rowCount(), 0);
  // Drops the record of the dialog opened by ActEditTime above, which would otherwise make
  // Executed() non-empty.
  ui->ClearRecords();
  Trigger("ActEditTime");
  Trigger("ActEditTimeGroup");
  Trigger("ActEditDay");
  EXPECT_TRUE(Executed().isEmpty()) << "an empty table opens no dialog";
}

TEST_F(DoorDialogs, GroupsAndDaysStopAtSixteenSilently) {
  AddGroups(16);
  for (int i = 0; i < 16; ++i) lists->days()->Append();
  ui->ClearRecords();
  Trigger("ActaddTimeGroup");
  Trigger("ActAddDay");
  // The full record list is checked, not just the dialogs, so a beep or a message box at the limit
  // would fail the test as well.
  EXPECT_TRUE(ui->RecordTexts().isEmpty()) << ui->RecordTexts().join("\n").toStdString();
  EXPECT_EQ(lists->groups()->rowCount(), 16);
  EXPECT_EQ(lists->days()->rowCount(), 16);
  // Going from 16 days to 15 makes room for one more, which shows that the limit looks at the
  // present row count.
  lists->days()->Remove(0);
  ui->Answer(UiAnswer::Dialog([](QDialog& dialog) { return PressOk(dialog); }));
  Trigger("ActAddDay");
  EXPECT_EQ(lists->days()->rowCount(), 16);
}

TEST_F(DoorDialogs, WeekAndSpecialDaysTakeTheChosenGroup) {
  AddGroups(3);
  // The week table keeps the group's number in iTimeGroup. The dialog selects by it, so 2 shows up
  // as 第2组.
  lists->weeks()->Set(1, "iTimeGroup", "2");
  ui->Answer(UiAnswer::Dialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "星期");
    EXPECT_EQ(Child<QLabel>(dialog, "Label1")->text(), "星期一");
    QComboBox* group = Child<QComboBox>(dialog, "cbTimeGroupEh");
    EXPECT_EQ(group->currentText(), "第2组");
    group->setCurrentIndex(1);
    Child<QCheckBox>(dialog, "cbActive")->setChecked(true);
    Snap(dialog, "TFWeekProperty");
    return PressOk(dialog);
  }));
  // The grid's current row decides which weekday is edited, so it must be set before the action
  // runs. Row 0 is Sunday, which makes row 1 星期一.
  lists->weekGrid()->setCurrentIndex(lists->weeks()->index(1, 0));
  Trigger("ActEditWeek");
  DatasetModel* weeks = lists->weeks();
  EXPECT_EQ(weeks->Text(1, "TimeGroup"), "第1组");
  EXPECT_EQ(weeks->Text(1, "iTimeGroup"), "1");
  EXPECT_EQ(weeks->Int(1, "Active"), 1);
  EXPECT_EQ(weeks->Int(1, "WorkDay"), 0);

  ui->Answer(UiAnswer::Dialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "日期设置");
    // The date is typed once without and once with its separator. Both are stored in the same
    // form, 1001 as 10/01.
    Child(dialog, "MaskEdit1")->setText("1001");
    Child(dialog, "MaskEdit2")->setText("10/07");
    Child<QCheckBox>(dialog, "cbWorkday")->setChecked(true);
    EXPECT_EQ(Child<QComboBox>(dialog, "cbTimeGroupEh")->currentIndex(), -1);
    Snap(dialog, "TFDayProperty");
    return PressOk(dialog);
  }));
  Trigger("ActAddDay");
  DatasetModel* days = lists->days();
  ASSERT_EQ(days->rowCount(), 1);
  EXPECT_EQ(days->Text(0, "StartDay"), "10/01") << "the separator is always /";
  EXPECT_EQ(days->Text(0, "EndDay"), "10/07");
  EXPECT_EQ(days->Text(0, "TimeGroup"), "") << "no group chosen";
  EXPECT_EQ(days->Int(0, "WorkDay"), 1);

  ui->Answer(UiAnswer::Dialog([](QDialog& dialog) {
    EXPECT_EQ(Child(dialog, "MaskEdit1")->text(), "10/01");
    Child<QComboBox>(dialog, "cbTimeGroupEh")->setCurrentIndex(2);
    return PressOk(dialog);
  }));
  Trigger("ActEditDay");
  // The columns differ from the week table: for days TimeGroup holds the number and PTimeGroup the
  // name, while for weeks TimeGroup holds the name and iTimeGroup the number.
  EXPECT_EQ(days->Text(0, "TimeGroup"), "2");
  EXPECT_EQ(days->Text(0, "PTimeGroup"), "第2组");
}

// The card groups: a read with state 127 fills the row; a group is written unless its cells give
// the text read for it; all blank goes with state 63.
TEST_F(DoorDialogs, CardGroupsAreWrittenUnlessTheirTextIsTheOneRead) {
  // Scripts the read answer for one card group. The matcher looks at the second call argument, the
  // group number, since the first is the device.
  auto group = [this](int g, int32_t code, int32_t state, const char* cards) {
    ScriptRule rule;
    rule.method = "IDoorControl.ReadCardArrayOfOpenDoor";
    rule.matcher = [g](const QStringList& args) { return args.size() > 1 && args[1] == QString::number(g); };
    rule.code = code;
    rule.outs = {{"out_state", state}, {"out_cards", cards}};
    server->Script(rule);
  };
  // Without a matcher this rule fails the read of any group. It is scripted first because the
  // rules added after it take precedence, which leaves it to groups 5 to 10.
  ScriptRule others;
  others.method = "IDoorControl.ReadCardArrayOfOpenDoor";
  others.code = 1;
  server->Script(others);
  group(1, 0, 127, "12345,67890,");
  group(2, 0, 63, ",,,,,,,,,,");
  group(3, 0, 127, "1,2,3,4,5,6,7,8,9,10,");
  group(4, 0, 63, "555,");
  ui->Answer(UiAnswer::Dialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "设置卡组");
    auto* grid = Child<QTableWidget>(dialog, "sgCardArray");
    EXPECT_EQ(grid->item(0, 0)->text(), "卡组");
    // Row 0 and column 0 are headings, so cell (g, c) is card c of group g.
    EXPECT_EQ(grid->item(0, 10)->text(), "10号卡");
    EXPECT_EQ(grid->item(10, 0)->text(), "10");
    EXPECT_EQ(grid->item(1, 1)->text(), "12345");
    EXPECT_EQ(grid->item(1, 2)->text(), "67890");
    EXPECT_EQ(grid->item(3, 10)->text(), "10");
    EXPECT_EQ(grid->item(4, 1)->text(), "") << "state 63 leaves the row empty";
    Snap(dialog, "TFSetCardArray");
    return PressOk(dialog);
  }));
  server->ClearCalls();
  setup->pages()->findChild<QAction*>("ActSetCardArray")->trigger();
  QStringList sets = server->CallTexts("IDoorControl.SetCardArrayOfOpenDoor");
  // Group 1 is sent although nobody edited it: its cells give ten fields, while the text read had
  // two. Groups 2 and 3 give exactly the text read and are skipped. Group 4 read 555 but shows
  // blanks, so it goes as blank with state 63.
  QStringList expected = {"IDoorControl.SetCardArrayOfOpenDoor(1, 1, 127, \"12345,67890,,,,,,,,,\")",
                          "IDoorControl.SetCardArrayOfOpenDoor(1, 4, 63, \",,,,,,,,,,\")"};
  // Groups 5 to 10 have no text read to compare with, so their blank rows are sent too.
  for (int g = 5; g <= 10; ++g)
    expected << QStringLiteral("IDoorControl.SetCardArrayOfOpenDoor(1, %1, 63, \",,,,,,,,,,\")").arg(g);
  EXPECT_EQ(sets, expected);
  // The cache holds a key line followed by its value line. After the write it still has the text
  // as read, not the ten-field text sent.
  EXPECT_EQ(setup->cache().Lines().mid(0, 2), (QStringList{"CARDS_1", "12345,67890,"}));

  // Cancelled: nothing is written.
  server->ClearCalls();
  setup->pages()->findChild<QAction*>("ActSetCardArray")->trigger();
  EXPECT_TRUE(server->CallTexts("IDoorControl.SetCardArrayOfOpenDoor").isEmpty());
}

TEST_F(DoorDialogs, ACardNumberOverTenCharactersKeepsTheDialogOpen) {
  ui->Answer(UiAnswer::Dialog([this](QDialog& dialog) {
    auto* grid = Child<QTableWidget>(dialog, "sgCardArray");
    grid->item(1, 6)->setText("22222222222");
    grid->item(3, 5)->setText("12345678901");
    grid->item(4, 5)->setText("1234567890");
    // Clears the record of the dialog's own opening, so that the comparison below sees just the
    // beep and the message.
    ui->ClearRecords();
    EXPECT_NE(PressOk(dialog), QDialog::Accepted);
    // Column by column: group 3's fifth card comes before group 1's sixth.
    EXPECT_EQ(ui->RecordTexts(),
              (QStringList{"SystemBeep: : ", "MessageBox: ERROR: 卡号[12345678901]长度大于10位,超出卡号长度!"}));
    // Both long numbers are corrected inside the same open dialog, and the second press is then
    // accepted.
    grid->item(3, 5)->setText("1");
    grid->item(1, 6)->setText(" 2 ");
    return PressOk(dialog);
  }));
  server->ClearCalls();
  setup->pages()->findChild<QAction*>("ActSetCardArray")->trigger();
  const QStringList sets = server->CallTexts("IDoorControl.SetCardArrayOfOpenDoor");
  ASSERT_EQ(sets.size(), 10);
  // Blanks around a number are sent as typed. Five commas stand before it because it is the sixth
  // card, and the text has ten commas in all.
  EXPECT_EQ(sets[0], "IDoorControl.SetCardArrayOfOpenDoor(1, 1, 127, \",,,,, 2 ,,,,,\")");
  EXPECT_EQ(sets[2], "IDoorControl.SetCardArrayOfOpenDoor(1, 3, 127, \",,,,1,,,,,,\")");
  EXPECT_EQ(sets[3], "IDoorControl.SetCardArrayOfOpenDoor(1, 4, 127, \",,,,1234567890,,,,,,\")");
}

}  // namespace
}  // namespace qv::controls
