// An in-process transport for the driver's fuzz targets: every request is answered with one
// well-formed frame (addressed to clock 1, carrying the request's sequence number) whose data
// is the fuzz input, so the input reaches the reply decoders rather than the CRC check.
#pragma once
#include <cstdint>

#include "common/com_base.h"
#include "common/icommclass.h"
#include "common/qvframe.h"

namespace qv::fuzzing {

// Data and command are fixed at construction, so one object gives the same reply body to each
// request and only the sequence number varies.
class ReplayTransport final : public ComObject<ReplayTransport, ICommClass, kIID_ICommClass> {
 public:
  // The data is kept as a view, so the bytes behind it must stay alive for as long as the
  // transport answers requests. The command goes into each reply as given, whatever the request
  // asked for.
  explicit ReplayTransport(ByteView data, uint16_t command = 0x0000) : data_(data), command_(command) {}

  // The sequence is the high nibble of the control byte: 0xA4 gives 10. A request shorter than two
  // bytes gets 0, which keeps the index from going below the buffer.
  int32_t QV_STDCALL SendAndReceive(const uint8_t* request, int32_t length, uint8_t* reply, int32_t* reply_length,
                                    int32_t, uint8_t) override {
    // The request goes out reversed: its control byte is next to last.
    const uint8_t sequence = length >= 2 ? static_cast<uint8_t>(request[length - 2] >> 4) : 0;
    const uint8_t address[] = {0x01};
    // The reply buffer must have room for kCommReplySize bytes, as reply_length is only written
    // here and never read for a capacity.
    const size_t n = WriteFrame(MutableByteView(reply, kCommReplySize), sequence, address, command_, data_);
    *reply_length = static_cast<int32_t>(n);
    // Nothing written is reported as result 2, together with a reply length of 0.
    return n == 0 ? 2 : 0;
  }
  int32_t QV_STDCALL SendData(const uint8_t*, int32_t, int32_t) override { return 0; }
  int32_t QV_STDCALL Open(const TConnectParams&) override { return 0; }
  int32_t QV_STDCALL Close() override { return 0; }
  // This call, its callback form and BroadcastSend return kNotSupported, so a broadcast is not
  // mistaken for one that ran and found no devices. Their output parameters stay unwritten.
  int32_t QV_STDCALL BroadcastRequest(const uint8_t*, int32_t, uint8_t, int32_t, uint8_t**, int32_t*, int32_t) override {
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
  // Not owned; it may be empty, in which case the frame is written with no data.
  ByteView data_;
  uint16_t command_;
};

}  // namespace qv::fuzzing
