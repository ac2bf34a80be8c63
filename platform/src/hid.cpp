/*
 * Lists hidraw devices from a sysfs tree, classifies them by their report descriptor, and
 * exchanges reports with an opened one under a time limit. The directories and the I/O object come
 * from one mutex-guarded environment that callers can replace; operations work on a copy of it.
 * Opening a node first makes a fresh listing and refuses a node that is not in it. Reads wait on
 * the device and a cancel event together, while writes try at once and wait when the descriptor
 * would block. Read and write errors leave an errno value in last_error_.
 */
#include "platform/hid.h"

#include "platform/codepage.h"
#include "platform/io_wait.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace qv::platform {
namespace {

class SystemHidIo final : public HidIo {
 public:
  int OpenNode(const std::string& node) override {
    // O_NONBLOCK makes reads and writes return EAGAIN instead of sleeping in the kernel, so the
    // waiting happens in poll, where the deadline and the cancel event apply. O_NOCTTY keeps a
    // terminal named by mistake from becoming the controlling terminal.
    int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    // Only character devices: a caller-named file or socket is not a HID node.
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
      ::close(fd);
      // Set after close(), which may change errno itself.
      errno = ENODEV;
      return -1;
    }
    return fd;
  }
  bool RawInfo(int fd, HidRawInfo& out) override {
    hidraw_devinfo info{};
    if (::ioctl(fd, HIDIOCGRAWINFO, &info) < 0) return false;
    out.bus_type = info.bustype;
    // The kernel structure holds these ids as signed 16-bit values; the cast keeps ids from 0x8000
    // up from being sign-extended when they are widened.
    out.vendor = static_cast<uint16_t>(info.vendor);
    out.product = static_cast<uint16_t>(info.product);
    return true;
  }
  bool RawName(int fd, std::string& out) override {
    char buf[256] = {};
    // Asks for one byte less than the buffer holds, so the zeroed last byte still ends a name that
    // the kernel had to cut.
    if (::ioctl(fd, HIDIOCGRAWNAME(sizeof buf - 1), buf) < 0) return false;
    out.assign(buf, ::strnlen(buf, sizeof buf));
    return true;
  }
};

struct EnvironmentState {
  std::mutex mu;
  HidEnvironment env;
};

// The function-local static is built on first use, under the language's own locking, so callers in
// other static initialisers do not depend on link order.
EnvironmentState& Env() {
  static EnvironmentState s;
  return s;
}

// A null io selects the shared system implementation. Callers use the reference within the same
// full expression, while the temporary environment copy still exists.
HidIo& IoOf(const HidEnvironment& env) {
  static SystemHidIo system_io;
  return env.io != nullptr ? *env.io : system_io;
}

// Returns at most limit bytes, and an empty string when the file cannot be opened. It does not ask
// for the file size, because sysfs attributes report a nominal one; a short read still leaves the
// true count in gcount().
std::string ReadSmallFile(const std::filesystem::path& p, size_t limit) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::string out(limit, '\0');
  in.read(out.data(), static_cast<std::streamsize>(limit));
  out.resize(static_cast<size_t>(in.gcount()));
  return out;
}

// Value of KEY=value in a uevent file, empty when absent.
std::string UeventValue(const std::string& text, std::string_view key) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    // The line must be longer than the key so that line[key.size()] exists. The '=' test keeps
    // HID_ID from matching a line such as HID_IDX=1.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=')
      return std::string(line.substr(key.size() + 1));
    at = end + 1;
  }
  return {};
}

// HID_ID is "BBBB:VVVVVVVV:PPPPPPPP" in hex.
HidRawInfo ParseHidId(const std::string& text) {
  HidRawInfo ids;
  uint32_t parts[3] = {};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  // "0003:00001234:0000ABCD" gives bus 3, vendor 0x1234 and product 0xABCD. Empty text skips the
  // loop and yields zeros; a bad digit or a missing colon yields a default HidRawInfo instead of
  // half-filled ids.
  for (int i = 0; i < 3 && p < end; ++i) {
    auto r = std::from_chars(p, end, parts[i], 16);
    if (r.ec != std::errc{}) return {};
    p = r.ptr;
    if (i < 2) {
      if (p >= end || *p != ':') return {};
      ++p;
    }
  }
  ids.bus_type = parts[0];
  ids.vendor = static_cast<uint16_t>(parts[1]);
  ids.product = static_cast<uint16_t>(parts[2]);
  return ids;
}

// "hidraw12" gives 12. The bare prefix, "hidraw3x", "hidraw-1" and a number too large for int give
// -1, which ListHidDevices takes as not a device.
int HidrawNumber(const std::string& name) {
  constexpr std::string_view kPrefix = "hidraw";
  if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
  int n = -1;
  auto r = std::from_chars(name.data() + kPrefix.size(), name.data() + name.size(), n);
  if (r.ec != std::errc{} || r.ptr != name.data() + name.size() || n < 0) return -1;
  return n;
}

}  // namespace

void SetHidEnvironment(const HidEnvironment& env) {
  auto& s = Env();
  std::lock_guard lock(s.mu);
  s.env = env;
}

void ResetHidEnvironment() { SetHidEnvironment(HidEnvironment{}); }

// Returns a copy, so a caller keeps one consistent set of values without holding the lock while it
// does file or device I/O.
HidEnvironment CurrentHidEnvironment() {
  auto& s = Env();
  std::lock_guard lock(s.mu);
  return s.env;
}

// Walks the descriptor item by item, remembering the latest Usage Page and Usage until an
// application collection opens. For the bytes 05 01 09 02 A1 01 the page becomes 1, the usage 2,
// and the collection then gives 0x00010002, a mouse.
HidKind ClassifyReportDescriptor(std::span<const uint8_t> d) {
  // Bytes past the end read as zero, so a long item cut off after its prefix still advances i by 3
  // and ends the loop.
  auto at = [&](size_t i) -> uint32_t { return i < d.size() ? d[i] : 0; };
  uint32_t page = 0;
  uint32_t usage = 0;
  bool usage_has_page = false;
  size_t i = 0;
  while (i < d.size()) {
    const uint8_t prefix = d[i];
    if (prefix == 0xFE) {  // long item: size byte, tag byte, data
      i += 3 + at(i + 1);
      continue;
    }
    // The two low bits code the data size as 0, 1, 2 or 4 bytes; the value 3 stands for 4.
    size_t n = prefix & 3;
    if (n == 3) n = 4;
    // An item whose data would run past the end stops the walk, and the result is kOther.
    if (i + 1 + n > d.size()) break;
    uint32_t v = 0;
    for (size_t k = 0; k < n; ++k) v |= at(i + 1 + k) << (8 * k);
    const int type = (prefix >> 2) & 3;
    const int tag = prefix >> 4;
    if (type == 1 && tag == 0) {
      page = v;  // Usage Page
    } else if (type == 2 && tag == 0) {
      usage = v;  // Usage; a 4-byte usage carries its own page
      usage_has_page = n == 4;
    } else if (type == 0) {
      if (tag == 0xA && v == 1) {  // the first application collection decides
        // A short usage is joined with the page in force when the collection opens: page 1 and
        // usage 6 give 0x00010006, a keyboard.
        const uint32_t full = usage_has_page ? usage : (page << 16 | (usage & 0xFFFF));
        if (full == 0x00010002) return HidKind::kMouse;
        if (full == 0x00010006) return HidKind::kKeyboard;
        return HidKind::kOther;
      }
      // The page is global state in a report descriptor and survives a main item; the usage does
      // not, so a later collection cannot inherit an old one.
      usage = 0;  // main items end the local state
      usage_has_page = false;
    }
    i += 1 + n;
  }
  return HidKind::kOther;
}

std::vector<HidDeviceEntry> ListHidDevices() {
  const HidEnvironment env = CurrentHidEnvironment();
  std::vector<HidDeviceEntry> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(env.sysfs_root, ec);
  if (ec) return out;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    const int number = HidrawNumber(name);
    if (number < 0) continue;
    const auto dir = env.sysfs_root / name;
    HidDeviceEntry e;
    e.number = number;
    std::string devname = UeventValue(ReadSmallFile(dir / "uevent", 4096), "DEVNAME");
    // The value must be a single file name below dev_dir. One that is missing or would lead
    // elsewhere is replaced by the sysfs entry's own name.
    if (devname.empty() || devname.find('/') != std::string::npos || devname == "." || devname == "..")
      devname = name;
    e.node = (env.dev_dir / devname).string();
    const std::string dev_uevent = ReadSmallFile(dir / "device" / "uevent", 4096);
    // A missing attribute file reads as empty text, so the device stays in the list with zero ids,
    // an empty name or kind kOther.
    e.ids = ParseHidId(UeventValue(dev_uevent, "HID_ID"));
    e.name = UeventValue(dev_uevent, "HID_NAME");
    const std::string descriptor = ReadSmallFile(dir / "device" / "report_descriptor", 4096);
    e.kind = ClassifyReportDescriptor(
        {reinterpret_cast<const uint8_t*>(descriptor.data()), descriptor.size()});
    out.push_back(std::move(e));
  }
  // Directory order is unspecified. Sorting by number puts hidraw2 before hidraw10, which sorting
  // by name would not.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  return out;
}

std::shared_ptr<HidDevice> HidDevice::Open(const std::string& node) {
  const auto listed = ListHidDevices();
  const bool known = std::any_of(listed.begin(), listed.end(), [&](const HidDeviceEntry& e) {
    // Both paths are normalised as text, so "/dev/./hidraw0" matches "/dev/hidraw0". Symbolic
    // links are not resolved.
    return std::filesystem::path(e.node).lexically_normal() == std::filesystem::path(node).lexically_normal();
  });
  if (!known) {
    errno = ENODEV;
    return nullptr;
  }
  UniqueFd fd(AdoptFd(IoOf(CurrentHidEnvironment()).OpenNode(node)));
  if (!fd.valid()) return nullptr;
  std::shared_ptr<HidDevice> device(new HidDevice(std::move(fd), node));
  // Without a working cancel event a blocked ReadReport could not be woken, so such a device is
  // dropped, and its descriptor with it.
  return device->cancel_.valid() ? device : nullptr;
}

bool HidDevice::Info(HidRawInfo& out) const { return IoOf(CurrentHidEnvironment()).RawInfo(fd_.get(), out); }

std::optional<std::string> HidDevice::ProductString() const {
  std::string raw;
  if (!IoOf(CurrentHidEnvironment()).RawName(fd_.get(), raw)) return std::nullopt;
  return Utf8ToGbk(raw);  // the kernel's UTF-8 in the host programs' ANSI code page
}

// Tries at least once even with a zero timeout, since the deadline is looked at after the
// descriptor has reported that it would block.
HidDevice::IoStatus HidDevice::WriteReport(std::span<const uint8_t> report, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // send() first so a simulated device's closed socket reports EPIPE instead of raising SIGPIPE.
    ssize_t n = ::send(fd_.get(), report.data(), report.size(), MSG_NOSIGNAL);
    // A real hidraw node is not a socket, so send() fails with ENOTSOCK and the report goes out
    // through write().
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd_.get(), report.data(), report.size());
    if (n == static_cast<ssize_t>(report.size())) return IoStatus::kDone;
    if (n >= 0) {  // a report goes whole or not at all; a short write is a failure
      last_error_.store(EIO, std::memory_order_relaxed);
      return IoStatus::kFailed;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      last_error_.store(errno, std::memory_order_relaxed);
      return (errno == ENODEV || errno == EPIPE) ? IoStatus::kGone : IoStatus::kFailed;
    }
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return IoStatus::kTimedOut;
    // A timeout here is not handled separately: the loop makes one more attempt, and if that would
    // block too, no time is left and kTimedOut is returned.
    if (WaitWritable(fd_.get(), left) == WaitResult::kError) {
      last_error_.store(EBADF, std::memory_order_relaxed);
      return IoStatus::kFailed;
    }
  }
}

// Without a timeout the wait is endless; a zero timeout checks once. The count stays 0 unless the
// result is kDone.
HidDevice::IoStatus HidDevice::ReadReport(std::span<uint8_t> buffer, size_t& count,
                                          std::optional<std::chrono::milliseconds> timeout) {
  count = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
  for (;;) {
    bool cancelled = false;
    const WaitResult w = WaitReadableOrStop(fd_.get(), cancel_.fd(), timeout ? MillisecondsLeft(deadline) : -1,
                                            &cancelled);
    // Checked before the wait result, so a cancel wins over a report that is ready; that report
    // stays unread. Clear() keeps the same cancel from ending the next read as well.
    if (cancelled) {
      cancel_.Clear();
      return IoStatus::kCancelled;
    }
    if (w == WaitResult::kTimeout) return IoStatus::kTimedOut;
    if (w == WaitResult::kError) {
      last_error_.store(EBADF, std::memory_order_relaxed);
      return IoStatus::kFailed;
    }
    const ssize_t n = ::read(fd_.get(), buffer.data(), buffer.size());
    if (n > 0) {
      count = static_cast<size_t>(n);
      return IoStatus::kDone;
    }
    if (n == 0) return IoStatus::kGone;
    // EAGAIN after a successful wait means the report is no longer there, for instance because
    // another reader took it; waiting resumes with the time that is left.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    last_error_.store(errno, std::memory_order_relaxed);
    // hidraw reads give EIO once the device is unplugged, so it counts as gone here, whereas
    // WriteReport treats it as an ordinary failure.
    return (errno == ENODEV || errno == EIO || errno == ECONNRESET) ? IoStatus::kGone : IoStatus::kFailed;
  }
}

void HidDevice::CancelRead() { cancel_.Raise(); }

}  // namespace qv::platform
