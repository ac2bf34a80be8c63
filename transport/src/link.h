// One backend per link kind (serial, UDP with a receive loop, UDP with one datagram, USB HID
// reader) behind one interface. The transport object picks the backend once, when a link
// record is set, and keeps the per-link state itself; the backends hold none, so one instance
// of each serves every transport object.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "common/bytes.h"
#include "common/icommclass.h"

namespace qv::transport {

// What one transport object knows about its open link.
struct LinkState {
  int32_t handle = 0;        // descriptor of the link, 0 when none is open
  bool check_byte = true;    // check-byte mode of the text reply test
  // The socket time-out last set on a UDP link; raw socket reads wait this long.
  int32_t socket_timeout_ms = 200;
  // The socket whose kernel time-outs currently equal socket_timeout_ms (0: none known), so an
  // exchange with an unchanged time-out makes no system call for it.
  int32_t timeout_applied_handle = 0;
};

// A raw read of ReadData / ReadDataEx.
struct RawReadCall {
  uint8_t* buffer;
  int32_t size;
  int32_t* read_length;
  int32_t* error_code;
  int32_t timeout_ms;
  bool extended;  // ReadDataEx
};

// Values of a raw read's *error_code.
constexpr int32_t kRawReadEmptyDatagram = 1;
constexpr int32_t kRawReadFailed = 2;

// Common sizes and waits of the backends.
constexpr size_t kReadPortion = 1024;     // one read of an exchange
constexpr size_t kExchangeBuffer = 2048;  // requests and collected replies
constexpr int kSerialWriteLimitMs = 15000;  // a write that cannot finish by then fails

inline int TimeoutOrZero(int32_t ms) { return ms < 0 ? 0 : ms; }

class LinkBackend {
 public:
  // Opens the link the record describes into `link` (ICommClass.Open's result).
  virtual int32_t Open(const TConnectParams& params, LinkState& link) const = 0;
  // Releases the descriptor `fd` that this backend opened (ICommClass.Close's result).
  virtual int32_t Close(int fd) const = 0;
  // Sends `request` and collects the reply into `reply` (kCommReplySize bytes).
  virtual int32_t Exchange(LinkState& link, ByteView request, uint8_t* reply, int32_t* reply_length,
                           int32_t timeout_ms) const = 0;
  // Sends without collecting a reply.
  virtual int32_t Send(LinkState& link, ByteView data, int32_t timeout_ms) const = 0;

  // Raw byte I/O of the old protocol's byte-wise exchanges. By default the descriptor is used
  // as a byte stream, as a serial line is; on descriptors that are no line, the line steps
  // (break, purge) do nothing.
  virtual bool Write(LinkState& link, ByteView data) const;
  virtual bool ReadByte(LinkState& link, uint8_t* value) const;
  virtual bool RawRead(LinkState& link, const RawReadCall& call) const;
  // Drops what is queued in both directions.
  virtual void Purge(LinkState& link) const;

 protected:
  ~LinkBackend() = default;
  // What has arrived, without waiting: bytes read, 0 none, -1 the link failed.
  virtual ssize_t ReadWaiting(LinkState& link, uint8_t* buffer, size_t size) const;
};

// The backend of a link kind; kinds that are no link get one whose exchanges fail.
const LinkBackend& BackendFor(int32_t link_kind);
const LinkBackend& SerialBackend();
const LinkBackend& UdpLoopBackend();
const LinkBackend& UdpDatagramBackend();
const LinkBackend& UsbBackend();

// A new UDP socket, made under the library's lock (the one lock of the transport).
int OpenUdpSocketLocked();

// Serial line settings on `fd`; out-of-range values keep the current ones, DTR and RTS go on.
void ApplyLineSettings(int fd, int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits);

}  // namespace qv::transport
