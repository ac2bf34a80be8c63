// The record-format, list-format and interface-module sheets of the setup control, run through
// the page members on the fake device server (whose reads give back what the writes stored).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

#include "controls/forms.h"
#include "setup/fdevsetup.h"
#include "setup/page_formats.h"
#include "setup/page_interface.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;

// Exercises the format and interface sheets by calling the control's page members: a read turns
// device bytes into checked boxes, lengths and options, and a write turns them back into set calls
// only where something changed. The tests script what the fake device returns, read the page,
// alter widgets, write, and compare the set calls as text. Values that were written are stored by
// the fake and come back on later reads, ahead of the scripted ones. Clearing the call list before
// a write keeps earlier calls out of the comparison.
constexpr int kFormatsPage = 4;
constexpr int kInterfacePage = 6;

// Holds the control under test and the helpers that script the device, find widgets by name and
// turn boxes and calls into text, one name or call a line, so a mismatch prints readably.
class FormatPages : public test::ControlFixture {
 protected:
  void SetUp() override {
    setup = MakeControl<TFDevSetup>(QStringLiteral("FDevSetup"));
    ASSERT_NE(setup, nullptr);
    // The device number set here is the first argument of the set calls expected below.
    ASSERT_TRUE(Set("Dev_id", 1));
    ScriptRule open;
    open.method = "IDevControl.OpenDevice";
    open.outs = {{"out_version", 4.12}};
    server->Script(open);
  }
  // The rule has no matcher, so it answers the method whatever its arguments. Scripting the same
  // method again gives the next read the new values, which the tests use to change formats midway.
  void ScriptOuts(const QString& method, QVariantMap outs) {
    ScriptRule rule;
    rule.method = method;
    rule.outs = std::move(outs);
    server->Script(rule);
  }
  // The order is record save format, record return format, list save format. A formats page read
  // needs all three.
  void ScriptFormats(const QString& save, const QString& ret, const QString& list) {
    ScriptOuts("IDataControl.ReadRecordSaveFormat", {{"out_format", save}});
    ScriptOuts("IDataControl.ReadRecordReturnFormat", {{"out_format", ret}});
    ScriptOuts("IListControl.ReadListCardSaveFormat", {{"out_format", list}});
  }
  QCheckBox* Box(const char* name) const {
    // The cast gives null both for an unknown name and for a widget of another class, so either
    // one fails the expectation.
    auto* box = qobject_cast<QCheckBox*>(FindWidget(setup->pages(), QString::fromLatin1(name)));
    EXPECT_NE(box, nullptr) << name;
    return box;
  }
  QComboBox* Combo(const char* name) const {
    auto* combo = qobject_cast<QComboBox*>(FindWidget(setup->pages(), QString::fromLatin1(name)));
    EXPECT_NE(combo, nullptr) << name;
    return combo;
  }
  template <class W>
  W* Widget(const QString& name) const {
    auto* w = qobject_cast<W*>(FindWidget(setup->pages(), name));
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  // The names of the checked boxes of the sheet.
  std::string CheckedBoxes(const char* sheet) const {
    QStringList names;
    for (QCheckBox* box : setup->pages()->Sheet(QString::fromLatin1(sheet))->findChildren<QCheckBox*>())
      if (box->isChecked()) names << box->objectName();
    // Sorting makes the result independent of the order of the widgets in the sheet; expected
    // lists must therefore be alphabetical, capitals first.
    names.sort();
    return Lines(names);
  }
  void UncheckAll() {
    for (const char* sheet : {"tsClockRecordFmt", "tsClockListCardFmt"})
      for (QCheckBox* box : setup->pages()->Sheet(QString::fromLatin1(sheet))->findChildren<QCheckBox*>())
        box->setChecked(false);
  }
  // The outcome is in the returned call: Result() is 0 or -1, and ErrMsg() collects the texts of
  // the parts that failed.
  test::MemberCall Page(bool write, int page) { return Call(write ? "WritePageSetup" : "ReadPageSetup", {page, "", 0}); }
  // The set calls, one a line.
  std::string Sets() const {
    QStringList sets;
    // Reads made during a write are left out. The remaining calls keep the order in which they
    // were made.
    for (const QString& call : server->CallTexts())
      if (call.contains(".Set")) sets << call;
    return sets.join('\n').toStdString();
  }

  static std::string Lines(const QStringList& lines) { return lines.join('\n').toStdString(); }

  TFDevSetup* setup = nullptr;
};

TEST(FormatText, BytesAndTextBothWays) {
  // The length is passed explicitly because a byte array made from a plain C string would end
  // before the zero byte.
  EXPECT_EQ(FormatText(QByteArray("\x06\x03\x82\x00", 4)), "06 03 82 00 ");
  EXPECT_EQ(FormatText(QByteArray("\x10\xff", 2)), "10 ff ");
  // An empty optional means the text is refused, which differs from an empty byte array, the valid
  // result for empty text.
  struct Row {
    QString text;
    std::optional<QByteArray> bytes;
  };
  // Capital and small hex digits both work, and a single digit at the end counts as a byte: "f" is
  // 0x0f. A group of three digits, a leading blank or blanks alone are refused. The length limit
  // is inclusive: kMaxFormatBytes bytes pass, one more does not.
  const std::vector<Row> rows = {
      {"06 03 82 00 ", QByteArray("\x06\x03\x82\x00", 4)},
      {"06 03 82 00", QByteArray("\x06\x03\x82\x00", 4)},  // the last blank padded on
      {"0A 0b f", QByteArray("\x0a\x0b\x0f", 3)},
      {"", QByteArray()},
      {QString("00 ").repeated(kMaxFormatBytes), QByteArray(kMaxFormatBytes, '\0')},
      {QString("00 ").repeated(kMaxFormatBytes + 1), std::nullopt},
      {"06 zz 00 ", std::nullopt},
      {"123", std::nullopt},
      {" 6 ", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.left(40).toStdString());
    EXPECT_EQ(FormatBytes(row.text), row.bytes);
  }
}

// A save format of time and a two-byte card number checks those boxes; written back unchanged,
// no format is set.
TEST_F(FormatPages, AFormatReadAndWrittenBackUnchangedSetsNothing) {
  // 03 is the time and 82 a card number of two bytes, 0x80 plus the length. In the return format
  // 02 is the year with four digits and 04 the second. The list format's 83 is a three-byte card
  // number and 11 its control box.
  ScriptFormats("06 03 82 00 ", "82 03 02 04 00 ", "10 83 11 00 ");
  const test::MemberCall read = Page(false, kFormatsPage);
  EXPECT_EQ(read.Result(), 0);
  EXPECT_EQ(read.ErrMsg(), "");
  EXPECT_EQ(CheckedBoxes("tsClockRecordFmt"),
            Lines({"cbReturnCardNo", "cbReturnSecond", "cbReturnTime", "cbReturnYear", "cbSaveCardNO", "cbSaveTime"}));
  EXPECT_EQ(Combo("CBcardlen")->currentText(), "2");
  EXPECT_EQ(Combo("CByearlen")->currentText(), "4");
  EXPECT_EQ(CheckedBoxes("tsClockListCardFmt"), Lines({"CBcontrl", "cbLCCardNO"}));
  EXPECT_EQ(Combo("CBcardnolen")->currentText(), "3");
  server->ClearCalls();
  const test::MemberCall write = Page(true, kFormatsPage);
  EXPECT_EQ(write.Result(), 0);
  EXPECT_EQ(Sets(), "");
}

// Unchecking every box gives the shortest formats; what is written reads back the same.
TEST_F(FormatPages, FormatsAreBuiltInTheirOrderAndReadBack) {
  ScriptFormats("06 03 82 00 ", "82 00 ", "10 84 00 ");
  ASSERT_EQ(Page(false, kFormatsPage).Result(), 0);
  // With no fields left, the save format is its leading 06 and the closing 00, the list format 10
  // and 00, and the return format the closing 00 alone.
  UncheckAll();
  server->ClearCalls();
  EXPECT_EQ(Page(true, kFormatsPage).Result(), 0);
  EXPECT_EQ(Sets(), Lines({"IDataControl.SetRecordSaveFormat(1, \"06 00 \")",
                                 "IDataControl.SetRecordReturnFormat(1, \"00 \")",
                                 "IListControl.SetListCardSaveFormat(1, \"10 00 \")"}));

  // Every field, in the pages' orders; the list's custom field 4 with its own length.
  for (const char* box : {"cbSaveCardNO", "CB_empno", "CB_name", "cbSaveCustom1", "cbSaveCustom2", "cbSaveCustom3",
                          "cbSaveCustom4", "cbSaveTime", "cbSaveDeviceID", "cbSaveFlight", "cbSaveInput1", "cbSaveInput2",
                          "cbSaveInput3", "cbSaveReader", "cbSaveService", "cbSaveRecordIndex"})
    Box(box)->setChecked(true);
  // The store boxes were checked first, so each coupled return box finds its store box already
  // checked.
  for (const char* box : {"cbReturnCardNo", "cbReturnEmpID", "cbReturnEmpName", "cbReturnCustoms1", "cbReturnCustoms2",
                          "cbReturnCustoms3", "cbReturnCustoms4", "cbReturnTime", "cbReturnDeviceID", "cbReturnYear",
                          "cbReturnFiglt", "cbReturnSecond", "cbReturnCardResult", "cbReturnInput1", "cbReturnInput2",
                          "cbReturnInput3", "cbReturnReader", "cbReturnService", "cbReturnRecordIndex", "cbLCCardNO",
                          "cbLCEmpNO", "cbLCEmpName", "cbListCardCustoms1", "cbListCardCustoms2", "cbListCardCustoms3",
                          "cbListCardCustoms4", "CBcontrl"})
    Box(box)->setChecked(true);
  // Apart from card numbers, a length code is the field's base plus the length minus one: employee
  // number 16 gives 0x90 + 15 = 9f, name 1 gives a0 and custom field 1 with 2 gives b1. The
  // lengths differ between fields so that swapped combos would show.
  const std::pair<const char*, const char*> lengths[] = {
      {"CBcardlen", "5"}, {"CBempnolen", "16"}, {"CBnamelen", "1"}, {"cbCustom1len", "2"}, {"cbCustom2len", "3"},
      {"cbCustom3len", "4"}, {"cbCustom4len", "3"}, {"CBcardnolen", "2"}, {"CB_cardemplen", "10"},
      {"CBcardnamelen", "16"}, {"cbListCardCustoms1Len", "1"}, {"cbListCardCustoms2Len", "5"},
      {"cbListCardCustoms3Len", "6"}, {"cbListCardCustoms4Len", "12"}};
  for (auto [combo, text] : lengths) Combo(combo)->setCurrentText(text);
  Combo("CByearlen")->setCurrentIndex(-1);  // no year length chosen: the first item
  server->ClearCalls();
  EXPECT_EQ(Page(true, kFormatsPage).Result(), 0);
  // The field order differs by format: the save format starts with time, device and flight (03 05
  // 07) before the card number 85, while the return format starts with the card number and the
  // other length-coded fields. The year goes out as 01 because no length was chosen.
  EXPECT_EQ(Sets(), Lines({"IDataControl.SetRecordSaveFormat(1, \"06 03 05 07 85 9f 30 31 32 a0 b1 c2 d3 e2 42 36 17 00 \")",
                         "IDataControl.SetRecordReturnFormat(1, \"85 9f a0 b1 c2 d3 e2 03 05 01 07 04 06 30 31 32 42 36 17 00 \")",
                         "IListControl.SetListCardSaveFormat(1, \"10 82 99 af b0 c4 d5 eb 11 00 \")"}));

  // Read back through the fake: the same boxes and lengths.
  const std::string record = CheckedBoxes("tsClockRecordFmt");
  const std::string list = CheckedBoxes("tsClockListCardFmt");
  UncheckAll();
  // Boxes and lengths are moved away from the written state, so the matches below can only come
  // from the read.
  for (auto [combo, text] : lengths) Combo(combo)->setCurrentIndex(0);
  ASSERT_EQ(Page(false, kFormatsPage).Result(), 0);
  EXPECT_EQ(CheckedBoxes("tsClockRecordFmt"), record);
  EXPECT_EQ(CheckedBoxes("tsClockListCardFmt"), list);
  for (auto [combo, text] : lengths) EXPECT_EQ(Combo(combo)->currentText(), text) << combo;
  // Code 01 reads back as a two-digit year, the combo's first item.
  EXPECT_EQ(Combo("CByearlen")->currentText(), "2");
  server->ClearCalls();
  EXPECT_EQ(Page(true, kFormatsPage).Result(), 0);
  EXPECT_EQ(Sets(), "");
}

// Custom field 4 of a record format is 224-239 or, with lengths 1-16, 240-255; codes the page does
// not know check nothing. Written back, the field goes out in its first range.
TEST_F(FormatPages, RecordFormatCodesOfCustomField4AndUnknownCodes) {
  // e0 is 224, the start of the first range, so the length is 1. The codes 81, 86 and 01 after it
  // are unknown to a save format: they check no box and do not fail the read.
  ScriptFormats("06 e0 81 86 01 00 ", "00 ", "10 00 ");
  ASSERT_EQ(Page(false, kFormatsPage).Result(), 0);
  EXPECT_EQ(CheckedBoxes("tsClockRecordFmt"), "cbSaveCustom4");
  EXPECT_EQ(Combo("cbCustom4len")->currentText(), "1");
  // ef is 239, the end of the first range: 239 - 223 = 16.
  ScriptFormats("06 ef 00 ", "00 ", "10 00 ");
  ASSERT_EQ(Page(false, kFormatsPage).Result(), 0);
  EXPECT_EQ(Combo("cbCustom4len")->currentText(), "16");

  // f3 lies in the second range and is accepted in the return format as well.
  ScriptFormats("06 f3 00 ", "03 f3 00 ", "10 00 ");
  ASSERT_EQ(Page(false, kFormatsPage).Result(), 0);
  EXPECT_EQ(CheckedBoxes("tsClockRecordFmt"), Lines({"cbReturnCustoms4", "cbReturnTime", "cbSaveCustom4"}));
  EXPECT_EQ(Combo("cbCustom4len")->currentText(), "4") << "243 - 239";
  ScriptFormats("06 ff 00 ", "00 ", "10 00 ");
  ASSERT_EQ(Page(false, kFormatsPage).Result(), 0);
  EXPECT_EQ(Combo("cbCustom4len")->currentText(), "16") << "255 - 239";
  // Item 3 is length 4, so the field is written as 224 + 3 = 227, or e3, although it was read as
  // ff from the second range.
  Combo("cbCustom4len")->setCurrentIndex(3);
  server->ClearCalls();
  ASSERT_EQ(Page(true, kFormatsPage).Result(), 0);
  EXPECT_EQ(server->CallTexts("IDataControl.SetRecordSaveFormat"),
            QStringList{"IDataControl.SetRecordSaveFormat(1, \"06 e3 00 \")"});
}

// A changed format is refused while the device holds records or list entries; a format text
// the pages cannot take fails the read.
TEST_F(FormatPages, ChangedFormatsAreRefusedWhileTheDeviceHoldsData) {
  ScriptFormats("06 03 00 ", "00 ", "10 00 ");
  ASSERT_EQ(Page(false, kFormatsPage).Result(), 0);
  ScriptOuts("IDataControl.ReadRecordCount", {{"out_count", 9}, {"out_uncollected", 5}});
  // One non-empty list is enough to refuse: there are no white entries, only two black ones.
  ScriptOuts("IListControl.ReadListCardCount", {{"out_white", 0}, {"out_black", 2}});
  // One field is added to the record save format and one to the list format; the return format
  // stays as read and plays no part in the refusal.
  Box("cbSaveDeviceID")->setChecked(true);
  Box("cbLCEmpNO")->setChecked(true);
  server->ClearCalls();
  const test::MemberCall write = Page(true, kFormatsPage);
  EXPECT_EQ(write.Result(), -1);
  // Each refused write adds its own text with a comma, so the first refusal does not stop the
  // second format from being tried.
  EXPECT_EQ(write.ErrMsg(), "记录存储格式写入失败,记录存储格式写入失败,");
  EXPECT_EQ(Sets(), "");
  EXPECT_EQ(ui->RecordTexts().filter("MessageBox"),
            QStringList({"MessageBox: ERROR: 请清空记录后,再进行记录存储格式设置!",
                         "MessageBox: ERROR: 请清空名单后,再进行名单存储格式设置!"}));

  // The counts failing refuse too, without a message.
  ui->ClearRecords();
  // With the counts unreadable the page cannot tell that the device is empty, so it refuses the
  // change as it would with data present.
  server->ScriptCode("IDataControl.ReadRecordCount", 3);
  server->ScriptCode("IListControl.ReadListCardCount", 3);
  EXPECT_EQ(Page(true, kFormatsPage).Result(), -1);
  EXPECT_EQ(Sets(), "");
  EXPECT_TRUE(ui->RecordTexts().filter("MessageBox").isEmpty());

  ScriptFormats(QString("06 ").repeated(kMaxFormatBytes + 1), "00 ", "10 00 ");
  const test::MemberCall read = Page(false, kFormatsPage);
  EXPECT_EQ(read.Result(), -1);
  // Only the save format is too long, and only its text is reported; the other two formats are
  // within the limit.
  EXPECT_EQ(read.ErrMsg(), "记录存储格式读取失败,");
}

// A return box stays checked only while the box of its stored field is checked.
TEST_F(FormatPages, AReturnBoxNeedsItsStoreBox) {
  for (const ReturnCoupling& pair : kReturnCouplings) {
    SCOPED_TRACE(pair.return_box);
    QCheckBox* ret = Box(pair.return_box);
    // Clicking an unchecked box would normally check it. With the store box off, the return box
    // must be unchecked again once the click has been handled.
    Box(pair.store_box)->setChecked(false);
    ret->click();
    EXPECT_FALSE(ret->isChecked());
    Box(pair.store_box)->setChecked(true);
    ret->click();
    EXPECT_TRUE(ret->isChecked());
    // The third click also leaves the box unchecked, as the next pair needs if it begins with the
    // same box.
    ret->click();
    EXPECT_FALSE(ret->isChecked());
  }
  // Fields without a coupling are free.
  Box("cbReturnTime")->click();
  EXPECT_TRUE(Box("cbReturnTime")->isChecked());
}

// Each function enables its option groups and clears the radio buttons of the input.
TEST_F(FormatPages, TheFunctionComboEnablesItsOptionGroups) {
  // The names differ in letter case, so they are listed rather than built from the input number.
  const char* combos[] = {"cbIN1Fun", "cbIN2fun", "cbIN3Fun"};
  struct Row {
    int32_t function;
    QStringList enabled;  // group kinds
  };
  // The last three functions share the same two groups. The number is the item's data, not its
  // position in the combo.
  const std::vector<Row> rows = {{16, {"Serial"}},         {0, {"Reader"}},         {128, {"State"}},
                                 {144, {"Alarm", "Door"}}, {160, {"Alarm", "Door"}}, {176, {"Alarm", "Door"}}};
  for (int n = 1; n <= 3; ++n) {
    QComboBox* combo = Combo(combos[n - 1]);
    for (const Row& row : rows) {
      SCOPED_TRACE(QString("IN%1 %2").arg(n).arg(row.function).toStdString());
      // A checked option of the groups goes with the change.
      auto* serial = Widget<QRadioButton>(QString("rbIN%1EnableSend").arg(n));
      // Checked again before each function, so every change has something to clear.
      serial->setChecked(true);
      combo->setCurrentIndex(combo->findData(row.function));
      EXPECT_FALSE(serial->isChecked());
      QStringList enabled;
      // Five characters make up the "gbINn" prefix, so gbIN1Alarm is listed as "Alarm". The names
      // are not sorted, and the expected order is that of the sheet's child widgets.
      for (QGroupBox* box : setup->pages()->Sheet("tsInterfaceParam")->findChildren<QGroupBox*>())
        if (box->objectName().startsWith(QString("gbIN%1").arg(n)) && box->isEnabled())
          enabled << box->objectName().mid(5);
      QStringList expected = row.enabled;
      if (n == 3 && row.function == 0) expected.clear();  // the CMOS output has no options
      EXPECT_EQ(enabled, expected);
    }
  }
}

// Interface words: the function from bits 4-7, the options from the low bits; unchanged words
// set nothing; the words written read back the same.
TEST_F(FormatPages, InterfaceWordsReadAndWriteThroughTheOptions) {
  // 0xB9 splits into function 0xB0, which is 176, and option bits 9 for check-low and open-door.
  // 0x12 is function 16 with option 2, and 0x83 is function 128 with option 3.
  ScriptOuts("IDevControl.ReadInterfaceParam", {{"out_in1", 0xB9}, {"out_in2", 0x12}, {"out_in3", 0x83}});
  const test::MemberCall read = Page(false, kInterfacePage);
  EXPECT_EQ(read.Result(), 0);
  EXPECT_EQ(Combo("cbIN1Fun")->currentData().toInt(), 176);
  EXPECT_TRUE(Widget<QRadioButton>("rbIN1CheckLow")->isChecked());
  EXPECT_TRUE(Widget<QRadioButton>("rbIN1OpenDoor")->isChecked());
  EXPECT_TRUE(Widget<QRadioButton>("rbIN2EnableSend")->isChecked());
  EXPECT_TRUE(Widget<QRadioButton>("rbIN3_State_HighToLow")->isChecked());
  server->ClearCalls();
  EXPECT_EQ(Page(true, kInterfacePage).Result(), 0);
  EXPECT_EQ(Sets(), "");

  // Close-door clears bit 3, so 185 becomes 177 with check-low kept. Receive-send makes the
  // options of the second word 3, so 18 becomes 19. Function 0 has no options, so the third word
  // is 0.
  Widget<QRadioButton>("rbIN1CloseDoor")->setChecked(true);
  Widget<QRadioButton>("rbIN2ReceiveSend")->setChecked(true);
  Combo("cbIN3Fun")->setCurrentIndex(Combo("cbIN3Fun")->findData(0));
  EXPECT_EQ(Page(true, kInterfacePage).Result(), 0);
  // One call carries all three words, so a change to any input sends the others along.
  EXPECT_EQ(Sets(), Lines({"IDevControl.SetInterfaceParam(1, 177, 19, 0)"}));

  server->ClearCalls();
  ASSERT_EQ(Page(false, kInterfacePage).Result(), 0);
  EXPECT_TRUE(Widget<QRadioButton>("rbIN1CloseDoor")->isChecked());
  EXPECT_TRUE(Widget<QRadioButton>("rbIN2ReceiveSend")->isChecked());
  EXPECT_EQ(Page(true, kInterfacePage).Result(), 0);
  EXPECT_EQ(Sets(), "");

  // A function the combo does not list is kept as read.
  ScriptOuts("IDevControl.ReadInterfaceParam", {{"out_in1", 0x31}, {"out_in2", 0x12}, {"out_in3", 0}});
  // The write above stored its words in the fake, and reads would return those instead of the
  // newly scripted ones.
  server->ClearStoredValues();
  ASSERT_EQ(Page(false, kInterfacePage).Result(), 0);
  EXPECT_EQ(Combo("cbIN1Fun")->currentIndex(), -1);
  // Changing the second input makes the page send all three words, which brings the first one into
  // view. Its function 0x30 goes out as 48 with the option bit of 0x31 gone, and the second
  // becomes 16 + 1 = 17.
  Widget<QRadioButton>("rbIN2EnableReceive")->setChecked(true);
  server->ClearCalls();
  EXPECT_EQ(Page(true, kInterfacePage).Result(), 0);
  EXPECT_EQ(Sets(), Lines({"IDevControl.SetInterfaceParam(1, 48, 17, 0)"}));
}

}  // namespace
}  // namespace qv::controls
