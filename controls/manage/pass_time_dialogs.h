// The pass-time dialogs of the card-list manager: TFPassTimeMgr ("名单时段") lists the periods
// with their days, TFEditPassTime ("修改名单时段") edits one of them.
#pragma once
#include <QDialog>
#include <QStringList>
#include <array>
#include <vector>

#include "controls/forms.h"
#include "uiservices/ui_services.h"
#include "manage/pass_time.h"

class QCheckBox;
class QLineEdit;
class QTableView;

namespace qv::controls {

// Edits one row: the two times (normalised to half hours when an edit is left) and the seven
// days. "确定" accepts; any other way out leaves the row as it was.
class TFEditPassTime final : public QDialog {
  Q_OBJECT
 public:
  explicit TFEditPassTime(const PassTimeRow& row, QWidget* parent = nullptr);
  // The row as edited.
  PassTimeRow Row() const;

  QLineEdit* edStartTime() const { return start_; }
  QLineEdit* edEndTime() const { return end_; }
  // The day's check box, Sunday = 0.
  QCheckBox* Day(int day) const { return days_[static_cast<size_t>(day)]; }

 private:
  QLineEdit* start_;
  QLineEdit* end_;
  std::array<QCheckBox*, 7> days_{};
};

// The list of periods, loaded from a pass-time list and kept sorted by week mask (rows of one
// mask stay in the order they came). "增加" adds a row through TFEditPassTime (kept only when
// confirmed), a double click edits the current row, "删除" deletes it after a question.
class TFPassTimeMgr final : public QDialog {
  Q_OBJECT
 public:
  TFPassTimeMgr(const QStringList& pass_time, IUiServices& ui, QWidget* parent = nullptr);

  // The rows in the dialog's order (by week mask).
  const std::vector<PassTimeRow>& Rows() const { return rows_; }
  QTableView* dbgPasstime() const { return grid_; }
  DatasetModel* cdsPassTime() const { return table_; }
  QAction* Action(const char* name) const;

  void AddRow();
  void EditRow(int row);
  void DeleteRow();

 private:
  void Show();  // refills the grid from the rows, sorted

  IUiServices& ui_;
  std::vector<PassTimeRow> rows_;
  DatasetModel* table_;
  QTableView* grid_;
};

}  // namespace qv::controls
