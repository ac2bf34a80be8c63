// Serial ports on termios. COM port n maps to a device path through the settings, so a host
// configuration (or a test) can point any COM number at any tty or pseudo-terminal.
//
// Some devices (pseudo-terminals above all) reject parts of the line settings (parity,
// DTR/RTS); those errors are not reported to callers. The layer keeps a shadow copy of the
// settings last applied per open port, so reading them back returns what was set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace qv::platform {

// Parity codes: 0 none, 1 odd, 2 even, 3 mark, 4 space. Stop-bit codes: 0 one, 1 one and a
// half, 2 two.
struct LineSettings {
  int32_t baud_rate = 9600;
  uint8_t byte_size = 8;
  uint8_t parity = 0;
  uint8_t stop_bits = 0;
  bool dtr = true;
  bool rts = true;
};

// The device path of COM port n: setting [Serial] COM<n>, else "/dev/ttyS<n-1>".
std::string SerialDevicePath(int com_port);

// Opens the port read/write, exclusively (a second open of the same device through this layer
// fails while the first is open), in raw mode. Returns the descriptor or -1 (errno set).
int OpenSerialPort(int com_port);
// Closes a port opened above and forgets its settings; false when closing failed.
bool CloseSerialPort(int fd);

// The port's line settings (the shadow copy when there is one). False when `fd` is no terminal.
bool GetLineSettings(int fd, LineSettings& out);
// Applies the settings as far as the device accepts them and keeps them as the shadow copy.
// False only when `fd` is no terminal.
bool SetLineSettings(int fd, const LineSettings& settings);

// Discards both directions' queues.
bool PurgeSerial(int fd);
// Discards what was received and not yet read; what is being sent is kept.
bool PurgeSerialInput(int fd);
// Waits up to `timeout_ms` until everything written has left the port's output queue. False
// when bytes are still queued (a line held by flow control).
bool WaitSerialSent(int fd, int timeout_ms);
// Clears a break condition on the line.
bool ClearSerialBreak(int fd);

// Reads what has arrived, without waiting: bytes read, 0 when nothing is waiting, -1 on error.
ssize_t ReadAvailable(int fd, void* buffer, size_t size);
// Writes all bytes, waiting for room up to `timeout_ms` in total. Returns the bytes written
// (fewer on time-out) or -1 on error.
ssize_t WriteWithin(int fd, const void* data, size_t size, int timeout_ms);

}  // namespace qv::platform
