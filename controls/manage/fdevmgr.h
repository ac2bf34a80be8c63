// The device-information window: an empty, read-only device grid and three members that do
// nothing. Its declared actions are shown by no widget, so their shortcuts do nothing either.
#pragma once
#include <QActionGroup>
#include <QTableView>

#include "controls/control_frame.h"
#include "controls/forms.h"

namespace qv::controls {

class TFDevMgr final : public ControlFrame {
  Q_OBJECT
 public:
  TFDevMgr(const ControlContext& context, QWidget* parent);

  Q_INVOKABLE qv::controls::MemberStatus AddDevice(int& Result);
  Q_INVOKABLE qv::controls::MemberStatus DelDevice(int& Result);
  Q_INVOKABLE qv::controls::MemberStatus EditDevice(int& Result);

  QTableView* grid() const { return grid_; }
  DatasetModel* table() const { return table_; }
  QActionGroup* actions() const { return actions_; }

 private:
  QTableView* grid_;
  DatasetModel* table_;
  QActionGroup* actions_;
};

// An empty window.
class TFRealReadData final : public ControlFrame {
  Q_OBJECT
 public:
  TFRealReadData(const ControlContext& context, QWidget* parent);
};

}  // namespace qv::controls
