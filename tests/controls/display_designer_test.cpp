// The display layout designer: its vocabulary, its lists, building lines from elements and
// parsing lines (characters, not bytes) back into elements, and the element handling.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "deviceapi/display_template.h"
#include "setup/panel_display.h"
#include "support/golden_image.h"
#include "text/gbk_text.h"

namespace qv::controls {
namespace {

// Gives a test its own designer over an empty temporary folder, with the editors reset and the
// vocabulary built. Lines are numbered 1 to 4 throughout, and elements are compared in a flat text
// form so that a failure shows the whole line at once.
class DesignerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder is where the designer looks for options.ini. It is empty at this point, so a test
    // starts with the preset's lists until it calls WriteOptions.
    designer.InitDesigner(folder.path());
    designer.ResetEditors();
    designer.BuildTokenTable();
  }

  // The elements of a line as "kind|text|colctrl|effect".
  std::vector<std::string> Elements(int line) const {
    std::vector<std::string> out;
    for (const QPushButton* button : designer.LineButtons(line)) {
      const TItemProperty* item = designer.ItemOf(button);
      // The last three values go into one arg() call, which fills their places in a single pass. A
      // text that itself contains something like %3 is therefore kept as it is. The kinds print as
      // 0 text, 1 time, 2 device, 3 card and 4 logo, so a centred text in an inverse pair reads
      // "0|欢迎|$M|2${".
      out.push_back(QStringLiteral("%1|%2|%3|%4")
                        .arg(item->Kind)
                        .arg(item->Kind == TItemProperty::kText ? item->Text : item->Token, item->ColCtrl, item->Effect)
                        .toStdString());
    }
    return out;
  }

  // Takes bytes already in GBK and writes them without text translation, so the CR LF in the tests
  // reach the disk unchanged. Opening for writing truncates, so a second call replaces the file.
  // The QFile closes on return, which flushes the bytes before the designer reads them.
  void WriteOptions(const std::string& gbk) {
    QFile file(folder.filePath("options.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gbk.data(), static_cast<qint64>(gbk.size()));
  }

  // Selects by the code stored as item data, not by the description shown. An empty value finds
  // the "没有" entry. A code that is not listed gives -1 and fails here, since setting index -1
  // would silently clear the choice.
  static void SetValue(QComboBox* list, const QString& value) {
    const int index = list->findData(value);
    ASSERT_GE(index, 0) << value.toStdString();
    list->setCurrentIndex(index);
  }

  // Must stay declared before the designer: members are destroyed in reverse order, so the folder
  // is deleted only after the designer that was given its path.
  QTemporaryDir folder;
  TPanelDisplay designer;
};

TEST_F(DesignerTest, PresetTextHasTheMendedLabelsAndEveryFieldIsADeviceTag) {
  const QStringList& preset = TPanelDisplay::DefaultPreset();
  EXPECT_TRUE(preset.contains("[d12h]=大12小时制小时"));
  EXPECT_TRUE(preset.contains("[12h]=12小时制小时"));
  EXPECT_TRUE(preset.contains("[cd9]=9位10进制卡号"));
  // This entry appears twice in the preset, so a change that drops duplicates from the list would
  // fail here.
  EXPECT_EQ(preset.count("[devtype]=机器型号"), 2);
  EXPECT_EQ(preset.indexOf("[TimeString]"), 0);
  EXPECT_EQ(preset.last(), "2$^=反显并闪烁");

  // Every field token the designer offers is one the devices know.
  QString section;
  for (const QString& line : preset) {
    // Both section headers and field entries start with a bracket; only the missing "=" tells them
    // apart. "[TimeString]" opens a section, while "[cd9]=9位10进制卡号" is an entry of the current
    // one.
    if (line.startsWith('[') && !line.contains('=')) section = line;
    // Column and effect codes such as $M are layout marks, not fields, so they are not looked up
    // among the device tags. Lines without "=" have no token to cut out.
    if (section == "[ColCtrl]" || section == "[EffectString]" || !line.contains('=')) continue;
    const QString token = line.left(line.indexOf('='));
    bool known = false;
    // The tag's size is passed along with its data, so the comparison does not depend on a
    // terminating zero.
    for (const deviceapi::DisplayTag& tag : deviceapi::DisplayTemplateTags)
      known = known || QString::fromLatin1(tag.text.data(), static_cast<qsizetype>(tag.text.size())) == token;
    EXPECT_TRUE(known) << token.toStdString();
  }
}

TEST_F(DesignerTest, TokenLookupIgnoresCaseAndGivesTheTableSpelling) {
  struct Row {
    const char* asked;
    const char* token;
    const char* section;
    const char* description;
  };
  // The asked code differs from the table in case for all rows but "2${" and "[icon3]", and the
  // answer must carry the table's spelling: "$l" comes back as "$L", but "$E" as "$e". Neither
  // upper nor lower case alone would be right.
  for (const Row& row : std::vector<Row>{{"$l", "$L", "ColCtrl", "居左"},
                                         {"$E", "$e", "ColCtrl", "第14列"},
                                         {"2${", "2${", "EffectString", "反显"},
                                         {"[ENAME]", "[ename]", "CardString", "姓名"},
                                         {"[deviceworkstate]", "[DeviceWorkState]", "DeviceString", "设备工作状态"},
                                         {"[icon3]", "[icon3]", "LogoString", "LOGO3"}}) {
    const auto entry = designer.FindToken(row.asked);
    ASSERT_TRUE(entry) << row.asked;
    EXPECT_EQ(entry->token, row.token);
    EXPECT_EQ(entry->section, row.section);
    EXPECT_EQ(entry->description, row.description);
  }
  // Comment lines are no entries; neither is an empty or unknown code.
  EXPECT_FALSE(designer.FindToken("$P"));
  EXPECT_FALSE(designer.FindToken(""));
  EXPECT_FALSE(designer.FindToken("[foo]"));
}

TEST_F(DesignerTest, ListsComeFromThePresetSections) {
  // Before a tool is chosen, the time entries are already loaded but the list is disabled. The
  // description is what the user sees and the token is the item data.
  EXPECT_EQ(designer.cbBtnProperty()->count(), 17);
  EXPECT_EQ(designer.cbBtnProperty()->itemText(0), "4位年");
  EXPECT_EQ(designer.cbBtnProperty()->itemData(0).toString(), "[yyyy]");
  EXPECT_FALSE(designer.cbBtnProperty()->isEnabled());
  // 没有, the seven codes (the two comments left out), fifteen columns.
  EXPECT_EQ(designer.cbColCtrl()->count(), 22);
  EXPECT_EQ(designer.cbColCtrl()->itemText(0), "没有");
  EXPECT_EQ(designer.cbColCtrl()->itemData(0).toString(), "");
  EXPECT_EQ(designer.cbColCtrl()->findData("$P"), -1);
  EXPECT_EQ(designer.cbColCtrl()->itemData(21).toString(), "$f");
  EXPECT_EQ(designer.cbEffect()->count(), 6);
  EXPECT_EQ(designer.cbEffect()->itemData(4).toString(), "$|");

  // A tool click swaps the property list and sets which editors can be used. Field kinds have a
  // fixed caption, so the caption edit is empty and disabled; text has no token, so there the
  // caption edit is enabled and the property list is not.
  designer.ToolClicked(TItemProperty::kLogo);
  EXPECT_EQ(designer.ListKind(), "LOGO");
  EXPECT_EQ(designer.cbBtnProperty()->count(), 4);
  EXPECT_EQ(designer.edCaption()->text(), "");
  EXPECT_FALSE(designer.edCaption()->isEnabled());
  designer.DeviceToolClicked();
  EXPECT_EQ(designer.ListKind(), "设备");
  EXPECT_EQ(designer.cbBtnProperty()->count(), 18);
  designer.ToolClicked(TItemProperty::kText);
  EXPECT_EQ(designer.ListKind(), "文本");
  EXPECT_EQ(designer.edCaption()->text(), "文本内容");
  EXPECT_TRUE(designer.edCaption()->isEnabled());
  EXPECT_FALSE(designer.cbBtnProperty()->isEnabled());
}

TEST_F(DesignerTest, TimeListFromOptionsIni) {
  // description=value, GBK on disk; comments skipped; the list ends at the first blank line.
  WriteOptions(text::ToGbk("[Other]\r\n年=[yy]\r\n[timestring]\r\n年份=[yyyy]\r\n;x=y\r\n//a=b\r\n时:分=[24h]:[nn]\r\n"
                           "\r\n秒=[ss]\r\n"));
  // Another kind is chosen first so that going back to time has to load the list again, now from
  // the file just written.
  designer.ToolClicked(TItemProperty::kDevice);
  designer.ToolClicked(TItemProperty::kTime);
  QComboBox* list = designer.cbBtnProperty();
  // Two entries are left of the five description lines outside the comments' reach: 年 belongs to
  // another section, 秒 comes after the blank line, and the lines starting with ; and // are
  // skipped. The section is found although its name is in lower case.
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0), "年份");
  EXPECT_EQ(list->itemData(0).toString(), "[yyyy]");
  EXPECT_EQ(list->itemText(1), "时:分");
  // The file has the description on the left of "=", the reverse of the preset, and its value may
  // join several tokens with plain characters between them.
  EXPECT_EQ(list->itemData(1).toString(), "[24h]:[nn]");

  // A file without the section empties the list.
  WriteOptions("[Other]\r\na=b\r\n");
  // A present file without the section differs from an absent one: here the list becomes empty,
  // while below, with the file removed, the preset's 17 entries come back.
  designer.ToolClicked(TItemProperty::kDevice);
  designer.ToolClicked(TItemProperty::kTime);
  EXPECT_EQ(list->count(), 0);

  // Without the file the preset's list stays.
  ASSERT_TRUE(QFile::remove(folder.filePath("options.ini")));
  designer.ToolClicked(TItemProperty::kDevice);
  designer.ToolClicked(TItemProperty::kTime);
  EXPECT_EQ(list->count(), 17);
}

// Parsing lines, and building them back.
TEST_F(DesignerTest, ParsingAndBuildingLines) {
  struct Row {
    QString line;
    std::vector<std::string> elements;
    QString built;  // empty: the line itself
  };
  // An effect starting with 2 is a pair, written on both sides of its element; a single effect is
  // written once, after it. "$M${欢迎${" gives one text with $M and 2${. A single effect right after
  // a field does not attach to it but becomes an empty text: "[ename]$|" gives two elements and
  // still builds to the same line. "$labc" builds as "$Labc" because the table's spelling is used.
  const std::vector<Row> rows = {
      {"$M${欢迎${", {"0|欢迎|$M|2${"}, ""},
      {"[ename]$|", {"3|[ename]||", "0|||$|"}, ""},
      {"$Labc$Rdef", {"0|abc|$L|", "0|def|$R|"}, ""},
      {"[yyyy]-[mm]", {"1|[yyyy]||", "0|-||", "1|[mm]||"}, ""},
      {"$labc", {"0|abc|$L|"}, "$Labc"},
      {"[foo]", {"0|[foo]||"}, ""},
      {"", {}, ""},
      // Characters whose GBK trail byte is a bracket stay characters.
      {"擺[ename]慮", {"0|擺||", "3|[ename]||", "0|慮||"}, ""},
      {"$L嶽揮[empid]$R擺慮", {"0|嶽揮|$L|", "3|[empid]||", "0|擺慮|$R|"}, ""},
      {"${[ename]${慮", {"3|[ename]||2${", "0|慮||"}, ""},
      // Unclosed brackets stay text.
      {"ab[cd", {"0|ab[cd||"}, ""},
      {"[ab[ename]", {"0|[ab||", "3|[ename]||"}, ""},
      // Unknown codes stay text.
      {"$x5$", {"0|$x5$||"}, ""},
      {"$5[DeviceWorkState]$*闪$*", {"2|[DeviceWorkState]|$5|", "0|闪||2$*"}, ""},
      {"$M[d24h][:][dnn]", {"1|[d24h]|$M|", "1|[:]||", "1|[dnn]||"}, ""},
      {"$e[icon1]$f[icon2]", {"4|[icon1]|$e|", "4|[icon2]|$f|"}, ""},
      {"abc$|def", {"0|abc||$|", "0|def||"}, ""},
      // A pair left open is closed by its element; a pair's element ends at a single effect.
      {"${[ename]abc${", {"3|[ename]||2${", "0|abc||2${"}, "${[ename]${${abc${"},
      {"${ab$|", {"0|ab||2${", "0|||$|"}, "${ab${$|"},
      {"[a$x$Lc]", {"0|[a$x||", "0|c]|$L|"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line.toStdString());
    // Starting from an empty designer keeps the elements of the previous row out of the
    // comparison.
    designer.ClearItems();
    designer.SetLineText(2, row.line);
    EXPECT_EQ(Elements(2), row.elements);
    const QString built = designer.GetLineText(2);
    EXPECT_EQ(built, row.built.isEmpty() ? row.line : row.built);
    EXPECT_EQ(designer.SelectedItem(), nullptr);
    // build ∘ parse is the identity on what the designer builds.
    designer.ClearItems();
    // The second pass matters for rows whose built form differs from the input. "${[ename]abc${"
    // builds as "${[ename]${${abc${", because each element closes its own pair, and that longer
    // form must then reproduce itself.
    designer.SetLineText(2, built);
    EXPECT_EQ(designer.GetLineText(2), built);
  }
}

TEST_F(DesignerTest, ParsedElementsAreNamedCaptionedAndLaidOut) {
  designer.SetLineText(1, "$M欢迎");
  designer.SetLineText(3, "[ename]abc");
  const auto first = designer.LineButtons(1);
  const auto third = designer.LineButtons(3);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(third.size(), 2u);
  EXPECT_EQ(first[0]->objectName(), "btn1text1");
  EXPECT_EQ(third[0]->objectName(), "btn3card2");
  EXPECT_EQ(third[0]->text(), "姓名");
  EXPECT_EQ(third[1]->objectName(), "btn3text3");
  EXPECT_EQ(third[1]->text(), "abc");
  EXPECT_EQ(third[0]->x(), 3);
  // Elements stand in a row with a gap of 3 before each. With a width of 75 the second one starts
  // at 3 + 75 + 3 = 81.
  EXPECT_EQ(third[1]->x(), 3 + third[0]->width() + 3);
  EXPECT_EQ(third[0]->size(), QSize(75, 40));
  EXPECT_EQ(designer.ItemCounter(), 3);
  designer.SetLineText(0, "abc");
  designer.SetLineText(5, "abc");
  EXPECT_EQ(designer.ItemCounter(), 3);
  EXPECT_EQ(designer.GetLineText(5), "");

  designer.ClearItems();
  EXPECT_EQ(designer.ItemCounter(), 0);
  for (int line = 1; line <= 4; ++line) EXPECT_TRUE(designer.LineButtons(line).empty());
}

TEST_F(DesignerTest, DroppedElementsComeFromTheEditors) {
  // A text element: 欢迎, centred, inverse pair.
  designer.ToolClicked(TItemProperty::kText);
  designer.edCaption()->setText("欢迎");
  SetValue(designer.cbColCtrl(), "$M");
  SetValue(designer.cbEffect(), "2${");
  // A drop builds the element from what the editors hold at that moment, so they are filled first.
  // The new element becomes the selection, shown by its blue caption.
  QPushButton* text = designer.DropItem(1, TItemProperty::kText, 200);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->objectName(), "btn1text1");
  EXPECT_EQ(text->toolTip(), "文本");
  EXPECT_EQ(designer.SelectedItem(), text);
  EXPECT_EQ(text->palette().color(QPalette::ButtonText), QColor(Qt::blue));
  EXPECT_EQ(designer.GetLineText(1), "$M${欢迎${");

  // A field element with a single effect, dropped in front of it.
  designer.ToolClicked(TItemProperty::kCard);
  // Choosing a tool ends the selection, so the editor changes that follow describe the next
  // element and leave the text alone.
  EXPECT_EQ(text->palette().color(QPalette::ButtonText), QColor(Qt::black));
  SetValue(designer.cbBtnProperty(), "[ename]");
  SetValue(designer.cbColCtrl(), "");
  SetValue(designer.cbEffect(), "$|");
  // The horizontal position decides the order: 1 lies left of the existing element, so the field
  // goes in front of it. Its name still carries number 2, as the counter follows creation and not
  // place.
  QPushButton* field = designer.DropItem(1, TItemProperty::kCard, 1);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->objectName(), "btn1card2");
  EXPECT_EQ(field->text(), "姓名");
  EXPECT_EQ(designer.GetLineText(1), "[ename]$|$M${欢迎${");

  // Selecting shows an element in the editors; editing applies to it.
  designer.SelectItem(text);
  EXPECT_EQ(designer.edCaption()->text(), "欢迎");
  EXPECT_FALSE(designer.cbBtnProperty()->isEnabled());
  EXPECT_EQ(designer.cbColCtrl()->currentData().toString(), "$M");
  designer.edCaption()->setText("再见");
  // An empty effect removes both halves of the pair, so the line changes from $M${欢迎${ to $M再见.
  SetValue(designer.cbEffect(), "");
  designer.ApplyEditors();
  EXPECT_EQ(text->text(), "再见");
  EXPECT_EQ(designer.GetLineText(1), "[ename]$|$M再见");

  // Enter in the caption edit applies it too.
  designer.edCaption()->setText("你好");
  QTest::keyClick(designer.edCaption(), Qt::Key_Return);
  EXPECT_EQ(designer.GetLineText(1), "[ename]$|$M你好");

  designer.SelectItem(field);
  EXPECT_EQ(designer.ListKind(), "刷卡");
  EXPECT_EQ(designer.cbBtnProperty()->currentData().toString(), "[ename]");
  EXPECT_FALSE(designer.edCaption()->isEnabled());
  // Leaving an editor applies the editors.
  SetValue(designer.cbBtnProperty(), "[empid]");
  // The window is not shown in this test, so no real focus change can occur; the event is
  // delivered by hand, and at once.
  QFocusEvent leave(QEvent::FocusOut);
  QApplication::sendEvent(designer.cbBtnProperty(), &leave);
  EXPECT_EQ(field->text(), "工号");
  EXPECT_EQ(designer.GetLineText(1), "[empid]$|$M你好");

  // ActDel removes the selection; without one it does nothing.
  designer.ActDel()->trigger();
  EXPECT_EQ(designer.GetLineText(1), "$M你好");
  // Removing the field closes the gap, and the remaining text moves to the left margin.
  EXPECT_EQ(designer.LineButtons(1).front()->x(), 3);
  designer.ActDel()->trigger();
  EXPECT_EQ(designer.GetLineText(1), "$M你好");

  // A parsed time field selected loads the time list.
  designer.SetLineText(4, "[ss]");
  designer.SelectItem(designer.LineButtons(4).front());
  EXPECT_EQ(designer.ListKind(), "时间");
  EXPECT_EQ(designer.cbBtnProperty()->currentText(), "2位时间秒");
}

TEST_F(DesignerTest, ToolButtonsDragOntoLinePanels) {
  designer.show();
  QPushButton* tool = designer.toolButton(TItemProperty::kTime);
  const QPoint home = tool->pos();
  // Builds the mouse events by hand. The held buttons are those after the event, so a release
  // reports none while a press and a move report the left one. The global position is worked out
  // at sending time, because the target itself moves during a drag.
  const auto send = [](QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  // Pressed, moved so that its corner lies inside line 2, let go: one time element there.
  QWidget* panel = designer.PanelLine(2);
  send(tool, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(tool->property("dragTag").toInt(), TPanelDisplay::kDragMarker);
  // With the pointer at the middle of the tool, its top left corner lies at (40, 10) inside the
  // panel. The sum is in the coordinates of the parent shared by tool and panel, hence
  // mapFromParent below.
  const QPoint target = panel->geometry().topLeft() + QPoint(40, 10) + QPoint(tool->width() / 2, tool->height() / 2);
  send(tool, QEvent::MouseMove, tool->mapFromParent(target), Qt::NoButton);
  send(tool, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(tool->pos(), home);
  EXPECT_EQ(tool->property("dragTag").toInt(), 0);
  ASSERT_EQ(designer.LineButtons(2).size(), 1u);
  // No editor was touched, so the element takes the first entry of the time list.
  EXPECT_EQ(designer.GetLineText(2), "[yyyy]");

  // Let go outside the four panels: nothing.
  send(tool, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
  send(tool, QEvent::MouseMove, QPoint(5, 400), Qt::NoButton);
  send(tool, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton);
  EXPECT_EQ(designer.ItemCounter(), 1);
  // The corner point of a panel does not count as inside it, so this drop creates nothing.
  EXPECT_EQ(designer.DropToolAt(TItemProperty::kTime, designer.PanelLine(4)->geometry().topLeft()), nullptr);

  // An element dragged past its neighbour changes places with it.
  designer.SetLineText(3, "ab[ename]");
  // Keeps the order from before the drag, so buttons[0] still means the "ab" element after the two
  // have changed places.
  auto buttons = designer.LineButtons(3);
  ASSERT_EQ(buttons.size(), 2u);
  send(buttons[0], QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
  send(buttons[0], QEvent::MouseMove, buttons[0]->mapFromParent(QPoint(400, 20)), Qt::NoButton);
  // The element follows the pointer only sideways and keeps its height in the line.
  EXPECT_EQ(buttons[0]->y(), 5);
  send(buttons[0], QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton);
  EXPECT_EQ(designer.GetLineText(3), "[ename]ab");
}

TEST_F(DesignerTest, AddDialogAddsNothing) {
  bool ran = false;
  // The runner is handed the dialog in place of a modal run that would wait for a user. It is
  // called within trigger(), so the flag can be checked right after. OK leaves the dialog open,
  // and only Cancel closes it.
  designer.SetAddDialogRunner([&](TFAddBtn& dialog) {
    ran = true;
    EXPECT_EQ(dialog.windowTitle(), "添加标签");
    dialog.show();
    dialog.okButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.isVisible());
  });
  designer.ActAddBtn(1)->trigger();
  EXPECT_TRUE(ran);
  EXPECT_EQ(designer.ItemCounter(), 0);
  for (int n = 2; n <= 4; ++n) EXPECT_FALSE(designer.ActAddBtn(n)->isEnabled());
}

TEST_F(DesignerTest, DesignerHoldingFourLinesLooksAsBefore) {
  designer.SetLineText(1, "$M${欢迎光临${");
  designer.SetLineText(2, "[yyyy]-[mm]-[dd] [week]");
  designer.SetLineText(3, "$1[ename]$9[cresu]");
  designer.SetLineText(4, "[icon1]$5[d24h][:][dnn]");
  designer.show();
  const QImage image = designer.grab().toImage();
  // The image is saved only when the variable names a folder, and before the comparison; the
  // comparison itself runs in either case.
  if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
    image.save(QDir(dir).filePath("display_designer.png"));
  EXPECT_TRUE(test::MatchesGolden(image, "display_designer"));
}

}  // namespace
}  // namespace qv::controls
