#include "setup/execute_view.h"

#include <QPainter>

namespace qv::controls {

TExecuteView::TExecuteView() : preview_(kWidth, kHeight, QImage::Format_RGB32) { preview_.fill(Qt::white); }

void TExecuteView::PrepareLine(QString& line, const QDateTime& now, const QLocale& locale) {
  (void)now;
  (void)locale;
  line = line.toLower();
}

void TExecuteView::RenderSegment(QPainter& painter, int& x, int y, const QString& text, bool blink, int scroll,
                                 QString& rest) const {
  (void)painter;
  (void)y;
  (void)blink;
  (void)scroll;
  (void)x;
  (void)text;
  rest.clear();
}

void TExecuteView::RenderSegment(int& x, int y, const QString& text, bool blink, int scroll, QString& rest) {
  QPainter painter(&preview_);
  RenderSegment(painter, x, y, text, blink, scroll, rest);
}

QString TExecuteView::StripForWidth(const QString& text) { return text; }

void TExecuteView::Tick(const QDateTime& now, const std::array<QString, 4>& lines, int dev_id, const QLocale& locale) {
  (void)now;
  (void)lines;
  (void)dev_id;
  (void)locale;
  scroll_ -= kScrollStep;
  if (scroll_ < kScrollWrapBelow) scroll_ = kScrollRestart;
  blink_ = !blink_;
}

QString TExecuteView::ReplaceLiveTokens(const QString& prepared, const QDateTime& now, int dev_id) {
  (void)now;
  (void)dev_id;
  return prepared;
}

}  // namespace qv::controls
