/*
 * Edits one device's meal-ordering and meal-checking settings in a modal dialog. Reload fills the
 * widgets through three separate reads, edits change only the widgets, and Send writes all three
 * groups back. The widgets are the only state, so a row's or checkbox's index is also its place in
 * the data sent. The constructor reads nothing from the device, so ShowDinnerParamsDialog calls
 * Reload before showing the dialog.
 */
#include "setup/dinner_params_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "uiservices/ui_services.h"
#include "setup/advance_rule_dialog.h"
#include "setup/consume_dialogs.h"
#include "setup/consume_money.h"

namespace qv::controls {
namespace {

// Must match the number of names from MealNames(), because the list rows are made from those names
// while the loops and checkbox arrays count to kMeals.
constexpr int kMeals = 4;
constexpr int kModes = 5;
constexpr int kWeekdays = 7;
// Follows the header labels; LoadMeals also steps from kStart to kAmount, so these must stay
// adjacent.
enum Column { kMeal, kStart, kEnd, kAmount };

// The meal entry dialog reads a text that is no number as -1.1, so that value counts as none.
bool IsAmount(const QString& text) {
  const auto shortest = text::ShiftDecimal(text.toStdString(), 0);
  return shortest && *shortest != "-1.1";
}

}  // namespace

// Always writes four records: missing rows are filled with a default MealRow and rows past the
// fourth are ignored. A row "0730", "0900", "12.315" gives the fields "0,0730,0900,1231", the
// amount being cut to whole cents.
QString MealListText(const std::vector<MealRow>& rows) {
  QString text;
  for (int i = 0; i < kMeals; ++i) {
    const MealRow row = i < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(i)] : MealRow{};
    const int32_t cents = YuanToCents(row.amount, text::DecimalRounding::kCut);
    text += QStringLiteral("0,") + row.start + QLatin1Char(',') + row.end + QLatin1Char(',') + QString::number(cents) +
            QStringLiteral("#13#10");
  }
  return text;
}

TfrmDlgDinnerParams::TfrmDlgDinnerParams(const ControlContext& context, int32_t dev_id, QWidget* parent)
    : QDialog(parent), ui_(UiServicesOf(context)), dev_id_(dev_id), meal_(context.server) {
  setObjectName(QStringLiteral("frmDlgDinnerParams"));
  setWindowTitle(QStringLiteral("订餐验餐管理"));

  lvDinnerParam_ = new QTreeWidget(this);
  lvDinnerParam_->setObjectName(QStringLiteral("lvDinnerParam"));
  lvDinnerParam_->setRootIsDecorated(false);
  lvDinnerParam_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvDinnerParam_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvDinnerParam_->setHeaderLabels(
      {QStringLiteral("餐次"), QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("金额")});
  lvDinnerParam_->header()->setSectionResizeMode(QHeaderView::Stretch);
  // The meal rows are made once and never removed, which is why the load and collect loops use
  // topLevelItem(i) without a null check.
  for (const QString& name : MealNames()) (new QTreeWidgetItem(lvDinnerParam_))->setText(kMeal, name);
  lvDinnerParam_->setFixedHeight(110);
  ConnectHandler(lvDinnerParam_, &QTreeWidget::itemDoubleClicked, this, QStringLiteral("lvDinnerParam.DblClick"),
                 [this] {
                   if (QTreeWidgetItem* item = lvDinnerParam_->currentItem())
                     EditMeal(lvDinnerParam_->indexOfTopLevelItem(item));
                 });

  auto* reserve = new QGroupBox(QStringLiteral("订餐模式"), this);
  auto* reserve_grid = new QGridLayout(reserve);
  auto* modes = new QButtonGroup(this);
  const char* mode_names[kModes] = {"订当日餐次", "订次日餐次", "订当月餐次", "订次月餐次", "上餐订下餐"};
  for (int i = 0; i < kModes; ++i) {
    rbReserve_[i] = new QRadioButton(QString::fromUtf8(mode_names[i]), reserve);
    rbReserve_[i]->setObjectName(QStringLiteral("rbReserve%1").arg(i + 1));
    modes->addButton(rbReserve_[i], i);
    // Three buttons to a line: index 4 lands in row 1, column 1.
    reserve_grid->addWidget(rbReserve_[i], i / 3, i % 3);
  }
  // Gives a definite mode even if the device's mode cannot be read.
  rbReserve_[0]->setChecked(true);

  auto* days = new QGroupBox(QStringLiteral("订餐有效日"), this);
  auto* days_row = new QHBoxLayout(days);
  const char* day_names[kWeekdays] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
  for (int i = 0; i < kWeekdays; ++i) {
    // The index is the bit number in the weekday word, so Monday is bit 0 and Sunday bit 6.
    cbReserve_[i] = new QCheckBox(QString::fromUtf8(day_names[i]), days);
    cbReserve_[i]->setObjectName(QStringLiteral("cbReserve%1").arg(i + 1));
    days_row->addWidget(cbReserve_[i]);
  }

  const QStringList meals = MealNames();
  auto* reserve_meals = new QGroupBox(QStringLiteral("订餐有效餐次"), this);
  auto* reserve_meals_row = new QHBoxLayout(reserve_meals);
  auto* verify = new QGroupBox(QStringLiteral("验餐参数"), this);
  auto* verify_row = new QHBoxLayout(verify);
  cbVerify_ = new QCheckBox(QStringLiteral("消费时是否进行验餐"), verify);
  cbVerify_->setObjectName(QStringLiteral("cbVerify"));
  verify_row->addWidget(cbVerify_);
  for (int i = 0; i < kMeals; ++i) {
    cbReserveDinner_[i] = new QCheckBox(meals[i], reserve_meals);
    cbReserveDinner_[i]->setObjectName(QStringLiteral("cbReserveDinner%1").arg(i + 1));
    reserve_meals_row->addWidget(cbReserveDinner_[i]);
    cbDinner_[i] = new QCheckBox(meals[i], verify);
    cbDinner_[i]->setObjectName(QStringLiteral("cbDinner%1").arg(i + 1));
    verify_row->addWidget(cbDinner_[i]);
  }

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const QString& caption, std::function<void()> handler) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    ConnectHandler(b, &QPushButton::clicked, this, QStringLiteral("TfrmDlgDinnerParams.") + QString::fromLatin1(name),
                   std::move(handler));
    buttons->addWidget(b);
  };
  button("btnMatch", QStringLiteral("匹配基础资料中餐别信息"), [] {});
  buttons->addStretch(1);
  button("btnReload", QStringLiteral("重新获取"), [this] { Reload(); });
  button("btnSend", QStringLiteral("下发到设备"), [this] { Send(); });
  // Closing drops edits that were not sent.
  button("btnClose", QStringLiteral("关闭"), [this] { reject(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lvDinnerParam_);
  layout->addWidget(reserve);
  layout->addWidget(days);
  layout->addWidget(reserve_meals);
  layout->addWidget(verify);
  layout->addLayout(buttons);
}

// Box i supplies bit i: with the first and third checked the word is 1 + 4 = 5.
int32_t TfrmDlgDinnerParams::Word(QCheckBox* const* boxes, int count) const {
  int32_t word = 0;
  for (int i = 0; i < count; ++i)
    if (boxes[i]->isChecked()) word |= 1 << i;
  return word;
}

// The reverse of Word. Bits from count upwards are ignored, and as Send builds its words from the
// boxes alone, such bits are not written back.
void TfrmDlgDinnerParams::SetWord(QCheckBox* const* boxes, int count, int32_t word) {
  for (int i = 0; i < count; ++i) boxes[i]->setChecked((word >> i) & 1);
}

void TfrmDlgDinnerParams::LoadMeals() {
  QString text;
  // A failed read leaves the table as it was and shows no message.
  if (StepCode(meal_.ReadDinnerParam(dev_id_, text), -1) != 0) return;
  // The text is split twice: first into one entry per meal, then each entry into its fields.
  const QStringList rows = SplitCommaText(text);
  for (int i = 0; i < kMeals; ++i) {
    QTreeWidgetItem* item = lvDinnerParam_->topLevelItem(i);
    // Clearing first leaves a meal that is missing from the reply blank instead of showing its
    // former values.
    for (int c = kStart; c <= kAmount; ++c) item->setText(c, QString());
    if (i >= rows.size()) continue;
    const QStringList fields = SplitCommaText(rows[i]);
    // Keeps the first four characters, so "073000" shows as "0730". Field 0 is not used.
    item->setText(kStart, fields.value(1).left(4));
    item->setText(kEnd, fields.value(2).left(4));
    bool ok = false;
    const qlonglong cents = fields.value(3).trimmed().toLongLong(&ok);
    // The device counts in cents and the list shows yuan: "1250" becomes "12.50". A field that is
    // no whole number leaves the cell blank.
    item->setText(kAmount, ok ? CentsToYuan(cents) : QString());
  }
}

void TfrmDlgDinnerParams::LoadReserveMode() {
  int32_t mode = 0, weekdays = 0, meals = 0, reserved = 0;
  if (StepCode(meal_.ReadReserveMode(dev_id_, mode, weekdays, meals, reserved), -1) != 0) return;
  auto* group = rbReserve_[0]->group();
  // An exclusive group refuses to uncheck its checked button. With that switched off, a mode
  // outside 0 to 4 leaves no button checked instead of keeping the former choice.
  group->setExclusive(false);
  for (int i = 0; i < kModes; ++i) rbReserve_[i]->setChecked(i == mode);
  group->setExclusive(true);
  SetWord(cbReserve_, kWeekdays, weekdays);
  SetWord(cbReserveDinner_, kMeals, meals);
}

void TfrmDlgDinnerParams::LoadVerifyMode() {
  int32_t verify = 0, meals = 0, reserved = 0;
  if (StepCode(meal_.ReadVerifyMode(dev_id_, verify, meals, reserved), -1) != 0) return;
  cbVerify_->setChecked(verify == 1);
  SetWord(cbDinner_, kMeals, meals);
}

// Overwrites edits that were not sent. The reads do not depend on each other: if one fails, its
// widgets keep their contents and the others still load.
void TfrmDlgDinnerParams::Reload() {
  LoadMeals();
  LoadReserveMode();
  LoadVerifyMode();
}

std::vector<MealRow> TfrmDlgDinnerParams::Rows() const {
  std::vector<MealRow> rows;
  for (int i = 0; i < kMeals; ++i) {
    const QTreeWidgetItem* item = lvDinnerParam_->topLevelItem(i);
    rows.push_back({item->text(kStart), item->text(kEnd), item->text(kAmount)});
  }
  return rows;
}

void TfrmDlgDinnerParams::EditMeal(int row) {
  QTreeWidgetItem* item = lvDinnerParam_->topLevelItem(row);
  if (!item) return;
  TFrmDinnerInfo info(this);
  // Load must come before the dialog runs, as it puts the row's present values into the edits.
  info.Load(MealIndexFromName(item->text(kMeal)), item->text(kStart), item->text(kEnd), item->text(kAmount));
  ui_->ExecDialog(info);
  if (!info.ok()) return;
  item->setText(kStart, info.start_time());
  item->setText(kEnd, info.end_time());
  // An amount that does not count as a number is stored as "0".
  item->setText(kAmount, IsAmount(info.amount()) ? info.amount() : QStringLiteral("0"));
}

void TfrmDlgDinnerParams::Send() {
  // All three writes are made even if an earlier one fails, and nothing is rolled back, so the
  // device may end up with only some of the groups updated.
  const int32_t meals = StepCode(meal_.SetDinnerParam(dev_id_, MealListText(Rows())), -1);
  // Mode 0 is sent when no button is checked, as after reading an unknown mode.
  int mode = 0;
  for (int i = 0; i < kModes; ++i)
    if (rbReserve_[i]->isChecked()) mode = i;
  const int32_t reserve = StepCode(
      meal_.WriteReserveMode(dev_id_, mode, Word(cbReserve_, kWeekdays), Word(cbReserveDinner_, kMeals), 0), -1);
  const int32_t verify =
      StepCode(meal_.WriteVerifyMode(dev_id_, cbVerify_->isChecked() ? 1 : 0, 1, Word(cbDinner_, kMeals)), -1);
  // Success is shown only when all three codes are 0; otherwise no message appears.
  if (meals == 0 && reserve == 0 && verify == 0)
    ui_->MessageBox(this, QStringLiteral("参数下发成功"), QStringLiteral("提示"), MsgIcon::kInformation);
}

void ShowDinnerParamsDialog(const ControlContext& context, int32_t dev_id, QWidget* owner) {
  TfrmDlgDinnerParams dialog(context, dev_id, owner);
  // Runs before the dialog is shown, so it opens with the device's values; groups that could not
  // be read open with their initial widget states.
  dialog.Reload();
  UiServicesOf(context)->ExecDialog(dialog);
}

}  // namespace qv::controls
