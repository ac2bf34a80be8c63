// The link record and the transport interface of QVCommbase.
//
// A transport object carries one link (serial port, UDP peer in two receive modes, or the USB
// HID reader) described by a TConnectParams record. Both protocol drivers drive their link
// through ICommClass; the operation order below is part of the binary interface between the
// libraries and must not change.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/abi.h"
#include "common/com_base.h"

namespace qv {

// Link kinds of TConnectParams::link_kind.
enum LinkKind : int32_t {
  kLinkSerial = 0,       // serial port (COM port number, baud rate)
  kLinkUdpLoop = 1,      // UDP; the reply is collected by a receive loop
  kLinkUdpDatagram = 2,  // UDP; the reply is one datagram (what the device API opens)
  kLinkUsb = 3,          // the USB HID reader link
};

#pragma pack(push, 1)
// The link record: which fields matter depends on the kind; the others are ignored.
// It is also the key by which the device API finds its link objects.
struct TConnectParams {
  int32_t clock_id;    // -1 serial link, 0 network peer, the device number of a USB device
  int32_t com_port;    // serial: COM port number
  int32_t baud_rate;   // serial
  char address[16];    // network: IPv4 address as dotted text, NUL-terminated
  int32_t net_port;    // network
  char usb_path[100];  // USB: device path, NUL-terminated; empty while the device is to be found
  int32_t link_kind;   // LinkKind
};
#pragma pack(pop)

static_assert(sizeof(TConnectParams) == 136);
static_assert(offsetof(TConnectParams, clock_id) == 0);
static_assert(offsetof(TConnectParams, com_port) == 4);
static_assert(offsetof(TConnectParams, baud_rate) == 8);
static_assert(offsetof(TConnectParams, address) == 12);
static_assert(offsetof(TConnectParams, net_port) == 28);
static_assert(offsetof(TConnectParams, usb_path) == 32);
static_assert(offsetof(TConnectParams, link_kind) == 132);

// Sizes of the buffers the operations take (callers provide at least these many bytes).
constexpr int32_t kCommRequestSize = 2048;         // SendAndReceive / SendData request
constexpr int32_t kCommReplySize = 2048;           // SendAndReceive reply
constexpr int32_t kCommRawReadSize = 1024;         // ReadData / ReadDataEx collection
constexpr int32_t kUsbDevPathsSize = 1024;         // GetUSBDevPaths
constexpr int32_t kUsbDevPathLinesSize = 10240;    // GetUSBDevPathLines
constexpr int32_t kBroadcastQueryRequestMax = 1024;
constexpr int32_t kBroadcastQueryTextSize = 10240;  // BroadcastQuery reply text
constexpr int32_t kBroadcastRecordSize = 5;         // sender IPv4 (network order) + reply byte 3

// Reply callback of BroadcastRequestCallback, a method pointer (routine and its object).
// Runs on the broadcast's receive thread while the caller waits. `reply` holds `reply_length`
// bytes of one datagram; `sender_port` is in host byte order.
struct TBroadcastReplyCallback {
  void(QV_STDCALL* code)(void* self, const char* sender_address, uint16_t sender_port, const uint8_t* reply,
                         int32_t reply_length);
  void* self;
};

// Results of the transport that the shared result codes (result_codes.h) do not name.
enum CommResult : int32_t {
  kCommUnknownLinkKind = 1,    // exchange or send on a record of no known link kind
  kCommCloseFailed = 1,        // Close ended by an unexpected failure
  kCommFailed = -1,            // USB open failed, unknown kind on Open, socket close or serial write failed
  kCommNoReaderLink = -1,      // USB exchange in a build without the reader link
  kCommWriteIncomplete = 258,  // serial send ended by its time-out before every byte went
};

// Results are plain integers: 0 success, 5 link not open, 7 nothing received (serial), 4 empty
// UDP receive, 2/3 failure while receiving/sending, Windows socket error numbers (10060
// time-out), -1/-2 from the USB link, and the CommResult values above.
struct ICommClass : IQVUnknown {
  // 1. Sends `request` (request_length <= 2048 bytes) and collects the reply into `reply`
  //    (2048 bytes); *reply_length = bytes received (0 when none). `flag` is not used.
  virtual int32_t QV_STDCALL SendAndReceive(const uint8_t* request, int32_t request_length, uint8_t* reply,
                                            int32_t* reply_length, int32_t timeout_ms, uint8_t flag) = 0;
  // 2. Sends `length` (<= 2048) bytes without collecting a reply.
  virtual int32_t QV_STDCALL SendData(const uint8_t* buffer, int32_t length, int32_t timeout_ms) = 0;
  // 3. Copies the record and opens its link. 0 open, 5 serial/UDP failed, -1 USB failed or bad kind.
  //    An open link is closed first.
  virtual int32_t QV_STDCALL Open(const TConnectParams& params) = 0;
  // 4. Closes the link. 0 closed or nothing open; 6 serial/USB close failed; -1 socket close failed.
  virtual int32_t QV_STDCALL Close() = 0;
  // 5. Broadcasts `request` to the local broadcast address of `address_class` and `port` and
  //    collects 5-byte records for `timeout_ms`. On 0, *records is allocated with malloc (the
  //    caller frees it with free) and *records_length set; otherwise the last receive error.
  virtual int32_t QV_STDCALL BroadcastRequest(const uint8_t* request, int32_t length, uint8_t address_class,
                                              int32_t port, uint8_t** records, int32_t* records_length,
                                              int32_t timeout_ms) = 0;
  // 6. The same, handing each reply to `callback` on the receive thread instead of keeping records.
  virtual int32_t QV_STDCALL BroadcastRequestCallback(const uint8_t* request, int32_t length, uint8_t address_class,
                                                      int32_t port, TBroadcastReplyCallback callback,
                                                      int32_t timeout_ms, uint8_t** records,
                                                      int32_t* records_length) = 0;
  // 7. Broadcasts once without collecting. 0 or the socket error number.
  virtual int32_t QV_STDCALL BroadcastSend(const uint8_t* request, int32_t length, uint8_t address_class,
                                           int32_t port) = 0;
  // Raw calls (8, 9, 10, 23) and line settings (12, 13, 14) on an object with no link handle
  // fail without touching any descriptor; the raw reads set *error_code = kNoHandle then.
  // 8. Raw write for the old protocol's byte-wise exchanges. `unused` is ignored.
  virtual bool QV_STDCALL WriteData(const uint8_t* buffer, int32_t length, int32_t unused) = 0;
  // 9. Raw read: collects up to 1024 bytes into `buffer` (which holds 1024 bytes, or `size`
  //    when that is larger); *read_length = count; on failure *error_code = 2.
  virtual bool QV_STDCALL ReadData(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code,
                                   int32_t timeout_ms) = 0;
  // 10. Reads one byte. The two further arguments are ignored.
  virtual bool QV_STDCALL ReadByte(uint8_t* value, int32_t unused1, int32_t unused2) = 0;
  // 11. Always 0.
  virtual int32_t QV_STDCALL GetReserved() = 0;
  // 12. Serial line settings; out-of-range values keep the current ones. Baud 0 keeps the time-outs.
  virtual void QV_STDCALL SetPortParams(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits) = 0;
  // 13. Sets the parity (0 none, 1 odd, 2 even, 3 mark, 4 space); returns the previous one, 255 on error.
  virtual uint8_t QV_STDCALL SetParity(uint8_t parity) = 0;
  // 14. As SetPortParams; also sets the write time-outs. `unused` is ignored.
  virtual void QV_STDCALL SetPortParamsEx(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits,
                                          uint8_t unused) = 0;
  // 15. The link handle: the serial port's or the socket's descriptor, the HID device's handle; 0 closed.
  virtual int32_t QV_STDCALL GetDevHandle() = 0;
  // 16. Replaces the link handle without opening or closing anything.
  virtual void QV_STDCALL SetDevHandle(int32_t handle) = 0;
  // 17. Paths of the suite's USB devices as "path," into `buffer` (1024 bytes, NUL-terminated,
  //     cut to fit). Returns the number of HID devices found (<= 0: buffer untouched).
  virtual int32_t QV_STDCALL GetUSBDevPaths(char* buffer) = 0;
  // 18. Quick local check of an address and port: *state 1 reachable-looking, 2 not. The result
  //     says only whether a socket could be made.
  virtual bool QV_STDCALL TestConnection(const char* address, int32_t port, int32_t* state) = 0;
  // 19. Copies the record without opening anything.
  virtual void QV_STDCALL SetParams(const TConnectParams& params) = 0;
  // 20. Switches the check-byte mode of the text reply test (on from construction).
  virtual void QV_STDCALL SetCheckByte(bool on) = 0;
  // 21. As GetUSBDevPaths with "path\r\n" lines into a 10,240-byte buffer.
  virtual int32_t QV_STDCALL GetUSBDevPathLines(char* buffer) = 0;
  // 22. Broadcasts `request` (<= 1024 bytes) to `address` (NULL: 255.255.255.255) and `port`
  //     (0: 65535), collects for `timeout_ms`; `reply_text` (10,240 bytes) gets one line of hex
  //     per reply. Returns the number of replies, or the negated last receive error (0 if none).
  virtual int32_t QV_STDCALL BroadcastQuery(const uint8_t* request, int32_t length, char* reply_text,
                                            int32_t* records_length, int32_t timeout_ms, const char* address,
                                            int32_t port) = 0;
  // 23. As ReadData with the differences of the extended raw read.
  virtual bool QV_STDCALL ReadDataEx(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code,
                                     int32_t timeout_ms) = 0;

 protected:
  ~ICommClass() = default;
};

// The operations in vtable order (after QueryInterface, AddRef, Release).
inline constexpr const char* kICommClassOperations[] = {
    "SendAndReceive",   "SendData",        "Open",           "Close",          "BroadcastRequest",
    "BroadcastRequestCallback", "BroadcastSend", "WriteData", "ReadData",      "ReadByte",
    "GetReserved",      "SetPortParams",   "SetParity",      "SetPortParamsEx", "GetDevHandle",
    "SetDevHandle",     "GetUSBDevPaths",  "TestConnection", "SetParams",      "SetCheckByte",
    "GetUSBDevPathLines", "BroadcastQuery", "ReadDataEx",
};
static_assert(sizeof(kICommClassOperations) / sizeof(kICommClassOperations[0]) == 23);

}  // namespace qv

// Export of QVCommbase: a new transport object in the closed state, holding one reference
// for the caller (*out is NULL when the object could not be made).
QV_API(void) CreateICommClass(qv::ICommClass** out);
