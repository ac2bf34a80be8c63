/*
 * Shows a device's consume policies in a list and adds, changes or removes them. Reading brings
 * text with one policy per line in tags such as "<MinLimit 500>", which becomes a row of display
 * texts. The edit dialog turns entries into a ConsumeRule with money in cents, from which the tag
 * text for the device is built. A change goes to the device first and reaches the list only when
 * the step code is 0, without reading the device again. Names and meanings cross: Discount is the
 * percentage, DiscountRate the money.
 */
#include "setup/advance_rule_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "uiservices/ui_services.h"
#include "setup/consume_money.h"
#include "setup/qv_edit.h"

namespace qv::controls {
namespace {

const QString kCaption = QStringLiteral("高级消费策略");
const QString kHint = QStringLiteral("提示");
const QString kSetFailed = QStringLiteral("设置设备高级消费策略失败");
const QString kSelectFirst = QStringLiteral("请先选择一个策略");
// Serves twice: as the highest class ClassNumber accepts and as the class Reload passes when
// reading. Changing it changes both.
constexpr int32_t kAnyClass = 255;

// The order must match the header labels in the list's constructor, since rows are copied into the
// tree by index. kColumns stays last: it is the count, 11, and sizes the rows.
enum Column {
  kNumber,
  kClass,
  kBegin,
  kEnd,
  kMinLimit,
  kDiscount,
  kDiscountRate,
  kMinAmount,
  kMaxAmount,
  kPerDay,
  kRound,
  kColumns
};

// "hhmm" as "hh:mm"; empty stays empty.
QString ClockText(const QString& hhmm) {
  if (hhmm.isEmpty()) return {};
  return hhmm.left(2) + QLatin1Char(':') + hhmm.mid(2, 2);
}

// A cents value read from a line as yuan with two decimals; empty, or no whole number, shows empty.
QString YuanOfTag(const QString& value) {
  bool ok = false;
  // An empty text fails to convert, so a missing tag gives a blank cell, while "0" is still
  // formatted as an amount. "1250" is 12.50 yuan.
  const qlonglong cents = value.toLongLong(&ok);
  return ok ? CentsToYuan(cents) : QString();
}

QString YuanOrEmpty(const std::optional<int32_t>& cents) {
  // Zero and absent look alike here, unlike in YuanOfTag, where a zero is shown.
  return cents && *cents != 0 ? CentsToYuan(*cents) : QString();
}
QString WholeOrEmpty(const std::optional<int32_t>& value) {
  return value && *value != 0 ? QString::number(*value) : QString();
}

// The digits of a masked "hh:mm" edit, without the colon and the blanks.
QString TimeDigits(const QLineEdit& edit) {
  // An untouched edit holds just the colon, which leaves an empty string, and ConsumeRuleTags then
  // writes no time tag.
  QString digits;
  for (QChar c : edit.text())
    if (c.isDigit()) digits += c;
  return digits;
}

QLineEdit* TimeEdit(const QString& name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setInputMask(QStringLiteral("99:99;_"));
  edit->setMaximumWidth(70);
  return edit;
}

TQVEdit* NumberEdit(const QString& name, TQVEdit::TInputStyle style, const char* min, const char* max,
                    QWidget* parent) {
  auto* edit = new TQVEdit(parent);
  edit->setObjectName(name);
  edit->SetInputStyle(style);
  // Five whole digits are needed for the upper limit of 10000 that the money edits use.
  edit->SetIntegrals(5);
  edit->SetDecimals(2);
  edit->SetMinValueText(QString::fromLatin1(min));
  edit->SetMaxValueText(QString::fromLatin1(max));
  edit->setMaximumWidth(110);
  return edit;
}

// A permission class: a whole number 0-255, as digits only.
std::optional<int> ClassNumber(const QString& text) {
  // At most three digits keep toInt in range, and the check below then refuses 256 to 999. An
  // empty text, "-1" and "12.5" do not match; "007" reads as 7.
  static const QRegularExpression digits(QStringLiteral("^\\d{1,3}$"));
  const QString t = text.trimmed();
  if (!digits.match(t).hasMatch()) return std::nullopt;
  const int value = t.toInt();
  if (value > kAnyClass) return std::nullopt;
  return value;
}

}  // namespace

// The pointer returned may be the only owner of the services, so a caller has to hold it for as
// long as it uses them.
std::shared_ptr<IUiServices> UiServicesOf(const ControlContext& context) {
  return context.ui ? context.ui : MakeQtUiServices();
}

QString ConsumeRuleTags(const ConsumeRule& rule) {
  QString tags;
  auto add = [&](const char* name, const QString& value) {
    tags += QLatin1Char('<') + QLatin1String(name) + QLatin1Char(' ') + value + QLatin1Char('>');
  };
  auto number = [&](const char* name, const std::optional<int32_t>& value) {
    // A value of 0 that is present is still written; only an absent one drops its tag.
    if (value) add(name, QString::number(*value));
  };
  if (!rule.begin_time.isEmpty()) add("BeginTime", rule.begin_time);
  if (!rule.end_time.isEmpty()) add("EndTime", rule.end_time);
  number("MinLimit", rule.min_limit);
  number("Discount", rule.discount);
  number("DiscountRate", rule.discount_rate);
  number("MinAmount", rule.min_amount);
  number("MaxAmount", rule.max_amount);
  number("PerDayLimitCount", rule.per_day_limit_count);
  // The tag's presence is the flag. PolicyRowFromLine takes any non-empty value as yes, so this 0
  // does not mean off.
  if (rule.round_to) add("Roundto", QStringLiteral("0"));
  return tags;
}

QString ConsumeStrategyText(ConsumeStrategyAction action, const QString& custom_code, const ConsumeRule& rule) {
  // Begins with the ">" that closes CustomCode. Adding class 3 from 0800 with a minimum of 500
  // cents and nothing else gives "<Add><CustomCode 3><UseRange 7><BeginTime 0800><MinLimit
  // 500><Finish>".
  const QString range = QStringLiteral("><UseRange 7>");
  switch (action) {
    case ConsumeStrategyAction::kAdd:
      return QStringLiteral("<Add><CustomCode ") + custom_code + range + ConsumeRuleTags(rule) +
             QStringLiteral("<Finish>");
    case ConsumeStrategyAction::kEdit:
      return QStringLiteral("<Edit><CustomCode ") + custom_code + range + ConsumeRuleTags(rule) +
             QStringLiteral("<Finish>");
    case ConsumeStrategyAction::kDelete:
      // A removal is written as an Edit that names the class and carries no rule tags.
      return QStringLiteral("<Edit><CustomCode ") + custom_code + range + QStringLiteral("<Finish>");
    case ConsumeStrategyAction::kDeleteAll:
      // Needs neither class nor rule, so it leaves the switch for the fixed text below, which
      // names class 0.
      break;
  }
  return QStringLiteral("<DeleteAll><CustomCode 0><UseRange 7><Finish>");
}

QString TagValue(const QString& line, const QString& name) {
  // The blank is part of the key: a search for "Discount " passes over "DiscountRate 150",
  // whatever the order of the tags.
  const QString key = name + QLatin1Char(' ');
  const qsizetype start = line.indexOf(key);
  if (name.isEmpty() || start < 0) return {};
  const qsizetype from = start + key.size();
  const qsizetype end = line.indexOf(QLatin1Char('>'), from);
  // A tag without its closing ">" counts as absent, the same as one that is not there; callers see
  // an empty text in both cases.
  if (end < 0) return {};
  return line.mid(from, end - from).trimmed();
}

QStringList PolicyRowFromLine(int number, const QString& line) {
  // Starts with kColumns empty texts, so that the columns can be assigned by index.
  QStringList row(kColumns);
  row[kNumber] = QString::number(number);
  row[kClass] = TagValue(line, QStringLiteral("CustomCode"));
  row[kBegin] = ClockText(TagValue(line, QStringLiteral("BeginTime")));
  row[kEnd] = ClockText(TagValue(line, QStringLiteral("EndTime")));
  row[kMinLimit] = YuanOfTag(TagValue(line, QStringLiteral("MinLimit")));
  // A percentage, shown as it was received; the DiscountRate below is money and is converted from
  // cents.
  row[kDiscount] = TagValue(line, QStringLiteral("Discount"));
  row[kDiscountRate] = YuanOfTag(TagValue(line, QStringLiteral("DiscountRate")));
  row[kMinAmount] = YuanOfTag(TagValue(line, QStringLiteral("MinAmount")));
  row[kMaxAmount] = YuanOfTag(TagValue(line, QStringLiteral("MaxAmount")));
  row[kPerDay] = TagValue(line, QStringLiteral("PerDayLimitCount"));
  row[kRound] = TagValue(line, QStringLiteral("Roundto")).isEmpty() ? QStringLiteral("否") : QStringLiteral("是");
  return row;
}

// Builds the row from the rule just sent, so Add and Change need no new read. Zero numbers come
// out blank here, whereas a row built from a device line shows them until the next change.
QStringList PolicyRowFromRule(int number, const QString& custom_code, const ConsumeRule& rule) {
  QStringList row(kColumns);
  row[kNumber] = QString::number(number);
  row[kClass] = custom_code;
  row[kBegin] = ClockText(rule.begin_time);
  row[kEnd] = ClockText(rule.end_time);
  row[kMinLimit] = YuanOrEmpty(rule.min_limit);
  row[kDiscount] = WholeOrEmpty(rule.discount);
  row[kDiscountRate] = YuanOrEmpty(rule.discount_rate);
  row[kMinAmount] = YuanOrEmpty(rule.min_amount);
  row[kMaxAmount] = YuanOrEmpty(rule.max_amount);
  row[kPerDay] = WholeOrEmpty(rule.per_day_limit_count);
  row[kRound] = rule.round_to ? QStringLiteral("是") : QStringLiteral("否");
  return row;
}

// ---- one policy -------------------------------------------------------------------------------

TfrmDlgAdvanceOp::TfrmDlgAdvanceOp(Mode mode, IUiServices& ui, QWidget* parent)
    : QDialog(parent), mode_(mode), ui_(ui) {
  setObjectName(QStringLiteral("frmDlgAdvanceOp"));
  setWindowTitle(kCaption + QLatin1Char('-') + (mode == Mode::kAdd ? QStringLiteral("新增") : QStringLiteral("修改")));

  edtCustomer_ = NumberEdit(QStringLiteral("edtCustomer"), TQVEdit::IsFloat, "0", "255", this);
  edtCustomer_->SetIntegrals(4);
  edtCustomer_->SetDecimals(1);
  edtCustomer_->setText(QString());
  // The Edit text names the policy by its class, so the class must stay as loaded while the other
  // values change.
  edtCustomer_->setReadOnly(mode == Mode::kChange);
  edtBegin_ = TimeEdit(QStringLiteral("edtBegin"), this);
  edtEnd_ = TimeEdit(QStringLiteral("edtEnd"), this);
  edtMinLimit_ = NumberEdit(QStringLiteral("edtMinLimit"), TQVEdit::IsFloat, "0", "10000", this);
  // The percentage, 0 to 200, which Rule stores in discount. The edit below it holds yuan, may be
  // negative because it is added to the amount, and goes to discount_rate.
  edtDiscountRate_ = NumberEdit(QStringLiteral("edtDiscountRate"), TQVEdit::IsInteger, "0", "200", this);
  edtDiscount_ = NumberEdit(QStringLiteral("edtDiscount"), TQVEdit::IsFloat, "-1000", "1000", this);
  edtMinAmount_ = NumberEdit(QStringLiteral("edtMinAmount"), TQVEdit::IsFloat, "0", "10000", this);
  edtMaxAmount_ = NumberEdit(QStringLiteral("edtMaxAmount"), TQVEdit::IsFloat, "0", "10000", this);
  edtPerDayLimitCount_ = NumberEdit(QStringLiteral("edtPerDayLimitCount"), TQVEdit::IsInteger, "0", "100", this);
  cbRound_ = new QCheckBox(QStringLiteral("是否四舍五入取整处理"), this);
  cbRound_->setObjectName(QStringLiteral("cbRound"));

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  int row = 0;
  // Places one labelled line and moves row on. Since row is captured by reference, the order of
  // the calls is the order on screen.
  auto line = [&](const QString& label, QWidget* edit, const QString& unit = {}) {
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(edit, row, 1);
    if (!unit.isEmpty()) grid->addWidget(new QLabel(unit, this), row, 2);
    ++row;
  };
  line(QStringLiteral("权限类别"), edtCustomer_);
  auto* times = new QHBoxLayout;
  times->addWidget(edtBegin_);
  times->addWidget(new QLabel(QStringLiteral("到"), this));
  times->addWidget(edtEnd_);
  times->addStretch(1);
  // Leaves row unchanged so that the label and the two times share a line; the next statement
  // advances it. The times span two columns, the second being the unit column of the other lines.
  grid->addWidget(new QLabel(QStringLiteral("时间范围"), this), row, 0);
  grid->addLayout(times, row++, 1, 1, 2);
  line(QStringLiteral("消费标准"), edtMinLimit_, QStringLiteral("元"));
  line(QStringLiteral("折 扣 率"), edtDiscountRate_, QStringLiteral("%"));
  line(QStringLiteral("优惠金额"), edtDiscount_, QStringLiteral("元"));
  line(QStringLiteral("最低消费"), edtMinAmount_, QStringLiteral("元"));
  line(QStringLiteral("最高消费"), edtMaxAmount_, QStringLiteral("元"));
  line(QStringLiteral("每天限次"), edtPerDayLimitCount_, QStringLiteral("次"));
  grid->addWidget(cbRound_, row++, 0, 1, 3);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("btnOK"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  ConnectHandler(ok, &QPushButton::clicked, this, QStringLiteral("TfrmDlgAdvanceOp.btnOK"), [this] { OnOk(); });
  ConnectHandler(cancel, &QPushButton::clicked, this, QStringLiteral("TfrmDlgAdvanceOp.btnCancel"),
                 [this] { reject(); });
  auto* buttons = RightAlignedRow({ok, cancel});

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
}

// Expects the texts in Column order, as the list shows them. Money such as "12.50" is read into
// 1250 cents, and a blank or unreadable cell is loaded as 0. Call it before the dialog is run,
// since it overwrites every edit.
void TfrmDlgAdvanceOp::LoadRow(const QStringList& columns) {
  auto cents = [](const QString& yuan) { return text::ParseDecimal(yuan.toStdString(), 2).value_or(0); };
  auto whole = [](const QString& value) { return value.trimmed().toInt(); };
  edtCustomer_->setText(columns.value(kClass));
  // The edit's mask supplies the colon, so "08:30" is passed as "0830"; remove works on a copy and
  // leaves the row untouched.
  edtBegin_->setText(QString(columns.value(kBegin)).remove(QLatin1Char(':')));
  edtEnd_->setText(QString(columns.value(kEnd)).remove(QLatin1Char(':')));
  edtMinLimit_->SetDecimal(cents(columns.value(kMinLimit)), 2);
  edtDiscountRate_->SetAsInteger(whole(columns.value(kDiscount)));
  edtDiscount_->SetDecimal(cents(columns.value(kDiscountRate)), 2);
  edtMinAmount_->SetDecimal(cents(columns.value(kMinAmount)), 2);
  edtMaxAmount_->SetDecimal(cents(columns.value(kMaxAmount)), 2);
  edtPerDayLimitCount_->SetAsInteger(whole(columns.value(kPerDay)));
  // Compares with the exact word both PolicyRow functions write for yes, so that word has to
  // change in all three places together.
  cbRound_->setChecked(columns.value(kRound) == QStringLiteral("是"));
}

// Gives the class in plain form, "007" as "7". The result is empty for a text ClassNumber refuses,
// which cannot be the case once OnOk has accepted.
QString TfrmDlgAdvanceOp::CustomCode() const {
  const auto number = ClassNumber(edtCustomer_->text());
  return number ? QString::number(*number) : QString();
}

ConsumeRule TfrmDlgAdvanceOp::Rule() const {
  const bool change = mode_ == Mode::kChange;
  auto take = [change](const TQVEdit* edit, int32_t value) -> std::optional<int32_t> {
    // The two modes treat zero differently. When adding, 0 means the value is left out; when
    // changing, only a blank edit is left out, so a 0 is sent as a tag of its own.
    if (change ? edit->text().trimmed().isEmpty() : value == 0) return std::nullopt;
    return value;
  };
  auto cents = [&](const TQVEdit* edit) {
    // Yuan become whole cents here, with the rounding direction stated explicitly, as the device
    // text carries integers only.
    return take(edit, YuanToCents(edit->text(), text::DecimalRounding::kFloor));
  };
  auto whole = [&](const TQVEdit* edit) { return take(edit, edit->AsInteger()); };
  ConsumeRule rule;
  rule.begin_time = TimeDigits(*edtBegin_);
  rule.end_time = TimeDigits(*edtEnd_);
  rule.min_limit = cents(edtMinLimit_);
  rule.discount = whole(edtDiscountRate_);
  rule.discount_rate = cents(edtDiscount_);
  rule.min_amount = cents(edtMinAmount_);
  rule.max_amount = cents(edtMaxAmount_);
  rule.per_day_limit_count = whole(edtPerDayLimitCount_);
  rule.round_to = cbRound_->isChecked();
  return rule;
}

void TfrmDlgAdvanceOp::OnOk() {
  // Pressing OK takes the focus from the edit being typed in: its range applies first.
  for (TQVEdit* edit : findChildren<TQVEdit*>()) edit->ClampToRange();
  // Runs after the clamping, so it judges the text that CustomCode will read. Returning without
  // accept keeps the dialog open with the entries intact.
  if (!ClassNumber(edtCustomer_->text())) {
    ui_.MessageBox(this, QStringLiteral("权限类别不能为空"), kHint, MsgIcon::kInformation);
    return;
  }
  accept();
}

// ---- the list ---------------------------------------------------------------------------------

TfrmDlgAdvanceRule::TfrmDlgAdvanceRule(const ControlContext& context, int32_t dev_id, QWidget* parent)
    : QDialog(parent), ui_(UiServicesOf(context)), dev_id_(dev_id), MealControl1_(context.server) {
  setObjectName(QStringLiteral("frmDlgAdvanceRule"));
  setWindowTitle(kCaption);

  lvAdvanceRule_ = new QTreeWidget(this);
  lvAdvanceRule_->setObjectName(QStringLiteral("lvAdvanceRule"));
  lvAdvanceRule_->setRootIsDecorated(false);
  lvAdvanceRule_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvAdvanceRule_->setSelectionMode(QAbstractItemView::SingleSelection);
  lvAdvanceRule_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvAdvanceRule_->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("权限类别"), QStringLiteral("开始时间"),
                                   QStringLiteral("结束时间"), QStringLiteral("消费标准"), QStringLiteral("折扣率"),
                                   QStringLiteral("优惠金额"), QStringLiteral("最低消费"), QStringLiteral("最高消费"),
                                   QStringLiteral("每天限次"), QStringLiteral("四舍五入")});
  // Hidden but still stored in each item: Change reads the number back when it rebuilds the row.
  lvAdvanceRule_->setColumnHidden(kNumber, true);
  lvAdvanceRule_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  lvAdvanceRule_->setMinimumSize(720, 180);

  auto* buttons = new QHBoxLayout;
  // Takes a pointer to a method without arguments, so every button handler must have that shape.
  // The handler's name is made from the button's, for example "TfrmDlgAdvanceRule.btnAdd".
  auto button = [&](const char* name, const QString& caption, void (TfrmDlgAdvanceRule::*handler)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    ConnectHandler(b, &QPushButton::clicked, this, QStringLiteral("TfrmDlgAdvanceRule.") + QString::fromLatin1(name),
                   [this, handler] { (this->*handler)(); });
    buttons->addWidget(b);
  };
  button("btnAdd", QStringLiteral("添加"), &TfrmDlgAdvanceRule::Add);
  button("btnDelete", QStringLiteral("删除"), &TfrmDlgAdvanceRule::Delete);
  button("btnEdit", QStringLiteral("修改"), &TfrmDlgAdvanceRule::Change);
  button("btnClear", QStringLiteral("清空"), &TfrmDlgAdvanceRule::DeleteAll);
  button("btnRefresh", QStringLiteral("刷新"), &TfrmDlgAdvanceRule::Reload);
  buttons->addStretch(1);

  auto* notes = new QVBoxLayout;
  const QString explanations[] = {
      QStringLiteral("折扣，参数范围 (0 -- 200%)，对交易金额进行折扣处理，当该值为 N 时，实际扣费 = 交易金额 * N% ；"),
      QStringLiteral(
          "优惠金额，参数范围 (-1000 -- 1000 元)，对交易金额进行优惠调整，当该值为 N 时，实际扣费 = 交易金额 + N ；"),
      QStringLiteral("最低消费，参数范围 (0 -- 10000 元)，低于最低消费时按照最低消费金额执行交易；"),
      QStringLiteral("最高消费，参数范围 (0 -- 10000 元)，高于最高消费时按照最高消费金额执行交易；"),
      QStringLiteral("消费标准，参数范围 (0 -- 10000 元)，本次交易金额低于该标准时，不能执行该策略；"),
  };
  int n = 1;
  for (const QString& text : explanations) {
    auto* label = new QLabel(text, this);
    // Numbers the labels lbl1 to lbl5 in the order of the texts above.
    label->setObjectName(QStringLiteral("lbl%1").arg(n++));
    notes->addWidget(label);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lvAdvanceRule_, 1);
  layout->addLayout(buttons);
  layout->addLayout(notes);
}

void TfrmDlgAdvanceRule::Message(const QString& text) { ui_->MessageBox(this, text, kHint, MsgIcon::kInformation); }

// Gives nullptr when nothing is selected, which Change and Delete must test before they use the
// item. Single selection makes the first entry the only one.
QTreeWidgetItem* TfrmDlgAdvanceRule::Selected() const {
  const QList<QTreeWidgetItem*> selected = lvAdvanceRule_->selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

void TfrmDlgAdvanceRule::FillRow(QTreeWidgetItem* item, const QStringList& columns) {
  // value() returns an empty text past the end of the list, so a short row blanks the remaining
  // cells instead of failing.
  for (int c = 0; c < kColumns; ++c) item->setText(c, columns.value(c));
}

void TfrmDlgAdvanceRule::Reload() {
  // The destructor ends the busy state on both ways out, the early return after a failed read
  // included.
  struct Busy {
    IUiServices& ui;
    explicit Busy(IUiServices& u) : ui(u) { ui.SetBusy(true); }
    ~Busy() { ui.SetBusy(false); }
  } busy(*ui_);
  // Clearing comes before the read, so after a failure the list is empty and does not show rows
  // that were not confirmed.
  lvAdvanceRule_->clear();
  int32_t first = 0;
  int32_t second = 0;
  QString text;
  if (StepCode(MealControl1_.ReadConsumeStrategy(dev_id_, 0, 0, kAnyClass, first, second, text), -1) != 0) {
    Message(QStringLiteral("获取设备高级消费策略失败"));
    return;
  }
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  int number = 0;
  // Skipping empty parts keeps a closing line break from adding a blank policy. Numbers start at
  // 1, as the increment comes first.
  for (const QString& line : text.split(breaks, Qt::SkipEmptyParts))
    FillRow(new QTreeWidgetItem(lvAdvanceRule_), PolicyRowFromLine(++number, line));
}

void TfrmDlgAdvanceRule::Add() {
  TfrmDlgAdvanceOp op(TfrmDlgAdvanceOp::Mode::kAdd, *ui_, this);
  // Leaving the dialog any other way sends nothing. The object outlives its closing, so its edits
  // can still be read below.
  if (ui_->ExecDialog(op) != QDialog::Accepted) return;
  const QString code = op.CustomCode();
  const ConsumeRule rule = op.Rule();
  int32_t first = 0;
  int32_t second = 0;
  const QString text = ConsumeStrategyText(ConsumeStrategyAction::kAdd, code, rule);
  // The list is touched only after this succeeds; on failure it still shows the state before the
  // attempt.
  if (StepCode(MealControl1_.SetConsumeStrategy(dev_id_, text, first, second), -1) != 0) {
    Message(kSetFailed);
    return;
  }
  const int number = lvAdvanceRule_->topLevelItemCount() + 1;
  FillRow(new QTreeWidgetItem(lvAdvanceRule_), PolicyRowFromRule(number, code, rule));
}

void TfrmDlgAdvanceRule::Change() {
  QTreeWidgetItem* item = Selected();
  if (!item) {
    Message(kSelectFirst);
    return;
  }
  // An item holds only texts, so the dialog starts from what the list displays, not from a stored
  // rule.
  QStringList columns;
  for (int c = 0; c < kColumns; ++c) columns << item->text(c);
  TfrmDlgAdvanceOp op(TfrmDlgAdvanceOp::Mode::kChange, *ui_, this);
  op.LoadRow(columns);
  if (ui_->ExecDialog(op) != QDialog::Accepted) return;
  const QString code = op.CustomCode();
  const ConsumeRule rule = op.Rule();
  int32_t first = 0;
  int32_t second = 0;
  const QString text = ConsumeStrategyText(ConsumeStrategyAction::kEdit, code, rule);
  if (StepCode(MealControl1_.SetConsumeStrategy(dev_id_, text, first, second), -1) != 0) {
    Message(kSetFailed);
    return;
  }
  // Rewrites the same item in place and keeps its number, so the policy does not move in the list.
  FillRow(item, PolicyRowFromRule(item->text(kNumber).toInt(), code, rule));
}

void TfrmDlgAdvanceRule::Delete() {
  QTreeWidgetItem* item = Selected();
  if (!item) {
    Message(kSelectFirst);
    return;
  }
  int32_t first = 0;
  int32_t second = 0;
  // The class is the only thing that tells the device which policy is meant, so it is read from
  // the row before the item goes.
  const QString text = ConsumeStrategyText(ConsumeStrategyAction::kDelete, item->text(kClass));
  if (StepCode(MealControl1_.SetConsumeStrategy(dev_id_, text, first, second), -1) != 0) {
    Message(kSetFailed);
    return;
  }
  // Destroying a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
  // The pointer must not be used afterwards.
  delete item;
}

void TfrmDlgAdvanceRule::DeleteAll() {
  int32_t first = 0;
  int32_t second = 0;
  // The empty class is ignored: the text for this action is fixed and does not depend on the list
  // or the selection.
  if (StepCode(MealControl1_.SetConsumeStrategy(dev_id_, ConsumeStrategyText(ConsumeStrategyAction::kDeleteAll, {}),
                                                first, second),
               -1) != 0) {
    Message(kSetFailed);
    return;
  }
  lvAdvanceRule_->clear();
}

// Reads the policies before the dialog is run, so it opens already filled. If the read fails, the
// message comes first and the dialog then opens with an empty list, where the refresh button can
// try again.
void ShowAdvanceRuleDialog(const ControlContext& context, int32_t dev_id, QWidget* owner) {
  TfrmDlgAdvanceRule dialog(context, dev_id, owner);
  dialog.Reload();
  UiServicesOf(context)->ExecDialog(dialog);
}

}  // namespace qv::controls
