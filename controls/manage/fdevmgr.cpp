/*
 * Sets up a device table and its grid from constant lists of fields, columns and actions, all tied
 * together by field name. The field list fixes the table's column order, while the column list
 * decides which of those fields are visible, with what title and width, and in what order. The
 * constructor does all the work: it hides every column, then reveals and moves the listed ones.
 * The three device members only set their result to 0, and the second window adds just a caption.
 */
#include "fdevmgr.h"

#include <QAction>
#include <QHeaderView>
#include <climits>
#include <QVBoxLayout>

namespace qv::controls {
namespace {

// The in-memory table's fields, in order.
const char* const kDeviceFields[] = {"Dev_id",  "ComPort", "ComBaudRate", "IPAddress", "IPPort", "USBPath",
                                     "CommType", "Version", "DevType",     "Serial_NUM", "DevModel", "Cls",
                                     "ClockType", "DevName", "EnterType",  "Memo"};
// The fields that hold numbers; the others hold texts.
const char* const kNumberFields[] = {"Dev_id", "ComPort", "ComBaudRate", "IPPort", "CommType", "DevType", "Cls",
                                     "ClockType", "EnterType"};

// `field` must be spelled as in kDeviceFields, since that name is how the constructor finds the
// column to show.
struct GridColumn {
  const char* field;
  const char* title;
  int width;
};
// The grid's columns, in grid order.
const GridColumn kGridColumns[] = {
    {"Dev_id", "机号", 40},       {"DevName", "设备名", 80},  {"DevModel", "设备型号", 60},
    {"CommType", "联机方式", 60}, {"ComPort", "串口", 40},    {"ComBaudRate", "波特率", 60},
    {"IPAddress", "IP地址", 60},  {"IPPort", "IP端口", 60},   {"Version", "版本", 60},
    {"DevType", "协议版本", 60},  {"Cls", "读头", 40},        {"ClockType", "设备用途", 80},
    {"Serial_NUM", "序列号", 60},
};

struct ActionRow {
  const char* name;
  const char* text;
  const char* shortcut;
};
// An empty shortcut text means the action gets none.
const ActionRow kActions[] = {
    {"ActAddDevice", "增加设备", ""},          {"ActDelDevice", "删除设备", ""},
    {"ActEditDevice", "修改设备", ""},         {"ActMgrClockType", "设备用途", ""},
    {"ActSearchIP", "搜索网络设备", ""},       {"ActSearchCOM", "搜索串口设备", ""},
    {"ActBtnOK", "确定(&F9)", "F9"},           {"ActBtnCancal", "取消(&F10)", "F10"},
};

// Compares the characters, not the pointers, as the same name in two tables need not be the same
// literal.
bool IsNumberField(const char* field) {
  for (const char* f : kNumberFields)
    if (qstrcmp(f, field) == 0) return true;
  return false;
}

// A field's grid title; hidden fields have none.
QString Title(const char* field) {
  for (const GridColumn& c : kGridColumns)
    if (qstrcmp(c.field, field) == 0) return QString::fromUtf8(c.title);
  return QString();
}

// Keeps the order of kDeviceFields, so a field's place in that list is also its column number in
// the table. USBPath, EnterType and Memo are not in the grid's list and get an empty title.
std::vector<FieldSpec> DeviceFields() {
  std::vector<FieldSpec> fields;
  for (const char* f : kDeviceFields)
    fields.push_back(FieldSpec{QString::fromLatin1(f), Title(f),
                               IsNumberField(f) ? FieldSpec::Kind::kNumber : FieldSpec::Kind::kText, INT_MAX, 0, {}});
  return fields;
}

// Gives the logical column of a field, which stays the same wherever the header shows it, or -1
// for an unknown name.
int FieldIndex(const char* field) {
  for (int i = 0; i < static_cast<int>(std::size(kDeviceFields)); ++i)
    if (qstrcmp(kDeviceFields[i], field) == 0) return i;
  return -1;
}

}  // namespace

// The class lookup is dereferenced at once, so the name passed here must be one FindControlClass
// knows.
TFDevMgr::TFDevMgr(const ControlContext& context, QWidget* parent)
    : ControlFrame(*FindControlClass(QStringLiteral("FDevMgr")), context, parent) {
  setCaption(QStringLiteral("设备信息维护"));
  table_ = new DatasetModel(QStringLiteral("cdsDevice"), DeviceFields(), this);
  table_->setObjectName(QStringLiteral("cdsDevice"));

  grid_ = new QTableView(form());
  grid_->setObjectName(QStringLiteral("dbgDevice"));
  grid_->setModel(table_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSortingEnabled(true);
  grid_->setShowGrid(true);
  grid_->setTabKeyNavigation(true);
  grid_->setFrameShape(QFrame::NoFrame);
  grid_->verticalHeader()->setVisible(true);  // the row indicator
  QHeaderView* header = grid_->horizontalHeader();
  // Stops the user from dragging columns; the moveSection calls below still work.
  header->setSectionsMovable(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setDefaultAlignment(Qt::AlignCenter);
  // Hiding everything first means a field added to kDeviceFields stays out of sight until
  // kGridColumns lists it.
  for (int i = 0; i < table_->columnCount(); ++i) grid_->setColumnHidden(i, true);
  int visual = 0;
  for (const GridColumn& c : kGridColumns) {
    const int logical = FieldIndex(c.field);
    grid_->setColumnHidden(logical, false);
    grid_->setColumnWidth(logical, c.width);
    // moveSection takes visual positions, and each move shifts the columns in between, so the
    // current position is looked up every time. DevName moves from 13 to 1, which pushes DevModel
    // from 10 to 11 before it is moved to 2. Columns already placed lie to the left and are not
    // disturbed.
    header->moveSection(header->visualIndex(logical), visual++);
  }
  auto* layout = new QVBoxLayout(form());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_);

  // Declared, shown by no widget and handled by nobody.
  actions_ = new QActionGroup(this);
  actions_->setObjectName(QStringLiteral("ActionList1"));
  // A QActionGroup is exclusive by default, which suits alternatives rather than separate commands
  // like these.
  actions_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  for (const ActionRow& a : kActions) {
    // Having the group as parent both adds the action to it and makes the group its owner.
    auto* action = new QAction(QString::fromUtf8(a.text), actions_);
    action->setObjectName(QString::fromLatin1(a.name));
    if (a.shortcut[0] != '\0') action->setShortcut(QKeySequence(QString::fromLatin1(a.shortcut)));
  }
}

// Like the two members after it, leaves the table and the grid untouched, so a Result of 0 does
// not mean a device was changed.
MemberStatus TFDevMgr::AddDevice(int& Result) {
  return Guard([&] { Result = 0; });
}
MemberStatus TFDevMgr::DelDevice(int& Result) {
  return Guard([&] { Result = 0; });
}
MemberStatus TFDevMgr::EditDevice(int& Result) {
  return Guard([&] { Result = 0; });
}

// Puts nothing on the form; only the caption is set.
TFRealReadData::TFRealReadData(const ControlContext& context, QWidget* parent)
    : ControlFrame(*FindControlClass(QStringLiteral("FRealReadData")), context, parent) {
  setCaption(QStringLiteral("FRealReadData"));
}

}  // namespace qv::controls
