// Device replies as the identity, device-setting and service operations unpack them: the fuzz
// input is the data of a well-framed reply (so the input reaches the decoders rather than the
// CRC check), handed to the driver through an in-process transport, plus the device type code
// conversions on the raw bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/qvframe.h"
#include "device_type.h"
#include "qvprotocol.h"

using namespace qv;
using namespace qv::protocol;

namespace {

// Answers every request with one frame carrying `data`, addressed and numbered as the request.
class CannedReply final : public ComObject<CannedReply, ICommClass, kIID_ICommClass> {
 public:
  // Keeps a view, not a copy, so the bytes must outlive the transport. They do here: the fuzz
  // input stays in place for the whole call.
  explicit CannedReply(ByteView data) : data_(data) {}

  // Builds the reply on the spot by taking the sequence number from the request and wrapping the
  // stored bytes in a new frame. The data never changes, so a case that makes several driver calls
  // has each request answered with the same content.
  int32_t QV_STDCALL SendAndReceive(const uint8_t* request, int32_t request_length, uint8_t* reply,
                                    int32_t* reply_length, int32_t, uint8_t) override {
    *reply_length = 0;
    // A request this short has no next-to-last byte to read. The call still reports kOk, with a
    // reply length of 0.
    if (request_length < 2) return kOk;
    // The request goes out reversed: its control byte is next to last.
    const uint8_t sequence = request[request_length - 2] >> 4;
    // The address is fixed rather than read from the request, so it has to agree with the clock ID
    // of 1 set on the driver below.
    const uint8_t address[] = {0x01};
    const size_t n = WriteFrame(MutableByteView(reply, kCommReplySize), sequence, address, 0x0000, data_);
    *reply_length = static_cast<int32_t>(n);
    return kOk;
  }
  // From here on the methods only fill out the interface. They return a fixed result and leave
  // their output arguments untouched, so device bytes reach the driver through SendAndReceive
  // alone.
  int32_t QV_STDCALL SendData(const uint8_t*, int32_t, int32_t) override { return kOk; }
  int32_t QV_STDCALL Open(const TConnectParams&) override { return kOk; }
  int32_t QV_STDCALL Close() override { return kOk; }
  int32_t QV_STDCALL BroadcastRequest(const uint8_t*, int32_t, uint8_t, int32_t, uint8_t**, int32_t*,
                                      int32_t) override {
    return kNotSupported;
  }
  int32_t QV_STDCALL BroadcastRequestCallback(const uint8_t*, int32_t, uint8_t, int32_t, TBroadcastReplyCallback,
                                              int32_t, uint8_t**, int32_t*) override {
    return kNotSupported;
  }
  int32_t QV_STDCALL BroadcastSend(const uint8_t*, int32_t, uint8_t, int32_t) override { return kNotSupported; }
  bool QV_STDCALL WriteData(const uint8_t*, int32_t, int32_t) override { return false; }
  bool QV_STDCALL ReadData(uint8_t*, int32_t, int32_t*, int32_t*, int32_t) override { return false; }
  bool QV_STDCALL ReadByte(uint8_t*, int32_t, int32_t) override { return false; }
  int32_t QV_STDCALL GetReserved() override { return 0; }
  void QV_STDCALL SetPortParams(int32_t, uint8_t, uint8_t, uint8_t) override {}
  uint8_t QV_STDCALL SetParity(uint8_t) override { return 0; }
  void QV_STDCALL SetPortParamsEx(int32_t, uint8_t, uint8_t, uint8_t, uint8_t) override {}
  int32_t QV_STDCALL GetDevHandle() override { return 0; }
  void QV_STDCALL SetDevHandle(int32_t) override {}
  int32_t QV_STDCALL GetUSBDevPaths(char*) override { return 0; }
  bool QV_STDCALL TestConnection(const char*, int32_t, int32_t*) override { return false; }
  void QV_STDCALL SetParams(const TConnectParams&) override {}
  void QV_STDCALL SetCheckByte(bool) override {}
  int32_t QV_STDCALL GetUSBDevPathLines(char*) override { return 0; }
  int32_t QV_STDCALL BroadcastQuery(const uint8_t*, int32_t, char*, int32_t*, int32_t, const char*, int32_t) override {
    return 0;
  }
  bool QV_STDCALL ReadDataEx(uint8_t*, int32_t, int32_t*, int32_t*, int32_t) override { return false; }

 private:
  ByteView data_;
};

}  // namespace

// The first byte chooses the driver operation and in some cases also serves as an argument; the
// rest is the reply data. An input of one byte is valid and stands for a reply with no data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const ByteView reply(data + 1, size - 1);
  volatile uint32_t sink = 0;

  // The conversions on the raw bytes, and back.
  if (auto named = DeviceTypeCodeToName(reply)) sink = sink + static_cast<uint32_t>(named->name.size());
  // At most 16 bytes become the name: a 40-byte reply gives its first 16, a 5-byte one all 5. Zero
  // bytes are kept, because the length is passed explicitly.
  const std::string name(reinterpret_cast<const char*>(reply.data()), reply.size() < 16 ? reply.size() : 16);
  if (auto code = NameToDeviceTypeCode(name)) sink = sink + (*code)[3];

  ComPtr<ICommClass> comm(new CannedReply(reply));
  ComPtr<QVProtocol> driver(new QVProtocol(comm));
  driver->SetClockID(1);
  char text_a[1024], text_b[1024];
  uint8_t block_a[1024], block_b[1024], block_c[1024];
  double version = 0;
  int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
  int64_t serial = 0;
  // Starts as null so that the free calls below do nothing when an operation hands back no buffer.
  uint8_t* owned = nullptr;
  uint8_t check = 0;
  // Remainders 0 to 10 have their own case and 11 falls to the default. A first byte of 27, for
  // example, selects case 3.
  switch (data[0] % 12) {
    case 0:
      driver->GetClockVersion(text_a, &version, text_b);
      break;
    case 1:
      driver->InsideNewReadDeviceTypeEx(text_a, &version, &a, &b, &c, text_b);
      break;
    case 2:
      driver->CmdReadDeviceTypeAndEdition(block_a, block_b, block_c, &a);
      break;
    case 3:
      // Passes the first byte in through the same variable that the call can write to. In this
      // case it is one of 3, 15, 27 and so on up to 255.
      a = data[0];
      driver->PrivateReadMemory(1, 0, &a, &owned, &check);
      std::free(owned);
      break;
    case 4:
      driver->PrivateDeviceFunction(1, &a, &owned, 0);
      std::free(owned);
      break;
    case 5:
      driver->ReadEMAPKey(block_a, &a);
      break;
    case 6:
      // Four outputs share one buffer, starting at offsets 0, 4, 8 and 12.
      driver->PrivateReadLanIPAndMac(block_a, block_a + 4, block_a + 8, &a, &b, &c, block_a + 12);
      break;
    case 7:
      driver->PrivateReadDeviceSerial(&a, &serial);
      driver->ReadDeviceID(&a, &serial);
      break;
    case 8:
      driver->CmdReadDeviceCustomMask(text_a);
      break;
    case 9:
      driver->ReadCardTimeInterval(&a, &b);
      driver->ReadAllDeviceWorkMode(block_a);
      driver->ReadPhotoType(&a);
      break;
    case 10:
      driver->SetPhotoType(data[0] & 3);
      driver->ReadSoundSet(&a, &b, &c);
      driver->ReadAutoCorrectTime(&a, &b, &c);
      break;
    default:
      driver->SetDeviceTypeEx("063CT", "x");
      driver->CmdReadCOMOuterModule(1, &d);
      driver->ReadClockBaudRate(0, &e);
      break;
  }
  // Adding as unsigned makes large or negative results wrap instead of overflowing a signed sum;
  // -1 is added as 0xFFFFFFFF.
  for (int32_t v : {a, b, c, d, e}) sink = sink + static_cast<uint32_t>(v);
  // Converting a double that does not fit the integer type is undefined, so the range is tested
  // first. A version of 2.75 adds 2, while a negative, huge or NaN value adds 0.
  sink = sink + check + (version > 0 && version < 1e6 ? static_cast<uint32_t>(version) : 0u);
  return 0;
}
