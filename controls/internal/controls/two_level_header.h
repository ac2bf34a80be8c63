// A table header of two title rows. A column whose model title reads "group|title" shows
// "title" in the lower row and shares one upper cell, "group", with the columns next to it of
// the same group; a title without "|" fills both rows.
#pragma once
#include <QHeaderView>
#include <utility>
#include <QString>

namespace qv::controls {

class TwoLevelHeader final : public QHeaderView {
  Q_OBJECT
 public:
  explicit TwoLevelHeader(QWidget* parent = nullptr);

  // The two parts of a column's title: the group ("" when it has none) and its own title.
  QString GroupTitle(int logical) const;
  QString OwnTitle(int logical) const;
  // The visual range [first, last] of the columns sharing the group of `logical`.
  std::pair<int, int> GroupSpan(int logical) const;

  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
  QSize sectionSizeFromContents(int logical) const override;

 private:
  QString Title(int logical) const;
  void PaintCell(QPainter* painter, const QRect& cell, const QRect& clip, const QString& text, int logical) const;
};

}  // namespace qv::controls
