/*
 * Edits a pass-time list through two modal dialogs, one for the list of periods and one for a
 * single period. The list dialog turns the pass-time list into rows, and each confirmed change
 * alters those rows first and then rebuilds the grid from them. The rebuild also sorts, so a grid
 * row and the row vector share one index between changes, and both editing and deleting depend on
 * that. The caller reads the result from the rows; nothing is written back to the list passed in.
 */
#include "manage/pass_time_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "controls/control_helpers.h"

namespace qv::controls {
namespace {

// Sunday comes first, as in PassTimeRow::days, because one index picks the day's flag, its field
// and its check box. The names are also the dataset's field names, which Show uses to fill the
// grid.
const char* const kDayFields[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kDayTitles[] = {"日", "一", "二", "三", "四", "五", "六"};

std::vector<FieldSpec> PassTimeFields() {
  std::vector<FieldSpec> fields = {
      {QStringLiteral("BeginTime"), QStringLiteral("开始时间"), FieldSpec::Kind::kText, INT_MAX, 0, {}},
      {QStringLiteral("EndTime"), QStringLiteral("结束时间"), FieldSpec::Kind::kText, INT_MAX, 0, {}},
      {QStringLiteral("Week"), QString(), FieldSpec::Kind::kNumber, INT_MAX, 0, {}},
  };
  // The day columns follow the three fields above, so day d is column 3 + d; the constructor's
  // width loop counts on it. A day holds 1 or 0, shown as a tick or as nothing.
  for (int d = 0; d < 7; ++d)
    fields.push_back({QString::fromLatin1(kDayFields[d]), QString::fromUtf8(kDayTitles[d]), FieldSpec::Kind::kNumber,
                      1, 0, {{1, QStringLiteral("√")}, {0, QString()}}});
  return fields;
}

// A time edit: "HH:MM", two digits before the colon and two after.
QLineEdit* TimeEdit(const char* name, const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // The mask supplies the colon and takes digits only; the 0 makes the first hour digit optional,
  // while each 9 requires a digit.
  edit->setInputMask(QStringLiteral("09:99;_"));
  edit->setText(text);
  // The edit is also the connection's context object, so the captured pointer is not used after
  // the edit is gone.
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] { CheckHalfHour(*edit); });
  return edit;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

}  // namespace

TFEditPassTime::TFEditPassTime(const PassTimeRow& row, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FEditPassTime"));
  setWindowTitle(QStringLiteral("修改名单时段"));
  auto* grid = new QGridLayout;
  start_ = TimeEdit("edStartTime", row.begin, this);
  end_ = TimeEdit("edEndTime", row.end, this);
  grid->addWidget(new QLabel(QStringLiteral("开始时间:"), this), 0, 0);
  grid->addWidget(start_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("结束时间:"), this), 1, 0);
  grid->addWidget(end_, 1, 1);
  auto* day_row = new QHBoxLayout;
  for (int d = 0; d < 7; ++d) {
    auto* box = new QCheckBox(QString::fromUtf8(kDayTitles[d]), this);
    box->setObjectName(QStringLiteral("cb") + QString::fromLatin1(kDayFields[d]));
    box->setChecked(row.days[static_cast<size_t>(d)]);
    days_[static_cast<size_t>(d)] = box;
    day_row->addWidget(box);
  }
  auto* ok = Button(QStringLiteral("确定"), "btnOK", this);
  // Enter confirms the dialog even while a time edit has the focus.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = Button(QStringLiteral("返回"), "btnCancel", this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = RightAlignedRow({ok, cancel});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(day_row);
  layout->addLayout(buttons);
  setFixedSize(300, 150);
}

// Reads the widgets as they stand, so it can be called after the dialog has closed as long as the
// object lives. The texts must have two digits on each side of the colon, since PassTimeListOf
// later cuts them by place.
PassTimeRow TFEditPassTime::Row() const {
  PassTimeRow row;
  row.begin = start_->text();
  row.end = end_->text();
  for (int d = 0; d < 7; ++d) row.days[static_cast<size_t>(d)] = days_[static_cast<size_t>(d)]->isChecked();
  return row;
}

TFPassTimeMgr::TFPassTimeMgr(const QStringList& pass_time, IUiServices& ui, QWidget* parent)
    : QDialog(parent), ui_(ui), rows_(PassTimeRowsOf(pass_time)) {
  setObjectName(QStringLiteral("FPassTimeMgr"));
  setWindowTitle(QStringLiteral("名单时段"));
  table_ = new DatasetModel(QStringLiteral("cdsPassTime"), PassTimeFields(), this);
  table_->setObjectName(QStringLiteral("cdsPassTime"));
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("dbgPasstime"));
  grid_->setModel(table_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  // The mask stays in the dataset but out of sight, because the day columns already show it.
  grid_->setColumnHidden(table_->Column(QStringLiteral("Week")), true);
  grid_->setColumnWidth(0, 70);
  grid_->setColumnWidth(1, 70);
  for (int d = 0; d < 7; ++d) grid_->setColumnWidth(3 + d, 28);
  connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    RunHandler(QStringLiteral("dbgPasstimeDblClick"), [this, index] { EditRow(index.row()); });
  });

  auto* add = Button(QStringLiteral("增加"), "btnAdd", this);
  auto* del = Button(QStringLiteral("删除"), "btnDel", this);
  auto* exit = Button(QStringLiteral("返回"), "btnExit", this);
  // The buttons trigger actions instead of calling the methods, so an action found by name through
  // Action runs the same path as a click.
  QAction* add_action = MakeAction(this, QStringLiteral("ActAddTime"), add->text(), [this] { AddRow(); });
  QAction* del_action = MakeAction(this, QStringLiteral("ActDelTime"), del->text(), [this] { DeleteRow(); });
  QAction* exit_action = MakeAction(this, QStringLiteral("ActExit"), exit->text(), [this] { reject(); });
  connect(add, &QPushButton::clicked, add_action, &QAction::trigger);
  connect(del, &QPushButton::clicked, del_action, &QAction::trigger);
  connect(exit, &QPushButton::clicked, exit_action, &QAction::trigger);
  auto* buttons = RightAlignedRow({add, del, exit});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  setFixedSize(420, 300);
  Show();
  // Gives DeleteRow a current row from the start; an empty list has none to select.
  if (!rows_.empty()) grid_->selectRow(0);
}

QAction* TFPassTimeMgr::Action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

void TFPassTimeMgr::Show() {
  // Sorting rows_ itself, not only the grid, keeps the two indexes equal. With masks 127, 62, 127
  // the order becomes 62, then the two 127 rows in their former order.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const PassTimeRow& a, const PassTimeRow& b) { return a.Week() < b.Week(); });
  table_->Clear();
  for (const PassTimeRow& r : rows_) {
    const int row = table_->Append();
    table_->Set(row, QStringLiteral("BeginTime"), r.begin);
    table_->Set(row, QStringLiteral("EndTime"), r.end);
    table_->Set(row, QStringLiteral("Week"), r.Week());
    for (int d = 0; d < 7; ++d)
      table_->Set(row, QString::fromLatin1(kDayFields[d]), r.days[static_cast<size_t>(d)] ? 1 : 0);
  }
}

void TFPassTimeMgr::AddRow() {
  // The new row starts with both times at 00:00 and every day set, and joins rows_ only after
  // acceptance.
  TFEditPassTime edit(PassTimeRow{}, this);
  if (ui_.ExecDialog(edit) != QDialog::Accepted) return;
  rows_.push_back(edit.Row());
  Show();
}

void TFPassTimeMgr::EditRow(int row) {
  // An invalid model index has row -1, so the lower bound matters as much as the upper one.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  TFEditPassTime edit(rows_[static_cast<size_t>(row)], this);
  if (ui_.ExecDialog(edit) != QDialog::Accepted) return;
  // Must come before Show, which may move the row: with masks 1 and 62, changing the first to 127
  // puts it last, and the index is stale from then on.
  rows_[static_cast<size_t>(row)] = edit.Row();
  Show();
}

void TFPassTimeMgr::DeleteRow() {
  // With no current cell the row is -1, and the method returns before asking anything.
  const int row = grid_->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (!ShowMsg(ui_, QStringLiteral("确定删除?"), QStringLiteral("YN"))) return;
  rows_.erase(rows_.begin() + row);
  Show();
}

}  // namespace qv::controls
