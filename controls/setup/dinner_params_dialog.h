// The meal reservation dialog (TfrmDlgDinnerParams, "订餐验餐管理"): the four meals' times and
// amounts, the reservation mode with its valid weekdays and meals, and the meal verification.
// It talks to the device server through a meal wrapper of its own (connected on first use) with
// the Dev_id its opener hands over, outside the setup control's open/close bracket; it is made
// per use and freed on return.
//
// The meal list travels as text. Read: a comma text whose items are the rows, each itself a comma
// text "number,start,end,cents". Written: four rows in list order, each "0,start,end,cents"
// followed by the six characters #13#10 (not a line break). Amounts are typed in yuan and written
// in cents with the digits below a cent cut off (12.315 yuan -> 1231).
#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "controls/comma_text.h"
#include "controls/control_registry.h"
#include "controls/server_wrappers.h"

class QCheckBox;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::controls {

class IUiServices;

// One meal row of the list: times hhmm and the amount in yuan, as shown.
struct MealRow {
  QString start;
  QString end;
  QString amount;
};
// The written meal list of four rows (missing ones empty).
QString MealListText(const std::vector<MealRow>& rows);

class TfrmDlgDinnerParams final : public QDialog {
  Q_OBJECT
 public:
  TfrmDlgDinnerParams(const ControlContext& context, int32_t dev_id, QWidget* parent = nullptr);

  // "重新获取" (and on show): the meal list, the reservation mode and the verification mode.
  void Reload();
  // "下发到设备".
  void Send();
  // A double click on a meal row: its entry dialog.
  void EditMeal(int row);

  QTreeWidget* list() const { return lvDinnerParam_; }
  std::vector<MealRow> Rows() const;

 private:
  void LoadMeals();
  void LoadReserveMode();
  void LoadVerifyMode();
  int32_t Word(QCheckBox* const* boxes, int count) const;
  void SetWord(QCheckBox* const* boxes, int count, int32_t word);

  std::shared_ptr<IUiServices> ui_;
  int32_t dev_id_;
  TMealControl meal_;
  QTreeWidget* lvDinnerParam_ = nullptr;
  QRadioButton* rbReserve_[5] = {};
  QCheckBox* cbReserve_[7] = {};
  QCheckBox* cbReserveDinner_[4] = {};
  QCheckBox* cbVerify_ = nullptr;
  QCheckBox* cbDinner_[4] = {};
};

// The meal reservation button of the consumption setup page: the dialog for that Dev_id, loaded,
// shown modally and freed on return.
void ShowDinnerParamsDialog(const ControlContext& context, int32_t dev_id, QWidget* owner);

}  // namespace qv::controls
