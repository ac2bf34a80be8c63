// The advanced door setup control: the door's input and output configuration ("门控参数") and up
// to 16 linkage rules ("联动参数"), read into two grids, edited in two dialogs, written back.
//
// One polarity for the input level word both ways: a set bit is "常开" (door contact, exit
// button) or "高电平" (assist input). A linkage rule keeps the device slot (0-15) it was read
// from; a rule added takes the lowest free slot. A rule deleted after it was read (or written)
// is cleared on the device by the next WriteSetup: its slot is written with no doors. A rule the
// device refuses is named in WriteSetup's ErrMsg and keeps its code in Result, whatever the
// rules after it gave. Each member opens the device once around its calls; a device that does
// not open ends the member with "连接设备失败" and the open's code.
#pragma once
#include <QString>
#include <set>

#include "controls/control_frame.h"
#include "controls/forms.h"
#include "manage/adv_door.h"

class QGroupBox;
class QPushButton;
class QTableView;

namespace qv::controls {

class TFAdvSetup final : public ControlFrame {
  Q_OBJECT
  Q_PROPERTY(int Dev_id READ devId WRITE setDevId)
  Q_PROPERTY(int ClockModel READ clockModel WRITE setClockModel)
 public:
  TFAdvSetup(const ControlContext& context, QWidget* parent);
  int devId() const { return dev_id_; }
  // A new value forgets the rules to clear: they were another device's.
  void setDevId(int id);
  // Without effect: reads 0, a write is ignored.
  int clockModel() const { return 0; }
  void setClockModel(int) {}
  Q_INVOKABLE qv::controls::MemberStatus AboutBox();
  Q_INVOKABLE qv::controls::MemberStatus ReadSetup(QString& ErrMsg, int& Result);
  Q_INVOKABLE qv::controls::MemberStatus WriteSetup(QString& ErrMsg, int& Result);

  DatasetModel* cdsDoorCtrlParam() const { return doors_; }
  DatasetModel* cdsLinkage() const { return linkage_; }
  QTableView* DBGridEh1() const { return door_grid_; }
  QTableView* DBGridEh2() const { return linkage_grid_; }
  QGroupBox* GroupBox1() const { return door_box_; }
  QGroupBox* GroupBox2() const { return linkage_box_; }

  // The buttons' handlers ("添加", "编辑", "删除" of each group); the edits take the grid's
  // current row.
  void AddDoor();
  void EditDoor(int row);
  void DeleteDoor();
  void AddLinkage();
  void EditLinkage(int row);
  void DeleteLinkage();

 private:
  class DeviceBracket;
  // Both groups disabled and emptied, no rule known on the device: nothing read yet.
  void ForgetRows();
  // Whether an enabled group has a row to send or a rule to clear.
  bool HasRowsToSend() const;
  void SetDoorFlags(int row, const adv_door::DoorFlags& flags);
  adv_door::DoorFlags DoorFlagsOf(int row) const;
  void SetLinkageDoors(int row, int32_t event_id, const std::vector<adv_door::LinkageDoor>& doors);
  std::vector<adv_door::LinkageDoor> LinkageDoorsOf(int row) const;
  int CurrentRow(const QTableView* grid, const DatasetModel* table) const;
  void ReadDoors(int& result);
  void ReadLinkage(int& result);
  void WriteDoors(int& result);
  // Appends a text to `refused` for every rule the device did not take; the result is then the
  // code of the last one.
  void WriteLinkage(int& result, QString& refused);

  int dev_id_ = 0;
  DatasetModel* doors_;
  DatasetModel* linkage_;
  QTableView* door_grid_;
  QTableView* linkage_grid_;
  QGroupBox* door_box_;
  QGroupBox* linkage_box_;
  // Slots the device holds a rule in, as far as the control knows, and slots to clear.
  std::set<int32_t> device_slots_;
  std::set<int32_t> slots_to_clear_;
};

}  // namespace qv::controls
