// The initialisation sheet tsInitSetup of the setup control: the groups of settings a device
// puts back to their defaults (ActBtnInit), the hidden factory-reset box (ActShowInitDevice) and
// the library's version (ActShowVersion).
//
// ActBtnInit builds its flag word from the boxes: 显示 0x04, 时间段参数设置 0x10, 通信 0x02,
// 射频卡 0x08, 工作参数 0x20, 所有的参数恢复出厂设置 0x80; the record format box 0x01 after the
// record-count check and its question. Before anything is sent with a flag set, the user confirms
// (a stronger question for the factory reset); with no box checked, flag word 0 is sent. The call's
// code only beeps; a raised call beeps as a failure.
#pragma once
#include <QObject>
#include <QString>
#include <functional>

#include "controls/control_frame.h"
#include "controls/forms.h"
#include "controls/page_pattern.h"

class QAction;

namespace qv::controls {

class SetupSheet;
// Builds tsInitSetup into the setup control's sheet (it has no read or write steps).
void AttachInitSheet(SetupSheet& sheet);

class InitSheet final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kVersion = "5.00.410.01";

  // The sheet's table: the check boxes in flag order; no steps.
  static PageSpec Page();

  InitSheet(ControlFrame& control, QWidget* sheet, std::function<int32_t()> dev_id);

  // The flag word of the checked boxes, without the record format's 0x01.
  int32_t CheckedFlags() const;

  QAction* initAction() const { return act_init_; }
  QAction* showInitDeviceAction() const { return act_show_init_device_; }
  QAction* showVersionAction() const { return act_show_version_; }

 private:
  void BtnInit();

  ControlFrame& control_;
  QWidget* sheet_;
  std::function<int32_t()> dev_id_;
  QAction* act_init_ = nullptr;
  QAction* act_show_init_device_ = nullptr;
  QAction* act_show_version_ = nullptr;
};

}  // namespace qv::controls
