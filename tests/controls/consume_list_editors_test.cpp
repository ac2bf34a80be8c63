// The consumption list editors: meal periods, enterprise ids, menu prices and AID rows edited on
// their sheets and written through the fake server (the texts sent, the message shown), the
// CPU-card diversification factor button and the buttons that open the consumption dialogs.
#include "setup/consume_list_editors.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "controls/forms.h"
#include "setup/fdevsetup.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;
using sim::UiAnswer;

// SetUp gives the control this device number through Dev_id, so the full call texts expected below
// have 3 as their first argument.
constexpr int32_t kDev = 3;

// Sends key events instead of calling setText, so the field's own input rules apply as they do for
// a user. A fatal assertion in a void helper ends just this helper; the calling test runs on.
void Type(QDialog& dialog, const char* name, const QString& text) {
  auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
  ASSERT_NE(edit, nullptr) << name;
  edit->clear();
  // In a field with an input mask the keys land at the cursor, so typing must start at position 0:
  // "0730" then fills "07:30" from the left.
  edit->setCursorPosition(0);
  QTest::keyClicks(edit, text);
}

// A dialog answer that runs `fill` and presses OK (or cancel).
UiAnswer Fill(std::function<void(QDialog&)> fill, bool ok = true) {
  // The answer runs later, when the dialog opens, so `fill` is moved into the lambda. Whatever
  // `fill` captures by reference must still be alive at that point. The clicked button sets the
  // dialog's result, which is handed back as the answer.
  return UiAnswer::Dialog([fill = std::move(fill), ok](QDialog& dialog) {
    fill(dialog);
    dialog.findChild<QPushButton*>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
    return dialog.result();
  });
}

// Reads the first `columns` cells of a row, so a whole row can be compared with one list of texts.
QStringList Texts(const QTreeWidgetItem* item, int columns) {
  QStringList texts;
  for (int c = 0; c < columns; ++c) texts << item->text(c);
  return texts;
}

// Fixture for the list editors on two sheets of the setup control. Tests queue a dialog answer,
// press a button or double-click a row, then compare the calls recorded by the fake server and the
// records kept by the fake user interface.
class ConsumeListEditorsTest : public test::ControlFixture {
 protected:
  void SetUp() override {
    setup = MakeControl<TFDevSetup>("FDevSetup");
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(Set("Dev_id", kDev));
    consume = setup->pages()->Sheet("tsConsumeSetup");
    menu = setup->pages()->Sheet("tsMenuAIDSetup");
    ASSERT_NE(consume, nullptr);
    ASSERT_NE(menu, nullptr);
    meals = Widget<QTreeWidget>(consume, "lvmealtime");
    ids = Widget<QTreeWidget>(consume, "lvEntpID");
    prices = Widget<QTreeWidget>(menu, "lvPriceList");
    aids = Widget<QTreeWidget>(menu, "lvAIDData");
    lbl3 = Widget<QLabel>(menu, "lbl3");
    edt1 = Widget<QLineEdit>(menu, "edt1");
    editors = ConsumeListEditorsOf(*setup);
    ASSERT_NE(editors, nullptr);
    // Comes last, so that calls made while the control was set up don't count in tests that
    // compare the complete call list.
    server->ClearCalls();
  }
  template <class W>
  static W* Widget(QWidget* sheet, const char* name) {
    W* w = sheet->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // click() does nothing on a disabled button, so a test that presses one also relies on its being
  // enabled.
  void Press(QWidget* sheet, const char* name) { Widget<QPushButton>(sheet, name)->click(); }
  // Selects the row and emits the signal, because the edit handlers go by the selection: with
  // nothing selected, the signal alone opens no dialog, as the meal period test below shows.
  void DoubleClick(QTreeWidget* list, int row) {
    list->clearSelection();
    list->topLevelItem(row)->setSelected(true);
    emit list->itemDoubleClicked(list->topLevelItem(row), 0);
  }
  // Keeps the message box records and leaves out others, such as the ExecDialog records of opened
  // dialogs.
  QStringList Messages() const { return ui->RecordTexts().filter("MessageBox"); }
  void AddMeal(const QString& begin, const QString& end, int mode, const QString& amount, const QString& count) {
    // The answer has to be queued before the press, since the dialog is opened and answered inside
    // the click.
    ui->Answer(Fill([=](QDialog& d) {
      Type(d, "medtBeginTime", begin);
      Type(d, "medtEndTime", end);
      // `mode` is the combo index, and the editor derives two columns from it: index 1 gives "1"
      // and "定值", index 2 gives "2" and "计次".
      d.findChild<QComboBox*>("cbConsumeModel")->setCurrentIndex(mode);
      Type(d, "edtFixprice", amount);
      Type(d, "edtnumber", count);
    }));
    Press(consume, "btnmealtimeadd");
  }

  TFDevSetup* setup = nullptr;
  QWidget *consume = nullptr, *menu = nullptr;
  QTreeWidget *meals = nullptr, *ids = nullptr, *prices = nullptr, *aids = nullptr;
  QLabel* lbl3 = nullptr;
  QLineEdit* edt1 = nullptr;
  ConsumeListEditors* editors = nullptr;
};

TEST(ConsumeListTexts, TheWrittenTexts) {
  // Six columns go in and five fields come out: column 3, the mode name, is left out. Each row
  // ends with CR LF, the last one included.
  EXPECT_EQ(MealPeriodsText({{"0730", "0900", "1", "定值", "5", "0"}}), "0730,0900,1,5,0\r\n");
  EXPECT_EQ(MealPeriodsText({}), "");
  EXPECT_EQ(EnterpriseIdsText({{"4", "AB12"}, {"2", "x"}}), "4,AB12\r\n2,x\r\n");
  // AID rows get their position, counted from 0, as an extra first field, so five columns become
  // six fields.
  EXPECT_EQ(AidRowsText({{"8", "F", "1", "A000", "Card"}, {"6", "G", "2", "B1", "Pay"}}),
            "0,8,F,1,A000,Card\r\n1,6,G,2,B1,Pay\r\n");
  // Prices in yuan go out as cents, shifted exactly: no binary rounding, no digits lost.
  struct Price {
    const char* yuan;
    const char* cents;
  };
  // In binary floating point 0.29 * 100 is slightly below 29 and 1.15 * 100 slightly below 115, so
  // cutting off the fraction would lose a cent. Moving the decimal point in the text avoids this
  // and leaves a third decimal in place: "1.234" becomes "123.4". Empty and non-numeric prices
  // become "0", so the price keeps its place in the list.
  const Price table[] = {{"1.5", "150"},   {"1.234", "123.4"}, {"abc", "0"},  {"0.29", "29"},    {"1.15", "115"},
                         {"19.99", "1999"}, {"8.2", "820"},     {"12.5", "1250"}, {"", "0"}, {"-1", "-100"}};
  for (const Price& p : table) EXPECT_EQ(MenuPricesText({p.yuan}), p.cents) << p.yuan;
}

TEST_F(ConsumeListEditorsTest, AMealPeriodIsAddedAndWrittenWithoutItsModeName) {
  AddMeal("0730", "0900", 1, "5", "0");
  ASSERT_EQ(meals->topLevelItemCount(), 1);
  EXPECT_EQ(Texts(meals->topLevelItem(0), 6), (QStringList{"0730", "0900", "1", "定值", "5", "0"}));
  Press(consume, "btnmealtimeWrt");
  // The last argument is the row count, here 1; the next test pins the same argument at 0 for an
  // empty list.
  EXPECT_EQ(server->CallTexts(), QStringList{"IMealControl.SetConsumeTimeSpan(3, \"0730,0900,1,5,0\r\n\", 1)"});
  EXPECT_EQ(Messages(), QStringList{"MessageBox: : 设置成功"});

  // A failed write shows nothing and keeps the list.
  ui->ClearRecords();
  // The earlier success message was cleared first, so an empty message list here proves that the
  // failing write added none.
  server->ScriptCode("IMealControl.SetConsumeTimeSpan", 1);
  Press(consume, "btnmealtimeWrt");
  EXPECT_TRUE(Messages().isEmpty());
  EXPECT_EQ(meals->topLevelItemCount(), 1);
}

TEST_F(ConsumeListEditorsTest, AnEmptyPeriodListSendsTheEmptyTextWithRowCountZero) {
  ui->Answer(Fill([](QDialog&) {}, false));
  Press(consume, "btnmealtimeadd");
  EXPECT_EQ(meals->topLevelItemCount(), 0) << "cancel adds nothing";
  Press(consume, "btnmealtimeWrt");
  // An empty list is still sent rather than skipped.
  EXPECT_EQ(server->CallTexts(), QStringList{"IMealControl.SetConsumeTimeSpan(3, \"\", 0)"});
}

TEST_F(ConsumeListEditorsTest, EditingAPeriodFillsTheDialogAndTakesItsTextsAsTyped) {
  AddMeal("0730", "0900", 1, "5", "0");
  // The row is put straight into the list, because the add dialog can't produce a mode such as
  // "x".
  new QTreeWidgetItem(meals, {"1130", "1300", "x", "?", "2.5", "3"});  // as read: no whole mode number
  QStringList seen;
  ui->Answer(Fill([&](QDialog& d) {
    seen = {d.findChild<QLineEdit*>("medtBeginTime")->text(), d.findChild<QLineEdit*>("medtEndTime")->text(),
            d.findChild<QComboBox*>("cbConsumeModel")->currentText(), d.findChild<QLineEdit*>("edtFixprice")->text(),
            d.findChild<QLineEdit*>("edtnumber")->text()};
    // Three fields are changed and two left alone, so the row must end up with the typed values
    // plus the begin time and count the dialog was opened with.
    Type(d, "medtEndTime", "1000");
    d.findChild<QComboBox*>("cbConsumeModel")->setCurrentIndex(2);
    Type(d, "edtFixprice", "6.50");
  }));
  DoubleClick(meals, 0);
  // The times appear with a colon in the dialog while the list holds them without one. The row
  // check below shows that the colon is dropped again on OK: "10:00" is stored as "1000".
  EXPECT_EQ(seen, (QStringList{"07:30", "09:00", "定值", "5", "0"}));
  EXPECT_EQ(Texts(meals->topLevelItem(0), 6), (QStringList{"0730", "1000", "2", "计次", "6.50", "0"}));

  // No whole mode number: the dialog opens with no mode and the row keeps its own.
  ui->Answer(Fill([&](QDialog& d) {
    seen = {d.findChild<QComboBox*>("cbConsumeModel")->currentText()};
    Type(d, "edtnumber", "4");
  }));
  DoubleClick(meals, 1);
  // An empty current text means no mode is selected. OK then leaves both mode columns as they
  // were, "x" and "?", and takes over the other fields.
  EXPECT_EQ(seen, QStringList{""});
  EXPECT_EQ(Texts(meals->topLevelItem(1), 6), (QStringList{"1130", "1300", "x", "?", "2.5", "4"}));

  // Cancel changes nothing; nothing selected opens nothing.
  ui->Answer(Fill([](QDialog& d) { Type(d, "edtnumber", "9"); }, false));
  DoubleClick(meals, 1);
  EXPECT_EQ(meals->topLevelItem(1)->text(5), "4");
  // The signal still carries a valid row here, so this shows that the handler depends on the
  // selection and not on the signal's item.
  meals->clearSelection();
  emit meals->itemDoubleClicked(meals->topLevelItem(0), 0);
  // No answer is left over, so each queued dialog did open. Together with the count of four below,
  // this proves that the double-click without a selection opened none.
  EXPECT_EQ(ui->pending_answers(), 0u);
  EXPECT_EQ(ui->RecordTexts().filter("ExecDialog").size(), 4) << "one add, three edits";
}

TEST_F(ConsumeListEditorsTest, DeleteRemovesOnlyTheFirstSelectedRowOfEachList) {
  struct Case {
    QTreeWidget* list;
    const char* button;
  };
  for (const Case& c : {Case{meals, "btnmealtimedel"}, Case{ids, "btIDDel"}, Case{aids, "btdelAIDData"}}) {
    for (const char* caption : {"a", "b", "c", "d"}) new QTreeWidgetItem(c.list, {caption});
    // Selected last to first: the first in list order goes.
    for (int row : {3, 2, 1}) c.list->topLevelItem(row)->setSelected(true);
    // The list's parent serves as the root for the button search, so list and button must sit
    // under the same parent widget.
    QWidget* sheet = c.list->parentWidget();
    Press(sheet, c.button);
    ASSERT_EQ(c.list->topLevelItemCount(), 3) << c.button;
    EXPECT_EQ(c.list->topLevelItem(0)->text(0), "a");
    EXPECT_EQ(c.list->topLevelItem(1)->text(0), "c");
    // Rows c and d may still be selected after the deletion, and the next press has to find no
    // selection at all.
    c.list->clearSelection();
    Press(sheet, c.button);
    EXPECT_EQ(c.list->topLevelItemCount(), 3) << "nothing selected: nothing deleted";
  }
}

TEST_F(ConsumeListEditorsTest, EnterpriseIdsAreAddedEditedAndWritten) {
  ui->Answer(Fill([](QDialog& d) {
    Type(d, "edt1", "4");
    Type(d, "edt2", "AB12");
  }));
  Press(consume, "btIDadd");
  ui->Answer(Fill([](QDialog& d) {
    Type(d, "edt1", "x");
    Type(d, "edt2", "CD");
  }));
  Press(consume, "btIDadd");
  QStringList seen;
  ui->Answer(Fill([&](QDialog& d) {
    seen = {d.findChild<QLineEdit*>("edt1")->text(), d.findChild<QLineEdit*>("edt2")->text()};
    // Only the length is retyped, so "CD" must survive the edit and appear in the written text as
    // "6,CD".
    Type(d, "edt1", "6");
  }));
  DoubleClick(ids, 1);
  EXPECT_EQ(seen, (QStringList{"0", "CD"})) << "a length that is no number was added as 0";
  Press(consume, "IDwrite");
  EXPECT_EQ(server->CallTexts(), QStringList{"IMealControl.SetEnterpriseClockId(3, \"4,AB12\r\n6,CD\r\n\")"});
  EXPECT_EQ(Messages(), QStringList{"MessageBox: : 设置成功"});
  // The page write's way in runs the same handler.
  server->ClearCalls();
  // Calls the handler directly, without the button, and must cause exactly one device call.
  editors->IDwriteClick();
  EXPECT_EQ(server->CallTexts().size(), 1);
}

TEST_F(ConsumeListEditorsTest, MenuPricesArePickedStoredAndWrittenInCents) {
  auto* edit_button = Widget<QPushButton>(menu, "btnEditPriceList");
  // "修改" before any double-click stores into row "0"; typing enabled the button.
  QTest::keyClicks(edt1, "abc");
  EXPECT_TRUE(edit_button->isEnabled());
  Press(menu, "btnEditPriceList");
  EXPECT_EQ(edt1->text(), "0");
  EXPECT_EQ(prices->topLevelItem(0)->text(1), "0");

  struct Row {
    int key;
    const char* typed;
    const char* stored;
  };
  // Most texts are stored as typed, but "-1" is replaced by "0" while "-2" is kept. The
  // replacement belongs to this button: MenuPricesText itself turns "-1" into "-100".
  const Row rows[] = {{3, "1.5", "1.5"}, {4, "1.234", "1.234"}, {5, "-1", "0"}, {6, "0.29", "0.29"},
                      {7, "19.99", "19.99"}, {8, "8.2", "8.2"},  {9, "-2", "-2"}};
  for (const Row& r : rows) {
    DoubleClick(prices, r.key);
    // lbl3 shows the key of the picked row, and the button stores the edited price into that row.
    // Keys match row positions, which is why r.key also serves as the row index.
    EXPECT_EQ(lbl3->text(), QString::number(r.key));
    edt1->setText(QString::fromLatin1(r.typed));
    Press(menu, "btnEditPriceList");
    EXPECT_EQ(prices->topLevelItem(r.key)->text(1), r.stored) << r.typed;
    EXPECT_EQ(edt1->text(), r.stored);
  }
  // A double-click shows the row's price.
  DoubleClick(prices, 3);
  EXPECT_EQ(edt1->text(), "1.5");
  // Set directly in the list, past the edit button's check, so the conversion at write time has to
  // deal with it.
  prices->topLevelItem(2)->setText(1, "abc");  // as read from a device
  Press(menu, "btnSetPriceList");
  // Ten prices go out in row order. Row 2 ("abc") gives 0, row 4 ("1.234") gives 123.4, row 5
  // (stored as "0") gives 0 and row 9 ("-2") gives -200.
  EXPECT_EQ(server->CallTexts(),
            QStringList{"IMealControl.SetPriceOfmenu(3, \"0,0,0,150,123.4,0,29,1999,820,-200\")"});
  EXPECT_EQ(Messages(), QStringList{"MessageBox: : 设置成功"});
  ui->ClearRecords();
  server->ScriptCode("IMealControl.SetPriceOfmenu", 2);
  editors->btnSetPriceListClick();
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(ConsumeListEditorsTest, AidRowsAreWrittenCommaSeparatedAndNeverReported) {
  ui->Answer(Fill([](QDialog& d) {
    // The dialog's field numbers don't follow the columns: edt5 fills column 0, and edt1 to edt4
    // fill columns 1 to 4.
    Type(d, "edt5", "8");
    Type(d, "edt1", "F");
    Type(d, "edt2", "1");
    Type(d, "edt3", "A000");
    Type(d, "edt4", "Card");
  }));
  Press(menu, "btAddAIDData");
  ASSERT_EQ(aids->topLevelItemCount(), 1);
  EXPECT_EQ(Texts(aids->topLevelItem(0), 5), (QStringList{"8", "F", "1", "A000", "Card"}));
  Press(menu, "btsetAIDData");
  EXPECT_EQ(server->CallTexts(), QStringList{"IMealControl.SetClockAIDData(3, \"0,8,F,1,A000,Card\r\n\")"});
  // The first write succeeded and this one fails; the message check covers both, since no records
  // are cleared in between.
  server->ScriptCode("IMealControl.SetClockAIDData", 1);
  Press(menu, "btsetAIDData");
  EXPECT_TRUE(Messages().isEmpty()) << "neither outcome is reported";
}

// What the buttons write, the page reads show again (the fake keeps what a setter sent).
TEST_F(ConsumeListEditorsTest, WhatTheListsWriteThePageReadsShowAgain) {
  AddMeal("0730", "0900", 1, "5", "0");
  AddMeal("1130", "1300", 4, "12.5", "2");
  Press(consume, "btnmealtimeWrt");
  ui->Answer(Fill([](QDialog& d) {
    Type(d, "edt1", "4");
    Type(d, "edt2", "AB12");
  }));
  Press(consume, "btIDadd");
  Press(consume, "IDwrite");
  DoubleClick(prices, 3);
  edt1->setText("1.5");
  Press(menu, "btnEditPriceList");
  Press(menu, "btnSetPriceList");
  // The rows are copied before the lists are emptied, so the comparison below shows what the page
  // reads restored and not what was left over.
  const QList<QStringList> written_meals = RowTexts(*meals), written_ids = RowTexts(*ids),
                           written_prices = RowTexts(*prices);
  meals->clear();
  ids->clear();
  prices->topLevelItem(3)->setText(1, "0");

  QString text;
  EXPECT_EQ(setup->ReadPageByName("tsConsumeSetup", text), 0) << text.toStdString();
  EXPECT_EQ(setup->ReadPageByName("tsMenuAIDSetup", text), 0) << text.toStdString();
  // The read adds the fields as the device gives them, after the caption: no mode name.
  QList<QStringList> sent_meals;
  // Each row is a copy, because it is changed to the form a read gives. For example 0730, 0900, 1,
  // 定值, 5, 0 becomes 0730, 0900, 1, 5, 0 and an empty sixth cell: amount and count sit one column
  // further left than in an added row.
  for (QStringList row : written_meals) {
    row.removeAt(3);
    sent_meals << row + QStringList{""};
  }
  EXPECT_EQ(RowTexts(*meals), sent_meals);
  EXPECT_EQ(RowTexts(*ids), written_ids);
  EXPECT_EQ(RowTexts(*prices), written_prices);
  // Checks the value itself as well, because two equal lists could both lack the price.
  EXPECT_EQ(prices->topLevelItem(3)->text(1), "1.5");
}

// The page writes run the list writes: the enterprise ids between the card-read mode and the
// period flags while cbsetID is checked, the prices always and the AID rows while cbAIDdataset is.
TEST_F(ConsumeListEditorsTest, ThePageWritesSendTheListsThroughTheirButtons) {
  QString text;
  ASSERT_EQ(setup->ReadPageByName("tsConsumeSetup", text), 0);
  ASSERT_EQ(setup->ReadPageByName("tsMenuAIDSetup", text), 0);
  // The rows are added after the page reads, so they are what the page writes find in the lists.
  new QTreeWidgetItem(ids, {"4", "AB12"});
  new QTreeWidgetItem(aids, {"8", "F", "1", "A000", "Card"});
  prices->topLevelItem(1)->setText(1, "2.5");
  Widget<QCheckBox>(consume, "cbsetID")->setChecked(true);
  Widget<QCheckBox>(menu, "cbAIDdataset")->setChecked(true);
  // Drops the calls made by the two reads, so that the positions checked below count from the
  // first call of the page write.
  server->ClearCalls();
  ui->ClearRecords();
  EXPECT_EQ(setup->WritePageByName("tsConsumeSetup", text), 0);
  const QStringList consume_calls = server->CallTexts();
  // Fatal on purpose: the checks below index up to call 7, which needs all eight calls to be
  // there.
  ASSERT_EQ(consume_calls.size(), 8) << consume_calls.join("\n").toStdString();
  EXPECT_EQ(consume_calls[6], "IMealControl.SetEnterpriseClockId(3, \"4,AB12\r\n\")");
  EXPECT_TRUE(consume_calls[5].startsWith("IMealControl.SetOnlineCardMode("));
  EXPECT_TRUE(consume_calls[7].startsWith("IMealControl.SetConsumeTimeParam("));
  EXPECT_TRUE(server->CallTexts("IMealControl.SetConsumeTimeSpan").isEmpty()) << "periods go only by their button";
  server->ClearCalls();
  EXPECT_EQ(setup->WritePageByName("tsMenuAIDSetup", text), 0);
  EXPECT_EQ(server->CallTexts(), (QStringList{"IMealControl.SetPriceOfmenu(3, \"0,250,0,0,0,0,0,0,0,0\")",
                                              "IMealControl.SetClockAIDData(3, \"0,8,F,1,A000,Card\r\n\")"}));
  // Three list writes succeeded but two messages appear, one for the ids and one for the prices;
  // the AID write stays silent.
  EXPECT_EQ(Messages(), (QStringList{"MessageBox: : 设置成功", "MessageBox: : 设置成功"}));
}

TEST_F(ConsumeListEditorsTest, TheDiversificationFactorIsSetOnlyWhenTheDeviceNeedsOne) {
  // Button4 sits on the card format sheet of the control itself.
  QWidget* card_format = setup->pages()->Sheet("tsConsumeCardFormat");
  ASSERT_NE(card_format, nullptr);
  auto* button4 = Widget<QPushButton>(card_format, "Button4");
  ASSERT_NE(button4, nullptr);
  EXPECT_EQ(button4->text(), "设置CPU卡分散因子");
  // The picture is taken only if the environment variable names a folder; the rest of the test
  // doesn't depend on it.
  const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    setup->resize(1000, 680);
    setup->show();
    ASSERT_TRUE(setup->pages()->ShowSheet("tsConsumeCardFormat"));
    EXPECT_TRUE(setup->grab().toImage().save(folder + "/tsConsumeCardFormat_Button4.png"));
  }
  struct Case {
    const char* name;
    int32_t read_code;
    const char* factor;
    int32_t set_code;
    QStringList sets;
    QStringList messages;
  };
  // The read decides what follows. A failing read or an empty factor ends in a message with no set
  // call; otherwise the factor and the second text are passed on together. A failed set shows no
  // message, unlike a failed read.
  const Case cases[] = {
      {"read fails", 1, "F1", 0, {}, {"MessageBox: : 读取失败！"}},
      {"no factor", 0, "", 0, {}, {"MessageBox: : 不需要设置分散因子！"}},
      {"set", 0, "F1", 0, {"IMealControl.SetCPUCardKeySeed(3, \"F1\", \"S2\")"}, {"MessageBox: : 设置成功！"}},
      {"set fails", 0, "F1", 5, {"IMealControl.SetCPUCardKeySeed(3, \"F1\", \"S2\")"}, {}},
  };
  for (const Case& c : cases) {
    server->ClearCalls();
    ui->ClearRecords();
    ScriptRule read;
    read.method = "IMealControl.ReadCPUCardSetting";
    read.code = c.read_code;
    // The two read outputs come back as the second and third arguments of the set call.
    read.outs = {{"out_text4", c.factor}, {"out_text5", "S2"}};
    server->Script(read);
    server->ScriptCode("IMealControl.SetCPUCardKeySeed", c.set_code);
    button4->click();
    EXPECT_EQ(server->CallTexts("IMealControl.ReadCPUCardSetting").size(), 1) << c.name;
    EXPECT_EQ(server->CallTexts("IMealControl.SetCPUCardKeySeed"), c.sets) << c.name;
    EXPECT_EQ(Messages(), c.messages) << c.name;
  }
}

TEST_F(ConsumeListEditorsTest, TheThreeButtonsOpenTheConsumptionDialogs) {
  struct Case {
    const char* button;
    const char* dialog;
  };
  for (const Case& c : {Case{"btn5", "frmDlgAdvanceRule"}, Case{"btn8", "frmDlgDinnerParams"}, Case{"Button2", "frmcardmanager"}}) {
    QString shown;
    // The dialog's name is copied out while the dialog is open. `shown` starts empty for each
    // button, so a button that opens nothing fails the comparison.
    ui->Answer(UiAnswer::Dialog([&](QDialog& d) {
      shown = d.objectName();
      // Closing with Rejected keeps the test to the opening of the dialog, with nothing accepted
      // in it.
      return int(QDialog::Rejected);
    }));
    Press(consume, c.button);
    EXPECT_EQ(shown, c.dialog) << c.button;
  }
}

}  // namespace
}  // namespace qv::controls
