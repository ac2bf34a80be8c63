// The display preview of the setup control: the four designed lines drawn into a 198 x 104 picture
// roughly as a terminal shows them, with sample values for the field tokens, the current time,
// blinking and scrolling.
//
// PrepareLine lower-cases a line and puts sample values in place of the tokens; RenderSegment
// draws one piece of a prepared line (the text after one "$" code) and hands back the rest; Tick
// is one preview tick (the display page's timer calls it every 500 ms with the UI services'
// clock; tests call it directly): the live tokens, the scroll position, the blink phase.
//
// How the preview draws what a line leaves open:
// - "$t" draws its own segment only;
// - a pair code ("${", "$*", "$^", "$#") whose segment is not closed by the same code draws the
//   segment with the effect up to the next "$" and goes on from there;
// - the single-character codes ("$~", "$@", "$&") draw the segment's first character with the
//   effect and the rest of the segment plain, and go on with the text after it.
#pragma once
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>
#include <array>

class QPainter;

namespace qv::controls {

class TExecuteView {
 public:
  static constexpr int kWidth = 198;
  static constexpr int kHeight = 104;
  static constexpr int kScrollStep = 5;
  static constexpr int kScrollWrapBelow = -130;
  static constexpr int kScrollRestart = 130;

  // The preview picture prepared as at creation: the dotted grid, then white text on the
  // highlight colour in 宋体 16.
  TExecuteView();

  QImage& PreviewImage() { return preview_; }
  const QImage& PreviewImage() const { return preview_; }
  const QImage& LogoImage() const { return logo_; }
  void SetLogoImage(const QImage& logo) { logo_ = logo; }

  // Lower-cases the line and puts the sample values in place of the tokens, with `now` as the
  // current time and `locale`'s AM/PM text: lower-cased, 上午 and 下午 (in the control's language)
  // read as "am" and "pm"; "[12h]" is the hour - 12 from 13 to 23 when that text is "pm".
  static void PrepareLine(QString& line, const QDateTime& now, const QLocale& locale = QLocale());

  // Draws the first piece of `text` at row y with the painter (on the preview picture or any
  // other of the same width); x is the start and becomes the next position; `rest` gets what is
  // still to be drawn.
  void RenderSegment(QPainter& painter, int& x, int y, const QString& text, bool blink, int scroll,
                     QString& rest) const;
  // The same on the preview picture.
  void RenderSegment(int& x, int y, const QString& text, bool blink, int scroll, QString& rest);

  // The width the centred and right-aligned codes measure `text` by, after the stripping rule.
  static QString StripForWidth(const QString& text);

  // One preview tick: scroll position - 5, the canvas cleared, the four lines prepared, the live
  // tokens ([devid], [nn], [ss], [dnn], [dss], the device-state tokens) put in and each line
  // drawn; then the scroll position wraps below -130 to 130 and the blink phase flips.
  void Tick(const QDateTime& now, const std::array<QString, 4>& lines, int dev_id,
            const QLocale& locale = QLocale());
  // The live tokens of one prepared line, as the tick puts them in.
  static QString ReplaceLiveTokens(const QString& prepared, const QDateTime& now, int dev_id);

  int ScrollPosition() const { return scroll_; }
  bool BlinkPhase() const { return blink_; }
  void ResetScroll() { scroll_ = 0; blink_ = false; }

 private:
  QImage preview_;
  QImage logo_;
  int scroll_ = 0;
  bool blink_ = false;
};

}  // namespace qv::controls
