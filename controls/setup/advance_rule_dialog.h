// The consumption policy editor: the list of a consumption terminal's advanced policies
// (TfrmDlgAdvanceRule) and the editor of one policy (TfrmDlgAdvanceOp), and the policy text
// every change travels in.
//
// The list dialog talks to the device server through a meal wrapper of its own (MealControl1,
// connected on first use) with the Dev_id its opener hands over, outside the setup control's
// open/close bracket. Each change is one policy text sent through IMealControl.SetConsumeStrategy;
// the list is read back through IMealControl.ReadConsumeStrategy as lines of the same tags. After
// a successful change the list shows the terminal's state without a reload. Every message is an
// information box captioned "提示".
//
// Amounts are typed in yuan and sent in cents, floored (-0.555 yuan -> -56). The permission
// class must be a whole number 0-255: anything else keeps the editor open with "权限类别不能为空",
// so a pasted "<...>" never adds tags to the policy text.
#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "controls/control_registry.h"
#include "controls/server_wrappers.h"
#include "uiservices/ui_services.h"

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::controls {

class TQVEdit;

// The UI services of a context; the Qt ones when it has none.
std::shared_ptr<IUiServices> UiServicesOf(const ControlContext& context);

// The rule of one policy as it is sent: a value is present only when it goes out as a tag.
struct ConsumeRule {
  QString begin_time;  // four digits hhmm; empty: no tag
  QString end_time;
  std::optional<int32_t> min_limit;      // threshold, cents
  std::optional<int32_t> discount;       // discount rate, percent
  std::optional<int32_t> discount_rate;  // amount adjustment, cents (may be negative)
  std::optional<int32_t> min_amount;     // cents
  std::optional<int32_t> max_amount;     // cents
  std::optional<int32_t> per_day_limit_count;
  bool round_to = false;
};

enum class ConsumeStrategyAction { kAdd, kEdit, kDelete, kDeleteAll };

// The rule tags in their fixed order, no blanks between them.
QString ConsumeRuleTags(const ConsumeRule& rule);
// The policy text of one change: "<Add>" or "<Edit>" with the class and the rule's tags, "<Edit>"
// without rule tags to delete, "<DeleteAll>" for class 0 to delete all (class and rule unused).
QString ConsumeStrategyText(ConsumeStrategyAction action, const QString& custom_code, const ConsumeRule& rule = {});
// The value of one tag in a policy line ("MinLimit " up to the next ">", blanks trimmed); empty
// when the name or the ">" is missing.
QString TagValue(const QString& line, const QString& name);
// The list's columns for one policy line read from the terminal (row number first).
QStringList PolicyRowFromLine(int number, const QString& line);
// The list's columns for a policy the dialog sent: 0 values and absent tags show empty.
QStringList PolicyRowFromRule(int number, const QString& custom_code, const ConsumeRule& rule);

// The editor of one policy ("高级消费策略-新增" or "-修改").
class TfrmDlgAdvanceOp final : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { kAdd, kChange };
  TfrmDlgAdvanceOp(Mode mode, IUiServices& ui, QWidget* parent = nullptr);

  // Change mode: the row's columns (as PolicyRowFromLine gives them) into the edits; an empty
  // value shows 0, times lose their colon.
  void LoadRow(const QStringList& columns);
  QString CustomCode() const;
  // The rule of the edits: adding sends the values that are not 0, changing every edit that is
  // not empty (0 included).
  ConsumeRule Rule() const;
  Mode mode() const { return mode_; }

 private:
  void OnOk();

  Mode mode_;
  IUiServices& ui_;
  TQVEdit* edtCustomer_ = nullptr;
  QLineEdit* edtBegin_ = nullptr;
  QLineEdit* edtEnd_ = nullptr;
  TQVEdit* edtMinLimit_ = nullptr;
  TQVEdit* edtDiscountRate_ = nullptr;
  TQVEdit* edtDiscount_ = nullptr;
  TQVEdit* edtMinAmount_ = nullptr;
  TQVEdit* edtMaxAmount_ = nullptr;
  TQVEdit* edtPerDayLimitCount_ = nullptr;
  QCheckBox* cbRound_ = nullptr;
};

// The list of a terminal's policies ("高级消费策略").
class TfrmDlgAdvanceRule final : public QDialog {
  Q_OBJECT
 public:
  TfrmDlgAdvanceRule(const ControlContext& context, int32_t dev_id, QWidget* parent = nullptr);

  // The dialog's buttons: 刷新, 添加, 修改, 删除, 清空.
  void Reload();
  void Add();
  void Change();
  void Delete();
  void DeleteAll();

  QTreeWidget* list() const { return lvAdvanceRule_; }
  TMealControl& meal() { return MealControl1_; }

 private:
  void Message(const QString& text);
  QTreeWidgetItem* Selected() const;
  void FillRow(QTreeWidgetItem* item, const QStringList& columns);

  std::shared_ptr<IUiServices> ui_;
  int32_t dev_id_;
  TMealControl MealControl1_;
  QTreeWidget* lvAdvanceRule_ = nullptr;
};

// The "高级消费策略" button of the consumption setup page: the list dialog for that Dev_id,
// loaded, shown modally and freed on return.
void ShowAdvanceRuleDialog(const ControlContext& context, int32_t dev_id, QWidget* owner);

}  // namespace qv::controls
