// The entry dialog of the name-list manager (TFAddNameList, "添加下载名单"): one download-list
// entry on six pages (common data, pass periods, black list, allowance, door data, custom texts).
#pragma once
#include <QDialog>
#include <QString>
#include <array>
#include <optional>

#include "manage/namelist_db.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

namespace qv::controls {

class IUiServices;

// The periods of the memo: every line that is not blank after trimming must read "HHMM-HHMM"
// (eight digits around a "-"); the starts and the ends concatenated. nullopt, with the first
// line that does not, when a line is refused.
struct PassPeriods {
  QString begin;
  QString end;
};
std::optional<PassPeriods> PeriodsOfMemo(const QString& memo, QString* refused_line = nullptr);
// The memo lines of stored periods: the four-character pieces of `begin`, "-", the piece of
// `end` at the same place; as many lines as whole pieces of `begin`.
QString MemoOfPeriods(const QString& begin, const QString& end);

class TFAddNameList final : public QDialog {
  Q_OBJECT
 public:
  // The list types of cbNameType's items.
  static constexpr std::array<int32_t, 5> kTypeOfItem = {kListBlack, kListWhite, kListPass, kListAttendanceDoor,
                                                         kListAllowance};

  TFAddNameList(IUiServices& ui, QWidget* parent = nullptr);

  // The item cbNameType shows for a list type; -1 for a type the combo lacks.
  static int ItemOfType(int32_t type);
  // Fills the dialog from a row: the list type when the combo has it, the texts, the day boxes
  // from Week, the memo from the periods, the numbers, the password; cbRight item 0 for right 1,
  // item 1 for 16, unchanged otherwise.
  void Fill(const NameListEntry& entry);
  // The entry as entered (periods from the memo as the OK button checked them); iRight empty when
  // cbRight shows no item, AllowanceType empty when cbAllowanceType shows none.
  NameListEntry Entry() const;

  QTabWidget* pages() const { return pages_; }
  QComboBox* cbNameType() const { return name_type_; }
  QComboBox* cbAllowanceType() const { return allowance_type_; }
  QComboBox* cbRight() const { return right_; }
  QPlainTextEdit* Memo1() const { return memo_; }
  QCheckBox* Check(int day) const { return days_[static_cast<size_t>(day)]; }
  QLineEdit* Edit(const char* name) const;
  QSpinBox* Number(const char* name) const;

 private:
  void Confirm();  // the OK button: checks the memo, stays open with a message on a bad line

  IUiServices& ui_;
  QTabWidget* pages_ = nullptr;
  QComboBox* name_type_ = nullptr;
  QComboBox* allowance_type_ = nullptr;
  QComboBox* right_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  std::array<QCheckBox*, 7> days_{};
};

}  // namespace qv::controls
