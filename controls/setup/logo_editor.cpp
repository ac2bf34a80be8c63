/*
 * Keeps the four LOGO icons as cell grids, converts them to and from the device's byte layout and
 * lets the user edit the one on the selected tab. The grid view holds no cells of its own: it
 * reads and writes them through the editor, which resolves the current tab on each call. Pictures
 * and mouse strokes both end in SetCell, whose bounds check lets callers pass coordinates outside
 * the grid. Changes stay in the page's icons; nothing here sends them to a device.
 */
#include "setup/logo_editor.h"

#include <QAction>
#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>

#include "controls/control_helpers.h"
#include "controls/forms.h"

namespace qv::controls {

// Cells lie column by column, so column 2, row 3 is cells[2 * 16 + 3] = cells[35]. Anything
// outside the grid reads as off.
bool IconGrid::Cell(int column, int row) const {
  if (column < 0 || column >= kIconColumns || row < 0 || row >= kIconRows) return false;
  return cells[static_cast<size_t>(column * kIconRows + row)] != 0;
}

void IconGrid::SetCell(int column, int row, bool on) {
  if (column < 0 || column >= kIconColumns || row < 0 || row >= kIconRows) return;
  cells[static_cast<size_t>(column * kIconRows + row)] = on ? 1 : 0;
}

// A size that does not fit the grid yields an empty array. With size 16 the width is 8: cell (2,
// 9) becomes bit 1 of byte 8 + 2 = 10. Cells in columns from the width on are kept in the grid but
// left out of the bytes.
QByteArray EncodeIcon(const IconGrid& icon) {
  const int size = IconSizeFits(icon.size) ? icon.size : 0;
  const int width = size / 2;
  QByteArray bytes(size, '\0');
  for (int c = 0; c < width; ++c) {
    uint8_t top = 0;
    uint8_t bottom = 0;
    for (int b = 0; b < 8; ++b) {
      if (icon.Cell(c, b)) top |= static_cast<uint8_t>(1u << b);
      if (icon.Cell(c, 8 + b)) bottom |= static_cast<uint8_t>(1u << b);
    }
    bytes[c] = static_cast<char>(top);
    bytes[width + c] = static_cast<char>(bottom);
  }
  return bytes;
}

// The width comes from the byte count, not from icon.size, which is neither read nor set: 32 bytes
// fill columns 0 to 15, both on and off cells, and later columns keep what they had.
void DecodeIcon(const QByteArray& bytes, IconGrid& icon) {
  const int width = std::min<int>(static_cast<int>(bytes.size()) / 2, kIconColumns);
  for (int c = 0; c < width; ++c) {
    const auto top = static_cast<uint8_t>(bytes[c]);
    const auto bottom = static_cast<uint8_t>(bytes[width + c]);
    for (int b = 0; b < 8; ++b) {
      icon.SetCell(c, b, (top >> b) & 1u);
      icon.SetCell(c, 8 + b, (bottom >> b) & 1u);
    }
  }
}

QString IconHex(const QByteArray& bytes) {
  QString hex;
  hex.reserve(bytes.size() * 3);
  // The cast keeps bytes from 0x80 up positive where char is signed; 0xFF must give "ff", not a
  // negative number.
  for (char byte : bytes) hex += QStringLiteral("%1 ").arg(static_cast<uint8_t>(byte), 2, 16, QLatin1Char('0'));
  return hex;
}

void LoadIconPicture(const QImage& picture, int width, IconGrid& icon) {
  if (picture.isNull() || width <= 0) return;
  // The fast transformation picks existing pixels instead of blending them, so no in-between
  // colours arise that could fall on the other side of the threshold.
  const QImage stretched = picture.convertToFormat(QImage::Format_RGB32)
                               .scaled(width, kIconRows, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  for (int y = 0; y < stretched.height(); ++y)
    for (int x = 0; x < stretched.width(); ++x) {
      const QRgb pixel = stretched.pixel(x, y);
      // Blue sits in the highest byte and so weighs most: pure red is 0x0000FF and sets its cell,
      // pure blue is 0xFF0000 and does not.
      const uint32_t value = static_cast<uint32_t>(qRed(pixel)) | (static_cast<uint32_t>(qGreen(pixel)) << 8) |
                             (static_cast<uint32_t>(qBlue(pixel)) << 16);
      if (value < kIconThreshold) icon.SetCell(x, y, true);
    }
}

// DrawGrid1: the cells of the selected icon, painted with the mouse.
class IconGridView final : public QWidget {
 public:
  static constexpr int kCell = 5;  // cell width and height; one pixel of grid line after each

  IconGridView(LogoEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setObjectName(QStringLiteral("DrawGrid1"));
    // Each cell takes 6 pixels with its line, plus one closing line: 128 * 6 + 1 = 769 wide and 16
    // * 6 + 1 = 97 high.
    setFixedSize(kIconColumns * (kCell + 1) + 1, kIconRows * (kCell + 1) + 1);
    // Moves now arrive without a button held too, which is why mouseMoveEvent checks painting_
    // first.
    setMouseTracking(true);
  }
  bool painting() const { return painting_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The grey background is what remains visible between the cells as grid lines.
    p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    for (int c = 0; c < kIconColumns; ++c)
      for (int r = 0; r < kIconRows; ++r)
        p.fillRect(1 + c * (kCell + 1), 1 + r * (kCell + 1), kCell, kCell,
                   editor_.GetIconCell(c, r) ? Qt::black : Qt::white);
  }
  // A press toggles the cell. Only a press that turns it on starts a stroke, so dragging sets
  // cells and never clears them.
  void mousePressEvent(QMouseEvent* event) override {
    const auto [c, r] = CellAt(event->position().toPoint());
    const bool on = !editor_.GetIconCell(c, r);
    editor_.SetIconCell(c, r, on);
    if (on) painting_ = true;
    update();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!painting_) return;
    const auto [c, r] = CellAt(event->position().toPoint());
    editor_.SetIconCell(c, r, true);
    update();
  }
  void mouseReleaseEvent(QMouseEvent*) override { painting_ = false; }
  // Leaving ends the stroke, so moves after the pointer returns paint nothing until the next
  // press.
  void leaveEvent(QEvent*) override { painting_ = false; }

 private:
  // A line pixel counts to the cell right of or below it. The closing line at x = 768 gives column
  // 128, which the icon ignores.
  static std::pair<int, int> CellAt(QPoint pos) { return {pos.x() / (kCell + 1), pos.y() / (kCell + 1)}; }

  LogoEditor& editor_;
  bool painting_ = false;
};

const std::array<int, 9>& LogoEditor::Widths() {
  static const std::array<int, 9> widths = {8, 16, 24, 32, 40, 48, 56, 64, 128};
  return widths;
}

// `icons` is held by reference and must outlive the editor; `folder` and `reload` are called
// without a check, so both must be set.
LogoEditor::LogoEditor(std::array<IconGrid, kIconCount>& icons, IUiServices& ui, std::function<QString()> folder,
                       std::function<void()> reload, QWidget* parent)
    : QWidget(parent), icons_(icons), ui_(ui), folder_(std::move(folder)), reload_(std::move(reload)) {
  setObjectName(QStringLiteral("LogoEditor"));
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("TabControl1"));
  for (int i = 1; i <= kIconCount; ++i) tabs_->addTab(QString::number(i));
  grid_ = new IconGridView(*this, this);
  cb_width_ = new QComboBox(this);
  cb_width_->setObjectName(QStringLiteral("cbICONWidth"));
  for (int w : Widths()) cb_width_->addItem(QString::number(w), w);
  // Runs before the signal is connected, so building the list changes no icon's size.
  cb_width_->setCurrentIndex(-1);

  act_load_ = MakeAction(this, QStringLiteral("ActLoadICON"), QStringLiteral("载入LOGO文件"), [this] { LoadIcon(); });
  act_clear_ = MakeAction(this, QStringLiteral("ActClearLogo"), QStringLiteral("清除LOGO"), [this] {
    icons_[static_cast<size_t>(CurrentIcon())].Clear();
    Repaint();
  });
  act_reload_ = MakeAction(this, QStringLiteral("ActReLoadLOGO"), QStringLiteral("重读设备LOGO"), [this] {
    reload_();
    Repaint();
  });

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_, 0, 0, 1, 2, Qt::AlignLeft);
  layout->addWidget(grid_, 1, 0, 1, 2, Qt::AlignLeft);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("图标宽度:"), this);
  label->setBuddy(cb_width_);
  row->addWidget(label);
  row->addWidget(cb_width_);
  const std::pair<QAction*, const char*> buttons[] = {
      {act_load_, "btnLoadICON"}, {act_clear_, "btnClearLogo"}, {act_reload_, "btnReLoadLOGO"}};
  for (const auto& [action, name] : buttons) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(button);
  }
  row->addStretch(1);
  layout->addLayout(row, 2, 0, 1, 2);
  layout->setRowStretch(3, 1);

  connect(tabs_, &QTabBar::currentChanged, this, [this](int) {
    ShowWidth();
    Repaint();
  });
  // Only a choice made outside ShowWidth and SelectWidth reaches the icon; width 40 is stored as
  // size 80.
  connect(cb_width_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_ || index < 0) return;
    icons_[static_cast<size_t>(CurrentIcon())].size = 2 * cb_width_->itemData(index).toInt();
  });
}

int LogoEditor::CurrentIcon() const { return std::clamp(tabs_->currentIndex(), 0, kIconCount - 1); }
void LogoEditor::SelectIcon(int index) { tabs_->setCurrentIndex(index); }
QWidget* LogoEditor::grid() const { return grid_; }
void LogoEditor::Repaint() { grid_->update(); }

bool LogoEditor::GetIconCell(int column, int row) const {
  return icons_[static_cast<size_t>(CurrentIcon())].Cell(column, row);
}
void LogoEditor::SetIconCell(int column, int row, bool on) {
  icons_[static_cast<size_t>(CurrentIcon())].SetCell(column, row, on);
}

// Size 80 selects the item 40; size 26 would be width 13, which is no item, so the combo shows
// nothing while the icon keeps its size.
void LogoEditor::ShowWidth() {
  filling_ = true;
  cb_width_->setCurrentIndex(cb_width_->findData(icons_[static_cast<size_t>(CurrentIcon())].size / 2));
  filling_ = false;
}

int LogoEditor::ChosenWidth() const { return cb_width_->currentIndex() < 0 ? 0 : cb_width_->currentData().toInt(); }

// Without filling_ the index change would write this width into the current icon's size.
void LogoEditor::SelectWidth(int width) {
  filling_ = true;
  cb_width_->setCurrentIndex(cb_width_->findData(width));
  filling_ = false;
}

// A cancelled dialog or an unreadable picture leaves the icon untouched. The icon's size is not
// adjusted to the width the picture was drawn with.
void LogoEditor::LoadIcon() {
  const QString file = ui_.OpenFileName(this, QString(), folder_(),
                                        QStringLiteral("图片 (*.bmp *.png *.jpg *.jpeg *.gif);;所有文件 (*)"));
  if (file.isEmpty()) return;
  const QImage picture(file);
  if (picture.isNull()) return;
  // With no width chosen the picture is drawn 8 columns wide, the narrowest an icon is.
  LoadIconPicture(picture, ChosenWidth() > 0 ? ChosenWidth() : Widths()[0],
                  icons_[static_cast<size_t>(CurrentIcon())]);
  Repaint();
}

}  // namespace qv::controls
