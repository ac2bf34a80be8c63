/*
 * Builds the name-list screen and handles viewing and editing of the download list. RefreshView is
 * the centre: it reads the current page's rows from the database, for the download list or for one
 * device, and hands them to that page's model. The editing methods take their row from the model,
 * change the database and call RefreshView again, so model rows are never patched in place.
 * Actions are found by object name and shared by buttons, menus and handlers, which is why they
 * must exist before the panels are built.
 */
#include "manage/fnamelistmgr.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/control_helpers.h"
#include "controls/device_table.h"
#include "controls/server_wrappers.h"
#include "manage/device_list_panel.h"
#include "manage/namelist_device_ops.h"  // device exchange (wiring)
#include "manage/namelist_entry_dialog.h"
#include "platform/settings.h"

namespace qv::controls {

// The device list's columns start as every device list's do.
static_assert(int{TFNameListMgr::kColDevId} == kDeviceColId && int{TFNameListMgr::kColBlack} == kDeviceColBlack);

namespace {

using F = NameListField;
using Col = NameListViewModel::Column;

// The grid columns of each page.
std::vector<Col> PageColumns(int page) {
  // Shared by the white-list page, which adds only the device number, and the page of all lists,
  // which wraps these ten columns in five more.
  const std::vector<Col> white = {{F::kCardNo, QStringLiteral("卡号")},          {F::kEmpNo, QStringLiteral("工号")},
                                  {F::kEmpName, QStringLiteral("姓名")},         {F::kCustomInfo1, QStringLiteral("自定义信息1")},
                                  {F::kCustomInfo2, QStringLiteral("自定义信息2")}, {F::kCustomInfo3, QStringLiteral("自定义信息3")},
                                  {F::kCustomInfo4, QStringLiteral("自定义信息4")}, {F::kWeek, QStringLiteral("星期")},
                                  {F::kBeginPass, QStringLiteral("开始时间")},    {F::kEndPass, QStringLiteral("结束时间")}};
  const Col dev_id{F::kDevId, QStringLiteral("机号")};
  std::vector<Col> columns;
  // The page index is the position of the sheet in PC1, so these cases, kPageCaptions and
  // PresetItem must keep the same order.
  switch (page) {
    case 0:
      columns = white;
      columns.push_back(dev_id);
      break;
    case 1:
      columns = {{F::kCardNo, QStringLiteral("卡号")}, {F::kBlackNameTimes, QStringLiteral("黑名单次数")}, dev_id};
      break;
    case 2:
      columns = {{F::kCardNo, QStringLiteral("卡号")},
                 {F::kEmpNo, QStringLiteral("工号")},
                 {F::kEmpName, QStringLiteral("姓名")},
                 {F::kAllowance, QStringLiteral("补贴金额")},
                 {F::kAllowanceType, QStringLiteral("补贴类型")},
                 {F::kAllowanceTime, QStringLiteral("补贴时间")},
                 {F::kAllowanceStart, QStringLiteral("补贴开始日期")},
                 {F::kAllowanceEnd, QStringLiteral("补贴结束日期")},
                 dev_id};
      break;
    case 3:
    case 4:
      columns = {{F::kCardNo, QStringLiteral("卡号")},      {F::kEmpNo, QStringLiteral("工号")},
                 {F::kEmpName, QStringLiteral("姓名")},     {F::kWeek, QStringLiteral("星期")},
                 {F::kBeginPass, QStringLiteral("开始时间")}, {F::kEndPass, QStringLiteral("结束时间")},
                 {F::kPassword, QStringLiteral("个人密码")}, {F::kRight, QStringLiteral("名单权限")},
                 dev_id};
      break;
    // The page of all lists gets 15 columns: the list type, the ten white-list ones, the device
    // number and three more. The list type must stay first, because BuildMiddle widens column 0 of
    // this page for it.
    default:
      columns = {{F::kListType, QStringLiteral("名单类型")}};
      columns.insert(columns.end(), white.begin(), white.end());
      columns.push_back(dev_id);
      columns.push_back({F::kBlackNameTimes, QStringLiteral("黑名单次数")});
      columns.push_back({F::kPassword, QStringLiteral("个人密码")});
      columns.push_back({F::kRight, QStringLiteral("门禁权限")});
      break;
  }
  return columns;
}

// Indexed by page number and decoded as UTF-8 when BuildMiddle adds the sheets.
const char* const kPageCaptions[TFNameListMgr::kPageCount] = {"白名单",   "黑名单",         "补贴名单",
                                                              "通行名单", "门禁考勤白名单", "所有名单"};

// The first text of each row is the key for Action(), used again by BuildActions, both panels and
// the grid menus. Renaming one here means renaming it in all of those places, or the lookup
// returns nullptr.
const ActionRow kActions[] = {
    {"ActStartDownLoad", "开始下载", ""},         {"ActStopDownLoad", "停止下载", ""},
    {"ActReadListCard", "读设备名单", ""},        {"ActUDiskDownLoad", "U盘名单下载", ""},
    {"ActDelListCard", "删除名单", ""},           {"ActClearWhite", "清空白名单", ""},
    {"ActClearBlack", "清空黑名单", ""},          {"ActClearListCard", "清空所有名单", ""},
    {"ActReadListCardCount", "读名单容量", ""},   {"ActSetListCardCapacity", "设置名单容量", ""},
    {"ActInputListCard", "导入名单", ""},         {"ActExportListCard", "导出名单", ""},
    {"ActAddLvListCard", "添加下载名单", ""},     {"ActDelLvListCard", "删除列表名单", "Del"},
    {"ActEditLvListCard", "修改列表的名单", ""},  {"ActClearLvLIst", "清空列表", ""},
    {"ActExit", "返回", ""},
};

}  // namespace

// A type without a case here is shown as its number, so an unexpected value in the data stays
// visible instead of becoming an empty cell.
QString ListTypeName(int32_t type) {
  switch (type) {
    case kListBlack: return QStringLiteral("黑名单");
    case kListWhite: return QStringLiteral("白名单");
    case kListPass: return QStringLiteral("通行名单");
    case kListAttendanceDoor: return QStringLiteral("考勤门禁白名单");
    case kListAllowance: return QStringLiteral("补贴名单");
    default: return QString::number(type);
  }
}

NameListViewModel::NameListViewModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

// A table has no child rows, so a valid parent must give 0; views ask with an invalid parent for
// the table itself. columnCount follows the same rule.
int NameListViewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}
int NameListViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Does no range check of its own: row and column must lie within the model, as data() ensures
// before calling it.
QString NameListViewModel::CellText(int row, int column) const {
  const NameListEntry& entry = rows_[static_cast<size_t>(row)];
  const F field = columns_[static_cast<size_t>(column)].field;
  // Only a list type that is really stored as an int is turned into a name. An unset value or one
  // of another type falls through to the entry's plain text.
  if (field == F::kListType && entry[field].isValid() && entry[field].typeId() == QMetaType::Int)
    return ListTypeName(entry.Int(field));
  return entry.Text(field);
}

QVariant NameListViewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
  // Integer fields are right-aligned so their digits line up. The list type is an integer too, but
  // it is shown as a name and therefore keeps the default alignment.
  if (role == Qt::TextAlignmentRole && FieldIsInteger(columns_[static_cast<size_t>(index.column())].field) &&
      columns_[static_cast<size_t>(index.column())].field != F::kListType)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant NameListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].title;
  // The user role gives the field's column name, so code can identify a column without depending
  // on its displayed caption.
  if (role == Qt::UserRole) return QString::fromLatin1(FieldColumn(columns_[static_cast<size_t>(section)].field));
  return {};
}

// The reset makes attached views drop their current cell and selection. References obtained from
// Rows() see the new contents afterwards, so callers that need an old entry must copy it first.
void NameListViewModel::SetRows(std::vector<NameListEntry> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

TFNameListMgr::TFNameListMgr(const ControlContext& context, QWidget* parent)
    : ControlFrame(*FindControlClass(QStringLiteral("FNameListMgr")), context, parent) {
  setCaption(QStringLiteral("名单下载"));
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  setFont(font);

  LoadLanguageSetting();
  // The order matters from here: the device panel and both other panels look up actions by name,
  // so BuildActions comes first. BuildMiddle must run before anything is logged, because Log
  // writes to the memo it creates.
  BuildActions();
  BuildDevicePanel();
  QWidget* middle = BuildMiddle();
  QWidget* panel = BuildActionPanel();
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(lv_device_);
  row->addWidget(middle, 1);
  row->addWidget(panel);
  auto* layout = new QVBoxLayout(form());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(row, 1);
  status_bar_ = new QStatusBar(form());
  status_bar_->setObjectName(QStringLiteral("StatusBar1"));
  status_bar_->setSizeGripEnabled(false);
  layout->addWidget(status_bar_);
  resize(1017, 642);

  // The database stays open for the control's life; without it the lists stay empty and every
  // change fails with the reason shown.
  if (!db_.Open(NameListDb::DefaultFile())) {
    Log(db_.LastError());
    status_bar_->showMessage(db_.LastError());
  }
  // The page is set and the devices are loaded before the signals below are connected, so neither
  // step triggers RefreshView and the grids start empty.
  pages_->setCurrentIndex(0);
  FillDeviceList();
  WireDeviceOps();  // device exchange and USB stick
  WireImportExport();  // import and export
  // From here on a change of page, view or device switches the view.
  connect(pages_, &QTabWidget::currentChanged, this, [this] { RunHandler(QStringLiteral("PC1Change"), [this] { RefreshView(); }); });
  // A radio button switches when it becomes checked (by a click or a host setting it); a click on
  // the checked one switches only the first time.
  for (QRadioButton* radio : {radio1_, radio2_}) {
    const QString where = radio->objectName() + QStringLiteral("Click");
    // A switch makes both buttons emit toggled, one with false and one with true. Reacting only to
    // true gives one refresh per switch instead of two.
    connect(radio, &QRadioButton::toggled, this, [this, where](bool on) {
      if (on) RunHandler(where, [this] { RefreshView(); });
    });
    // Radio1 is checked from the start, so clicking it emits no toggled signal; this handler fills
    // the view in that case. When a click does switch, toggled runs first and sets view_shown_, so
    // the rows are not read twice.
    ConnectHandler(radio, &QRadioButton::clicked, this, where, [this] {
      if (!view_shown_) RefreshView();
    });
  }
  // Runs in either view: in the download view, clicking a device simply reads the download list
  // again.
  ConnectHandler(lv_device_, &QTreeWidget::itemClicked, this, QStringLiteral("LvDeviceClick"), [this] { RefreshView(); });
}

// The body runs before the members are destroyed, so the database is already closed when
// device_ops_ goes away.
TFNameListMgr::~TFNameListMgr() { db_.Close(); }

QAction* TFNameListMgr::Action(const QString& name) const { return findChild<QAction*>(name); }

// Connects only the list-editing actions and the exit. The constructor calls WireDeviceOps and
// WireImportExport later, once the widgets and the device list exist.
void TFNameListMgr::BuildActions() {
  MakeActions(this, kActions);
  // No download is running at creation, so there is nothing to stop yet.
  Action(QStringLiteral("ActStopDownLoad"))->setEnabled(false);
  Connect("ActAddLvListCard", &TFNameListMgr::AddEntry);
  Connect("ActEditLvListCard", &TFNameListMgr::EditCurrentEntry);
  Connect("ActDelLvListCard", &TFNameListMgr::DeleteRows);
  Connect("ActClearLvLIst", &TFNameListMgr::ClearList);
  Connect("ActExit", &TFNameListMgr::Exit);
}

// The action's name serves twice, to find the action and as the handler name given to
// ConnectHandler. The member pointer is captured by value, so it stays valid after this call
// returns.
void TFNameListMgr::Connect(const char* action, void (TFNameListMgr::*handler)()) {
  ConnectHandler(Action(QString::fromLatin1(action)), &QAction::triggered, this, QString::fromLatin1(action),
                 [this, handler] { (this->*handler)(); });
}

// Captions and widths are parallel lists in the order of DeviceColumn, for example 48 for
// kColDevId and 1 for kColStatus. Adding or moving a column means changing the enum and both lists
// together.
void TFNameListMgr::BuildDevicePanel() {
  // The columns fit the list's width; "状态" is a one-pixel column that stays empty.
  const DeviceListShape shape{{QStringLiteral("机号"), QStringLiteral("设备名"), QStringLiteral("名单容量"),
                               QStringLiteral("白"), QStringLiteral("黑"), QStringLiteral("补贴"),
                               QStringLiteral("状态")},
                              {48, 100, 65, 36, 36, 40, 1},
                              337,
                              true};
  lv_device_ = MakeDeviceList(form(), shape, Action(QStringLiteral("ActReadListCardCount")));
}

// Holds the device, file and exit actions. Adding and deleting entries have their buttons above
// the grids in BuildMiddle, while clearing the list is offered in the grids' context menu and
// editing by double click.
QWidget* TFNameListMgr::BuildActionPanel() {
  auto* panel = new QWidget(form());
  panel->setObjectName(QStringLiteral("PanelRight"));
  panel->setFixedWidth(130);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* load = new QGroupBox(QStringLiteral("下载及读取"), panel);
  load->setObjectName(QStringLiteral("GroupBox1"));
  auto* load_layout = new QVBoxLayout(load);
  for (const char* name : {"ActStartDownLoad", "ActStopDownLoad", "ActReadListCard", "ActUDiskDownLoad"})
    load_layout->addWidget(ActionButton(Action(QString::fromLatin1(name)), load));
  layout->addWidget(load);

  auto* manage = new QGroupBox(QStringLiteral("名单管理"), panel);
  manage->setObjectName(QStringLiteral("GroupBox2"));
  auto* manage_layout = new QVBoxLayout(manage);
  for (const char* name : {"ActDelListCard", "ActClearWhite", "ActClearBlack", "ActClearListCard",
                           "ActReadListCardCount", "ActSetListCardCapacity", "ActInputListCard",
                           "ActExportListCard"})
    manage_layout->addWidget(ActionButton(Action(QString::fromLatin1(name)), manage));
  layout->addWidget(manage);
  // The stretch takes up the spare height and so keeps the exit button at the bottom.
  layout->addStretch(1);
  layout->addWidget(ActionButton(Action(QStringLiteral("ActExit")), panel));
  return panel;
}

QWidget* TFNameListMgr::BuildMiddle() {
  auto* middle = new QWidget(form());
  middle->setObjectName(QStringLiteral("PanelMiddle"));
  auto* layout = new QVBoxLayout(middle);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  auto* top = new QWidget(middle);
  top->setObjectName(QStringLiteral("Panel1"));
  auto* top_layout = new QVBoxLayout(top);
  top_layout->setContentsMargins(2, 2, 2, 2);
  auto* first = new QHBoxLayout;
  radio1_ = new QRadioButton(QStringLiteral("下载列表"), top);
  radio1_->setObjectName(QStringLiteral("Radio1"));
  // Checked before any handler is connected, so this does not count as the first switch of the
  // view.
  radio1_->setChecked(true);
  radio2_ = new QRadioButton(QStringLiteral("设备名单"), top);
  radio2_->setObjectName(QStringLiteral("Radio2"));
  first->addWidget(radio1_);
  first->addWidget(radio2_);
  first->addStretch(1);
  first->addWidget(ActionButton(Action(QStringLiteral("ActAddLvListCard")), top));
  first->addWidget(ActionButton(Action(QStringLiteral("ActDelLvListCard")), top));
  top_layout->addLayout(first);
  auto* second = new QHBoxLayout;
  label1_ = new QLabel(QStringLiteral("当前下载0/0"), top);
  label1_->setObjectName(QStringLiteral("Label1"));
  label3_ = new QLabel(QStringLiteral("每下载1000条耗时0秒   "), top);
  label3_->setObjectName(QStringLiteral("Label3"));
  label3_->setStyleSheet(QStringLiteral("color: green"));
  label3_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pb1_ = new QProgressBar(top);
  pb1_->setObjectName(QStringLiteral("PB1"));
  pb1_->setTextVisible(false);
  // A range of 0 to 1 with value 0 draws an empty bar. A range of 0 to 0 would turn it into a
  // moving busy indicator.
  pb1_->setRange(0, 1);
  pb1_->setValue(0);
  second->addWidget(label1_);
  second->addWidget(label3_, 1);
  second->addWidget(pb1_, 1);
  top_layout->addLayout(second);
  layout->addWidget(top);

  pages_ = new PageControl(QStringLiteral("PC1"), middle);
  // Pages count from 0 but object names from 1, so page 2 is TabSheet3 with DBGrid3. Each page has
  // its own grid and model, stored under the page index that Grid and PageModel use.
  for (int page = 0; page < kPageCount; ++page) {
    QWidget* sheet = pages_->AddSheet(QStringLiteral("TabSheet%1").arg(page + 1), QString::fromUtf8(kPageCaptions[page]));
    auto* sheet_layout = new QVBoxLayout(sheet);
    sheet_layout->setContentsMargins(0, 0, 0, 0);
    auto* model = new NameListViewModel(PageColumns(page), this);
    QTableView* grid = MakeGrid(QStringLiteral("DBGrid%1").arg(page + 1), model, sheet);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setDefaultSectionSize(72);
    // With this policy the grid's context menu is made of the actions added to it below, so the
    // menu entries run the same handlers as the buttons.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char* name : {"ActAddLvListCard", "ActDelLvListCard", "ActClearLvLIst"})
      grid->addAction(Action(QString::fromLatin1(name)));
    // The handler ignores the clicked index: the mouse press has already made that cell current,
    // and EditCurrentEntry works on the current row.
    if (page == 0 || page == kAllPage)
      ConnectHandler(grid, &QTableView::doubleClicked, this, QStringLiteral("DBGridDblClick"),
                     [this] { EditCurrentEntry(); });
    if (page == kAllPage) grid->setColumnWidth(0, 100);  // "考勤门禁白名单"
    sheet_layout->addWidget(grid);
    grids_[static_cast<size_t>(page)] = grid;
    models_[static_cast<size_t>(page)] = model;
  }
  layout->addWidget(pages_, 1);

  auto* info = new PageControl(QStringLiteral("PC2"), middle);
  QWidget* info_sheet = info->AddSheet(QStringLiteral("TabSheetInfo"), QStringLiteral("信息"));
  auto* info_layout = new QVBoxLayout(info_sheet);
  info_layout->setContentsMargins(0, 0, 0, 0);
  memo1_ = new QPlainTextEdit(info_sheet);
  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setReadOnly(true);
  info_layout->addWidget(memo1_);
  info->setFixedHeight(150);
  layout->addWidget(info);
  return middle;
}

void TFNameListMgr::Log(const QString& line) { memo1_->appendPlainText(line); }

int32_t TFNameListMgr::DeviceIdOf(const QTreeWidgetItem* item) { return DeviceIdOfItem(item); }
std::vector<QTreeWidgetItem*> TFNameListMgr::DeviceItems() const { return DeviceListItems(*lv_device_); }
std::vector<QTreeWidgetItem*> TFNameListMgr::CheckedDevices() const { return CheckedDeviceItems(*lv_device_); }

// Selection is separate from the check boxes: the selected device decides which rows are viewed,
// the checked ones are returned by CheckedDevices.
QTreeWidgetItem* TFNameListMgr::SelectedDevice() const {
  const QList<QTreeWidgetItem*> selected = lv_device_->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

void TFNameListMgr::FillDeviceList() { FillDeviceListFrom(server(), *lv_device_); }

std::vector<NameListEntry> TFNameListMgr::DownloadRowsShown() { return db_.DownloadRows(PageIndex()); }

void TFNameListMgr::RefreshView() {
  // Set even when no rows are found, because it records that a switch took place and not that
  // there was data.
  view_shown_ = true;
  const int page = PageIndex();
  std::vector<NameListEntry> rows;
  // In the device view with an empty device list neither branch runs, so rows stays empty and the
  // page is cleared.
  if (!DeviceView()) {
    rows = db_.DownloadRows(page);
  } else if (lv_device_->topLevelItemCount() > 0) {
    QTreeWidgetItem* item = SelectedDevice();
    if (item == nullptr) {
      // Without a selection the first device is used. It is explicitly selected as well as made
      // current, because SelectedDevice reads the selection and must find the same device next
      // time.
      item = lv_device_->topLevelItem(0);
      lv_device_->setCurrentItem(item);
      item->setSelected(true);
    }
    rows = db_.DeviceRows(page, DeviceIdOf(item));
  }
  // Only the current page keeps rows. Going from page 0 to page 2 empties 0, 1, 3, 4 and 5 and
  // fills 2, so no page can show rows from an earlier view when it is opened again; each page
  // change reads the database afresh.
  for (int p = 0; p < kPageCount; ++p)
    if (p != page) PageModel(p)->SetRows({});
  PageModel(page)->SetRows(std::move(rows));
}

void TFNameListMgr::ShowDownloadView() {
  // Checking a button that is already checked emits no signal, so the refresh is called directly
  // in that case. ShowDeviceView does the same with Radio2.
  if (radio1_->isChecked()) RefreshView();
  else radio1_->setChecked(true);  // switches through its toggled signal
}

void TFNameListMgr::ShowDeviceView() {
  if (radio2_->isChecked()) RefreshView();
  else radio2_->setChecked(true);
}

// Each editing method calls this first and returns on true. Rows read back from a device are for
// viewing only, and the edits below write to the download list.
bool TFNameListMgr::RefuseInDeviceView() {
  if (!DeviceView()) return false;
  ShowMsg(ui(), QStringLiteral("设备名单列表不允许编辑"), QStringLiteral("ERR"));
  return true;
}

void TFNameListMgr::ShowDbError() { ShowMsg(ui(), db_.LastError(), QStringLiteral("ERR")); }

QString TFNameListMgr::DefaultPersonalPassword() {
  const QString value = QString::fromStdString(platform::SettingText("NameList", "DefaultPassword", "5807")).trimmed();
  // Only the characters 0 to 9 count, so digits of other scripts are rejected. The value stays
  // text, which keeps leading zeros: " 0042 " becomes "0042", while "123" and "12a4" give the
  // built-in default.
  const bool four_digits =
      value.size() == 4 && std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  return four_digits ? value : QStringLiteral("5807");
}

namespace {
// The list type the entry dialog starts with on a page.
int PresetItem(int page) {
  // A page index is not a position in the dialog's type box; ItemOfType converts the list type
  // into the index that AddEntry and EditCurrentEntry set.
  switch (page) {
    case 0: return TFAddNameList::ItemOfType(kListWhite);
    case 2: return TFAddNameList::ItemOfType(kListAllowance);
    case 3: return TFAddNameList::ItemOfType(kListPass);
    default: return TFAddNameList::ItemOfType(kListBlack);
  }
}
}  // namespace

// The page only presets the type, and the user may choose another one; the new entry then appears
// on the pages whose filter matches it. Cancelling changes nothing, and a failed insert is
// reported before the view is read again.
void TFNameListMgr::AddEntry() {
  if (RefuseInDeviceView()) return;
  TFAddNameList dialog(ui(), this);
  dialog.cbNameType()->setCurrentIndex(PresetItem(PageIndex()));
  if (ui().ExecDialog(dialog) != QDialog::Accepted) return;
  NameListEntry entry = dialog.Entry();
  if (!db_.Insert(entry)) ShowDbError();
  RefreshView();
}

void TFNameListMgr::EditCurrentEntry() {
  if (RefuseInDeviceView()) return;
  const std::vector<NameListEntry>& rows = ShownRows();
  if (rows.empty()) return;
  // The current row is -1 when no cell is current. With three rows, -1 becomes 0 and 5 would
  // become 2. The check for empty rows above is required, since clamp needs an upper bound that is
  // not below the lower one.
  const int row = std::clamp(CurrentGrid()->currentIndex().row(), 0, static_cast<int>(rows.size()) - 1);
  // A copy, because rows refers to the model's own vector, which a refresh would replace, for
  // instance while the dialog is open.
  const NameListEntry old = rows[static_cast<size_t>(row)];
  TFAddNameList dialog(ui(), this);
  // Set before Fill, so whatever Fill puts into the dialog from the entry takes precedence over
  // the page's preset.
  dialog.cbNameType()->setCurrentIndex(PresetItem(PageIndex()));
  dialog.Fill(old);
  if (ui().ExecDialog(dialog) != QDialog::Accepted) return;
  NameListEntry entry = dialog.Entry();
  // The dialog builds a new entry; taking over the old row id ties it to the row being edited.
  entry.row_id = old.row_id;
  if (!db_.Update(entry)) ShowDbError();
  RefreshView();
  // The refresh has reset the model and with it the current cell, so the position is restored
  // here. If the edit moved the last of three rows off this page, two remain and row 2 becomes
  // min(2, 1) = 1. With no rows left the result is -1 and nothing is selected.
  const int shown = std::min(row, static_cast<int>(ShownRows().size()) - 1);
  if (shown >= 0) CurrentGrid()->setCurrentIndex(PageModel(PageIndex())->index(shown, 0));
}

void TFNameListMgr::DeleteRows() {
  if (RefuseInDeviceView()) return;
  QTableView* grid = CurrentGrid();
  const std::vector<NameListEntry>& rows = ShownRows();
  if (rows.empty()) return;
  // Gives one index per row and counts only rows that are selected across all their columns.
  const QModelIndexList selected = grid->selectionModel()->selectedRows();
  std::vector<int64_t> doomed;
  // With fewer than two selected rows the current row is deleted, limited to the valid range as in
  // EditCurrentEntry, and the question names its card number. With two or more, the question gives
  // their count instead.
  if (selected.size() < 2) {
    const int row = std::clamp(grid->currentIndex().row(), 0, static_cast<int>(rows.size()) - 1);
    const NameListEntry& entry = rows[static_cast<size_t>(row)];
    if (!ShowMsg(ui(), QStringLiteral("确定删除列表的名单[卡号%1]?").arg(entry.Text(F::kCardNo)), QStringLiteral("YN")))
      return;
    doomed.push_back(entry.row_id);
  } else {
    if (!ShowMsg(ui(), QStringLiteral("确定删除列表的名单[%1条名单]?").arg(selected.size()), QStringLiteral("YN")))
      return;
    // Row ids are collected before anything is removed, because positions in the view lose their
    // meaning once RefreshView replaces the rows.
    for (const QModelIndex& index : selected) doomed.push_back(rows[static_cast<size_t>(index.row())].row_id);
    grid->clearSelection();
  }
  if (!db_.Remove(doomed)) ShowDbError();
  RefreshView();
}

void TFNameListMgr::ClearList() {
  if (RefuseInDeviceView()) return;
  if (!ShowMsg(ui(), QStringLiteral("确定清空列表的名单?"), QStringLiteral("YN"))) return;
  // Receives the same page index that RefreshView passes to DownloadRows. The question is asked
  // even when the page shows no rows.
  if (!db_.ClearDownload(PageIndex())) ShowDbError();
  RefreshView();
}

// Only emits the signal; the control neither hides nor deletes itself, so closing is up to whoever
// is connected.
void TFNameListMgr::Exit() { emit OnClose(); }

}  // namespace qv::controls
