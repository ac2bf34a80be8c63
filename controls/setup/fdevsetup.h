// The configuration screen of one device: the page control PC1 of 21 sheets, the members that
// read and write them (whole pages by sheet name, or by the fixed page numbers of
// ReadPageSetup/WritePageSetup), the page set of the device class (CheckModel) and the
// page-change event. The sheets' own widgets and steps come from their files (setup_pages.h).
//
// Kept as hosts know them:
// - HideWorkMode .. HideFontSetup are the tab visibility of the pages at positions 0, 1, 3, 4,
//   5, 6, 7 and 8 of PC1, whatever their names say, and True SHOWS the page.
// - SetPageVisible takes nine flags and uses none of them: it only sets Result to 0.
// - WriteSetup appends to the ErrMsg the host passed in (a failed open replaces it).
// - ReadCurPageSetup / WriteCurPageSetup act on the sheet shown: they open the device, run that
//   sheet's reader or writer and close the device.
// - A page write leaves the page's read mark as it was: what the page shows was read and may be
//   written again, by a second WriteSetup after another edit too.
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "controls/control_frame.h"
#include "controls/forms.h"
#include "setup/setup_pages.h"

class QGroupBox;

namespace qv::controls {

class TFDevSetup final : public ControlFrame {
  Q_OBJECT
  Q_PROPERTY(int Dev_id READ devId WRITE setDevId)
  Q_PROPERTY(bool HideWorkMode READ hideWorkMode WRITE setHideWorkMode)
  Q_PROPERTY(bool HideWorkParam READ hideWorkParam WRITE setHideWorkParam)
  Q_PROPERTY(bool HideDisplaySetup READ hideDisplaySetup WRITE setHideDisplaySetup)
  Q_PROPERTY(bool HideDisplaySetupEx READ hideDisplaySetupEx WRITE setHideDisplaySetupEx)
  Q_PROPERTY(bool HideRecordFmt READ hideRecordFmt WRITE setHideRecordFmt)
  Q_PROPERTY(bool HideICCardSetup READ hideICCardSetup WRITE setHideICCardSetup)
  Q_PROPERTY(bool HideIntSetup READ hideIntSetup WRITE setHideIntSetup)
  Q_PROPERTY(bool HideFontSetup READ hideFontSetup WRITE setHideFontSetup)

 public:
  TFDevSetup(const ControlContext& context, QWidget* parent);
  ~TFDevSetup() override;

  int devId() const { return dev_id_; }
  // A different device id forgets the device type and which steps were read.
  void setDevId(int id);
  // The device model code read from the device (IDevControl.ReadDeviceModel); 0 = not yet read.
  int deviceType() const { return device_type_; }
  void setDeviceType(int type) { device_type_ = type; }
  // The firmware version of the last successful OpenDevice; 0.0 until then.
  double deviceVersion() const { return device_version_; }
  // Whether the last successful OpenDevice found a device of the old protocol (protocol kind 1 to
  // 3); false until then and after Dev_id changes.
  bool oldProtocolDevice() const { return old_protocol_; }

#define QV_HIDE_FLAG(getter, setter, position) \
  bool getter() const { return TabVisible(position); } \
  void setter(bool v) { SetTabVisible(position, v); }
  QV_HIDE_FLAG(hideWorkMode, setHideWorkMode, 0)
  QV_HIDE_FLAG(hideWorkParam, setHideWorkParam, 1)
  QV_HIDE_FLAG(hideDisplaySetup, setHideDisplaySetup, 3)
  QV_HIDE_FLAG(hideDisplaySetupEx, setHideDisplaySetupEx, 4)
  QV_HIDE_FLAG(hideRecordFmt, setHideRecordFmt, 5)
  QV_HIDE_FLAG(hideICCardSetup, setHideICCardSetup, 6)
  QV_HIDE_FLAG(hideIntSetup, setHideIntSetup, 7)
  QV_HIDE_FLAG(hideFontSetup, setHideFontSetup, 8)
#undef QV_HIDE_FLAG

  Q_INVOKABLE qv::controls::MemberStatus ReadSetup(QString& ErrMsg, int& Result);
  Q_INVOKABLE qv::controls::MemberStatus WriteSetup(QString& ErrMsg, int& Result);
  Q_INVOKABLE qv::controls::MemberStatus ExportSetup(const QString& FileName, int& Result);
  Q_INVOKABLE qv::controls::MemberStatus ReadPageSetup(int PageIndex, QString& ErrMsg, int& Result);
  Q_INVOKABLE qv::controls::MemberStatus WritePageSetup(int PageIndex, QString& ErrMsg, int& Result);
  Q_INVOKABLE qv::controls::MemberStatus ReadCurPageSetup(QString& ErrMsg, int& Result);
  Q_INVOKABLE qv::controls::MemberStatus WriteCurPageSetup(QString& ErrMsg, int& Result);
  Q_INVOKABLE qv::controls::MemberStatus SetPageVisible(bool WorkMode, bool WorkParam, bool DispaySetup,
                                                        bool DispaySetupEx, bool RecordFmt, bool ICCardSetup,
                                                        bool InitSetup, bool FontSetup, bool InterfaceSetup,
                                                        int& Result);
  Q_INVOKABLE qv::controls::MemberStatus CloseIQuorvanex();
  Q_INVOKABLE qv::controls::MemberStatus CheckModel(int& Result);

  // The page control and its sheets.
  PageControl* pages() const { return pc1_; }
  // The sector-directory group (grp1) and the WiFi group (grp2): empty boxes until their
  // sheets' files fill and place them.
  QGroupBox* sectorGroup() const { return grp1_; }
  QGroupBox* wifiGroup() const { return grp2_; }
  // Whether CheckModel left the group shown (its own flag, whatever its page's state).
  bool sectorGroupShown() const { return grp1_shown_; }
  bool wifiGroupShown() const { return grp2_shown_; }

  // The step code registered by the sheets' files, the cache of last-read values and the read
  // marks (1: read, so the page may be written).
  SetupSteps& steps() { return steps_; }
  SettingCache& cache() { return cache_; }
  int PageReadMark(const QString& sheet) const;
  // Whether the last run of a read step succeeded since creation or the last change of Dev_id.
  bool StepReadOk(const QString& step) const;

  // Runs the sheet's read steps, closes the device and sets the sheet's read mark to 1; the code
  // of the last failing step, else 0.
  int32_t ReadPageByName(const QString& sheet, QString& text);
  // Runs the sheet's write steps (no open, no close); the read mark is left as it was.
  int32_t WritePageByName(const QString& sheet, QString& text);

  // Called by a step that fails without sending because the device cannot hold a value: `why`
  // follows the row's failure text, also on a row whose codes are not reported.
  void ExplainStepFailure(const QString& why) { step_explanation_ += why; }
  // The result of a write that was left out because its read never ran.
  static constexpr int32_t kNotRead = -1;

  // Brings a sheet forward without the page-change read (as the control's own code does).
  void SelectSheet(int position);

  void AddDestroyHook(std::function<void()> hook) { destroy_hooks_.push_back(std::move(hook)); }
  void AddCheckModelHook(std::function<void(int32_t)> hook) { check_model_hooks_.push_back(std::move(hook)); }

 signals:
  void OnPageChangeError(bool ReadOrWrite, const QString& ErrMsg);

 private:
  bool TabVisible(int position) const;
  void SetTabVisible(int position, bool visible);
  // Runs a table's rows into `outcome`: gates, writes whose reads did not succeed left out.
  void RunTable(const SetupTable& table, StepKind kind, Outcome& outcome);
  // 0 when the reads a write row needs succeeded; else the failed read's code, or kNotRead.
  int32_t UnreadCode(const SetupRow& row) const;
  void RunPageMember(const SetupTable& table, StepKind kind, bool open, bool close_always, QString& ErrMsg,
                     int& Result);
  // IDevControl.OpenDevice: its code (a raised call is the member's error); the version on
  // success.
  int32_t OpenDevice();
  void CloseDevice();
  void PageChanged(int index);

  int dev_id_ = 0;
  int device_type_ = 0;
  double device_version_ = 0.0;
  bool old_protocol_ = false;
  PageControl* pc1_ = nullptr;
  QGroupBox* grp1_ = nullptr;
  QGroupBox* grp2_ = nullptr;
  bool grp1_shown_ = true;
  bool grp2_shown_ = true;
  bool selecting_ = false;  // the control changes the page itself: no page-change read
  SetupSteps steps_;
  SettingCache cache_;
  std::map<QString, int> marks_;
  std::map<QString, int32_t> read_codes_;  // the last code of each read step
  QString step_explanation_;
  std::vector<std::function<void()>> destroy_hooks_;
  std::vector<std::function<void(int32_t)>> check_model_hooks_;
};

}  // namespace qv::controls
