// The setup tool's modal dialogs: the device list entry (TFrmClockInfo), a device's network
// settings (TFrmIPSet) and its MAC address (TFrmMacSet). OK runs the dialog's checks in order and
// shows the first failing message in a message box through the UI services, keeping the dialog
// open; the caller reads the fields after an accepted dialog.
#pragma once
#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

#include "uiservices/ui_services.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace qv::setuptool {

class TFrmClockInfo : public QDialog {
 public:
  // `models`: the model names the edition offers, the default first.
  TFrmClockInfo(std::shared_ptr<controls::IUiServices> ui, const QStringList& models, QWidget* parent = nullptr);

  // The first failing check's message; nullopt when every check passes.
  std::optional<QString> Check() const;
  bool IsNetwork() const;
  void SetNetwork(bool network);
  void accept() override;

  QLineEdit* clock_id;
  QComboBox* model;
  QRadioButton* tcp_udp;
  QRadioButton* serial_line;
  QWidget* network_panel;
  QLineEdit* ip;
  QLineEdit* port;
  QWidget* serial_panel;
  QComboBox* com_port;
  QComboBox* baud;
  QPushButton* ok;
  QPushButton* cancel;

 private:
  std::shared_ptr<controls::IUiServices> ui_;
};

class TFrmIPSet : public QDialog {
 public:
  TFrmIPSet(std::shared_ptr<controls::IUiServices> ui, QWidget* parent = nullptr);

  // The edition value the caller sets before showing: in the customer edition the MAC stays
  // read-only.
  void SetCustomerEdition(bool customer);
  std::optional<QString> Check() const;
  void accept() override;

  QLineEdit* ip;
  QLineEdit* mask;
  QLineEdit* gateway;
  QLineEdit* mac;
  QLineEdit* port;
  QComboBox* auto_ip;
  QPushButton* ok;
  QPushButton* cancel;

 private:
  std::shared_ptr<controls::IUiServices> ui_;
};

class TFrmMacSet : public QDialog {
 public:
  TFrmMacSet(std::shared_ptr<controls::IUiServices> ui, QWidget* parent = nullptr);

  std::optional<QString> Check() const;
  void accept() override;

  QLineEdit* old_mac;
  QLineEdit* new_mac;
  QPushButton* ok;
  QPushButton* cancel;

 private:
  std::shared_ptr<controls::IUiServices> ui_;
};

}  // namespace qv::setuptool
