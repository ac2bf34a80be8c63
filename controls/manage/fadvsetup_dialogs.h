// The advanced door setup's row dialogs: TFEditDoorCtrl ("门控参数") edits a door's inputs and
// outputs as five radio groups, TFEditLinkage ("联动参数") a linkage rule's event and its doors
// in a grid of eight door columns. Each gives its values back only when "确定" closed it; any
// other way out, the title bar included, leaves the row as it was.
#pragma once
#include <QDialog>
#include <array>
#include <optional>
#include <vector>

#include "manage/adv_door.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QTableWidget;

namespace qv::controls {

class TFEditDoorCtrl final : public QDialog {
  Q_OBJECT
 public:
  TFEditDoorCtrl(int door_index, const adv_door::DoorChoices& preset, QWidget* parent = nullptr);

  adv_door::DoorChoices Choices() const;
  // The radio group of group g (0 door contact ... 4 assist output).
  QButtonGroup* Group(int g) const { return groups_[static_cast<size_t>(g)]; }
  QLabel* lbDoorIndex() const { return title_; }

 private:
  QLabel* title_;
  std::array<QButtonGroup*, adv_door::kGroups> groups_{};
};

class TFEditLinkage final : public QDialog {
  Q_OBJECT
 public:
  // `event_id` preselects its event when it is one of the table's; `doors` fill the grid.
  TFEditLinkage(int number, int event_id, const std::vector<adv_door::LinkageDoor>& doors, QWidget* parent = nullptr);

  // The chosen event's code, or nothing.
  std::optional<int> EventId() const;
  // The doors up to the first door column whose three cells are blank.
  std::vector<adv_door::LinkageDoor> Doors() const;
  // What is wrong with the doors' cells for the device ("启用" 0 or 1, "输出" 0-7, "逻辑" 0 or
  // 1; a blank cell is 0), empty when nothing is. "确定" shows it and keeps the dialog open.
  QString ValueProblem() const;
  // The text under the grid that shows the problem.
  QLabel* lbProblem() const { return problem_; }

  void accept() override;

  QLabel* lbLinkageIndex() const { return title_; }
  QComboBox* cbEvent() const { return event_; }
  // Row 0 "启用", 1 "输出", 2 "逻辑"; column n - 1 for door n.
  QTableWidget* sgDoors() const { return grid_; }

 private:
  QString Cell(int row, int door) const;

  QLabel* title_;
  QComboBox* event_;
  QTableWidget* grid_;
  QLabel* problem_;
};

}  // namespace qv::controls
