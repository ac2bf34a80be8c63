// The pieces both list managers (card list, name list) build their screens from: their table of
// actions, the buttons that run actions, the read-only grids, and the device list LvDevice on
// the left with the devices of the device server's table.
#pragma once
#include <QAbstractItemModel>
#include <QAction>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTreeWidget>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::controls {

struct ServerWrappers;

// An action of a manager: object name, caption, shortcut ("" for none).
struct ActionRow {
  const char* name;
  const char* caption;
  const char* shortcut;
};
// Makes an action of `owner` for each row; one with a shortcut is also added to `owner`, whose
// children hear it.
void MakeActions(QWidget* owner, std::span<const ActionRow> rows);

// A button that runs its action and follows its enabled state, named "btn" and the action's
// name without its "Act"; `text` when the button reads otherwise than the action's caption.
QPushButton* ActionButton(QAction* action, QWidget* parent, const QString& text = {});

// A grid over a model: read-only, whole rows, no sorting.
QTableView* MakeGrid(const QString& name, QAbstractItemModel* model, QWidget* parent);

// The columns every device list starts with; further ones follow per manager.
inline constexpr int kDeviceColId = 0;
inline constexpr int kDeviceColName = 1;
inline constexpr int kDeviceColCapacity = 2;
inline constexpr int kDeviceColWhite = 3;
inline constexpr int kDeviceColBlack = 4;

// How a manager's device list looks.
struct DeviceListShape {
  QStringList headers;
  std::vector<int> widths;  // a column each
  int width = 0;            // the list's fixed width
  // The columns fit the list's width: a column may be one pixel narrow and there is no
  // horizontal scroll bar.
  bool fit_width = false;
};
// The device list LvDevice: one row selected at a time, check boxes in the first column, the
// counts right-aligned, `context_action` in its context menu.
QTreeWidget* MakeDeviceList(QWidget* parent, const DeviceListShape& shape, QAction* context_action);

// The device id of a row of a device list (0 for none), its rows in order, the checked ones.
int32_t DeviceIdOfItem(const QTreeWidgetItem* item);
std::vector<QTreeWidgetItem*> DeviceListItems(const QTreeWidget& list);
std::vector<QTreeWidgetItem*> CheckedDeviceItems(const QTreeWidget& list);
// Reads the device table from the server into the list; a failing call leaves the list as it was.
void FillDeviceListFrom(ServerWrappers& server, QTreeWidget& list);

}  // namespace qv::controls
