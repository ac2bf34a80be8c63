/*
 * Runs the modal dialogs behind the door pages. The editing functions share one pattern: fill the
 * widgets from the caller's data, run the dialog through the UI services, and copy the widgets
 * back only when it was accepted, so a cancel returns false with the data untouched. They do not
 * contact the device; sending the result is left to the caller. The card group dialog differs: it
 * reads the groups from the device itself, checks the entries on OK and writes back the groups
 * whose text changed, using the setting cache for the comparison.
 */
#include "setup/door_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "controls/server_wrappers.h"
#include "setup/dialog_frame.h"
#include "setup/setup_pages.h"

namespace qv::controls {
namespace {

// A modal dialog of the door pages: object name, caption, OK and cancel at the bottom right. OK
// runs `on_ok` (through RunHandler), which accepts the dialog or keeps it open; without one OK
// accepts.
class DoorDialog : public QDialog {
 public:
  // The click handler reads on_ok_ when OK is pressed, not when the frame is laid out, so OnOk may
  // be called any time before the dialog is run. Without a handler OK accepts directly.
  DoorDialog(const QString& name, const QString& caption, QWidget* owner)
      : QDialog(owner), body_(LayOutDialogFrame(*this, name, caption, QStringLiteral("确定"), [this] {
          if (!on_ok_ || on_ok_()) accept();
        })) {}
  QGridLayout* body() const { return body_; }
  // Runs on OK; true accepts the dialog.
  void OnOk(std::function<bool()> on_ok) { on_ok_ = std::move(on_ok); }

 private:
  std::function<bool()> on_ok_;
  QGridLayout* body_;
};

// The mask is set before the text so that the text is fitted into it. Reading text() later gives
// the entry with its separator but without the blank characters of unfilled places.
QLineEdit* MaskEdit(const QString& name, const QString& mask, const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setInputMask(mask);
  edit->setText(text);
  edit->setMaximumWidth(80);
  return edit;
}

QLabel* Caption(const char* text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setBuddy(buddy);
  return label;
}

QComboBox* NamedCombo(const QString& name, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  return combo;
}

// The group list of the week and day dialogs: shown text the group's name, value its number.
QComboBox* GroupList(const QStringList& groups, const QString& value, QWidget* parent) {
  QComboBox* combo = NamedCombo(QStringLiteral("cbTimeGroupEh"), parent);
  for (int i = 0; i < groups.size(); ++i) combo->addItem(groups[i], QString::number(i));
  // The explicit -1 is needed because a combo box selects its first item as soon as one is added.
  // An empty value, or one that is no group's number, therefore shows no selection instead of
  // group 0.
  combo->setCurrentIndex(value.isEmpty() ? -1 : combo->findData(value));
  return combo;
}

// The counterpart of GroupList: with the groups A and B, choosing B stores the text B and the
// value "1", which selects B again next time. No selection stores two empty strings.
void TakeGroup(const QComboBox* combo, DayChoice& day) {
  day.group_text = combo->currentIndex() < 0 ? QString() : combo->currentText();
  day.group_value = combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

QCheckBox* Box(const char* name, const char* text, bool checked, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  return box;
}

// In both masks the first digit may be left out and the other three are required; the part after
// the semicolon is the character shown for an unfilled place.
const QString kTimeMask = QStringLiteral("09:99;_");
const QString kDayMask = QStringLiteral("09/99;_");

}  // namespace

// The row is both input and output. Names are shown in the order of the code tables, so a list
// position can be turned back into a code by indexing the same table.
bool EditTimePeriod(IUiServices& ui, QWidget* owner, PeriodRow& row) {
  DoorDialog dialog(QStringLiteral("TFTimePeriods"), QStringLiteral("时间段"), owner);
  QGridLayout* body = dialog.body();
  QLineEdit* start = MaskEdit(QStringLiteral("MaskEdit1"), kTimeMask, row.start_time, &dialog);
  QLineEdit* end = MaskEdit(QStringLiteral("MaskEdit2"), kTimeMask, row.end_time, &dialog);
  QComboBox* type = NamedCombo(QStringLiteral("cbType"), &dialog);
  for (const CodeName& t : PeriodTypes()) type->addItem(QString::fromUtf8(t.name));
  type->setCurrentIndex(PositionOfCode(PeriodTypes(), row.type));
  auto* door = new QGroupBox(QStringLiteral("门禁选项"), &dialog);
  door->setObjectName(QStringLiteral("gbDoorParam"));
  auto* door_layout = new QVBoxLayout(door);
  QComboBox* option = NamedCombo(QStringLiteral("cbDoorParam"), door);
  for (const CodeName& o : DoorOptions()) option->addItem(QString::fromUtf8(o.name));
  option->setCurrentIndex(PositionOfCode(DoorOptions(), row.door_param));
  door_layout->addWidget(option);
  QCheckBox* enabled = Box("CheckBox1", "启用时间", row.enabled, &dialog);
  auto* money = new QGroupBox(QStringLiteral("消费选项"), &dialog);
  money->setObjectName(QStringLiteral("gbConsume"));
  auto* money_layout = new QGridLayout(money);
  auto spin = [money](const char* name, int value) {
    auto* s = new QSpinBox(money);
    s->setObjectName(QString::fromLatin1(name));
    // The range has to be set before the value: a spin box starts with 0 to 99 and would clamp a
    // larger amount, which would then be written back to the row.
    s->setRange(INT32_MIN, INT32_MAX);
    s->setValue(value);
    return s;
  };
  QSpinBox* amount = spin("SpinEdit1", row.amount);
  QSpinBox* times = spin("SpinEdit2", row.limit_times);
  money_layout->addWidget(Caption("固定金额：", amount, money), 0, 0);
  money_layout->addWidget(amount, 0, 1);
  money_layout->addWidget(Caption("固定次数：", times, money), 1, 0);
  money_layout->addWidget(times, 1, 1);
  // The consumption group stays hidden, but its spin boxes still hold the row's amount and times,
  // so the copy back below returns those two values unchanged.
  money->setVisible(false);
  body->addWidget(Caption("开始时间:", start, &dialog), 0, 0);
  body->addWidget(start, 0, 1);
  body->addWidget(Caption("结束时间:", end, &dialog), 1, 0);
  body->addWidget(end, 1, 1);
  body->addWidget(Caption("类型:", type, &dialog), 2, 0);
  body->addWidget(type, 2, 1);
  body->addWidget(door, 3, 0, 1, 2);
  body->addWidget(enabled, 4, 0, 1, 2);
  body->addWidget(money, 5, 0, 1, 2);
  if (ui.ExecDialog(dialog) != QDialog::Accepted) return false;
  row.start_time = start->text();
  row.end_time = end->text();
  // With nothing selected in a list, the row keeps the code it came with, and the negative index
  // never reaches the table.
  if (type->currentIndex() >= 0) row.type = PeriodTypes()[size_t(type->currentIndex())].code;
  if (option->currentIndex() >= 0) row.door_param = DoorOptions()[size_t(option->currentIndex())].code;
  row.amount = amount->value();
  row.limit_times = times->value();
  row.enabled = enabled->isChecked();
  return true;
}

// The chosen names come back in the order of the right-hand list, where additions go to the end.
// Names already chosen are shown even if they do not occur in the full list.
bool EditTimeGroup(IUiServices& ui, QWidget* owner, const QStringList& all, QStringList& chosen) {
  DoorDialog dialog(QStringLiteral("TFTimeGroup"), QStringLiteral("工作时间组"), owner);
  QGridLayout* body = dialog.body();
  auto* lb1 = new QListWidget(&dialog);
  lb1->setObjectName(QStringLiteral("LB1"));
  lb1->addItems(all);
  auto* lb2 = new QListWidget(&dialog);
  lb2->setObjectName(QStringLiteral("LB2"));
  // Names beyond the limit are cut off here, so accepting the dialog also removes them from the
  // caller's list.
  lb2->addItems(chosen.mid(0, kMaxGroupPeriods));
  auto* add = new QPushButton(QStringLiteral(">>"), &dialog);
  add->setObjectName(QStringLiteral("btnAdd"));
  auto* remove = new QPushButton(QStringLiteral("<<"), &dialog);
  remove->setObjectName(QStringLiteral("btnRemove"));
  // Without a current row the first period is taken. A full right-hand list or a name already in
  // it makes the click do nothing, which keeps the names added here unique and within the limit.
  auto add_selected = [lb1, lb2] {
    if (lb1->count() == 0 || lb2->count() >= kMaxGroupPeriods) return;
    const int row = lb1->currentRow() < 0 ? 0 : lb1->currentRow();
    const QString name = lb1->item(row)->text();
    if (!lb2->findItems(name, Qt::MatchExactly).isEmpty()) return;
    lb2->addItem(name);
  };
  auto remove_selected = [lb2] {
    // takeItem hands the item over to the caller, so it has to be deleted here.
    if (lb2->currentRow() >= 0) delete lb2->takeItem(lb2->currentRow());
  };
  ConnectHandler(add, &QPushButton::clicked, &dialog, QStringLiteral("TFTimeGroup.btnAddClick"), add_selected);
  // A single click on a name does the same as the button: the click first makes the item current,
  // and the handler then works on the current row.
  ConnectHandler(lb1, &QListWidget::itemClicked, &dialog, QStringLiteral("TFTimeGroup.LB1Click"), add_selected);
  ConnectHandler(remove, &QPushButton::clicked, &dialog, QStringLiteral("TFTimeGroup.btnRemoveClick"),
                 remove_selected);
  ConnectHandler(lb2, &QListWidget::itemClicked, &dialog, QStringLiteral("TFTimeGroup.LB2Click"), remove_selected);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  body->addWidget(new QLabel(QStringLiteral("所有时间段"), &dialog), 0, 0);
  body->addWidget(new QLabel(QStringLiteral("已选时间段"), &dialog), 0, 2);
  body->addWidget(lb1, 1, 0);
  body->addLayout(buttons, 1, 1);
  body->addWidget(lb2, 1, 2);
  if (ui.ExecDialog(dialog) != QDialog::Accepted) return false;
  chosen.clear();
  for (int i = 0; i < lb2->count(); ++i) chosen << lb2->item(i)->text();
  return true;
}

// The day's name is shown but cannot be edited. The group is preselected by its number in
// group_value; the stored group_text is not consulted and is replaced on acceptance.
bool EditWeekDay(IUiServices& ui, QWidget* owner, const QString& day_name, const QStringList& groups,
                 DayChoice& day) {
  DoorDialog dialog(QStringLiteral("TFWeekProperty"), QStringLiteral("星期"), owner);
  QGridLayout* body = dialog.body();
  auto* name = new QLabel(day_name, &dialog);
  name->setObjectName(QStringLiteral("Label1"));
  QCheckBox* active = Box("cbActive", "启用", day.active, &dialog);
  QCheckBox* work = Box("cbWorkday", "工作日", day.work_day, &dialog);
  QComboBox* group = GroupList(groups, day.group_value, &dialog);
  body->addWidget(name, 0, 0, 1, 2);
  body->addWidget(active, 1, 0);
  body->addWidget(work, 1, 1);
  body->addWidget(Caption("时间组:", group, &dialog), 2, 0);
  body->addWidget(group, 2, 1);
  if (ui.ExecDialog(dialog) != QDialog::Accepted) return false;
  day.active = active->isChecked();
  day.work_day = work->isChecked();
  TakeGroup(group, day);
  return true;
}

// Works as the weekday dialog does, with a start and an end day in addition. The two days are
// handed back as typed, and their order is not compared.
bool EditSpecialDay(IUiServices& ui, QWidget* owner, const QStringList& groups, DayChoice& day) {
  DoorDialog dialog(QStringLiteral("TFDayProperty"), QStringLiteral("日期设置"), owner);
  QGridLayout* body = dialog.body();
  QLineEdit* start = MaskEdit(QStringLiteral("MaskEdit1"), kDayMask, day.start_day, &dialog);
  QLineEdit* end = MaskEdit(QStringLiteral("MaskEdit2"), kDayMask, day.end_day, &dialog);
  QCheckBox* active = Box("cbActive", "启用", day.active, &dialog);
  QCheckBox* work = Box("cbWorkday", "工作日", day.work_day, &dialog);
  QComboBox* group = GroupList(groups, day.group_value, &dialog);
  body->addWidget(Caption("开始日期:", start, &dialog), 0, 0);
  body->addWidget(start, 0, 1);
  body->addWidget(Caption("结束日期:", end, &dialog), 1, 0);
  body->addWidget(end, 1, 1);
  body->addWidget(active, 2, 0);
  body->addWidget(work, 2, 1);
  body->addWidget(Caption("时间组:", group, &dialog), 3, 0);
  body->addWidget(group, 3, 1);
  if (ui.ExecDialog(dialog) != QDialog::Accepted) return false;
  day.start_day = start->text();
  day.end_day = end->text();
  day.active = active->isChecked();
  day.work_day = work->isChecked();
  TakeGroup(group, day);
  return true;
}

void ActSetCardArray(IUiServices& ui, QWidget* owner, ServerWrappers& server, int32_t dev_id, SettingCache& cache) {
  DoorDialog dialog(QStringLiteral("TFSetCardArray"), QStringLiteral("设置卡组"), owner);
  // Row 0 and column 0 are used as headings, so group and card numbers from 1 serve directly as
  // grid coordinates. The widget's own headers are hidden.
  auto* grid = new QTableWidget(kCardGroups + 1, kCardsPerGroup + 1, &dialog);
  grid->setObjectName(QStringLiteral("sgCardArray"));
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  // These sizes, 22 for a row, 74 for a card column and 44 for the first column, are repeated in
  // the minimum size below and must be changed together with it.
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->horizontalHeader()->setDefaultSectionSize(74);
  grid->setColumnWidth(0, 44);
  auto fixed = [grid](int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Enabled without the editable and selectable flags: a heading looks normal but cannot be
    // changed or selected.
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(grid->palette().button());
    grid->setItem(row, column, item);
  };
  fixed(0, 0, QStringLiteral("卡组"));
  for (int c = 1; c <= kCardsPerGroup; ++c) fixed(0, c, QStringLiteral("%1号卡").arg(c));
  for (int r = 1; r <= kCardGroups; ++r) {
    fixed(r, 0, QString::number(r));
    // Each card cell gets an item, even an empty one, because the code below uses the items
    // without a null check.
    for (int c = 1; c <= kCardsPerGroup; ++c) grid->setItem(r, c, new QTableWidgetItem);
  }
  for (int group = 1; group <= kCardGroups; ++group) {
    int32_t state = 0;
    QString cards;
    // A group that cannot be read is passed over with its cells left blank, and reading goes on
    // with the next group.
    if (!server.Door.ReadCardArrayOfOpenDoor(dev_id, group, state, cards).ok()) continue;
    // Remembered before the state is tested, so a group that is not in use also has a text to
    // compare with after OK.
    cache.Remember(QStringLiteral("Cards_%1").arg(group), cards);
    if (state != kCardGroupInUse) continue;
    const QStringList entries = SplitCommaText(cards);
    // Both bounds matter: a short list leaves the remaining cells blank, and entries beyond the
    // last card column are ignored.
    for (int c = 0; c < kCardsPerGroup && c < entries.size(); ++c) grid->item(group, c + 1)->setText(entries[c]);
  }
  auto cell = [grid](int row, int column) { return grid->item(row, column)->text(); };
  // The captured references are to locals of this function, which is sound because the handler
  // runs while ExecDialog below is still active. Returning false keeps the dialog open with the
  // entries as typed.
  dialog.OnOk([&ui, &cell] {
    // Goes down the columns one after another and reports the first number that is too long.
    // Blanks count towards the length, and a number of exactly the limit passes.
    for (int c = 1; c <= kCardsPerGroup; ++c)
      for (int r = 1; r <= kCardGroups; ++r)
        if (cell(r, c).size() > kMaxCardNumberLength) {
          ShowMsg(ui, QStringLiteral("卡号[%1]长度大于10位,超出卡号长度!").arg(cell(r, c)), QStringLiteral("ERR"));
          return false;
        }
    return true;
  });
  dialog.body()->addWidget(grid, 0, 0);
  // The whole grid in view.
  grid->setMinimumSize(44 + kCardsPerGroup * 74 + 2 * grid->frameWidth(), (kCardGroups + 1) * 22 + 2 * grid->frameWidth());
  // With the scroll bars off, cells outside the visible area could not be reached by scrolling,
  // hence the minimum size that covers the whole grid.
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (ui.ExecDialog(dialog) != QDialog::Accepted) return;
  for (int group = 1; group <= kCardGroups; ++group) {
    QString text;
    bool blank = true;
    for (int c = 1; c <= kCardsPerGroup; ++c) {
      // A comma follows each card, the last one included, and blank cells keep their place: cards
      // 11 and 22 in the first two cells start the text with 11,22, and the rest is commas.
      text += cell(group, c) + QLatin1Char(',');
      // A cell holding nothing but spaces counts as blank, and a group is marked empty only if all
      // its cells are blank.
      blank = blank && cell(group, c).trimmed().isEmpty();
    }
    // Compared under the same key as when reading, so groups the user left alone cause no write to
    // the device.
    if (cache.IsUnchanged(QStringLiteral("Cards_%1").arg(group), text)) continue;
    server.Door.SetCardArrayOfOpenDoor(dev_id, group, blank ? kCardGroupEmpty : kCardGroupInUse, text);
  }
}

}  // namespace qv::controls
