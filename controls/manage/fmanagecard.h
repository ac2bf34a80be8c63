// The manager-card control: four sheets, one per manager-card group (menu entry, card number,
// password twice), read from and written to the device through the device server.
//
// A group that has been neither read from the device nor edited since the control was created
// or Dev_id last changed is left alone by WriteSetup: it is not asked about and not written, so
// a write never overwrites a device's manager cards with blank forms.
#pragma once
#include "controls/control_frame.h"
#include "controls/forms.h"
#include "controls/page_pattern.h"

namespace qv::controls {

class TFManageCard final : public ControlFrame {
  Q_OBJECT
  Q_PROPERTY(int Dev_id READ devId WRITE setDevId)
 public:
  static constexpr int kGroups = 4;
  // The menu-entry value of "管理卡禁用": such a group needs no password.
  static constexpr int32_t kMenuDisabled = 255;
  // The ways into the device's management menu and their values (shared with the setup
  // control's manager-card dialog).
  static const PickList& MenuEntries();

  TFManageCard(const ControlContext& context, QWidget* parent);

  int devId() const { return dev_id_; }
  // A new value forgets which groups were read or edited.
  void setDevId(int id);

  Q_INVOKABLE qv::controls::MemberStatus ReadSetup(QString& ErrMsg, int& Result);
  Q_INVOKABLE qv::controls::MemberStatus WriteSetup(QString& ErrMsg, int& Result);

  PageControl* pages() const { return pages_; }
  // The page table of group 1..4 (sheet "TabSheet<n>", captioned "第<n>组管理卡").
  static PageSpec GroupPage(int group);
  const SheetMarks& marks() const { return marks_; }

 private:
  CallResult ReadGroup(int group);
  CallResult WriteGroup(int group);
  // The widget named prefix, group number, suffix ("edPwd" 2 "1": edPwd21) and an edit's text.
  QWidget* Widget(int group, const char* prefix, const char* suffix = "") const;
  QString Text(int group, const char* prefix, const char* suffix = "") const;

  int dev_id_ = 0;
  PageControl* pages_ = nullptr;
  std::vector<PageSpec> specs_;
  StepDispatcher steps_;
  SheetMarks marks_;
};

}  // namespace qv::controls
