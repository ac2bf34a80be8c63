// The display preview: sample values in place of the tokens, the pieces of a line and where each
// is drawn, the colours of the effects, and the picture of a whole tick.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <map>
#include <vector>

#include "controls/control_helpers.h"
#include "setup/execute_view.h"
#include "support/golden_image.h"

namespace qv::controls {
namespace {

// Sunday 1 March 2026, 14:05:09.
const QDateTime kAfternoon(QDate(2026, 3, 1), QTime(14, 5, 9));
// A Wednesday with a single-digit hour, so both the am branch and the leading zero of the hour get
// exercised.
const QDateTime kMorning(QDate(2026, 3, 4), QTime(9, 7, 3));

// Switches the language for the length of one test. The language value outlives a test, so without
// the destructor a test run later would see "CHS" or "CHT" left over. The destructor also runs
// when an ASSERT leaves the test early.
class LanguageGuard {
 public:
  explicit LanguageGuard(const QString& value) : old_(LanguageValue()) { SetLanguageValue(value); }
  ~LanguageGuard() { SetLanguageValue(old_); }

 private:
  // Read in the initializer list, before the constructor body overwrites the setting.
  QString old_;
};

// PrepareLine rewrites its argument in place, so the copy lets the tests pass literals and compare
// a returned value.
QString Prepared(const QString& line, const QDateTime& now, const QLocale& locale) {
  QString text = line;
  TExecuteView::PrepareLine(text, now, locale);
  return text;
}

TEST(DisplayPreview, PrepareLinePutsInSampleValues) {
  LanguageGuard language("CHS");
  struct Row {
    const char* line;
    const char* prepared;
  };
  const QLocale zh(QLocale::Chinese, QLocale::China);
  // Upper case in the line is lowered, yet inserted values keep theirs: "$M[ENAME]" gives "$m张三",
  // while [empid] gives "A123". The [cdN] rows take N digits from a repeating 1234567890, so
  // [cd13] ends in 123. Minutes, seconds, [devid] and [DeviceWorkState] come out merely
  // lower-cased, because ReplaceLiveTokens fills them in later. An unknown token such as [xyz]
  // stays in the line.
  for (const Row& row : std::vector<Row>{
           {"[yyyy]-[mm]-[dd] [yy]", "2026-03-01 26"},
           {"[week] [weekid]", "星期日 1"},
           {"[24h] [12h] [ampm]", "14 2 pm"},
           {"[D24H][d12h][:]", "$#14$#$#2$#$#:$#"},
           {"$M[ENAME] [cresu] [paiban]", "$m张三 正常卡 上班"},
           {"[empid] [card5] [card8] [custominfo3]", "A123 12345 12345678 自定义信息3"},
           {"[devflag][devtype] [devno] [ver] [custid] [recs]/[recm] [white][dname][black]",
            "Cc 20100301 K63 001 50/1000 555"},
           {"[cd1] [cd9] [cd13] [cx10]", "1 123456789 1234567890123 1234567890"},
           {"[icon1][ICON4]", "$ico$ico"},
           {"<|AB|> [netstate] [selfcheck]", "ab 网络连接中 系统自检中"},
           {"[nn]:[ss] [dnn] [devid] [DeviceWorkState] [xyz]", "[nn]:[ss] [dnn] [devid] [deviceworkstate] [xyz]"},
           {"[month]", "3月"},
       }) {
    EXPECT_EQ(Prepared(row.line, kAfternoon, zh), row.prepared) << row.line;
  }
  // Morning: "am" and the 24-hour digits.
  EXPECT_EQ(Prepared("[12h] [ampm] [d12h]", kMorning, zh), "09 am $#09$#");
  // [weekid] counts from Sunday as 1, so this Wednesday gives 4.
  EXPECT_EQ(Prepared("[week] [weekid]", kMorning, zh), "星期三 4");
  // The C locale's AM/PM texts give the same.
  EXPECT_EQ(Prepared("[12h] [ampm] [month]", kAfternoon, QLocale::c()), "2 pm Mar");
  EXPECT_EQ(Prepared("[12h] [ampm]", kMorning, QLocale::c()), "09 am");
}

TEST(DisplayPreview, TraditionalLanguageConvertsTheSampleTexts) {
  LanguageGuard language("CHT");
  const QLocale zh(QLocale::Chinese, QLocale::China);
  // The locale stays that of China here; the traditional characters come from the language setting
  // alone.
  EXPECT_EQ(Prepared("[ename] [cresu] [netstate] [custominfo1]", kAfternoon, zh), "張三 正常卡 網絡連接中 自定義信息1");
  // The locale's 下午 is still recognised.
  EXPECT_EQ(Prepared("[12h] [ampm]", kAfternoon, zh), "2 pm");
}

TEST(DisplayPreview, LiveTokensOfTheTick) {
  const QString prepared = Prepared(
      "[devid]:[nn]:[ss] [dnn][dss] [DeviceWorkState] [CustomAgree] [Temperature] [Power] [UDiskState] [power]",
      kAfternoon, QLocale::c());
  // The input is the output of PrepareLine, so the live tokens arrive in lower case. The 7
  // replaces [devid], and 14:05:09 supplies 05 and 09; [dnn] and [dss] wrap the same digits in
  // "$#", the code for big digits.
  EXPECT_EQ(TExecuteView::ReplaceLiveTokens(prepared, kAfternoon, 7),
            "7:05:09 $#05$#$#09$# Wooking State[OK][T][Power][U][power]");
}

TEST(DisplayPreview, StrippingForTheAlignedWidth) {
  struct Row {
    const char* text;
    const char* stripped;
  };
  // Codes that only change the look vanish, while "$1" and "$o" stay. An alignment code that opens
  // the text is kept together with its later repeats ("$mab$m"), but both go when the first one
  // comes after text ("ab$mcd$m"). "$ico" grows to the ten characters "$icoicoico", which gives an
  // icon its share of the width.
  for (const Row& row : std::vector<Row>{
           {"${ab${$~c$*d$@e$^f$&g$|", "abcdefg"},
           {"$mab$m", "$mab$m"},
           {"ab$mcd$m", "abcd"},
           {"ab$lcd$rx", "abcdx"},
           {"$d1$#2$#$t3", "123"},
           {"a$icob", "a$icoicoicob"},
           {"$1ab$oc", "$1ab$oc"},
       })
    EXPECT_EQ(TExecuteView::StripForWidth(row.text), row.stripped) << row.text;
}

// Draws single segments into an in-memory image, so that positions can be checked against font
// metrics and colours against pixels. The image is not cleared between calls to Draw; a test that
// reads pixels after several calls has to refill it.
class RenderTest : public testing::Test {
 protected:
  RenderTest() : image(TExecuteView::kWidth, TExecuteView::kHeight, QImage::Format_RGB32) {
    image.fill(Qt::black);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(16);
    // Measured against the image, so the widths use the same resolution as the drawing. W gives
    // useful values only after this assignment.
    song = QFontMetrics(font, &image);
  }

  // One call: x afterwards and the rest.
  std::pair<int, QString> Draw(int x, const QString& text, bool blink = true, int scroll = 0) {
    // The painter lives only for this call, so painting has ended by the time a test reads pixels.
    QPainter painter(&image);
    QString rest;
    view.RenderSegment(painter, x, kRow, text, blink, scroll, rest);
    return {x, rest};
  }
  int W(const QString& text) const { return song.horizontalAdvance(text); }
  QRgb At(int x) const { return image.pixel(x, kRow); }

  static constexpr int kRow = 40;
  TExecuteView view;
  QImage image;
  // QFontMetrics has no default constructor; this value is a placeholder until the constructor
  // body sets the real font.
  QFontMetrics song{QFont()};
  const QRgb white = QColor(Qt::white).rgb();
  // Taken from the application palette, so a QGuiApplication must exist before the fixture is
  // built.
  const QRgb high = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
};

TEST_F(RenderTest, WhereEachPieceGoes) {
  struct Row {
    const char* text;
    int x_before;
    int x_after;
    const char* rest;
  };
  // Column codes count in widths of one full Chinese character. A hexadecimal digit n starts at (n
  // - 1) / 2 characters, rounded down: "$5" at 2, "$A" at 4, "$e" at 6 and "$f" at 7.
  const int zi = W("字");
  // The right edge is 198, so "$rab" ends there whatever its width. "${", "$*" and "$^" run to
  // their closing twin, whereas "$~", "$@" and "$&" cover one character and leave the others in
  // the rest. An unknown code such as "$x" is drawn as plain text. "$oab" with no later code only
  // moves x to the scroll position and returns "ab" for the next call.
  const std::vector<Row> rows = {
      {"$m欢迎", 5, (198 - W("欢迎")) / 2 + W("欢迎"), ""},
      // Centred on the stripped width of the whole rest: "ab" and "cd" count, the codes do not.
      {"$mab${cd${", 5, (198 - W("abcd")) / 2 + W("ab"), "${cd${"},
      // Another alignment code later on: only the segment counts.
      {"$mab$rcd", 5, (198 - W("ab")) / 2 + W("ab"), "$rcd"},
      {"$rab", 5, 198, ""},
      {"$rab$mcd", 5, 198, "$mcd"},
      {"$lab$2cd", 50, W("ab"), "$2cd"},
      {"$2ab$5cd", 50, W("ab"), "$5cd"},
      {"$5cd", 50, 2 * zi + W("cd"), ""},
      {"$Acd", 0, 4 * zi + W("cd"), ""},
      {"$ecd", 0, 6 * zi + W("cd"), ""},
      {"$fcd", 0, 7 * zi + W("cd"), ""},
      {"$tab$1cd", 10, 10 + W("ab"), "$1cd"},
      {"${张三${x", 10, 10 + W("张三"), "x"},
      {"${ab$1cd", 10, 10 + W("ab"), "$1cd"},
      {"$~abc$1d", 10, 10 + W("a"), "bc$1d"},
      {"$*ab$*", 0, W("ab"), ""},
      {"$@ab", 0, W("a"), "b"},
      {"$^ab$^c", 0, W("ab"), "c"},
      {"$&ab", 0, W("a"), "b"},
      {"$|ab", 10, 10 + W("|"), "ab"},
      {"plain text", 10, 10 + W("plain text"), ""},
      {"ab$1cd", 10, 10 + W("ab"), "$1cd"},
      {"$xy", 10, 10 + W("$xy"), ""},
      {"$", 10, 10 + W("$"), ""},
      // Scrolling: the piece is drawn at the scroll position.
      {"$oab$1", 10, -20 + W("ab"), "$1"},
      {"$oab", 10, -20, "ab"},
      {"$1a$ob", 10, W("a"), "$ob"},
  };
  for (const Row& row : rows) {
    // All rows get the scroll position -20, which shows that only "$o" makes use of it.
    const auto [x, rest] = Draw(row.x_before, row.text, true, -20);
    EXPECT_EQ(x, row.x_after) << row.text;
    EXPECT_EQ(rest, row.rest) << row.text;
  }
  // Big digits are measured in Arial 32.
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSize(32);
  const auto [x, rest] = Draw(3, "$#12$#:");
  EXPECT_EQ(x, 3 + QFontMetrics(arial, &image).horizontalAdvance("12"));
  EXPECT_EQ(rest, ":");
}

TEST_F(RenderTest, EveryPieceTakesSomethingOfTheLine) {
  // The tick draws until nothing is left: each call must shorten the text.
  for (const char* line : {"$", "$$", "$o", "$o$o", "ab$oc$", "$ico", "$ic", "$m$l$r", "${", "${${", "$~", "$~$~",
                           "$#$#", "$|$|", "$t$t", "$1$2$3", "$e", "$*$@$^$&"}) {
    // Malformed and unclosed codes are the risky input here, since a segment that consumes nothing
    // would keep the caller looping.
    QString text = line;
    while (!text.isEmpty()) {
      const auto [x, rest] = Draw(0, text);
      // ASSERT rather than EXPECT: it leaves the test at once, where EXPECT would let this loop
      // run forever on a text that does not shrink.
      ASSERT_LT(rest.size(), text.size()) << line;
      text = rest;
    }
  }
}

TEST_F(RenderTest, ColoursOfTheEffects) {
  struct Row {
    const char* text;
    bool blink;
    QRgb background;
    bool visible;  // pixels of the text's colour in the cell
  };
  // With blink off, "$*" and "$@" leave a bare highlight cell and "$^" and "$&" a bare white one.
  // Text without blinking, such as "${ab${", is drawn in white cells with the phase on.
  const std::vector<Row> rows = {
      {"ab", true, high, true},           {"${ab${", true, white, true}, {"$*ab$*", true, high, true},
      {"$*ab$*", false, high, false},     {"$^ab$^", true, white, true}, {"$^ab$^", false, white, false},
      {"$~ab", true, white, true},        {"$@ab", false, high, false},  {"$&ab", false, white, false},
  };
  for (const Row& row : rows) {
    // Black marks the untouched pixels, so the last check below can tell whether the background
    // filled the entire cell.
    image.fill(Qt::black);
    const auto [x, rest] = Draw(0, row.text, row.blink);
    // A zero width would leave the pixel loop empty and the colour counts meaningless.
    ASSERT_GT(x, 0);
    std::map<QRgb, int> colours;
    for (int px = 0; px < x; ++px)
      for (int py = kRow; py < kRow + song.height(); ++py) ++colours[image.pixel(px, py)];
    // Indexing the map adds a zero entry for a missing colour, which would also change the size
    // tested next; this check reports that case first.
    EXPECT_GT(colours[row.background], 0) << row.text;
    // One colour only when the text cannot be seen; text anti-aliasing adds others otherwise.
    EXPECT_EQ(colours.size() == 1, !row.visible) << row.text;
    EXPECT_EQ(colours.count(qRgb(0, 0, 0)), 0u) << row.text;
  }
}

TEST_F(RenderTest, IconsAreTheLogoImage) {
  QImage logo(24, 16, QImage::Format_RGB32);
  logo.fill(Qt::red);
  view.SetLogoImage(logo);
  const auto [x, rest] = Draw(10, "$icoab");
  // The pen moves by the logo's own width: 10 + 24 = 34. Pixels 10 to 33 therefore belong to the
  // icon, and 34 is still black.
  EXPECT_EQ(x, 34);
  EXPECT_EQ(rest, "ab");
  EXPECT_EQ(image.pixel(10, kRow), QColor(Qt::red).rgb());
  EXPECT_EQ(image.pixel(33, kRow + 15), QColor(Qt::red).rgb());
  EXPECT_EQ(image.pixel(34, kRow), qRgb(0, 0, 0));
  // An icon counts as ten characters when centred.
  const auto [centred, after] = Draw(0, "$m$ico");
  // The alignment code only places x here and leaves "$ico" for the next call. The centring uses
  // the text width of the ten characters, not the 24 pixels of the logo.
  EXPECT_EQ(centred, (198 - W("$icoicoico")) / 2);
  EXPECT_EQ(after, "$ico");
}

TEST(DisplayPreview, TickScrollsAndBlinks) {
  TExecuteView view;
  std::vector<int> positions;
  std::vector<bool> phases;
  // 29 ticks cover the 26 steps from -5 to -130, the wrap, and two steps after it.
  for (int tick = 0; tick < 29; ++tick) {
    view.Tick(kAfternoon, {"$oab", "", "", ""}, 1);
    positions.push_back(view.ScrollPosition());
    phases.push_back(view.BlinkPhase());
  }
  std::vector<int> expected;
  for (int p = -5; p >= -130; p -= 5) expected.push_back(p);
  expected.push_back(130);  // -135 drawn, then wrapped
  expected.push_back(125);
  expected.push_back(120);
  EXPECT_EQ(positions, expected);
  // The phase flips on every tick and is on after the first one.
  for (size_t i = 0; i < phases.size(); ++i) EXPECT_EQ(phases[i], i % 2 == 0);
}

TEST(DisplayPreview, PreviewOfCentredInverseAndIconLinesLooksAsBefore) {
  LanguageGuard language("CHS");
  TExecuteView view;
  QImage logo(16, 16, QImage::Format_RGB32);
  logo.fill(Qt::white);
  for (int i = 0; i < 16; ++i) {
    logo.setPixel(i, i, qRgb(0, 0, 0));
    logo.setPixel(15 - i, i, qRgb(0, 0, 0));
  }
  view.SetLogoImage(logo);
  // Taken before the first Tick, so it shows the display with no lines drawn.
  const QImage grid = view.PreviewImage();
  if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
    grid.save(QDir(dir).filePath("display_preview_grid.png"));
  // A single tick leaves the blink phase on. The fixed time, language and locale keep the picture
  // the same from run to run.
  view.Tick(kAfternoon, {"$M欢迎光临", "${[ename]${ [empid]", "[icon1]$5[ss]秒", "$R[yyyy]-[mm]-[dd]"}, 8,
            QLocale(QLocale::Chinese, QLocale::China));
  const QImage image = view.PreviewImage();
  if (const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR"); !dir.isEmpty())
    image.save(QDir(dir).filePath("display_preview.png"));
  // Both images are compared after the optional saves, so the files are there to look at even when
  // a comparison fails.
  EXPECT_TRUE(test::MatchesGolden(grid, "display_preview_grid"));
  EXPECT_TRUE(test::MatchesGolden(image, "display_preview"));
}

}  // namespace
}  // namespace qv::controls
