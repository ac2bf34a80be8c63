// The setup control's display sheets: the three screens and their preview, the extended display
// page (names, scheduling, card results, icons, power-on and login texts), the screen files and
// the LOGO editor, on the fake device server and scripted UI services.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "controls/forms.h"
#include "setup/execute_view.h"
#include "setup/fdevsetup.h"
#include "setup/logo_editor.h"
#include "setup/page_display.h"
#include "setup/page_display_ex.h"
#include "setup/panel_display.h"
#include "support/control_fixture.h"

// Failures show texts as text.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace qv::controls {
namespace {

using sim::ScriptRule;
using sim::UiAnswer;

class DisplayPages : public test::ControlFixture {
 protected:
  void SetUp() override {
    setup = MakeControl<TFDevSetup>(QStringLiteral("FDevSetup"));
    ASSERT_NE(setup, nullptr);
    setup->setDevId(1);
    display = setup->pages()->Sheet(QStringLiteral("tsDisplaySetup"))->findChild<DisplaySheet*>();
    ex = setup->pages()->Sheet(QStringLiteral("tsDisplaySetupEx"))->findChild<DisplayExSheet*>();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(ex, nullptr);
  }
  // `method` answers with `outs` when its arguments after Dev_id are `selector` (any when empty).
  void Script(const QString& method, QVariantMap outs, QStringList selector = {}, int32_t code = 0) {
    ScriptRule rule;
    rule.method = method;
    rule.outs = std::move(outs);
    rule.code = code;
    if (!selector.isEmpty())
      rule.matcher = [selector](const QStringList& args) { return args.mid(1) == selector; };
    server->Script(rule);
  }
  // The device version of the next ReadSetup's open (the 4.12 gate), read from the device.
  void OpenAtVersion(double version) {
    Script("IDevControl.OpenDevice", {{"out_version", version}});
    ASSERT_EQ(Call("ReadSetup", {QString(), 0}).Result(), 0);
  }
  void TraditionalText(bool on) {
    QFile file(SettingsFile("qvsuite.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(on ? "[Controls]\r\nTraditionalText=1\r\n" : "[Controls]\r\nTraditionalText=0\r\n");
  }
  int32_t Read(const char* sheet, QString* text = nullptr) {
    QString t;
    const int32_t code = setup->ReadPageByName(QString::fromLatin1(sheet), t);
    if (text) *text = t;
    server->ClearCalls();
    return code;
  }
  int32_t Write(const char* sheet, QString* text = nullptr) {
    QString t;
    const int32_t code = setup->WritePageByName(QString::fromLatin1(sheet), t);
    if (text) *text = t;
    return code;
  }
  template <class W>
  W* Widget(const char* name) const {
    auto* w = qobject_cast<W*>(FindWidget(setup, QString::fromLatin1(name)));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QStringList Lines(int screen) const {
    QStringList l;
    for (int i = 0; i < DisplaySheet::kLines; ++i) l << display->ScreenLine(screen, i);
    return l;
  }

  TFDevSetup* setup = nullptr;
  DisplaySheet* display = nullptr;
  DisplayExSheet* ex = nullptr;
};

// A screen text is cut into text lines; line 1 is L0, lines 2-4 join two text lines each, missing
// ones count as empty.
TEST_F(DisplayPages, ScreenTextsFillTheFourLinesTheyHave) {
  struct Row {
    const char* device;
    QStringList lines;
  };
  const Row rows[] = {
      {"$M欢迎\r\n\r\n[yyyy]-[mm]\r\n\r\n[ename]\r\n\r\n$L$ico\r\n\r\n", {"$M欢迎", "[yyyy]-[mm]", "[ename]", "$L$ico"}},
      {"a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng", {"a", "bc", "de", "fg"}},
      {"one\r\n\r\ntwo", {"one", "two", "", ""}},
      {"", {"", "", "", ""}},
  };
  for (const Row& r : rows) {
    server->ClearStoredValues();
    for (int s = 1; s <= 3; ++s)
      Script("IDisplayControl.ReadDisplaySetup", {{"out_text", QString::fromUtf8(r.device)}}, {QString::number(s)});
    ASSERT_EQ(Read("tsDisplaySetup"), 0) << r.device;
    for (int s = 0; s < 3; ++s) EXPECT_EQ(Lines(s), r.lines) << r.device;
  }
}

// Reading starts the preview and makes the next tick reload the designer; a failing screen
// leaves its lines empty and gives its code; writing stops the preview and sends only what
// changed, a failure ending the step.
TEST_F(DisplayPages, ScreensReadAndWrittenBack) {
  Script("IDisplayControl.ReadDisplaySetup", {{"out_text", "A\r\n\r\nB\r\n\r\nC\r\n\r\nD\r\n\r\n"}});
  Script("IDisplayControl.ReadDisplaySetup", {}, {"2"}, 5);
  EXPECT_FALSE(display->timer()->isActive()) << "off at creation";
  EXPECT_EQ(display->ShownScreen(), 0);
  QString text;
  EXPECT_EQ(Read("tsDisplaySetup", &text), 5);
  EXPECT_EQ(text, "显示设置读取失败,");
  EXPECT_EQ(Lines(0), (QStringList{"A", "B", "C", "D"}));
  EXPECT_EQ(Lines(1), (QStringList{"", "", "", ""}));
  EXPECT_EQ(display->ShownScreen(), -1);
  EXPECT_TRUE(display->timer()->isActive());
  EXPECT_TRUE(setup->pages()->isEnabled());
  EXPECT_TRUE(setup->cache().IsUnchanged("DisplayInfo0", "A\r\n\r\nB\r\n\r\nC\r\n\r\nD\r\n\r\n"));
  EXPECT_FALSE(setup->cache().IsUnchanged("DisplayInfo1", ""));

  Script("IDisplayControl.ReadDisplaySetup", {}, {"2"}, 0);
  Script("IDisplayControl.ReadDisplaySetup", {{"out_text", "X"}}, {"2"});
  ASSERT_EQ(Read("tsDisplaySetup"), 0);
  display->SetScreenLine(1, 3, "Y");
  display->SetScreenLine(2, 0, "Z");
  Script("IDisplayControl.SetDisplaySetup", {}, {"3", "\"Z\r\n\r\nB\r\n\r\nC\r\n\r\nD\r\n\r\n\""}, 6);
  EXPECT_EQ(Write("tsDisplaySetup", &text), 6);
  EXPECT_EQ(text, "显示设置写入失败,");
  EXPECT_EQ(server->CallTexts(),
            (QStringList{"IDisplayControl.SetDisplaySetup(1, 2, \"X\r\n\r\n\r\n\r\n\r\n\r\nY\r\n\r\n\")",
                         "IDisplayControl.SetDisplaySetup(1, 3, \"Z\r\n\r\nB\r\n\r\nC\r\n\r\nD\r\n\r\n\")"}))
      << "screen 1 is unchanged";
  EXPECT_FALSE(display->timer()->isActive()) << "writing stops the preview";
}

// Texts go through the device-text conversion with the traditional-text setting, except the
// weekday and AM/PM names; without it nothing changes.
TEST_F(DisplayPages, TraditionalTextSettingConvertsDeviceTexts) {
  for (bool traditional : {false, true}) {
    SCOPED_TRACE(traditional ? "traditional" : "simplified");
    TraditionalText(traditional);
    server->ClearStoredValues();
    Script("IDisplayControl.ReadDisplaySetup", {{"out_text", "欢迎\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"}});
    Script("IDisplayControl.ReadTimeDisplayString", {{"out_text", "腊月\r正月"}}, {"1"});
    Script("IDisplayControl.ReadTimeDisplayString", {{"out_text", "礼拜日\r礼拜一"}}, {"2"});
    Script("IDisplayControl.ReadTimeDisplayString", {{"out_text", "午前\r午后"}}, {"3"});
    Script("IDisplayControl.ReadCardResult", {{"out_text", "正常卡\r黑名单"}});
    Script("IDisplayControl.ReadSchedulingDisplayString", {{"out_count", 1}, {"out_text", "上班"}});
    ASSERT_EQ(Read("tsDisplaySetup"), 0);
    ASSERT_EQ(Read("tsDisplaySetupEx"), 0);
    EXPECT_EQ(display->ScreenLine(0, 0), traditional ? "歡迎" : "欢迎");
    EXPECT_EQ(Widget<QPlainTextEdit>("meMonth")->toPlainText(), traditional ? "臘月\n正月" : "腊月\n正月");
    EXPECT_EQ(Widget<QPlainTextEdit>("meWeek")->toPlainText(), "礼拜日\n礼拜一") << "never converted";
    EXPECT_EQ(Widget<QPlainTextEdit>("meAMPM")->toPlainText(), "午前\n午后") << "never converted";
    EXPECT_EQ(Widget<QLineEdit>("EcardWhite")->text(), traditional ? "黑名單" : "黑名单");
    EXPECT_EQ(Widget<QPlainTextEdit>("meScheduling")->toPlainText(), "上班");

    const QString hello = traditional ? "歡迎" : "欢迎";
    display->SetScreenLine(0, 1, hello);
    Widget<QPlainTextEdit>("meMonth")->setPlainText("一月");
    Widget<QPlainTextEdit>("meWeek")->setPlainText("礼拜");
    ASSERT_EQ(Write("tsDisplaySetup"), 0);
    ASSERT_EQ(Write("tsDisplaySetupEx"), 0);
    EXPECT_EQ(server->CallTexts("IDisplayControl.SetDisplaySetup"),
              QStringList{"IDisplayControl.SetDisplaySetup(1, 1, \"" + hello + "\r\n\r\n" + hello +
                          "\r\n\r\n\r\n\r\n\r\n\r\n\")"});
    EXPECT_EQ(server->CallTexts("IDisplayControl.SetTimeDisplayString"),
              (QStringList{"IDisplayControl.SetTimeDisplayString(1, 1, \"一月\")",
                           "IDisplayControl.SetTimeDisplayString(1, 2, \"礼拜\")"}))
        << "the AM/PM names are unchanged";
    server->ClearCalls();
  }
}

// Month, weekday and AM/PM names: CR-separated on the device, one a line in the memo; unchanged
// names are not sent.
TEST_F(DisplayPages, NameListsRoundTripAndSkipUnchanged) {
  EXPECT_EQ(Widget<QPlainTextEdit>("meMonth")->toPlainText().split('\n').size(), 12);
  EXPECT_EQ(Widget<QPlainTextEdit>("meWeek")->toPlainText().split('\n').value(0), "星期日");
  Script("IDisplayControl.ReadTimeDisplayString", {{"out_text", "Jan\rFeb"}}, {"1"});
  Script("IDisplayControl.ReadTimeDisplayString", {{"out_text", "Sun\rMon"}}, {"2"});
  Script("IDisplayControl.ReadTimeDisplayString", {}, {"3"}, 4);
  QString text;
  EXPECT_EQ(Read("tsDisplaySetupEx", &text), 4);
  EXPECT_EQ(text, "上下午显示设置读取失败,");
  EXPECT_EQ(Widget<QPlainTextEdit>("meMonth")->toPlainText(), "Jan\nFeb");
  EXPECT_EQ(Widget<QPlainTextEdit>("meAMPM")->toPlainText(), "") << "cleared before the failing read";
  EXPECT_TRUE(setup->cache().IsUnchanged("DisplayWeek", "Sun\rMon"));

  Script("IDisplayControl.ReadTimeDisplayString", {{"out_text", "am\rpm"}}, {"3"});
  ASSERT_EQ(Read("tsDisplaySetupEx"), 0);
  Widget<QPlainTextEdit>("meWeek")->setPlainText("Sun\nMon\nTue");
  ASSERT_EQ(Write("tsDisplaySetupEx"), 0);
  EXPECT_EQ(server->CallTexts("IDisplayControl.SetTimeDisplayString"),
            QStringList{"IDisplayControl.SetTimeDisplayString(1, 2, \"Sun\rMon\rTue\")"});
}

// Scheduling: the key word's bit 7 chooses "按键无效", the current-scheduling list follows the
// memo, the current number is read even when the texts fail, and the last failing call gives the
// code.
TEST_F(DisplayPages, SchedulingTextsAndTheCurrentScheduling) {
  Script("IDisplayControl.ReadSchedulingDisplayString",
         {{"out_control_word", 0x80}, {"out_count", 3}, {"out_text", "早班\r中班\r晚班"}});
  Script("IDevControl.ReadCurrentScheduling", {{"out_number", 2}});
  ASSERT_EQ(Read("tsDisplaySetupEx"), 0);
  auto* now = Widget<QComboBox>("cbSchedulingNow");
  ASSERT_EQ(now->count(), 4);
  EXPECT_EQ(now->itemText(0), "不选择排班");
  EXPECT_EQ(now->itemText(3), "晚班");
  EXPECT_EQ(now->itemData(3).toString(), "3");
  EXPECT_EQ(now->currentIndex(), 2);
  EXPECT_EQ(Widget<QComboBox>("cbSchedulingKey")->currentIndex(), 1);

  server->ClearCalls();
  ASSERT_EQ(Write("tsDisplaySetupEx"), 0);
  EXPECT_TRUE(server->CallTexts("IDisplayControl.SetSchedulingDisplayString").isEmpty()) << "nothing changed";
  Widget<QPlainTextEdit>("meScheduling")->setPlainText("  早班\n中班\n夜班\n\n");
  ASSERT_EQ(Write("tsDisplaySetupEx"), 0);
  EXPECT_EQ(server->CallTexts("IDisplayControl.SetSchedulingDisplayString"),
            QStringList{"IDisplayControl.SetSchedulingDisplayString(1, 128, 3, \"早班\r中班\r夜班\")"});
  EXPECT_EQ(Widget<QPlainTextEdit>("meScheduling")->toPlainText(), "早班\n中班\n夜班") << "trimmed in place";

  server->ClearCalls();
  Script("IDisplayControl.ReadSchedulingDisplayString", {}, {}, 3);
  Script("IDevControl.ReadCurrentScheduling", {}, {}, 7);
  QString text;
  EXPECT_EQ(setup->ReadPageByName("tsDisplaySetupEx", text), 7);
  EXPECT_EQ(server->CallTexts("IDevControl.ReadCurrentScheduling").size(), 1) << "asked after the failed texts";
}

// Card results: eight edits from as many device lines; written joined by CR and trimmed. The mode
// is always sent.
TEST_F(DisplayPages, CardResultTextsAndDisplayMode) {
  Script("IDisplayControl.ReadCardResult", {{"out_text", "r1\rr2\rr3\rr4\rr5\rr6\rr7\rr8\r"}});
  Script("IDisplayControl.ReadCardResultType", {{"out_mode", 1}, {"out_bits", 0x52}});
  ASSERT_EQ(Read("tsDisplaySetupEx"), 0);
  int k = 1;
  for (const char* name : DisplayExSheet::CardResultEdits())
    EXPECT_EQ(Widget<QLineEdit>(name)->text(), QStringLiteral("r%1").arg(k++));
  EXPECT_TRUE(Widget<QCheckBox>("cbCardResultType")->isChecked());
  const std::pair<const char*, bool> boxes[] = {{"cbIN1OK", false},     {"cbIN2OK", true},     {"cbIN3OK", false},
                                                {"cbIN1Enable", true}, {"cbIN2Enable", false}, {"cbIN3Enable", true}};
  for (const auto& [name, on] : boxes) EXPECT_EQ(Widget<QCheckBox>(name)->isChecked(), on) << name;

  ASSERT_EQ(Write("tsDisplaySetupEx"), 0);
  EXPECT_TRUE(server->CallTexts("IDisplayControl.SetCardResult").isEmpty()) << "unchanged";
  EXPECT_EQ(server->CallTexts("IDisplayControl.SetCardResultType"),
            QStringList{"IDisplayControl.SetCardResultType(1, 1, 82)"});

  server->ClearCalls();
  for (const char* name : {"Ecard1", "Ecard2", "Ecard3"}) Widget<QLineEdit>(name)->clear();
  Widget<QCheckBox>("cbCardResultType")->setChecked(false);
  Widget<QCheckBox>("cbIN1OK")->setChecked(true);
  ASSERT_EQ(Write("tsDisplaySetupEx"), 0);
  EXPECT_EQ(server->CallTexts("IDisplayControl.SetCardResult"),
            QStringList{"IDisplayControl.SetCardResult(1, \"r1\rr2\rr3\rr4\rr5\")"});
  EXPECT_EQ(server->CallTexts("IDisplayControl.SetCardResultType"),
            QStringList{"IDisplayControl.SetCardResultType(1, 0, 83)"});
}

// What a raised call does per step: most give -1 with their text, the card-result write, the mode
// and the icons let the failure out of the member.
TEST_F(DisplayPages, RaisedCallsGiveTheStepsFailureValueOrEscape) {
  struct Row {
    const char* method;
    int page;          // ReadPageSetup / WritePageSetup page number
    bool write;
    bool escapes;
    const char* text;  // ErrMsg when it does not escape
  };
  const Row rows[] = {
      {"IDisplayControl.ReadDisplaySetup", 2, false, false, "显示设置读取失败,"},
      {"IDisplayControl.ReadTimeDisplayString", 3, false, false, "月份显示设置读取失败,星期显示设置读取失败,上下午显示设置读取失败,"},
      {"IDisplayControl.ReadCardResult", 3, false, false, "打卡结果显示读取失败,"},
      {"IDisplayControl.ReadCardResultType", 3, false, true, ""},
      {"IDisplayControl.ReadDeviceLogoBmp", 3, false, true, ""},
      {"IDisplayControl.SetCardResult", 3, true, true, ""},
      {"IDisplayControl.SetCardResultType", 3, true, true, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.method);
    for (const Row& other : rows) {
      ScriptRule clean;
      clean.method = other.method;
      server->Script(clean);
    }
    // Reads first so the writes are sent; the card-result texts differ from the device's.
    ASSERT_EQ(Call("ReadPageSetup", {r.page, QString(), 0}).Result(), 0);
    Widget<QLineEdit>("Ecard3")->setText("changed");
    server->ScriptRaised(r.method, "gone");
    const test::MemberCall call = Call(r.write ? "WritePageSetup" : "ReadPageSetup", {r.page, QString(), 0});
    if (r.escapes) {
      EXPECT_FALSE(call.status.ok());
    } else {
      EXPECT_TRUE(call.status.ok());
      EXPECT_EQ(call.Result(), -1);
      EXPECT_EQ(call.ErrMsg(), QString::fromUtf8(r.text));
    }
  }
}

// Icons: 2w bytes per icon, rows 0-7 of column c in byte c and rows 8-15 in byte w + c; the hex
// text is remembered and only a changed icon is sent.
TEST_F(DisplayPages, IconsDecodeAndEncode) {
  const QString one_hex = "01 80 00 00 00 00 00 00 ff 00 00 00 00 00 00 00 ";
  Script("IDisplayControl.ReadDeviceLogoBmp", {{"out_size", 16}, {"out_bitmap", QString(one_hex).remove(' ')}}, {"1"});
  Script("IDisplayControl.ReadDeviceLogoBmp", {{"out_size", 2}, {"out_bitmap", "0102"}}, {"3"});
  ASSERT_EQ(Read("tsDisplaySetupEx"), 0);
  const IconGrid& one = ex->icons()[0];
  EXPECT_EQ(one.size, 16);
  EXPECT_TRUE(one.Cell(0, 0));
  EXPECT_TRUE(one.Cell(1, 7));
  for (int r = 8; r < 16; ++r) {
    EXPECT_TRUE(one.Cell(0, r)) << r;
    EXPECT_FALSE(one.Cell(1, r)) << r;
  }
  int on = 0;
  for (uint8_t cell : one.cells) on += cell;
  EXPECT_EQ(on, 10);
  EXPECT_TRUE(ex->icons()[2].Cell(0, 0));
  EXPECT_TRUE(ex->icons()[2].Cell(0, 9));
  EXPECT_EQ(ex->logoEditor()->ChosenWidth(), 8) << "icon 1's width";
  EXPECT_TRUE(setup->cache().IsUnchanged("LOGO1", one_hex));
  EXPECT_TRUE(setup->cache().IsUnchanged("LOGO2", ""));
  EXPECT_EQ(IconHex(EncodeIcon(one)), one_hex);

  // The user widens icon 3 to 8 columns and sets a cell of its second column.
  ex->logoEditor()->SelectIcon(2);
  EXPECT_EQ(ex->logoEditor()->ChosenWidth(), 0) << "width 1 is no item of the list";
  ex->logoEditor()->widthCombo()->setCurrentIndex(0);
  EXPECT_EQ(ex->icons()[2].size, 16);
  EXPECT_EQ(ex->icons()[0].size, 16) << "the other icons keep their sizes";
  ex->logoEditor()->SetIconCell(1, 15, true);
  ASSERT_EQ(Write("tsDisplaySetupEx"), 0);
  EXPECT_EQ(server->CallTexts("IDisplayControl.SetDeviceLogoBmp"),
            QStringList{"IDisplayControl.SetDeviceLogoBmp(1, 3, 01 00 00 00 00 00 00 00 02 80 00 00 00 00 00 00, 16)"});
}

// A size wider than the grid or odd is a failed read of that icon: not remembered, and a failed
// read is never written back, which fails the page's write; an icon never read is not written
// either.
TEST_F(DisplayPages, OversizeAndUnreadIconsAreNotWritten) {
  ex->icons()[0].size = 16;
  ex->icons()[0].SetCell(0, 0, true);
  QString text;
  ASSERT_EQ(Write("tsDisplaySetupEx", &text), TFDevSetup::kNotRead);
  EXPECT_TRUE(text.contains("图标设置失败.")) << text.toStdString();
  EXPECT_TRUE(server->CallTexts("IDisplayControl.SetDeviceLogoBmp").isEmpty()) << "never read";

  Script("IDisplayControl.ReadDeviceLogoBmp", {{"out_size", 16}, {"out_bitmap", "ff"}});
  Script("IDisplayControl.ReadDeviceLogoBmp", {{"out_size", 258}, {"out_bitmap", QString(516, '1')}}, {"2"});
  Script("IDisplayControl.ReadDeviceLogoBmp", {{"out_size", 3}, {"out_bitmap", "010203"}}, {"3"});
  EXPECT_EQ(Read("tsDisplaySetupEx", &text), -1);
  EXPECT_EQ(text, "图标读取错误.");
  EXPECT_TRUE(ex->IconRead(0));
  EXPECT_FALSE(ex->IconRead(1));
  EXPECT_FALSE(ex->IconRead(2));
  EXPECT_TRUE(ex->icons()[0].Cell(0, 7)) << "a short array is padded with zeros";
  EXPECT_EQ(ex->icons()[1].size, 0);
  EXPECT_FALSE(setup->cache().IsUnchanged("LOGO2", ""));
  EXPECT_TRUE(setup->cache().IsUnchanged("LOGO4", "ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "));
  ex->icons()[0].SetCell(3, 3, true);
  ASSERT_EQ(Write("tsDisplaySetupEx", &text), -1);
  EXPECT_EQ(text, "图标设置失败.");
  EXPECT_TRUE(server->CallTexts("IDisplayControl.SetDeviceLogoBmp").isEmpty()) << "the icon read failed";

  // A clean page read, then the editor's reload meets a failing icon 2: only the icons read
  // again go back.
  Script("IDisplayControl.ReadDeviceLogoBmp", {{"out_size", 16}, {"out_bitmap", "ff"}}, {"2"});
  Script("IDisplayControl.ReadDeviceLogoBmp", {{"out_size", 16}, {"out_bitmap", "ff"}}, {"3"});
  ASSERT_EQ(Read("tsDisplaySetupEx"), 0);
  Script("IDisplayControl.ReadDeviceLogoBmp", {}, {"2"}, 5);
  ex->logoEditor()->reloadAction()->trigger();
  EXPECT_EQ(server->CallTexts("IDisplayControl.ReadDeviceLogoBmp").size(), 4);
  EXPECT_FALSE(ex->IconRead(1));
  for (int i : {1, 3}) ex->icons()[static_cast<size_t>(i)].SetCell(9, 9, true);
  for (int i : {1, 3}) ex->icons()[static_cast<size_t>(i)].size = 32;
  ASSERT_EQ(Write("tsDisplaySetupEx"), 0);
  const QStringList sent = server->CallTexts("IDisplayControl.SetDeviceLogoBmp");
  ASSERT_EQ(sent.size(), 1);
  EXPECT_TRUE(sent[0].startsWith("IDisplayControl.SetDeviceLogoBmp(1, 4, ")) << sent[0].toStdString();
  EXPECT_TRUE(sent[0].endsWith(", 32)"));
}

// Power-on texts (4.12 and later) go on every write, even unchanged; the login texts only when
// changed. Below 4.12 neither is asked.
TEST_F(DisplayPages, PowerOnAndLoginTextsBehindTheVersionGate) {
  Script("IDisplayControl.ReadPowerOnString", {{"out_text", "成功\r\n网络\r\n名单\r\n射频\r\n时钟\r\n"}});
  Script("IDisplayControl.ReadLoginDisplayString", {{"out_online", "在线"}, {"out_offline", "离线"}});
  ASSERT_EQ(Read("tsDisplaySetupEx"), 0);
  EXPECT_TRUE(server->CallTexts("IDisplayControl.ReadPowerOnString").isEmpty());
  EXPECT_EQ(Widget<QLineEdit>("edInitSuccess")->text(), "初始化成功") << "below 4.12 nothing is read";

  OpenAtVersion(4.12);
  ASSERT_EQ(Read("tsDisplaySetupEx"), 0);
  const char* shown[] = {"成功", "网络", "名单", "射频", "时钟"};
  for (size_t i = 0; i < DisplayExSheet::PowerOnEdits().size(); ++i)
    EXPECT_EQ(Widget<QLineEdit>(DisplayExSheet::PowerOnEdits()[i])->text(), QString::fromUtf8(shown[i]));
  EXPECT_EQ(Widget<QLineEdit>("edConnection")->text(), "在线");
  EXPECT_TRUE(setup->cache().IsUnchanged("PowerOnString", "成功\r\n网络\r\n名单\r\n射频\r\n时钟"));

  for (int round = 0; round < 2; ++round) {
    server->ClearCalls();
    ASSERT_EQ(Write("tsDisplaySetupEx"), 0);
    EXPECT_EQ(server->CallTexts("IDisplayControl.SetPowerOnString"),
              QStringList{"IDisplayControl.SetPowerOnString(1, \"成功\r\n网络\r\n名单\r\n射频\r\n时钟\r\n\")"})
        << "round " << round;
    EXPECT_TRUE(server->CallTexts("IDisplayControl.SetLoginDisplayString").isEmpty());
  }
  Widget<QLineEdit>("edDisconnection")->setText("断开");
  ASSERT_EQ(Write("tsDisplaySetupEx"), 0);
  EXPECT_EQ(server->CallTexts("IDisplayControl.SetLoginDisplayString"),
            QStringList{"IDisplayControl.SetLoginDisplayString(1, \"在线\", \"断开\")"});
}

// The preview tick: the scroll position runs 0, -5 ... -130, wraps at -135 to 130 and goes on;
// the blink phase flips; the timer runs again after each tick.
TEST_F(DisplayPages, PreviewTicksScrollAndBlink) {
  ASSERT_EQ(Read("tsDisplaySetup"), 0);
  ASSERT_NE(display->renderer(), nullptr);
  EXPECT_EQ(display->timer()->interval(), 500);
  EXPECT_EQ(display->renderer()->ScrollPosition(), 0);
  std::vector<int> positions;
  bool blink = display->renderer()->BlinkPhase();
  for (int tick = 1; tick <= 28; ++tick) {
    display->Tick();
    positions.push_back(display->renderer()->ScrollPosition());
    EXPECT_NE(display->renderer()->BlinkPhase(), blink) << tick;
    blink = display->renderer()->BlinkPhase();
    EXPECT_TRUE(display->timer()->isActive()) << tick;
  }
  std::vector<int> expected;
  for (int p = -5; p >= -130; p -= 5) expected.push_back(p);
  expected.push_back(130);
  expected.push_back(125);
  EXPECT_EQ(positions, expected);
  EXPECT_EQ(display->preview()->pixmap().size(), QSize(198, 104));

  // The control's destruction frees the renderer; a tick afterwards draws nothing.
  display->FreeRenderer();
  EXPECT_EQ(display->renderer(), nullptr);
  display->Tick();
  EXPECT_FALSE(display->timer()->isActive());
}

// The tick takes its time from the UI services' clock: a "[nn]" line draws the same within a
// minute and changes with the minute.
TEST_F(DisplayPages, PreviewTickShowsTheMinuteOfTheUiClock) {
  Script("IDisplayControl.ReadDisplaySetup", {{"out_text", "[nn]\r\n\r\n"}}, {"1"});
  ASSERT_EQ(Read("tsDisplaySetup"), 0);
  ui->SetNow(QDateTime(QDate(2024, 5, 6), QTime(9, 41, 10)));
  display->Tick();
  const QImage first = display->renderer()->PreviewImage().copy();
  ui->Advance(500);
  display->Tick();
  EXPECT_EQ(display->renderer()->PreviewImage(), first) << "the same minute";
  ui->Advance(60 * 1000);
  display->Tick();
  EXPECT_NE(display->renderer()->PreviewImage(), first) << "the next minute";
}

// The designer shows the screen chosen in the list: a tick after a read loads it, later ticks
// copy the designer's lines back, and another row is loaded on the tick after its click.
TEST_F(DisplayPages, PreviewTickMovesLinesBetweenDesignerAndScreens) {
  Script("IDisplayControl.ReadDisplaySetup", {{"out_text", "$M欢迎\r\n\r\n[yyyy]-[mm]\r\n\r\n\r\n\r\n[ename]\r\n\r\n"}}, {"1"});
  Script("IDisplayControl.ReadDisplaySetup", {{"out_text", "two\r\n\r\n"}}, {"2"});
  ASSERT_EQ(Read("tsDisplaySetup"), 0);
  display->Tick();
  EXPECT_EQ(display->ShownScreen(), 0);
  TPanelDisplay* designer = display->designer();
  EXPECT_EQ(designer->GetLineText(1), "$M欢迎");
  EXPECT_EQ(designer->GetLineText(2), "[yyyy]-[mm]");
  EXPECT_EQ(designer->GetLineText(4), "[ename]");

  designer->SetLineText(3, "$Lnew");
  display->Tick();
  EXPECT_EQ(display->ScreenLine(0, 2), "$Lnew") << "copied back while the same row is selected";

  display->screenList()->setCurrentRow(1);
  display->Tick();
  EXPECT_EQ(display->ShownScreen(), 1);
  EXPECT_EQ(designer->GetLineText(1), "two");
  EXPECT_EQ(designer->GetLineText(3), "");
  EXPECT_EQ(display->ScreenLine(0, 2), "$Lnew");

  // The control's handlers of the designer's delete action and device tool button.
  const auto line1 = designer->LineButtons(1);
  ASSERT_EQ(line1.size(), 1u);
  designer->SelectItem(line1[0]);
  designer->ActDel()->trigger();
  EXPECT_TRUE(designer->LineButtons(1).empty());
  display->PanelDisplay1btnDeviceClick();
  EXPECT_EQ(designer->ListKind(), "设备");
}

// Screen files: four GBK lines with CR LF; an import of any other count is refused and changes
// nothing; the timer runs again in every case.
TEST_F(DisplayPages, ScreenFilesExportAndImport) {
  for (int i = 0; i < 4; ++i) display->SetScreenLine(0, i, QStringLiteral("第%1行").arg(i + 1));
  const QString out = CurrentFile("screen");
  ui->Answer(UiAnswer::Text(out));
  display->exportAction()->trigger();
  ASSERT_FALSE(ui->records().empty());
  EXPECT_EQ(ui->records().back().kind, "SaveFileName");
  EXPECT_TRUE(ui->records().back().text.startsWith(current_folder() + "/1、开机显示屏 配置文件 (*.ini)"))
      << ui->records().back().text.toStdString();
  QFile file(out + ".ini");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the default extension";
  EXPECT_EQ(file.readAll(), QByteArray("\xb5\xda" "1\xd0\xd0\r\n\xb5\xda" "2\xd0\xd0\r\n\xb5\xda" "3\xd0\xd0\r\n\xb5\xda" "4\xd0\xd0\r\n"));

  ui->Answer(UiAnswer::Cancel());
  display->exportAction()->trigger();
  EXPECT_FALSE(display->timer()->isActive()) << "a cancelled dialog does nothing";

  struct Row {
    const char* content;
    bool taken;
  };
  const Row rows[] = {{"a\r\nb\r\nc\r\n", false}, {"a\r\nb\r\nc\r\nd\r\ne\r\n", false}, {"$Ma\r\nb\r\nc\r\nd\r\n", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.content);
    const QString in = CurrentFile("in.ini");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(r.content);
    f.close();
    display->timer()->stop();
    ui->ClearRecords();
    ui->Answer(UiAnswer::Text(in));
    display->importAction()->trigger();
    EXPECT_TRUE(display->timer()->isActive());
    if (r.taken) {
      EXPECT_EQ(Lines(0), (QStringList{"$Ma", "b", "c", "d"}));
      EXPECT_EQ(display->ShownScreen(), -1);
    } else {
      EXPECT_EQ(Lines(0), (QStringList{"第1行", "第2行", "第3行", "第4行"}));
      EXPECT_EQ(ui->RecordTexts(), (QStringList{"OpenFileName: : " + current_folder() + "/ 配置文件 (*.ini);;所有文件 (*)",
                                                "SystemBeep: : ", "MessageBox: ERROR: 显示文件格式不正确!"}));
    }
  }
}

// The LOGO editor: a picture loaded into an icon only adds cells (pixels below the grey 0xD2D2D2,
// red in the low byte); clearing first gives the picture alone; the mouse paints cells.
TEST_F(DisplayPages, LogoEditorLoadsPicturesClearsAndPaints) {
  LogoEditor* editor = ex->logoEditor();
  editor->SelectIcon(1);
  editor->SelectWidth(8);
  QImage picture(8, 16, QImage::Format_RGB32);
  picture.fill(Qt::white);
  picture.setPixel(0, 0, qRgb(0xD1, 0xD2, 0xD2));  // 0xD2D2D1: below
  picture.setPixel(1, 0, qRgb(0xD2, 0xD2, 0xD2));  // the threshold itself: nothing
  picture.setPixel(2, 0, qRgb(0xFF, 0xFF, 0xD1));  // 0xD1FFFF: below, though light
  picture.setPixel(3, 0, qRgb(0x00, 0x00, 0xD3));  // 0xD30000: above, though dark
  picture.setPixel(7, 15, qRgb(0, 0, 0));
  const QString png = CurrentFile("logo.png");
  ASSERT_TRUE(picture.save(png));
  editor->SetIconCell(5, 5, true);

  ui->Answer(UiAnswer::Text(png));
  editor->loadAction()->trigger();
  auto cells = [&] {
    QStringList on;
    for (int c = 0; c < kIconColumns; ++c)
      for (int r = 0; r < kIconRows; ++r)
        if (editor->GetIconCell(c, r)) on << QStringLiteral("%1,%2").arg(c).arg(r);
    return on;
  };
  EXPECT_EQ(cells(), (QStringList{"0,0", "2,0", "5,5", "7,15"}));
  EXPECT_TRUE(ui->records().back().text.startsWith(current_folder() + "/ "));
  EXPECT_EQ(ex->icons()[1].size, 0) << "the width chosen by the control is not the icon's size";

  editor->clearAction()->trigger();
  EXPECT_TRUE(cells().isEmpty());
  ui->Answer(UiAnswer::Text(png));
  editor->loadAction()->trigger();
  EXPECT_EQ(cells(), (QStringList{"0,0", "2,0", "7,15"}));
  EXPECT_TRUE(ex->icons()[0].cells == IconGrid().cells) << "only the selected icon";

  // Mouse: a press toggles and, turning a cell on, paints while the button is held.
  editor->clearAction()->trigger();
  QWidget* grid = editor->grid();
  QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(1, 1));
  QMouseEvent move(QEvent::MouseMove, QPointF(13, 7), grid->mapToGlobal(QPointF(13, 7)), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(grid, &move);
  QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(13, 7));
  QMouseEvent after(QEvent::MouseMove, QPointF(25, 7), grid->mapToGlobal(QPointF(25, 7)), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(grid, &after);
  EXPECT_EQ(cells(), (QStringList{"0,0", "2,1"}));
  QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_EQ(cells(), (QStringList{"2,1"})) << "a press on a set cell clears it";
}

}  // namespace
}  // namespace qv::controls
