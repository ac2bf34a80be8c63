// The setup control's initialisation and font sheets and its settings export, on the fake device
// server and scripted UI services.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>

#include "controls/forms.h"
#include "setup/export_setup.h"
#include "setup/fdevsetup.h"
#include "setup/page_fonts.h"
#include "setup/page_init.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;
using sim::UiAnswer;

// Builds the setup control for device 1 before each test and picks the initialisation and font
// sheets out of its page control. The tests trigger the sheets' actions or call their methods
// directly, then compare the calls the fake server recorded and the records of the scripted UI
// services. The three pointers lead into the current control, so they must not be used once
// another MakeControl has replaced it.
class SetupSheets : public test::ControlFixture {
 protected:
  void SetUp() override {
    auto* control = MakeControl<TFDevSetup>(QStringLiteral("FDevSetup"));
    ASSERT_NE(control, nullptr);
    // The 1 set here comes back as the first argument of the expected server calls, as in
    // InitDeviceSetting(1, 6).
    control->setDevId(1);
    pages = control->pages();
    init = pages->Sheet(QStringLiteral("tsInitSetup"))->findChild<InitSheet*>();
    fonts = pages->Sheet(QStringLiteral("tsFonts"))->findChild<FontsSheet*>();
    ASSERT_NE(init, nullptr);
    ASSERT_NE(fonts, nullptr);
  }
  // The ASSERT returns from this helper only: a misspelt box name marks the test as failed, but
  // the test body runs on.
  void Check(const char* name, bool on = true) {
    auto* box = qobject_cast<QCheckBox*>(FindWidget(pages, QString::fromLatin1(name)));
    ASSERT_NE(box, nullptr) << name;
    box->setChecked(on);
  }
  // Null when the name is not found or belongs to a widget that is not a combo box.
  QComboBox* Combo(const char* name) { return qobject_cast<QComboBox*>(FindWidget(pages, QString::fromLatin1(name))); }

  PageControl* pages = nullptr;
  InitSheet* init = nullptr;
  FontsSheet* fonts = nullptr;
};

// ActBtnInit: the flag word, the record-count check and the questions before anything is sent.
TEST_F(SetupSheets, InitialisationSendsTheCheckedFlagsOnlyOnceConfirmed) {
  const QString count_question =
      QStringLiteral("初始化记录名单存储格式会清空所有已被采集的记录,导致不能恢复记录。你确定该操作？");
  struct Row {
    const char* what;
    std::vector<const char*> boxes;
    // Reported as out_uncollected; with the record format ticked, 12 stops the run with a message
    // that quotes it, before any question.
    int32_t uncollected;
    // The return code of ReadRecordCount; 3 ends in the connection message even though the
    // uncollected count is 0.
    int32_t count_code;
    // Replies to the questions in the order they are asked; a row must list exactly as many as it
    // uses up.
    std::vector<UiAnswer> answers;
    QString sent;          // the InitDeviceSetting call, or empty for none
    QStringList shown;     // the UI records (texts) in order
  };
  const QString none;
  // The flags add up per box: the record format alone is 1, display with communication is 6, and
  // all seven boxes give 191, which is 128+32+16+8+4+2+1 with bit 0x40 left clear. The record
  // question comes before the question about the settings, and CinitAllparm swaps the latter for
  // its own wording, so ticking everything still asks only two.
  const std::vector<Row> rows = {
      {"no box: flag word 0, no question", {}, 0, 0, {}, "IDevControl.InitDeviceSetting(1, 0)",
       {"Beep: 2500: 100"}},
      {"uncollected records", {"CInitRecordFmt"}, 12, 0, {}, none,
       {"SystemBeep: : ", "MessageBox: ERROR: 尚有12条记录未采集！请先采集完所有记录！"}},
      {"record count fails", {"CInitRecordFmt"}, 0, 3, {}, none,
       {"SystemBeep: : ", "MessageBox: ERROR: 连接设备失败"}},
      {"record format, answered No", {"CInitRecordFmt"}, 0, 0, {UiAnswer::No()}, none,
       {"SystemBeep: : ", "AskOkCancel: : " + count_question}},
      {"record format, answered Yes: 0x01, no second question", {"CInitRecordFmt"}, 0, 0, {UiAnswer::Yes()},
       "IDevControl.InitDeviceSetting(1, 1)", {"SystemBeep: : ", "AskOkCancel: : " + count_question, "Beep: 2500: 100"}},
      {"display and communication", {"CinitDisp", "Cinitcomm"}, 0, 0, {UiAnswer::Yes()},
       "IDevControl.InitDeviceSetting(1, 6)",
       {"AskYesNo: 通知: 所选的设置将恢复为初始值。你确定该操作？", "Beep: 2500: 100"}},
      {"a group, answered No", {"Cinitcard"}, 0, 0, {UiAnswer::No()}, none,
       {"AskYesNo: 通知: 所选的设置将恢复为初始值。你确定该操作？"}},
      {"every box with the factory reset", {"CinitDisp", "Cinittimes", "Cinitcomm", "Cinitcard", "CworkParm", "CinitAllparm", "CInitRecordFmt"},
       0, 0, {UiAnswer::Yes(), UiAnswer::Yes()}, "IDevControl.InitDeviceSetting(1, 191)",
       {"SystemBeep: : ", "AskOkCancel: : " + count_question,
        "AskYesNo: 通知: 所有的参数恢复出厂设置将清除设备的全部设置，且不能恢复。你确定该操作？", "Beep: 2500: 100"}},
      {"factory reset, answered No", {"CinitAllparm"}, 0, 0, {UiAnswer::No()}, none,
       {"AskYesNo: 通知: 所有的参数恢复出厂设置将清除设备的全部设置，且不能恢复。你确定该操作？"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // All rows share one control, so the boxes ticked by the row before have to be cleared first.
    for (const char* name : {"CinitDisp", "Cinittimes", "Cinitcomm", "Cinitcard", "CworkParm", "CinitAllparm", "CInitRecordFmt"})
      Check(name, false);
    for (const char* name : row.boxes) Check(name);
    ScriptRule count;
    count.method = QStringLiteral("IDataControl.ReadRecordCount");
    count.code = row.count_code;
    // The total of 40 differs from the uncollected count, so a message that quoted the wrong one
    // of the two would fail the row.
    count.outs = {{QStringLiteral("out_count"), 40}, {QStringLiteral("out_uncollected"), row.uncollected}};
    // Every row scripts the same method again, and the expectations rely on the newest rule
    // counting: the row after the failing count needs its code 0, not the earlier 3.
    server->Script(count);
    for (const UiAnswer& a : row.answers) ui->Answer(a);
    // Cleared last, so that only what the trigger below causes is compared.
    server->ClearCalls();
    ui->ClearRecords();
    init->initAction()->trigger();
    const QStringList sent = server->CallTexts(QStringLiteral("IDevControl.InitDeviceSetting"));
    // Comparing whole lists also catches a second send, not just a wrong or a missing one.
    EXPECT_EQ(sent, row.sent.isEmpty() ? QStringList() : QStringList{row.sent});
    EXPECT_EQ(ui->RecordTexts(), row.shown);
    // An answer left over means an expected question was not asked, and it would otherwise be
    // taken by the next row.
    EXPECT_EQ(ui->pending_answers(), 0u);
  }
}

// The call raises instead of returning a code. No box is ticked, so there is no question, and the
// failure shows only in the beep's second number, 1000 where a success has 100.
TEST_F(SetupSheets, ARaisedInitialisationBeepsAsAFailure) {
  server->ScriptRaised(QStringLiteral("IDevControl.InitDeviceSetting"), QStringLiteral("gone"));
  init->initAction()->trigger();
  EXPECT_EQ(ui->RecordTexts(), QStringList{"Beep: 2500: 1000"});
}

TEST_F(SetupSheets, TheFactoryResetBoxShowsOnlyOnDemandAndTheVersionIsShown) {
  QWidget* reset = FindWidget(pages, QStringLiteral("CinitAllparm"));
  // A widget counts as visible only when its parents are too, so the sheet has to be in front for
  // the box's own state to decide the checks.
  pages->ShowSheet(QStringLiteral("tsInitSetup"));
  Screenshot(QSize(640, 360));
  EXPECT_FALSE(reset->isVisible());
  init->showInitDeviceAction()->trigger();
  EXPECT_TRUE(reset->isVisible());
  init->showVersionAction()->trigger();
  // The whole record list is compared, so showing the box must not leave a record of its own.
  EXPECT_EQ(ui->RecordTexts(), QStringList{"MessageBox: : 5.00.410.01"});
}

TEST_F(SetupSheets, TheLanguageIsReadIntoTheComboAndWrittenBack) {
  ScriptRule language;
  language.method = QStringLiteral("IDevControl.ReadDeviceLanguage");
  language.outs = {{QStringLiteral("out_language"), 2}};
  server->Script(language);
  EXPECT_TRUE(fonts->ReadLanguage().ok());
  EXPECT_EQ(Combo("cbLanguageID")->currentIndex(), 2);
  // Index -1 is a combo box with nothing chosen; writing then sends 0 and also moves the combo to
  // 0.
  Combo("cbLanguageID")->setCurrentIndex(-1);
  EXPECT_TRUE(fonts->WriteLanguage().ok());
  EXPECT_EQ(Combo("cbLanguageID")->currentIndex(), 0) << "no language chosen is sent as simplified";
  Combo("cbLanguageID")->setCurrentIndex(1);
  fonts->WriteLanguage();
  // The language code is the combo index itself, and the two writes appear in order: 0 for the
  // empty choice, then 1.
  EXPECT_EQ(server->CallTexts(QStringLiteral("IDevControl.SetDeviceLanguage")),
            (QStringList{"IDevControl.SetDeviceLanguage(1, 0)", "IDevControl.SetDeviceLanguage(1, 1)"}));

  // A failed read leaves the combo alone and is no message.
  server->ScriptCode(QStringLiteral("IDevControl.ReadDeviceLanguage"), -2);
  // The server's code comes back unchanged, and index 1 below is still the one set before the last
  // write.
  EXPECT_EQ(fonts->ReadLanguage().code(), -2);
  EXPECT_EQ(Combo("cbLanguageID")->currentIndex(), 1);
  EXPECT_TRUE(ui->RecordTexts().isEmpty());
}

TEST_F(SetupSheets, TheLanguageSwitchTestsTheConnectionFirst) {
  Combo("cbLanguageID")->setCurrentIndex(2);
  // A failing connection test must end the action before ChangeDeviceLanguage is sent.
  server->ScriptCode(QStringLiteral("IDevControl.TestConnect"), -1);
  fonts->changeLanguageAction()->trigger();
  EXPECT_TRUE(server->CallTexts(QStringLiteral("IDevControl.ChangeDeviceLanguage")).isEmpty());
  EXPECT_EQ(ui->RecordTexts(), QStringList{"Beep: 2500: 1000"});

  server->ScriptCode(QStringLiteral("IDevControl.TestConnect"), 0);
  // Drops the failure beep of the first attempt, which would otherwise head the list compared
  // below.
  ui->ClearRecords();
  fonts->changeLanguageAction()->trigger();
  EXPECT_EQ(server->CallTexts(QStringLiteral("IDevControl.ChangeDeviceLanguage")),
            QStringList{"IDevControl.ChangeDeviceLanguage(1, 2)"});
  // One trigger that succeeds leaves two short beeps, whereas the failed connection test left a
  // single long one.
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"Beep: 2500: 100", "Beep: 2500: 100"}));
}

// ExportSetup writes the control's cache: empty right after creation, the values last read after a
// read; Result -1 when the file cannot be written, and the call succeeds either way.
TEST_F(SetupSheets, ExportSetupSavesTheCacheOfTheControl) {
  auto* setup = qobject_cast<TFDevSetup*>(control());
  // The test does not make the export folder itself; the export has to.
  const QString file = current_folder() + QStringLiteral("/export/settings.txt");
  test::MemberCall call = Call(QStringLiteral("ExportSetup"), {file, 0});
  EXPECT_EQ(call.status.hresult, 0);
  EXPECT_EQ(call.Result(), 0);
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().isEmpty());
  // QFile refuses to open while it is already open, and the same object reads the file again
  // below.
  written.close();

  setup->cache().Remember(QStringLiteral("DevName"), QStringLiteral("前门"));
  EXPECT_EQ(Call(QStringLiteral("ExportSetup"), {file, 0}).Result(), 0);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // One remembered value becomes two lines, the name in capitals and then the value, here 前门 as
  // the GBK bytes C7 B0 C3 C5.
  EXPECT_EQ(written.readAll(), QByteArray("DEVNAME\r\n\xc7\xb0\xc3\xc5\r\n"));

  // A bare file name has no folder part, which the export refuses.
  call = Call(QStringLiteral("ExportSetup"), {QStringLiteral("settings.txt"), 0});
  EXPECT_EQ(call.status.hresult, 0);
  EXPECT_EQ(call.Result(), -1);
}

// The language through the control's own dispatcher: the tsFonts sheet's read fills the combo.
TEST_F(SetupSheets, TheFontSheetsReadRunsThroughTheControl) {
  ScriptRule language;
  language.method = QStringLiteral("IDevControl.ReadDeviceLanguage");
  language.outs = {{QStringLiteral("out_language"), 1}};
  server->Script(language);
  QString text;
  // Reads the sheet by its name, without showing it first; 0 is success.
  EXPECT_EQ(qobject_cast<TFDevSetup*>(control())->ReadPageByName(QStringLiteral("tsFonts"), text), 0);
  EXPECT_EQ(Combo("cbLanguageID")->currentIndex(), 1);
  EXPECT_EQ(server->CallTexts(QStringLiteral("IDevControl.ReadDeviceLanguage")),
            QStringList{"IDevControl.ReadDeviceLanguage(1)"});
}

// The export file: the cache lines in GBK, each ended by CR LF, its folder made one level deep.
TEST(SettingsExport, WritesTheLinesAndMakesOneFolderLevel) {
  QTemporaryDir dir;
  const QString root = dir.path();
  // The lone CR inside the second entry must reach the file as it is; only the end of each entry
  // gains CR LF.
  const QStringList lines = {QStringLiteral("LANGUAGE=1"), QStringLiteral("NAMES=张三\r李四")};
  struct Row {
    const char* what;
    QString name;
    int32_t result;
    QString written;  // the file that then exists, or empty
  };
  // The folder "made" can be created because its parent exists, while "a/b" would need two levels
  // and is refused.
  const std::vector<Row> rows = {
      {"no folder part", QStringLiteral("export.txt"), -1, QString()},
      {"the folder's parent is missing", root + "/a/b/export.txt", -1, QString()},
      {"a missing folder is made", root + "/made/export.txt", 0, root + "/made/export.txt"},
      {"the folder ends at the last backslash", root + "\\back\\export.txt", 0, root + "/back/export.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ExportSettingLines(lines, row.name), row.result);
    if (row.written.isEmpty()) continue;
    QFile file(row.written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("LANGUAGE=1\r\nNAMES=\xd5\xc5\xc8\xfd\r\xc0\xee\xcb\xc4\r\n"));
  }
  // A refused export leaves nothing behind: no file in the working folder and no half-made "a".
  EXPECT_FALSE(QFile::exists(QStringLiteral("export.txt")));
  EXPECT_FALSE(QDir(root + "/a").exists());

  // An empty cache gives an empty file; a second export replaces the first.
  const QString twice = root + "/made/export.txt";
  // The rows above left two lines in this file, so reading it back empty proves the old content
  // was dropped.
  EXPECT_EQ(ExportSettingLines({}, twice), 0);
  QFile file(twice);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().isEmpty());
  // The cut is at the last separator of either kind, and that separator is dropped; without one
  // the part is empty, which is the first row's -1.
  EXPECT_EQ(ExportFolderPart(QStringLiteral("C:\\a/b\\c.txt")), QStringLiteral("C:\\a/b"));
  EXPECT_EQ(ExportFolderPart(QStringLiteral("c.txt")), QString());
}

}  // namespace
}  // namespace qv::controls
