/*
 * Paints a horizontal table header in two levels, both taken from one title: the text before the
 * first '|' names the group, the rest is the column's own title. Neighbouring visible columns of
 * one group share an upper cell, and a column without a group fills the full height. Titles and
 * positions are read anew at each paint.
 */
#include "controls/two_level_header.h"

#include <QPainter>
#include <QStyleOptionHeader>
#include <utility>
#include <algorithm>

namespace qv::controls {

TwoLevelHeader::TwoLevelHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(false);
  setDefaultAlignment(Qt::AlignCenter);
}

QString TwoLevelHeader::Title(int logical) const {
  return model() == nullptr ? QString() : model()->headerData(logical, orientation(), Qt::DisplayRole).toString();
}

QString TwoLevelHeader::GroupTitle(int logical) const {
  const QString title = Title(logical);
  // Only the first bar splits: "A|B|C" gives group "A" and own title "B|C". A leading bar gives an
  // empty group, which is painted like no group.
  const qsizetype bar = title.indexOf(QLatin1Char('|'));
  return bar < 0 ? QString() : title.left(bar);
}

QString TwoLevelHeader::OwnTitle(int logical) const {
  const QString title = Title(logical);
  const qsizetype bar = title.indexOf(QLatin1Char('|'));
  return bar < 0 ? title : title.mid(bar + 1);
}

// The result holds visual indexes, so moved columns group by where they stand. For the groups A,
// A, B, A, column 0 gives {0, 1} and column 3 gives {3, 3}.
std::pair<int, int> TwoLevelHeader::GroupSpan(int logical) const {
  const QString group = GroupTitle(logical);
  int first = visualIndex(logical);
  int last = first;
  if (group.isEmpty()) return {first, last};
  auto same = [&](int visual) {
    const int l = logicalIndex(visual);
    return l >= 0 && !isSectionHidden(l) && GroupTitle(l) == group;
  };
  while (first > 0 && same(first - 1)) --first;
  while (last + 1 < count() && same(last + 1)) ++last;
  return {first, last};
}

QSize TwoLevelHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  // Two rows of text with 8 spare pixels each: a font height of 16 gives 48.
  // sectionSizeFromContents must use the same formula.
  size.setHeight(2 * (fontMetrics().height() + 8));
  return size;
}

QSize TwoLevelHeader::sectionSizeFromContents(int logical) const {
  QSize size = QHeaderView::sectionSizeFromContents(logical);
  size.setHeight(2 * (fontMetrics().height() + 8));
  return size;
}

void TwoLevelHeader::PaintCell(QPainter* painter, const QRect& cell, const QRect& clip, const QString& text,
                               int logical) const {
  QStyleOptionHeader option;
  initStyleOption(&option);
  option.rect = cell;
  option.section = logical;
  option.text = text;
  option.textAlignment = Qt::AlignCenter;
  option.position = QStyleOptionHeader::Middle;
  painter->save();
  // The style centres the text in the whole cell while only the clip is painted, which lets a wide
  // group cell be drawn in slices.
  painter->setClipRect(clip);
  style()->drawControl(QStyle::CE_Header, &option, painter, this);
  painter->restore();
}

void TwoLevelHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
  if (!rect.isValid()) return;
  if (GroupTitle(logical).isEmpty()) {
    PaintCell(painter, rect, rect, OwnTitle(logical), logical);
    return;
  }
  // The lower cell takes the odd pixel: a height of 41 splits into 20 and 21.
  const int upper = rect.height() / 2;
  // The group's cell spans its columns; each column paints its own slice of it.
  const auto [first, last] = GroupSpan(logical);
  // Each column of the group computes the same cell, so the slices meet. With widths 100 and 60
  // starting at 0, both use 0 to 160 and the second paints from 100 on.
  const int left = sectionViewportPosition(logicalIndex(first));
  const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
  const QRect group_cell(left, rect.top(), right - left, upper);
  PaintCell(painter, group_cell, QRect(rect.left(), rect.top(), rect.width(), upper), GroupTitle(logical), logical);
  const QRect own(rect.left(), rect.top() + upper, rect.width(), rect.height() - upper);
  PaintCell(painter, own, own, OwnTitle(logical), logical);
}

}  // namespace qv::controls
