// The advanced door setup: the door words against the grid's flags (one polarity both ways),
// linkage texts, ReadSetup and WriteSetup on the fake server, the two row dialogs, and the
// control rendered in the control host.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include "controls/two_level_header.h"
#include "manage/adv_door.h"
#include "manage/fadvsetup.h"
#include "manage/fadvsetup_dialogs.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using adv_door::DoorChoices;
using adv_door::DoorWords;
using adv_door::LinkageDoor;

// Turns a flag array into the names of its set fields, in FlagFields() order, so a failed
// comparison prints field names instead of a row of zeros and ones. Expected lists must be written
// in that same order, since QStringList equality depends on it.
QStringList SetFlags(const adv_door::DoorFlags& flags) {
  QStringList names;
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) names << adv_door::FlagFields()[i];
  return names;
}

// Each row goes both ways: FlagsOf turns the four words into flags, then WordsOf turns those flags
// back. The written words equal the read ones except in the last row, where two lock types
// collapse into one.
TEST(AdvDoorValues, WordsAndFlagsUseOnePolarityBothWays) {
  struct Row {
    const char* what;
    DoorWords read;
    QStringList flags;
    DoorWords written;
  };
  // How the bits fall, from {7, 5, 3, 5}: input enable 7 uses contact, exit button and assist
  // input (bits 0, 1, 2); level 5 sets bits 0 and 2, so the contact is Open, the button Close and
  // the assist input High. Output enable 3 uses lock and assist output; type 5 is bit 0 (Ring)
  // plus bit 2 (High). In type 10, bits 1 and 3 give Lock and Low. An output that is enabled but
  // has no type bit gets no flag at all, not even its disable flag, and that is how {0, 0, 3, 0}
  // survives the round trip.
  const Row rows[] = {
      {"nothing used", {0, 0, 0, 0},
       {"DoorInput_disable", "GetoutButton_disable", "AssistInput_disable", "LockOutput_disable", "AssistOutput_disable"},
       {0, 0, 0, 0}},
      {"set level bits are 常开 and 高电平", {7, 5, 3, 5},
       {"DoorInput_Open", "GetoutButton_Close", "AssistInput_High", "LockOutput_Ring", "AssistOutput_High"},
       {7, 5, 3, 5}},
      {"assist output active high", {0, 0, 2, 4},
       {"DoorInput_disable", "GetoutButton_disable", "AssistInput_disable", "LockOutput_disable", "AssistOutput_High"},
       {0, 0, 2, 4}},
      {"lock and assist low", {6, 2, 3, 10},
       {"DoorInput_disable", "GetoutButton_Open", "AssistInput_Low",
        "LockOutput_Lock", "AssistOutput_Low"},
       {6, 2, 3, 10}},
      {"outputs used without a type", {0, 0, 3, 0}, {"DoorInput_disable", "GetoutButton_disable", "AssistInput_disable"}, {0, 0, 3, 0}},
      {"bell and lock both: the bell", {0, 0, 1, 3},
       {"DoorInput_disable", "GetoutButton_disable", "AssistInput_disable", "LockOutput_Ring", "AssistOutput_disable"},
       {0, 0, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const adv_door::DoorFlags flags = adv_door::FlagsOf(row.read);
    EXPECT_EQ(SetFlags(flags), row.flags);
    EXPECT_EQ(adv_door::WordsOf(flags), row.written);
  }
}

// Choices hold one button number per group, in the order contact, exit button, assist input, lock,
// assist output: 0 is the disable button, 1 and 2 the two kinds of use, -1 no button checked.
TEST(AdvDoorValues, TheDoorDialogPreselects) {
  struct Row {
    const char* what;
    QStringList flags;
    DoorChoices choices;
  };
  const Row rows[] = {
      {"all disabled", {"DoorInput_disable", "GetoutButton_disable", "AssistInput_disable", "LockOutput_disable",
                        "AssistOutput_disable"}, {0, 0, 0, 0, 0}},
      {"second buttons", {"DoorInput_Open", "GetoutButton_Open", "AssistInput_High", "LockOutput_Ring",
                          "AssistOutput_High"}, {1, 1, 1, 1, 1}},
      {"third buttons", {"DoorInput_Close", "AssistInput_Low", "LockOutput_Lock", "AssistOutput_Low"}, {2, 2, 2, 2, 2}},
      // No flag: the third button, but the assist output group stays without a choice.
      {"no flags", {}, {2, 2, 2, 2, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    adv_door::DoorFlags flags{};
    // Looks the flags up by name, so the rows above may list them in whatever order they like and
    // a missing name simply leaves its flag false.
    for (size_t i = 0; i < flags.size(); ++i) flags[i] = row.flags.contains(adv_door::FlagFields()[i]);
    EXPECT_EQ(adv_door::ChoicesOf(flags), row.choices);
  }
  // The way back: a choice of -1 sets no flag in its group, so the lock contributes no name here,
  // while a 0 does set the group's disable flag.
  EXPECT_EQ(SetFlags(adv_door::FlagsOfChoices({1, 2, 0, -1, 2})),
            (QStringList{"DoorInput_Open", "GetoutButton_Close", "AssistInput_disable", "AssistOutput_Low"}));
}

// A linkage text holds one line per door, made of enable, output and logic, each followed by a
// comma, and ended by CR LF. Doors {true, 3, 0} and {false, 5, 1} therefore become "1,3,0," and
// "0,5,1,". No doors give an empty text with count 0.
TEST(AdvDoorValues, LinkageTexts) {
  const std::vector<LinkageDoor> two = {{true, 3, 0}, {false, 5, 1}};
  EXPECT_EQ(adv_door::LinkageText(two), "1,3,0,\r\n0,5,1,\r\n");
  EXPECT_EQ(adv_door::LinkageDoorsOf("1,3,0,\r\n0,5,1,\r\n", 2), two);
  EXPECT_EQ(adv_door::LinkageDoorsOf("", 0), std::vector<LinkageDoor>{});
  EXPECT_EQ(adv_door::LinkageDoorsOf("1,x,0,\r\n", 1), (std::vector<LinkageDoor>{{true, 0, 0}})) << "no number is 0";
  struct Bad {
    const char* text;
    int count;
  };
  // Refused in turn: fewer lines than the count asks for, a line with only two values, a count of
  // 9 with no text, and a negative count. A refusal is an empty optional, which differs from the
  // valid empty list that count 0 gives.
  for (const Bad& bad : {Bad{"1,3,0,\r\n", 2}, Bad{"1,3\r\n", 1}, Bad{"", 9}, Bad{"", -1}}) {
    SCOPED_TRACE(bad.text);
    EXPECT_FALSE(adv_door::LinkageDoorsOf(bad.text, bad.count).has_value());
  }
}

// The dialog rendered into the screenshot folder.
void Snap(QDialog& dialog, const QString& name) {
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  // Without QV_SCREENSHOT_DIR nothing is shown or saved, so an ordinary run needs no folder and
  // the tests check the same things either way.
  if (folder.isEmpty()) return;
  dialog.show();
  EXPECT_TRUE(dialog.grab().toImage().save(QDir(folder).filePath(name)));
}

// Fixture for the control on the fake server. A test scripts what the device answers, calls
// ReadSetup or WriteSetup, works the grids and buttons in between, and then compares the recorded
// call texts. Dev_id is set to 1 up front, which is why 1 is the first argument in nearly all
// expected calls.
class AdvSetupTest : public test::ControlFixture {
 protected:
  void SetUp() override {
    adv = MakeControl<TFAdvSetup>("FAdvSetup");
    ASSERT_NE(adv, nullptr);
    ASSERT_TRUE(Set("Dev_id", 1));
  }
  // Has no matcher, so the same words answer a read of whichever door is asked for. A nonzero code
  // makes that read fail.
  void ScriptDoor(DoorWords w, int32_t code = 0) {
    sim::ScriptRule rule;
    rule.method = "IDoorControl.ReadDoorControlParam";
    rule.code = code;
    rule.outs = {{"out_input_enable", w.input_enable}, {"out_input_level", w.input_level},
                 {"out_output_enable", w.output_enable}, {"out_output_type", w.output_type}};
    server->Script(rule);
  }
  // The rule in `slot` (every slot when -1).
  void ScriptRule(int slot, int event_id, int count, const QString& text, int32_t code = 0) {
    sim::ScriptRule rule;
    rule.method = "IDoorControl.ReadDoorLinkageParam";
    // The arguments arrive as text, device id first and slot second, so the slot is compared as a
    // string at index 1. Slots that no rule matches read as empty and add no row. When several
    // rules match, the one scripted last wins, which lets a test set a default with -1 and then
    // override one slot.
    if (slot >= 0) rule.matcher = [slot](const QStringList& args) { return args.value(1) == QString::number(slot); };
    rule.code = code;
    rule.outs = {{"out_event_id", event_id}, {"out_door_count", count}, {"out_linkage", text}};
    server->Script(rule);
  }
  // ErrMsg goes in as "keep" so that a test can tell the three outcomes apart: left alone on
  // success, added to when rules are refused, replaced when the device does not open.
  test::MemberCall Read() { return Call("ReadSetup", {"keep", 0}); }
  test::MemberCall Write() { return Call("WriteSetup", {"keep", 0}); }
  QPushButton* Button(const char* name) { return adv->findChild<QPushButton*>(name); }
  int Rules() const { return adv->cdsLinkage()->rowCount(); }
  // Rows stand in the order they were read or added, not by slot, so a row's device slot has to be
  // taken from its LinkageIndex field.
  int Slot(int row) const { return adv->cdsLinkage()->Int(row, "LinkageIndex"); }
  // The linkage dialog as the user leaves it: the event picked by name (none when empty), the
  // grid's cells by door column ("启用", "输出", "逻辑"), then "确定".
  sim::UiAnswer Linkage(const QString& expect_title, const QString& event, std::vector<QStringList> doors,
                        const char* snap = nullptr) {
    // The lambda runs only later, when a button click opens the dialog, so it captures its
    // arguments by value; references to them would be dangling by then. The title is checked
    // before anything is filled in.
    return sim::UiAnswer::Dialog([=](QDialog& d) {
      auto& dialog = dynamic_cast<TFEditLinkage&>(d);
      EXPECT_EQ(dialog.windowTitle(), "联动参数");
      EXPECT_EQ(dialog.lbLinkageIndex()->text(), expect_title);
      // findText gives -1 for a name the list lacks, and setting index -1 clears the choice.
      // Passing an empty event therefore leaves the box without a selection.
      dialog.cbEvent()->setCurrentIndex(dialog.cbEvent()->findText(event));
      for (size_t n = 0; n < doors.size(); ++n)
        for (int r = 0; r < 3; ++r) dialog.sgDoors()->item(r, static_cast<int>(n))->setText(doors[n].value(r));
      // The picture is taken before the OK click, while the filled cells are still on screen.
      if (snap != nullptr) Snap(dialog, snap);
      dialog.findChild<QPushButton*>("btnOK")->click();
      return dialog.result();
    });
  }

  TFAdvSetup* adv = nullptr;
};

// Reads door 1 and all 16 linkage slots, then writes without touching the grids. The words and
// texts sent must equal those scripted, so loading into the grids and composing from them lose
// nothing.
TEST_F(AdvSetupTest, ReadThenWriteBackUnchanged) {
  ScriptDoor({7, 5, 3, 5});
  ScriptRule(0, 0x26, 2, "1,3,0,\r\n0,5,1,\r\n");
  ScriptRule(3, 0x2A, 2, "1,1,1,\r\n1,2,0,\r\n");
  const test::MemberCall read = Read();
  ASSERT_TRUE(read.status.ok()) << read.status.message.toStdString();
  EXPECT_EQ(read.Result(), 0);
  EXPECT_EQ(read.ErrMsg(), "keep");
  EXPECT_EQ(server->CallTexts("IDoorControl.ReadDoorControlParam"), QStringList{"IDoorControl.ReadDoorControlParam(1, 1)"});
  // Every slot is asked for, although only slots 0 and 3 hold a rule; the others must not leave
  // blank rows behind.
  EXPECT_EQ(server->CallTexts("IDoorControl.ReadDoorLinkageParam").size(), 16);
  const QStringList reads = server->CallTexts();
  EXPECT_EQ(reads.first(), "IDevControl.OpenDevice(1)") << "the reads run inside one open bracket";
  EXPECT_EQ(reads.last(), "IDevControl.CloseDevice(1)");
  EXPECT_TRUE(adv->GroupBox1()->isEnabled());
  EXPECT_TRUE(adv->GroupBox2()->isEnabled());
  DatasetModel* doors = adv->cdsDoorCtrlParam();
  ASSERT_EQ(doors->rowCount(), 1);
  EXPECT_EQ(doors->Int(0, "DoorIndex"), 1);
  EXPECT_EQ(doors->Int(0, "DoorInput_Open"), 1);
  EXPECT_EQ(doors->Int(0, "AssistOutput_High"), 1);
  DatasetModel* rules = adv->cdsLinkage();
  ASSERT_EQ(rules->rowCount(), 2);
  EXPECT_EQ(Slot(0), 0);
  // The second row keeps slot 3 and is not renumbered to 1. The write further down relies on this
  // to send the rule back to the slot it came from.
  EXPECT_EQ(Slot(1), 3);
  EXPECT_EQ(rules->data(rules->index(0, rules->Column("EventId")), Qt::DisplayRole).toString(), "刷卡事件");
  EXPECT_EQ(rules->Int(0, "D2Enable"), 0);
  EXPECT_EQ(rules->Int(0, "D2Out"), 5);
  EXPECT_EQ(rules->Int(0, "D2Flag"), 1);

  server->ClearCalls();
  const test::MemberCall write = Write();
  ASSERT_TRUE(write.status.ok());
  EXPECT_EQ(write.Result(), 0);
  EXPECT_EQ(write.ErrMsg(), "keep");
  // Two rules of two doors each: two texts of two lines.
  EXPECT_EQ(server->CallTexts(), (QStringList{
                                     "IDevControl.OpenDevice(1)",
                                     "IDoorControl.SetDoorControlParam(1, 1, 7, 5, 3, 5)",
                                     "IDoorControl.SetDoorLinkageParam(1, 0, 38, 2, \"1,3,0,\r\n0,5,1,\r\n\")",
                                     "IDoorControl.SetDoorLinkageParam(1, 3, 42, 2, \"1,1,1,\r\n1,2,0,\r\n\")",
                                     "IDevControl.CloseDevice(1)",
                                 }));
}

// "确定" keeps the dialog open while a door's cell holds what the device cannot keep ("启用" and
// "逻辑" 0 or 1, "输出" 0-7) and says which; mended, the rule is taken.
TEST_F(AdvSetupTest, TheLinkageDialogRefusesValuesTheDeviceCannotHold) {
  // Gives every slot event 0 and no doors, so the grid starts empty and the rule added below is
  // the only one.
  ScriptRule(-1, 0, 0, "");
  ASSERT_EQ(Read().Result(), 0);
  struct Cell {
    // Doors count from 1 as in the messages, so the grid column is door - 1. The row picks the
    // value: 0 is "启用", 1 is "输出", 2 is "逻辑".
    int door;
    int row;
    const char* text;
    const char* problem;
  };
  const Cell cells[] = {
      {1, 1, "8", "门1的\"输出\"应为0-7"},  {1, 1, "-1", "门1的\"输出\"应为0-7"},
      {1, 1, "a", "门1的\"输出\"应为0-7"},  {1, 2, "2", "门1的\"逻辑\"应为0-1"},
      {1, 0, "2", "门1的\"启用\"应为0-1"},  {2, 1, "9", "门2的\"输出\"应为0-7"},
  };
  // Capturing the cells by reference is fine here because the click further down runs the dialog
  // while this scope is still alive.
  ui->Answer(sim::UiAnswer::Dialog([&cells](QDialog& d) {
    auto& dialog = dynamic_cast<TFEditLinkage&>(d);
    dialog.cbEvent()->setCurrentIndex(dialog.cbEvent()->findText("刷卡事件"));
    QTableWidget* grid = dialog.sgDoors();
    auto fill = [grid] {
      const char* doors[2][3] = {{"1", "3", "0"}, {"", "5", "1"}};
      for (int n = 0; n < 2; ++n)
        for (int r = 0; r < 3; ++r) grid->item(r, n)->setText(doors[n][r]);
    };
    for (const Cell& c : cells) {
      SCOPED_TRACE(c.text);
      // Refilling each round leaves exactly one bad cell, so the message can only be about the
      // cell just changed, not one left over from the round before.
      fill();
      grid->item(c.row, c.door - 1)->setText(c.text);
      dialog.findChild<QPushButton*>("btnOK")->click();
      // A QDialog that is being run has the result Rejected until it is finished, so this value
      // after the OK click means the click did not accept it.
      EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays";
      EXPECT_EQ(dialog.lbProblem()->text(), c.problem);
      EXPECT_FALSE(dialog.lbProblem()->isHidden());
      if (c.door == 2 && c.row == 1) Snap(dialog, "fadvsetup_linkage_refused.png");
    }
    fill();
    dialog.findChild<QPushButton*>("btnOK")->click();
    // An accepted OK also hides the message left by the last refused round.
    EXPECT_TRUE(dialog.lbProblem()->isHidden());
    return dialog.result();
  }));
  Button("btnLinkageAdd")->click();
  ASSERT_EQ(Rules(), 1);
  EXPECT_EQ(adv->cdsLinkage()->Int(0, "D2Out"), 5);
}

// Every rule the device refuses is named in ErrMsg and its code stays the result, also when a
// later rule is taken.
TEST_F(AdvSetupTest, EveryRefusedRuleIsReported) {
  ScriptRule(0, 0x26, 1, "1,3,0,\r\n");
  ScriptRule(3, 0x2A, 1, "1,1,1,\r\n");
  ScriptRule(5, 0x2A, 1, "1,2,1,\r\n");
  ASSERT_EQ(Read().Result(), 0);
  // Slots 0 and 3 are refused and slot 5 is taken. The order matters: the success of slot 5 comes
  // last and must not overwrite the failure code.
  for (const char* slot : {"0", "3"}) {
    sim::ScriptRule refused;
    refused.method = "IDoorControl.SetDoorLinkageParam";
    refused.matcher = [slot](const QStringList& args) { return args.value(1) == slot; };
    refused.code = 12;
    server->Script(refused);
  }
  server->ClearCalls();
  const test::MemberCall write = Write();
  ASSERT_TRUE(write.status.ok());
  // The 12 here is the scripted refusal. WriteSetup returns the same number when it has nothing to
  // send, so the message and the count of three calls below are what show that the rules were
  // really tried.
  EXPECT_EQ(write.Result(), 12);
  EXPECT_EQ(write.ErrMsg(), "keep联动编号0设置失败,联动编号3设置失败,");
  EXPECT_EQ(server->CallTexts("IDoorControl.SetDoorLinkageParam").size(), 3) << "every rule is tried";
}

// The two groups are judged apart: the door group is enabled by its door read, the linkage group
// as soon as one of the 16 slots can be read. Result simply follows the last call made.
TEST_F(AdvSetupTest, FailedReadsDisableTheirGroupAndAWriteWithNothingToSendGives12) {
  ScriptDoor({}, 10060);
  ScriptRule(-1, 0, 0, "");
  // Slot 15 is the last one read, so its code 7 replaces both the door's 10060 and the zeros of
  // slots 0 to 14.
  ScriptRule(15, 0, 0, "", 7);
  const test::MemberCall read = Read();
  EXPECT_EQ(read.Result(), 7) << "the last call's result";
  EXPECT_FALSE(adv->GroupBox1()->isEnabled());
  EXPECT_TRUE(adv->GroupBox2()->isEnabled()) << "one rule read is enough";
  EXPECT_EQ(adv->cdsDoorCtrlParam()->rowCount(), 0);
  EXPECT_EQ(Rules(), 0);
  server->ClearCalls();
  EXPECT_EQ(Write().Result(), 12);
  // With both grids empty the write ends before OpenDevice, so not even the open and close bracket
  // reaches the server.
  EXPECT_TRUE(server->CallTexts().isEmpty());

  // This newer rule covers all slots, slot 15 included, so now no slot can be read and the linkage
  // group is disabled as well.
  ScriptRule(-1, 0, 0, "", 9);
  EXPECT_EQ(Read().Result(), 9);
  EXPECT_FALSE(adv->GroupBox2()->isEnabled());
  server->ClearCalls();
  EXPECT_EQ(Write().Result(), 12);
  EXPECT_TRUE(server->CallTexts().isEmpty());
}

// A device that does not open ends either member at once: no door or rule is asked for or sent,
// nothing is closed that was not opened, and the rows read before are gone.
TEST_F(AdvSetupTest, AFailedOpenEndsTheMemberWithConnectFailed) {
  ScriptRule(2, 0x26, 1, "1,3,0,\r\n");
  ASSERT_EQ(Read().Result(), 0);
  server->ScriptCode("IDevControl.OpenDevice", 16);
  server->ClearCalls();
  // A braced list is evaluated left to right, so Write runs first, while rows are still there.
  // With empty grids it would return 12 without trying to open the device, and the failed open
  // would not be tested.
  const test::MemberCall calls[] = {Write(), Read()};
  for (const test::MemberCall& call : calls) {
    EXPECT_EQ(call.Result(), 16);
    EXPECT_EQ(call.ErrMsg(), "连接设备失败");
  }
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.OpenDevice(1)", "IDevControl.OpenDevice(1)"}));
  EXPECT_FALSE(adv->GroupBox1()->isEnabled());
  EXPECT_FALSE(adv->GroupBox2()->isEnabled());
  EXPECT_EQ(adv->cdsDoorCtrlParam()->rowCount(), 0);
  EXPECT_EQ(Rules(), 0);
}

// The first text has one line for two doors, the second a line with two values instead of three.
// Either one fails the call itself, with an HRESULT and message, rather than through Result, and
// ErrMsg stays as passed in.
TEST_F(AdvSetupTest, AShortLinkageTextFailsTheCall) {
  for (const char* text : {"1,3,0,\r\n", "1,3\r\n0,5,1,\r\n"}) {
    SCOPED_TRACE(text);
    ScriptRule(2, 0x26, 2, text);
    const test::MemberCall read = Read();
    EXPECT_EQ(read.status.hresult, kE_FAIL);
    EXPECT_EQ(read.status.message, "联动参数格式错误");
    EXPECT_EQ(read.ErrMsg(), "keep");
  }
}

// Slots 0 and 2 are taken, so the first new rule gets 1 and the next 3. The third dialog is
// offered 4, but without an event no rule comes of it.
TEST_F(AdvSetupTest, NewRulesTakeTheLowestFreeSlots) {
  ScriptRule(0, 0x01, 1, "1,1,0,\r\n");
  ScriptRule(2, 0x02, 1, "1,2,0,\r\n");
  ASSERT_EQ(Read().Result(), 0);
  // Door 2 left disabled with an output stays in the rule; door 3 blank ends it.
  ui->Answer(Linkage("联动编号:1", "门开事件", {{"1", "4", "1"}, {"", "6", ""}}, "fadvsetup_linkage_dialog.png"));
  Button("btnLinkageAdd")->click();
  // Door 1 blank: no doors.
  ui->Answer(Linkage("联动编号:3", "复位事件", {}));
  Button("btnLinkageAdd")->click();
  // No event chosen: nothing added.
  ui->Answer(Linkage("联动编号:4", "", {{"1", "1", "1"}}));
  Button("btnLinkageAdd")->click();
  ASSERT_EQ(Rules(), 4);
  // New rules are appended below the rows already read, whatever their slot. The write follows row
  // order, so the expected calls run through slots 0, 2, 1, 3.
  EXPECT_EQ(Slot(2), 1);
  EXPECT_EQ(Slot(3), 3);

  server->ClearCalls();
  EXPECT_EQ(Write().Result(), 0);
  // Blank cells are sent as 0: door 2 with only output 6 becomes "0,6,0,". The rule without doors
  // still goes out with its event, count 0 and an empty text, and so differs from a cleared slot,
  // whose event is 0.
  EXPECT_EQ(server->CallTexts("IDoorControl.SetDoorLinkageParam"), (QStringList{
                                     "IDoorControl.SetDoorLinkageParam(1, 0, 1, 1, \"1,1,0,\r\n\")",
                                     "IDoorControl.SetDoorLinkageParam(1, 2, 2, 1, \"1,2,0,\r\n\")",
                                     "IDoorControl.SetDoorLinkageParam(1, 1, 35, 2, \"1,4,1,\r\n0,6,0,\r\n\")",
                                     "IDoorControl.SetDoorLinkageParam(1, 3, 17, 0, \"\")",
                                 }));
}

// All 16 slots are filled, so no free one is left. The click must open no dialog; none is
// scripted, and the records are cleared first so that only this click could add one.
TEST_F(AdvSetupTest, TheSeventeenthRuleIsRefusedSilently) {
  ScriptRule(-1, 0x26, 1, "1,1,0,\r\n");
  ASSERT_EQ(Read().Result(), 0);
  ASSERT_EQ(Rules(), 16);
  ui->ClearRecords();
  Button("btnLinkageAdd")->click();
  EXPECT_EQ(Rules(), 16);
  EXPECT_TRUE(ui->records().empty()) << ui->RecordTexts().join("; ").toStdString();
}

// Event 0x99 is not in the dialog's list, so the box shows no choice. Accepting an edit that way
// keeps the rule's own event, sent as 153 below, whereas a new rule without an event is dropped.
TEST_F(AdvSetupTest, EditingARuleKeepsADisabledDoor) {
  ScriptRule(5, 0x99, 2, "1,3,0,\r\n1,5,1,\r\n");
  ASSERT_EQ(Read().Result(), 0);
  ui->Answer(sim::UiAnswer::Dialog([](QDialog& d) {
    auto& dialog = dynamic_cast<TFEditLinkage&>(d);
    EXPECT_EQ(dialog.lbLinkageIndex()->text(), "联动编号:5");
    EXPECT_EQ(dialog.cbEvent()->currentIndex(), -1) << "an event the list lacks";
    QTableWidget* grid = dialog.sgDoors();
    EXPECT_EQ(grid->item(0, 1)->text(), "1");
    EXPECT_EQ(grid->item(1, 1)->text(), "5");
    grid->item(0, 1)->setText("");  // door 2 disabled, its output kept
    dialog.findChild<QPushButton*>("btnOK")->click();
    return dialog.result();
  }));
  // A double click on a row opens the same edit dialog as the edit button would, here for the rule
  // in slot 5.
  adv->DBGridEh2()->doubleClicked(adv->cdsLinkage()->index(0, 0));
  server->ClearCalls();
  EXPECT_EQ(Write().Result(), 0);
  EXPECT_EQ(server->CallTexts("IDoorControl.SetDoorLinkageParam"),
            QStringList{"IDoorControl.SetDoorLinkageParam(1, 5, 153, 2, \"1,3,0,\r\n0,5,1,\r\n\")"});
}

TEST_F(AdvSetupTest, ADeletedRuleIsWrittenAsNoRule) {
  ScriptRule(0, 0x01, 1, "1,1,0,\r\n");
  ScriptRule(4, 0x02, 1, "1,2,0,\r\n");
  ASSERT_EQ(Read().Result(), 0);
  // Row 1 is the rule in slot 4, so the expected clearing call names 4 and not the row number.
  adv->DBGridEh2()->selectRow(1);
  Button("btnLinkageDelete")->click();
  ASSERT_EQ(Rules(), 1);
  server->ClearCalls();
  EXPECT_EQ(Write().Result(), 0);
  // A deleted slot is cleared with event 0, no doors and an empty text, ahead of the rules that
  // remain. Without that call the device would go on holding the old rule.
  EXPECT_EQ(server->CallTexts("IDoorControl.SetDoorLinkageParam"), (QStringList{
                                     "IDoorControl.SetDoorLinkageParam(1, 4, 0, 0, \"\")",
                                     "IDoorControl.SetDoorLinkageParam(1, 0, 1, 1, \"1,1,0,\r\n\")",
                                 }));
  // Read back, the slot holds no rule; a second write has nothing to clear.
  ASSERT_EQ(Read().Result(), 0);
  EXPECT_EQ(Rules(), 1);
  server->ClearCalls();
  Write();
  EXPECT_EQ(server->CallTexts("IDoorControl.SetDoorLinkageParam").size(), 1);
}

// The slots waiting to be cleared belong to the device they were read from. Carried over to device
// 2, the pending clear of slot 4 would wipe a rule there that nobody deleted.
TEST_F(AdvSetupTest, ANewDeviceIdForgetsTheRulesToClear) {
  ScriptRule(4, 0x02, 1, "1,2,0,\r\n");
  ASSERT_EQ(Read().Result(), 0);
  Button("btnLinkageDelete")->click();
  ASSERT_TRUE(Set("Dev_id", 2));
  server->ClearCalls();
  Write();
  EXPECT_TRUE(server->CallTexts("IDoorControl.SetDoorLinkageParam").isEmpty());
}

TEST_F(AdvSetupTest, ClosingTheLinkageDialogByItsTitleBarCancels) {
  ScriptRule(0, 0x01, 1, "1,1,0,\r\n");
  ASSERT_EQ(Read().Result(), 0);
  // Changes an event and an output before closing, so values leaking out of a cancelled dialog
  // would show up. The same steps serve both the add and the edit dialog.
  auto close_filled = [](QDialog& d) {
    auto& dialog = dynamic_cast<TFEditLinkage&>(d);
    dialog.cbEvent()->setCurrentIndex(3);
    dialog.sgDoors()->item(1, 0)->setText("7");
    dialog.close();
    return dialog.result();
  };
  ui->Answer(sim::UiAnswer::Dialog(close_filled));
  Button("btnLinkageAdd")->click();
  ui->Answer(sim::UiAnswer::Dialog(close_filled));
  Button("btnLinkageEdit")->click();
  // One rule means the add was dropped; event 1 and output 1 instead of 7 mean the edit was too.
  ASSERT_EQ(Rules(), 1);
  EXPECT_EQ(adv->cdsLinkage()->Int(0, "EventId"), 1);
  EXPECT_EQ(adv->cdsLinkage()->Int(0, "D1Out"), 1);
}

TEST_F(AdvSetupTest, DoorRowsAddedEditedAndDeleted) {
  ScriptDoor({0, 0, 3, 0});
  ASSERT_EQ(Read().Result(), 0);
  // Edit: the outputs are used without a type, so the lock group preselects "电锁" and the assist
  // output group nothing. Cancelled: the row stays.
  ui->Answer(sim::UiAnswer::Dialog([](QDialog& d) {
    auto& dialog = dynamic_cast<TFEditDoorCtrl&>(d);
    EXPECT_EQ(dialog.windowTitle(), "门控参数");
    EXPECT_EQ(dialog.lbDoorIndex()->text(), "门编号:1");
    // The inputs are disabled, so their first buttons are checked. The check on group 0 below is
    // then thrown away by Cancel, which the later write confirms by sending door 1 as 0, 0, 3, 0
    // again.
    EXPECT_EQ(dialog.Choices(), (DoorChoices{0, 0, 0, 2, -1}));
    dialog.Group(0)->button(1)->setChecked(true);
    dialog.findChild<QPushButton*>("btnCancel")->click();
    return dialog.result();
  }));
  Button("btnDoorEdit")->click();
  // Add: door 2 with the choices made; a group left alone sets no flag.
  ui->Answer(sim::UiAnswer::Dialog([](QDialog& d) {
    auto& dialog = dynamic_cast<TFEditDoorCtrl&>(d);
    EXPECT_EQ(dialog.lbDoorIndex()->text(), "门编号:2");
    EXPECT_EQ(dialog.Choices(), (DoorChoices{-1, -1, -1, -1, -1}));
    // Takes the third button for the three inputs and the second one, the bell, for the lock.
    // Group 4, the assist output, is left alone on purpose.
    for (int g : {0, 1, 2, 3}) dialog.Group(g)->button(g == 3 ? 1 : 2)->setChecked(true);
    Snap(dialog, "fadvsetup_door_dialog.png");
    dialog.findChild<QPushButton*>("btnOK")->click();
    return dialog.result();
  }));
  Button("btnDoorAdd")->click();
  ASSERT_EQ(adv->cdsDoorCtrlParam()->rowCount(), 2);
  server->ClearCalls();
  EXPECT_EQ(Write().Result(), 0);
  // Door 2 as words: all inputs used gives 7, and Close, Close and Low leave the level at 0. The
  // bell sets type bit 0, giving 1. Output enable is 3 and not 1 because the untouched assist
  // output carries no disable flag and so counts as used.
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.OpenDevice(1)",
                                              "IDoorControl.SetDoorControlParam(1, 1, 0, 0, 3, 0)",
                                              "IDoorControl.SetDoorControlParam(1, 2, 7, 0, 3, 1)",
                                              "IDevControl.CloseDevice(1)"}));
  adv->DBGridEh1()->selectRow(0);
  Button("btnDoorDelete")->click();
  ASSERT_EQ(adv->cdsDoorCtrlParam()->rowCount(), 1);
  // The remaining row keeps door number 2; deleting a row does not renumber the others.
  EXPECT_EQ(adv->cdsDoorCtrlParam()->Int(0, "DoorIndex"), 2);
}

TEST_F(AdvSetupTest, GridsShowTwoLevelTitles) {
  auto* header = qobject_cast<TwoLevelHeader*>(adv->DBGridEh1()->horizontalHeader());
  ASSERT_NE(header, nullptr);
  const int open = adv->cdsDoorCtrlParam()->Column("DoorInput_Open");
  EXPECT_EQ(header->GroupTitle(open), "门磁");
  EXPECT_EQ(header->OwnTitle(open), "常开");
  // A span is the first and last column of the group, both included: columns 1 to 3 for the door
  // contact. Column 0 belongs to no group, so its group title is empty and only its own title is
  // shown.
  EXPECT_EQ(header->GroupSpan(open), (std::pair{1, 3}));
  EXPECT_EQ(header->GroupTitle(0), "");
  EXPECT_EQ(header->OwnTitle(0), "门编号");
  auto* rules = qobject_cast<TwoLevelHeader*>(adv->DBGridEh2()->horizontalHeader());
  ASSERT_NE(rules, nullptr);
  const int d2 = adv->cdsLinkage()->Column("D2Out");
  EXPECT_EQ(rules->GroupTitle(d2), "门2");
  EXPECT_EQ(rules->GroupSpan(d2), (std::pair{6, 8}));
}

// The control alone in the control host, read from a scripted device: one door row, two rules.
TEST(AdvSetupHost, ReadControlRendersWithTwoLevelTitles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile script(dir.filePath("script.json"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // In the raw string the \r\n inside the linkage texts stay as backslash escapes, and reading the
  // JSON turns them into real line ends. Slots other than 0 and 1 have no entry here.
  script.write(R"({"rules": [
    {"method": "IDoorControl.ReadDoorControlParam", "outs": {"out_input_enable": 7, "out_input_level": 5,
      "out_output_enable": 3, "out_output_type": 5}},
    {"method": "IDoorControl.ReadDoorLinkageParam", "args": ["1", "0"],
      "outs": {"out_event_id": 38, "out_door_count": 2, "out_linkage": "1,3,0,\r\n0,5,1,\r\n"}},
    {"method": "IDoorControl.ReadDoorLinkageParam", "args": ["1", "1"],
      "outs": {"out_event_id": 65, "out_door_count": 1, "out_linkage": "1,2,1,\r\n"}}
  ]})");
  // Closing flushes the script to disk before the host is started to read it.
  script.close();
  // Falls back to the temporary folder, which is removed with its contents when the test ends; set
  // the variable to keep the picture.
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR", dir.path());
  const QString png = folder + "/fadvsetup.png";
  QProcess host;
  host.start(QStringLiteral(QV_CONTROLHOST), {"--class", "FAdvSetup", "--control-only", "--script", script.fileName(),
                                              "--set", "Dev_id=1", "--call", "ReadSetup||", "--screenshot", png});
  // -1 waits without a time limit, so a slow machine does not fail the test.
  ASSERT_TRUE(host.waitForFinished(-1));
  ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
  QJsonObject read;
  // The host writes one JSON object per line. A line that is not JSON parses to an empty object
  // and is passed over by the name check.
  for (const QByteArray& line : host.readAllStandardOutput().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.value("call").toString() == "ReadSetup") read = o;
  }
  EXPECT_EQ(read.value("Result").toInt(), 0);
  // A missing or unreadable picture loads as a null image of size 0 x 0, so this also checks that
  // the screenshot was written.
  EXPECT_EQ(QImage(png).size(), QSize(719, 600));
}

}  // namespace
}  // namespace qv::controls
