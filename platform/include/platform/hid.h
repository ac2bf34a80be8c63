// HID devices on Linux: the hidraw nodes that sysfs lists, and 64-byte reports read from and
// written to an open node. The sysfs folder, the device folder and the device I/O (opening a node
// and the hidraw ioctls) are replaceable, so simulated devices run through the same code: report
// reads and writes are plain read(2) and write(2) on the node's descriptor, which works the same
// on a hidraw node and on a socket that keeps message boundaries (AF_UNIX SOCK_SEQPACKET).
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/fd.h"
#include "platform/stop_signal.h"

namespace qv::platform {

struct HidRawInfo {
  uint32_t bus_type = 0;  // BUS_USB (3), BUS_BLUETOOTH (5), ...
  uint16_t vendor = 0;
  uint16_t product = 0;
};

// Opening a node and asking it for its identity. The system's version opens /dev/hidrawN
// (character devices only) and uses the HIDIOCGRAWINFO and HIDIOCGRAWNAME ioctls.
class HidIo {
 public:
  virtual ~HidIo() = default;
  // A descriptor open for reading and writing, non-blocking; -1 when the node cannot be opened.
  // The caller owns it (and moves it through AdoptFd).
  virtual int OpenNode(const std::string& node) = 0;
  virtual bool RawInfo(int fd, HidRawInfo& out) = 0;
  // The device's name as the kernel builds it from the USB strings (UTF-8).
  virtual bool RawName(int fd, std::string& out) = 0;
};

struct HidEnvironment {
  std::filesystem::path sysfs_root = "/sys/class/hidraw";  // one folder hidrawN per device
  std::filesystem::path dev_dir = "/dev";                  // where the hidrawN nodes live
  HidIo* io = nullptr;                                     // nullptr: the system's
};

// Tests and simulators point the HID layer at their own folders and I/O; the object behind `io`
// must outlive its use. ResetHidEnvironment goes back to the system's.
void SetHidEnvironment(const HidEnvironment& env);
void ResetHidEnvironment();
HidEnvironment CurrentHidEnvironment();

// What the first application collection of a report descriptor says the device is.
enum class HidKind { kOther, kMouse, kKeyboard };
HidKind ClassifyReportDescriptor(std::span<const uint8_t> descriptor);

struct HidDeviceEntry {
  int number = -1;    // N of hidrawN
  std::string node;   // device node, dev_dir / DEVNAME
  HidRawInfo ids;     // bus, vendor and product from the HID device's uevent (HID_ID)
  std::string name;   // HID_NAME from the uevent
  HidKind kind = HidKind::kOther;
};

// The hidraw devices sysfs lists, by number. Empty when the sysfs folder cannot be read.
std::vector<HidDeviceEntry> ListHidDevices();

// One open hidraw node. Its descriptor (16 or above, close-on-exec) is the device handle.
class HidDevice {
 public:
  enum class IoStatus {
    kDone,       // a whole report went out / came in
    kTimedOut,   // nothing within the time
    kCancelled,  // CancelRead woke the read
    kFailed,     // the I/O failed (errno kept in last_error)
    kGone,       // the device went away (end of file, hang-up)
  };

  // Opens `node` when ListHidDevices lists it; nullptr when it is not a listed HID node or
  // cannot be opened.
  static std::shared_ptr<HidDevice> Open(const std::string& node);

  HidDevice(const HidDevice&) = delete;
  HidDevice& operator=(const HidDevice&) = delete;
  ~HidDevice() = default;

  int handle() const { return fd_.get(); }
  const std::string& node() const { return node_; }

  bool Info(HidRawInfo& out) const;
  // The product string in the ANSI code page (GBK); nullopt when the device will not say.
  std::optional<std::string> ProductString() const;

  // Writes one report; kDone only when all of it was written within `timeout`.
  IoStatus WriteReport(std::span<const uint8_t> report, std::chrono::milliseconds timeout);
  // Reads one report into `buffer` (its byte count into `count`), waiting up to `timeout`
  // (nullopt: until a report comes or CancelRead is called).
  IoStatus ReadReport(std::span<uint8_t> buffer, size_t& count,
                      std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  // Makes the read in progress, or the next one, return kCancelled. Safe from any thread.
  void CancelRead();

  int last_error() const { return last_error_.load(std::memory_order_relaxed); }

 private:
  HidDevice(UniqueFd fd, std::string node) : fd_(std::move(fd)), node_(std::move(node)) {}

  UniqueFd fd_;
  StopSignal cancel_;  // raised by CancelRead
  std::string node_;
  std::atomic<int> last_error_{0};  // errno of the last failed read or write
};

}  // namespace qv::platform
