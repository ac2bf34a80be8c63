// The card-list manager's pass-time periods: the list of triples, the dialog of rows and the
// edit dialog with its half-hour times, reached through the control's action.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "manage/flistcardmgr.h"
#include "manage/pass_time.h"
#include "manage/pass_time_dialogs.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using Days = std::array<bool, 7>;  // Sunday first
constexpr Days kWorkdays{false, true, true, true, true, true, false};
constexpr Days kWeekend{true, false, false, false, false, false, true};

TEST(PassTimeList, RowsAndTriplesConvertBothWays) {
  struct Row {
    const char* what;
    QStringList list;
    std::vector<PassTimeRow> rows;
  };
  const Row rows[] = {
      {"the default", {"0000", "2400", "127"}, {{"00:00", "24:00", {true, true, true, true, true, true, true}}}},
      {"two periods of one set",
       {"08001300", "12001730", "62"},
       {{"08:00", "12:00", kWorkdays}, {"13:00", "17:30", kWorkdays}}},
      {"two sets",
       {"0800", "1200", "62", "0900", "1100", "65"},
       {{"08:00", "12:00", kWorkdays}, {"09:00", "11:00", kWeekend}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(PassTimeRowsOf(row.list), row.rows);
    EXPECT_EQ(PassTimeListOf(row.rows), row.list);
  }
  EXPECT_EQ(PassTimeListOf({}), DefaultPassTimeList());
  // A mask text that is no number gives no days; a list shorter than a triple carries the default.
  const std::vector<PassTimeRow> odd = PassTimeRowsOf({"0800", "1200", "x"});
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].Week(), 0);
  EXPECT_EQ(FirstPassTimeTriple({"0800", "1200", "x"}), (PassTimeTriple{"0800", "1200", 0}));
  EXPECT_EQ(FirstPassTimeTriple({"0800"}), (PassTimeTriple{"0000", "2400", 127}));
}

class PassTimeTest : public test::ControlFixture {
 protected:
  void SetUp() override {
    mgr = MakeControl<TFListCardMgr>("FListCardMgr");
    ASSERT_NE(mgr, nullptr);
  }

  // The user fills the edit dialog: the times typed and left (each edit normalises itself), the
  // days ticked, then "确定" or "返回".
  static sim::UiAnswer EditRow(QString begin, QString end, Days days, bool confirm = true) {
    return sim::UiAnswer::Dialog([=](QDialog& d) {
      auto& edit = dynamic_cast<TFEditPassTime&>(d);
      EXPECT_EQ(edit.windowTitle(), QStringLiteral("修改名单时段"));
      for (auto [line, text] : {std::pair{edit.edStartTime(), begin}, std::pair{edit.edEndTime(), end}}) {
        line->setText(text);
        emit line->editingFinished();
      }
      for (int day = 0; day < 7; ++day) edit.Day(day)->setChecked(days[static_cast<size_t>(day)]);
      edit.findChild<QPushButton*>(confirm ? "btnOK" : "btnCancel")->click();
      return edit.result();
    });
  }
  // The pass-time dialog, worked by `steps` (which may queue more answers for the edit dialog),
  // then closed with "返回".
  void RunDialog(const std::function<void(TFPassTimeMgr&)>& steps) {
    ui->Answer(sim::UiAnswer::Dialog([&](QDialog& d) {
      auto& dialog = dynamic_cast<TFPassTimeMgr&>(d);
      steps(dialog);
      dialog.findChild<QPushButton*>("btnExit")->click();
      return dialog.result();
    }));
    mgr->Action("ActSetListCardTime")->trigger();
  }
  static void Click(TFPassTimeMgr& dialog, const char* button) { dialog.findChild<QPushButton*>(button)->click(); }
  // The first row of the dialog deleted, answering the question with yes.
  void DeleteFirst(TFPassTimeMgr& dialog) {
    dialog.dbgPasstime()->selectRow(0);
    ui->Answer(sim::UiAnswer::Yes());
    Click(dialog, "btnDel");
  }
  QStringList Notices() const {
    QStringList texts;
    for (const sim::UiRecord& r : ui->records())
      if (r.kind == "MessageBox") texts << r.text;
    return texts;
  }

  TFListCardMgr* mgr = nullptr;
};

TEST_F(PassTimeTest, NoRowsGiveTheDefault) {
  mgr->SetPassTimeList({"0800", "1200", "62"});
  RunDialog([&](TFPassTimeMgr& dialog) {
    ASSERT_EQ(dialog.Rows().size(), 1u);
    DeleteFirst(dialog);
    EXPECT_TRUE(dialog.Rows().empty());
  });
  EXPECT_EQ(mgr->PassTimeList(), (QStringList{"0000", "2400", "127"}));
  EXPECT_TRUE(ui->RecordTexts().contains("AskOkCancel: : 确定删除?"));
}

TEST_F(PassTimeTest, TwoPeriodsOnWorkdaysGiveOneTripleAndHalfHours) {
  RunDialog([&](TFPassTimeMgr& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("名单时段"));
    DeleteFirst(dialog);
    ui->Answer(EditRow("08:10", "12:00", kWorkdays));
    Click(dialog, "btnAdd");
    ui->Answer(EditRow("13:00", "17:45", kWorkdays));
    Click(dialog, "btnAdd");
    ui->Answer(EditRow("18:00", "20:00", kWorkdays, false));
    Click(dialog, "btnAdd");
    EXPECT_EQ(dialog.Rows().size(), 2u) << "a new row left with 返回 is discarded";
  });
  EXPECT_EQ(mgr->PassTimeList(), (QStringList{"08001300", "12001730", "62"}));
  EXPECT_EQ(mgr->FirstPassTime(), (PassTimeTriple{"08001300", "12001730", 62}));
  EXPECT_TRUE(Notices().isEmpty());

  // Opening it again shows the same rows and days; a double click edits a row in place.
  RunDialog([&](TFPassTimeMgr& dialog) {
    ASSERT_EQ(dialog.cdsPassTime()->rowCount(), 2);
    EXPECT_EQ(dialog.cdsPassTime()->Text(1, "EndTime"), "17:30");
    EXPECT_EQ(dialog.cdsPassTime()->Int(1, "Monday"), 1);
    EXPECT_EQ(dialog.cdsPassTime()->Int(1, "Sunday"), 0);
    EXPECT_EQ(dialog.cdsPassTime()->Int(1, "Week"), 62);
    ui->Answer(EditRow("08:45", "11:00", kWorkdays));
    emit dialog.dbgPasstime()->doubleClicked(dialog.cdsPassTime()->index(0, 0));
    ui->Answer(EditRow("07:00", "07:30", kWorkdays, false));
    emit dialog.dbgPasstime()->doubleClicked(dialog.cdsPassTime()->index(1, 0));
  });
  EXPECT_EQ(mgr->PassTimeList(), (QStringList{"08301300", "11001730", "62"}));
}

TEST_F(PassTimeTest, TwoDaySetsGiveTwoTriplesAndANotice) {
  RunDialog([&](TFPassTimeMgr& dialog) {
    DeleteFirst(dialog);
    ui->Answer(EditRow("09:00", "11:00", kWeekend));
    Click(dialog, "btnAdd");
    ui->Answer(EditRow("08:00", "12:00", kWorkdays));
    Click(dialog, "btnAdd");
    // Shown by week mask: the workdays (62) before the weekend (65).
    EXPECT_EQ(dialog.cdsPassTime()->Text(0, "BeginTime"), "08:00");
  });
  EXPECT_EQ(mgr->PassTimeList(), (QStringList{"0800", "1200", "62", "0900", "1100", "65"}));
  EXPECT_EQ(mgr->FirstPassTime(), (PassTimeTriple{"0800", "1200", 62}));
  EXPECT_EQ(Notices(), QStringList{QStringLiteral("名单只带一组时段: 只有第一组星期的时段下载到设备.")});
}

TEST_F(PassTimeTest, ThePassTimeDialogRenders) {
  mgr->SetPassTimeList({"0900", "1100", "65", "0800", "1730", "62"});
  TFPassTimeMgr dialog(mgr->PassTimeList(), *ui, mgr);
  dialog.show();
  const QImage shot = dialog.grab().toImage();
  EXPECT_EQ(dialog.cdsPassTime()->rowCount(), 2);
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR", current_folder());
  EXPECT_TRUE(shot.save(folder + "/flistcardmgr_passtime.png"));
  TFEditPassTime edit(dialog.Rows()[0], mgr);
  edit.show();
  EXPECT_TRUE(edit.grab().toImage().save(folder + "/flistcardmgr_edit_passtime.png"));
}

}  // namespace
}  // namespace qv::controls
