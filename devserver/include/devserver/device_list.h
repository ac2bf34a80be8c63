// The device server's device table: which device each host device id (Dev_id) names, and how
// the server reaches it.
//
// The table is a text file (GBK, CR LF line ends), one device a line, its fields separated by
// '|':
//
//     # Dev_id|name|link|clock id
//     1|Front door|udp 127.0.0.1 5005|1
//     2|Canteen line 1|com 1 9600|1
//     3|Canteen line 2|com 1 9600|2
//     4|Desk reader|usb 1|0
//
// Dev_id: 1 to 2,147,483,647, each once. Name: the text the device lists show, without '|' or a
// line break, at most 46 bytes in GBK (23 Chinese characters: the device record's name field).
// Link, one of:
//     com PORT BAUD         a serial line: the COM port number (its device path comes from the
//                           device API's settings, [Serial] COM<n>) and the line speed (the
//                           devices of one port share it: while the line is open, the speed it
//                           was opened with holds)
//     udp ADDRESS PORT      a network device: dotted IPv4 address and UDP port
//     usb NUMBER            a USB device by its device number
// Clock id: the device's address on its link (0-65,535). Devices with the same link (a multi-drop
// serial line, one address and port, one USB number) share that link: the server opens it once
// and runs their calls one after the other.
// Empty lines and lines starting with '#' are comments; the server keeps at most 256 devices.
//
// A file that starts with the UTF-8 byte-order mark is read as UTF-8 and saved the same way;
// every other file is GBK. A file of more than 1 MiB, or one whose lines are not text in its
// encoding, is refused with its first bad line.
#pragma once
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/export.h"

namespace qv::devserver {

struct DeviceLink {
  enum class Kind { kSerial, kNetwork, kUsb };
  Kind kind = Kind::kSerial;
  int32_t com_port = 0;  // kSerial
  int32_t baud = 9600;   // kSerial
  std::string address;   // kNetwork: dotted IPv4
  int32_t port = 0;      // kNetwork: UDP port; kUsb: the device number
  bool operator==(const DeviceLink&) const = default;

  // The key of the link: devices whose links have the same key share one link (the COM port; the
  // address and port; the USB number).
  std::string Key() const;
  // "com 1 9600", "udp 127.0.0.1 5005", "usb 1"
  std::string Text() const;
  static std::optional<DeviceLink> Parse(std::string_view text);
};

struct DeviceEntry {
  int32_t dev_id = 0;
  QString name;
  DeviceLink link;
  int32_t clock_id = 0;
  bool operator==(const DeviceEntry&) const = default;
};

// Why a table or an entry was refused.
enum class DeviceListError {
  kNone,
  kBadId,          // Dev_id below 1
  kDuplicateId,    // Dev_id in use (Add)
  kUnknownId,      // Dev_id not found (Change, Remove)
  kBadName,        // '|' or a line break in the name
  kBadLink,        // link text unreadable, port or baud out of range, address not dotted IPv4
  kBadClockId,     // outside 0-65,535
  kFull,           // 256 devices already
  kUnreadable,     // the file could not be read
  kUnwritable,     // the file could not be written (the file on disk is unchanged)
  kBadLine,        // a line that is not Dev_id|name|link|clock id
  kNameTooLong,    // a name of more than kNameBytes bytes in GBK
  kNotText,        // a line that is not text in the file's encoding
  kUtf16,          // a file in UTF-16 (it starts with that byte-order mark)
  kFolder,         // the path names a folder
  kNotAFile,       // the path names a device, a pipe or a socket
  kTooLarge,       // a file larger than kMaxFileBytes
  kDiskFull,       // the disk is full (the file on disk is unchanged)
  kLocked,         // another program kept the table locked for a change
};
QV_DEVSERVER_EXPORT const char* DeviceListErrorText(DeviceListError error);

// The table in memory, in file order.
class QV_DEVSERVER_EXPORT DeviceList {
 public:
  static constexpr size_t kCapacity = 256;
  // The device record's name field: 47 bytes with the name's closing NUL.
  static constexpr size_t kNameBytes = 46;
  // 256 devices need a few dozen KiB; the rest is room for comments.
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;
  enum class Encoding { kGbk, kUtf8WithMark };

  const std::vector<DeviceEntry>& Entries() const { return entries_; }
  std::optional<DeviceEntry> Find(int32_t dev_id) const;

  DeviceListError Add(const DeviceEntry& entry);
  // Replaces the entry with the same Dev_id.
  DeviceListError Change(const DeviceEntry& entry);
  DeviceListError Remove(int32_t dev_id);

  // The file's devices in place of these; on a refused file the list is unchanged and `line`
  // (when given) names the first bad line (1-based; 0 when the file could not be read).
  DeviceListError Load(const std::filesystem::path& file, int* line = nullptr);
  // Writes the table in the encoding it was loaded in: a new file put in place of the old one,
  // which stays as it was on any error.
  DeviceListError Save(const std::filesystem::path& file) const;
  // The same over the file's bytes.
  DeviceListError Decode(std::string_view bytes, int* line = nullptr);
  std::string Encode() const;
  Encoding encoding() const { return encoding_; }
  // The same, over the file's lines (UTF-8).
  DeviceListError Parse(const std::vector<std::string>& lines, int* line = nullptr);
  std::vector<std::string> Format() const;

  // A check of one entry on its own (Dev_id, name, link, clock id).
  static DeviceListError Check(const DeviceEntry& entry);

 private:
  std::vector<DeviceEntry> entries_;
  Encoding encoding_ = Encoding::kGbk;
};

}  // namespace qv::devserver
