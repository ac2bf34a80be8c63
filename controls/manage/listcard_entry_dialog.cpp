/*
 * Builds the three-page dialog for one card entry and moves the entry between its widgets and a
 * ListCardEntry. The constructor gives each edit an object name, and Fill and Entry find the edits
 * again by those names, so a renamed edit must be renamed in all three places. Entry returns the
 * texts as typed, without trimming or checking them.
 */
#include "manage/listcard_entry_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/control_helpers.h"
#include "manage/entry_dialog_frame.h"

namespace qv::controls {
namespace {

// setText is cut to this length as well: filling in "123456" shows four characters, and Entry then
// returns "1234".
constexpr int kPasswordLength = 4;
constexpr int32_t kRightAdvanced = 16;

QLineEdit* AddEdit(QFormLayout* form, QWidget* page, const char* name, const char* label) {
  auto* edit = new QLineEdit(page);
  edit->setObjectName(QString::fromLatin1(name));
  form->addRow(QString::fromUtf8(label), edit);
  return edit;
}

}  // namespace

TFListCardIntoLv::TFListCardIntoLv(QWidget* parent) : QDialog(parent) {
  LoadLanguageSetting();
  setObjectName(QStringLiteral("FListCardIntoLv"));
  setWindowTitle(QStringLiteral("名单列表"));
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl1"));

  auto* basic = new QWidget;
  basic->setObjectName(QStringLiteral("TabSheet1"));
  auto* basic_form = new QFormLayout(basic);
  AddEdit(basic_form, basic, "edCardNo", "卡号:");
  AddEdit(basic_form, basic, "edEmpNo", "工号:");
  AddEdit(basic_form, basic, "edEmpName", "姓名:");
  pages_->addTab(basic, QStringLiteral("基本信息"));

  auto* custom = new QWidget;
  custom->setObjectName(QStringLiteral("TabSheet2"));
  auto* custom_form = new QFormLayout(custom);
  AddEdit(custom_form, custom, "edCustom1", "自定义1：");
  AddEdit(custom_form, custom, "edCustom2", "自定义2：");
  AddEdit(custom_form, custom, "edCustom3", "自定义3：");
  AddEdit(custom_form, custom, "edCustom4", "自定义4：");
  pages_->addTab(custom, QStringLiteral("自定义信息"));

  auto* door = new QWidget;
  door->setObjectName(QStringLiteral("TabSheet3"));
  auto* door_form = new QFormLayout(door);
  QLineEdit* password = AddEdit(door_form, door, "edPassword", "个人密码：");
  password->setMaxLength(kPasswordLength);
  password->setEchoMode(QLineEdit::Password);
  right_ = new QComboBox(door);
  right_->setObjectName(QStringLiteral("cbRight"));
  right_->addItems({QStringLiteral("普通权限卡"), QStringLiteral("高级权限卡")});
  right_->setCurrentIndex(0);
  door_form->addRow(QStringLiteral("门禁权限:"), right_);
  pages_->addTab(door, QStringLiteral("门禁信息"));
  pages_->setCurrentIndex(0);

  LayOutEntryDialog(*this, pages_, QStringLiteral("返回"));
  setFixedSize(320, 220);
}

// The name must be one the constructor set; for any other findChild returns null, and Fill and
// Entry use the result at once.
QLineEdit* TFListCardIntoLv::Edit(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }

void TFListCardIntoLv::Fill(const ListCardEntry& entry) {
  Edit("edCardNo")->setText(entry.card_no);
  Edit("edEmpNo")->setText(entry.emp_no);
  Edit("edEmpName")->setText(entry.name);
  // Edits count from 1 and the array from 0: edCustom1 shows custom[0], edCustom4 shows custom[3].
  for (int n = 1; n <= 4; ++n)
    Edit(QStringLiteral("edCustom%1").arg(n).toLatin1().constData())->setText(entry.custom[static_cast<size_t>(n - 1)]);
  Edit("edPassword")->setText(entry.password);
  // A right other than 1 or 16 leaves the combo where it is, which is item 0 in a dialog just
  // built.
  if (entry.right == 1) right_->setCurrentIndex(0);
  if (entry.right == kRightAdvanced) right_->setCurrentIndex(1);
}

ListCardEntry TFListCardIntoLv::Entry() const {
  ListCardEntry entry;
  entry.card_no = Edit("edCardNo")->text();
  entry.emp_no = Edit("edEmpNo")->text();
  entry.name = Edit("edEmpName")->text();
  for (int n = 1; n <= 4; ++n)
    entry.custom[static_cast<size_t>(n - 1)] = Edit(QStringLiteral("edCustom%1").arg(n).toLatin1().constData())->text();
  entry.password = Edit("edPassword")->text();
  // Only the two combo items can come back, so an entry filled with some other right leaves the
  // dialog as 1 or 16.
  entry.right = right_->currentIndex() == 1 ? kRightAdvanced : 1;
  return entry;
}

}  // namespace qv::controls
