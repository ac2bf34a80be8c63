// The setup control's consumption sheets tsConsumeSetup and tsMenuAIDSetup, read and written
// through the page dispatchers on the fake device server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "controls/control_helpers.h"
#include "setup/fdevsetup.h"
#include "setup/page_consume.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;

class ConsumePages : public test::ControlFixture {
 protected:
  void SetUp() override {
    control = MakeControl<TFDevSetup>(QStringLiteral("FDevSetup"));
    ASSERT_NE(control, nullptr);
    control->setDevId(1);
    pages = control->pages();
  }
  template <class W>
  W* Find(const char* name) const {
    auto* w = qobject_cast<W*>(FindWidget(pages, QString::fromLatin1(name)));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
  QCheckBox* Box(const char* name) const { return Find<QCheckBox>(name); }
  QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
  QTreeWidget* List(const char* name) const { return Find<QTreeWidget>(name); }
  void Script(const QString& method, QVariantMap outs, int32_t code = 0) {
    ScriptRule rule;
    rule.method = method;
    rule.outs = std::move(outs);
    rule.code = code;
    server->Script(rule);
  }
  int32_t ReadPage(const char* sheet, QString* text = nullptr) {
    QString t;
    const int32_t code = control->ReadPageByName(QString::fromLatin1(sheet), t);
    if (text != nullptr) *text = t;
    return code;
  }
  int32_t WritePage(const char* sheet, QString* text = nullptr) {
    QString t;
    const int32_t code = control->WritePageByName(QString::fromLatin1(sheet), t);
    if (text != nullptr) *text = t;
    return code;
  }
  static QStringList Rows(const QTreeWidget* list) {
    QStringList rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(r)->text(c);
      while (!cells.isEmpty() && cells.back().isEmpty()) cells.removeLast();
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }

  TFDevSetup* control = nullptr;
  PageControl* pages = nullptr;
};

TEST(ConsumeHelpers, ModeNamesAndTimePadding) {
  EXPECT_EQ(ConsumeModeName(0), "普通");
  EXPECT_EQ(ConsumeModeName(3), "固次");
  EXPECT_EQ(ConsumeModeName(6), "自动补贴");
  EXPECT_EQ(ConsumeModeName(7), "");
  EXPECT_EQ(ConsumeModeName(-1), "");
  EXPECT_EQ(PadTimeText("800"), "0800");
  EXPECT_EQ(PadTimeText(""), "0000");
  EXPECT_EQ(PadTimeText("11300"), "11300");
  EXPECT_EQ(TextLines("a\r\nb\nc\r"), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(TextLines("a\r\n\r\nb"), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(TextLines("").isEmpty());
}

// Yuan texts go out as exact cents with digits below a cent cut; the fake keeps them and a read
// shows them again in the shortest form.
TEST_F(ConsumePages, AmountsAreWrittenAsExactCentsAndReadBackShortest) {
  struct Row {
    const char* text;
    int32_t cents;
    const char* shown;
  };
  const Row rows[] = {{"0.29", 29, "0.29"}, {"1.15", 115, "1.15"}, {"19.99", 1999, "19.99"}, {"8.2", 820, "8.2"},
                      {"12.5", 1250, "12.5"}, {"12", 1200, "12"},   {"1.239", 123, "1.23"},   {"abc", 0, "0"}};
  ASSERT_EQ(ReadPage("tsConsumeSetup"), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    for (const char* edit : {"edFixPrice", "edperMaxExpend", "edDayMaxExpend"}) Edit(edit)->setText(row.text);
    server->ClearCalls();
    ASSERT_EQ(WritePage("tsConsumeSetup"), 0);
    const QString cents = QString::number(row.cents);
    EXPECT_EQ(server->CallTexts("IMealControl.SetConsumeFixPrice"), QStringList{"IMealControl.SetConsumeFixPrice(1, " + cents + ")"});
    EXPECT_EQ(server->CallTexts("IMealControl.SetPerConsumeLimit"), QStringList{"IMealControl.SetPerConsumeLimit(1, " + cents + ")"});
    EXPECT_EQ(server->CallTexts("IMealControl.SetDayConsumeLimit"), QStringList{"IMealControl.SetDayConsumeLimit(1, " + cents + ")"});
    for (const char* edit : {"edFixPrice", "edperMaxExpend", "edDayMaxExpend"}) Edit(edit)->setText("77");
    ASSERT_EQ(ReadPage("tsConsumeSetup"), 0);
    for (const char* edit : {"edFixPrice", "edperMaxExpend", "edDayMaxExpend"}) EXPECT_EQ(Edit(edit)->text(), row.shown) << edit;
  }
}

// The page write sends every value in its fixed order, presses IDwrite only while cbsetID is
// checked, and counts as written whatever the calls answer.
TEST_F(ConsumePages, PageWriteSendsEveryValueInOrderAndReportsNoFailure) {
  ASSERT_EQ(ReadPage("tsConsumeSetup"), 0);
  QStringList pressed;
  QObject::connect(Find<QPushButton>("IDwrite"), &QPushButton::clicked, [&] {
    pressed << QString::number(server->CallTexts().size());
  });
  Combo("cbmodel")->setCurrentIndex(4);
  Combo("cbsta")->setCurrentIndex(2);
  Combo("Cmencrypttype")->setCurrentIndex(3);
  Combo("cbcardreadtype")->setCurrentIndex(1);
  Edit("edFixPrice")->setText("3");
  Edit("edperMaxExpend")->setText("20");
  Edit("edDayMaxExpend")->setText("100.5");
  Box("cbmealtime")->setChecked(true);
  Box("cballowtime")->setChecked(false);
  Box("cbsetID")->setChecked(false);
  server->ClearCalls();
  ASSERT_EQ(WritePage("tsConsumeSetup"), 0);
  const QStringList sent = {"IMealControl.SetConsumeMode(1, 4, 2)",     "IMealControl.SetConsumeFixPrice(1, 300)",
                            "IMealControl.SetPerConsumeLimit(1, 2000)", "IMealControl.SetDayConsumeLimit(1, 10050)",
                            "IMealControl.SetAuthorMode(1, 3)",         "IMealControl.SetOnlineCardMode(1, 1)",
                            "IMealControl.SetConsumeTimeParam(1, 1, 0)"};
  EXPECT_EQ(server->CallTexts(), sent);
  EXPECT_TRUE(pressed.isEmpty());

  // Checked: IDwrite is pressed after the card-read mode and before the period flags.
  Box("cbsetID")->setChecked(true);
  Box("cballowtime")->setChecked(true);
  server->ScriptCode("IMealControl.SetConsumeMode", 5);
  server->ScriptCode("IMealControl.SetConsumeTimeParam", 7);
  server->ClearCalls();
  QString text;
  EXPECT_EQ(WritePage("tsConsumeSetup", &text), 0);
  EXPECT_EQ(text, "");
  // The list editor's handler runs first and writes the enterprise ids.
  EXPECT_EQ(pressed, QStringList{"7"});
  EXPECT_TRUE(server->CallTexts().value(6).startsWith("IMealControl.SetEnterpriseClockId(1, "))
      << server->CallTexts().value(6).toStdString();
  EXPECT_EQ(server->CallTexts().value(7), "IMealControl.SetConsumeTimeParam(1, 1, 1)");

  // What the fake kept is read back.
  Combo("cbmodel")->setCurrentIndex(0);
  Combo("Cmencrypttype")->setCurrentIndex(0);
  Combo("cbcardreadtype")->setCurrentIndex(0);
  server->ClearCalls();
  ASSERT_EQ(ReadPage("tsConsumeSetup"), 0);
  EXPECT_EQ(Combo("cbsta")->currentIndex(), 2);
  EXPECT_EQ(Combo("Cmencrypttype")->currentIndex(), 3);
  EXPECT_EQ(Combo("cbcardreadtype")->currentIndex(), 1);
  EXPECT_EQ(Edit("edDayMaxExpend")->text(), "100.5");
}

// A flag read as 1 checks its box, 0 clears it, any other value leaves it.
TEST_F(ConsumePages, PeriodFlagsFollowTheRead) {
  struct Row {
    int32_t flag;
    bool before;
    bool after;
  };
  for (const Row& row : {Row{1, false, true}, Row{0, true, false}, Row{2, true, true}, Row{2, false, false}}) {
    SCOPED_TRACE(row.flag);
    Script("IMealControl.ReadConsumeTimeParam", {{"out_auto_switch", row.flag}, {"out_outside_periods", row.flag}});
    Box("cbmealtime")->setChecked(row.before);
    Box("cballowtime")->setChecked(row.before);
    ASSERT_EQ(ReadPage("tsConsumeSetup"), 0);
    EXPECT_EQ(Box("cbmealtime")->isChecked(), row.after);
    EXPECT_EQ(Box("cballowtime")->isChecked(), row.after);
  }
}

// The period rows: as many lines as the count read, comma texts, the start time padded; the
// enterprise ids end at a line starting with the field 0.
TEST_F(ConsumePages, PeriodsAndEnterpriseIdsFillTheirLists) {
  Script("IMealControl.ReadConsumeTimeSpan",
         {{"out_rows", "700,900,1,定值,500,0\r\n1130,1300,0,\"普 通\",0,2\r\n1700,1900,2,计次,1,3\r\n2000,2100,0,普通,0,0"},
          {"out_count", 3}});
  Script("IMealControl.ReadEnterpriseClockId", {{"out_rows", "6,A1B2C3\r\n0,FFFFFF\r\n4,ABCD"}});
  ASSERT_EQ(ReadPage("tsConsumeSetup"), 0);
  EXPECT_EQ(Rows(List("lvmealtime")),
            (QStringList{"0700|900|1|定值|500|0", "1130|1300|0|普 通|0|2", "1700|1900|2|计次|1|3"}));
  EXPECT_EQ(Rows(List("lvEntpID")), QStringList{"6|A1B2C3"});

  // A failed read leaves both lists empty and reports its text.
  server->ScriptCode("IMealControl.ReadConsumeTimeSpan", 3);
  server->ScriptCode("IMealControl.ReadEnterpriseClockId", 4);
  QString text;
  EXPECT_NE(ReadPage("tsConsumeSetup", &text), 0);
  EXPECT_TRUE(text.contains("消费时间段读取失败,")) << text.toStdString();
  EXPECT_TRUE(text.contains("读取企业ID失败,")) << text.toStdString();
  EXPECT_EQ(List("lvmealtime")->topLevelItemCount(), 0);
  EXPECT_EQ(List("lvEntpID")->topLevelItemCount(), 0);
}

// After a failed read the combos keep their selection; an index they lack selects nothing.
TEST_F(ConsumePages, CombosKeepTheirSelectionAfterAFailedRead) {
  Combo("cbmodel")->setCurrentIndex(3);
  Combo("cbsta")->setCurrentIndex(1);
  Combo("Cmencrypttype")->setCurrentIndex(2);
  Combo("cbcardreadtype")->setCurrentIndex(1);
  Script("IMealControl.ReadConsumeMode", {{"out_amount_mode", 0}, {"out_trade_kind", 0}}, 2);
  server->ScriptRaised("IMealControl.ReadAuthorMode", "gone");
  Script("IMealControl.ReadOnlineCardMode", {{"out_mode", 0}}, 9);
  QString text;
  EXPECT_NE(ReadPage("tsConsumeSetup", &text), 0);
  EXPECT_TRUE(text.contains("消费模式读取失败,")) << text.toStdString();
  EXPECT_TRUE(text.contains("读取消费认证模式失败,")) << text.toStdString();
  EXPECT_TRUE(text.contains("联机交易读卡方式设置失败")) << text.toStdString();
  EXPECT_EQ(Combo("cbmodel")->currentIndex(), 3);
  EXPECT_EQ(Combo("cbsta")->currentIndex(), 1);
  EXPECT_EQ(Combo("Cmencrypttype")->currentIndex(), 2);
  EXPECT_EQ(Combo("cbcardreadtype")->currentIndex(), 1);

  Script("IMealControl.ReadConsumeMode", {{"out_amount_mode", 9}, {"out_trade_kind", 2}});
  Script("IMealControl.ReadAuthorMode", {{"out_mode", 1}});
  Script("IMealControl.ReadOnlineCardMode", {{"out_mode", 0}});
  EXPECT_EQ(ReadPage("tsConsumeSetup"), 0);
  EXPECT_EQ(Combo("cbmodel")->currentIndex(), -1);
  EXPECT_EQ(Combo("cbsta")->currentIndex(), 2);
  EXPECT_EQ(Combo("Cmencrypttype")->currentIndex(), 1);
  EXPECT_EQ(Combo("cbcardreadtype")->currentIndex(), 0);
}

// Ten price rows: values after the tenth are ignored, cents shown exactly in yuan, no number is
// 0; a failed read leaves the list.
TEST_F(ConsumePages, MenuPricesFillTheTenRows) {
  const QStringList initial = Rows(List("lvPriceList"));
  EXPECT_EQ(initial, (QStringList{"0|0", "1|0", "2|0", "3|0", "4|0", "5|0", "6|0", "7|0", "8|0", "9|0"}));
  Script("IMealControl.ReadPriceOfmenu", {{"out_prices", "1250,1200,29,abc,1999,820,115,5,0,100,777,888"}});
  ASSERT_EQ(ReadPage("tsMenuAIDSetup"), 0);
  const QStringList filled = {"0|12.5", "1|12", "2|0.29", "3|0",   "4|19.99",
                              "5|8.2",  "6|1.15", "7|0.05", "8|0", "9|1"};
  EXPECT_EQ(Rows(List("lvPriceList")), filled);

  server->ScriptCode("IMealControl.ReadPriceOfmenu", 2);
  QString text;
  EXPECT_NE(ReadPage("tsMenuAIDSetup", &text), 0);
  EXPECT_TRUE(text.contains("读取消费菜单失败")) << text.toStdString();
  EXPECT_EQ(Rows(List("lvPriceList")), filled);
}

// AID rows split at plain commas (quotes are kept), a first field "0" ends the list; a failed
// read leaves it empty.
TEST_F(ConsumePages, AidRowsSplitAtCommas) {
  Script("IMealControl.ReadClockAIDData",
         {{"out_rows", "16,PBOC,1,D1560000401020300000001100000000,\"校园 卡\"\r\n8,M1,2,A0000003,企业,卡\r\n0,x\r\n4,y"}});
  ASSERT_EQ(ReadPage("tsMenuAIDSetup"), 0);
  EXPECT_EQ(Rows(List("lvAIDData")),
            (QStringList{"16|PBOC|1|D1560000401020300000001100000000|\"校园 卡\"", "8|M1|2|A0000003|企业"}));
  server->ScriptCode("IMealControl.ReadClockAIDData", 1);
  QString text;
  EXPECT_NE(ReadPage("tsMenuAIDSetup", &text), 0);
  EXPECT_TRUE(text.contains("读取AID失败")) << text.toStdString();
  EXPECT_EQ(List("lvAIDData")->topLevelItemCount(), 0);
}

// The menu page write presses btnSetPriceList, and btsetAIDData only while cbAIDdataset is
// checked; it counts as written.
TEST_F(ConsumePages, MenuPageWritePressesTheListWrites) {
  ASSERT_EQ(ReadPage("tsMenuAIDSetup"), 0);
  QStringList pressed;
  QObject::connect(Find<QPushButton>("btnSetPriceList"), &QPushButton::clicked, [&] { pressed << "prices"; });
  QObject::connect(Find<QPushButton>("btsetAIDData"), &QPushButton::clicked, [&] { pressed << "aid"; });
  EXPECT_EQ(WritePage("tsMenuAIDSetup"), 0);
  EXPECT_EQ(pressed, QStringList{"prices"});
  ASSERT_EQ(ReadPage("tsMenuAIDSetup"), 0);
  Box("cbAIDdataset")->setChecked(true);
  pressed.clear();
  EXPECT_EQ(WritePage("tsMenuAIDSetup"), 0);
  EXPECT_EQ(pressed, (QStringList{"prices", "aid"}));
}

}  // namespace
}  // namespace qv::controls
