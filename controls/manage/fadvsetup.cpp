/*
 * Edits a device's door and linkage parameters in two in-memory tables and moves them to and from
 * the device. The buttons and double clicks change only the tables; the device is reached in
 * ReadSetup and WriteSetup, each of which opens it once through DeviceBracket. A group box is
 * switched off when its part could not be read, and a write leaves out a group that is off.
 * device_slots_ remembers which rules the device is known to hold and slots_to_clear_ which of
 * those were deleted, so the next write can clear them.
 */
#include "manage/fadvsetup.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <functional>

#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"
#include "controls/two_level_header.h"
#include "manage/fadvsetup_dialogs.h"

namespace qv::controls {
namespace {

using adv_door::DoorFlags;
using adv_door::LinkageDoor;

// The result both members start from; every server call replaces it with its own.
constexpr int kNothingDone = 12;

// In the order of adv_door::FlagFields(), three per group, because DoorFields pairs the two by
// index: entry 4 is 出门按钮|常开. The part before the bar is the title shared by the group, the part
// after it the column's own.
const char* const kFlagTitles[3 * adv_door::kGroups] = {
    "门磁|无效",         "门磁|常开",         "门磁|常闭",         "出门按钮|无效",     "出门按钮|常开",
    "出门按钮|常闭",     "辅助输入|无效",     "辅助输入|高电平",   "辅助输入|低电平",   "电锁辅助输出| 无效",
    "电锁辅助输出|电铃", "电锁辅助输出|电锁", "辅助输出|无效",     "辅助输出|高电平",   "辅助输出|低电平",
};

const QString kDoorIndex = QStringLiteral("DoorIndex");
const QString kLinkageIndex = QStringLiteral("LinkageIndex");
const QString kEventId = QStringLiteral("EventId");
const QString kDoorCount = QStringLiteral("DoorCount");
// The column name of a linkage door: 2 and "Out" give D2Out. Grid reads the door number back out
// of this name.
QString DoorField(int n, const char* what) { return QStringLiteral("D%1%2").arg(n).arg(QString::fromLatin1(what)); }

// The 1 is the field's maximum, and it is what makes Grid draw the column as a check box.
FieldSpec Flag(const QString& name, const QString& label) {
  return {name, label, FieldSpec::Kind::kNumber, 1, 0, {}};
}

std::vector<FieldSpec> DoorFields() {
  std::vector<FieldSpec> fields = {{kDoorIndex, QStringLiteral("门编号"), FieldSpec::Kind::kNumber, INT_MAX, 0, {}}};
  for (size_t i = 0; i < adv_door::FlagFields().size(); ++i)
    fields.push_back(Flag(adv_door::FlagFields()[i], QString::fromUtf8(kFlagTitles[i])));
  return fields;
}

// The doors' fields go door by door, so each door's three columns share one title.
std::vector<FieldSpec> LinkageFields() {
  // Three columns for the rule itself come first, then three for each door. The column widths in
  // the constructor count on this order.
  std::vector<FieldSpec> fields = {
      {kLinkageIndex, QStringLiteral("联动编号"), FieldSpec::Kind::kNumber, adv_door::kLinkageRules - 1, 0, {}},
      {kEventId, QStringLiteral("事件代码"), FieldSpec::Kind::kNumber, INT_MAX, 0, adv_door::LinkageEvents()},
      {kDoorCount, QStringLiteral("门数量"), FieldSpec::Kind::kNumber, adv_door::kLinkageDoors, 0, {}},
  };
  for (int n = 1; n <= adv_door::kLinkageDoors; ++n) {
    const QString door = QStringLiteral("门%1|").arg(n);
    fields.push_back(Flag(DoorField(n, "Enable"), door + QStringLiteral("启用")));
    fields.push_back({DoorField(n, "Out"), door + QStringLiteral("输出"), FieldSpec::Kind::kNumber, INT_MAX, 0, {}});
    fields.push_back({DoorField(n, "Flag"), door + QStringLiteral("逻辑"), FieldSpec::Kind::kNumber, INT_MAX, 0, {}});
  }
  return fields;
}

// A cell drawn as a check box (flag columns) or as its text, or left blank when `blank` says so
// (the doors past a rule's door count).
class CellDelegate final : public QStyledItemDelegate {
 public:
  CellDelegate(bool check, std::function<bool(const QModelIndex&)> blank, QObject* parent)
      : QStyledItemDelegate(parent), check_(check), blank_(std::move(blank)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool blank = blank_ && blank_(index);
    // Only a number cell that is not blank takes the normal path. The others are first drawn
    // without text below, which keeps the background and the selection colour, and a flag then
    // gets its box on top.
    if (!check_ && !blank) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (blank) return;
    QStyleOptionButton box;
    // The state comes from the edit value, where any nonzero number counts as checked.
    box.state = QStyle::State_Enabled | (index.data(Qt::EditRole).toInt() != 0 ? QStyle::State_On : QStyle::State_Off);
    const QSize size = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget).size();
    // Centres the indicator in the cell: with the cell's centre at (50, 10) and a box of 14 by 14,
    // the top left corner is (43, 3).
    box.rect = QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
  }

 private:
  bool check_;
  std::function<bool(const QModelIndex&)> blank_;
};

QTableView* Grid(const char* name, DatasetModel* table, QWidget* parent) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setHorizontalHeader(new TwoLevelHeader(grid));
  grid->setModel(table);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(20);
  // A linkage rule's door columns past its door count stay blank.
  const int door_count = table->Column(kDoorCount);
  // The door table has no door count column, so door_count is negative there and no cell is blank.
  // For a rule with 2 doors, D3Out gives 3 > 2 and is blank, while D2Out is shown. Only one digit
  // is read, so door numbers must stay below 10.
  auto blank = [table, door_count](const QModelIndex& index) {
    const QString field = table->field(index.column()).name;
    if (door_count < 0 || !field.startsWith(QLatin1Char('D')) || field == kDoorCount) return false;
    return field.mid(1, 1).toInt() > table->Int(index.row(), kDoorCount);
  };
  // A view does not own its delegates, so both get the grid as parent and go with it.
  auto* check = new CellDelegate(true, blank, grid);
  auto* number = new CellDelegate(false, blank, grid);
  // A column is a check box when its maximum is 1 and it has no pick list; all others show their
  // text.
  for (int c = 0; c < table->columnCount(); ++c)
    grid->setItemDelegateForColumn(c, table->field(c).max == 1 && table->field(c).picks.empty() ? check : number);
  return grid;
}

QPushButton* Button(const char* text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

// The class name must be known to FindControlClass, since its result is dereferenced at once.
TFAdvSetup::TFAdvSetup(const ControlContext& context, QWidget* parent)
    : ControlFrame(*FindControlClass(QStringLiteral("FAdvSetup")), context, parent) {
  auto* pages = new PageControl(QStringLiteral("PageControl1"), form());
  QWidget* sheet = pages->AddSheet(QStringLiteral("TabSheet1"), QStringLiteral("门控和联动参数"));
  auto* outer = new QVBoxLayout(form());
  outer->setContentsMargins(4, 4, 4, 4);
  outer->addWidget(pages);

  // Both tables must exist before the groups below, which copy their pointers.
  doors_ = new DatasetModel(QStringLiteral("cdsDoorCtrlParam"), DoorFields(), this);
  doors_->setObjectName(doors_->name());
  linkage_ = new DatasetModel(QStringLiteral("cdsLinkage"), LinkageFields(), this);
  linkage_->setObjectName(linkage_->name());

  // box and grid are references to the control's members, so the loop below fills those members
  // through them. The edit handlers read the grid members when they run, by which time they are
  // set.
  struct Group {
    QGroupBox*& box;
    QTableView*& grid;
    const char* box_name;
    const char* caption;
    const char* grid_name;
    DatasetModel* table;
    const char* prefix;
    std::function<void()> add, edit, del;
  };
  Group groups[] = {
      {door_box_, door_grid_, "GroupBox1", "门控参数", "DBGridEh1", doors_, "btnDoor", [this] { AddDoor(); },
       [this] { EditDoor(CurrentRow(door_grid_, doors_)); }, [this] { DeleteDoor(); }},
      {linkage_box_, linkage_grid_, "GroupBox2", "联动参数", "DBGridEh2", linkage_, "btnLinkage",
       [this] { AddLinkage(); }, [this] { EditLinkage(CurrentRow(linkage_grid_, linkage_)); },
       [this] { DeleteLinkage(); }},
  };
  auto* layout = new QVBoxLayout(sheet);
  for (Group& g : groups) {
    g.box = new QGroupBox(QString::fromUtf8(g.caption), sheet);
    g.box->setObjectName(QString::fromLatin1(g.box_name));
    g.grid = Grid(g.grid_name, g.table, g.box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const std::pair<const char*, const char*> texts[] = {{"添加", "Add"}, {"编辑", "Edit"}, {"删除", "Delete"}};
    const std::function<void()>* handlers[] = {&g.add, &g.edit, &g.del};
    for (int i = 0; i < 3; ++i) {
      // Prefix and suffix make both names: btnDoor and Add give the button btnDoorAdd and the
      // handler btnDoorAddClick.
      const QString name = QString::fromLatin1(g.prefix) + QString::fromLatin1(texts[i].second);
      QPushButton* b = Button(texts[i].first, name.toLatin1().constData(), g.box);
      ConnectHandler(b, &QPushButton::clicked, this, name + QStringLiteral("Click"), *handlers[i]);
      buttons->addWidget(b);
    }
    // The edit function is copied into the lambda because groups ends with the constructor. The
    // clicked index is not needed: edit works on the grid's current row.
    QObject::connect(g.grid, &QTableView::doubleClicked, this, [name = QString::fromLatin1(g.grid_name),
                                                                  edit = g.edit](const QModelIndex&) {
      RunHandler(name + QStringLiteral("DblClick"), edit);
    });
    auto* box_layout = new QVBoxLayout(g.box);
    box_layout->addWidget(g.grid, 1);
    box_layout->addLayout(buttons);
    layout->addWidget(g.box, 1);
  }

  door_grid_->setColumnWidth(0, 46);
  for (int c = 1; c < doors_->columnCount(); ++c) door_grid_->setColumnWidth(c, 40);
  linkage_grid_->setColumnWidth(0, 60);
  linkage_grid_->setColumnWidth(1, 150);
  linkage_grid_->setColumnWidth(2, 50);
  for (int c = 3; c < linkage_->columnCount(); ++c) linkage_grid_->setColumnWidth(c, 36);
  resize(719, 600);
}

void TFAdvSetup::setDevId(int id) {
  // The slot sets describe what one device holds. Kept for another device, they would make the
  // next write clear rules there that were deleted for the first one. The table rows stay and can
  // be written to the new device.
  if (id != dev_id_) {
    device_slots_.clear();
    slots_to_clear_.clear();
  }
  dev_id_ = id;
}

// The about box shows nothing.
MemberStatus TFAdvSetup::AboutBox() { return {}; }

// Falls back to the first row when none is current, so edit and delete work without a selection.
// An empty table gives -1, which the callers turn into doing nothing.
int TFAdvSetup::CurrentRow(const QTableView* grid, const DatasetModel* table) const {
  const QModelIndex current = grid->currentIndex();
  if (current.isValid() && current.row() < table->rowCount()) return current.row();
  return table->rowCount() > 0 ? 0 : -1;
}

// The inverse of DoorFlagsOf: both go through FlagFields() in the same order.
void TFAdvSetup::SetDoorFlags(int row, const DoorFlags& flags) {
  for (size_t i = 0; i < flags.size(); ++i) doors_->Set(row, adv_door::FlagFields()[i], flags[i] ? 1 : 0);
}

DoorFlags TFAdvSetup::DoorFlagsOf(int row) const {
  DoorFlags flags{};
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = doors_->Int(row, adv_door::FlagFields()[i]) != 0;
  return flags;
}

void TFAdvSetup::SetLinkageDoors(int row, int32_t event_id, const std::vector<LinkageDoor>& doors) {
  linkage_->Set(row, kEventId, event_id);
  linkage_->Set(row, kDoorCount, static_cast<int>(doors.size()));
  // Writes the columns of all doors a rule can have, not just those given. When a rule goes from
  // two doors to one, the second door's old values are replaced by defaults and do not linger in
  // the row.
  for (int n = 1; n <= adv_door::kLinkageDoors; ++n) {
    const LinkageDoor door = n <= static_cast<int>(doors.size()) ? doors[static_cast<size_t>(n - 1)] : LinkageDoor{};
    linkage_->Set(row, DoorField(n, "Enable"), door.enable ? 1 : 0);
    // A value the table cannot hold (below 0) is kept as 0.
    if (!linkage_->Set(row, DoorField(n, "Out"), door.output)) linkage_->Set(row, DoorField(n, "Out"), 0);
    if (!linkage_->Set(row, DoorField(n, "Flag"), door.logic)) linkage_->Set(row, DoorField(n, "Flag"), 0);
  }
}

std::vector<LinkageDoor> TFAdvSetup::LinkageDoorsOf(int row) const {
  std::vector<LinkageDoor> doors;
  // The cap keeps the loop on door columns that exist, even if the count in the row is larger.
  const int count = std::min(linkage_->Int(row, kDoorCount), adv_door::kLinkageDoors);
  for (int n = 1; n <= count; ++n)
    doors.push_back({linkage_->Int(row, DoorField(n, "Enable")) != 0, linkage_->Int(row, DoorField(n, "Out")),
                     linkage_->Int(row, DoorField(n, "Flag"))});
  return doors;
}

void TFAdvSetup::AddDoor() {
  // The new door takes the number after the row count: with 2 rows it is door 3.
  const int door_index = doors_->rowCount() + 1;
  TFEditDoorCtrl dialog(door_index, {-1, -1, -1, -1, -1}, this);
  if (ui().ExecDialog(dialog) != QDialog::Accepted) return;
  // The row is added only after the dialog was accepted, so a cancel leaves the table as it was.
  const int row = doors_->Append();
  doors_->Set(row, kDoorIndex, door_index);
  SetDoorFlags(row, adv_door::FlagsOfChoices(dialog.Choices()));
  door_grid_->selectRow(row);
}

void TFAdvSetup::EditDoor(int row) {
  // Also catches the -1 that CurrentRow gives for an empty table.
  if (row < 0 || row >= doors_->rowCount()) return;
  // The dialog works with one choice per group, the table with one flag per option, so the values
  // are converted on the way in and back on the way out. The door number is not changed.
  TFEditDoorCtrl dialog(doors_->Int(row, kDoorIndex), adv_door::ChoicesOf(DoorFlagsOf(row)), this);
  if (ui().ExecDialog(dialog) != QDialog::Accepted) return;
  SetDoorFlags(row, adv_door::FlagsOfChoices(dialog.Choices()));
}

void TFAdvSetup::DeleteDoor() {
  const int row = CurrentRow(door_grid_, doors_);
  if (row >= 0) doors_->Remove(row);
}

void TFAdvSetup::AddLinkage() {
  if (linkage_->rowCount() >= adv_door::kLinkageRules) return;
  std::set<int32_t> used;
  // The lowest free slot is taken: with 0, 1 and 3 in use the new rule gets 2. Slots are the
  // rules' numbers on the device and need not match the row order.
  for (int r = 0; r < linkage_->rowCount(); ++r) used.insert(linkage_->Int(r, kLinkageIndex));
  int32_t slot = 0;
  while (slot < adv_door::kLinkageRules && used.count(slot) != 0) ++slot;
  if (slot >= adv_door::kLinkageRules) return;
  TFEditLinkage dialog(slot, -1, {}, this);
  if (ui().ExecDialog(dialog) != QDialog::Accepted) return;
  const std::optional<int> event_id = dialog.EventId();
  // An accepted dialog without an event adds no rule.
  if (!event_id) return;
  const int row = linkage_->Append();
  linkage_->Set(row, kLinkageIndex, slot);
  SetLinkageDoors(row, *event_id, dialog.Doors());
  linkage_grid_->selectRow(row);
}

void TFAdvSetup::EditLinkage(int row) {
  // Turns away the -1 of an empty table. The slot stays the same through an edit, so the slot sets
  // need no update.
  if (row < 0 || row >= linkage_->rowCount()) return;
  const int32_t event_id = linkage_->Int(row, kEventId);
  TFEditLinkage dialog(linkage_->Int(row, kLinkageIndex), event_id, LinkageDoorsOf(row), this);
  if (ui().ExecDialog(dialog) != QDialog::Accepted) return;
  // A rule whose event the list lacks keeps it while none is chosen.
  SetLinkageDoors(row, dialog.EventId().value_or(event_id), dialog.Doors());
}

void TFAdvSetup::DeleteLinkage() {
  const int row = CurrentRow(linkage_grid_, linkage_);
  if (row < 0) return;
  const int32_t slot = linkage_->Int(row, kLinkageIndex);
  // Only a rule the device is known to hold has to be cleared there. One that was added and
  // deleted between two writes leaves nothing to send.
  if (device_slots_.count(slot) != 0) slots_to_clear_.insert(slot);
  linkage_->Remove(row);
}

void TFAdvSetup::ReadDoors(int& result) {
  // Off until the read has succeeded. Any early way out, by a nonzero code or an exception, leaves
  // the group off, and WriteSetup then does not send it.
  door_box_->setEnabled(false);
  doors_->Clear();
  adv_door::DoorWords w;
  // Only door 1 is asked for, so a read gives at most one row.
  result = ThrowIfRaised(
      server().Door.ReadDoorControlParam(dev_id_, 1, w.input_enable, w.input_level, w.output_enable, w.output_type));
  if (result != 0) return;
  const int row = doors_->Append();
  doors_->Set(row, kDoorIndex, 1);
  SetDoorFlags(row, adv_door::FlagsOf(w));
  door_grid_->selectRow(row);
  door_box_->setEnabled(true);
}

void TFAdvSetup::ReadLinkage(int& result) {
  linkage_box_->setEnabled(false);
  linkage_->Clear();
  // Both sets are rebuilt from this read, so deletions not yet written are forgotten along with
  // the rows.
  device_slots_.clear();
  slots_to_clear_.clear();
  for (int32_t slot = 0; slot < adv_door::kLinkageRules; ++slot) {
    int32_t event_id = 0, door_count = 0;
    QString text;
    result = ThrowIfRaised(server().Door.ReadDoorLinkageParam(dev_id_, slot, event_id, door_count, text));
    // A slot that fails is passed over and the rest are still read. One slot that answers is
    // enough to switch the group on, and result ends as the code of the last slot.
    if (result != 0) continue;
    linkage_box_->setEnabled(true);
    // The device answered but the slot holds no rule. The group is on by now, so rules can be
    // added even when every slot is empty.
    if (door_count <= 0) continue;
    const auto doors = adv_door::LinkageDoorsOf(text, door_count);
    // Doors that cannot be parsed end the whole read. The rows read so far stay, and the device
    // bracket closes the device as the exception passes.
    if (!doors) throw RaisedError(kE_FAIL, QStringLiteral("联动参数格式错误"));
    const int row = linkage_->Append();
    linkage_->Set(row, kLinkageIndex, slot);
    SetLinkageDoors(row, event_id, *doors);
    // Noted as present on the device, so that deleting the row later queues a clear.
    device_slots_.insert(slot);
  }
  if (linkage_->rowCount() > 0) linkage_grid_->selectRow(0);
}

void TFAdvSetup::WriteDoors(int& result) {
  // A refused door does not stop the ones after it.
  for (int row = 0; row < doors_->rowCount(); ++row) {
    const adv_door::DoorWords w = adv_door::WordsOf(DoorFlagsOf(row));
    result = ThrowIfRaised(server().Door.SetDoorControlParam(dev_id_, doors_->Int(row, kDoorIndex), w.input_enable,
                                                             w.input_level, w.output_enable, w.output_type));
  }
}

void TFAdvSetup::WriteLinkage(int& result, QString& refused) {
  // Every rule is tried; each one the device did not take is named, and its code stays the result.
  int32_t failed = 0;
  // Books the outcome of one call and returns true when the device took it, so the callers change
  // the slot sets only then. If slot 2 fails and slot 3 succeeds, result is 0 again but failed
  // still holds the code of slot 2.
  auto sent = [&](int32_t code, const char* text, int32_t slot) {
    result = code;
    if (code == 0) return true;
    // Appended to the text already there: refusals of slots 1 and 3 add 联动编号1设置失败,联动编号3设置失败, to
    // it.
    refused += QString::fromUtf8(text).arg(slot);
    failed = code;
    return false;
  };
  std::set<int32_t> used;
  for (int row = 0; row < linkage_->rowCount(); ++row) used.insert(linkage_->Int(row, kLinkageIndex));
  // A deleted rule's slot, unless a rule took it since, is written with no doors: no rule.
  for (const int32_t slot : std::set<int32_t>(slots_to_clear_)) {
    // If rule 2 was deleted and a new rule took slot 2, clearing is needless: the write below
    // replaces what the device has there.
    if (used.count(slot) != 0) continue;
    if (!sent(ThrowIfRaised(server().Door.SetDoorLinkageParam(dev_id_, slot, 0, 0, QString())), "联动编号%1清除失败,",
              slot))
      continue;
    // Reached only after a successful clear, so a refused slot stays queued and is tried again at
    // the next write. The loop runs over a copy of the set, which makes erasing here possible.
    slots_to_clear_.erase(slot);
    device_slots_.erase(slot);
  }
  for (int row = 0; row < linkage_->rowCount(); ++row) {
    const int32_t slot = linkage_->Int(row, kLinkageIndex);
    const std::vector<LinkageDoor> doors = LinkageDoorsOf(row);
    if (!sent(ThrowIfRaised(server().Door.SetDoorLinkageParam(dev_id_, slot, linkage_->Int(row, kEventId),
                                                              static_cast<int32_t>(doors.size()),
                                                              adv_door::LinkageText(doors))),
              "联动编号%1设置失败,", slot))
      continue;
    // From now on the device holds this rule, so deleting it later has to clear it. A clear still
    // queued for the slot is dropped.
    device_slots_.insert(slot);
    slots_to_clear_.erase(slot);
  }
  // Later successes have set result back to 0, so a failure is restored here. With several
  // failures the last one's code is reported.
  if (failed != 0) result = failed;
}

// The device is opened once for all of a member's calls, as the setup control does: a device
// that cannot be reached fails the open, and the member stops there with 连接设备失败 instead
// of waiting for each of its seventeen calls to time out. Inside the bracket every call runs
// and a failed one skips only its own door or rule.
class TFAdvSetup::DeviceBracket {
 public:
  // Sets error_text and result only when the open fails; after a successful open both are as
  // before. If the open throws, the object was never finished, its destructor does not run and no
  // close is sent.
  DeviceBracket(TFAdvSetup& control, QString& error_text, int& result) : control_(control) {
    int32_t value1 = 0, protocol_kind = 0;
    double version = 0.0;
    QString text;
    const int32_t code =
        ThrowIfRaised(control_.server().Dev.OpenDevice(control_.dev_id_, value1, version, protocol_kind, text));
    open_ = code == 0;
    if (open_) return;
    error_text = ConnectFailedText();
    result = code;
  }
  ~DeviceBracket() {
    // Runs on every way out of the member, exceptions included, but only closes what was opened.
    if (open_) control_.server().Dev.CloseDevice(control_.dev_id_);
  }
  // A copy would close the device a second time.
  DeviceBracket(const DeviceBracket&) = delete;
  DeviceBracket& operator=(const DeviceBracket&) = delete;
  bool open() const { return open_; }

 private:
  TFAdvSetup& control_;
  bool open_ = false;
};

// Brings both groups to the state before a read: off, without rows and with no slots remembered.
void TFAdvSetup::ForgetRows() {
  door_box_->setEnabled(false);
  doors_->Clear();
  linkage_box_->setEnabled(false);
  linkage_->Clear();
  device_slots_.clear();
  slots_to_clear_.clear();
}

bool TFAdvSetup::HasRowsToSend() const {
  // The linkage part also counts when all its rows are gone but deleted slots wait: with no rules
  // left and slot 2 queued there is still a clear to send. Doors count only with rows.
  return (door_box_->isEnabled() && doors_->rowCount() > 0) ||
         (linkage_box_->isEnabled() && (linkage_->rowCount() > 0 || !slots_to_clear_.empty()));
}

// Both members leave ErrMsg as the host passed it, but for a device they could not open and for
// the rules it refused.
MemberStatus TFAdvSetup::ReadSetup(QString& ErrMsg, int& Result) {
  return Guard([&] {
    Result = kNothingDone;
    // The groups stay off until their part is read: an open that fails reads neither.
    ForgetRows();
    // Has to be a named object that lives to the end of the lambda, since its destructor closes
    // the device after both reads.
    const DeviceBracket device(*this, ErrMsg, Result);
    if (!device.open()) return;
    ReadDoors(Result);
    // Runs even when the doors could not be read, so each group is switched on or off by its own
    // answers.
    ReadLinkage(Result);
  });
}

MemberStatus TFAdvSetup::WriteSetup(QString& ErrMsg, int& Result) {
  return Guard([&] {
    // This value is what the host gets when the check below finds nothing to send.
    Result = kNothingDone;
    // With nothing to send the device is not even opened.
    if (!HasRowsToSend()) return;
    const DeviceBracket device(*this, ErrMsg, Result);
    if (!device.open()) return;
    if (door_box_->isEnabled()) WriteDoors(Result);
    // ErrMsg is passed as the text to append to, so the names of refused rules follow whatever the
    // host put there.
    if (linkage_box_->isEnabled()) WriteLinkage(Result, ErrMsg);
  });
}

}  // namespace qv::controls
