// The consumption terminal's card-result sheet: result texts, sound switches, run mode and card
// intervals, through the setup control's page dispatchers on the fake device server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>

#include "controls/forms.h"
#include "setup/fdevsetup.h"
#include "setup/page_consume_result.h"
#include "support/control_fixture.h"

namespace qv::controls {
namespace {

using sim::ScriptRule;

constexpr const char* kSheet = "tsConsumeCardResult";

// Types the text into the widget one character at a time, as key presses carrying the character.
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
  }
}

class ConsumeResultPage : public test::ControlFixture {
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
  int32_t ReadPage(QString* text = nullptr) {
    QString t;
    const int32_t code = control->ReadPageByName(QString::fromLatin1(kSheet), t);
    if (text != nullptr) *text = t;
    return code;
  }
  int32_t WritePage() {
    QString t;
    return control->WritePageByName(QString::fromLatin1(kSheet), t);
  }
  template <class W>
  W* Widget(const char* name) const {
    auto* w = qobject_cast<W*>(FindWidget(pages, QString::fromLatin1(name)));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QStringList EditTexts() const {
    QStringList texts;
    for (const CardResultSlot& slot : kCardResultSlotTable) texts << Widget<QLineEdit>(slot.field)->text();
    return texts;
  }
  QStringList CheckedBoxes() const {
    QStringList names;
    for (QCheckBox* box : pages->Sheet(QString::fromLatin1(kSheet))->findChildren<QCheckBox*>())
      if (box->isChecked()) names << box->objectName();
    names.sort();
    return names;
  }
  QVariant Stored(const char* read_method, const char* value) const {
    const auto values = server->StoredValues(1, QString::fromLatin1(read_method));
    return values ? values->value(QString::fromLatin1(value)) : QVariant();
  }

  TFDevSetup* control = nullptr;
  PageControl* pages = nullptr;
};

TEST(CardResultSlots, SplitAndJoin) {
  struct Row {
    const char* what;
    QString device_text;
    QStringList first;  // the leading slots; the rest must be empty
  };
  const QString fifty = QString(25, QChar(0x4E2D));  // 50 GBK bytes
  const std::vector<Row> rows = {
      {"two results ended by CR", "正常\r黑名单\r", {"正常", "黑名单"}},
      {"CR LF and LF end lines too, empty lines keep their slot", "a\r\nb\n\rc", {"a", "b", "", "c"}},
      {"a line over 50 bytes is cut on a character", fifty + "x", {fifty}},
      {"nothing", "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const QStringList got = CardResultSlotsOf(row.device_text);
    ASSERT_EQ(got.size(), kCardResultSlots);
    QStringList expected = row.first;
    while (expected.size() < kCardResultSlots) expected << QString();
    EXPECT_EQ(got, expected);
  }
  // Over 22 lines: the rest is dropped.
  EXPECT_EQ(CardResultSlotsOf(QString("x\r").repeated(30)), QStringList(kCardResultSlots, "x"));
  // Joined: trimmed, each followed by CR.
  QStringList parts(kCardResultSlots, QString());
  parts[0] = "  正常 ";
  parts[21] = "末";
  EXPECT_EQ(CardResultTextOf(parts), "正常" + QString(21, '\r') + "末\r");
}

// A terminal text of two results fills slots 1 and 2 and empties the others; saving with only
// edtNormal filled sends that text and 22 CRs with the constant 20, and reads back the same.
TEST_F(ConsumeResultPage, ResultTextsFillTheSlotsAndGoBackJoinedByCr) {
  EXPECT_FALSE(Widget<QLineEdit>("edtCardTime")->text().isEmpty()) << "the form's own texts";
  Script("IMealControl.ReadCardResultString", {{"out_text", QStringLiteral("欢迎\r黑卡\r")}});
  EXPECT_EQ(ReadPage(), 0);
  QStringList expected(kCardResultSlots, QString());
  expected[0] = "欢迎";
  expected[1] = "黑卡";
  EXPECT_EQ(EditTexts(), expected);

  for (const CardResultSlot& slot : kCardResultSlotTable) Widget<QLineEdit>(slot.field)->clear();
  Widget<QLineEdit>("edtNormal")->setText(QStringLiteral(" 正常消费 "));
  Widget<QLineEdit>("edSecretKey")->setText(QStringLiteral("密钥错"));
  server->ClearCalls();
  EXPECT_EQ(WritePage(), 0);
  const QString sent = "正常消费" + QString(21, '\r') + "密钥错\r";
  EXPECT_EQ(Stored("IMealControl.ReadCardResultString", "value").toInt(), 20);
  EXPECT_EQ(Stored("IMealControl.ReadCardResultString", "text").toString(), sent);
  EXPECT_EQ(sent.count('\r'), 22);

  for (const CardResultSlot& slot : kCardResultSlotTable) Widget<QLineEdit>(slot.field)->clear();
  EXPECT_EQ(ReadPage(), 0);
  expected = QStringList(kCardResultSlots, QString());
  expected[0] = "正常消费";
  expected[21] = "密钥错";
  EXPECT_EQ(EditTexts(), expected) << "the fake's round trip";
}

// Each edit takes at most 50 GBK bytes while typing; a character that would make 51 is refused.
TEST_F(ConsumeResultPage, AResultTextOver50BytesIsRefusedWhileTyping) {
  auto* edit = Widget<QLineEdit>("edtGroupErr");
  edit->clear();
  edit->setFocus();
  const QString fifty = QString(25, QChar(0x9519));  // 错: 2 bytes each
  Type(edit, fifty);
  Type(edit, "a");
  EXPECT_EQ(edit->text(), fifty);
  edit->clear();
  Type(edit, QString(49, 'x'));
  Type(edit, QStringLiteral("错"));
  EXPECT_EQ(edit->text(), QString(49, 'x')) << "a two-byte character is not cut to fit";
  Type(edit, "y");
  EXPECT_EQ(edit->text(), QString(49, 'x') + "y");
}

// Sounds are item indexes; of the run mode only the 4th and 8th values count, and it goes back
// as 0, 0, 0, alarm, 0, 0, 0, general. A flag read as 0 clears its box.
TEST_F(ConsumeResultPage, SoundsAndRunModeBits) {
  Script("IMealControl.ReadSoundSet", {{"out_error_tone", 1}, {"out_warning_tone", 0}, {"out_key_tone", 1}});
  Widget<QCheckBox>("cbchk2")->setChecked(true);
  Widget<QCheckBox>("cbNamelistTime")->setChecked(true);
  Script("IMealControl.ReadConsumeRunMode", {{"out_mode1", 255}, {"out_mode2", 255}, {"out_mode3", 255},
                                             {"out_mode4", 5}, {"out_mode5", 255}, {"out_mode6", 255},
                                             {"out_mode7", 255}, {"out_mode8", 6}});
  EXPECT_EQ(ReadPage(), 0);
  EXPECT_EQ(Widget<QComboBox>("cberr")->currentText(), "开");
  EXPECT_EQ(Widget<QComboBox>("cbwarm")->currentText(), "关");
  EXPECT_EQ(Widget<QComboBox>("cbkey")->currentText(), "开");
  EXPECT_EQ(CheckedBoxes(), (QStringList{"cbblacknamelist", "cbchk1", "cbchk4", "cbwhitenamelist"}));

  Widget<QCheckBox>("cbchk3")->setChecked(true);
  Widget<QComboBox>("cbwarm")->setCurrentIndex(1);
  server->ClearCalls();
  EXPECT_EQ(WritePage(), 0);
  EXPECT_EQ(server->CallTexts(QStringLiteral("IMealControl.SetConsumeRunMode")),
            QStringList{"IMealControl.SetConsumeRunMode(1, 0, 0, 0, 13, 0, 0, 0, 6)"});
  EXPECT_EQ(server->CallTexts(QStringLiteral("IMealControl.SetSoundSet")),
            QStringList{"IMealControl.SetSoundSet(1, 1, 1, 1)"});
}

// The second interval is in thousandths and shows with two decimals: 1500 <-> "1.50".
TEST_F(ConsumeResultPage, CardIntervalsInSecondsAndThousandths) {
  Script("IMealControl.ReadCardTimeInterval", {{"out_first", 30}, {"out_second", 1500}});
  EXPECT_EQ(ReadPage(), 0);
  EXPECT_EQ(Widget<QLineEdit>("edt00")->text(), "30");
  EXPECT_EQ(Widget<QLineEdit>("se11")->text(), "1.50");
  struct Row {
    const char* first;
    const char* second;
    QString sent;
  };
  const std::vector<Row> rows = {
      {"30", "1.50", "IMealControl.SetCardTimeInterval(1, 30, 1500)"},
      {"abc", "9999", "IMealControl.SetCardTimeInterval(1, 0, 9999000)"},
      {"7", "0.29", "IMealControl.SetCardTimeInterval(1, 7, 290)"},
      {"7", "2.0009", "IMealControl.SetCardTimeInterval(1, 7, 2000)"},
      {"", "x", "IMealControl.SetCardTimeInterval(1, 0, 0)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.second);
    Widget<QLineEdit>("edt00")->setText(row.first);
    Widget<QLineEdit>("se11")->setText(row.second);
    server->ClearCalls();
    WritePage();
    EXPECT_EQ(server->CallTexts(QStringLiteral("IMealControl.SetCardTimeInterval")), QStringList{row.sent});
  }
  // The fake gives back what was written.
  Widget<QLineEdit>("se11")->setText("1.50");
  WritePage();
  Widget<QLineEdit>("se11")->clear();
  EXPECT_EQ(ReadPage(), 0);
  EXPECT_EQ(Widget<QLineEdit>("se11")->text(), "1.50");
}

// A failed read leaves its group as it was and adds its text; the others still load.
TEST_F(ConsumeResultPage, FailedReadsKeepTheirControlsAndAreReported) {
  Widget<QLineEdit>("edt00")->setText("12");
  Widget<QComboBox>("cbkey")->setCurrentIndex(1);
  Widget<QCheckBox>("cbchk1")->setChecked(true);
  const QString before = Widget<QLineEdit>("edtNormal")->text();
  Script("IMealControl.ReadCardResultString", {{"out_text", QStringLiteral("x\r")}}, 3);
  Script("IMealControl.ReadSoundSet", {}, 4);
  Script("IMealControl.ReadConsumeRunMode", {}, 5);
  Script("IMealControl.ReadCardTimeInterval", {}, 6);
  QString text;
  EXPECT_EQ(ReadPage(&text), 6);
  for (const char* t : {"读取消费机打卡结果失败", "读取消费机提示音控制失败", "读取消费机运行模式失败", "读取消费机打卡时间间隔失败"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << text.toStdString();
  EXPECT_EQ(Widget<QLineEdit>("edt00")->text(), "12");
  EXPECT_EQ(Widget<QComboBox>("cbkey")->currentIndex(), 1);
  EXPECT_TRUE(Widget<QCheckBox>("cbchk1")->isChecked());
  EXPECT_EQ(Widget<QLineEdit>("edtNormal")->text(), before);
}

}  // namespace
}  // namespace qv::controls
