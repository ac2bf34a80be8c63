// The device server's device table, as the control host shows it: one row per device (its
// Dev_id, name, link and clock id) and a form to add, change and remove devices. Every change is
// saved to the table file at once; a refused change keeps the table and says why.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <optional>

#include "devserver/device_list.h"

namespace qv::host {

class DeviceTableDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DeviceTableDialog(QWidget* parent = nullptr);

 private:
  void Reload(std::optional<int32_t> select = std::nullopt);
  void ShowSelected();
  devserver::DeviceEntry FormEntry() const;
  void Report(devserver::DeviceListError error, const QString& done);
  // Why the table file does not load now, as the status line says it; empty when it loads.
  static QString FileProblem();
  void AddDevice();
  void ChangeDevice();
  void RemoveDevice();

  QLabel* file_;
  QTableWidget* table_;
  QSpinBox* dev_id_;
  QLineEdit* name_;
  QComboBox* link_kind_;
  QStackedWidget* link_fields_;
  QSpinBox* com_port_;
  QComboBox* baud_;
  QLineEdit* address_;
  QSpinBox* udp_port_;
  QSpinBox* usb_number_;
  QSpinBox* clock_id_;
  QLabel* status_;
};

}  // namespace qv::host
