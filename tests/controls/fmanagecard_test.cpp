// The manager-card control: four groups read from and written to the device, the password
// checks before any write, and groups left alone when neither read nor edited.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "controls/forms.h"
#include "manage/fmanagecard.h"
#include "support/control_fixture.h"
#include "support/golden_image.h"

namespace qv::controls {
namespace {

// Exercises the manager-card form with typed keys and scripted device answers, then checks the
// widgets, the questions asked and the exact calls sent. Reading fills the four sheets and marks
// the groups that were read; typing or choosing an item makes a group count as edited. Writing
// sends just the groups with such a mark, after the password checks have passed for them. The
// order read, edit, write therefore decides what a test may expect to be sent.
constexpr int32_t kRpcUnavailable = static_cast<int32_t>(0x800706BAu);

// One scripted read answer; its place in the vector, counted from one, is the group number.
struct Group {
  int32_t entry;
  const char* card;
};

class ManageCardTest : public test::ControlFixture {
 protected:
  // Tests that loop over cases call this again to get a fresh control. The control is shown
  // because focus and typed keys need visible widgets, and device 5 is the first argument in the
  // expected calls.
  void SetUp() override {
    card = MakeControl<TFManageCard>("{C5AAE3C8-F5ED-4E04-86D0-12995D76E167}");
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Set("Dev_id", 5));
    card->show();
  }

  // The device holds these groups (1..4); `failing` answers `code` for that group's read.
  void ScriptGroups(const std::vector<Group>& groups, int failing = 0, int32_t code = 0) {
    for (size_t i = 0; i < groups.size(); ++i) {
      sim::ScriptRule rule;
      rule.method = "IDevControl.ReadManagerCard";
      const QString group = QString::number(i + 1);
      // The second call argument is the group, after the device id. The number is captured by
      // value because the rule outlives this loop pass.
      rule.matcher = [group](const QStringList& args) { return args.value(1) == group; };
      rule.outs = {{"out_menu_entry", groups[i].entry}, {"out_card_no", QString::fromUtf8(groups[i].card)}};
      // The failing group keeps its scripted values, so a test can tell whether the control
      // wrongly takes them over despite the error code.
      if (failing == static_cast<int>(i + 1)) rule.code = code;
      server->Script(rule);
    }
  }
  void ScriptWrite(int group, int32_t code) {
    sim::ScriptRule rule;
    rule.method = "IDevControl.SetManagerCard";
    rule.matcher = [g = QString::number(group)](const QStringList& args) { return args.value(1) == g; };
    rule.code = code;
    server->Script(rule);
  }

  QLineEdit* Edit(const QString& name) const { return card->findChild<QLineEdit*>(name); }
  QComboBox* Combo(int group) const { return card->findChild<QComboBox*>(QStringLiteral("cbMenuType%1").arg(group)); }
  // The user types into an edit of a group's sheet.
  void Type(const QString& name, const QString& text) {
    QLineEdit* edit = Edit(name);
    ASSERT_NE(edit, nullptr) << name.toStdString();
    // The sheet must be in front before the edit can take the focus. Keys are used instead of
    // setText because a line edit reports textEdited for user input alone.
    card->pages()->setCurrentWidget(edit->parentWidget());
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }
  // The user picks the last item ("管理卡禁用") of a group's list.
  void ChooseDisabled(int group) {
    card->pages()->setCurrentIndex(group - 1);
    Combo(group)->setFocus();
    // The End key moves a closed combo box to its last item and reports it as a user's choice.
    QTest::keyClick(Combo(group), Qt::Key_End);
  }

  TFManageCard* card = nullptr;
};

TEST_F(ManageCardTest, TheFormHasFourSheetsOfNamedWidgets) {
  EXPECT_EQ(card->pages()->count(), 4);
  EXPECT_EQ(card->pages()->currentIndex(), 0) << "the first sheet shows";
  for (int g = 1; g <= 4; ++g) {
    EXPECT_EQ(card->pages()->tabText(g - 1), QStringLiteral("第%1组管理卡").arg(g));
    QComboBox* combo = Combo(g);
    ASSERT_NE(combo, nullptr);
    QStringList items;
    QList<int> keys;
    for (int i = 0; i < combo->count(); ++i) {
      items << combo->itemText(i);
      keys << combo->itemData(i).toInt();
    }
    EXPECT_EQ(items, (QStringList{"无管理卡号", "只能刷卡进管理菜单", "只能按Enter进管理菜单", "刷卡或按Enter进管理菜单",
                                  "管理卡禁用"}));
    // The values follow the order of the items, not of the numbers. The first item's 16 is what a
    // group sends when the user leaves its list as it was.
    EXPECT_EQ(keys, (QList<int>{16, 0, 144, 128, 255}));
    ASSERT_NE(Edit(QStringLiteral("edManageCard%1").arg(g)), nullptr);
    // The first digit in the name is the group and the second tells the password from its
    // repetition, so edPwd21 and edPwd22 must match.
    for (const char* suffix : {"1", "2"}) {
      QLineEdit* pwd = Edit(QStringLiteral("edPwd%1").arg(g) + suffix);
      ASSERT_NE(pwd, nullptr);
      EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
      EXPECT_EQ(pwd->maxLength(), 6);
    }
  }
  // Four sheets with one card edit and two password edits each.
  EXPECT_EQ(card->findChildren<QLineEdit*>().size(), 12) << "no hidden second editor";
  EXPECT_EQ(card->findChildren<QComboBox*>().size(), 4);
}

TEST_F(ManageCardTest, ReadFillsEveryGroupItCanReadAndReportsTheOthers) {
  Type("edPwd11", "111111");
  // Group 3 fails although it carries card 1003, so its edit must stay empty.
  ScriptGroups({{0, "1001"}, {144, "1002"}, {128, "1003"}, {255, ""}}, 3, 10060);
  // The read replaces the message text passed in, while a write adds to it.
  const test::MemberCall read = Call("ReadSetup", {"old text", -1});
  ASSERT_TRUE(read.status.ok());
  EXPECT_EQ(read.Result(), 10060);
  EXPECT_EQ(read.ErrMsg(), "第3组管理卡读取失败.");
  EXPECT_EQ(Combo(1)->currentText(), "只能刷卡进管理菜单");
  EXPECT_EQ(Edit("edManageCard1")->text(), "1001");
  EXPECT_EQ(Edit("edPwd11")->text(), "") << "passwords are cleared";
  EXPECT_EQ(Combo(2)->currentText(), "只能按Enter进管理菜单");
  EXPECT_EQ(Edit("edManageCard2")->text(), "1002");
  EXPECT_EQ(Edit("edManageCard3")->text(), "") << "the unread group is unchanged";
  EXPECT_EQ(Combo(4)->currentText(), "管理卡禁用");
  // The connection is tested once, before the first group, and group 4 is still read after group 3
  // has failed.
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.TestConnect(5)", "IDevControl.ReadManagerCard(5, 1)",
                                              "IDevControl.ReadManagerCard(5, 2)", "IDevControl.ReadManagerCard(5, 3)",
                                              "IDevControl.ReadManagerCard(5, 4)"}));

  // The write asks about the read groups with an empty password, sends them with the empty
  // password's value, sends the disabled group's empty password as it is and leaves group 3,
  // neither read nor edited, alone.
  server->ClearCalls();
  // Two answers for groups 1 and 2; the disabled group 4 and the unread group 3 must not ask for
  // any.
  ui->Answer(sim::UiAnswer::Yes());
  ui->Answer(sim::UiAnswer::Yes());
  const test::MemberCall write = Call("WriteSetup", {"", -1});
  EXPECT_EQ(write.Result(), 0);
  EXPECT_EQ(write.ErrMsg(), "");
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"AskOkCancel: : 是否确认第1组管理卡密码为空？",
                                            "AskOkCancel: : 是否确认第2组管理卡密码为空？"}));
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.SetManagerCard(5, 1, 0, \"1001\", \"FFFFFF\")",
                                              "IDevControl.SetManagerCard(5, 2, 144, \"1002\", \"FFFFFF\")",
                                              "IDevControl.SetManagerCard(5, 4, 255, \"\", \"\")"}));
}

TEST_F(ManageCardTest, ADeviceThatDoesNotAnswerLeavesThePagesUnchanged) {
  Type("edManageCard2", "2002");
  // With the connection test failing, its code becomes the result, no group is read, and the text
  // passed in is emptied.
  server->ScriptCode("IDevControl.TestConnect", 7);
  const test::MemberCall read = Call("ReadSetup", {"old text", -1});
  EXPECT_EQ(read.Result(), 7);
  EXPECT_EQ(read.ErrMsg(), "");
  EXPECT_EQ(Edit("edManageCard2")->text(), "2002");
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.TestConnect(5)"});
}

TEST_F(ManageCardTest, InputErrorsEndTheWriteBeforeAnyDeviceCall) {
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::vector<sim::UiAnswer> answers;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"passwords differ", [&] { Type("edPwd21", "123456"); Type("edPwd22", "123457"); }, {},
       "密码不一致,请重新输入!"},
      {"an empty password not confirmed", [&] { Type("edManageCard2", "2002"); }, {sim::UiAnswer::No()},
       "第2组管理卡密码为空！"},
  };
  for (const Case& c : cases) {
    // A fresh control for each case, so that passwords typed in one case do not count as edits in
    // the next.
    SetUp();
    c.edit();
    for (const sim::UiAnswer& a : c.answers) ui->Answer(a);
    server->ClearCalls();
    const test::MemberCall write = Call("WriteSetup", {"host text", -1});
    EXPECT_TRUE(write.status.ok()) << c.what;
    // Input errors return 1 and put their own sentence in place of the caller's text, unlike a
    // failed device write, which appends.
    EXPECT_EQ(write.Result(), 1) << c.what;
    EXPECT_EQ(write.ErrMsg(), c.expected) << c.what;
    EXPECT_TRUE(server->Calls().empty()) << c.what;
    ui->ClearRecords();
  }
}

TEST_F(ManageCardTest, AFailedGroupDoesNotStopTheOthersAndItsSentenceIsAppended) {
  ChooseDisabled(2);
  // Typing the card is enough to mark group 4 as edited; its list is left on the first item, so it
  // is sent with 16.
  Type("edManageCard4", "4004");
  Type("edPwd41", "654321");
  Type("edPwd42", "654321");
  ScriptWrite(2, 12);
  // The bar at the end of the passed text makes the joint visible. The result stays 12 even though
  // group 4 is written successfully afterwards.
  const test::MemberCall write = Call("WriteSetup", {"host text|", -1});
  EXPECT_EQ(write.Result(), 12);
  EXPECT_EQ(write.ErrMsg(), "host text|第2组管理卡设置失败.");
  EXPECT_TRUE(ui->records().empty()) << "a disabled group is not asked about";
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.SetManagerCard(5, 2, 255, \"\", \"\")",
                                              "IDevControl.SetManagerCard(5, 4, 16, \"4004\", \"654321\")"}));
}

TEST_F(ManageCardTest, UntouchedGroupsAreNeitherAskedAboutNorWritten) {
  const test::MemberCall fresh = Call("WriteSetup", {"host text", -1});
  EXPECT_EQ(fresh.Result(), 0);
  EXPECT_EQ(fresh.ErrMsg(), "host text");
  EXPECT_TRUE(server->Calls().empty());
  EXPECT_TRUE(ui->records().empty());

  // Read marks belong to the device read: another Dev_id forgets them, the same one keeps them.
  ScriptGroups({{0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}});
  Call("ReadSetup", {"", 0});
  // Setting the id it already has must not count as a change of device, or the marks from the read
  // would be lost.
  ASSERT_TRUE(Set("Dev_id", 5));
  EXPECT_TRUE(card->marks().Touched("TabSheet1"));
  ASSERT_TRUE(Set("Dev_id", 6));
  server->ClearCalls();
  const test::MemberCall other = Call("WriteSetup", {"", -1});
  // All four groups were read from device 5, so writing them to device 6 unasked would copy one
  // device's cards to another.
  EXPECT_EQ(other.Result(), 0);
  EXPECT_TRUE(server->Calls().empty());
  EXPECT_TRUE(ui->records().empty());
}

TEST_F(ManageCardTest, ARaisedServerCallIsTheMembersError) {
  struct Case {
    const char* method;
    const char* member;
  };
  for (const Case c : {Case{"IDevControl.ReadManagerCard", "ReadSetup"}, Case{"IDevControl.TestConnect", "ReadSetup"},
                       Case{"IDevControl.SetManagerCard", "WriteSetup"}}) {
    SetUp();
    // A matching pair of passwords marks group 3 as edited, without which WriteSetup would succeed
    // without making the call that is scripted to fail.
    Type("edPwd31", "1");
    Type("edPwd32", "1");
    server->ScriptRaised(c.method, "the server is unavailable", std::nullopt, kRpcUnavailable);
    const test::MemberCall call = Call(c.member, {"", -1});
    // The error code and its message must come through the member unchanged instead of becoming a
    // Result value.
    EXPECT_EQ(call.status.hresult, kRpcUnavailable) << c.method;
    EXPECT_EQ(call.status.message, "the server is unavailable") << c.method;
  }
}

TEST_F(ManageCardTest, MatchesItsGolden) {
  ScriptGroups({{144, "12345678"}, {0, ""}, {0, ""}, {255, ""}});
  Call("ReadSetup", {"", 0});
  // The golden comparison needs a fixed size, so the control is drawn at 420 by 260 regardless of
  // the desktop.
  EXPECT_TRUE(test::MatchesGolden(Screenshot(QSize(420, 260)), "fmanagecard"));
}

}  // namespace
}  // namespace qv::controls
