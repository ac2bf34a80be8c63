/*
 * Implements small entry dialogs for consumption settings: a period, an enterprise ID, an AID
 * record and a meal. They share ConsumeEntryDialog: each constructor creates its edits and then
 * calls Finish, which adds the buttons and installs the layout. Pressing OK calls the dialog's
 * Accepts, which copies the widgets' contents into members and may refuse, in which case the
 * dialog stays open. The members therefore hold the entered values only once OK has succeeded.
 */
#include "setup/consume_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/forms.h"
#include "uiservices/ui_services.h"
#include "text/exact_decimal.h"

namespace qv::controls {
namespace {

QLineEdit* Edit(const QString& name, QWidget* parent, int max_length = 0) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  if (max_length > 0) edit->setMaxLength(max_length);
  return edit;
}

// A masked "hh:mm" edit; its text keeps the colon.
QLineEdit* ClockEdit(const QString& name, QWidget* parent) {
  // Each 9 in the mask asks for a digit and the underscore marks the unfilled places, but text()
  // can still be read while digits are missing, so the caller has to check for that.
  QLineEdit* edit = Edit(name, parent);
  edit->setInputMask(QStringLiteral("99:99;_"));
  edit->setMaximumWidth(80);
  return edit;
}

// The text of a masked edit without its blanks ("08:3" while a digit is missing).
QString Filled(const QLineEdit& edit) {
  // An untouched edit comes out as ":" and a complete one as five characters, so the length alone
  // tells whether the time is complete.
  QString text = edit.text();
  text.remove(QLatin1Char('_'));
  text.remove(QLatin1Char(' '));
  return text;
}

// Empty text, other characters and numbers beyond 32 bits all give 0, so the result does not tell
// a typed 0 from a bad entry. Negative numbers pass.
int32_t NumberOr0(const QLineEdit& edit) {
  bool ok = false;
  const int32_t value = edit.text().trimmed().toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

// The object name must be set before Finish runs, which builds the handler names from it, such as
// "FrmAID.btnOK".
ConsumeEntryDialog::ConsumeEntryDialog(const QString& name, const QString& caption, QWidget* parent) : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(caption);
}

// To be called once, at the end of the derived constructor: it installs the dialog's top layout,
// which takes over content. OK is created before cancel and so comes first in Qt's default tab
// order.
void ConsumeEntryDialog::Finish(QLayout* content) {
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("btnOK"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  ConnectHandler(ok, &QPushButton::clicked, this, objectName() + QStringLiteral(".btnOK"), [this] {
    // Accepts is virtual but runs only on a click, when the derived object is complete. A refusal
    // leaves ok_ as it was.
    if (!Accepts()) return;
    ok_ = true;
    accept();
  });
  ConnectHandler(cancel, &QPushButton::clicked, this, objectName() + QStringLiteral(".btnCancel"), [this] {
    ok_ = false;
    reject();
  });
  auto* buttons = RightAlignedRow({ok, cancel});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(content);
  layout->addLayout(buttons);
}

// ---- consumption period -------------------------------------------------------------------------

TFrmConsumType::TFrmConsumType(IUiServices& ui, QWidget* parent)
    : ConsumeEntryDialog(QStringLiteral("FrmConsumType"), QStringLiteral("时间模式设置"), parent), ui_(ui) {
  medtBeginTime_ = ClockEdit(QStringLiteral("medtBeginTime"), this);
  medtEndTime_ = ClockEdit(QStringLiteral("medtEndTime"), this);
  cbConsumeModel_ = new QComboBox(this);
  cbConsumeModel_->setObjectName(QStringLiteral("cbConsumeModel"));
  // The position in this list is what Accepts stores as the mode (0 to 6), so reordering the
  // entries changes the meaning of the stored number.
  cbConsumeModel_->addItems({QStringLiteral("普通"), QStringLiteral("定值"), QStringLiteral("计次"),
                             QStringLiteral("固次"), QStringLiteral("菜单"), QStringLiteral("充值"),
                             QStringLiteral("自动补贴")});
  cbConsumeModel_->setCurrentIndex(1);
  edtFixprice_ = Edit(QStringLiteral("edtFixprice"), this);
  edtnumber_ = Edit(QStringLiteral("edtnumber"), this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("开始时间"), medtBeginTime_);
  form->addRow(QStringLiteral("结束时间"), medtEndTime_);
  form->addRow(QStringLiteral("消费模式"), cbConsumeModel_);
  form->addRow(QStringLiteral("定值金额(元)"), edtFixprice_);
  form->addRow(QStringLiteral("次数"), edtnumber_);
  Finish(form);
}

bool TFrmConsumType::Accepts() {
  const QString begin = Filled(*medtBeginTime_);
  const QString end = Filled(*medtEndTime_);
  // "08:3" has four characters and "08:30" five. The mid calls below rely on the full five, with
  // the colon at position 2.
  if (begin.size() <= 4) {
    ui_.MessageBox(this, QStringLiteral("请填完整开始时间！"), QStringLiteral("提示"), MsgIcon::kInformation);
    return false;
  }
  if (end.size() <= 4) {
    ui_.MessageBox(this, QStringLiteral("请填完整结束时间！"), QStringLiteral("提示"), MsgIcon::kInformation);
    return false;
  }
  // Drops the colon: "08:30" is kept as "0830". Both times are checked before either is stored, so
  // a refused OK leaves the earlier values alone.
  begin_ = begin.mid(0, 2) + begin.mid(3, 2);
  end_ = end.mid(0, 2) + end.mid(3, 2);
  mode_ = cbConsumeModel_->currentIndex();
  mode_name_ = cbConsumeModel_->currentText();
  // The price stays a decimal text and never passes through a floating-point number; when the
  // conversion yields no value, "0" is stored.
  fix_price_ = QString::fromStdString(text::ShiftDecimal(edtFixprice_->text().toStdString(), 0).value_or("0"));
  count_ = NumberOr0(*edtnumber_);
  return true;
}

// ---- enterprise id --------------------------------------------------------------------------------

TFrmAID::TFrmAID(QWidget* parent)
    : ConsumeEntryDialog(QStringLiteral("FrmAID"), QStringLiteral("企业AID设置"), parent) {
  edt1_ = Edit(QStringLiteral("edt1"), this);
  edt2_ = Edit(QStringLiteral("edt2"), this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("ID长度："), edt1_);
  form->addRow(QStringLiteral("企业ID："), edt2_);
  Finish(form);
}

// Refuses nothing: a length that is no number is stored as 0, and the ID is taken exactly as
// typed.
bool TFrmAID::Accepts() {
  id_length_ = NumberOr0(*edt1_);
  enterprise_id_ = edt2_->text();
  return true;
}

// ---- AID entry ------------------------------------------------------------------------------------

TFAIDSetUp::TFAIDSetUp(QWidget* parent)
    : ConsumeEntryDialog(QStringLiteral("FAIDSetUp"), QStringLiteral("AID数据"), parent) {
  // Created first because its row comes first: the default tab order follows creation, not the
  // numbers in the names.
  edt5_ = Edit(QStringLiteral("edt5"), this);
  edt1_ = Edit(QStringLiteral("edt1"), this);
  edt2_ = Edit(QStringLiteral("edt2"), this);
  edt3_ = Edit(QStringLiteral("edt3"), this);
  edt4_ = Edit(QStringLiteral("edt4"), this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("AID长度"), edt5_);
  form->addRow(QStringLiteral("卡格式"), edt1_);
  form->addRow(QStringLiteral("卡格式索引"), edt2_);
  form->addRow(QStringLiteral("AID值"), edt3_);
  form->addRow(QStringLiteral("AID名称"), edt4_);
  Finish(form);
}

// The two numeric fields fall back to 0; the texts are kept untrimmed and OK always succeeds.
bool TFAIDSetUp::Accepts() {
  aid_length_ = NumberOr0(*edt5_);
  card_format_ = edt1_->text();
  format_index_ = NumberOr0(*edt2_);
  aid_value_ = edt3_->text();
  aid_name_ = edt4_->text();
  return true;
}

// ---- meal entry -----------------------------------------------------------------------------------

TFrmDinnerInfo::TFrmDinnerInfo(QWidget* parent)
    : ConsumeEntryDialog(QStringLiteral("FrmDinnerInfo"), QStringLiteral("订餐信息"), parent) {
  cbb1_ = new QComboBox(this);
  cbb1_->setObjectName(QStringLiteral("cbb1"));
  cbb1_->addItems(MealNames());
  // The meal is only displayed here. Load selects it, and Accepts does not read it back.
  cbb1_->setEnabled(false);
  // Four characters leave room for digits without a colon. The limit applies to Load as well:
  // "08:30" would be cut to "08:3".
  edtStartTime_ = Edit(QStringLiteral("edtStartTime"), this, 4);
  edtEndTime_ = Edit(QStringLiteral("edtEndTime"), this, 4);
  edtMoney_ = Edit(QStringLiteral("edtMoney"), this);
  auto* money = new QHBoxLayout;
  money->addWidget(edtMoney_);
  money->addWidget(new QLabel(QStringLiteral("（元）"), this));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("餐次"), cbb1_);
  form->addRow(QStringLiteral("开始时间"), edtStartTime_);
  form->addRow(QStringLiteral("结束时间"), edtEndTime_);
  form->addRow(QStringLiteral("金额"), money);
  Finish(form);
}

void TFrmDinnerInfo::Load(int meal, const QString& start, const QString& end, const QString& amount) {
  cbb1_->setCurrentIndex(meal);
  edtStartTime_->setText(start);
  edtEndTime_->setText(end);
  edtMoney_->setText(amount);
}

// The times and the amount are handed on as typed, without any check of form or range.
bool TFrmDinnerInfo::Accepts() {
  start_ = edtStartTime_->text();
  end_ = edtEndTime_->text();
  amount_ = edtMoney_->text();
  return true;
}

// The order defines the meal index used by the combo box, by Load and by MealIndexFromName, so
// these must change together.
QStringList MealNames() {
  return {QStringLiteral("早餐"), QStringLiteral("中餐"), QStringLiteral("晚餐"), QStringLiteral("夜宵")};
}

int MealIndexFromName(const QString& name) {
  const int index = static_cast<int>(MealNames().indexOf(name));
  // An unknown or empty name falls back to 3, the last meal, so the result is always a valid index
  // for the combo box; "中餐" gives 1.
  return index < 0 ? 3 : index;
}

}  // namespace qv::controls
