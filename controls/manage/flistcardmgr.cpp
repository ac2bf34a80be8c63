/*
 * Builds the card-list screen and runs the work on its local list: adding, editing, deleting,
 * exporting and saving to ListCard.cds. The rows live in the dataset model list_, which the first
 * grid shows; entries read back from devices have a second model, read_back_, with its own grid.
 * The constructor makes the models and actions first, then the panels that use them, and loads the
 * devices and settings last. Text from the entry dialog reaches the list through StoreEntry and
 * SetListText, which cuts it to the GBK byte limit.
 */
#include "manage/flistcardmgr.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVBoxLayout>
#include <climits>

#include "controls/control_helpers.h"
#include "controls/device_table.h"
#include "controls/server_wrappers.h"
#include "manage/device_list_panel.h"
#include "manage/listcard_device_ops.h"
#include "manage/listcard_entry_dialog.h"
#include "manage/pass_time_dialogs.h"
#include "text/text_file.h"

namespace qv::controls {

// The device list's columns start as every device list's do.
static_assert(int{TFListCardMgr::kColDevId} == kDeviceColId && int{TFListCardMgr::kColBlack} == kDeviceColBlack);

namespace {

// The ini section of the column check boxes. LoadColumnSettings reads it and Exit writes it, so
// both must use the same name.
const char* const kSection = "FListCardMgr";

// The text fields of the local list, in field order, and their labels.
struct TextField {
  // Converted with fromLatin1, so it must stay plain ASCII; rows are read and set by this name.
  // The label is UTF-8.
  const char* name;
  const char* label;
};
// The order matters: AppendListRow matches its texts to these fields by position, so texts[0]
// becomes CardNo and texts[7] Password.
const TextField kListTexts[] = {
    {"CardNo", "卡号"},          {"EmpNo", "工号"},           {"Name", "姓名"},
    {"CustomInfo1", "自定义1"},  {"CustomInfo2", "自定义2"},  {"CustomInfo3", "自定义3"},
    {"CustomInfo4", "自定义4"},  {"Password", "个人密码"},
};

// Unless the caller gives another limit, a field takes the list's 20 bytes; the read-back fields
// pass 0 instead.
FieldSpec Text(const char* name, const char* label, int max_bytes = TFListCardMgr::kTextBytes) {
  return FieldSpec{QString::fromLatin1(name), QString::fromUtf8(label), FieldSpec::Kind::kText, INT_MAX, max_bytes, {}};
}
FieldSpec Number(const char* name, const char* label, std::vector<std::pair<int, QString>> picks = {}) {
  return FieldSpec{QString::fromLatin1(name), QString::fromUtf8(label), FieldSpec::Kind::kNumber, INT_MAX, 0,
                   std::move(picks)};
}

// Right is a number and stands outside kListTexts, so whatever fills a row sets it in a step of
// its own.
std::vector<FieldSpec> ListFields() {
  std::vector<FieldSpec> fields;
  for (const TextField& f : kListTexts) fields.push_back(Text(f.name, f.label));
  fields.push_back(Number("Right", "门禁权限"));
  return fields;
}

// A name's position is its list type, so the order must match the ListType enum: index 2 is
// kDoorWhite. The combo box and the read-back column both take their names from here.
const QStringList& ListTypeNames() {
  static const QStringList names = {QStringLiteral("黑名单"), QStringLiteral("考勤白名单"),
                                    QStringLiteral("门禁白名单"), QStringLiteral("考勤门禁白名单")};
  return names;
}

// The read-back set. Its password and right stay empty for entries read from devices (a device
// does not hand them back), so `right` is kept as text.
std::vector<FieldSpec> ReadBackFields() {
  std::vector<std::pair<int, QString>> types;
  // Pairs each type number with its name, 0 to 3, so the stored value stays a number.
  for (int i = 0; i < ListTypeNames().size(); ++i) types.emplace_back(i, ListTypeNames()[i]);
  return {Text("CardNo", "卡号", 0),          Text("EmpNo", "工号", 0),
          Text("Name", "姓名", 0),            Number("ListType", "名单类型", std::move(types)),
          Number("Dev_id", "机号"),           Text("CustomInfo1", "自定义1", 0),
          Text("CustomInfo2", "自定义2", 0),  Text("CustomInfo3", "自定义3", 0),
          Text("CustomInfo4", "自定义4", 0),  Text("password", "个人密码", 0),
          Text("right", "门禁权限", 0)};
}

// The actions.
const ActionRow kActions[] = {
    {"ActStartDownLoad", "开始下载", ""},       {"ActStopDownLoad", "停止下载", ""},
    {"ActReadListCard", "读设备名单", ""},      {"ActDelListCard", "删除名单", ""},
    {"ActClearWhite", "清空白名单", ""},        {"ActClearBlack", "清空黑名单", ""},
    {"ActClearListCard", "清空所有名单", ""},   {"ActReadListCardCount", "读名单容量", ""},
    {"ActSetListCardCapacity", "设置名单容量", ""}, {"ActSetListCardTime", "设置名单默认时段", ""},
    {"ActInputListCard", "导入名单", ""},       {"ActImportFromDB", "从数据库导入", "Ctrl+A"},
    {"ActExportListCard", "导出名单", ""},      {"ActAddLvListCard", "添加名单到列表", ""},
    {"ActDelLvListCard", "删除列表中的名单", "Del"}, {"ActClearLvLIst", "清空列表", ""},
    {"ActExit", "返回", ""},
};

}  // namespace

TFListCardMgr::TFListCardMgr(const ControlContext& context, QWidget* parent)
    : ControlFrame(*FindControlClass(QStringLiteral("FListCardMgr")), context, parent) {
  setCaption(QStringLiteral("下载名单管理"));
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  setFont(font);

  // Creation, in order: the language; the local list and the working folder; the read-back set;
  // the devices; the pass-time list; page 0 and the list type; the name-list array (made by its
  // wrapper on first use); the column settings.
  LoadLanguageSetting();
  list_ = new DatasetModel(QStringLiteral("cdsList"), ListFields(), this);
  list_->setObjectName(QStringLiteral("cdsList"));
  working_folder_ = CurrentFolder(context);
  read_back_ = new DatasetModel(QStringLiteral("cdsLastListCard"), ReadBackFields(), this);
  read_back_->setObjectName(QStringLiteral("cdsLastListCard"));

  // The actions come before the panels, which look them up by name to make their buttons and
  // menus.
  BuildActions();
  BuildDevicePanel();
  BuildPages();
  BuildToolPanel();
  auto* layout = new QHBoxLayout(form());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(lv_device_);
  layout->addWidget(pages_, 1);
  layout->addWidget(panel_tool_);
  resize(1024, 600);

  // Needs the device list widget made by BuildDevicePanel.
  FillDeviceList();
  pass_time_ = DefaultPassTimeList();
  pages_->setCurrentIndex(0);
  cb_list_type_->setCurrentIndex(kAttendanceWhite);
  // Runs after BuildPages because checking a box shows a column of dbg_list_ at once.
  LoadColumnSettings();
  WireDeviceOps();
  WireFileImport();
}

// Defined here and not in the header, where ListCardDeviceOps is only declared: the unique_ptr
// that owns it needs the complete type to delete it.
TFListCardMgr::~TFListCardMgr() = default;

// Asks isHidden and not isVisible, which is also false while a parent is not shown. The property
// thus gives back what the host set, even before the control appears.
bool TFListCardMgr::showTool() const { return !panel_tool_->isHidden(); }
void TFListCardMgr::setShowTool(bool visible) { panel_tool_->setVisible(visible); }

// Searches the control's children by object name and gives nullptr for an unknown one. The callers
// here use the result unchecked, so their names must match kActions exactly.
QAction* TFListCardMgr::Action(const QString& name) const { return findChild<QAction*>(name); }

void TFListCardMgr::BuildActions() {
  MakeActions(this, kActions);
  // Nothing is downloading yet, so there is nothing to stop.
  Action(QStringLiteral("ActStopDownLoad"))->setEnabled(false);
  Connect("ActAddLvListCard", &TFListCardMgr::AddEntry);
  Connect("ActDelLvListCard", &TFListCardMgr::DeleteRows);
  Connect("ActClearLvLIst", &TFListCardMgr::ClearList);
  Connect("ActExportListCard", &TFListCardMgr::ExportList);
  Connect("ActSetListCardTime", &TFListCardMgr::EditPassTime);
  Connect("ActImportFromDB", &TFListCardMgr::ImportFromDb);
  Connect("ActExit", &TFListCardMgr::Exit);
}

// Ties an action to a member function. The one name both finds the action and is handed to
// ConnectHandler as the handler's name.
void TFListCardMgr::Connect(const char* action, void (TFListCardMgr::*handler)()) {
  ConnectHandler(Action(QString::fromLatin1(action)), &QAction::triggered, this, QString::fromLatin1(action),
                 [this, handler] { (this->*handler)(); });
}

// Titles and widths follow the DeviceColumn enum: its value 2, kColCapacity, is the third title
// and is 65 wide. A new column must be added in all three places.
void TFListCardMgr::BuildDevicePanel() {
  const DeviceListShape shape{{QStringLiteral("机号"), QStringLiteral("设备名"), QStringLiteral("名单容量"),
                               QStringLiteral("白"), QStringLiteral("黑"), QStringLiteral("状态")},
                              {48, 100, 65, 36, 36, 110},
                              400};
  lv_device_ = MakeDeviceList(form(), shape, Action(QStringLiteral("ActReadListCardCount")));
}

void TFListCardMgr::BuildToolPanel() {
  panel_tool_ = new QWidget(form());
  panel_tool_->setObjectName(QStringLiteral("PanelTool"));
  panel_tool_->setFixedWidth(160);
  auto* panel = new QVBoxLayout(panel_tool_);
  panel->setContentsMargins(4, 4, 4, 4);

  auto* load = new QGroupBox(QStringLiteral("下载及读取"), panel_tool_);
  load->setObjectName(QStringLiteral("GroupBox1"));
  auto* load_layout = new QVBoxLayout(load);
  load_layout->addWidget(new QLabel(QStringLiteral("名单类型:"), load));
  cb_list_type_ = new QComboBox(load);
  cb_list_type_->setObjectName(QStringLiteral("cbListCardType"));
  // Added in type order, so the current index is itself the list type that ListTypeChosen returns.
  cb_list_type_->addItems(ListTypeNames());
  load_layout->addWidget(cb_list_type_);
  for (const char* name : {"ActStartDownLoad", "ActStopDownLoad", "ActReadListCard"})
    load_layout->addWidget(ActionButton(Action(QString::fromLatin1(name)), load));
  panel->addWidget(load);

  auto* manage = new QGroupBox(QStringLiteral("名单管理"), panel_tool_);
  manage->setObjectName(QStringLiteral("GroupBox2"));
  auto* manage_layout = new QVBoxLayout(manage);
  for (const char* name : {"ActDelListCard", "ActClearWhite", "ActClearBlack", "ActClearListCard",
                           "ActReadListCardCount", "ActSetListCardCapacity", "ActSetListCardTime",
                           "ActInputListCard", "ActImportFromDB", "ActExportListCard"}) {
    QAction* action = Action(QString::fromLatin1(name));
    // Only this button gets a text of its own, shorter than the one its action carries.
    const QString text = qstrcmp(name, "ActSetListCardTime") == 0 ? QStringLiteral("设置名单时段") : QString();
    manage_layout->addWidget(ActionButton(action, manage, text));
  }
  panel->addWidget(manage);
  panel->addStretch(1);
  panel->addWidget(ActionButton(Action(QStringLiteral("ActExit")), panel_tool_));
  // Stays hidden until the host sets ShowTool.
  panel_tool_->setVisible(false);
}

void TFListCardMgr::BuildPages() {
  pages_ = new PageControl(QStringLiteral("pcListCrad"), form());
  // The first sheet added is page 0 and the next page 1; ExportList relies on these numbers to
  // choose its table.
  QWidget* local = pages_->AddSheet(QStringLiteral("tsDownLoadListCard"), QStringLiteral("下载名单列表"));
  auto* local_layout = new QVBoxLayout(local);
  local_layout->setContentsMargins(2, 2, 2, 2);

  auto* top = new QWidget(local);
  top->setObjectName(QStringLiteral("Panel1"));
  auto* top_layout = new QHBoxLayout(top);
  top_layout->setContentsMargins(2, 2, 2, 2);
  pb1_ = new QProgressBar(top);
  pb1_->setObjectName(QStringLiteral("PB1"));
  pb1_->setTextVisible(false);
  pb1_->setValue(0);
  label1_ = new QLabel(QStringLiteral("当前下载0/0"), top);
  label1_->setObjectName(QStringLiteral("Label1"));
  label3_ = new QLabel(QStringLiteral("每下载1000条耗时0秒"), top);
  label3_->setObjectName(QStringLiteral("Label3"));
  label3_->setStyleSheet(QStringLiteral("color: green"));
  top_layout->addWidget(pb1_, 1);
  top_layout->addWidget(label1_);
  top_layout->addWidget(label3_);
  for (int n = 1; n <= 4; ++n) {
    auto* box = new QCheckBox(QStringLiteral("自定义%1").arg(n), top);
    box->setObjectName(QStringLiteral("cbCustomInfo%1").arg(n));
    box->setVisible(false);
    // Captured by value below, since the string ends with each turn of the loop while the
    // connection lives on.
    const QString field = QStringLiteral("CustomInfo%1").arg(n);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) { ApplyColumn(field, on); });
    // Boxes are numbered from 1 and the array from 0, so cbCustomInfo3 sits at index 2.
    cb_custom_[static_cast<size_t>(n - 1)] = box;
    top_layout->addWidget(box);
  }
  cb_enable_door_ = new QCheckBox(QStringLiteral("门禁机名单"), top);
  cb_enable_door_->setObjectName(QStringLiteral("cbEnableDoor"));
  cb_enable_door_->setVisible(false);
  connect(cb_enable_door_, &QCheckBox::toggled, this, [this](bool on) { ApplyColumn(QStringLiteral("Right"), on); });
  top_layout->addWidget(cb_enable_door_);
  local_layout->addWidget(top);

  dbg_list_ = MakeGrid(QStringLiteral("dbgListCard"), list_, local);
  // Lets the user select several rows, which DeleteRows can remove together.
  dbg_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The CustomInfo columns start hidden to match their unchecked boxes. A box signals only when
  // its state changes, so without this an unchecked box would stand over a visible column.
  for (const char* field : {"CustomInfo1", "CustomInfo2", "CustomInfo3", "CustomInfo4", "Password"})
    dbg_list_->setColumnHidden(list_->Column(QString::fromLatin1(field)), true);
  // Hidden columns get a width too; the header keeps it and uses it once the column is shown.
  for (int c = 0; c < list_->columnCount(); ++c) dbg_list_->setColumnWidth(c, 84);
  // The context menu is made of the actions added to the grid just below.
  dbg_list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (const char* name : {"ActAddLvListCard", "ActDelLvListCard", "ActClearLvLIst"})
    dbg_list_->addAction(Action(QString::fromLatin1(name)));
  ConnectHandler(dbg_list_, &QTableView::doubleClicked, this, QStringLiteral("dbgListCardDblClick"),
                 [this] { EditCurrentEntry(); });
  local_layout->addWidget(dbg_list_, 1);

  auto* buttons = RightAlignedRow({ActionButton(Action(QStringLiteral("ActAddLvListCard")), local),
                                   ActionButton(Action(QStringLiteral("ActDelLvListCard")), local)});
  local_layout->addLayout(buttons);

  QWidget* device = pages_->AddSheet(QStringLiteral("tsDeviceListCard"), QStringLiteral("读设备名单"));
  auto* device_layout = new QVBoxLayout(device);
  device_layout->setContentsMargins(2, 2, 2, 2);
  pb2_ = new QProgressBar(device);
  pb2_->setObjectName(QStringLiteral("PB2"));
  pb2_->setTextVisible(false);
  pb2_->setValue(0);
  device_layout->addWidget(pb2_);
  dbg_read_ = MakeGrid(QStringLiteral("DBGridEh1"), read_back_, device);
  for (const char* field : {"CustomInfo1", "CustomInfo2", "CustomInfo3", "CustomInfo4", "password", "right"})
    dbg_read_->setColumnHidden(read_back_->Column(QString::fromLatin1(field)), true);
  for (int c = 0; c < read_back_->columnCount(); ++c) dbg_read_->setColumnWidth(c, 84);
  // Set after the loop above, which would otherwise put these two columns back to 84.
  dbg_read_->setColumnWidth(read_back_->Column(QStringLiteral("ListType")), 112);
  dbg_read_->setColumnWidth(read_back_->Column(QStringLiteral("Dev_id")), 50);
  device_layout->addWidget(dbg_read_, 1);
}

// Fills a new row by field position. Three texts set CardNo, EmpNo and Name and leave the other
// five empty; texts beyond the eighth are ignored.
int TFListCardMgr::AppendListRow(const QStringList& texts, int32_t right) {
  const int row = list_->Append();
  for (int i = 0; i < static_cast<int>(std::size(kListTexts)); ++i)
    SetListText(row, QString::fromLatin1(kListTexts[i].name), i < texts.size() ? texts[i] : QString());
  list_->Set(row, QStringLiteral("Right"), right);
  return row;
}

// The one place that applies the byte limit to local texts. A Chinese character takes two bytes in
// GBK, so 20 bytes hold ten of them. Writing a text straight to list_ would bypass the cut.
void TFListCardMgr::SetListText(int row, const QString& field, const QString& text) {
  list_->Set(row, field, GbkPrefixOf(text, kTextBytes));
}

int32_t TFListCardMgr::DeviceIdOf(const QTreeWidgetItem* item) { return DeviceIdOfItem(item); }
std::vector<QTreeWidgetItem*> TFListCardMgr::DeviceItems() const { return DeviceListItems(*lv_device_); }
std::vector<QTreeWidgetItem*> TFListCardMgr::CheckedDevices() const { return CheckedDeviceItems(*lv_device_); }
void TFListCardMgr::FillDeviceList() { FillDeviceListFrom(server(), *lv_device_); }

// Restores the four CustomInfo boxes. A missing key reads as "0", and a value that is no number
// converts to 0, so in both cases the box is unchecked.
void TFListCardMgr::LoadColumnSettings() {
  const QString ini = CardListIniPath(context());
  for (int n = 1; n <= 4; ++n) {
    const QString value = ReadIniText(ini, QString::fromLatin1(kSection), QStringLiteral("cbCustomInfo%1").arg(n),
                                      QStringLiteral("0"));
    // Checking a box emits toggled, and that signal shows the column through ApplyColumn.
    cbCustomInfo(n)->setChecked(value.trimmed().toInt() != 0);
  }
}

// Looks the column up by name, so it does not depend on the field order. The flag is turned round
// because the view is told what to hide.
void TFListCardMgr::ApplyColumn(const QString& field, bool shown) {
  dbg_list_->setColumnHidden(list_->Column(field), !shown);
}

// The folder already ends with a separator, so the name is simply appended.
QString TFListCardMgr::ListCardFile() const { return working_folder_ + QStringLiteral("ListCard.cds"); }

namespace {

// The columns ListCard.cds keeps: every field of the local list but Password.
const char* const kFileColumns[] = {"CardNo",      "EmpNo",       "Name",        "CustomInfo1",
                                    "CustomInfo2", "CustomInfo3", "CustomInfo4", "Right"};

// Rebuilds the table in one transaction, so it is committed whole or rolled back. The columns of
// CREATE TABLE, the eight placeholders and kFileColumns must keep the same order, because the
// values are bound by position. "Right" is quoted since it is also an SQL keyword.
bool WriteListTable(QSqlDatabase& db, const DatasetModel& list) {
  QSqlQuery query(db);
  if (!db.transaction()) return false;
  bool ok = query.exec(QStringLiteral("DROP TABLE IF EXISTS ListCard")) &&
            query.exec(QStringLiteral(
                "CREATE TABLE ListCard (CardNo TEXT, EmpNo TEXT, Name TEXT, CustomInfo1 TEXT, CustomInfo2 TEXT, "
                "CustomInfo3 TEXT, CustomInfo4 TEXT, \"Right\" INTEGER)")) &&
            query.prepare(QStringLiteral("INSERT INTO ListCard VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
  // The statement is prepared once and run for each row; the first failure ends the loop.
  for (int row = 0; ok && row < list.rowCount(); ++row) {
    for (int c = 0; c < static_cast<int>(std::size(kFileColumns)); ++c) {
      const QString field = QString::fromLatin1(kFileColumns[c]);
      // Right is bound as an integer and the other fields as text, to fit the column types.
      query.bindValue(c, field == QLatin1String("Right") ? QVariant(list.Int(row, field)) : QVariant(list.Text(row, field)));
    }
    ok = query.exec();
  }
  // Ends the statement before the transaction is committed or rolled back, so that none is still
  // active on the connection.
  query.finish();
  // The comma expression rolls back and then yields false.
  return ok ? db.commit() : (db.rollback(), false);
}

}  // namespace

bool TFListCardMgr::WriteListCardFile() {
  // Built beside the file, then put in its place: whatever the file held before is replaced.
  const QString building = ListCardFile() + QStringLiteral(".new");
  // Clears away a file that an interrupted write may have left under this name.
  text::RemoveFile(building.toStdString());
  // A fresh name for each write, since adding a connection under a name in use would replace that
  // connection.
  const QString connection = QStringLiteral("ListCard-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  bool ok = false;
  {
    // The block ends the life of db before removeDatabase is called; Qt requires that no copy of
    // the connection is still held then.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(building);
    ok = db.open() && WriteListTable(db, *list_);
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  // Only a completely written database takes the file's place. After any failure the replacement
  // is not tried and the partial file is removed.
  ok = ok && text::ReplaceFile(building.toStdString(), ListCardFile().toStdString());
  if (!ok) text::RemoveFile(building.toStdString());
  return ok;
}

namespace {
// The counterpart of StoreEntry: it copies a row out so that the dialog can be filled with it. A
// field added to one belongs in the other as well.
ListCardEntry EntryOf(const DatasetModel& list, int row) {
  ListCardEntry entry;
  entry.card_no = list.Text(row, QStringLiteral("CardNo"));
  entry.emp_no = list.Text(row, QStringLiteral("EmpNo"));
  entry.name = list.Text(row, QStringLiteral("Name"));
  for (int n = 1; n <= 4; ++n)
    entry.custom[static_cast<size_t>(n - 1)] = list.Text(row, QStringLiteral("CustomInfo%1").arg(n));
  entry.password = list.Text(row, QStringLiteral("Password"));
  entry.right = list.Int(row, QStringLiteral("Right"));
  return entry;
}
}  // namespace

// Writes every field of the row, so an empty text in the entry clears what was there. Texts pass
// through SetListText and are cut to the limit.
void TFListCardMgr::StoreEntry(int row, const ListCardEntry& entry) {
  SetListText(row, QStringLiteral("CardNo"), entry.card_no);
  SetListText(row, QStringLiteral("EmpNo"), entry.emp_no);
  SetListText(row, QStringLiteral("Name"), entry.name);
  for (int n = 1; n <= 4; ++n)
    SetListText(row, QStringLiteral("CustomInfo%1").arg(n), entry.custom[static_cast<size_t>(n - 1)]);
  SetListText(row, QStringLiteral("Password"), entry.password);
  list_->Set(row, QStringLiteral("Right"), entry.right);
}

void TFListCardMgr::AddEntry() {
  TFListCardIntoLv dialog(this);
  // The row is appended only after the dialog is accepted, so cancelling leaves no empty entry.
  // ListCard.cds is not written here, unlike in DeleteRows and ClearList.
  if (ui().ExecDialog(dialog) != QDialog::Accepted) return;
  StoreEntry(list_->Append(), dialog.Entry());
}

void TFListCardMgr::EditCurrentEntry() {
  if (list_->rowCount() == 0) return;
  // With no current cell the index is invalid and its row is -1, so the first row is taken. The
  // check for an empty list above makes row 0 valid.
  const int row = std::max(0, dbg_list_->currentIndex().row());
  TFListCardIntoLv dialog(this);
  dialog.Fill(EntryOf(*list_, row));
  if (ui().ExecDialog(dialog) != QDialog::Accepted) return;
  StoreEntry(row, dialog.Entry());
}

void TFListCardMgr::DeleteRows() {
  if (list_->rowCount() == 0) return;
  const QModelIndexList selected = dbg_list_->selectionModel()->selectedRows();
  // selectedRows counts only rows selected in all their columns. With none or one, the question
  // names the current row's card, and that row is the one removed.
  if (selected.size() < 2) {
    const int row = std::max(0, dbg_list_->currentIndex().row());
    const QString text = QStringLiteral("确定删除列表的名单[卡号%1]?").arg(list_->Text(row, QStringLiteral("CardNo")));
    if (ShowMsg(ui(), text, QStringLiteral("YN"))) list_->Remove(row);
  } else {
    const QString text = QStringLiteral("确定删除列表的名单[%1条名单]?").arg(selected.size());
    if (ShowMsg(ui(), text, QStringLiteral("YN"))) {
      std::vector<int> rows;
      for (const QModelIndex& index : selected) rows.push_back(index.row());
      // Sorted from the last row to the first, because removing a row moves up those below it.
      // Rows 2, 5 and 3 go as 5, 3, 2; with 2 removed first, the old row 5 would be row 4.
      std::sort(rows.rbegin(), rows.rend());
      for (int row : rows) list_->Remove(row);
      dbg_list_->clearSelection();
    }
  }
  // Reached after either branch, so the file is also written when the user answers no.
  WriteListCardFile();
}

// Asks no question, and leaves ListCard.cds with an empty table.
void TFListCardMgr::ClearList() {
  list_->Clear();
  WriteListCardFile();
}

void TFListCardMgr::ExportList() {
  QString file = ui().AppendFileName(this, QString(), working_folder_, QStringLiteral("文本文件 (*.txt);;所有文件 (*.*)"));
  if (file.isEmpty()) return;
  // The default extension when the name has none.
  const qsizetype slash = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
  if (file.indexOf(QLatin1Char('.'), slash + 1) < 0) file += QStringLiteral(".txt");

  // The page in front decides which table is exported.
  const bool read_back = pages_->currentIndex() == 1;
  const DatasetModel& table = read_back ? *read_back_ : *list_;
  QTableView* grid = read_back ? dbg_read_ : dbg_list_;
  std::vector<std::string> lines;
  // Becomes null if the control is destroyed while events are processed in the loop, after which
  // no member may be touched.
  QPointer<TFListCardMgr> alive(this);
  grid->setUpdatesEnabled(false);
  // The row count is asked anew each turn, as the events processed below may change the table.
  for (int row = 0; row < table.rowCount(); ++row) {
    QString line;
    // Read-back lines carry seven fields with a tab after each, the last included. EditRole asks
    // for the value to edit and not the display text.
    if (read_back) {
      for (const char* field : {"CardNo", "EmpNo", "Name", "ListType", "Dev_id", "password", "right"})
        line += table.data(table.index(row, table.Column(QString::fromLatin1(field))), Qt::EditRole).toString() +
                QLatin1Char('\t');
    } else {
      // Local lines carry three fields with tabs only between them; the password and the right are
      // not exported.
      line = table.Text(row, QStringLiteral("CardNo")) + QLatin1Char('\t') + table.Text(row, QStringLiteral("EmpNo")) +
             QLatin1Char('\t') + table.Text(row, QStringLiteral("Name"));
    }
    lines.push_back(line.toStdString());
    ui().ProcessEvents();
    if (!alive) return;  // the host closed the control meanwhile
  }
  grid->setUpdatesEnabled(true);
  if (!text::AppendGbkLines(file.toStdString(), lines))
    ui().MessageBox(this, QStringLiteral("无法写入文件%1").arg(file), QString(), MsgIcon::kError);
}

// The rows are taken from the dialog however it was closed.
void TFListCardMgr::EditPassTime() {
  TFPassTimeMgr dialog(pass_time_, ui(), this);
  ui().ExecDialog(dialog);
  pass_time_ = PassTimeListOf(dialog.Rows());
  // The list may hold several sets, but FirstPassTime gives the entries only the first, so the
  // user is told.
  if (PassTimeSets(pass_time_) > 1)
    ShowMsg(ui(), QStringLiteral("名单只带一组时段: 只有第一组星期的时段下载到设备."), QStringLiteral("OK"));
}

// Saves the four CustomInfo boxes for the next LoadColumnSettings; the state of cbEnableDoor is
// not kept.
void TFListCardMgr::Exit() {
  const QString ini = CardListIniPath(context());
  for (int n = 1; n <= 4; ++n)
    WriteIniText(ini, QString::fromLatin1(kSection), QStringLiteral("cbCustomInfo%1").arg(n),
                 cbCustomInfo(n)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  // Comes last, after the settings are written, because the host may close the control in answer
  // to it.
  emit OnBtnExit();
}

}  // namespace qv::controls
