/*
 * Builds three modal forms in code and stands guard over their OK button. A click on OK reaches
 * the dialog's own accept(), which runs Check() and hands the result to Passes(); only a clean
 * result goes on to QDialog::accept(), while a message is shown and the form stays open with its
 * texts untouched. Cancel skips the checks. The widgets are public members, so a caller fills them
 * before running the dialog and reads them back after it was accepted.
 */
#include "device_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "input_checks.h"

namespace qv::setuptool {

namespace {

// "确定(&O)" and "取消(&C)" at the foot of a dialog; OK is the default button.
void AddButtons(QDialog& dialog, QVBoxLayout& layout, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(QStringLiteral("确定(&O)"), &dialog);
  cancel = new QPushButton(QStringLiteral("取消(&C)"), &dialog);
  ok->setDefault(true);
  // accept() is virtual, so this pointer to the base method still lands in the dialog's override,
  // and that is how a click on OK comes to run the checks.
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout.addLayout(row);
}

QLineEdit* Edit(QWidget* parent, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setMinimumWidth(150);
  return edit;
}

// Accepts the dialog when `message` is empty; otherwise shows it and keeps the dialog open.
bool Passes(controls::IUiServices& ui, QDialog& dialog, const std::optional<QString>& message) {
  // Only nullopt passes. A message that is present but an empty string would still be shown and
  // hold the dialog open.
  if (!message) return true;
  // The title is read at this moment, so a caption the caller set after construction, such as
  // "添加设备", also heads the message box.
  ui.MessageBox(&dialog, *message, dialog.windowTitle(), controls::MsgIcon::kNone);
  return false;
}

}  // namespace

TFrmClockInfo::TFrmClockInfo(std::shared_ptr<controls::IUiServices> ui, const QStringList& models, QWidget* parent)
    : QDialog(parent), ui_(std::move(ui)) {
  setWindowTitle(QStringLiteral("设备管理"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  clock_id = Edit(this, {});
  model = new QComboBox(this);
  model->addItems(models);
  // With no models the index is -1, which Check() refuses with "请选择机型".
  model->setCurrentIndex(models.isEmpty() ? -1 : 0);
  top->addRow(QStringLiteral("机  号"), clock_id);
  top->addRow(QStringLiteral("机  型"), model);
  layout->addLayout(top);

  auto* choice = new QGroupBox(QStringLiteral("通讯方式"), this);
  auto* choice_row = new QHBoxLayout(choice);
  // Both radio buttons have the group box as parent, which makes them exclusive: checking one
  // unchecks the other.
  tcp_udp = new QRadioButton(QStringLiteral("TCP/UDP"), choice);
  serial_line = new QRadioButton(QStringLiteral("232/485"), choice);
  choice_row->addWidget(tcp_udp);
  choice_row->addWidget(serial_line);
  layout->addWidget(choice);

  // The network fields sit in a widget of their own, as the serial ones do below, so that
  // SetNetwork can hide labels and fields with one call.
  network_panel = new QWidget(this);
  auto* net = new QFormLayout(network_panel);
  net->setContentsMargins(0, 0, 0, 0);
  ip = Edit(network_panel, {});
  port = Edit(network_panel, QStringLiteral("4001"));
  net->addRow(QStringLiteral("IP 地址"), ip);
  net->addRow(QStringLiteral("端  口"), port);
  layout->addWidget(network_panel);

  serial_panel = new QWidget(this);
  auto* ser = new QFormLayout(serial_panel);
  ser->setContentsMargins(0, 0, 0, 0);
  com_port = new QComboBox(serial_panel);
  // The order matters: index 0 is COM1 and index 8 is COM9, and the main window stores the index
  // plus 1 as the port number.
  for (int n = 1; n <= 9; ++n) com_port->addItem(QStringLiteral("COM%1").arg(n));
  baud = new QComboBox(serial_panel);
  baud->addItems({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("115200")});
  ser->addRow(QStringLiteral("232/485"), com_port);
  ser->addRow(QStringLiteral("波特率"), baud);
  layout->addWidget(serial_panel);
  layout->addStretch();
  AddButtons(*this, *layout, ok, cancel);

  // Watching one button is enough, because choosing 232/485 unchecks this one and so emits
  // toggled(false).
  connect(tcp_udp, &QRadioButton::toggled, this, [this](bool on) { SetNetwork(on); });
  // Has to come after both panels are built, since SetNetwork dereferences them.
  SetNetwork(true);
}

bool TFrmClockInfo::IsNetwork() const { return tcp_udp->isChecked(); }

void TFrmClockInfo::SetNetwork(bool network) {
  // An exclusive group refuses to uncheck its checked button, so a change to serial takes effect
  // through the second call, which unchecks this one. The toggled signal then enters SetNetwork
  // again with the same value; nothing changes that time, so the nesting ends there.
  tcp_udp->setChecked(network);
  serial_line->setChecked(!network);
  network_panel->setVisible(network);
  serial_panel->setVisible(!network);
}

std::optional<QString> TFrmClockInfo::Check() const {
  // Tests whether a value is present, not whether it is nonzero, so clock id "0" passes.
  if (!ParseClockIdHex(clock_id->text())) return QStringLiteral("请输入正确的机号");
  if (model->currentIndex() < 0) return QStringLiteral("请选择机型");
  // Just the visible panel is checked; whatever stands in the hidden fields cannot block OK.
  if (!IsNetwork()) {
    if (com_port->currentIndex() < 0) return QStringLiteral("请选择串口");
    if (baud->currentIndex() < 0) return QStringLiteral("请选择波特率");
    return std::nullopt;
  }
  if (ip->text().trimmed().isEmpty()) return QStringLiteral("请输入IP地址");
  if (!ParsePort(port->text())) return QStringLiteral("请输入正确的网络端口");
  return std::nullopt;
}

void TFrmClockInfo::accept() {
  // The qualified call goes to the base class; an unqualified accept() would call this method
  // again without end.
  if (Passes(*ui_, *this, Check())) QDialog::accept();
}

TFrmIPSet::TFrmIPSet(std::shared_ptr<controls::IUiServices> ui, QWidget* parent) : QDialog(parent), ui_(std::move(ui)) {
  setWindowTitle(QStringLiteral("IP设置"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  ip = Edit(this, QStringLiteral("172.16.11.19"));
  mask = Edit(this, QStringLiteral("255.255.0.0"));
  gateway = Edit(this, QStringLiteral("172.16.11.254"));
  mac = Edit(this, {});
  port = Edit(this, QStringLiteral("4000"));
  auto_ip = new QComboBox(this);
  // Index 0 is "no" and index 1 "yes"; callers choose by index.
  auto_ip->addItems({QStringLiteral("否"), QStringLiteral("是")});
  form->addRow(QStringLiteral("IP 地址："), ip);
  form->addRow(QStringLiteral("子网掩码："), mask);
  form->addRow(QStringLiteral("网关地址："), gateway);
  form->addRow(QStringLiteral("MAC地址："), mac);
  form->addRow(QStringLiteral("端口："), port);
  form->addRow(QStringLiteral("自动获取IP："), auto_ip);
  layout->addLayout(form);
  AddButtons(*this, *layout, ok, cancel);
  // The MAC starts out read-only, and stays so unless the caller passes false before showing the
  // dialog.
  SetCustomerEdition(true);
}

// Read-only stops typing only. Check() still tests the MAC, so the caller has to fill in a dashed
// one for OK to pass.
void TFrmIPSet::SetCustomerEdition(bool customer) { mac->setReadOnly(customer); }

// Tests run in the order of the form's rows and stop at the first failure, so one message is shown
// per click.
std::optional<QString> TFrmIPSet::Check() const {
  if (!IsDottedAddress(ip->text())) return QStringLiteral("Ip地址格式错误");
  if (!IsDottedAddress(mask->text())) return QStringLiteral("子网掩码格式错误");
  if (!IsDottedAddress(gateway->text())) return QStringLiteral("网关地址格式错误");
  if (!IsMacText(mac->text())) return QStringLiteral("mac地址格式有误");
  if (!ParsePort(port->text())) return QStringLiteral("网络端口有误");
  return std::nullopt;
}

void TFrmIPSet::accept() {
  if (Passes(*ui_, *this, Check())) QDialog::accept();
}

TFrmMacSet::TFrmMacSet(std::shared_ptr<controls::IUiServices> ui, QWidget* parent) : QDialog(parent), ui_(std::move(ui)) {
  setWindowTitle(QStringLiteral("MAC地址修改"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  old_mac = Edit(this, {});
  // Shown for comparison; Check() looks at the new MAC alone.
  old_mac->setReadOnly(true);
  new_mac = Edit(this, {});
  form->addRow(QStringLiteral("原MAC地址："), old_mac);
  form->addRow(QStringLiteral("新MAC地址："), new_mac);
  layout->addLayout(form);
  AddButtons(*this, *layout, ok, cancel);
}

std::optional<QString> TFrmMacSet::Check() const {
  if (!IsMacText(new_mac->text())) return QStringLiteral("mac地址格式有误");
  return std::nullopt;
}

void TFrmMacSet::accept() {
  if (Passes(*ui_, *this, Check())) QDialog::accept();
}

}  // namespace qv::setuptool
