/*
 * Builds the six-page entry form and moves one list row into and out of its widgets. Fill writes a
 * row into the controls, Confirm lets the dialog close only when the period memo parses, and Entry
 * reads the controls back into a row. Most fields are reached by object name, so the names given
 * in the constructor must match those used in Fill and Entry. Stored periods are two strings of
 * four-character times without separators, which PeriodsOfMemo and MemoOfPeriods convert from and
 * to memo lines.
 */
#include "manage/namelist_entry_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>

#include "controls/control_helpers.h"
#include "manage/entry_dialog_frame.h"
#include "manage/fnamelistmgr.h"

namespace qv::controls {
namespace {

using F = NameListField;
constexpr int kPasswordLength = 4;
// Width of one time in the stored period strings. They hold no separators, so both conversions cut
// and join by this width alone.
constexpr qsizetype kTimeLength = 4;

// Accepts ASCII digits only, unlike QChar::isDigit. An empty view passes, so the caller has to
// check the length itself.
bool AllDigits(QStringView text) {
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The object name is what Edit() later searches for, and addRow places the field under its label
// in the page's form.
QLineEdit* AddEdit(QFormLayout* form, QWidget* page, const char* name, const char* label) {
  auto* edit = new QLineEdit(page);
  edit->setObjectName(QString::fromLatin1(name));
  form->addRow(QString::fromUtf8(label), edit);
  return edit;
}

QSpinBox* AddNumber(QFormLayout* form, QWidget* page, const char* name, const char* label) {
  auto* spin = new QSpinBox(page);
  spin->setObjectName(QString::fromLatin1(name));
  // A QSpinBox covers 0 to 99 by default and clamps what it is given; the full int range keeps
  // Fill from altering a stored value such as 5000 or a negative one.
  spin->setRange(INT_MIN, INT_MAX);
  spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
  form->addRow(QString::fromUtf8(label), spin);
  return spin;
}

QWidget* AddPage(QTabWidget* pages, const char* name, const char* caption) {
  // Created without a parent because addTab hands the page to the tab widget.
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  pages->addTab(page, QString::fromUtf8(caption));
  return page;
}

}  // namespace

// Joins the starts and the ends in line order: "0800-1200" and "1400-1800" give begin "08001400"
// and end "12001800". A memo with nothing but blank lines is accepted and gives two empty strings,
// which differs from the nullopt of a refused line.
std::optional<PassPeriods> PeriodsOfMemo(const QString& memo, QString* refused_line) {
  PassPeriods periods;
  for (const QString& raw : memo.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    // The length test comes first so that indexing the "-" cannot run past a short line: 4 + 1 + 4
    // = 9 characters. Only the shape is tested, not whether the digits form a time of day.
    const bool ok = line.size() == 2 * kTimeLength + 1 && line[kTimeLength] == u'-' &&
                    AllDigits(QStringView(line).left(kTimeLength)) && AllDigits(QStringView(line).mid(kTimeLength + 1));
    if (!ok) {
      if (refused_line != nullptr) *refused_line = line;
      return std::nullopt;
    }
    periods.begin += line.left(kTimeLength);
    periods.end += line.mid(kTimeLength + 1);
  }
  return periods;
}

QString MemoOfPeriods(const QString& begin, const QString& end) {
  QStringList lines;
  // Begin alone sets the number of lines: "08001400" with "12001800" gives two, and an incomplete
  // piece at the end of begin is dropped. Where end is shorter, mid returns what is left or
  // nothing, so the line may end right after the "-".
  for (qsizetype at = 0; at + kTimeLength <= begin.size(); at += kTimeLength)
    lines << begin.mid(at, kTimeLength) + QLatin1Char('-') + end.mid(at, kTimeLength);
  return lines.join(QLatin1Char('\n'));
}

TFAddNameList::TFAddNameList(IUiServices& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  LoadLanguageSetting();
  setObjectName(QStringLiteral("FAddNameList"));
  setWindowTitle(QStringLiteral("添加下载名单"));
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  pages_->setUsesScrollButtons(false);

  QWidget* common = AddPage(pages_, "TabSheet1", "通用");
  auto* common_form = new QFormLayout(common);
  name_type_ = new QComboBox(common);
  name_type_->setObjectName(QStringLiteral("cbNameType"));
  // Items are matched to list types by position: item i stands for kTypeOfItem[i]. Reordering or
  // inserting here needs the same change in that array, or Entry would store another type than the
  // one shown.
  name_type_->addItems({QStringLiteral("黑名单"), QStringLiteral("考勤白名单"), QStringLiteral("门禁白名单"),
                        QStringLiteral("考勤门禁白名单"), QStringLiteral("补贴名单")});
  name_type_->setCurrentIndex(0);
  common_form->addRow(QStringLiteral("名单类型:"), name_type_);
  AddEdit(common_form, common, "edCardNo", "卡号:");
  AddEdit(common_form, common, "edEmpNo", "工号:");
  AddEdit(common_form, common, "edEmpName", "姓名:");

  QWidget* times = AddPage(pages_, "TabSheet2", "名单时间");
  auto* times_layout = new QVBoxLayout(times);
  auto* week = new QGroupBox(QStringLiteral("星期"), times);
  week->setObjectName(QStringLiteral("GroupBox1"));
  auto* week_layout = new QHBoxLayout(week);
  const char* const names[] = {"日", "一", "二", "三", "四", "五", "六"};
  // The day number is at once the array slot, the suffix of the object name and the bit in Week,
  // with Sunday as 0.
  for (int day = 0; day < 7; ++day) {
    auto* box = new QCheckBox(QString::fromUtf8(names[day]), week);
    box->setObjectName(QStringLiteral("Check%1").arg(day));
    week_layout->addWidget(box);
    days_[static_cast<size_t>(day)] = box;
  }
  times_layout->addWidget(week);
  times_layout->addWidget(new QLabel(QStringLiteral("开始时间-结束时间(例如0800-1200)"), times));
  memo_ = new QPlainTextEdit(times);
  memo_->setObjectName(QStringLiteral("Memo1"));
  times_layout->addWidget(memo_, 1);

  QWidget* black = AddPage(pages_, "TabSheet3", "黑名单");
  auto* black_form = new QFormLayout(black);
  AddNumber(black_form, black, "edBlacktimes", "黑名单次数:");

  QWidget* allowance = AddPage(pages_, "TabSheet4", "补贴名单");
  auto* allowance_form = new QFormLayout(allowance);
  AddNumber(allowance_form, allowance, "edAllowance", "补贴金额:");
  AddNumber(allowance_form, allowance, "edAllowanceTime", "补贴次数:");
  allowance_type_ = new QComboBox(allowance);
  allowance_type_->setObjectName(QStringLiteral("cbAllowanceType"));
  allowance_type_->addItems({QStringLiteral("自动补贴"), QStringLiteral("清零补贴")});
  allowance_type_->setCurrentIndex(0);
  allowance_form->addRow(QStringLiteral("补贴类型:"), allowance_type_);
  AddEdit(allowance_form, allowance, "edAllowanceStart", "补贴开始日期:");
  AddEdit(allowance_form, allowance, "edAllowanceEnd", "补贴结束日期:");

  QWidget* door = AddPage(pages_, "TabSheet5", "通行名单");
  auto* door_form = new QFormLayout(door);
  QLineEdit* password = AddEdit(door_form, door, "edPassword", "个人密码:");
  // Set before the text, since the limit also cuts text put in by setText, both the default below
  // and a password loaded by Fill.
  password->setMaxLength(kPasswordLength);
  password->setText(TFNameListMgr::DefaultPersonalPassword());
  right_ = new QComboBox(door);
  right_->setObjectName(QStringLiteral("cbRight"));
  right_->addItems({QStringLiteral("普通权限卡"), QStringLiteral("高级权限卡")});
  // No right is preselected, so Entry leaves the field empty until the user or Fill picks one.
  right_->setCurrentIndex(-1);
  door_form->addRow(QStringLiteral("名单权限:"), right_);

  QWidget* custom = AddPage(pages_, "TabSheet6", "自定义信息");
  auto* custom_form = new QFormLayout(custom);
  AddEdit(custom_form, custom, "edCustom1", "自定义信息1:");
  AddEdit(custom_form, custom, "edCustom2", "自定义信息2:");
  AddEdit(custom_form, custom, "edCustom3", "自定义信息3:");
  AddEdit(custom_form, custom, "edCustom4", "自定义信息4:");
  pages_->setCurrentIndex(0);

  // OK runs Confirm rather than accept directly; this is what keeps a malformed memo from being
  // accepted.
  LayOutEntryDialog(*this, pages_, QStringLiteral("取消"), [this] { Confirm(); });
  setFixedSize(460, 300);
}

// Yields null for a name that no line edit in the dialog carries. Fill and Entry use the result
// unchecked, so a renamed field must be renamed there too.
QLineEdit* TFAddNameList::Edit(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }
QSpinBox* TFAddNameList::Number(const char* name) const { return findChild<QSpinBox*>(QString::fromLatin1(name)); }

int TFAddNameList::ItemOfType(int32_t type) {
  for (size_t i = 0; i < kTypeOfItem.size(); ++i)
    if (kTypeOfItem[i] == type) return static_cast<int>(i);
  return -1;
}

// Parses the memo just to test it and discards the periods; Entry parses it again after the dialog
// has closed.
void TFAddNameList::Confirm() {
  QString refused;
  if (!PeriodsOfMemo(memo_->toPlainText(), &refused)) {
    // Index 1 is the page with the memo, brought forward so the refused line is in view behind the
    // message.
    pages_->setCurrentIndex(1);
    ShowMsg(ui_, QStringLiteral("时段[%1]格式不正确,每行一个时段,格式为开始时间-结束时间(例如0800-1200)").arg(refused),
            QStringLiteral("ERR"));
    return;
  }
  accept();
}

void TFAddNameList::Fill(const NameListEntry& entry) {
  // An empty field is told from a stored 0 by isValid. For an empty or unlisted type the combo
  // keeps its current item.
  if (entry[F::kListType].isValid()) {
    const int item = ItemOfType(entry.Int(F::kListType));
    if (item >= 0) name_type_->setCurrentIndex(item);
  }
  Edit("edCardNo")->setText(entry.Text(F::kCardNo));
  Edit("edEmpNo")->setText(entry.Text(F::kEmpNo));
  Edit("edEmpName")->setText(entry.Text(F::kEmpName));
  const int32_t week = entry.Int(F::kWeek);
  // The shift binds tighter than the &, so this tests bit `day`. A Week of 62 (2+4+8+16+32) checks
  // days 1 to 5, Monday to Friday.
  for (int day = 0; day < 7; ++day) Check(day)->setChecked((week >> day & 1) != 0);
  memo_->setPlainText(MemoOfPeriods(entry.Text(F::kBeginPass), entry.Text(F::kEndPass)));
  Number("edBlacktimes")->setValue(entry.Int(F::kBlackNameTimes));
  Number("edAllowance")->setValue(entry.Int(F::kAllowance));
  Number("edAllowanceTime")->setValue(entry.Int(F::kAllowanceTime));
  const int allowance_type = entry.Int(F::kAllowanceType);
  // Combo index and stored value are the same number here, so a value outside the items is ignored
  // instead of clearing the selection.
  if (entry[F::kAllowanceType].isValid() && allowance_type >= 0 && allowance_type < allowance_type_->count())
    allowance_type_->setCurrentIndex(allowance_type);
  Edit("edAllowanceStart")->setText(entry.Text(F::kAllowanceStart));
  Edit("edAllowanceEnd")->setText(entry.Text(F::kAllowanceEnd));
  Edit("edPassword")->setText(entry.Text(F::kPassword));
  if (entry[F::kRight].isValid() && entry.Int(F::kRight) == kRightOrdinary) right_->setCurrentIndex(0);
  if (entry[F::kRight].isValid() && entry.Int(F::kRight) == kRightAdvanced) right_->setCurrentIndex(1);
  // Adds n - 1 to the first custom field, so the four enumerators must stay consecutive in
  // NameListField. Entry relies on the same order.
  for (int n = 1; n <= 4; ++n)
    Edit(QStringLiteral("edCustom%1").arg(n).toLatin1().constData())
        ->setText(entry.Text(static_cast<F>(static_cast<int>(F::kCustomInfo1) + n - 1)));
}

// Rebuilds the row from the widgets alone, starting from an empty entry. Fields without a control,
// such as a device number, are therefore not carried over from the row given to Fill.
NameListEntry TFAddNameList::Entry() const {
  NameListEntry entry;
  const int item = name_type_->currentIndex();
  entry[F::kListType] = item >= 0 ? QVariant(kTypeOfItem[static_cast<size_t>(item)]) : QVariant();
  entry[F::kCardNo] = Edit("edCardNo")->text();
  entry[F::kEmpNo] = Edit("edEmpNo")->text();
  entry[F::kEmpName] = Edit("edEmpName")->text();
  int32_t week = 0;
  // Mirror of the loop in Fill: Sunday and Saturday checked give 1 + 64 = 65, and no day checked
  // gives 0, not an empty field.
  for (int day = 0; day < 7; ++day)
    if (Check(day)->isChecked()) week |= 1 << day;
  entry[F::kWeek] = week;
  // After an accepted dialog the memo is known to parse. If Entry is called at another time with a
  // bad line, both period strings come out empty rather than partly filled.
  const PassPeriods periods = PeriodsOfMemo(memo_->toPlainText()).value_or(PassPeriods{});
  entry[F::kBeginPass] = periods.begin;
  entry[F::kEndPass] = periods.end;
  entry[F::kAllowance] = Number("edAllowance")->value();
  entry[F::kAllowanceTime] = Number("edAllowanceTime")->value();
  entry[F::kAllowanceType] = allowance_type_->currentIndex() >= 0 ? QVariant(allowance_type_->currentIndex()) : QVariant();
  entry[F::kBlackNameTimes] = Number("edBlacktimes")->value();
  entry[F::kAllowanceStart] = Edit("edAllowanceStart")->text();
  entry[F::kAllowanceEnd] = Edit("edAllowanceEnd")->text();
  entry[F::kPassword] = Edit("edPassword")->text();
  const int right = right_->currentIndex();
  // The stored rights are not the item numbers, so each index is translated by hand; no selection
  // becomes an empty value.
  entry[F::kRight] = right == 0 ? QVariant(kRightOrdinary) : right == 1 ? QVariant(kRightAdvanced) : QVariant();
  for (int n = 1; n <= 4; ++n)
    entry[static_cast<F>(static_cast<int>(F::kCustomInfo1) + n - 1)] =
        Edit(QStringLiteral("edCustom%1").arg(n).toLatin1().constData())->text();
  return entry;
}

}  // namespace qv::controls
