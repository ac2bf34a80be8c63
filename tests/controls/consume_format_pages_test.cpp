// The consumption terminal's record and name-list format sheets through the setup control's page
// dispatchers on the fake device server (whose reads give back what the writes stored).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "controls/forms.h"
#include "setup/fdevsetup.h"
#include "setup/page_consume_formats.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;

class ConsumeFormatPages : public test::ControlFixture {
 protected:
  void SetUp() override {
    control = MakeControl<TFDevSetup>(QStringLiteral("FDevSetup"));
    ASSERT_NE(control, nullptr);
    control->setDevId(1);
    pages = control->pages();
  }
  void Script(const QString& method, QVariantMap outs, int32_t code = 0) {
    ScriptRule rule;
    rule.method = method;
    rule.outs = std::move(outs);
    rule.code = code;
    server->Script(rule);
  }
  static QString Codes(std::vector<int> codes) { return FormatCodesText(codes); }
  int32_t ReadPage(const char* sheet, QString* text = nullptr) {
    QString t;
    const int32_t code = control->ReadPageByName(QString::fromLatin1(sheet), t);
    if (text != nullptr) *text = t;
    return code;
  }
  int32_t WritePage(const char* sheet) {
    QString t;
    return control->WritePageByName(QString::fromLatin1(sheet), t);
  }
  QCheckBox* Box(const char* name) const {
    auto* box = qobject_cast<QCheckBox*>(FindWidget(pages, QString::fromLatin1(name)));
    EXPECT_NE(box, nullptr) << name;
    return box;
  }
  QComboBox* Combo(const char* name) const {
    auto* combo = qobject_cast<QComboBox*>(FindWidget(pages, QString::fromLatin1(name)));
    EXPECT_NE(combo, nullptr) << name;
    return combo;
  }
  QStringList CheckedBoxes(const char* sheet) const {
    QStringList names;
    for (QCheckBox* box : pages->Sheet(QString::fromLatin1(sheet))->findChildren<QCheckBox*>())
      if (box->isChecked()) names << box->objectName();
    names.sort();
    return names;
  }
  void UncheckAll(const char* sheet) const {
    for (QCheckBox* box : pages->Sheet(QString::fromLatin1(sheet))->findChildren<QCheckBox*>()) box->setChecked(false);
  }
  // What the last set stored for the read method: its codes and its length.
  std::pair<std::vector<int>, int> Stored(const char* read_method) const {
    const auto values = server->StoredValues(1, QString::fromLatin1(read_method));
    if (!values) return {{}, -1};
    return {FormatTextCodes(values->value("format").toString()), values->value("length").toInt()};
  }
  int Sets(const char* method) const { return static_cast<int>(server->CallTexts(QString::fromLatin1(method)).size()); }

  TFDevSetup* control = nullptr;
  PageControl* pages = nullptr;
};

TEST(ConsumeFormatCodes, OneCharacterPerCodeAndTheLengthRule) {
  const std::vector<int> codes = {0x06, 0x71, 0xA7, 0xF3};
  EXPECT_EQ(FormatTextCodes(FormatCodesText(codes)), codes) << "codes above 0x7F keep their value";
  EXPECT_EQ(FormatCodesText(codes).size(), 4);
  EXPECT_EQ(FormatTextCodes(QString(1500, QChar(0x05))).size(), static_cast<size_t>(kMaxFormatCodes));
  for (auto [sum, length] : std::vector<std::pair<int, int>>{{0, 8}, {1, 8}, {6, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}})
    EXPECT_EQ(FormatLength(sum), length) << sum;
}

// Storage format: a 2-digit card number, unknown codes and 0x57 accepted and dropped on save;
// with nothing checked only 0x06 goes out, length 8; the fake reads back what was written.
TEST_F(ConsumeFormatPages, RecordStorageFormatReadAndWritten) {
  Box("cbTac")->setChecked(true);
  Box("cbphycardtype")->setChecked(true);
  Script("IMealControl.ReadRecordSaveFormat", {{"out_format", Codes({0x06, 0x03, 0x57, 0x71, 0x99, 0x0F, 0x22, 0x33})}});
  Script("IMealControl.ReadRecordReturnFormat", {{"out_format", Codes({0x51})}});
  EXPECT_EQ(ReadPage("tsConsumeRecordFmt"), 0);
  EXPECT_EQ(CheckedBoxes("tsConsumeRecordFmt"),
            (QStringList{"cbcardno", "cbcardtime", "cbempno", "cbphycardtype", "cbpocket"}));
  EXPECT_EQ(Combo("cbCard_len")->currentText(), "2");
  EXPECT_EQ(Combo("cbempno_len")->currentText(), "10") << "0x99";
  EXPECT_EQ(Combo("cbReCardlen")->currentIndex(), -1) << "the storage read leaves the return group alone";

  EXPECT_EQ(WritePage("tsConsumeRecordFmt"), 0);
  // 0x06, 0x03 (4), 0x22, 0x51 from the return group's box, 0x71 (1), 0x99 (10): 1+4+1+1+1+10 = 18.
  EXPECT_EQ(Stored("IMealControl.ReadRecordSaveFormat"),
            (std::pair<std::vector<int>, int>{{0x06, 0x03, 0x22, 0x51, 0x71, 0x99}, 24}));

  UncheckAll("tsConsumeRecordFmt");
  EXPECT_EQ(WritePage("tsConsumeRecordFmt"), 0);
  EXPECT_EQ(Stored("IMealControl.ReadRecordSaveFormat"), (std::pair<std::vector<int>, int>{{0x06}, 8}));

  // The round trip: the boxes follow what the fake now holds.
  Box("cbCargo")->setChecked(true);
  WritePage("tsConsumeRecordFmt");
  UncheckAll("tsConsumeRecordFmt");
  EXPECT_EQ(ReadPage("tsConsumeRecordFmt"), 0);
  EXPECT_EQ(CheckedBoxes("tsConsumeRecordFmt"), QStringList{"cbCargo"});
  EXPECT_EQ(Combo("cbCard_len")->currentIndex(), -1) << "no card number: its combo is emptied";
}

// Only cbRetime and a 4-digit year: 0x02, 0x03, sum 6, length 8; every return code in order.
TEST_F(ConsumeFormatPages, RecordReturnFormatOrderAndYear) {
  Script("IMealControl.ReadRecordSaveFormat", {{"out_format", Codes({0x06})}});
  Script("IMealControl.ReadRecordReturnFormat", {{"out_format", Codes({0x03, 0x02})}});
  EXPECT_EQ(ReadPage("tsConsumeRecordFmt"), 0);
  EXPECT_EQ(CheckedBoxes("tsConsumeRecordFmt"), (QStringList{"cbRetime", "cbyear"}));
  EXPECT_EQ(Combo("cbreyear")->currentText(), "4");
  EXPECT_EQ(WritePage("tsConsumeRecordFmt"), 0);
  EXPECT_EQ(Stored("IMealControl.ReadRecordReturnFormat"), (std::pair<std::vector<int>, int>{{0x02, 0x03}, 8}));

  // Everything checked: year first, then the single codes, then the lengths (sizes add to 75).
  for (QCheckBox* box : pages->Sheet("tsConsumeRecordFmt")->findChildren<QCheckBox*>()) box->setChecked(true);
  for (const char* combo : {"cbReCardlen", "empid", "cmname", "p1", "p2", "p3", "p4", "cbCard_len", "cbempno_len",
                            "cbempname_len", "cbC1_len", "cbC2_len", "cbC3_len", "cbC4_len"})
    Combo(combo)->setCurrentIndex(0);
  Combo("cbreyear")->setCurrentIndex(0);
  EXPECT_EQ(WritePage("tsConsumeRecordFmt"), 0);
  const std::vector<int> all = {0x01, 0x03, 0x04, 0x05, 0x06, 0x07, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
                                0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x21, 0x22, 0x23, 0x24, 0x51, 0x52, 0x54, 0x56,
                                0x71, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
  EXPECT_EQ(Stored("IMealControl.ReadRecordReturnFormat"), (std::pair<std::vector<int>, int>{all, 80}));
}

// A checked field with no length chosen is not dropped from the format: the page write fails
// with the field's name and nothing is sent.
TEST_F(ConsumeFormatPages, ACheckedFieldWithoutLengthRefusesTheFormat) {
  Script("IMealControl.ReadRecordSaveFormat", {{"out_format", Codes({0x06, 0x05})}});
  Script("IMealControl.ReadRecordReturnFormat", {{"out_format", Codes({0x03})}});
  ASSERT_EQ(ReadPage("tsConsumeRecordFmt"), 0);
  Box("cbemname")->setChecked(true);  // 姓名, its length combo empty
  server->ClearCalls();
  QString text;
  EXPECT_EQ(control->WritePageByName(QStringLiteral("tsConsumeRecordFmt"), text), 12);
  EXPECT_EQ(text, "设置卡记录存储格式失败姓名未选择长度,");
  EXPECT_EQ(Sets("IMealControl.SetRecordSaveFormat"), 0);
  EXPECT_EQ(Sets("IMealControl.ReadRecordCount"), 0);
  Combo("cbempname_len")->setCurrentIndex(3);
  EXPECT_EQ(control->WritePageByName(QStringLiteral("tsConsumeRecordFmt"), text), 0);
  EXPECT_EQ(Stored("IMealControl.ReadRecordSaveFormat"), (std::pair<std::vector<int>, int>{{0x06, 0x05, 0xA3}, 8}));

  // The return format likewise.
  Box("cbReCustom1")->setChecked(true);
  EXPECT_EQ(control->WritePageByName(QStringLiteral("tsConsumeRecordFmt"), text), 12);
  EXPECT_EQ(text, "设置卡记录返回格式失败个人信息1未选择长度,");
}

// A terminal holding records: an information box, no set and a failed page write; a failed count
// does not stop it.
TEST_F(ConsumeFormatPages, TheStorageFormatWaitsForAnEmptyTerminal) {
  Script("IMealControl.ReadRecordSaveFormat", {{"out_format", Codes({0x06, 0x05})}});
  EXPECT_EQ(ReadPage("tsConsumeRecordFmt"), 0);
  Script("IMealControl.ReadRecordCount", {{"out_count", 120}});
  server->ClearCalls();
  ui->ClearRecords();
  QString text;
  EXPECT_EQ(control->WritePageByName(QStringLiteral("tsConsumeRecordFmt"), text), 12) << "nothing sent is no success";
  EXPECT_EQ(text, "设置卡记录存储格式失败请先清空数据再设置！");
  EXPECT_EQ(Sets("IMealControl.SetRecordSaveFormat"), 0);
  EXPECT_EQ(ui->RecordTexts(), QStringList{"MessageBox: : 请先清空数据再设置！"});

  Script("IMealControl.ReadRecordCount", {{"out_count", 120}}, 2);
  ui->ClearRecords();
  WritePage("tsConsumeRecordFmt");
  EXPECT_EQ(Sets("IMealControl.SetRecordSaveFormat"), 1);
  EXPECT_TRUE(ui->RecordTexts().isEmpty());
  EXPECT_EQ(Stored("IMealControl.ReadRecordSaveFormat"), (std::pair<std::vector<int>, int>{{0x06, 0x05}, 8}));
}

// Name list: card number of 8 digits and a name of 8 bytes give 0x10, 0x77, 0xA7 and length 16; a
// failed read clears every box and empties every length combo.
TEST_F(ConsumeFormatPages, NameListFormat) {
  Script("IMealControl.ReadNameListFormat", {{"out_format", Codes({0x10, 0x77, 0xA7, 0x57, 0xF2})}});
  EXPECT_EQ(ReadPage("tsConsumeNameListFmt"), 0);
  EXPECT_EQ(CheckedBoxes("tsConsumeNameListFmt"), (QStringList{"cbCardNamelist", "cbEmpNamelist", "cblAllowStart"}));
  EXPECT_EQ(Combo("cbCardNamelist_len")->currentText(), "8");
  EXPECT_EQ(Combo("cbEmpnamelist_len")->currentText(), "8");

  Box("cblAllowStart")->setChecked(false);
  EXPECT_EQ(WritePage("tsConsumeNameListFmt"), 0);
  EXPECT_EQ(Stored("IMealControl.ReadNameListFormat"), (std::pair<std::vector<int>, int>{{0x10, 0x77, 0xA7}, 16}));

  for (QCheckBox* box : pages->Sheet("tsConsumeNameListFmt")->findChildren<QCheckBox*>()) box->setChecked(true);
  Combo("cbEmpnonamelist_len")->setCurrentIndex(15);
  Combo("cbC1len")->setCurrentIndex(0);
  Combo("cbC4len")->setCurrentIndex(3);
  // cbC2len and cbC3len have no length chosen: the format is refused, saying which, and not sent.
  server->ClearCalls();
  QString refused;
  EXPECT_EQ(control->WritePageByName(QStringLiteral("tsConsumeNameListFmt"), refused), 12);
  EXPECT_EQ(refused, "设置名单存储格式失败个人信息2/个人信息3未选择长度,");
  EXPECT_EQ(Sets("IMealControl.SetNameListFormat"), 0);
  Box("cbnamelistCustom2")->setChecked(false);
  Box("cbnamelistCustom3")->setChecked(false);
  EXPECT_EQ(WritePage("tsConsumeNameListFmt"), 0);
  // 3 + 7 + 4 + 4 + 16 + 8 + 1 + 4 + 9 + 4 + 4 + 4 = 68.
  EXPECT_EQ(Stored("IMealControl.ReadNameListFormat"),
            (std::pair<std::vector<int>, int>{{0x10, 0x11, 0x52, 0x77, 0x9F, 0xA7, 0xB0, 0xE3, 0xF0, 0xF1, 0xF2, 0xF3}, 72}));

  server->ClearStoredValues();
  Script("IMealControl.ReadNameListFormat", {}, 5);
  QString text;
  EXPECT_EQ(ReadPage("tsConsumeNameListFmt", &text), 5);
  EXPECT_TRUE(text.contains("读取名单存储格式失败")) << text.toStdString();
  EXPECT_TRUE(CheckedBoxes("tsConsumeNameListFmt").isEmpty());
  for (const char* combo : {"cbCardNamelist_len", "cbEmpnonamelist_len", "cbEmpnamelist_len", "cbC1len", "cbC4len"})
    EXPECT_EQ(Combo(combo)->currentIndex(), -1) << combo;
}

// A failed record-format read leaves the boxes as they were.
TEST_F(ConsumeFormatPages, AFailedRecordFormatReadKeepsTheBoxes) {
  Box("cbMark")->setChecked(true);
  Box("cbRess")->setChecked(true);
  Script("IMealControl.ReadRecordSaveFormat", {}, 3);
  Script("IMealControl.ReadRecordReturnFormat", {}, 4);
  QString text;
  EXPECT_EQ(ReadPage("tsConsumeRecordFmt", &text), 4);
  EXPECT_TRUE(text.contains("读取卡记录存储格式失败") && text.contains("读取卡记录返回格式失败")) << text.toStdString();
  EXPECT_EQ(CheckedBoxes("tsConsumeRecordFmt"), (QStringList{"cbMark", "cbRess"}));
}

}  // namespace
}  // namespace qv::controls
