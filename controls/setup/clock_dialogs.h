// The small modal dialogs of the setup control's clock pages: a ring time (TFEditRing), a
// backlight period (TFEditLight, opened by actAddLight), a work period (TFEditWorkTime), the
// eight card-reading keys (TFSetDevicePwd, ActSetDevicePwd) and the five door passwords
// (TFSetDoorPwd, ActSetDoorPwd). Every dialog is shown through the UI services' ExecDialog with
// the setup control as owner and freed when its function returns.
//
// The table dialogs edit one plain row the page hands over (the page appends the row to its
// table first and drops it again when the dialog is cancelled); the password actions talk to the
// device themselves.
#pragma once
#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

namespace qv::controls {

class IUiServices;
struct ServerWrappers;

// A row of the ring table: the time, the ring's duration in seconds (0-255) and the weekdays
// (bit 0 Sunday to bit 6 Saturday).
struct RingRow {
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t duration = 0;
  int32_t week = 0;
};
// TFEditRing on `row`: loads the dialog from it and, on OK, stores the dialog's values into it.
// True when the user accepted (the page then posts the row and refreshes its weekday boxes).
bool EditRingRow(IUiServices& ui, QWidget* owner, RingRow& row);

// A row of the backlight table: "HH:mm" times and the brightness.
struct LightRow {
  QString start_time;
  QString end_time;
  int32_t light = 0;
};
inline constexpr int kMaxLightRows = 8;
// actAddLight: with fewer than kMaxLightRows rows held, TFEditLight with both pickers at the UI
// services' Now(); the new row when the user accepted, nullopt when the table is full or the
// dialog was cancelled.
std::optional<LightRow> ActAddLight(IUiServices& ui, QWidget* owner, int rows_held);

// A row of the work-period table: "hh:mm" times.
struct WorkTimeRow {
  QString start_time;
  QString end_time;
};
// TFEditWorkTime on `row`: leaving an edit snaps its time to the half hour; on OK the edits'
// texts go into the row. True when accepted; a cancelled dialog leaves the row as it was.
bool EditWorkTimeRow(IUiServices& ui, QWidget* owner, WorkTimeRow& row);

// ActSetDevicePwd: TFSetDevicePwd sends the keys of its non-empty edits (index 0-7) through
// ICardControl.SetReadCardKey when OK is pressed; a failure keeps the dialog open with
// "设备密码设置失败!". The edits are cleared when the dialog closes; keys are never logged.
void ActSetDevicePwd(IUiServices& ui, QWidget* owner, ServerWrappers& server, int32_t dev_id);

// ActSetDoorPwd: reads the five door passwords, shows TFSetDoorPwd and, accepted, writes all
// five (padded with "F" to six characters), stopping at the first failed write.
void ActSetDoorPwd(IUiServices& ui, QWidget* owner, ServerWrappers& server, int32_t dev_id);

}  // namespace qv::controls
