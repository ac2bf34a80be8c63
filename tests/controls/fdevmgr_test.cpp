// The device list and real-time record controls, and the pinned fonts the screens render with.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <memory>

#include "manage/fdevmgr.h"
#include "support/control_fixture.h"
#include "support/golden_image.h"

namespace qv::controls {
namespace {

using PlaceholderTest = test::ControlFixture;

TEST_F(PlaceholderTest, DeviceListShowsAnEmptyGridWithThirteenTitledColumns) {
  // The control is requested here by its class id and in the other tests by name; either way
  // MakeControl must yield a TFDevMgr.
  auto* mgr = MakeControl<TFDevMgr>("{A412F1E5-F12F-4CAB-8D45-71D78CA450DF}");
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->caption(), QStringLiteral("设备信息维护"));
  struct Column {
    const char* field;
    const char* title;
    int width;
  };
  // Listed in the order seen on screen, left to right, as the loop below compares by visual
  // position and not by model column.
  const Column columns[] = {
      {"Dev_id", "机号", 40},       {"DevName", "设备名", 80},  {"DevModel", "设备型号", 60},
      {"CommType", "联机方式", 60}, {"ComPort", "串口", 40},    {"ComBaudRate", "波特率", 60},
      {"IPAddress", "IP地址", 60},  {"IPPort", "IP端口", 60},   {"Version", "版本", 60},
      {"DevType", "协议版本", 60},  {"Cls", "读头", 40},        {"ClockType", "设备用途", 80},
      {"Serial_NUM", "序列号", 60},
  };
  QHeaderView* header = mgr->grid()->horizontalHeader();
  QStringList shown;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    // The model has 16 columns and 13 are shown, so three are skipped here. Because shown grows
    // for visible columns alone, its size is the index of the next expected entry.
    if (header->isSectionHidden(logical)) continue;
    const Column& c = columns[shown.size()];
    // The header keeps the field name under Qt::UserRole and the visible title under the default
    // role, so both can be checked for the same column.
    EXPECT_EQ(mgr->table()->headerData(logical, Qt::Horizontal, Qt::UserRole).toString(), c.field);
    EXPECT_EQ(header->sectionSize(logical), c.width) << c.field;
    shown << mgr->table()->headerData(logical, Qt::Horizontal).toString();
  }
  QStringList titles;
  for (const Column& c : columns) titles << QString::fromUtf8(c.title);
  EXPECT_EQ(shown, titles);
  EXPECT_EQ(mgr->table()->columnCount(), 16) << "the table's fields";
  EXPECT_EQ(mgr->table()->rowCount(), 0);
  EXPECT_EQ(mgr->grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(mgr->actions()->actions().size(), 8);
}

TEST_F(PlaceholderTest, DeviceListMatchesItsGolden) {
  ASSERT_NE(MakeControl<TFDevMgr>("FDevMgr"), nullptr);
  // The size is fixed so that the picture compared does not depend on the window's default size.
  EXPECT_TRUE(test::MatchesGolden(Screenshot(QSize(640, 360)), "fdevmgr"));
}

TEST_F(PlaceholderTest, DeviceListMembersSucceedAndItsShortcutsDoNothing) {
  auto* mgr = MakeControl<TFDevMgr>("FDevMgr");
  ASSERT_NE(mgr, nullptr);
  for (const char* member : {"AddDevice", "DelDevice", "EditDevice"}) {
    // The argument goes in as -1 and must come back as 0, which shows that the member wrote its
    // result into the list.
    QVariantList args{-1};
    MemberStatus s = InvokeMember(mgr, member, args);
    EXPECT_TRUE(s.ok()) << member;
    EXPECT_EQ(args[0].toInt(), 0) << member;
  }
  int triggered = 0;
  for (QAction* a : mgr->actions()->actions()) QObject::connect(a, &QAction::triggered, [&] { ++triggered; });
  mgr->show();
  // Qt delivers shortcuts to the active window, so without this the key presses could do nothing
  // for the wrong reason.
  mgr->activateWindow();
  QTest::keyClick(mgr->grid(), Qt::Key_F9);
  QTest::keyClick(mgr->grid(), Qt::Key_F10);
  EXPECT_EQ(triggered, 0);
  EXPECT_TRUE(ui->records().empty());
  // Covers the three members invoked above as well as the keys: none of them may reach the device
  // server.
  EXPECT_TRUE(server->Calls().empty());
}

TEST_F(PlaceholderTest, RealTimeRecordsIsAnEmptyWindow) {
  ControlFrame* control = MakeControl("FRealReadData");
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->caption(), QStringLiteral("FRealReadData"));
  EXPECT_TRUE(control->form()->children().isEmpty());
  const QMetaObject* meta = control->metaObject();
  // methodCount includes inherited methods, so equality with ControlFrame means that the class
  // adds no signal, slot or invokable method.
  EXPECT_EQ(meta->methodCount(), ControlFrame::staticMetaObject.methodCount()) << "no member of its own";
}

// Chinese renders with the pinned font, not as boxes.
TEST(PinnedFonts, ChineseLabelRendersWithRealGlyphs) {
  QFont font(QStringLiteral("宋体"), 16);
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("WenQuanYi Zen Hei"));
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));

  QLabel label(QStringLiteral("中"));
  label.setFont(font);
  label.setStyleSheet("background: white; color: black;");
  // The label is never shown and has no layout, so it must be sized to its text before grab
  // renders it.
  label.adjustSize();
  const QImage image = label.grab().toImage();
  // Both bounds start outside the image. If no dark pixel is found, the width computed below is
  // negative and the check fails.
  int left = image.width(), right = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // Measures the span from the first to the last dark column, both included, so columns 3 to 14
  // would count as 12.
  EXPECT_GE(right - left + 1, 12) << "glyph width in pixels at 16 pt";

  QLabel sample(QStringLiteral("设备信息维护 中文标签 ABC"));
  sample.setFont(font);
  sample.setStyleSheet("background: white; color: black;");
  sample.adjustSize();
  EXPECT_TRUE(test::MatchesGolden(sample.grab().toImage(), "chinese_label"));
}

}  // namespace
}  // namespace qv::controls
