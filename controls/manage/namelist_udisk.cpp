/*
 * Lets the operator pick a removable medium and has the device server write the download list to
 * it, one file per checked device. The dialog only supplies the drive; the writing works on one
 * set of rows taken after the dialog closes and opens, fills and closes each device's file in
 * turn. Events run during the dialog and between rows, so the code checks after each whether its
 * owner still exists before touching the controls again.
 */
#include "manage/namelist_udisk.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/result_codes.h"
#include "controls/control_helpers.h"
#include "controls/server_wrappers.h"
#include "manage/fnamelistmgr.h"
#include "manage/namelist_device_ops.h"
#include "manage/namelist_line.h"

namespace qv::controls {

// The media list is taken as it was when the dialog opened; a stick plugged in later does not
// appear.
TFUNameList::TFUNameList(QWidget* parent, const QStringList& media) : QDialog(parent) {
  setObjectName(QStringLiteral("FUNameList"));
  setWindowTitle(QStringLiteral("U盘名单下载"));
  auto* label = new QLabel(QStringLiteral("请选择U盘"), this);
  label->setObjectName(QStringLiteral("Label1"));
  udisk_ = new QComboBox(this);
  udisk_->setObjectName(QStringLiteral("cbUdisk"));
  udisk_->addItems(media);
  udisk_->setMinimumWidth(260);
  if (!media.isEmpty()) udisk_->setCurrentIndex(0);
  auto* buttons = new QDialogButtonBox(this);
  start_ = buttons->addButton(QStringLiteral("开始下载"), QDialogButtonBox::AcceptRole);
  start_->setObjectName(QStringLiteral("btnOK"));
  start_->setDefault(true);
  // Without a stick there is nothing to write to.
  start_->setEnabled(!media.isEmpty());
  buttons->addButton(QStringLiteral("取 消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(udisk_);
  layout->addWidget(buttons);
  // Keeps the window at its layout's size, so the combo box's minimum width also sets how narrow
  // it can get.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TFUNameList::Drive() const { return udisk_->currentText(); }

// The server takes the serial as two 32-bit halves, so it is parsed as 64 bits first: "4294967298"
// gives a high half of 1 and a low half of 2. The format text is passed on untrimmed.
UDiskFileParams FileParamsOf(const DeviceParamRow& row) {
  UDiskFileParams params;
  bool ok = false;
  params.serial = row.serial.trimmed().toLongLong(&ok);
  if (!ok) params.serial = 0;
  params.length = row.name_list_len.trimmed().toInt(&ok);
  if (!ok) params.length = 0;
  params.format = row.name_list_fmt;
  return params;
}

// Holding a copy of the shared link keeps the server wrappers usable even if this object goes away
// while events run. After guard turns null, no member may be used.
void NameListDeviceOps::WriteUDisk() {
  const std::shared_ptr<Link> link = link_;
  const QPointer<QObject> guard = link->guard;
  IUiServices& ui = *link->ui;
  ServerWrappers& s = link->server;
  TFUNameList dialog(nullptr, ui.RemovableMedia());
  const bool confirmed = ui.ExecDialog(dialog) == QDialog::Accepted;
  if (!guard) return;
  // Every device gets these same rows, even if the shown list changes while events are processed
  // during the writing.
  const std::vector<NameListEntry> rows = control_.DownloadRowsShown();
  QProgressBar* pb1 = control_.PB1();
  pb1->setRange(0, static_cast<int>(rows.size()));
  pb1->setValue(0);
  if (!confirmed) return;
  const QString drive = dialog.Drive();
  for (QTreeWidgetItem* item : control_.CheckedDevices()) {
    const int32_t dev_id = TFNameListMgr::DeviceIdOf(item);
    const std::vector<DeviceParamRow> params = control_.Db().DeviceParams(dev_id);
    // With no parameter row, or several, the file's format and length are undetermined, so the
    // device is passed over without a memo line.
    if (params.size() != 1) continue;
    const UDiskFileParams file = FileParamsOf(params.front());
    const CallResult created = s.UDisk.UDiskCreateNameListFile(0, dev_id, drive, 1, file.format, file.length,
                                                               file.serial_low(), file.serial_high());
    // A raised call and a nonzero code both mean there is no file to fill, and the next device is
    // tried.
    if (created.raised() || created.code() != 0) continue;
    pb1->setValue(0);
    bool gone = false;
    for (const NameListEntry& row : rows) {
      ui.ProcessEvents();
      if (!guard) {
        gone = true;
        break;
      }
      // The line is built again for each device, so an entry that has none is logged once per
      // device. It still advances the bar, which therefore reaches its end.
      const std::optional<QString> line = NameListLine(row);
      if (line)
        s.UDisk.UDiskWriteNameList(*line);
      else
        Log(SkippedEntryText(row));
      pb1->setValue(pb1->value() + 1);
    }
    // The file is closed however the writing ended.
    s.UDisk.UDiskCloseFile();
    // Leaves only after the file is closed, and before Log, which belongs to the object that may
    // be gone.
    if (gone) return;
    Log(QString::asprintf("机号[%d]设备U盘写文件结束.", dev_id));
  }
}

}  // namespace qv::controls
