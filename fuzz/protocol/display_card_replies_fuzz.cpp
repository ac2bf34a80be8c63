// The display and card-setting reads unpacking arbitrary reply data: the AID table walk, M1
// sections, login texts, back-light periods, display texts, transaction file information and
// the blocks handed out. Caller buffers are heap blocks of exactly their documented size, so
// any write past them stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/qvframe.h"
#include "qvprotocol.h"

using namespace qv;
using namespace qv::protocol;

namespace {

// A transport whose device answers every request with the fuzz input as reply data, in a
// well-formed frame carrying the request's sequence number.
class ReplayTransport final : public ComObject<ReplayTransport, ICommClass, kIID_ICommClass> {
 public:
  // A view into the fuzzer's input, not a copy, so the transport may answer requests only while
  // that input is alive.
  ByteView data;

  // The sequence is the high nibble of the request's control byte, so 0x35 gives 3. A request
  // under two bytes has no such byte and gets 0 instead of a read before the buffer.
  int32_t QV_STDCALL SendAndReceive(const uint8_t* request, int32_t length, uint8_t* reply, int32_t* reply_length,
                                    int32_t, uint8_t) override {
    // The request goes reversed: the control byte is next to last.
    const uint8_t sequence = length >= 2 ? static_cast<uint8_t>(request[length - 2] >> 4) : 0;
    // Agrees with the clock ID 1 set on the driver below.
    const uint8_t address[] = {0x01};
    // The caller must supply kCommReplySize bytes, as reply_length is not read for a capacity. The
    // command is 0x0600 whatever was asked.
    const size_t n = WriteFrame(MutableByteView(reply, kCommReplySize), sequence, address, 0x0600, data);
    *reply_length = static_cast<int32_t>(n);
    // A zero length from WriteFrame becomes result 2, with reply_length already set to 0.
    return n == 0 ? 2 : 0;
  }
  // From here on the methods only complete the interface: they do nothing, return 0 or false if
  // they return a value, and leave output parameters unwritten.
  int32_t QV_STDCALL SendData(const uint8_t*, int32_t, int32_t) override { return 0; }
  int32_t QV_STDCALL Open(const TConnectParams&) override { return 0; }
  int32_t QV_STDCALL Close() override { return 0; }
  int32_t QV_STDCALL BroadcastRequest(const uint8_t*, int32_t, uint8_t, int32_t, uint8_t**, int32_t*, int32_t) override {
    return 0;
  }
  int32_t QV_STDCALL BroadcastRequestCallback(const uint8_t*, int32_t, uint8_t, int32_t, TBroadcastReplyCallback,
                                              int32_t, uint8_t**, int32_t*) override {
    return 0;
  }
  int32_t QV_STDCALL BroadcastSend(const uint8_t*, int32_t, uint8_t, int32_t) override { return 0; }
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
};

template <class T>
struct HeapBlock {
  // malloc runs no constructors, so the contents start out indeterminate and T must be a type that
  // allows this.
  explicit HeapBlock(size_t count) : p(static_cast<T*>(std::malloc(sizeof(T) * count))) {}
  ~HeapBlock() { std::free(p); }
  T* p;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  // The first byte selects the read, so an empty input has nothing to run; a single byte gives a
  // reply with no data.
  if (size < 1) return 0;
  // Held by its concrete type at first because data is not part of ICommClass; it is filled before
  // the driver can send anything.
  auto* transport = new ReplayTransport;
  transport->data = ByteView(input + 1, size - 1);
  ComPtr<ICommClass> comm(transport);
  ComPtr<QVProtocol> driver(new QVProtocol(comm));
  driver->SetClockID(1);

  HeapBlock<char> text(1024), text2(1024);
  HeapBlock<uint8_t> bytes(1024);
  int32_t a = 0, b = 0, c = 0;
  // Remainders 0 to 10 have their own case and 11 takes the default: 0x17 is 23, which leaves 11.
  // Results are dropped, since a refused reply is as good an outcome as a decoded one.
  switch (input[0] % 12) {
    case 0: {
      HeapBlock<AIDEntry> table(kAIDEntries);
      driver->ReadReaderAIDInfo(table.p);
      break;
    }
    case 1: {
      HeapBlock<M1FormatEntry> entry(1);
      // The high nibble of the same byte doubles as the argument: 0x19 is 25, which selects this
      // case and passes 1.
      driver->ReadM1CardFormatParam(input[0] >> 4, entry.p);
      break;
    }
    case 2:
      driver->NewReadDeviceLoginDisplayString(text.p, text2.p);
      break;
    case 3: {
      HeapBlock<BackLightPeriod> periods(kBackLightPeriods);
      driver->ReadDisplayBackLight(&a, periods.p);
      break;
    }
    case 4:
      driver->NewReadSchedulingDisplayString(&a, &b, text.p);
      break;
    case 5:
      // Both reads get the same reply data and write into the same text block.
      driver->ReadClockInResult(&a, text.p);
      driver->NewReadTimeDisplayString(1, text.p);
      break;
    case 6:
      driver->NewReadCPUTransactionFileInfo(&a, &b, text.p, &c);
      break;
    case 7: {
      // Starts null so that the first free does nothing if no block is handed out. Blocks belong
      // to this caller and must come from malloc.
      uint8_t* block = nullptr;
      driver->ReadClockMark(&a, &block, &b);
      std::free(block);
      driver->Read0602(1, &block);
      std::free(block);
      break;
    }
    case 8:
      driver->NewReadPowerONDislpyString(text.p);
      break;
    case 9:
      driver->ReadDisplaySetup(1, bytes.p, &a);
      driver->NewReadDeviceLogoBmp(1, bytes.p, &a);
      break;
    case 10: {
      uint32_t word = 0;
      driver->Read0641(&a, &word);
      driver->ReadBlockParam(&a, &b, &c);
      break;
    }
    default: {
      int32_t v[4];
      driver->ReadCheckCardParam(&v[0], &v[1], &v[2], &v[3]);
      driver->NewReadCardResultType(&a, &b);
      driver->NewReadDisplayContrast(&a);
      break;
    }
  }
  return 0;
}
