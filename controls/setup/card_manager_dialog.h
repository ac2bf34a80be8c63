// The manager-card dialog of the consumption pages (Tfrmcardmanager, "管理卡设置"): the four
// manager-card groups of a consumption terminal, each with its way into the management menu,
// its card number and a password.
//
// One instance for the process, made on first use with the opening setup control's context and
// freed when that control is destroyed (its destruction hook). It talks to the device server
// through a meal wrapper of its own (connected on first use) with the Dev_id of each Execute,
// outside the control's open/close bracket.
//
// Card numbers: the server gives a group's card as eight hexadecimal digits; the dialog shows its
// value as eight decimal digits ("0000271F" shows "00010015"; "00000000" shows empty) and writes
// the decimal number back as eight hexadecimal digits (an empty number writes "00000000"), so
// writing what was read leaves the card unchanged.
#pragma once
#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

#include "controls/control_registry.h"
#include "controls/server_wrappers.h"

class QComboBox;
class QLineEdit;

namespace qv::controls {

class IUiServices;
class TFDevSetup;

// The card as shown: eight decimal digits of the hexadecimal text, empty for "00000000"; a text
// that is no hexadecimal number of at most eight digits is shown as it came.
QString ManagerCardShown(const QString& hex);
// The card as written: eight hexadecimal digits of the decimal text, "00000000" for an empty one;
// nullopt for a text that is no decimal number up to FFFFFFFF.
std::optional<QString> ManagerCardWritten(const QString& decimal);

class Tfrmcardmanager final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kGroups = 4;

  // Makes the instance on first use (false with the reason when it cannot be made), loads the
  // four groups (failures add "第%d组管理卡读取失败." to `error`), shows the dialog modally and
  // gives true when it closes with OK (a group set successfully).
  static bool Execute(TFDevSetup& control, int32_t dev_id, QString& error);
  // The instance, nullptr before the first Execute and after its control is destroyed.
  static Tfrmcardmanager* Instance();

  // "设置": the chosen group's card and password to the device.
  void Set();
  // The group chosen in cbcardgroup (1..4; an empty choice is group 1).
  int ChosenGroup() const;

 private:
  Tfrmcardmanager(const ControlContext& context, QWidget* parent);
  // Reads one group; on success keeps its card and menu type. False on failure.
  bool LoadGroup(int group);
  // Shows a kept group in the controls.
  void ShowGroup(int group);
  void GroupChosen();

  struct Group {
    int32_t menu_type = 16;
    QString card;
    QString password;
  };
  Group groups_[kGroups];
  std::shared_ptr<IUiServices> ui_;
  int32_t dev_id_ = 0;
  TMealControl meal_;
  QComboBox* cbcardgroup_ = nullptr;
  QLineEdit* edCardNo_ = nullptr;
  QLineEdit* edPwd1_ = nullptr;
  QLineEdit* edPwd2_ = nullptr;
  QComboBox* cbMenuType_ = nullptr;
};

// The "消费机登陆管理" button of the consumption setup page: Execute for the control's Dev_id; a
// short beep (2500 Hz, 100 ms) when it gives true, else the error text in a message box when there
// is one.
void OpenCardManager(TFDevSetup& control);

}  // namespace qv::controls
