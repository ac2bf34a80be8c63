/*
 * Lets the user pick groups of device settings and resets them with one device call. The check
 * boxes come from a table that also gives each its flag; the button's action adds the flags up,
 * asks for confirmation and sends the sum. Resetting the record format has its own path, with a
 * record count and a question before its flag is added. Nothing is registered as a read or write
 * step: all work starts from the sheet's three actions.
 */
#include "setup/page_init.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QToolButton>

#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"
#include "setup/fdevsetup.h"
#include "setup/setup_pages.h"

namespace qv::controls {
namespace {

struct InitBox {
  const char* name;
  const char* caption;
  // Each flag is a bit of its own, so adding them equals combining them: display and communication
  // give 0x04 + 0x02 = 0x06. A new entry must not reuse a bit, 0x01 included.
  int32_t flag;
};
// The boxes in the order their flags are added.
constexpr InitBox kBoxes[] = {
    {"CinitDisp", "显示", 0x04},
    {"Cinittimes", "时间段参数设置", 0x10},
    {"Cinitcomm", "通信", 0x02},
    {"Cinitcard", "射频卡", 0x08},
    {"CworkParm", "工作参数", 0x20},
    {"CinitAllparm", "所有的参数恢复出厂设置", 0x80},
};
// Must equal the flag of CinitAllparm in kBoxes, because BtnInit picks its question and icon by
// this bit.
constexpr int32_t kFactoryReset = 0x80;
// Kept out of kBoxes so that CheckedFlags cannot add it before the record check and its question
// have passed.
constexpr int32_t kRecordFormat = 0x01;
const QString kRecordFormatBox = QStringLiteral("CInitRecordFmt");
const QString kFactoryResetBox = QStringLiteral("CinitAllparm");

QToolButton* ActionButton(QAction* action, const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  // The button takes its text and enabled state from the action and triggers it when clicked, so
  // no connection is made here.
  button->setObjectName(name);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setMinimumWidth(110);
  return button;
}

}  // namespace

PageSpec InitSheet::Page() {
  PageSpec page;
  page.sheet = QStringLiteral("tsInitSetup");
  page.caption = QStringLiteral("初始化设定");
  for (const InitBox& box : kBoxes)
    page.widgets.push_back(WidgetSpec(QString::fromLatin1(box.name), WidgetKind::kCheck, QString::fromUtf8(box.caption)));
  page.widgets.push_back(
      WidgetSpec(kRecordFormatBox, WidgetKind::kCheck, QStringLiteral("记录名单存储格式(需要先采集记录)")));
  return page;
}

InitSheet::InitSheet(ControlFrame& control, QWidget* sheet, std::function<int32_t()> dev_id)
    : QObject(sheet), control_(control), sheet_(sheet), dev_id_(std::move(dev_id)) {
  // The actions are made before the layout because the buttons below need them.
  act_init_ = MakeAction(sheet, QStringLiteral("ActBtnInit"), QStringLiteral("初始化"), [this] { BtnInit(); });
  act_show_init_device_ = MakeAction(sheet, QStringLiteral("ActShowInitDevice"), QStringLiteral("显示初始化功能"),
                                     [this] { FindWidget(sheet_, kFactoryResetBox)->setVisible(true); });
  act_show_version_ = MakeAction(sheet, QStringLiteral("ActShowVersion"), QStringLiteral("显示版本号"), [this] {
    control_.ui().MessageBox(&control_, QString::fromLatin1(kVersion), QString(), MsgIcon::kNone);
  });

  auto* grid = new QGridLayout(sheet);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  int row = 0;
  for (const WidgetSpec& spec : Page().widgets) grid->addWidget(MakeWidget(spec, sheet), row++, 0, 1, 2);
  // The factory reset stays out of sight until ActShowInitDevice shows it; its box must have been
  // built by the loop above.
  FindWidget(sheet, kFactoryResetBox)->setVisible(false);
  grid->addWidget(ActionButton(act_init_, QStringLiteral("btnInit"), sheet), 0, 2);
  grid->addWidget(ActionButton(act_show_init_device_, QStringLiteral("btnShowInitDevice"), sheet), 1, 2);
  grid->addWidget(ActionButton(act_show_version_, QStringLiteral("btnShowVersion"), sheet), 2, 2);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(3, 1);
}

int32_t InitSheet::CheckedFlags() const {
  int32_t flags = 0;
  for (const InitBox& box : kBoxes)
    if (WidgetValue(FindWidget(sheet_, QString::fromLatin1(box.name)), WidgetKind::kCheck).toBool()) flags += box.flag;
  return flags;
}

void InitSheet::BtnInit() {
  IUiServices& ui = control_.ui();
  ServerWrappers& server = control_.server();
  // Read once, so the record count and the reset go to the same device number.
  const int32_t dev = dev_id_();
  int32_t flags = CheckedFlags();
  if (WidgetValue(FindWidget(sheet_, kRecordFormatBox), WidgetKind::kCheck).toBool()) {
    int32_t count = 0;
    int32_t uncollected = 0;
    // If the count can't be read, nothing is reset, not even the other checked groups.
    if (StepCode(server.Data.ReadRecordCount(dev, count, uncollected), -1) != 0) {
      ShowMsg(ui, QStringLiteral("连接设备失败"), QStringLiteral("ERR"));
      return;
    }
    if (uncollected > 0) {
      ShowMsg(ui, QStringLiteral("尚有%1条记录未采集！请先采集完所有记录！").arg(uncollected), QStringLiteral("ERR"));
      return;
    }
    if (!ShowMsg(ui,
                 QStringLiteral("初始化记录名单存储格式会清空所有已被采集的记录,导致不能恢复记录。你确定该操作？"),
                 QStringLiteral("YN")))
      return;
    flags += kRecordFormat;
  }
  // The record format was confirmed by its own question; the other groups are confirmed here.
  if ((flags & ~kRecordFormat) != 0) {
    const QString question =
        (flags & kFactoryReset) != 0
            ? QStringLiteral("所有的参数恢复出厂设置将清除设备的全部设置，且不能恢复。你确定该操作？")
            : QStringLiteral("所选的设置将恢复为初始值。你确定该操作？");
    if (!ui.AskYesNo(&control_, question, QStringLiteral("通知"),
                     (flags & kFactoryReset) != 0 ? MsgIcon::kWarning : MsgIcon::kQuestion))
      return;
  }
  BeepResult(ui, StepCode(server.Dev.InitDeviceSetting(dev, flags), -1));
}

void AttachInitSheet(SetupSheet& setup) {
  TFDevSetup& control = setup.control();
  // The sheet owns the new object. The lambda refers to the control, not to the SetupSheet, and
  // fetches the device number anew at each call.
  new InitSheet(control, setup.sheet(), [&control] { return control.devId(); });
}

}  // namespace qv::controls
