// The entry dialogs of the consumption pages: each returns one row for a list of its page
// (consumption period, enterprise id, AID entry, meal entry). Each has a result flag set by OK and
// cleared by cancel; the opener reads the results only when the flag is set. TFrmConsumType,
// TFrmAID and TFAIDSetUp also clear the flag when created.
#pragma once
#include <QDialog>
#include <QString>
#include <cstdint>

class QComboBox;
class QLineEdit;

namespace qv::controls {

class IUiServices;

// The entry dialogs' common part: the flag and the OK and cancel buttons (btnOK, btnCancel).
class ConsumeEntryDialog : public QDialog {
  Q_OBJECT
 public:
  bool ok() const { return ok_; }
  void SetOk(bool ok) { ok_ = ok; }

 protected:
  ConsumeEntryDialog(const QString& name, const QString& caption, QWidget* parent);
  // Builds the button row under `content`; OK runs `Accepts` first.
  void Finish(QLayout* content);
  // The OK checks: false keeps the dialog open.
  virtual bool Accepts() { return true; }

 private:
  bool ok_ = false;
};

// "时间模式设置": a consumption period with its mode.
class TFrmConsumType final : public ConsumeEntryDialog {
  Q_OBJECT
 public:
  TFrmConsumType(IUiServices& ui, QWidget* parent = nullptr);

  // The results, taken by OK.
  QString begin_time() const { return begin_; }  // hhmm
  QString end_time() const { return end_; }
  int mode() const { return mode_; }  // item index of cbConsumeModel
  QString mode_name() const { return mode_name_; }
  QString fix_price() const { return fix_price_; }  // the exact decimal yuan text; "0" for no number
  int32_t count() const { return count_; }          // 0 for no number

 protected:
  bool Accepts() override;

 private:
  IUiServices& ui_;
  QLineEdit* medtBeginTime_ = nullptr;
  QLineEdit* medtEndTime_ = nullptr;
  QComboBox* cbConsumeModel_ = nullptr;
  QLineEdit* edtFixprice_ = nullptr;
  QLineEdit* edtnumber_ = nullptr;
  QString begin_, end_, mode_name_, fix_price_;
  int mode_ = 0;
  int32_t count_ = 0;
};

// "企业AID设置": an enterprise id.
class TFrmAID final : public ConsumeEntryDialog {
  Q_OBJECT
 public:
  explicit TFrmAID(QWidget* parent = nullptr);
  int32_t id_length() const { return id_length_; }  // 0 for no number
  QString enterprise_id() const { return enterprise_id_; }

 protected:
  bool Accepts() override;

 private:
  QLineEdit* edt1_ = nullptr;
  QLineEdit* edt2_ = nullptr;
  int32_t id_length_ = 0;
  QString enterprise_id_;
};

// "AID数据": one AID entry.
class TFAIDSetUp final : public ConsumeEntryDialog {
  Q_OBJECT
 public:
  explicit TFAIDSetUp(QWidget* parent = nullptr);
  int32_t aid_length() const { return aid_length_; }  // 0 for no number
  QString card_format() const { return card_format_; }
  int32_t format_index() const { return format_index_; }  // 0 for no number
  QString aid_value() const { return aid_value_; }
  QString aid_name() const { return aid_name_; }

 protected:
  bool Accepts() override;

 private:
  QLineEdit* edt1_ = nullptr;
  QLineEdit* edt2_ = nullptr;
  QLineEdit* edt3_ = nullptr;
  QLineEdit* edt4_ = nullptr;
  QLineEdit* edt5_ = nullptr;
  int32_t aid_length_ = 0;
  int32_t format_index_ = 0;
  QString card_format_, aid_value_, aid_name_;
};

// "订餐信息": the times and amount of one meal (the meal itself is shown, not chosen).
class TFrmDinnerInfo final : public ConsumeEntryDialog {
  Q_OBJECT
 public:
  explicit TFrmDinnerInfo(QWidget* parent = nullptr);
  // Before showing: the meal (0..3) and the row's values.
  void Load(int meal, const QString& start, const QString& end, const QString& amount);
  QString start_time() const { return start_; }
  QString end_time() const { return end_; }
  QString amount() const { return amount_; }

 protected:
  bool Accepts() override;

 private:
  QComboBox* cbb1_ = nullptr;
  QLineEdit* edtStartTime_ = nullptr;
  QLineEdit* edtEndTime_ = nullptr;
  QLineEdit* edtMoney_ = nullptr;
  QString start_, end_, amount_;
};

// The meals in list order; "早餐" 0, "中餐" 1, "晚餐" 2, anything else 3.
QStringList MealNames();
int MealIndexFromName(const QString& name);

}  // namespace qv::controls
