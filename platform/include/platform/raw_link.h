// Direct operations on the descriptor of an open link (a serial port or a socket), for the
// drivers that purge the port, read its error state and count the bytes waiting themselves
// instead of going through the link's transport object. (The waiting-byte count itself is
// BytesWaiting of udp.h; poll waits are in io_wait.h.)
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv::platform {

// Which queues a purge discards (the serial purge flags the drivers pass).
enum PurgeFlags : uint32_t {
  kPurgeTxAbort = 0x0001,
  kPurgeRxAbort = 0x0002,
  kPurgeTxClear = 0x0004,
  kPurgeRxClear = 0x0008,
};

// Error bits of a serial port, as the drivers test them.
enum LinkErrorBits : uint32_t {
  kLinkRxOverflow = 0x0001,  // input buffer overflow
  kLinkOverrun = 0x0002,     // character lost by the UART
  kLinkParity = 0x0004,
  kLinkFrame = 0x0008,
  kLinkBreak = 0x0010,
};

enum class LinkKind { kClosed, kTerminal, kSocket, kOther };

// What kind of descriptor `fd` is (kClosed when it is not open).
LinkKind KindOfLink(int fd);

// Discards the queues named by `flags`. A terminal is flushed with tcflush; a socket's
// receive queue is drained (its send queue cannot be taken back). False on an error
// (errno set) or for a descriptor that is neither.
bool PurgeLink(int fd, uint32_t flags);

// Bytes written but not yet sent (TIOCOUTQ; for a socket, its unsent queue). -1 on an error.
int64_t OutputWaiting(int fd);

struct LinkErrorState {
  uint32_t errors = 0;    // LinkErrorBits seen since the last call for this link
  int64_t in_queue = 0;   // bytes waiting to be read (BytesWaiting)
  int64_t out_queue = 0;  // as OutputWaiting
};

// Reads and clears the link's error state, like a serial driver's "clear error" call: the
// error bits counted by the port since the previous call for the same open port (ports
// that keep no counters, such as pseudo-terminals, report none) and both queue sizes.
// False when the queue sizes cannot be read (errno set).
bool ReadLinkErrors(int fd, LinkErrorState& out);

// The Windows system error number a host expects for the last failed call above (from errno):
// 6 invalid handle, 87 invalid parameter, 1117 I/O device error, 31 device not functioning.
int32_t LastLinkError();

// Reads what is waiting, at most `size` bytes, without blocking even on a blocking descriptor:
// 0 when nothing waits, -1 on an error (errno set). A socket is read with one receive (a
// datagram larger than `size` is cut); a terminal with one read.
int64_t ReadWaiting(int fd, uint8_t* buffer, size_t size);

}  // namespace qv::platform
