/*
 * Opens serial lines by COM number, configures them and transfers bytes. OpenSerialPort turns the
 * number into a device path, locks the device and switches it to raw mode. The settings last
 * requested are remembered per descriptor in a table behind a mutex: opening and SetLineSettings
 * fill it, GetLineSettings prefers it to the device, and CloseSerialPort removes the entry. A port
 * opened here must therefore be closed here, or its old settings could be reported for a later
 * descriptor with the same number.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/fd.h"
#include "platform/io_wait.h"
#include "platform/settings.h"

namespace qv::platform {
namespace {

// The mutex covers just the map. Device calls are made before it is taken, so a slow driver does
// not hold up other ports.
struct ShadowTable {
  std::mutex mu;
  std::map<int, LineSettings> by_fd;
};

ShadowTable& Shadows() {
  static ShadowTable t;
  return t;
}

struct BaudEntry {
  int32_t rate;
  speed_t code;
};
constexpr BaudEntry kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

// Matches exact rates: 14400 is not in the table, so it returns false and leaves code unset.
bool ToSpeed(int32_t rate, speed_t& code) {
  for (const auto& b : kBauds)
    if (b.rate == rate) {
      code = b.code;
      return true;
    }
  return false;
}

// Reads the live settings of a terminal (for a port this layer did not open).
bool ReadLive(int fd, LineSettings& out) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  const speed_t s = cfgetospeed(&t);
  // A speed missing from the table leaves baud_rate as the caller passed it.
  for (const auto& b : kBauds)
    if (b.code == s) out.baud_rate = b.rate;
  switch (t.c_cflag & CSIZE) {
    case CS5: out.byte_size = 5; break;
    case CS6: out.byte_size = 6; break;
    case CS7: out.byte_size = 7; break;
    default: out.byte_size = 8; break;
  }
  // Parity numbers are 0 none, 1 odd, 2 even, 3 mark and 4 space. CMSPAR turns odd into mark and
  // even into space; SetLineSettings uses the same mapping in reverse.
  if (!(t.c_cflag & PARENB)) out.parity = 0;
  else if (t.c_cflag & CMSPAR) out.parity = (t.c_cflag & PARODD) ? 3 : 4;
  else out.parity = (t.c_cflag & PARODD) ? 1 : 2;
  out.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 0;
  int lines = 0;
  // Devices without modem lines fail this query; dtr and rts then stay untouched and the read
  // still succeeds.
  if (::ioctl(fd, TIOCMGET, &lines) == 0) {
    out.dtr = (lines & TIOCM_DTR) != 0;
    out.rts = (lines & TIOCM_RTS) != 0;
  }
  return true;
}

}  // namespace

// A setting such as COM3 in section Serial names the device; without it COM3 becomes /dev/ttyS2,
// since the device numbers start at zero.
std::string SerialDevicePath(int com_port) {
  const std::string fallback = "/dev/ttyS" + std::to_string(com_port > 0 ? com_port - 1 : 0);
  return SettingText("Serial", "COM" + std::to_string(com_port), fallback);
}

int OpenSerialPort(int com_port) {
  const std::string path = SerialDevicePath(com_port);
  // O_NONBLOCK keeps the open from waiting for a carrier, and it stays on afterwards, which
  // ReadAvailable and WriteWithin rely on. O_NOCTTY stops the line from becoming the process's
  // controlling terminal.
  int raw = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (raw < 0) return -1;
  // Not shared: a port held by another open fails like a port in use.
  if (::flock(raw, LOCK_EX | LOCK_NB) != 0 || !::isatty(raw)) {
    // Closing may overwrite errno, so the reason is kept across it.
    const int saved = errno == 0 ? ENOTTY : errno;
    ::close(raw);
    errno = saved;
    return -1;
  }
  const int fd = AdoptFd(raw);
  if (fd < 0) return -1;
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // With both values zero a read returns at once with whatever has arrived, possibly nothing. A
    // zero-byte read thus does not mean the end of the line.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
  }
  LineSettings initial;
  ReadLive(fd, initial);
  std::lock_guard lock(Shadows().mu);
  Shadows().by_fd[fd] = initial;
  return fd;
}

bool CloseSerialPort(int fd) {
  if (fd < 0) return false;
  {
    // The entry goes before the descriptor is closed. Once closed, the number may be handed to
    // another thread's open, and a late erase would delete that port's entry.
    std::lock_guard lock(Shadows().mu);
    Shadows().by_fd.erase(fd);
  }
  return ::close(fd) == 0;
}

bool GetLineSettings(int fd, LineSettings& out) {
  {
    std::lock_guard lock(Shadows().mu);
    auto it = Shadows().by_fd.find(fd);
    if (it != Shadows().by_fd.end()) {
      out = it->second;
      return true;
    }
  }
  return ReadLive(fd, out);
}

bool SetLineSettings(int fd, const LineSettings& s) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  // The fields are cleared first because CSIZE spans several bits: adding CS7 on top of CS8 would
  // still leave CS8.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD;
  switch (s.byte_size) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
  }
  switch (s.parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (s.stop_bits != 0) t.c_cflag |= CSTOPB;
  // No flow control, no parity checking of input, binary data.
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP | PARMRK | IGNPAR);
  speed_t code;
  if (ToSpeed(s.baud_rate, code)) cfsetspeed(&t, code);
  // The device may refuse parts of this (pseudo-terminals refuse parity and modem lines);
  // the shadow copy below keeps what the caller set.
  ::tcsetattr(fd, TCSANOW, &t);
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, (s.dtr && s.rts) ? TIOCMBIS : TIOCMBIC, &lines);
  std::lock_guard lock(Shadows().mu);
  Shadows().by_fd[fd] = s;
  return true;
}

bool PurgeSerial(int fd) { return ::tcflush(fd, TCIOFLUSH) == 0; }

bool PurgeSerialInput(int fd) { return ::tcflush(fd, TCIFLUSH) == 0; }

// The queue is looked at before the clock, so a time-out of 0 still reports an empty queue as
// sent.
bool WaitSerialSent(int fd, int timeout_ms) {
  // Polled rather than tcdrain(): a line held by flow control must not block the caller forever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return true;
    if (MillisecondsLeft(deadline) <= 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool ClearSerialBreak(int fd) { return ::ioctl(fd, TIOCCBRK) == 0; }

ssize_t ReadAvailable(int fd, void* buffer, size_t size) {
  ssize_t n;
  do n = ::read(fd, buffer, size);
  while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return n;
}

// Returns how many bytes were accepted, which may be fewer than size: if 6 of 10 go out before the
// time runs out, the result is 6. An error yields -1 only when nothing was written; otherwise the
// count takes precedence.
ssize_t WriteWithin(int fd, const void* data, size_t size, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, p + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return done > 0 ? static_cast<ssize_t>(done) : -1;
    if (WaitWritable(fd, MillisecondsLeft(deadline)) != WaitResult::kReady) break;
  }
  return static_cast<ssize_t>(done);
}

}  // namespace qv::platform
