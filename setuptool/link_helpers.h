// The device list entry the setup tool keeps per device, and the helpers every device operation
// is built on: open the entry's link for the length of one operation and close it again, the
// texts of the device API's result codes, and a line appended to a text file.
#pragma once
#include <QString>
#include <cstdint>
#include <filesystem>

#include "device_api.h"

namespace qv::setuptool {

// Communication styles of an entry.
inline constexpr int32_t kStyleSerial = 0;   // RS-232/RS-485 line
inline constexpr int32_t kStyleNetwork = 2;  // TCP/UDP

struct TClockInfo {
  int32_t handle = 0;  // the open link; 0 while none is open
  int32_t clock_id = 0;
  int32_t com_port = 0;  // 1..9
  int32_t baud_rate = 0;
  int32_t model_number = 0;  // chosen in the device dialog
  int32_t model_code = 0;    // reported by the LAN search or set by the device-type function
  int32_t comm_style = kStyleSerial;
  QString ip;
  QString mask;
  QString gateway;
  int32_t net_port = 0;
  QString serial;  // the search serial, 16 characters at most
  QString mac;     // 21 characters at most
};

// Opens the entry's link (a network entry by its IP text and port, a serial one by its COM port
// and baud rate; the handle is stored in the entry), calls the device and reads its clock as the
// connection test. True when the device answered; otherwise a link that opened is closed again
// and the entry's handle is 0.
bool OpenDeviceLink(const DeviceApi& api, TClockInfo& info);
// Releases the device and closes the entry's link when one is open; the handle becomes 0. False
// only when closing failed.
bool CloseDeviceLink(const DeviceApi& api, TClockInfo& info);
// The text of a device API result code: codes 0 to 27 their own, any other "错误代码为:" and the
// code in decimal.
QString ErrorCodeText(int32_t code);
// Appends the line and CR LF to the file (GBK), made when missing. I/O errors are ignored.
void AppendLineToFile(const QString& line, const std::filesystem::path& path);

}  // namespace qv::setuptool
