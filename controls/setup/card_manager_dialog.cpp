/*
 * Reads the four manager-card groups of one terminal into a cache, edits one group at a time and
 * writes that group back. Execute sets the device id, loads the groups and shows the first before
 * the modal loop starts. Choosing another group reads it again from the terminal, so unsaved edits
 * are replaced when that read succeeds. Set checks the edits, sends them and accepts the dialog,
 * which is what makes Execute return true. Card numbers pass through a pair of hex/decimal
 * converters on the way in and out.
 */
#include "setup/card_manager_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <exception>

#include "controls/control_helpers.h"
#include "controls/forms.h"
#include "uiservices/ui_services.h"
#include "manage/fmanagecard.h"
#include "setup/advance_rule_dialog.h"
#include "setup/fdevsetup.h"

namespace qv::controls {
namespace {

// Empties itself when the dialog is destroyed, whoever deletes it, so Execute can test it to
// decide whether to build a new one.
QPointer<Tfrmcardmanager> g_instance;

constexpr int kPasswordLength = 6;
const QString kHint = QStringLiteral("提示");

QString Numbered(const char* pattern, int group) { return QString::fromUtf8(pattern).arg(group); }

}  // namespace

// The pattern limits the text to 32 bits, so the conversion cannot fail. Eight is a minimum width:
// "FFFFFFFF" shows as the ten digits "4294967295".
QString ManagerCardShown(const QString& hex) {
  static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
  const QString t = hex.trimmed();
  if (!digits.match(t).hasMatch()) return hex;
  const qulonglong value = t.toULongLong(nullptr, 16);
  // Only the full eight zeros count as no card; a shorter "0" is shown as "00000000".
  if (value == 0 && t == QLatin1String("00000000")) return {};
  return QString::asprintf("%.8llu", value);
}

// Ten digits are accepted because the largest 32-bit value needs them. The pattern alone is not
// enough: "4294967295" gives "FFFFFFFF", while "4294967296" also matches and is rejected by the
// range check.
std::optional<QString> ManagerCardWritten(const QString& decimal) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
  const QString t = decimal.trimmed();
  if (t.isEmpty()) return QStringLiteral("00000000");
  if (!digits.match(t).hasMatch()) return std::nullopt;
  const qulonglong value = t.toULongLong();
  if (value > 0xFFFFFFFFull) return std::nullopt;
  return QString::asprintf("%08llX", value);
}

Tfrmcardmanager::Tfrmcardmanager(const ControlContext& context, QWidget* parent)
    : QDialog(parent), ui_(UiServicesOf(context)), meal_(context.server) {
  setObjectName(QStringLiteral("frmcardmanager"));
  setWindowTitle(QStringLiteral("管理卡设置"));

  cbcardgroup_ = new QComboBox(this);
  cbcardgroup_->setObjectName(QStringLiteral("cbcardgroup"));
  // Item order matters, since ChosenGroup takes index + 1 as the group number. The names array
  // must have an entry for each of the kGroups groups.
  for (int g = 1; g <= kGroups; ++g) {
    static const char* const names[] = {"第一组管理卡", "第二组管理卡", "第三组管理卡", "第四组管理卡"};
    cbcardgroup_->addItem(QString::fromUtf8(names[g - 1]));
  }
  edCardNo_ = new QLineEdit(this);
  edCardNo_->setObjectName(QStringLiteral("edCardNo"));
  edCardNo_->setToolTip(QStringLiteral("请输入8位数字"));
  auto password = [this](const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kPasswordLength);
    edit->setToolTip(QStringLiteral("请输入6位数字"));
    return edit;
  };
  edPwd1_ = password("edPwd1");
  edPwd2_ = password("edPwd2");
  cbMenuType_ = new QComboBox(this);
  cbMenuType_->setObjectName(QStringLiteral("cbMenuType"));
  // The key is stored as item data; ShowGroup searches for it and Set sends it.
  for (const PickItem& item : TFManageCard::MenuEntries()) cbMenuType_->addItem(item.text, item.key);

  auto* form = new QFormLayout;
  form->addRow(QString(), cbcardgroup_);
  form->addRow(QStringLiteral("管理卡卡号:"), edCardNo_);
  form->addRow(QStringLiteral("管理卡密码:"), edPwd1_);
  form->addRow(QStringLiteral("重复输入密码:"), edPwd2_);
  form->addRow(QStringLiteral("进入菜单方式:"), cbMenuType_);

  auto* set = new QPushButton(QStringLiteral("设置"), this);
  set->setObjectName(QStringLiteral("btnSet"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  ConnectHandler(set, &QPushButton::clicked, this, QStringLiteral("Tfrmcardmanager.btnSet"), [this] { Set(); });
  ConnectHandler(cancel, &QPushButton::clicked, this, QStringLiteral("Tfrmcardmanager.btnCancel"),
                 [this] { reject(); });
  // Connected after the items are added: the first item added to an empty combo box changes its
  // index, which would otherwise run GroupChosen before a device id is set.
  ConnectHandler(cbcardgroup_, &QComboBox::currentIndexChanged, this, QStringLiteral("Tfrmcardmanager.cbcardgroup"),
                 [this] { GroupChosen(); });
  auto* buttons = RightAlignedRow({set, cancel});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

Tfrmcardmanager* Tfrmcardmanager::Instance() { return g_instance.data(); }

bool Tfrmcardmanager::Execute(TFDevSetup& control, int32_t dev_id, QString& error) {
  // If construction throws, the pointer stays null and the next call tries again.
  if (!g_instance) {
    try {
      g_instance = new Tfrmcardmanager(control.context(), &control);
    } catch (const std::exception& e) {
      error = QString::fromLocal8Bit(e.what());
      return false;
    }
    // Registered once per instance. The dialog is also a Qt child of the control; if it is already
    // gone, the pointer is null and the delete does nothing.
    control.AddDestroyHook([] { delete g_instance.data(); });
  }
  Tfrmcardmanager& dialog = *g_instance;
  dialog.dev_id_ = dev_id;
  // A failed group does not stop the others or the dialog; failures of groups 2 and 4 leave two
  // sentences in the error text.
  for (int g = 1; g <= kGroups; ++g)
    if (!dialog.LoadGroup(g)) error += Numbered("第%1组管理卡读取失败.", g);
  {
    // Without the blocker, moving back from another group would run GroupChosen, with a second
    // read and possibly a message box. ShowGroup then has to be called explicitly.
    const QSignalBlocker quiet(dialog.cbcardgroup_);
    dialog.cbcardgroup_->setCurrentIndex(0);
  }
  dialog.ShowGroup(1);
  return dialog.ui_->ExecDialog(dialog) == QDialog::Accepted;
}

int Tfrmcardmanager::ChosenGroup() const {
  return cbcardgroup_->currentIndex() < 0 ? 1 : cbcardgroup_->currentIndex() + 1;
}

// Returns before touching the cache on failure, so the group keeps its previous values. The read
// delivers no password, hence the cleared one.
bool Tfrmcardmanager::LoadGroup(int group) {
  QString card;
  int32_t menu_type = 0;
  if (StepCode(meal_.ReadManagerCard(dev_id_, group, card, menu_type), -1) != 0) return false;
  Group& kept = groups_[group - 1];
  kept.card = ManagerCardShown(card);
  kept.menu_type = menu_type;
  kept.password.clear();
  return true;
}

void Tfrmcardmanager::ShowGroup(int group) {
  const Group& kept = groups_[group - 1];
  edCardNo_->setText(kept.card);
  // A menu type without an entry gives index -1, which leaves the combo box with no selection.
  cbMenuType_->setCurrentIndex(cbMenuType_->findData(kept.menu_type));
  edPwd1_->setText(kept.password);
  edPwd2_->setText(kept.password);
}

void Tfrmcardmanager::GroupChosen() {
  const int group = ChosenGroup();
  if (!LoadGroup(group)) {
    ui_->MessageBox(this, Numbered("第%1组管理卡读取失败.", group), kHint, MsgIcon::kInformation);
    return;
  }
  ShowGroup(group);
}

void Tfrmcardmanager::Set() {
  if (edPwd1_->text().trimmed() != edPwd2_->text().trimmed()) {
    ui_->MessageBox(this, QStringLiteral("密码不一致,请重新输入!"), kHint, MsgIcon::kInformation);
    edPwd2_->setFocus();
    return;
  }
  const std::optional<QString> card = ManagerCardWritten(edCardNo_->text());
  if (!card) {
    ui_->MessageBox(this, QStringLiteral("请输入8位数字"), kHint, MsgIcon::kInformation);
    edCardNo_->setFocus();
    return;
  }
  const int group = ChosenGroup();
  // With no selection, the type kept from the last read is sent, so a type the list doesn't know
  // survives a change of card or password.
  const int32_t menu_type =
      cbMenuType_->currentIndex() < 0 ? groups_[group - 1].menu_type : cbMenuType_->currentData().toInt();
  // A failed write leaves the dialog open with the edits intact for another try.
  if (StepCode(meal_.SetManagerCard(dev_id_, group, menu_type, *card, edPwd2_->text()), -1) != 0) {
    ui_->MessageBox(this, Numbered("第%1组管理卡设置失败.", group), QStringLiteral("错误"), MsgIcon::kError);
    return;
  }
  ui_->MessageBox(this, QStringLiteral("设置管理成功"), kHint, MsgIcon::kInformation);
  accept();
}

void OpenCardManager(TFDevSetup& control) {
  QString error;
  // Load failures collected by Execute are shown after the dialog closes, and not at all if a
  // group was set successfully.
  if (Tfrmcardmanager::Execute(control, control.devId(), error)) {
    control.ui().Beep(2500, 100);
  } else if (!error.isEmpty()) {
    control.ui().MessageBox(&control, error, QString(), MsgIcon::kNone);
  }
}

}  // namespace qv::controls
