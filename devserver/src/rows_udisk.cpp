// The rows of the U-disk interface (IUDiskControl). How a row is written: server_call.h.
//
// The device API writes one U-disk file at a time for the whole process. The server gives it to
// one connection at a time: a connection's UDiskCreateNameListFile takes it while no other
// connection has a file open (else 12), its writes and its close reach only its own file (a
// connection without an open file gets 12 and touches nothing), and a connection that goes
// away with its file open closes it.
#include <QFile>
#include <mutex>

#include "server_call.h"

namespace qv::devserver {
namespace {

std::mutex udisk_mutex;
const void* udisk_owner = nullptr;  // the connection's file state that holds the device API's file

// Per connection: whether this connection holds the open file.
struct UDiskFile {
  bool open = false;
  UDiskFile() = default;
  UDiskFile(const UDiskFile&) = delete;
  UDiskFile& operator=(const UDiskFile&) = delete;
  ~UDiskFile() {
    std::lock_guard lock(udisk_mutex);
    if (open && udisk_owner == this) {
      ::UDiskCloseFile();
      udisk_owner = nullptr;
    }
  }
};

}  // namespace

QV_ROW(IUDiskControl, UDiskCloseFile, ()) {
  auto& file = Local<UDiskFile>();
  std::lock_guard lock(udisk_mutex);
  if (!file.open || udisk_owner != &file) return BadArgument();
  file.open = false;
  udisk_owner = nullptr;
  return Code(::UDiskCloseFile());
}

// The file of the device `Dev_id` names (its clock id is the file's device number) in the folder
// `drive` names; `kind` is the list value the file's header keeps, `format` the name-list format
// as hex pairs. `reserved` is not used.
QV_ROW(IUDiskControl, UDiskCreateNameListFile,
       (int32_t, int32_t Dev_id, const QString& drive, int32_t kind, const QString& format, int32_t length,
        int32_t serial_low, int32_t serial_high)) {
  int32_t device_number = -1;
  for (const DeviceEntry& e : Devices())
    if (e.dev_id == Dev_id) device_number = e.clock_id;
  if (device_number < 0) return Code(kUnknownDevice);
  if (kind < 0 || kind > 0xFF) return BadArgument();
  QString root = drive;
  if (!root.isEmpty() && !root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
  const QByteArray folder = QFile::encodeName(root);
  const QByteArray format_text = format.toLatin1();

  auto& file = Local<UDiskFile>();
  std::lock_guard lock(udisk_mutex);
  if (udisk_owner != nullptr && udisk_owner != &file) return BadArgument();
  if (file.open) ::UDiskCloseFile();  // a second create replaces this connection's file
  file.open = false;
  udisk_owner = nullptr;
  const int32_t rc = ::UDiskCreateNameListFile(serial_low, serial_high, folder.constData(), device_number, length,
                                               format_text.constData(), static_cast<uint8_t>(kind), folder.constData());
  if (rc == 0) {
    file.open = true;
    udisk_owner = &file;
  }
  return Code(rc);
}

// One name-list line of "[key]=[value]" pairs.
QV_ROW(IUDiskControl, UDiskWriteNameList, (const QString& line)) {
  auto& file = Local<UDiskFile>();
  std::lock_guard lock(udisk_mutex);
  if (!file.open || udisk_owner != &file) return BadArgument();
  TNameListEntry entry{};
  ::LineToNameList(ToGbk(line).c_str(), &entry);
  return Code(::UDiskWriteNameList(entry));
}

}  // namespace qv::devserver
