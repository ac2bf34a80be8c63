// The LOGO icons of the extended display page and their editor.
//
// A device holds four icons, each 16 pixels high and 8 x n wide. The control keeps per icon a
// grid of 128 columns x 16 rows of cells (cell of column c and row r at c x 16 + r, 1 = set) and
// a byte size, twice the width. On the device an icon of width w is 2w bytes: byte c (c < w)
// holds rows 0-7 of column c (bit r = row r), byte w + c rows 8-15 (bit b = row 8 + b).
//
// The editor (LogoEditor): tabs "1" to "4" choose the icon (TabControl1), the grid DrawGrid1
// shows its cells (black on, white off) and is painted with the mouse, cbICONWidth sets its
// width, ActLoadICON draws a picture into it (every pixel darker than the grey 0x00D2D2D2, read
// as a number with red in the low byte, sets its cell; no cell is cleared), ActClearLogo clears
// it and ActReLoadLOGO reads the icons from the device again.
#pragma once
#include <QByteArray>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QImage;
class QTabBar;

namespace qv::controls {

class IUiServices;

inline constexpr int kIconCount = 4;
inline constexpr int kIconColumns = 128;
inline constexpr int kIconRows = 16;
// The largest byte size a device may report for an icon: two bytes per column of the grid.
inline constexpr int kMaxIconBytes = 2 * kIconColumns;
// Pixels at or above this colour value (red in the low byte) leave their cell as it is.
inline constexpr uint32_t kIconThreshold = 0x00D2D2D2;

struct IconGrid {
  std::array<uint8_t, kIconColumns * kIconRows> cells{};
  int size = 0;  // bytes on the device, 2 x the width

  bool Cell(int column, int row) const;
  // Out-of-grid cells are ignored.
  void SetCell(int column, int row, bool on);
  void Clear() { cells.fill(0); }
};

// Whether a size read from a device fits the grid: even and at most kMaxIconBytes.
inline bool IconSizeFits(int32_t size) { return size >= 0 && size <= kMaxIconBytes && size % 2 == 0; }
// The icon's `size` bytes from its cells.
QByteArray EncodeIcon(const IconGrid& icon);
// Sets the cells from the device's bytes (the grid is not cleared first); `bytes` holds the
// icon's size of bytes.
void DecodeIcon(const QByteArray& bytes, IconGrid& icon);
// The bytes as the setting cache keeps them: two lower-case hex digits and a blank per byte.
QString IconHex(const QByteArray& bytes);
// Draws a picture into the icon: stretched to `width` x 16 pixels, each pixel whose colour value
// is below kIconThreshold sets its cell.
void LoadIconPicture(const QImage& picture, int width, IconGrid& icon);

class IconGridView;

class LogoEditor final : public QWidget {
  Q_OBJECT
 public:
  // The editor of `icons` (owned by the page); `reload` runs the icon read of the page.
  LogoEditor(std::array<IconGrid, kIconCount>& icons, IUiServices& ui, std::function<QString()> folder,
             std::function<void()> reload, QWidget* parent);

  // The icon of the selected tab (0-3).
  int CurrentIcon() const;
  void SelectIcon(int index);
  bool GetIconCell(int column, int row) const;
  void SetIconCell(int column, int row, bool on);
  // The widths of cbICONWidth's items.
  static const std::array<int, 9>& Widths();
  // Shows the width of the icon of the selected tab in cbICONWidth (no item when none fits).
  void ShowWidth();
  // The width chosen in cbICONWidth, 0 when none is.
  int ChosenWidth() const;
  // Shows `width` in cbICONWidth as the control's own choice: no icon's size changes (a choice
  // of the user's sets the size of the icon of the selected tab).
  void SelectWidth(int width);
  QComboBox* widthCombo() const { return cb_width_; }
  QWidget* grid() const;
  void Repaint();

  QAction* loadAction() const { return act_load_; }
  QAction* clearAction() const { return act_clear_; }
  QAction* reloadAction() const { return act_reload_; }

 private:
  void LoadIcon();

  std::array<IconGrid, kIconCount>& icons_;
  IUiServices& ui_;
  std::function<QString()> folder_;
  std::function<void()> reload_;
  QTabBar* tabs_ = nullptr;
  IconGridView* grid_ = nullptr;
  QComboBox* cb_width_ = nullptr;
  QAction* act_load_ = nullptr;
  QAction* act_clear_ = nullptr;
  QAction* act_reload_ = nullptr;
  bool filling_ = false;
};

}  // namespace qv::controls
