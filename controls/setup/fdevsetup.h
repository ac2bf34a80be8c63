// The configuration screen of one device: its automation members and the page-change event.
#pragma once
#include "controls/control_frame.h"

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

  int devId() const { return dev_id_; }
  // A different device id forgets the device type read for the one before.
  void setDevId(int id) {
    if (id != dev_id_) device_type_ = 0;
    dev_id_ = id;
  }
  // The device model code read from the device (IDevControl.ReadDeviceModel); 0 = not yet read.
  int deviceType() const { return device_type_; }
  void setDeviceType(int type) { device_type_ = type; }
#define QV_HIDE_FLAG(getter, setter, index) \
  bool getter() const { return hidden_[index]; } \
  void setter(bool v) { hidden_[index] = v; }
  QV_HIDE_FLAG(hideWorkMode, setHideWorkMode, 0)
  QV_HIDE_FLAG(hideWorkParam, setHideWorkParam, 1)
  QV_HIDE_FLAG(hideDisplaySetup, setHideDisplaySetup, 2)
  QV_HIDE_FLAG(hideDisplaySetupEx, setHideDisplaySetupEx, 3)
  QV_HIDE_FLAG(hideRecordFmt, setHideRecordFmt, 4)
  QV_HIDE_FLAG(hideICCardSetup, setHideICCardSetup, 5)
  QV_HIDE_FLAG(hideIntSetup, setHideIntSetup, 6)
  QV_HIDE_FLAG(hideFontSetup, setHideFontSetup, 7)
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

 signals:
  void OnPageChangeError(bool ReadOrWrite, const QString& ErrMsg);

 private:
  int dev_id_ = 0;
  int device_type_ = 0;
  bool hidden_[8] = {};
};

}  // namespace qv::controls
