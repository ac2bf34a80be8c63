// The choice of backend by link kind, and the backend of records of no known kind.
#include "link.h"

#include "common/result_codes.h"
#include "platform/serial.h"

namespace qv::transport {
namespace {

// Opening fails and exchanges report the unknown kind. A descriptor handed in with
// SetDevHandle is still released on Close, and raw I/O uses it as a byte stream.
class UnknownLink final : public LinkBackend {
 public:
  int32_t Open(const TConnectParams&, LinkState&) const override { return kCommFailed; }
  int32_t Close(int fd) const override { return platform::CloseSerialPort(fd) ? kOk : kNoHandle; }
  int32_t Exchange(LinkState&, ByteView, uint8_t*, int32_t*, int32_t) const override { return kCommUnknownLinkKind; }
  int32_t Send(LinkState&, ByteView, int32_t) const override { return kCommUnknownLinkKind; }
};

constexpr UnknownLink kUnknownLink;

}  // namespace

const LinkBackend& BackendFor(int32_t link_kind) {
  switch (link_kind) {
    case kLinkSerial: return SerialBackend();
    case kLinkUdpLoop: return UdpLoopBackend();
    case kLinkUdpDatagram: return UdpDatagramBackend();
    case kLinkUsb: return UsbBackend();
    default: return kUnknownLink;
  }
}

}  // namespace qv::transport
