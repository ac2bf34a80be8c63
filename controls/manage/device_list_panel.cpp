/*
 * Builds the actions, buttons, grids and device list that a list manager's screen is put together
 * from, and fills the device list from the server. MakeActions creates named actions under an
 * owner, and ActionButton ties a button to one of them. Each device row carries its id as item
 * data, which DeviceIdOfItem reads back, and its check state in the same column, which
 * CheckedDeviceItems collects.
 */
#include "manage/device_list_panel.h"

#include <QHeaderView>

#include "controls/control_helpers.h"
#include "controls/device_table.h"
#include "controls/server_wrappers.h"

namespace qv::controls {

void MakeActions(QWidget* owner, std::span<const ActionRow> rows) {
  for (const ActionRow& a : rows) {
    auto* action = new QAction(QString::fromUtf8(a.caption), owner);
    action->setObjectName(QString::fromLatin1(a.name));
    if (a.shortcut[0] != '\0') {
      action->setShortcut(QKeySequence(QString::fromLatin1(a.shortcut)));
      // This context makes the shortcut work while the focus is in the owner or one of its
      // children. It needs the action to be added to the owner; being its child object is not
      // enough.
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      owner->addAction(action);
    }
  }
}

QPushButton* ActionButton(QAction* action, QWidget* parent, const QString& text) {
  auto* button = new QPushButton(text.isEmpty() ? action->text() : text, parent);
  // Drops the first three characters of the action's name: ActAdd gives btnAdd.
  button->setObjectName(QStringLiteral("btn") + action->objectName().mid(3));
  // The signal below reports later changes only, so the state at creation is copied here.
  button->setEnabled(action->isEnabled());
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
  return button;
}

QTableView* MakeGrid(const QString& name, QAbstractItemModel* model, QWidget* parent) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(name);
  // The view does not take ownership of the model, which must be kept alive by the caller.
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSortingEnabled(false);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->horizontalHeader()->setHighlightSections(false);
  return grid;
}

QTreeWidget* MakeDeviceList(QWidget* parent, const DeviceListShape& shape, QAction* context_action) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QStringLiteral("LvDevice"));
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSortingEnabled(false);
  list->setColumnCount(static_cast<int>(shape.headers.size()));
  list->setHeaderLabels(shape.headers);
  list->header()->setSectionsClickable(false);
  list->header()->setStretchLastSection(false);
  if (shape.fit_width) list->header()->setMinimumSectionSize(1);
  for (size_t c = 0; c < shape.widths.size(); ++c) list->setColumnWidth(static_cast<int>(c), shape.widths[c]);
  if (shape.fit_width) list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int c : {kDeviceColCapacity, kDeviceColWhite, kDeviceColBlack})
    list->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  list->setFixedWidth(shape.width);
  // With this policy the context menu is made from the widget's own actions, so adding the action
  // is all it takes.
  list->setContextMenuPolicy(Qt::ActionsContextMenu);
  list->addAction(context_action);
  return list;
}

// Takes the number from the item data and not from the shown text. Null is allowed and gives 0, so
// a missing current item needs no check by the caller.
int32_t DeviceIdOfItem(const QTreeWidgetItem* item) {
  return item == nullptr ? 0 : item->data(kDeviceColId, Qt::UserRole).toInt();
}

std::vector<QTreeWidgetItem*> DeviceListItems(const QTreeWidget& list) {
  std::vector<QTreeWidgetItem*> items;
  for (int i = 0; i < list.topLevelItemCount(); ++i) items.push_back(list.topLevelItem(i));
  return items;
}

std::vector<QTreeWidgetItem*> CheckedDeviceItems(const QTreeWidget& list) {
  std::vector<QTreeWidgetItem*> items;
  for (QTreeWidgetItem* item : DeviceListItems(list))
    if (item->checkState(kDeviceColId) == Qt::Checked) items.push_back(item);
  return items;
}

void FillDeviceListFrom(ServerWrappers& server, QTreeWidget& list) {
  QByteArray table;
  int32_t count = 0;
  const CallResult call = server.Dev.GetDeviceList(table, count);
  // A raised call or a nonzero code returns before the list is touched.
  if (call.raised() || call.code() != 0) return;
  // Sized for a full table and zero-filled, so a shorter answer leaves zeros behind its last
  // record.
  QByteArray buffer(kDeviceRecordSize * kDeviceTableCapacity, '\0');
  VariantToBuffer(QVariant(table), buffer.data(), buffer.size());
  // The rows are built anew, so check marks and the selection are lost on each refill.
  list.clear();
  for (const DeviceTableEntry& entry : ReadDeviceTable(buffer, count)) {
    auto* item = new QTreeWidgetItem(&list);
    // At least two digits: 7 shows as 07, 123 as 123. The plain number goes into the item data
    // below.
    item->setText(kDeviceColId, QString::asprintf("%.2d", entry.dev_id));
    item->setData(kDeviceColId, Qt::UserRole, entry.dev_id);
    item->setText(kDeviceColName, entry.name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(kDeviceColId, Qt::Unchecked);
    // The three count columns are only aligned here; they get no text from the device table.
    for (int c : {kDeviceColCapacity, kDeviceColWhite, kDeviceColBlack})
      item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
}

}  // namespace qv::controls
