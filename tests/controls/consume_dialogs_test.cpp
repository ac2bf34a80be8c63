// The consumption dialogs: the entry dialogs' checks and results, the manager-card dialog (one
// instance freed with its control, cards shown in decimal and written back unchanged, group
// choice, password check) and the meal reservation dialog (meal list text both ways, the
// reservation and verification words, meal amounts cut to cents).
#include "setup/consume_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "manage/fmanagecard.h"
#include "setup/card_manager_dialog.h"
#include "setup/dinner_params_dialog.h"
#include "setup/fdevsetup.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

// Drives the dialogs the way a user would: widgets are found by object name, filled through Type
// and pressed through Click, and the test then reads the dialog's getters. Two recorders from the
// fixture supply the rest of the evidence: ui keeps the message boxes, opened dialogs and beeps as
// texts, and server keeps the device calls with their arguments. Modal dialogs block their caller,
// so an answer must be queued with ui->Answer, and device replies scripted on server, before the
// call that opens the dialog. The device number below is the first argument of the recorded device
// calls.
constexpr int32_t kDev = 5;

// Shows the widget in any case but writes a PNG only when the environment names a folder, so an
// ordinary run leaves no images behind. The size is adjusted first because the grab takes the
// widget at its current size.
void Shoot(QWidget& w, const QString& name) {
  w.adjustSize();
  w.show();
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(w.grab().toImage().save(QDir(folder).filePath(name + ".png")));
  }
}

// Replaces a field's text with real key presses, so limits such as a maximum length act as they
// would for a user. The ASSERT leaves this helper only; the calling test is marked failed but runs
// on.
void Type(QWidget& root, const char* name, const QString& text) {
  auto* edit = root.findChild<QLineEdit*>(name);
  ASSERT_NE(edit, nullptr) << name;
  edit->clear();
  edit->setCursorPosition(0);
  bool ascii = true;
  // Key clicks are made from single Latin-1 characters, so Chinese text cannot go that way. An
  // empty text counts as ASCII and types nothing, which leaves the field cleared.
  for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
  if (ascii)
    QTest::keyClicks(edit, text);
  else
    edit->insert(text);  // typed through an input method
}

void Click(QWidget& root, const char* name) {
  auto* button = root.findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  // Runs the button's handlers before returning, so results can be checked on the next line. A
  // disabled button would ignore the click.
  button->click();
}

class ConsumeDialogsTest : public test::ControlFixture {
 protected:
  // Drops the other records, such as ExecDialog and Beep, and keeps the order in which the boxes
  // appeared.
  QStringList Messages() const { return ui->RecordTexts().filter("MessageBox"); }
};

// ---- entry dialogs --------------------------------------------------------------------------------

TEST_F(ConsumeDialogsTest, ConsumptionPeriodNeedsBothTimesComplete) {
  TFrmConsumType dialog(*ui);
  EXPECT_FALSE(dialog.ok());
  EXPECT_EQ(dialog.findChild<QComboBox*>("cbConsumeModel")->currentText(), "定值");
  struct Case {
    const char* begin;
    const char* end;
    const char* message;
  };
  // An empty time and one of three digits are refused alike. The last case has a complete begin
  // time, so the check gets as far as the end time.
  const Case cases[] = {
      {"", "1100", "请填完整开始时间！"}, {"083", "1100", "请填完整开始时间！"}, {"0830", "11", "请填完整结束时间！"}};
  for (const Case& c : cases) {
    // Without this the messages of earlier cases would still be in the list compared below.
    ui->ClearRecords();
    Type(dialog, "medtBeginTime", c.begin);
    Type(dialog, "medtEndTime", c.end);
    Click(dialog, "btnOK");
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("MessageBox: 提示: ") + QString::fromUtf8(c.message)}) << c.begin;
    EXPECT_FALSE(dialog.ok());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  Type(dialog, "medtBeginTime", "0830");
  Type(dialog, "medtEndTime", "1100");
  dialog.findChild<QComboBox*>("cbConsumeModel")->setCurrentIndex(6);
  // The price comes back as a number's text, so 12.50 loses its last zero, while the count x
  // becomes 0 and does not stop OK.
  Type(dialog, "edtFixprice", "12.50");
  Type(dialog, "edtnumber", "x");
  Click(dialog, "btnOK");
  EXPECT_TRUE(dialog.ok());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.begin_time(), "0830");
  EXPECT_EQ(dialog.end_time(), "1100");
  EXPECT_EQ(dialog.mode(), 6);
  EXPECT_EQ(dialog.mode_name(), "自动补贴");
  EXPECT_EQ(dialog.fix_price(), "12.5");
  EXPECT_EQ(dialog.count(), 0);
  // OK reads the fields anew on every press, even after an accepted one: the price abc now gives
  // "0" and the count 3.
  Type(dialog, "edtFixprice", "abc");
  Type(dialog, "edtnumber", "3");
  Click(dialog, "btnOK");
  EXPECT_EQ(dialog.fix_price(), "0");
  EXPECT_EQ(dialog.count(), 3);
  // Cancel withdraws the earlier acceptance, so a caller that tests ok() afterwards does not take
  // the values.
  Click(dialog, "btnCancel");
  EXPECT_FALSE(dialog.ok());
  Shoot(dialog, "consume_type");
}

TEST_F(ConsumeDialogsTest, EnterpriseAndAidEntriesReadNumbersOr0) {
  TFrmAID aid;
  EXPECT_FALSE(aid.ok());
  // The whole text has to be a number: x8 gives 0, not 8, and OK still accepts the entry.
  Type(aid, "edt1", "x8");
  Type(aid, "edt2", "A0000003");
  Click(aid, "btnOK");
  EXPECT_TRUE(aid.ok());
  EXPECT_EQ(aid.id_length(), 0);
  EXPECT_EQ(aid.enterprise_id(), "A0000003");
  Type(aid, "edt1", "8");
  Click(aid, "btnOK");
  EXPECT_EQ(aid.id_length(), 8);
  Shoot(aid, "consume_aid");

  TFAIDSetUp setup;
  EXPECT_FALSE(setup.ok());
  Type(setup, "edt5", "16");
  Type(setup, "edt1", "CPU");
  // A format index that is not a number is also taken as 0, while the text fields are returned as
  // typed.
  Type(setup, "edt2", "two");
  Type(setup, "edt3", "D1560000010101");
  Type(setup, "edt4", "一卡通");
  Click(setup, "btnOK");
  EXPECT_TRUE(setup.ok());
  EXPECT_EQ(setup.aid_length(), 16);
  EXPECT_EQ(setup.card_format(), "CPU");
  EXPECT_EQ(setup.format_index(), 0);
  EXPECT_EQ(setup.aid_value(), "D1560000010101");
  EXPECT_EQ(setup.aid_name(), "一卡通");
  Click(setup, "btnCancel");
  EXPECT_FALSE(setup.ok());
  Shoot(setup, "consume_aid_setup");
}

TEST_F(ConsumeDialogsTest, MealEntryShowsItsMealAndTakesFourCharacterTimes) {
  TFrmDinnerInfo info;
  // Index 2 selects 晚餐, and the box is disabled so the entry cannot be moved to another meal.
  info.Load(2, "1700", "1900", "8.2");
  auto* meal = info.findChild<QComboBox*>("cbb1");
  EXPECT_FALSE(meal->isEnabled());
  EXPECT_EQ(meal->currentText(), "晚餐");
  // Six characters are typed and the field keeps the first four. The end time and amount are not
  // touched and must come back as loaded.
  Type(info, "edtStartTime", "173000");
  EXPECT_EQ(info.findChild<QLineEdit*>("edtStartTime")->text(), "1730");
  Click(info, "btnOK");
  EXPECT_TRUE(info.ok());
  EXPECT_EQ(info.start_time(), "1730");
  EXPECT_EQ(info.end_time(), "1900");
  EXPECT_EQ(info.amount(), "8.2");
  Shoot(info, "consume_dinner_info");
}

// Index 3 doubles as the fallback: 夜宵, an empty name and the unlisted 午餐 all give 3, so a result
// of 3 does not prove that the name was known.
TEST(MealIndexFromName, NamesAndAnythingElse) {
  EXPECT_EQ(MealIndexFromName("早餐"), 0);
  EXPECT_EQ(MealIndexFromName("中餐"), 1);
  EXPECT_EQ(MealIndexFromName("晚餐"), 2);
  EXPECT_EQ(MealIndexFromName("夜宵"), 3);
  EXPECT_EQ(MealIndexFromName(""), 3);
  EXPECT_EQ(MealIndexFromName("午餐"), 3);
}

// ---- manager cards --------------------------------------------------------------------------------

class CardManagerTest : public ConsumeDialogsTest {
 protected:
  void SetUp() override {
    setup = MakeControl<TFDevSetup>("FDevSetup");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the pointer
    // without checking it.
    ASSERT_NE(setup, nullptr);
  }
  // Group g of the device holds `card` (hex) and `menu`; `code` fails its read.
  void ScriptGroup(int group, const char* card, int32_t menu, int32_t code = 0) {
    sim::ScriptRule rule;
    rule.method = "IMealControl.ReadManagerCard";
    // The group is the second argument of the read, after the device number. Matching on it lets
    // rules for several groups stand side by side.
    rule.matcher = [g = QString::number(group)](const QStringList& args) { return args.value(1) == g; };
    rule.outs = {{"out_card_no", QString::fromLatin1(card)}, {"out_menu_type", menu}};
    rule.code = code;
    server->Script(rule);
  }
  // Runs Execute with `inside` acting on the shown dialog.
  bool Execute(std::function<int(Tfrmcardmanager&)> inside, QString* error = nullptr) {
    // Must be queued before Execute, which does not return until the dialog closes. The cast is
    // unchecked, so the next dialog opened has to be the card manager. The value returned by the
    // callback becomes the dialog's result.
    ui->Answer(sim::UiAnswer::Dialog([inside](QDialog& d) { return inside(static_cast<Tfrmcardmanager&>(d)); }));
    QString text;
    const bool ok = Tfrmcardmanager::Execute(*setup, kDev, text);
    if (error) *error = text;
    return ok;
  }
  static QString Text(QWidget& d, const char* name) { return d.findChild<QLineEdit*>(name)->text(); }

  TFDevSetup* setup = nullptr;
};

TEST(ManagerCardNumbers, ShownInDecimalAndWrittenBackInHex) {
  struct Case {
    const char* hex;
    const char* shown;
    const char* written;  // of the shown text; nullptr: refused
  };
  // 0000271F is 10015, padded to eight digits. Zero is shown as an empty field, and empty is
  // written as zero. FFFFFFFF needs ten digits and is not cut. XYZ is shown as it is and refused
  // on writing. 123456789 has nine hex digits, too many for 32 bits, so it is also shown as it is;
  // writing then reads it as decimal, giving 075BCD15.
  const Case cases[] = {
      {"0000271F", "00010015", "0000271F"}, {"00000000", "", "00000000"}, {"FFFFFFFF", "4294967295", "FFFFFFFF"},
      {"1a", "00000026", "0000001A"},       {"XYZ", "XYZ", nullptr},      {"123456789", "123456789", "075BCD15"}};
  for (const Case& c : cases) {
    const QString shown = ManagerCardShown(QString::fromLatin1(c.hex));
    EXPECT_EQ(shown, QString::fromLatin1(c.shown)) << c.hex;
    const auto written = ManagerCardWritten(shown);
    EXPECT_EQ(written.has_value(), c.written != nullptr) << c.hex;
    if (written && c.written) {
      EXPECT_EQ(*written, QString::fromLatin1(c.written)) << c.hex;
    }
  }
  // One more than the largest 32-bit value, 4294967295.
  EXPECT_FALSE(ManagerCardWritten("4294967296"));
  EXPECT_FALSE(ManagerCardWritten("-1"));
}

TEST_F(CardManagerTest, ExecuteLoadsFourGroupsShowsGroupOneAndWritesTheCardBackUnchanged) {
  ScriptGroup(1, "0000271F", 144);
  ScriptGroup(2, "00000000", 16);
  // The failing third group puts its message in the error text but stops nothing: group 4 is still
  // read, and Execute still returns true once the card is set.
  ScriptGroup(3, "00000001", 0, 4);
  QString error;
  const bool ok = Execute(
      [](Tfrmcardmanager& d) {
        EXPECT_EQ(d.windowTitle(), "管理卡设置");
        EXPECT_EQ(d.findChild<QComboBox*>("cbcardgroup")->currentText(), "第一组管理卡");
        EXPECT_EQ(Text(d, "edCardNo"), "00010015");
        EXPECT_EQ(d.findChild<QComboBox*>("cbMenuType")->currentText(), "只能按Enter进管理菜单");
        EXPECT_EQ(Text(d, "edPwd1"), "");
        // The leading blank is typed on purpose: the two entries count as equal, and 12345 is sent
        // without it.
        Type(d, "edPwd1", " 12345");
        Type(d, "edPwd2", "12345");
        Shoot(d, "card_manager");
        Click(d, "btnSet");
        return d.result();
      },
      &error);
  EXPECT_TRUE(ok);
  EXPECT_EQ(error, "第3组管理卡读取失败.");
  EXPECT_EQ(server->CallTexts("IMealControl.ReadManagerCard"),
            (QStringList{"IMealControl.ReadManagerCard(5, 1)", "IMealControl.ReadManagerCard(5, 2)",
                         "IMealControl.ReadManagerCard(5, 3)", "IMealControl.ReadManagerCard(5, 4)"}));
  EXPECT_EQ(server->CallTexts("IMealControl.SetManagerCard"),
            QStringList{"IMealControl.SetManagerCard(5, 1, 144, \"0000271F\", \"12345\")"});
  EXPECT_EQ(Messages(), QStringList{"MessageBox: 提示: 设置管理成功"});
}

TEST_F(CardManagerTest, ChoosingAGroupReadsOnlyItAndClearsThePasswords) {
  ScriptGroup(3, "000003E8", 128);
  Execute([this](Tfrmcardmanager& d) {
    Type(d, "edPwd1", "111111");
    Type(d, "edPwd2", "222222");
    // Opening the dialog has already read four groups; clearing those calls leaves just the one
    // made by the choice below.
    server->ClearCalls();
    // The box counts from 0 and the device groups from 1, so index 2 reads group 3. Its card
    // 000003E8 is 1000, shown as 00001000.
    d.findChild<QComboBox*>("cbcardgroup")->setCurrentIndex(2);
    EXPECT_EQ(server->CallTexts(), QStringList{"IMealControl.ReadManagerCard(5, 3)"});
    EXPECT_EQ(Text(d, "edCardNo"), "00001000");
    EXPECT_EQ(d.findChild<QComboBox*>("cbMenuType")->currentData().toInt(), 128);
    EXPECT_EQ(Text(d, "edPwd1"), "");
    EXPECT_EQ(Text(d, "edPwd2"), "");
    EXPECT_EQ(d.ChosenGroup(), 3);
    // A failing read of the chosen group is shown at once.
    ScriptGroup(4, "", 0, 2);
    d.findChild<QComboBox*>("cbcardgroup")->setCurrentIndex(3);
    EXPECT_EQ(Messages(), QStringList{"MessageBox: 提示: 第4组管理卡读取失败."});
    return static_cast<int>(QDialog::Rejected);
  });
}

TEST_F(CardManagerTest, SettingChecksPasswordsAndCardAndReportsFailure) {
  server->ScriptCode("IMealControl.SetManagerCard", 7);
  const bool ok = Execute([this](Tfrmcardmanager& d) {
    Type(d, "edPwd1", "123456");
    Type(d, "edPwd2", "654321");
    Click(d, "btnSet");
    // The passwords now agree, so this press gets as far as the card number, and 12a is refused
    // before any device call.
    Type(d, "edPwd2", "123456");
    Type(d, "edCardNo", "12a");
    Click(d, "btnSet");
    EXPECT_TRUE(server->CallTexts("IMealControl.SetManagerCard").isEmpty());
    // Changing the group empties both password fields. They then match each other, and an empty
    // password is sent.
    d.findChild<QComboBox*>("cbcardgroup")->setCurrentIndex(1);
    Type(d, "edCardNo", "");
    // Index 4 is the entry with key 255, which the recorded call below shows as the menu type.
    d.findChild<QComboBox*>("cbMenuType")->setCurrentIndex(4);
    Click(d, "btnSet");
    EXPECT_EQ(d.result(), QDialog::Rejected) << "a failed set keeps the dialog open";
    Click(d, "btnCancel");
    return d.result();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(Messages(), (QStringList{"MessageBox: 提示: 密码不一致,请重新输入!", "MessageBox: 提示: 请输入8位数字",
                                     "MessageBox: 错误: 第2组管理卡设置失败."}));
  for (const sim::UiRecord& r : ui->records())
    if (r.caption == QStringLiteral("错误")) {
      EXPECT_EQ(r.icon, MsgIcon::kError);
    }
  EXPECT_EQ(server->CallTexts("IMealControl.SetManagerCard"),
            QStringList{"IMealControl.SetManagerCard(5, 2, 255, \"00000000\", \"\")"});
}

TEST_F(CardManagerTest, OneInstanceFreedWithItsControlAndTheSharedMenuList) {
  // Two runs in a row must leave the same object behind: closing the dialog does not destroy it.
  Execute([](Tfrmcardmanager&) { return static_cast<int>(QDialog::Rejected); });
  Tfrmcardmanager* first = Tfrmcardmanager::Instance();
  ASSERT_NE(first, nullptr);
  Execute([](Tfrmcardmanager&) { return static_cast<int>(QDialog::Rejected); });
  EXPECT_EQ(Tfrmcardmanager::Instance(), first);
  auto* menu = first->findChild<QComboBox*>("cbMenuType");
  const PickList& shared = TFManageCard::MenuEntries();
  ASSERT_EQ(menu->count(), 5);
  for (int i = 0; i < menu->count(); ++i) {
    EXPECT_EQ(menu->itemText(i), shared[static_cast<size_t>(i)].text);
    EXPECT_EQ(menu->itemData(i).toInt(), shared[static_cast<size_t>(i)].key);
  }
  // Positions matter as well as keys, since the tests above choose entries by index: 4 has to stay
  // 255.
  EXPECT_EQ((std::vector<int32_t>{shared[0].key, shared[1].key, shared[2].key, shared[3].key, shared[4].key}),
            (std::vector<int32_t>{16, 0, 144, 128, 255}));
  // The dialog goes with its control, so first and menu must not be used after this line.
  DestroyControl();
  EXPECT_EQ(Tfrmcardmanager::Instance(), nullptr);
}

TEST_F(CardManagerTest, TheButtonBeepsOnSuccessAndShowsTheErrorTextOtherwise) {
  // OpenCardManager is given no device number, so the property has to be set beforehand.
  ASSERT_TRUE(Set("Dev_id", kDev));
  ScriptGroup(2, "", 0, 1);
  ui->Answer(sim::UiAnswer::Cancel());
  OpenCardManager(*setup);
  // The dialog was cancelled, so the read error is shown after it closes, in a box with an empty
  // caption and with no beep.
  EXPECT_EQ(ui->RecordTexts(),
            (QStringList{"ExecDialog: 管理卡设置: frmcardmanager", "MessageBox: : 第2组管理卡读取失败."}));

  server->ClearCalls();
  ui->ClearRecords();
  // Group 2 now reads well, so no error text is left over and the success message is followed by
  // the beep.
  ScriptGroup(2, "00000002", 0);
  ui->Answer(sim::UiAnswer::Dialog([](QDialog& d) {
    Click(d, "btnSet");
    return d.result();
  }));
  OpenCardManager(*setup);
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"ExecDialog: 管理卡设置: frmcardmanager", "MessageBox: 提示: 设置管理成功",
                                            "Beep: 2500: 100"}));
  EXPECT_EQ(server->CallTexts("IMealControl.SetManagerCard"),
            QStringList{"IMealControl.SetManagerCard(5, 1, 0, \"00000000\", \"\")"});
}

// ---- meal reservation -----------------------------------------------------------------------------

class DinnerParamsTest : public ConsumeDialogsTest {
 protected:
  void SetUp() override {
    // Each quoted item holds a meal index, begin, end and an amount in cents: 500 is shown as 5.00
    // and 1231 as 12.31.
    ScriptOuts("IMealControl.ReadDinnerParam", {{"out_meals", R"("0,0700,0900,500","1,1100,1330,1231")"}});
    // Mode 2 counts from 0 and selects the third radio button. 0x41 has bits 0 and 6 set, for the
    // first and seventh day boxes; 0x5 has bits 0 and 2, for meals 1 and 3.
    ScriptOuts("IMealControl.ReadReserveMode", {{"out_mode", 2}, {"out_weekdays", 0x41}, {"out_meals", 0x5}});
    // 0xA has bits 1 and 3 set, which checks the second and fourth verification meals.
    ScriptOuts("IMealControl.ReadVerifyMode", {{"out_verify", 1}, {"out_meals", 0xA}});
    dialog = std::make_unique<TfrmDlgDinnerParams>(context, kDev);
  }
  void ScriptOuts(const QString& method, QVariantMap outs) {
    // No matcher is set, so the reply does not depend on the call's arguments.
    sim::ScriptRule rule;
    rule.method = method;
    rule.outs = std::move(outs);
    server->Script(rule);
  }
  QStringList Row(int row) const {
    const QTreeWidgetItem* item = dialog->list()->topLevelItem(row);
    return {item->text(0), item->text(1), item->text(2), item->text(3)};
  }
  // Looking up the common base class lets one helper serve both radio buttons and check boxes.
  bool Checked(const char* name) const { return dialog->findChild<QAbstractButton*>(name)->isChecked(); }
  void SetChecked(const char* name, bool on) { dialog->findChild<QAbstractButton*>(name)->setChecked(on); }

  std::unique_ptr<TfrmDlgDinnerParams> dialog;
};

TEST_F(DinnerParamsTest, ReloadFillsTheMealsGivenAndTheModes) {
  dialog->Reload();
  EXPECT_EQ(Row(0), (QStringList{"早餐", "0700", "0900", "5.00"}));
  EXPECT_EQ(Row(1), (QStringList{"中餐", "1100", "1330", "12.31"}));
  // The device text names two meals only; the other rows keep their names and stay blank.
  EXPECT_EQ(Row(2), (QStringList{"晚餐", "", "", ""}));
  EXPECT_EQ(Row(3), (QStringList{"夜宵", "", "", ""}));
  EXPECT_TRUE(Checked("rbReserve3"));
  EXPECT_FALSE(Checked("rbReserve1"));
  const bool days[] = {true, false, false, false, false, false, true};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Checked(QStringLiteral("cbReserve%1").arg(i + 1).toLatin1()), days[i]) << i;
  EXPECT_TRUE(Checked("cbReserveDinner1"));
  EXPECT_FALSE(Checked("cbReserveDinner2"));
  EXPECT_TRUE(Checked("cbReserveDinner3"));
  EXPECT_TRUE(Checked("cbVerify"));
  EXPECT_FALSE(Checked("cbDinner1"));
  EXPECT_TRUE(Checked("cbDinner2"));
  EXPECT_TRUE(Checked("cbDinner4"));
  Shoot(*dialog, "dinner_params");

  // A mode the dialog does not know selects none; failed reads leave everything.
  ScriptOuts("IMealControl.ReadReserveMode", {{"out_mode", 7}, {"out_weekdays", 0}, {"out_meals", 0}});
  server->ScriptCode("IMealControl.ReadDinnerParam", 1);
  server->ScriptCode("IMealControl.ReadVerifyMode", 1);
  dialog->Reload();
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(Checked(QStringLiteral("rbReserve%1").arg(i).toLatin1())) << i;
  EXPECT_EQ(Row(1), (QStringList{"中餐", "1100", "1330", "12.31"}));
  EXPECT_TRUE(Checked("cbVerify"));
}

TEST_F(DinnerParamsTest, MealAmountsAreCutToCentsAndNonNumbersBecome0) {
  dialog->Reload();
  struct Case {
    int row;
    const char* typed;
    const char* shown;
  };
  // The row keeps the amount as typed and the cut comes in Send, where 12.315 becomes 1231, not
  // 1232. 0.29 guards against plain truncation of a double: 0.29 * 100 falls just below 29 and
  // would give 28. Text and negative amounts are already turned into 0 in the row.
  const Case cases[] = {{0, "12.315", "12.315"}, {1, "0.29", "0.29"}, {2, "abc", "0"}, {3, "-1.1", "0"}};
  for (const Case& c : cases) {
    ui->Answer(sim::UiAnswer::Dialog([&c](QDialog& d) {
      Type(d, "edtStartTime", "0600");
      Type(d, "edtEndTime", "0800");
      Type(d, "edtMoney", c.typed);
      Click(d, "btnOK");
      return d.result();
    }));
    dialog->EditMeal(c.row);
    EXPECT_EQ(Row(c.row)[3], c.shown) << c.typed;
  }
  // Cancel leaves the row.
  ui->Answer(sim::UiAnswer::Dialog([](QDialog& d) {
    Type(d, "edtMoney", "9");
    Click(d, "btnCancel");
    return d.result();
  }));
  dialog->EditMeal(0);
  EXPECT_EQ(Row(0)[3], "12.315");

  // These four boxes are the ones the scripted words had checked, so both reservation masks must
  // go out as 0. The verification word is left alone and stays 10.
  for (const char* box : {"cbReserve1", "cbReserve7", "cbReserveDinner1", "cbReserveDinner3"}) SetChecked(box, false);
  server->ClearCalls();
  dialog->Send();
  // The row ends are the literal characters #13#10, not a carriage return and line feed.
  EXPECT_EQ(server->CallTexts(),
            (QStringList{"IMealControl.SetDinnerParam(5, \"0,0600,0800,1231#13#100,0600,0800,29#13#10"
                         "0,0600,0800,0#13#100,0600,0800,0#13#10\")",
                         "IMealControl.WriteReserveMode(5, 2, 0, 0, 0)", "IMealControl.WriteVerifyMode(5, 1, 1, 10)"}));
  EXPECT_EQ(Messages(), QStringList{"MessageBox: 提示: 参数下发成功"});
}

TEST_F(DinnerParamsTest, SendWritesEmptyRowsAndAFailureShowsNothing) {
  // With the meal read failing, the rows have no times or amounts; Send still writes all four,
  // with 0 for the amount. The two mode reads succeed, hence 65 (0x41) and 5 below.
  server->ScriptCode("IMealControl.ReadDinnerParam", 1);
  dialog->Reload();
  server->ClearCalls();
  // The last of the three writes fails. The first two have already gone out, and the success
  // message must not appear.
  server->ScriptCode("IMealControl.WriteVerifyMode", 3);
  dialog->Send();
  EXPECT_EQ(
      server->CallTexts(),
      (QStringList{"IMealControl.SetDinnerParam(5, \"0,,,0#13#100,,,0#13#100,,,0#13#100,,,0#13#10\")",
                   "IMealControl.WriteReserveMode(5, 2, 65, 5, 0)", "IMealControl.WriteVerifyMode(5, 1, 1, 10)"}));
  EXPECT_TRUE(Messages().isEmpty());
}

TEST(CommaText, ItemsByCommasBlanksAndQuotes) {
  struct Case {
    QString text;
    QStringList items;
  };
  // Quotes hold a meal together: without them its commas split it into four items. Blanks separate
  // like commas, two commas in a row give an empty item, and a trailing comma gives none. A
  // doubled quote inside quotes stands for one, a null character ends the text, and an unclosed
  // quote runs to the end.
  const Case cases[] = {
      {R"("0,0700,0900,500","1,1100,1330,1231")", {"0,0700,0900,500", "1,1100,1330,1231"}},
      {"0,0700,0900,500", {"0", "0700", "0900", "500"}},
      {"  a b,, c ,", {"a", "b", "", "c"}},
      {R"("say ""hi""",x)", {R"(say "hi")", "x"}},
      {QStringLiteral("a,b") + QChar(0) + QStringLiteral(",c"), {"a", "b"}},
      {R"("open)", {"open"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommaText(c.text), c.items) << c.text.toStdString();
}

TEST(MealListText, FourRowsEachFollowedByTheSixCharacters) {
  // Two rows are given and blank ones fill up to four. Amounts become cents, so 5 is written as
  // 500 and a missing one as 0.
  EXPECT_EQ(MealListText({{"0700", "0900", "5"}, {"1100", "1330", "0.29"}}),
            "0,0700,0900,500#13#100,1100,1330,29#13#100,,,0#13#100,,,0#13#10");
}

}  // namespace
}  // namespace qv::controls
