// The card-format dialog offscreen: files written and read back through scripted file dialogs,
// the device's own form of an AID code, the switch values, the table buttons and their rules,
// the XML page, and the editor page against a committed reference picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <deque>
#include <filesystem>
#include <string>

#include "card_format_dialog.h"
#include "platform/codepage.h"

namespace qv::carddialog {
namespace {

namespace fs = std::filesystem;
using Table = CardFormatDialog::Table;

// Answers file dialogs from a queue and keeps every message it was shown.
class ScriptedUi final : public CardFormatUi {
 public:
  // Names are handed out from the front, to open and save dialogs alike. A test must queue them in
  // the order the dialogs appear.
  std::deque<QString> file_names;
  // Not cleared between steps, so a test compares the total since it began.
  QStringList messages;
  QStringList suggested;

  void Message(QWidget*, const QString& text, const QString&) override { messages << text; }
  QString OpenFileName(QWidget*, const QString&, const QString&) override { return Next(); }
  QString SaveFileName(QWidget*, const QString&, const QString& name, const QString&) override {
    suggested << name;
    return Next();
  }

 private:
  QString Next() {
    // An empty name stands for a dialog the user cancelled.
    if (file_names.empty()) return {};
    QString name = file_names.front();
    file_names.pop_front();
    return name;
  }
};

class CardFormatDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::path(::testing::TempDir()) / ("qv_card_dialog_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  QString File(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
  // Returns void because ASSERT_NE needs that. A missing button fails the test but leaves only
  // this helper, so the calling test runs on.
  static void Click(CardFormatDialog& d, const char* name) {
    auto* button = d.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }
  static QCheckBox& Box(CardFormatDialog& d, const char* name) { return *d.findChild<QCheckBox*>(name); }
  // Sets the fields in the given order and stops at the first one the model refuses.
  static void Fill(DatasetModel& m, int row, const std::vector<std::pair<QString, QVariant>>& values) {
    for (const auto& [field, value] : values) ASSERT_TRUE(m.Set(row, field, value)) << field.toStdString();
  }
  // Every row of a table as text, for comparing whole tables.
  static QStringList Rows(const DatasetModel& m) {
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r) {
      QStringList fields;
      // The edit role gives the stored value and not the text shown to the user, which for a card
      // type is a name.
      for (int c = 0; c < m.columnCount(); ++c) fields << m.index(r, c).data(Qt::EditRole).toString();
      rows << fields.join('|');
    }
    return rows;
  }

  ScriptedUi ui_;
  fs::path dir_;
};

// Fills a dialog, exports it and imports the file into a second dialog, so that nothing can be
// carried over except through the file.
TEST_F(CardFormatDialogTest, ExportThenImportGivesBackTheSameRows) {
  CardFormatDialog out(ui_);
  out.findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("客户甲"));
  // A checked box marks its group as not set and keeps it out of the file, so these four must be
  // cleared for the groups to be written.
  for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox4", "CheckBox5"}) Box(out, box).setChecked(false);
  Box(out, "M1Bit1").click();
  Box(out, "CPUBit2").click();

  Click(out, "AIDAdd");
  Fill(out.model(Table::kAID), 0,
       {{"AIDSelect", 1}, {"AIDType", 0}, {"CardType", 2}, {"ParamIndex", 3},
        {"AIDCode", "A000000003869807010000000000FF01"}, {"AIDString", QStringLiteral("门禁")}});
  // Two sets of three sections with different block numbers, so a section that ends up in the
  // wrong set shows in the comparison.
  for (int set = 0; set < 2; ++set) {
    Click(out, "M1CardAdd");
    out.model(Table::kM1Card).Set(set, "ApplicationType", 10 + set);
    for (int s = 0; s < 3; ++s) {
      Click(out, "SectionAdd");
      DatasetModel& sections = out.model(Table::kSection);
      // The table holds the sections of both sets, so the new one is the last row: rows 0 to 2 for
      // the first set and 3 to 5 for the second.
      const int row = sections.rowCount() - 1;
      Fill(sections, row,
           {{"BlockIndex", 4 * s + set}, {"PwdAorB", s % 2}, {"PwdType", 5}, {"PwdIndex", s},
            {"SectionType", 7}, {"DataBlock0", 4}, {"DataBlock1", s == 2 ? 2 : 1}});
      Click(out, "SectionSave");
    }
  }
  // The test never writes SectionCount; adding a section has to keep it up to date for the set it
  // belongs to.
  EXPECT_EQ(out.model(Table::kM1Card).Int(0, "SectionCount"), 3);
  EXPECT_EQ(out.model(Table::kM1Card).Int(1, "SectionCount"), 3);
  for (int p = 0; p < 3; ++p) {
    Click(out, "CardPwdAdd");
    // The three passwords differ in their first digit, beginning with 0A1B2C3D4E5F, and in their
    // length, 6 to 8, so swapped rows would be noticed.
    Fill(out.model(Table::kCardPwd), p, {{"Pwd", QStringLiteral("%1A1B2C3D4E5F").arg(p)}, {"PwdLen", 6 + p}});
  }

  ui_.file_names = {File("format")};
  Click(out, "ExportButton");
  // The save dialog is offered the customer name from Edit1 as the file name.
  EXPECT_EQ(ui_.suggested, QStringList{QStringLiteral("客户甲")});
  ASSERT_TRUE(fs::exists(dir_ / "format.dat")) << "the extension is added";
  EXPECT_TRUE(ui_.messages.isEmpty()) << ui_.messages.join('\n').toStdString();

  CardFormatDialog in(ui_);
  // The import gets the full name, including the extension that the export added to "format".
  ui_.file_names = {File("format.dat")};
  Click(in, "ImportButton");
  EXPECT_TRUE(ui_.messages.isEmpty()) << ui_.messages.join('\n').toStdString();
  EXPECT_EQ(in.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("客户甲"));
  // Bit 1 alone gives 2, and bit 2 alone gives 4 for the CPU switches below.
  EXPECT_EQ(in.M1SwitchValue(), 2);
  EXPECT_EQ(in.CPUSwitchValue(), 4);
  EXPECT_TRUE(Box(in, "M1Bit1").isChecked());
  for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5"})
    EXPECT_FALSE(Box(in, box).isChecked()) << box;
  for (Table t : {Table::kM1Card, Table::kSection, Table::kCardPwd})
    EXPECT_EQ(Rows(in.model(t)), Rows(out.model(t))) << out.model(t).name().toStdString();
  // Spelled out in full to fix the stored form: the code was entered in upper case and has to come
  // back in lower case.
  EXPECT_EQ(Rows(in.model(Table::kAID)),
            QStringList{QStringLiteral("0|1|0|2|3|a000000003869807010000000000ff01|门禁")});
  // The second set's sections are the ones shown when it is the current set.
  in.SelectM1Set(1);
  // Three of the six sections in the table belong to this set.
  EXPECT_EQ(in.ShownSections(), 3);
}

// The device writes the code as 16 bytes with a blank after each, 48 characters. The dialog has to
// reduce that to 32 digits both when reading XML and when a cell is set.
TEST_F(CardFormatDialogTest, ADeviceFormAidCodeImportsAndExportsAsThirtyTwoDigits) {
  CardFormatDialog d(ui_);
  const QString device_code = QStringLiteral("a0 00 00 00 03 86 98 07 01 00 00 00 00 00 ff 01 ");
  ASSERT_TRUE(d.ParseXml(QStringLiteral("<CardFormat><AIDParamGroup><AID><Index>0</Index><Select>1</Select>"
                                        "<AIDType>0</AIDType><CardType>1</CardType><ParamIndex>0</ParamIndex>"
                                        "<AIDCode>%1</AIDCode><AIDString>PAY</AIDString></AID>"
                                        "<AIDCount>1</AIDCount></AIDParamGroup></CardFormat>")
                             .arg(device_code)));
  // The imported file has an AID group with one entry, so its "not set" mark must go.
  EXPECT_FALSE(Box(d, "CheckBox1").isChecked());
  EXPECT_EQ(d.model(Table::kAID).Text(0, "AIDCode"), QStringLiteral("a000000003869807010000000000ff01"));
  EXPECT_TRUE(d.BuildXml().contains(QStringLiteral("<AIDCode>a000000003869807010000000000ff01</AIDCode>")));
  // Typed in the device's form, the blanks are dropped too.
  EXPECT_TRUE(d.model(Table::kAID).Set(0, "AIDCode", device_code.toUpper()));
  EXPECT_EQ(d.model(Table::kAID).Text(0, "AIDCode"), QStringLiteral("a000000003869807010000000000ff01"));
  // Text that is not hexadecimal is refused by the model, and Set reports that with false.
  EXPECT_FALSE(d.model(Table::kAID).Set(0, "AIDCode", QStringLiteral("zz")));
}

// Each check box stands for one bit, and the value is the sum of the bits that are on.
TEST_F(CardFormatDialogTest, SwitchValuesFollowTheCheckBoxes) {
  CardFormatDialog d(ui_);
  Box(d, "M1Bit0").click();   // 125KHz的ID卡
  Box(d, "CPUBit0").click();  // 13.56MHz的CPU卡、SIMPASS的CPU卡、及兼容的CPU类型卡
  EXPECT_EQ(d.M1SwitchValue(), 1);
  EXPECT_EQ(d.CPUSwitchValue(), 1);
  // CheckBox5 starts out checked, so the switch values exist in the dialog but are left out of the
  // XML until the box is cleared.
  EXPECT_FALSE(d.BuildXml().contains("HardwareParam")) << "the group is not set at start";
  Box(d, "CheckBox5").setChecked(false);
  EXPECT_TRUE(d.BuildXml().contains("<M1Param>1</M1Param>"));
  EXPECT_TRUE(d.BuildXml().contains("<CPUParam>1</CPUParam>"));
  Box(d, "M1Bit3").click();
  // Bit 0 is still on from before, so bit 3 makes it 1 + 8 = 9.
  EXPECT_EQ(d.M1SwitchValue(), 9);
}

// Covers the buttons when there is no current row to work on.
TEST_F(CardFormatDialogTest, DeleteOnAnEmptyTableDoesNothing) {
  CardFormatDialog d(ui_);
  // All four tables are still empty here, so no click may add, remove or crash on a row.
  for (const char* button : {"AIDDelete", "M1CardDelete", "SectionDelete", "CardPwdDelete"}) Click(d, button);
  for (Table t : {Table::kAID, Table::kM1Card, Table::kSection, Table::kCardPwd}) EXPECT_EQ(d.model(t).rowCount(), 0);
  // A set without sections: deleting a section leaves the set alone.
  Click(d, "M1CardAdd");
  Click(d, "SectionDelete");
  EXPECT_EQ(d.model(Table::kM1Card).rowCount(), 1);
  // Adding a section needs a set; without one nothing is added.
  Click(d, "M1CardDelete");
  // The only set was deleted just before, so the new section would have no owner.
  Click(d, "SectionAdd");
  EXPECT_EQ(d.model(Table::kSection).rowCount(), 0);
}

// A value typed into a cell stays in the editor widget until it is committed. Saving has to commit
// it first, or the last entry would be lost.
TEST_F(CardFormatDialogTest, SaveHandsAnOpenCellEditorsValueToTheTable) {
  CardFormatDialog d(ui_);
  d.show();
  Click(d, "AIDAdd");
  QTableView& view = d.view(Table::kAID);
  DatasetModel& aids = d.model(Table::kAID);
  struct Case {
    const char* field;
    // An empty string selects the combo box branch below, so a line edit case needs some text.
    QString typed;    // into a line edit; empty: pick the second entry of a combo box
    QString stored;
  } const cases[] = {
      {"AIDString", QStringLiteral("门禁"), QStringLiteral("门禁")},
      {"AIDSelect", QString(), "1"},
      {"CardType", QString(), "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    view.edit(aids.index(0, aids.Column(c.field)));
    // Gives the editor a chance to appear before its widget is looked for.
    QApplication::processEvents();
    QList<QWidget*> editors;
    // Closed editors from an earlier round can still be children of the viewport until they are
    // deleted, so hidden ones are skipped.
    for (QWidget* w : view.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!w->isHidden()) editors << w;
    // Exactly one open editor is expected; with none, front() below would have nothing to return.
    ASSERT_EQ(editors.size(), 1);
    if (auto* line = qobject_cast<QLineEdit*>(editors.front())) {
      line->setText(c.typed);
    } else {
      auto* box = qobject_cast<QComboBox*>(editors.front());
      ASSERT_NE(box, nullptr);
      // The second entry has index 1, which matches the stored "1" in the cases.
      box->setCurrentIndex(1);
    }
    // Calling click() does not move the focus, so the editor is still open at this point and the
    // save handler itself must fetch the value.
    Click(d, "AIDSave");
    QApplication::processEvents();
    EXPECT_EQ(aids.Text(0, c.field), c.stored);
  }
  // The table stores 1 but shows the card type's name, so the display role is checked apart from
  // the stored value.
  EXPECT_EQ(aids.index(0, aids.Column("CardType")).data().toString(), QStringLiteral("中国电信S50卡2.0格式"));
}

// Follows two sets through adding, selecting and deleting, to see that counts and shown sections
// stay with their own set.
TEST_F(CardFormatDialogTest, SetsKeepTheirOwnSectionsAndIndices) {
  CardFormatDialog d(ui_);
  DatasetModel& sets = d.model(Table::kM1Card);
  Click(d, "M1CardAdd");
  Click(d, "SectionAdd");
  Click(d, "SectionAdd");
  Click(d, "M1CardAdd");
  Click(d, "SectionAdd");
  // Sections go to the set that was added last: two before the second set exists, one after.
  EXPECT_EQ(sets.Int(0, "SectionCount"), 2);
  EXPECT_EQ(sets.Int(1, "SectionCount"), 1);
  // Makes the first set current again, so the deletions that follow act on it.
  d.SelectM1Set(0);
  EXPECT_EQ(d.ShownSections(), 2);
  Click(d, "SectionDelete");
  EXPECT_EQ(sets.Int(0, "SectionCount"), 1);
  // The first set goes with its section; a new set does not take the index still in use.
  Click(d, "M1CardDelete");
  // The first set had one section left and took it along. The row that remains belongs to the
  // second set.
  EXPECT_EQ(d.model(Table::kSection).rowCount(), 1);
  Click(d, "M1CardAdd");
  // The surviving set moves up to row 0 but keeps index 1, and the new set in row 1 takes the
  // freed index 0. Row and index are therefore not interchangeable.
  EXPECT_EQ(sets.Int(0, "M1ParamIndex"), 1);
  EXPECT_EQ(sets.Int(1, "M1ParamIndex"), 0);
  // The new set becomes the current one and has no sections of its own yet.
  EXPECT_EQ(d.ShownSections(), 0);
}

// Checks which "not set" mark a file leaves behind, with a small file for each case.
TEST_F(CardFormatDialogTest, GroupMarksOfImportedFiles) {
  struct Case {
    const char* name;
    const char* body;
    const char* box;
    // The expected state of the box after the import; true means the group counts as not set.
    bool not_set;
  } const cases[] = {
      {"one password", "<RFIDPwdGroup><RFIDPwd><PwdIndex>0</PwdIndex><Pwd>A1B2C3</Pwd><PwdLen>3</PwdLen></RFIDPwd>"
                       "<RFIDPwdCount>1</RFIDPwdCount></RFIDPwdGroup>", "CheckBox4", true},
      {"one M1 set", "<M1ParamGroup><M1Param><Index>2</Index><DataFormatType>1</DataFormatType>"
                     "<SectionCount>1</SectionCount><Section><BlockIndex>8</BlockIndex></Section></M1Param>"
                     "<M1ParamCount>1</M1ParamCount></M1ParamGroup>", "CheckBox2", false},
      {"one deleted M1 set", "<M1ParamGroup><M1Param><Index>2</Index><Delete>1</Delete></M1Param></M1ParamGroup>",
       "CheckBox2", true},
      {"no AID", "<AIDParamGroup><AIDCount>0</AIDCount></AIDParamGroup>", "CheckBox1", true},
      {"no switches", "<HardwareParam><M1Param>3</M1Param></HardwareParam>", "CheckBox5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardFormatDialog d(ui_);
    // The boxes start in the opposite state to the expected one, so a case passes only if the
    // import really changes its box.
    for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox4", "CheckBox5"}) Box(d, box).setChecked(!c.not_set);
    Click(d, "CardPwdAdd");  // a row the "not set" mark leaves alone
    ASSERT_TRUE(d.ParseXml(QStringLiteral("<CardFormat>%1</CardFormat>").arg(c.body)));
    EXPECT_EQ(Box(d, c.box).isChecked(), c.not_set);
    // Holds for every case. With the one-password file it also rules out that the file's entry is
    // added beside the row already there.
    EXPECT_EQ(d.model(Table::kCardPwd).rowCount(), 1);
  }
  CardFormatDialog d(ui_);
  // Uses the "one M1 set" case by its position, so the order of the cases matters.
  ASSERT_TRUE(d.ParseXml(QStringLiteral("<CardFormat>%1</CardFormat>").arg(cases[1].body)));
  // Index 2 comes from the file and not from the row number. The two ones come from DataFormatType
  // and SectionCount.
  EXPECT_EQ(Rows(d.model(Table::kM1Card)), QStringList{"2|1|1"});
  // The section starts with its set's index, 2, followed by block 8. Elements that are absent from
  // the file become 0.
  EXPECT_EQ(Rows(d.model(Table::kSection)), QStringList{"2|8|0|0|0|0|0|0"});
}

// Covers the way from the editor page to the XML page and back, including a change made by hand in
// the text.
TEST_F(CardFormatDialogTest, TheXmlPageShowsBuildXmlAndIsReadBack) {
  CardFormatDialog d(ui_);
  // Puts the password group into the XML, so the text has more in it than the customer.
  Box(d, "CheckBox4").setChecked(false);
  Click(d, "CardPwdAdd");
  auto* pages = d.findChild<QTabWidget*>("PC1");
  auto* memo = d.findChild<QPlainTextEdit*>("Memo1");
  // Switching to the second page fills the memo from the current tables.
  pages->setCurrentIndex(1);
  // The memo shows the text's CR LF line ends as plain line breaks.
  EXPECT_EQ(memo->toPlainText(), d.BuildXml().replace("\r\n", "\n"));
  EXPECT_TRUE(d.BuildXml().startsWith("<CardFormat>\r\n\t<Customer/>\r\n\t<RFIDPwdGroup>"));
  memo->setPlainText(memo->toPlainText().replace("<Customer/>", QStringLiteral("<Customer>乙方</Customer>")));
  // Going back to the first page reads the memo, whose lines now end in a plain LF, so parsing
  // must not depend on CR LF.
  pages->setCurrentIndex(0);
  EXPECT_EQ(d.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("乙方"));

  // A text that is no card format is refused with a message and changes nothing.
  EXPECT_FALSE(d.ParseXml(QStringLiteral("<CardFormat><AIDParamGroup><AID><Index>9</Index>")));
  EXPECT_FALSE(d.ParseXml(QStringLiteral("<Other/>")));
  // One message for each refused text, which also shows that the successful reading above gave
  // none.
  EXPECT_EQ(ui_.messages.size(), 2);
  EXPECT_EQ(d.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("乙方"));
}

TEST_F(CardFormatDialogTest, AFormatThatCouldNotBeReadBackIsNotSaved) {
  CardFormatDialog d(ui_);
  Box(d, "CheckBox4").setChecked(false);
  Click(d, "CardPwdAdd");
  // Two digits do not fit a length of 9. The table takes both values, so the mismatch first comes
  // up on export.
  Fill(d.model(Table::kCardPwd), 0, {{"Pwd", "12"}, {"PwdLen", 9}});
  ui_.file_names = {File("refused.dat")};
  Click(d, "ExportButton");
  EXPECT_EQ(ui_.messages.size(), 1);
  // The refusal must leave no file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(dir_ / "refused.dat"));
  // Cancelled dialogs do nothing.
  Click(d, "ExportButton");
  Click(d, "ImportButton");
  // The queue is empty by now, so both dialogs return no name and the count stays at the one
  // message from the refused export.
  EXPECT_EQ(ui_.messages.size(), 1);
}

// The password field starts empty with hidden input, and what is typed there must not reach the
// XML text.
TEST_F(CardFormatDialogTest, TheFilePasswordIsNeitherPresetNorWritten) {
  CardFormatDialog d(ui_);
  auto* password = d.findChild<QLineEdit*>("Edit2");
  EXPECT_TRUE(password->text().isEmpty());
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  password->setText("secret");
  EXPECT_FALSE(d.BuildXml().contains("secret"));
}

// Compared pixel by pixel with a small allowance for anti-aliasing; QV_UPDATE_REFERENCE=1 writes
// a new reference.
TEST_F(CardFormatDialogTest, EditorPageMatchesTheReferencePicture) {
  CardFormatDialog d(ui_);
  d.findChild<QLineEdit*>("Edit1")->setText(QStringLiteral("客户甲"));
  Click(d, "AIDAdd");
  d.model(Table::kAID).Set(0, "AIDCode", "a000000003869807010000000000ff01");
  Click(d, "M1CardAdd");
  Click(d, "SectionAdd");
  // A fixed size, because the picture can be compared only with a reference of the same
  // dimensions.
  d.resize(1000, 780);
  d.show();
  QApplication::processEvents();
  // Both pictures are brought to the same format, so that pixel values can be compared directly.
  const QImage shot = d.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QByteArray out_dir = qgetenv("QV_SCREENSHOT_DIR");
  // Saved before the comparison, so the picture is there to look at when the test fails.
  if (!out_dir.isEmpty()) shot.save(QString::fromLocal8Bit(out_dir) + "/card_format_editor.png");
  const QString reference_path = QString::fromLocal8Bit(qgetenv("QV_REFERENCE_DIR")) + "/card_format_editor.png";
  // The new reference is read back and compared below, so an update run also checks that the file
  // can be loaded.
  if (qgetenv("QV_UPDATE_REFERENCE") == "1") {
    ASSERT_TRUE(shot.save(reference_path));
  }
  const QImage reference = QImage(reference_path).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(reference.isNull()) << reference_path.toStdString();
  // The loop uses one pair of coordinates for both pictures, so a difference in size has to end
  // the test here.
  ASSERT_EQ(shot.size(), reference.size());
  int differing = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixel(x, y) != reference.pixel(x, y)) ++differing;
  // Allows fewer than one pixel in 200 to differ: for 1000 by 780 pixels the limit is 3900. A
  // pixel counts in full however small its difference is.
  EXPECT_LT(differing, shot.width() * shot.height() / 200) << "pixels that differ from the reference";
}

}  // namespace
}  // namespace qv::carddialog
