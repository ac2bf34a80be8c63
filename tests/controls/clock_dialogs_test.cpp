// The clock pages' dialogs: ring time, backlight period, work period, device keys and door
// passwords, driven through the scripted UI services' dialog answers on the fake device server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/clock_dialogs.h"
#include "setup/fdevsetup.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;
using sim::UiAnswer;

// Each test queues a callback as the next dialog answer and then calls the function that opens the
// dialog. The callback receives the live QDialog, checks and fills its child widgets by object
// name, presses a button and hands back the result. Afterwards the test compares the returned row,
// the calls the fake server saw and the messages the UI services recorded. The answer has to be
// queued before the call, and records are cleared between cases because they accumulate. The
// dialog itself leaves the first record, so the message checks start at mid(1).
template <class W = QLineEdit>
W* Child(QDialog& dialog, const QString& name) {
  W* w = dialog.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}

// Presses OK; when the dialog stays open, presses cancel. The dialog's result.
int PressOk(QDialog& dialog) {
  // click() runs the handler before it returns, so the result can be read on the next line.
  Child<QPushButton>(dialog, QStringLiteral("btnOK"))->click();
  // A dialog that is still open reports 0, the same value as Rejected, so anything but Accepted is
  // taken as a refused OK. Cancel then ends the dialog, and the caller sees a plain rejection.
  if (dialog.result() != QDialog::Accepted) Child<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
  return dialog.result();
}

// The dialog rendered into the screenshot folder.
void Snap(QDialog& dialog, const QString& name) {
  // With the variable unset or empty nothing is shown or written, so the tests do not depend on a
  // screenshot folder.
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  dialog.adjustSize();
  dialog.show();
  // save() returns false when the folder does not exist or cannot be written, and that fails the
  // test. An existing picture of the same name is replaced.
  EXPECT_TRUE(dialog.grab().toImage().save(QDir(folder).filePath(QStringLiteral("clock_dialog_%1.png").arg(name))));
}

class ClockDialogs : public test::ControlFixture {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests use the control
    // without checking it again.
    control = MakeControl<TFDevSetup>(QStringLiteral("FDevSetup"));
    ASSERT_NE(control, nullptr);
  }
  TFDevSetup* control = nullptr;
};

// TFEditRing: the row loads into the dialog; the duration is 0-255, anything else keeps the
// dialog open with its message and leaves the row as it was.
TEST_F(ClockDialogs, RingDialogLoadsTheRowAndTakesDurationsFrom0To255) {
  const QStringList refused = {"SystemBeep: : ", "MessageBox: 通知: 打铃时间输入不合法!"};
  struct Row {
    const char* duration;
    bool accepted;
  };
  // The two limits, 0 and 255, are paired with their nearest neighbours outside, -1 and 256. The
  // last two rows cover text that is no number and no text at all.
  const Row rows[] = {{"255", true}, {"0", true}, {"256", false}, {"-1", false}, {"ab", false}, {"", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.duration);
    ui->ClearRecords();
    // Bit n of the week mask is the box CBweekn: 0b1000001 has bits 0 and 6 set, so those two
    // boxes load checked. Clearing box 0 and checking box 3 leaves 64 + 8, which is 0b1001000.
    RingRow ring{8, 30, 5, 10, 0b1000001};
    // The captures by reference hold because the callback runs inside EditRingRow, while row and
    // ring are still in scope.
    ui->Answer(UiAnswer::Dialog([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "打铃时间");
      EXPECT_EQ(Child<QTimeEdit>(dialog, "edRingTime")->time(), QTime(8, 30, 5));
      EXPECT_EQ(Child(dialog, "meDuration")->text(), "10");
      for (int day = 0; day < 7; ++day)
        EXPECT_EQ(Child<QCheckBox>(dialog, QStringLiteral("CBweek%1").arg(day))->isChecked(), day == 0 || day == 6);
      // Time and weekdays are changed in the refused cases too. The row keeping its old hour and
      // week then shows that one bad duration holds back the whole edit, not just its own field.
      Child<QTimeEdit>(dialog, "edRingTime")->setTime(QTime(12, 0, 59));
      Child<QCheckBox>(dialog, "CBweek0")->setChecked(false);
      Child<QCheckBox>(dialog, "CBweek3")->setChecked(true);
      Child(dialog, "meDuration")->setText(row.duration);
      if (row.accepted) Snap(dialog, "TFEditRing");
      return PressOk(dialog);
    }));
    EXPECT_EQ(EditRingRow(*ui, control, ring), row.accepted);
    if (row.accepted) {
      EXPECT_EQ(std::tie(ring.hour, ring.minute, ring.second, ring.week), std::make_tuple(12, 0, 59, 0b1001000));
      EXPECT_EQ(QString::number(ring.duration), row.duration);
      EXPECT_TRUE(ui->RecordTexts().filter("MessageBox").isEmpty());
    } else {
      // These are the values the row started with, although the dialog held 12:00:59 and other
      // weekdays when OK was pressed.
      EXPECT_EQ(std::tie(ring.hour, ring.duration, ring.week), std::make_tuple(8, 10, 0b1000001));
      EXPECT_EQ(ui->RecordTexts().mid(1), refused);
    }
  }
}

// actAddLight: pickers at the current time, brightness checks, the digit-only key filter and the
// table's limit of eight rows.
TEST_F(ClockDialogs, BacklightDialogChecksTheBrightnessAndStopsAtEightRows) {
  // Both the clock and the expected text are fixed, so the start picker shows 09:15 whatever the
  // real time is. The 40 seconds are not compared.
  ui->SetNow(QDateTime(QDate(2024, 5, 6), QTime(9, 15, 40)));
  struct Row {
    const char* brightness;
    const char* message;  // nullptr: accepted
  };
  // Too large and empty are told apart by their messages: 256 gets the limit message, empty text
  // gets the invalid-input one.
  const Row rows[] = {{"0", nullptr}, {"255", nullptr}, {"256", "背光亮度最大不超过255！"}, {"", "背光亮度输入不合法!"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.brightness);
    ui->ClearRecords();
    ui->Answer(UiAnswer::Dialog([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "背光设置");
      EXPECT_EQ(Child<QTimeEdit>(dialog, "dtpStart")->time().toString("HH:mm"), "09:15");
      EXPECT_EQ(Child(dialog, "edBrightness")->text(), "100");
      Child<QTimeEdit>(dialog, "dtpEnd")->setTime(QTime(18, 5));
      Child(dialog, "edBrightness")->setText(row.brightness);
      if (row.message == nullptr && QString(row.brightness) == "0") Snap(dialog, "TFEditLight");
      return PressOk(dialog);
    }));
    // The last argument is the number of rows already in the table. Seven is the highest count
    // that still leaves room under the limit of eight.
    const std::optional<LightRow> added = ActAddLight(*ui, control, 7);
    if (row.message == nullptr) {
      ASSERT_TRUE(added.has_value());
      EXPECT_EQ(added->start_time, "09:15");
      EXPECT_EQ(added->end_time, "18:05");
      EXPECT_EQ(QString::number(added->light), row.brightness);
    } else {
      EXPECT_FALSE(added.has_value());
      EXPECT_EQ(ui->RecordTexts().mid(1), QStringList({"SystemBeep: : ", QString("MessageBox: 通知: ") + row.message}));
    }
  }

  // Typed keys: digits and backspace pass; another key beeps and is dropped.
  ui->ClearRecords();
  ui->Answer(UiAnswer::Dialog([&](QDialog& dialog) {
    // Traced key by key: 1 passes, a beeps, 2 gives "12", the point beeps, backspace leaves "1",
    // the minus beeps and 5 gives "15". The up button then adds one. That makes three beeps, and
    // the accepted OK adds none.
    QLineEdit* edit = Child(dialog, "edBrightness");
    edit->clear();
    QTest::keyClicks(edit, "1a2.");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "-5");
    EXPECT_EQ(edit->text(), "15");
    Child<QToolButton>(dialog, "udBrightnessUp")->click();
    EXPECT_EQ(edit->text(), "16");
    return PressOk(dialog);
  }));
  const std::optional<LightRow> typed = ActAddLight(*ui, control, 0);
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->light, 16);
  EXPECT_EQ(ui->RecordTexts().filter("SystemBeep").size(), 3);

  // A full table opens no dialog.
  ui->ClearRecords();
  // No answer is queued here because the count is tested before a dialog is made; the empty record
  // list confirms it.
  EXPECT_FALSE(ActAddLight(*ui, control, kMaxLightRows).has_value());
  EXPECT_TRUE(ui->RecordTexts().isEmpty());
}

// TFEditWorkTime: leaving an edit snaps its time to the half hour; cancel leaves the row.
TEST_F(ClockDialogs, WorkTimeDialogSnapsToTheHalfHourOnLeavingAnEdit) {
  WorkTimeRow row{"08:00", "12:00"};
  ui->Answer(UiAnswer::Dialog([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "设备工作时间");
    QLineEdit* start = Child(dialog, "edStartTime");
    EXPECT_EQ(start->text(), "08:00");
    // Minute 45 goes down to 30. Hour 25 is no hour of the day and comes out as 00; it does not
    // wrap round to 01.
    start->setText("25:45");
    // setText does not move the focus, so the focus-out event is delivered by hand. sendEvent
    // returns only after the edit has handled it, which lets the next line read the snapped text.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(start, &out);
    EXPECT_EQ(start->text(), "00:30");
    // The test sends this edit no focus-out, yet the row ends up with 17:00: by the time OK has
    // stored the row, minute 29 has gone down to the full hour.
    Child(dialog, "edEndTime")->setText("17:29");
    Snap(dialog, "TFEditWorkTime");
    return PressOk(dialog);
  }));
  ASSERT_TRUE(EditWorkTimeRow(*ui, control, row));
  EXPECT_EQ(row.start_time, "00:30");
  EXPECT_EQ(row.end_time, "17:00");

  ui->Answer(UiAnswer::Dialog([&](QDialog& dialog) {
    Child(dialog, "edStartTime")->setText("10:30");
    Child<QPushButton>(dialog, "btnCancel")->click();
    return dialog.result();
  }));
  EXPECT_FALSE(EditWorkTimeRow(*ui, control, row));
  // The row still holds the start time from the accepted edit above, not the 10:30 typed before
  // cancel.
  EXPECT_EQ(row.start_time, "00:30");
}

// ActSetDevicePwd: only the keys typed in are sent; a failure keeps the dialog open.
TEST_F(ClockDialogs, DeviceKeysSendOnlyTypedKeysAndStayOpenOnFailure) {
  control->setDevId(3);
  ScriptRule fails;
  fails.method = "ICardControl.SetReadCardKey";
  // Argument 1 is the key's index, counted from 0, so "3" is the key typed in Edit4. value() gives
  // an empty string for a missing argument, which simply does not match.
  fails.matcher = [](const QStringList& args) { return args.value(1) == "3"; };
  fails.code = 7;
  // The rule applies once, so the first press fails and the second goes through.
  fails.times = 1;
  server->Script(fails);
  bool stayed_open = false;
  ui->Answer(UiAnswer::Dialog([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "设置机器密码");
    for (int i = 1; i <= 8; ++i) {
      QLineEdit* edit = Child(dialog, QStringLiteral("Edit%1").arg(i));
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      EXPECT_EQ(edit->maxLength(), 12);
    }
    Child(dialog, "Edit1")->setText("A1B2C3D4E5F6");
    Child(dialog, "Edit4")->setText("key3");
    Snap(dialog, "TFSetDevicePwd");
    // PressOk would cancel after the refused press, so the button is clicked directly and the
    // result is read in between.
    Child<QPushButton>(dialog, "btnOK")->click();
    stayed_open = dialog.result() != QDialog::Accepted;
    Child<QPushButton>(dialog, "btnOK")->click();  // the second try succeeds
    return dialog.result();
  }));
  ActSetDevicePwd(*ui, control, control->server(), control->devId());
  EXPECT_TRUE(stayed_open);
  const QString first = "ICardControl.SetReadCardKey(3, 0, \"A1B2C3D4E5F6\")";
  const QString fourth = "ICardControl.SetReadCardKey(3, 3, \"key3\")";
  // The second press starts over: key 0 is sent again although it was stored the first time. The
  // six empty edits cause no call in either round.
  EXPECT_EQ(server->CallTexts("ICardControl.SetReadCardKey"), QStringList({first, fourth, first, fourth}));
  // The first three records belong to the failed press, the last beep to the successful one.
  EXPECT_EQ(ui->RecordTexts().mid(1), QStringList({"Beep: 2500: 1000", "SystemBeep: : ",
                                                   "MessageBox: ERROR: 设备密码设置失败!", "Beep: 2500: 100"}));
}

// ActSetDoorPwd: reads the five kinds, checks the checked ones, pads with "F" to six characters
// and stops at the first failed write.
TEST_F(ClockDialogs, DoorPasswordsAreCheckedPaddedAndStopAtTheFirstFailure) {
  control->setDevId(2);
  auto stored = [&](int kind, int enabled, const char* password) {
    ScriptRule rule;
    rule.method = "IDoorControl.ReadDoorPassword";
    // kind is captured by value because the matcher runs later, when this lambda's parameters are
    // gone.
    rule.matcher = [kind](const QStringList& args) { return args.value(1) == QString::number(kind); };
    rule.outs = {{"out_enabled", enabled}, {"out_password", QString(password)}};
    server->Script(rule);
  };
  stored(1, 1, "1234FF");
  stored(2, 1, "654321");
  stored(3, 0, "");
  stored(4, 0, "FFFFFF");
  stored(5, 1, "1111FF");
  using Fill = std::function<void(QDialog&)>;
  // Kind k uses CheckBoxk, its password in Editk and the confirmation in Edit(k + 5); Edit7, for
  // example, confirms kind 2.
  auto text = [](QDialog& d, int edit, const char* t) { Child(d, QStringLiteral("Edit%1").arg(edit))->setText(t); };
  auto box = [](QDialog& d, int kind, bool on) { Child<QCheckBox>(d, QStringLiteral("CheckBox%1").arg(kind))->setChecked(on); };
  // The valid answer: every checked kind confirmed.
  const Fill confirmed = [&](QDialog& d) {
    text(d, 1, "1234");
    text(d, 6, "1234");
    // Kinds 2 and 5 keep the passwords loaded from the device and need only their confirmations,
    // which start out empty.
    text(d, 7, "654321");
    text(d, 10, "1111FF");
  };
  struct Row {
    const char* what;
    Fill fill;
    const char* message;  // nullptr: accepted
  };
  // Each case begins with the valid answer and spoils one thing. Two blanks count as empty, and
  // that is reported before the mismatch with "1234" in Edit6. Kind 4 is checked with "9999" but
  // Edit9 stays empty. The last case puts "12" in kind 4 unchecked, and no confirmation is asked
  // for.
  const std::vector<Row> rows = {
      {"a checked kind left empty", [&](QDialog& d) { confirmed(d); text(d, 1, "  "); }, "胁迫密码不得为空!"},
      {"a confirmation that differs", [&](QDialog& d) { confirmed(d); text(d, 7, "654320"); }, "超级密码输入不一致!"},
      {"a newly checked kind unconfirmed", [&](QDialog& d) { confirmed(d); box(d, 4, true); text(d, 4, "9999"); },
       "布防密码输入不一致!"},
      {"super and normal equal", [&](QDialog& d) { confirmed(d); box(d, 3, true); text(d, 3, "654321"); text(d, 8, "654321"); },
       "普通密码与超级密码有冲突，请重新设置!"},
      {"an unchecked kind is not checked", [&](QDialog& d) { confirmed(d); text(d, 4, "12"); }, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ui->ClearRecords();
    server->ClearCalls();
    ui->Answer(UiAnswer::Dialog([&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "设置门禁密码");
      EXPECT_TRUE(Child<QCheckBox>(dialog, "CheckBox1")->isChecked());
      EXPECT_FALSE(Child<QCheckBox>(dialog, "CheckBox3")->isChecked());
      EXPECT_EQ(Child(dialog, "Edit1")->text(), "1234FF");
      EXPECT_EQ(Child(dialog, "Edit6")->text(), "");
      row.fill(dialog);
      if (row.message == nullptr) Snap(dialog, "TFSetDoorPwd");
      return PressOk(dialog);
    }));
    ActSetDoorPwd(*ui, control, control->server(), control->devId());
    const QStringList writes = server->CallTexts("IDoorControl.SetDoorPassword");
    if (row.message != nullptr) {
      // The whole input is checked before the first write, so a refused dialog leaves the device's
      // passwords untouched.
      EXPECT_TRUE(writes.isEmpty());
      EXPECT_EQ(ui->RecordTexts().mid(1), QStringList({"SystemBeep: : ", QString("MessageBox: 通知: ") + row.message}));
    } else {
      // All five kinds are written in order, the unchecked ones with 0 as their enabled flag.
      // Padding turns "1234" into "1234FF", the empty password of kind 3 into "FFFFFF" and "12"
      // into "12FFFF".
      EXPECT_EQ(writes, QStringList({"IDoorControl.SetDoorPassword(2, 1, 1, \"1234FF\")",
                                     "IDoorControl.SetDoorPassword(2, 2, 1, \"654321\")",
                                     "IDoorControl.SetDoorPassword(2, 3, 0, \"FFFFFF\")",
                                     "IDoorControl.SetDoorPassword(2, 4, 0, \"12FFFF\")",
                                     "IDoorControl.SetDoorPassword(2, 5, 1, \"1111FF\")"}));
      EXPECT_EQ(ui->RecordTexts().filter("MessageBox"), QStringList());
    }
  }

  // A failed write stops there; a failed read shows no dialog.
  server->ClearCalls();
  ui->ClearRecords();
  // Every password write now returns code 4, so the single call counted below is kind 1, and kinds
  // 2 to 5 are not tried.
  server->ScriptCode("IDoorControl.SetDoorPassword", 4);
  ui->Answer(UiAnswer::Dialog([&](QDialog& dialog) { confirmed(dialog); return PressOk(dialog); }));
  ActSetDoorPwd(*ui, control, control->server(), control->devId());
  EXPECT_EQ(server->CallTexts("IDoorControl.SetDoorPassword").size(), 1);
  EXPECT_EQ(ui->RecordTexts().mid(1),
            QStringList({"Beep: 2500: 1000", "SystemBeep: : ", "MessageBox: ERROR: 胁迫密码设置失败!"}));

  ui->ClearRecords();
  server->ClearCalls();
  ScriptRule unreadable;
  unreadable.method = "IDoorControl.ReadDoorPassword";
  unreadable.matcher = [](const QStringList& args) { return args.value(1) == "3"; };
  // The read raises instead of returning a code. Kinds 1 and 2 are read, kind 3 fails and kinds 4
  // and 5 are not asked for, hence three reads.
  unreadable.raised = true;
  server->Script(unreadable);
  ActSetDoorPwd(*ui, control, control->server(), control->devId());
  EXPECT_EQ(server->CallTexts("IDoorControl.ReadDoorPassword").size(), 3);
  // The full record list is compared, without mid(1), because no dialog came first.
  EXPECT_EQ(ui->RecordTexts(), QStringList({"SystemBeep: : ", "MessageBox: ERROR: 连接设备失败"}));
  EXPECT_EQ(ui->pending_answers(), 0u);
}

}  // namespace
}  // namespace qv::controls
