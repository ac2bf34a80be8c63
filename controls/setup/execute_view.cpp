/*
 * Paints a four-line preview of a device display into an image, with sample values in place of
 * device data. Tick drives it: each line goes through PrepareLine, then ReplaceLiveTokens, and
 * RenderSegment then draws one piece after another, handing back the rest of the text and moving x
 * along. PrepareLine has to come first, because the later steps match lower-case tokens and read
 * the "$" codes it inserts. The scroll position and the blink phase are kept between ticks and are
 * the same for all four lines of one tick.
 */
#include "setup/execute_view.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <utility>
#include <vector>

#include "controls/control_helpers.h"

namespace qv::controls {
namespace {

const QString kDollar = QStringLiteral("$");
// The sample digits of the card number tokens.
const QString kSampleDigits = QStringLiteral("1234567890123");

// Alignment, column starts and line height are measured in this font, so a painter must carry it
// before Width is called.
QFont PreviewFont() {
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(16);
  return font;
}

QFont BigDigitFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(32);
  return font;
}

QColor Highlight() { return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight); }

// Pads to two places: 7 gives "07".
QString TwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Draws `text` at (x, y) with its cell filled, as a canvas with a solid brush does; its width.
int DrawText(QPainter& painter, int x, int y, const QString& text, const QColor& pen, const QColor& brush) {
  const QFontMetrics metrics = painter.fontMetrics();
  const int width = metrics.horizontalAdvance(text);
  // Empty text paints nothing and returns width 0, so callers can add the result without a test.
  if (!text.isEmpty()) {
    painter.fillRect(QRect(x, y, width, metrics.height()), brush);
    painter.setPen(pen);
    painter.drawText(QRect(x, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  }
  return width;
}

int Width(const QPainter& painter, const QString& text) { return painter.fontMetrics().horizontalAdvance(text); }

// The two code characters dropped: the segment up to the next "$" and the rest from there.
std::pair<QString, QString> Split(const QString& text) {
  // The text must start with a two-character code, as those characters are dropped unseen.
  // "$lab$rcd" gives "ab" and "$rcd"; without a further "$" the second part is empty.
  const QString after = text.mid(2);
  const qsizetype next = after.indexOf(kDollar);
  if (next < 0) return {after, QString()};
  return {after.left(next), after.mid(next)};
}

enum class Look { kPlain, kInverse, kFlash, kInverseFlash };

// The pair is pen, then brush. In the off phase of a flash both are the same colour, so the text
// vanishes but keeps its width and what follows does not shift.
std::pair<QColor, QColor> Colours(Look look, bool blink) {
  const QColor white = Qt::white;
  const QColor high = Highlight();
  switch (look) {
    case Look::kPlain:
      return {white, high};
    case Look::kInverse:
      return {high, white};
    case Look::kFlash:
      return blink ? std::pair{white, high} : std::pair{high, high};
    case Look::kInverseFlash:
      return blink ? std::pair{high, white} : std::pair{white, white};
  }
  return {white, high};
}

// Removes every occurrence of `code` when its first occurrence stands after the first character.
void RemoveWhenNotFirst(QString& text, const QString& code) {
  // A code at the very start protects its later occurrences too: "a$mb" becomes "ab", but "$ma$mb"
  // stays as it is.
  if (text.indexOf(code) > 0) text.remove(code);
}

}  // namespace

TExecuteView::TExecuteView() : preview_(kWidth, kHeight, QImage::Format_RGB32) {
  // The dotted 8-pixel grid on white shows until the first Tick, which fills the whole image.
  preview_.fill(Qt::white);
  QPainter painter(&preview_);
  QPen grid(Qt::gray);
  grid.setStyle(Qt::DotLine);
  grid.setWidth(1);
  painter.setPen(grid);
  for (int y = 8; y <= 120; y += 8) painter.drawLine(0, y, kWidth - 1, y);
  for (int x = 8; x <= 200; x += 8) painter.drawLine(x, 0, x, kHeight - 1);
}

void TExecuteView::PrepareLine(QString& line, const QDateTime& now, const QLocale& locale) {
  // The tokens below are matched in lower case. Plain text is lowered as well, and so are column
  // codes: "$A" becomes "$a", which RenderSegment raises again for its lookup.
  line = line.toLower();
  const QDate date = now.date();
  const QTime time = now.time();
  const int hour = time.hour();
  QString ampm = hour < 12 ? locale.amText() : locale.pmText();
  // The locale's own words are brought to "am" and "pm", because the 12-hour value below tests for
  // "pm".
  ampm.replace(TranslateText(QStringLiteral("上午")), QStringLiteral("am"));
  ampm.replace(TranslateText(QStringLiteral("下午")), QStringLiteral("pm"));
  ampm = ampm.toLower();
  const QString h24 = TwoDigits(hour);
  // Hours 13 to 23 lose 12 and get no leading zero: 15 gives "3". Other hours keep the 24-hour
  // form, so 9 gives "09" and midnight "00".
  const QString h12 = ampm == QLatin1String("pm") && hour >= 13 && hour <= 23 ? QString::number(hour - 12) : h24;

  // QDate counts Monday as 1 and Sunday as 7. Taking that modulo 7 puts Sunday at 0, so "[weekid]"
  // runs from 1 for Sunday to 7 for Saturday, and the weekday name is picked with the same index.
  // Values such as "$#15$#" carry drawing codes that RenderSegment acts on later.
  std::vector<std::pair<QString, QString>> table = {
      {QStringLiteral("[yyyy]"), QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))},
      {QStringLiteral("[yy]"), TwoDigits(date.year() % 100)},
      {QStringLiteral("[mm]"), TwoDigits(date.month())},
      {QStringLiteral("[month]"), locale.monthName(date.month(), QLocale::ShortFormat)},
      {QStringLiteral("[dd]"), TwoDigits(date.day())},
      {QStringLiteral("[weekid]"), QString::number(date.dayOfWeek() % 7 + 1)},
      {QStringLiteral("[week]"), WeekdayNames().at(date.dayOfWeek() % 7)},
      {QStringLiteral("[24h]"), h24},
      {QStringLiteral("[12h]"), h12},
      {QStringLiteral("[d24h]"), QStringLiteral("$#") + h24 + QStringLiteral("$#")},
      {QStringLiteral("[d12h]"), QStringLiteral("$#") + h12 + QStringLiteral("$#")},
      {QStringLiteral("[:]"), QStringLiteral("$#:$#")},
      {QStringLiteral("[ampm]"), ampm},
      {QStringLiteral("[empid]"), QStringLiteral("A123")},
      {QStringLiteral("[ename]"), TranslateText(QStringLiteral("张三"))},
      {QStringLiteral("[cresu]"), TranslateText(QStringLiteral("正常卡"))},
      {QStringLiteral("[paiban]"), TranslateText(QStringLiteral("上班"))},
      {QStringLiteral("[card5]"), kSampleDigits.left(5)},
      {QStringLiteral("[card8]"), kSampleDigits.left(8)},
  };
  for (int n = 1; n <= 4; ++n)
    table.emplace_back(QStringLiteral("[custominfo%1]").arg(n), TranslateText(QStringLiteral("自定义信息%1").arg(n)));
  table.insert(table.end(), {
                                {QStringLiteral("[devflag]"), QStringLiteral("C")},
                                {QStringLiteral("[devno]"), QStringLiteral("20100301")},
                                {QStringLiteral("[devtype]"), QStringLiteral("c")},
                                {QStringLiteral("[ver]"), QStringLiteral("K63")},
                                {QStringLiteral("[custid]"), QStringLiteral("001")},
                                {QStringLiteral("[recs]"), QStringLiteral("50")},
                                {QStringLiteral("[recm]"), QStringLiteral("1000")},
                                {QStringLiteral("[white]"), QStringLiteral("5")},
                                {QStringLiteral("[dname]"), QStringLiteral("5")},
                                {QStringLiteral("[black]"), QStringLiteral("5")},
                            });
  // The number is also the length: "[cd5]" gives "12345". The closing bracket is part of the
  // token, so "[cd1]" does not match inside "[cd13]".
  for (int n = 1; n <= 13; ++n) table.emplace_back(QStringLiteral("[cd%1]").arg(n), kSampleDigits.left(n));
  for (int n = 1; n <= 10; ++n) table.emplace_back(QStringLiteral("[cx%1]").arg(n), kSampleDigits.left(n));
  // The four icon tokens share one code, so each of them draws the same logo.
  for (int n = 1; n <= 4; ++n) table.emplace_back(QStringLiteral("[icon%1]").arg(n), QStringLiteral("$ico"));
  table.insert(table.end(), {
                                {QStringLiteral("<|"), QString()},
                                {QStringLiteral("|>"), QString()},
                                {QStringLiteral("[netstate]"), TranslateText(QStringLiteral("网络连接中"))},
                                {QStringLiteral("[selfcheck]"), TranslateText(QStringLiteral("系统自检中"))},
                            });
  // Replacement follows table order, each step working on the result of the one before. Tokens not
  // listed, such as "[nn]", stay in the line for ReplaceLiveTokens.
  for (const auto& [token, value] : table) line.replace(token, value);
}

QString TExecuteView::StripForWidth(const QString& text) {
  QString s = text;
  // These codes draw nothing themselves and would make the measured text too wide: "ab${cd${" is
  // measured as "abcd".
  for (const char* code : {"${", "$~", "$*", "$@", "$^", "$&", "$|"}) s.remove(QLatin1String(code));
  RemoveWhenNotFirst(s, QStringLiteral("$m"));
  RemoveWhenNotFirst(s, QStringLiteral("$l"));
  RemoveWhenNotFirst(s, QStringLiteral("$r"));
  for (const char* code : {"$d", "$#", "$t"}) s.remove(QLatin1String(code));
  // A picture has no text width, so a longer run of letters stands in for it in the measurement.
  s.replace(QStringLiteral("$ico"), QStringLiteral("$icoicoico"));
  return s;
}

void TExecuteView::RenderSegment(QPainter& painter, int& x, int y, const QString& text, bool blink, int scroll,
                                 QString& rest) const {
  // The other overload passes a fresh painter with a different font, and the widths below come
  // from the painter's current font.
  painter.setFont(PreviewFont());
  // Returns the width and leaves x alone, because some codes add to x while others set it anew.
  const auto draw = [&](int at, const QString& s, Look look) {
    const auto [pen, brush] = Colours(look, blink);
    return DrawText(painter, at, y, s, pen, brush);
  };
  const QString head = text.left(2);
  const QString upper = head.toUpper();

  // An effect pair: the segment drawn with it; a closing code right after the segment is dropped.
  const auto pair = [&](Look look) {
    // "${ab${cd" draws "ab" with the effect, drops the second "${" and leaves "cd" to be drawn
    // plain. Without a closing code the effect still ends at the next "$".
    auto [segment, after] = Split(text);
    if (after.startsWith(head)) after.remove(0, 2);
    x += draw(x, segment, look);
    rest = after;
  };
  // A single-character effect: the segment's first character drawn with it; the rest of the
  // segment and what follows it come next.
  const auto single = [&](Look look) {
    // "$~abc" draws "a" with the effect and hands back "bc". An empty segment draws nothing and
    // passes on what follows.
    const auto [segment, after] = Split(text);
    x += draw(x, segment.left(1), look);
    rest = segment.mid(1) + after;
  };
  // An aligned segment: `others` are the codes after which only the segment itself is measured.
  const auto aligned = [&](const QString& other1, const QString& other2, bool right) {
    const auto [segment, after] = Split(text);
    // The line is placed as a whole when no other alignment code follows: for "$mab$~cd" the width
    // of "abcd" is centred, "ab" is drawn and the rest continues from x. In "$mab$rcd" the "$r"
    // part finds its own place, so "ab" is measured alone.
    const QString whole = segment + after;
    const int measured = whole.contains(other1) || whole.contains(other2) ? Width(painter, segment)
                                                                           : Width(painter, StripForWidth(whole));
    // Text wider than the image gives a negative start: centred text is then clipped at both ends,
    // right-aligned text at its left.
    const int start = right ? kWidth - measured : (kWidth - measured) / 2;
    x = start + draw(start, segment, Look::kPlain);
    rest = after;
  };

  static const QStringList kColumns = {QStringLiteral("$1"), QStringLiteral("$2"), QStringLiteral("$3"),
                                       QStringLiteral("$4"), QStringLiteral("$5"), QStringLiteral("$6"),
                                       QStringLiteral("$7"), QStringLiteral("$8"), QStringLiteral("$9"),
                                       QStringLiteral("$A"), QStringLiteral("$B"), QStringLiteral("$C"),
                                       QStringLiteral("$D"), QStringLiteral("$E"), QStringLiteral("$F")};
  if (head == QLatin1String("$l")) {
    const auto [segment, after] = Split(text);
    // Sets x from 0 instead of adding to it, so the segment goes to the left edge even after other
    // pieces.
    x = draw(0, segment, Look::kPlain);
    rest = after;
  } else if (head == QLatin1String("$m")) {
    aligned(QStringLiteral("$l"), QStringLiteral("$r"), false);
  } else if (head == QLatin1String("$r")) {
    aligned(QStringLiteral("$l"), QStringLiteral("$m"), true);
  } else if (head == QLatin1String("$t")) {
    const auto [segment, after] = Split(text);
    x += draw(x, segment, Look::kPlain);
    rest = after;
  } else if (kColumns.contains(upper)) {
    const auto [segment, after] = Split(text);
    // The code's second character is a hexadecimal column, and two columns make one full-width
    // character. "$5" and "$6" both start two characters in, "$F" seven.
    const int n = upper.mid(1).toInt(nullptr, 16);
    const int start = Width(painter, QStringLiteral("字")) * ((n - 1) / 2);
    x = start + draw(start, segment, Look::kPlain);
    rest = after;
  } else if (text.contains(QLatin1String("$o"))) {
    const QString after = text.mid(2);
    const qsizetype next = after.indexOf(kDollar);
    // Drawing starts at `scroll` instead of x. In "$oabc$ld" the segment "abc" is drawn here. In
    // "$oabc" no "$" follows, so the segment is empty, x becomes `scroll`, and "abc" is drawn from
    // there by the next call.
    const QString segment = next < 0 ? QString() : after.left(next);
    draw(scroll, segment, Look::kPlain);
    x = scroll + Width(painter, segment);
    rest = next < 0 ? after : after.mid(next);
  } else if (head == QLatin1String("${")) {
    pair(Look::kInverse);
  } else if (head == QLatin1String("$~")) {
    single(Look::kInverse);
  } else if (head == QLatin1String("$*")) {
    pair(Look::kFlash);
  } else if (head == QLatin1String("$@")) {
    single(Look::kFlash);
  } else if (head == QLatin1String("$^")) {
    pair(Look::kInverseFlash);
  } else if (head == QLatin1String("$&")) {
    single(Look::kInverseFlash);
  } else if (head == QLatin1String("$#")) {
    // The larger font must be set before the pair is drawn, as both the cell and the step of x are
    // measured in it.
    painter.setFont(BigDigitFont());
    pair(Look::kPlain);
    painter.setFont(PreviewFont());
  } else if (head == QLatin1String("$|")) {
    // The bar itself flashes; the text after the code is left for the next call.
    x += draw(x, QStringLiteral("|"), Look::kFlash);
    rest = text.mid(2);
  } else if (text.startsWith(QLatin1String("$ico"))) {
    if (!logo_.isNull()) painter.drawImage(x, y, logo_);
    // A null image has width 0, so without a logo the code is consumed and x stays put.
    x += logo_.width();
    rest = text.mid(4);
  } else {
    // The search starts at 1 so that a "$" in front with no known code is drawn as plain text:
    // "$zab$lc" draws "$zab". From 0 it would find that same "$", take an empty piece and make no
    // progress.
    const qsizetype next = text.indexOf(kDollar, 1);
    const QString part = next < 0 ? text : text.left(next);
    x += draw(x, part, Look::kPlain);
    rest = next < 0 ? QString() : text.mid(next);
  }
}

void TExecuteView::RenderSegment(int& x, int y, const QString& text, bool blink, int scroll, QString& rest) {
  // Qt allows one active painter per image, so this overload must not run while another painter is
  // open on the preview; Tick passes its own painter to the other one.
  QPainter painter(&preview_);
  RenderSegment(painter, x, y, text, blink, scroll, rest);
}

QString TExecuteView::ReplaceLiveTokens(const QString& prepared, const QDateTime& now, int dev_id) {
  QString line = prepared;
  const QString minute = TwoDigits(now.time().minute());
  const QString second = TwoDigits(now.time().second());
  // Expects a line already lowered by PrepareLine. The values put in here are not lowered again,
  // so "[OK]" keeps its capitals.
  line.replace(QStringLiteral("[devid]"), QString::number(dev_id));
  line.replace(QStringLiteral("[nn]"), minute);
  line.replace(QStringLiteral("[ss]"), second);
  // At minute 7 this gives "$#07$#", which RenderSegment draws in the big digit font.
  line.replace(QStringLiteral("[dnn]"), QStringLiteral("$#") + minute + QStringLiteral("$#"));
  line.replace(QStringLiteral("[dss]"), QStringLiteral("$#") + second + QStringLiteral("$#"));
  // The space after the bracket is part of this token and the four below, and is removed with it.
  line.replace(QStringLiteral("[deviceworkstate] "), QStringLiteral("Wooking State"));
  line.replace(QStringLiteral("[customagree] "), QStringLiteral("[OK]"));
  line.replace(QStringLiteral("[temperature] "), QStringLiteral("[T]"));
  line.replace(QStringLiteral("[power] "), QStringLiteral("[Power]"));
  line.replace(QStringLiteral("[udiskstate] "), QStringLiteral("[U]"));
  return line;
}

void TExecuteView::Tick(const QDateTime& now, const std::array<QString, 4>& lines, int dev_id,
                        const QLocale& locale) {
  scroll_ -= kScrollStep;
  QPainter painter(&preview_);
  painter.setFont(PreviewFont());
  // The text height of "永": the font's line height.
  const int line_height = painter.fontMetrics().height();
  // Clears the last tick's drawing with the colour plain text uses as its brush, so text cells do
  // not stand out from the background.
  painter.fillRect(preview_.rect(), Highlight());
  for (int i = 0; i < 4; ++i) {
    // A copy, because PrepareLine changes its argument; the caller's lines keep their tokens and
    // show the new time on the next tick.
    QString line = lines[static_cast<size_t>(i)];
    PrepareLine(line, now, locale);
    QString text = ReplaceLiveTokens(line, now, dev_id);
    // Each line starts at the left edge, and x then carries the position from piece to piece.
    int x = 0;
    // Every piece takes at least one character, so this ends; the bound only guards it.
    for (qsizetype guard = text.size() + 1; !text.isEmpty() && guard > 0; --guard) {
      QString rest;
      RenderSegment(painter, x, i * line_height, text, blink_, scroll_, rest);
      text = rest;
    }
  }
  painter.end();
  // Scroll and blink change outside the loop, so the lines of one tick stay in step. Past the
  // limit the scrolled text jumps back to its restart position.
  if (scroll_ < kScrollWrapBelow) scroll_ = kScrollRestart;
  // Flips once per tick, so a full flash takes two ticks and its speed depends on how often Tick
  // is called.
  blink_ = !blink_;
}

}  // namespace qv::controls
