/*
 * Builds two modal-style editors over plain values: the constructor copies the caller's values
 * into widgets, and the getters turn the widgets back into values. The door editor keeps each
 * choice as a button id, so nothing needs converting. The linkage editor keeps free text in its
 * cells, so its accept() checks them first, and the getter that reads them relies on that check.
 * Checking and reading both stop at the first blank door column and must keep the same stopping
 * rule.
 */
#include "manage/fadvsetup_dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "controls/forms.h"

namespace qv::controls {
namespace {

// The position of a text in `buttons` is the choice's value: button 0 stands for choice 0, and so
// on up to 2.
struct RadioGroupText {
  const char* name;
  const char* caption;
  std::array<const char*, 3> buttons;
};
// Indexed by group number, the same index that DoorChoices uses, so reordering the rows would
// attach a door's values to the wrong captions.
const RadioGroupText kDoorGroups[adv_door::kGroups] = {
    {"rgDoorInput", "门磁输入", {"无效", "常开", "常闭"}},
    {"rgGetoutButton", "出门按钮", {"无效", "常开", "常闭"}},
    {"rgAssistInput", "辅助输入1", {"无效", "高电平", "低电平"}},
    {"rgLockOutput", "电锁辅助输出1", {"无效", "门铃", "电锁"}},
    {"rgAssistOutput", "辅助输出1", {"无效", "高电平有效", "低电平有效"}},
};
// Serves both as the grid's row headers and as the names in ValueProblem's message, so a message
// names a row just as the user sees it.
const char* const kLinkageRows[3] = {"启用", "输出", "逻辑"};

QHBoxLayout* OkCancel(QDialog* dialog) {
  auto* ok = new QPushButton(QStringLiteral("确定"), dialog);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  // accept() is virtual, so this connection also reaches TFEditLinkage's override, and its check
  // runs before the dialog can close.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = RightAlignedRow({ok, cancel});
  row->addStretch(1);
  return row;
}

// A blank cell counts as 0 (the dialog's check lets no other text through).
int32_t CellNumber(const QString& text) { return text.trimmed().toInt(); }

}  // namespace

TFEditDoorCtrl::TFEditDoorCtrl(int door_index, const adv_door::DoorChoices& preset, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FEditDoorCtrl"));
  setWindowTitle(QStringLiteral("门控参数"));
  title_ = new QLabel(QStringLiteral("门编号:") + QString::number(door_index), this);
  title_->setObjectName(QStringLiteral("lbDoorIndex"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  for (int g = 0; g < adv_door::kGroups; ++g) {
    const RadioGroupText& text = kDoorGroups[g];
    auto* box = new QGroupBox(QString::fromUtf8(text.caption), this);
    box->setObjectName(QString::fromLatin1(text.name));
    auto* buttons = new QButtonGroup(box);
    auto* row = new QGridLayout(box);
    for (int b = 0; b < 3; ++b) {
      auto* radio = new QRadioButton(QString::fromUtf8(text.buttons[static_cast<size_t>(b)]), box);
      // The button's id is its choice value, which lets Choices() take checkedId() as it is.
      buttons->addButton(radio, b);
      row->addWidget(radio, 0, b);
      row->setColumnStretch(b, 1);
    }
    const int chosen = preset[static_cast<size_t>(g)];
    // A preset outside 0-2 checks no button. The group then reports -1 until the user picks one; a
    // preset of 5, left alone, comes back as -1.
    if (chosen >= 0 && chosen < 3) buttons->button(chosen)->setChecked(true);
    groups_[static_cast<size_t>(g)] = buttons;
    layout->addWidget(box);
  }
  layout->addLayout(OkCancel(this));
  setFixedSize(360, 400);
}

adv_door::DoorChoices TFEditDoorCtrl::Choices() const {
  adv_door::DoorChoices choices{};
  for (int g = 0; g < adv_door::kGroups; ++g) choices[static_cast<size_t>(g)] = groups_[static_cast<size_t>(g)]->checkedId();
  return choices;
}

TFEditLinkage::TFEditLinkage(int number, int event_id, const std::vector<adv_door::LinkageDoor>& doors, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FEditLinkage"));
  setWindowTitle(QStringLiteral("联动参数"));
  title_ = new QLabel(QStringLiteral("联动编号:%1").arg(number), this);
  title_->setObjectName(QStringLiteral("lbLinkageIndex"));
  event_ = new QComboBox(this);
  event_->setObjectName(QStringLiteral("cbEvent"));
  for (const auto& [code, name] : adv_door::LinkageEvents()) event_->addItem(name, code);
  // findData gives -1 for a code not in the list, and index -1 clears the selection. Without this
  // line the combo box would stay on its first event, and an unknown code would silently turn into
  // that one.
  event_->setCurrentIndex(event_->findData(event_id));
  event_->setMinimumWidth(200);

  grid_ = new QTableWidget(3, adv_door::kLinkageDoors, this);
  grid_->setObjectName(QStringLiteral("sgDoors"));
  QStringList doors_titles;
  for (int n = 1; n <= adv_door::kLinkageDoors; ++n) doors_titles << QStringLiteral("门%1").arg(n);
  grid_->setHorizontalHeaderLabels(doors_titles);
  grid_->setVerticalHeaderLabels({kLinkageRows[0], kLinkageRows[1], kLinkageRows[2]});
  grid_->horizontalHeader()->setDefaultSectionSize(48);
  grid_->verticalHeader()->setDefaultSectionSize(24);
  // A new QTableWidget has no items, and the filling loop below calls setText on them directly, so
  // each cell gets one first.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < adv_door::kLinkageDoors; ++c) grid_->setItem(r, c, new QTableWidgetItem);
  // Doors beyond the grid's columns are left out, and columns beyond the given doors stay blank,
  // which ends the list when it is read back.
  for (size_t n = 0; n < doors.size() && n < size_t(adv_door::kLinkageDoors); ++n) {
    const int c = static_cast<int>(n);
    // A disabled door leaves this cell blank, but its output and logic are written even when 0.
    // The column is therefore never wholly blank: {false, 0, 0} shows as "", "0", "0" and Doors()
    // returns it instead of stopping there.
    if (doors[n].enable) grid_->item(0, c)->setText(QStringLiteral("1"));
    grid_->item(1, c)->setText(QString::number(doors[n].output));
    grid_->item(2, c)->setText(QString::number(doors[n].logic));
  }

  auto* head = new QHBoxLayout;
  head->addWidget(title_);
  head->addSpacing(24);
  head->addWidget(new QLabel(QStringLiteral("事件代码："), this));
  head->addWidget(event_);
  head->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  // The grid shows its three rows and eight columns whole.
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int frame = 2 * grid_->frameWidth();
  // The 48 and 24 repeat the default section sizes set above and must change with them, because
  // with the scroll bars off a cell outside this size could not be reached by them.
  grid_->setFixedSize(grid_->verticalHeader()->sizeHint().width() + adv_door::kLinkageDoors * 48 + frame,
                      grid_->horizontalHeader()->sizeHint().height() + 3 * 24 + frame);
  layout->addWidget(grid_);
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("lbProblem"));
  problem_->setStyleSheet(QStringLiteral("color: red"));
  problem_->hide();
  layout->addWidget(problem_);
  layout->addLayout(OkCancel(this));
  // Keeps the dialog at its layout's size hint, so it grows when the hidden problem text appears
  // and shrinks when that text goes.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Reports the first bad cell only, going door by door and, within a door, from top to bottom. With
// "1", "8", "0" under door 2 and door 1 in order, the text is 门2的"输出"应为0-7.
QString TFEditLinkage::ValueProblem() const {
  struct Range {
    int row;
    int most;
  };
  // The device keeps the enable and the logic as one bit, the output as a number 0-7.
  static constexpr Range kRanges[3] = {{0, 1}, {1, 7}, {2, 1}};
  for (int n = 1; n <= adv_door::kLinkageDoors; ++n) {
    const QString cells[3] = {Cell(0, n).trimmed(), Cell(1, n).trimmed(), Cell(2, n).trimmed()};
    // Doors() drops everything from this column on, so a bad value further right does no harm and
    // is not reported.
    if (cells[0].isEmpty() && cells[1].isEmpty() && cells[2].isEmpty()) break;
    for (const Range& r : kRanges) {
      bool number = false;
      const int value = cells[r.row].toInt(&number);
      // toInt gives 0 for text that is no number, so the `number` flag is what keeps "abc" from
      // passing as a valid 0.
      if (cells[r.row].isEmpty() || (number && value >= 0 && value <= r.most)) continue;
      return QStringLiteral("门%1的\"%2\"应为0-%3").arg(n).arg(QString::fromUtf8(kLinkageRows[r.row])).arg(r.most);
    }
  }
  return {};
}

// The text is set on each attempt, so a message from an earlier try disappears once the cells are
// right.
void TFEditLinkage::accept() {
  const QString problem = ValueProblem();
  problem_->setText(problem);
  problem_->setVisible(!problem.isEmpty());
  if (problem.isEmpty()) QDialog::accept();
}

// Doors count from 1 and grid columns from 0. A cell without an item reads as blank.
QString TFEditLinkage::Cell(int row, int door) const {
  const QTableWidgetItem* item = grid_->item(row, door - 1);
  return item == nullptr ? QString() : item->text();
}

std::optional<int> TFEditLinkage::EventId() const {
  if (event_->currentIndex() < 0) return std::nullopt;
  return event_->currentData().toInt();
}

// Blank cells inside a used column become 0: "1", "", "" gives {true, 0, 0}. With doors 1 and 3
// filled and door 2 blank, only door 1 is returned.
std::vector<adv_door::LinkageDoor> TFEditLinkage::Doors() const {
  std::vector<adv_door::LinkageDoor> doors;
  for (int n = 1; n <= adv_door::kLinkageDoors; ++n) {
    const QString enable = Cell(0, n).trimmed(), output = Cell(1, n).trimmed(), logic = Cell(2, n).trimmed();
    if (enable.isEmpty() && output.isEmpty() && logic.isEmpty()) break;
    doors.push_back({CellNumber(enable) == 1, CellNumber(output), CellNumber(logic)});
  }
  return doors;
}

}  // namespace qv::controls
