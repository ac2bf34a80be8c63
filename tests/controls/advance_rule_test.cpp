// The consumption policy editor: the policy texts it sends for each change, the list it shows
// from the terminal's lines (read back through the fake's policy model), the class check, the
// money rules, and its messages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "setup/advance_rule_dialog.h"
#include "setup/consume_money.h"
#include "setup/qv_edit.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

constexpr int32_t kDev = 5;
const QString kSet = QStringLiteral("IMealControl.SetConsumeStrategy");

// What the user types into the policy editor, by edit name ("edtBegin": "0830"); "cbRound"
// checks rounding; a text starting with "=" is pasted (bypassing the key filter).
using Typing = std::vector<std::pair<QString, QString>>;

// Each edit is cleared before typing, so on a change the new text replaces the stored one, and an
// empty text leaves the edit empty. A missing edit ends just this helper: ASSERT returns from
// TypeInto and the caller goes on.
void TypeInto(QDialog& d, const Typing& typing) {
  for (const auto& [name, text] : typing) {
    if (name == QLatin1String("cbRound")) {
      d.findChild<QCheckBox*>(name)->setChecked(text == QLatin1String("1"));
      continue;
    }
    auto* edit = d.findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name.toStdString();
    edit->clear();
    edit->setCursorPosition(0);
    if (text.startsWith(QLatin1Char('=')))
      edit->setText(text.mid(1));
    else
      QTest::keyClicks(edit, text);
  }
}

// The editor's answer: types, presses OK, gives what the dialog's result is then.
sim::UiAnswer Editor(Typing typing, QString* title = nullptr) {
  // The lambda owns the typing but holds title as a bare pointer, so the string must live until
  // the Add or Change call that uses this answer has returned.
  return sim::UiAnswer::Dialog([typing = std::move(typing), title](QDialog& d) {
    if (title) *title = d.windowTitle();
    TypeInto(d, typing);
    d.findChild<QPushButton*>("btnOK")->click();
    return d.result();
  });
}

class AdvanceRuleTest : public test::ControlFixture {
 protected:
  void SetUp() override { dialog = std::make_unique<TfrmDlgAdvanceRule>(context, kDev); }

  // A missing row gives an empty list, so a wrong row count fails a comparison instead of crashing
  // the test.
  QStringList Row(int row) const {
    QStringList columns;
    const QTreeWidgetItem* item = dialog->list()->topLevelItem(row);
    if (!item) return columns;
    for (int c = 0; c < item->columnCount(); ++c) columns << item->text(c);
    return columns;
  }
  void Select(int row) { dialog->list()->topLevelItem(row)->setSelected(true); }
  QStringList Sent() const { return server->CallTexts(kSet); }
  // Sends a policy text as another program would, straight to the fake terminal.
  void Store(const QString& text) {
    int32_t a = 0;
    int32_t b = 0;
    ASSERT_TRUE(dialog->meal().SetConsumeStrategy(kDev, text, a, b).ok());
    // Forgets the setup call, so that Sent() starts with what the dialog itself sends.
    server->ClearCalls();
  }

  std::unique_ptr<TfrmDlgAdvanceRule> dialog;
};

TEST_F(AdvanceRuleTest, AddingSendsOnlyTheValuesThatAreNotZeroAndShowsTheRow) {
  QString title;
  // Edit names and tags cross over: edtDiscountRate fills the Discount tag (90, column 5 of the
  // list), while edtDiscount fills DiscountRate, an amount in cents shown in column 6.
  ui->Answer(Editor(
      {{"edtCustomer", "3"}, {"edtBegin", "0830"}, {"edtEnd", "1100"}, {"edtDiscountRate", "90"}, {"cbRound", "1"}},
      &title));
  dialog->Add();
  EXPECT_EQ(title, QStringLiteral("高级消费策略-新增"));
  // Edits left alone have no tag here, and UseRange 7 goes out though nothing was typed for it.
  // Rounding is told by the presence of Roundto, whose value is 0 even with the box checked.
  EXPECT_EQ(Sent(), QStringList{kSet + "(5, \"<Add><CustomCode 3><UseRange 7><BeginTime 0830><EndTime 1100>"
                                       "<Discount 90><Roundto 0><Finish>\")"});
  EXPECT_EQ(Row(0), (QStringList{"1", "3", "08:30", "11:00", "", "90", "", "", "", "", "是"}));
  EXPECT_EQ(server->ConsumePolicies(kDev),
            QStringList{"<CustomCode 3><BeginTime 0830><EndTime 1100><Discount 90><Roundto 0>"});
}

TEST_F(AdvanceRuleTest, ChangingUntouchedSendsEveryNonEmptyEditAndZeroValues) {
  Store("<Add><CustomCode 3><UseRange 7><BeginTime 0830><EndTime 1100><Discount 90><Roundto 0><Finish>");
  dialog->Reload();
  ASSERT_EQ(dialog->list()->topLevelItemCount(), 1);
  Select(0);
  QString title;
  ui->Answer(Editor({}, &title));
  dialog->Change();
  EXPECT_EQ(title, QStringLiteral("高级消费策略-修改"));
  // The stored policy had no MinLimit, DiscountRate, amounts or day limit, yet they go out as 0:
  // the editor opens with a zero in those edits, and a change sends it where an addition leaves it
  // out.
  EXPECT_EQ(Sent(), QStringList{kSet + "(5, \"<Edit><CustomCode 3><UseRange 7><BeginTime 0830><EndTime 1100>"
                                       "<MinLimit 0><Discount 90><DiscountRate 0><MinAmount 0><MaxAmount 0>"
                                       "<PerDayLimitCount 0><Roundto 0><Finish>\")"});
  // The dialog updates the row itself and shows the zeros as blanks. After Reload they are real
  // tags in the terminal's line and show as 0.00 or 0.
  EXPECT_EQ(Row(0), (QStringList{"1", "3", "08:30", "11:00", "", "90", "", "", "", "", "是"}));
  // The terminal's list read back holds the changed policy.
  dialog->Reload();
  EXPECT_EQ(Row(0), (QStringList{"1", "3", "08:30", "11:00", "0.00", "90", "0.00", "0.00", "0.00", "0", "是"}));
}

TEST_F(AdvanceRuleTest, ChangeKeepsTheClassAndSendsEmptiedEditsNot) {
  Store("<Add><CustomCode 7><UseRange 7><MinLimit 250><PerDayLimitCount 3><Finish>");
  dialog->Reload();
  Select(0);
  ui->Answer(sim::UiAnswer::Dialog([](QDialog& d) {
    EXPECT_TRUE(d.findChild<QLineEdit*>("edtCustomer")->isReadOnly());
    // 250 cents open as 2.5 in the edit, without the trailing zero that the list would show.
    EXPECT_EQ(d.findChild<QLineEdit*>("edtMinLimit")->text(), "2.5");
    EXPECT_EQ(d.findChild<QLineEdit*>("edtPerDayLimitCount")->text(), "3");
    // edtDiscount and edtMinAmount are emptied too, though the policy never set them: left alone
    // they would go out as 0.
    TypeInto(d, {{"edtMinLimit", ""},
                 {"edtDiscountRate", ""},
                 {"edtDiscount", ""},
                 {"edtMinAmount", ""},
                 {"edtMaxAmount", "12.5"},
                 {"edtPerDayLimitCount", ""}});
    d.findChild<QPushButton*>("btnOK")->click();
    return d.result();
  }));
  dialog->Change();
  EXPECT_EQ(Sent(), QStringList{kSet + "(5, \"<Edit><CustomCode 7><UseRange 7><MaxAmount 1250><Finish>\")"});
  // An edit replaces the whole policy: the old MinLimit and PerDayLimitCount are gone because the
  // sent text doesn't name them, and 12.5 yuan is kept as 1250 cents.
  EXPECT_EQ(server->ConsumePolicies(kDev), QStringList{"<CustomCode 7><MaxAmount 1250>"});
}

TEST_F(AdvanceRuleTest, NegativeAdjustmentIsTypedSentFlooredAndShown) {
  struct Case {
    const char* typed;
    const char* tag;
    const char* shown;
  };
  // Amounts are floored to cents. The pasted -0.555 is -55.5 cents and becomes -56; typed by key,
  // its third decimal is refused and -0.55 gives exactly -55. In binary arithmetic 0.29 * 100 is
  // just under 29 and would floor to 28. -2000 is brought up to the lower limit of -1000.00.
  const Case cases[] = {{"-1.5", "<DiscountRate -150>", "-1.50"},
                        {"=-0.555", "<DiscountRate -56>", "-0.56"},
                        {"-0.555", "<DiscountRate -55>", "-0.55"},  // the edit takes two decimals
                        {"0.29", "<DiscountRate 29>", "0.29"},
                        {"-2000", "<DiscountRate -100000>", "-1000.00"}};  // the range applies on OK
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    server->ClearCalls();
    ui->Answer(Editor({{"edtCustomer", "4"}, {"edtDiscount", c.typed}}));
    dialog->Add();
    ASSERT_EQ(Sent().size(), 1);
    EXPECT_EQ(Sent()[0], kSet + "(5, \"<Add><CustomCode 4><UseRange 7>" + c.tag + "<Finish>\")");
    EXPECT_EQ(Row(dialog->list()->topLevelItemCount() - 1).value(6), c.shown);
  }
}

TEST_F(AdvanceRuleTest, LinesFromTheTerminalFillTheListByTag) {
  Store("<Add><CustomCode 2><UseRange 7><MinLimit 500><Finish>");
  // The DiscountRate value has to land in column 6 and leave column 5, which shows Discount,
  // blank, although one tag name begins with the other. The period from 23:00 to 01:00 passes
  // midnight and is shown as it stands.
  Store("<Add><CustomCode 9><UseRange 7><BeginTime 2300><EndTime 0100><DiscountRate -150><Roundto 0><Finish>");
  dialog->Reload();
  ASSERT_EQ(dialog->list()->topLevelItemCount(), 2);
  EXPECT_EQ(Row(0), (QStringList{"1", "2", "", "", "5.00", "", "", "", "", "", "否"}));
  EXPECT_EQ(Row(1), (QStringList{"2", "9", "23:00", "01:00", "", "", "-1.50", "", "", "", "是"}));
  EXPECT_TRUE(dialog->list()->isColumnHidden(0)) << "the row number is not shown";
  EXPECT_EQ(ui->RecordTexts(), (QStringList{"Busy: : on", "Busy: : off"})) << "the hourglass for the reload";
  EXPECT_EQ(server->CallTexts("IMealControl.ReadConsumeStrategy"),
            QStringList{"IMealControl.ReadConsumeStrategy(5, 0, 0, 255)"});
}

TEST_F(AdvanceRuleTest, ClassMustBeAWholeNumberUpTo255) {
  // Nothing, a fraction, and pasted text that carries tags. Accepting the last one would put a
  // second rule into the policy text.
  for (const char* typed : {"", "3.5", "=<Add>", "=12<Discount 5>"}) {
    SCOPED_TRACE(typed);
    ui->ClearRecords();
    ui->Answer(Editor({{"edtCustomer", typed}}));
    dialog->Add();
    EXPECT_EQ(ui->RecordTexts(),
              (QStringList{"ExecDialog: 高级消费策略-新增: frmDlgAdvanceOp", "MessageBox: 提示: 权限类别不能为空"}));
  }
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_EQ(dialog->list()->topLevelItemCount(), 0);
  // The range applies as the focus leaves the edit for OK.
  ui->Answer(Editor({{"edtCustomer", "256"}}));
  dialog->Add();
  ui->Answer(Editor({{"edtCustomer", "007"}}));
  dialog->Add();
  // 256 is pulled down to 255 rather than refused, and 007 is sent as the number 7, not as typed.
  EXPECT_EQ(Sent(), (QStringList{kSet + "(5, \"<Add><CustomCode 255><UseRange 7><Finish>\")",
                                 kSet + "(5, \"<Add><CustomCode 7><UseRange 7><Finish>\")"}));
}

TEST_F(AdvanceRuleTest, DeleteNeedsARowAndSendsTheClassWithoutRules) {
  Store("<Add><CustomCode 2><UseRange 7><MinLimit 500><Finish>");
  Store("<Add><CustomCode 6><UseRange 7><Discount 80><Finish>");
  dialog->Reload();
  ui->ClearRecords();
  dialog->Delete();
  dialog->Change();
  EXPECT_EQ(ui->RecordTexts(),
            (QStringList{"MessageBox: 提示: 请先选择一个策略", "MessageBox: 提示: 请先选择一个策略"}));
  EXPECT_TRUE(Sent().isEmpty());
  Select(1);
  dialog->Delete();
  // A single policy is deleted by an Edit text that names its class and no rule; the fake then
  // drops the class. DeleteAll has its own verb and passes class 0.
  EXPECT_EQ(Sent(), QStringList{kSet + "(5, \"<Edit><CustomCode 6><UseRange 7><Finish>\")"});
  EXPECT_EQ(dialog->list()->topLevelItemCount(), 1);
  EXPECT_EQ(server->ConsumePolicies(kDev), QStringList{"<CustomCode 2><MinLimit 500>"});
  dialog->DeleteAll();
  EXPECT_EQ(Sent().back(), kSet + "(5, \"<DeleteAll><CustomCode 0><UseRange 7><Finish>\")");
  EXPECT_EQ(dialog->list()->topLevelItemCount(), 0);
  EXPECT_TRUE(server->ConsumePolicies(kDev).isEmpty());
}

TEST_F(AdvanceRuleTest, FailuresAreReportedAndLeaveTheListAlone) {
  Store("<Add><CustomCode 2><UseRange 7><MinLimit 500><Finish>");
  dialog->Reload();
  Select(0);
  server->ScriptCode(kSet, 3);
  ui->ClearRecords();
  ui->Answer(Editor({{"edtCustomer", "8"}}));
  dialog->Add();
  ui->Answer(Editor({{"edtMinLimit", "9"}}));
  dialog->Change();
  dialog->Delete();
  dialog->DeleteAll();
  EXPECT_EQ(Sent().size(), 4);
  EXPECT_EQ(ui->RecordTexts().filter("MessageBox"), QStringList(4, "MessageBox: 提示: 设置设备高级消费策略失败"));
  EXPECT_EQ(Row(0), (QStringList{"1", "2", "", "", "5.00", "", "", "", "", "", "否"}));
  EXPECT_EQ(dialog->list()->topLevelItemCount(), 1);

  server->ScriptRaised("IMealControl.ReadConsumeStrategy", "gone");
  ui->ClearRecords();
  dialog->Reload();
  // Unlike a failed change, a failed read leaves the list empty, not with the old rows.
  EXPECT_EQ(dialog->list()->topLevelItemCount(), 0);
  // The hourglass is still on while the message shows and is released afterwards, so the depth
  // returns to 0 on the failure path too.
  EXPECT_EQ(ui->RecordTexts(),
            (QStringList{"Busy: : on", "MessageBox: 提示: 获取设备高级消费策略失败", "Busy: : off"}));
  EXPECT_EQ(ui->busy_depth(), 0);
}

TEST_F(AdvanceRuleTest, CancelSendsNothing) {
  ui->Answer(sim::UiAnswer::Cancel());
  dialog->Add();
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_EQ(dialog->list()->topLevelItemCount(), 0);
}

TEST(ConsumeStrategyText, TagValueFindsTheNameFollowedByABlank) {
  struct Case {
    const char* line;
    const char* name;
    const char* value;
  };
  // A name matches when a blank follows it, so Discount doesn't pick up DiscountRate. Blanks
  // around the value are dropped. A missing tag, one without its closing bracket, a blank value
  // and an empty name give the same empty text.
  const Case cases[] = {
      {"<CustomCode 2><MinLimit   500  >", "MinLimit", "500"},
      {"<Discount 90><DiscountRate -150>", "Discount", "90"},
      {"<Discount 90><DiscountRate -150>", "DiscountRate", "-150"},
      {"<CustomCode 2>", "MinLimit", ""},
      {"<CustomCode 2><MinLimit 500", "MinLimit", ""},
      {"<Roundto >", "Roundto", ""},
      {"<CustomCode 2>", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TagValue(QString::fromUtf8(c.line), QString::fromUtf8(c.name)), QString::fromUtf8(c.value))
        << c.line << " / " << c.name;
}

TEST(ConsumeMoney, EachRuleGivesExactCents) {
  struct Case {
    const char* yuan;
    int32_t floored;
    int32_t cut;
  };
  // The two rules part for negatives: -0.555 is -55.5 cents, floored to -56 and cut to -55, while
  // 12.315 gives 1231 either way. Text that is no number gives 0, and so does 99999999999, whose
  // cents don't fit into 32 bits. In binary floating point 1.15 * 100 falls just short of 115, so
  // the conversion has to be decimal.
  const Case cases[] = {{"0.29", 29, 29},   {"1.15", 115, 115},   {"19.99", 1999, 1999},  {"8.2", 820, 820},
                        {"-0.5", -50, -50}, {"-0.555", -56, -55}, {"12.315", 1231, 1231}, {"abc", 0, 0},
                        {"", 0, 0},         {"99999999999", 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(YuanToCents(QString::fromUtf8(c.yuan), text::DecimalRounding::kFloor), c.floored) << c.yuan;
    EXPECT_EQ(YuanToCents(QString::fromUtf8(c.yuan), text::DecimalRounding::kCut), c.cut) << c.yuan;
  }
  EXPECT_EQ(CentsToYuan(-150), "-1.50");
  EXPECT_EQ(CentsToYuan(500), "5.00");
}

TEST_F(AdvanceRuleTest, ScreenshotWithThreeRows) {
  Store("<Add><CustomCode 1><UseRange 7><BeginTime 0630><EndTime 0900><Discount 80><Finish>");
  Store("<Add><CustomCode 2><UseRange 7><MinLimit 500><MaxAmount 2000><PerDayLimitCount 3><Finish>");
  Store("<Add><CustomCode 3><UseRange 7><BeginTime 1100><EndTime 1330><DiscountRate -150><Roundto 0><Finish>");
  dialog->Reload();
  ASSERT_EQ(dialog->list()->topLevelItemCount(), 3);
  Select(1);
  dialog->adjustSize();
  dialog->show();
  const QImage image = dialog->grab().toImage();
  ASSERT_FALSE(image.isNull());
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(image.save(QDir(folder).filePath("advance_rule_three_rows.png")));
  }

  // The folder is captured by value, and the answer is Rejected without pressing OK, so the editor
  // is pictured filled in and nothing is sent.
  ui->Answer(sim::UiAnswer::Dialog([folder](QDialog& d) {
    TypeInto(d, {{"edtCustomer", "4"}, {"edtBegin", "1700"}, {"edtEnd", "1930"}, {"edtDiscount", "-1.5"}});
    d.adjustSize();
    d.show();
    if (!folder.isEmpty()) d.grab().toImage().save(QDir(folder).filePath("advance_op_add.png"));
    return static_cast<int>(QDialog::Rejected);
  }));
  dialog->Add();
}

}  // namespace
}  // namespace qv::controls
