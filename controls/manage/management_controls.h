// The advanced door setup control: its automation members on the shared frame.
#pragma once
#include "controls/control_frame.h"

namespace qv::controls {

class TFAdvSetup final : public ControlFrame {
  Q_OBJECT
  Q_PROPERTY(int Dev_id READ devId WRITE setDevId)
  Q_PROPERTY(int ClockModel READ clockModel WRITE setClockModel)
 public:
  TFAdvSetup(const ControlContext& context, QWidget* parent);
  int devId() const { return dev_id_; }
  void setDevId(int id) { dev_id_ = id; }
  // Without effect: reads 0, a write is ignored.
  int clockModel() const { return 0; }
  void setClockModel(int) {}
  Q_INVOKABLE qv::controls::MemberStatus AboutBox();
  Q_INVOKABLE qv::controls::MemberStatus ReadSetup(QString& ErrMsg, int& Result);
  Q_INVOKABLE qv::controls::MemberStatus WriteSetup(QString& ErrMsg, int& Result);

 private:
  int dev_id_ = 0;
};

}  // namespace qv::controls
