// The name-list manager's USB-stick download: the dialog choosing the stick among the removable
// media the UI services report. The writing itself is NameListDeviceOps::WriteUDisk: for each
// checked device with exactly one DeviceParam row, the device server makes the device's
// name-list file on the stick and writes the download list into it line by line.
#pragma once
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "manage/namelist_db.h"

class QComboBox;
class QPushButton;

namespace qv::controls {

class TFUNameList final : public QDialog {
  Q_OBJECT
 public:
  // `media`: the roots of the removable media, the first chosen.
  TFUNameList(QWidget* parent, const QStringList& media);
  QComboBox* cbUdisk() const { return udisk_; }
  // The root chosen.
  QString Drive() const;

 private:
  QComboBox* udisk_;
  QPushButton* start_;
};

// The file parameters of a device's DeviceParam row: the serial number as a 64-bit number, the
// name-list length (trimmed) as a number, each 0 when it is none, and the name-list format.
struct UDiskFileParams {
  int64_t serial = 0;
  int32_t length = 0;
  QString format;
  int32_t serial_low() const { return static_cast<int32_t>(static_cast<uint64_t>(serial) & 0xFFFFFFFFu); }
  int32_t serial_high() const { return static_cast<int32_t>(static_cast<uint64_t>(serial) >> 32); }
};
UDiskFileParams FileParamsOf(const DeviceParamRow& row);

}  // namespace qv::controls
