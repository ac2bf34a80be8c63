// TCommClass: the transport object behind ICommClass. One link per object; the object takes
// no lock, so one link's operations must not overlap (the callers keep to that).
#pragma once
#include <cstdint>

#include "common/com_base.h"
#include "common/icommclass.h"
#include "link.h"

namespace qv::transport {

class TCommClass final : public ComObject<TCommClass, ICommClass, kIID_ICommClass> {
 public:
  TCommClass();
  ~TCommClass() override;

  int32_t QV_STDCALL SendAndReceive(const uint8_t* request, int32_t request_length, uint8_t* reply,
                                    int32_t* reply_length, int32_t timeout_ms, uint8_t flag) override;
  int32_t QV_STDCALL SendData(const uint8_t* buffer, int32_t length, int32_t timeout_ms) override;
  int32_t QV_STDCALL Open(const TConnectParams& params) override;
  int32_t QV_STDCALL Close() override;
  int32_t QV_STDCALL BroadcastRequest(const uint8_t* request, int32_t length, uint8_t address_class, int32_t port,
                                      uint8_t** records, int32_t* records_length, int32_t timeout_ms) override;
  int32_t QV_STDCALL BroadcastRequestCallback(const uint8_t* request, int32_t length, uint8_t address_class,
                                              int32_t port, TBroadcastReplyCallback callback, int32_t timeout_ms,
                                              uint8_t** records, int32_t* records_length) override;
  int32_t QV_STDCALL BroadcastSend(const uint8_t* request, int32_t length, uint8_t address_class,
                                   int32_t port) override;
  bool QV_STDCALL WriteData(const uint8_t* buffer, int32_t length, int32_t unused) override;
  bool QV_STDCALL ReadData(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code,
                           int32_t timeout_ms) override;
  bool QV_STDCALL ReadByte(uint8_t* value, int32_t unused1, int32_t unused2) override;
  int32_t QV_STDCALL GetReserved() override;
  void QV_STDCALL SetPortParams(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits) override;
  uint8_t QV_STDCALL SetParity(uint8_t parity) override;
  void QV_STDCALL SetPortParamsEx(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits,
                                  uint8_t unused) override;
  int32_t QV_STDCALL GetDevHandle() override;
  void QV_STDCALL SetDevHandle(int32_t handle) override;
  int32_t QV_STDCALL GetUSBDevPaths(char* buffer) override;
  bool QV_STDCALL TestConnection(const char* address, int32_t port, int32_t* state) override;
  void QV_STDCALL SetParams(const TConnectParams& params) override;
  void QV_STDCALL SetCheckByte(bool on) override;
  int32_t QV_STDCALL GetUSBDevPathLines(char* buffer) override;
  int32_t QV_STDCALL BroadcastQuery(const uint8_t* request, int32_t length, char* reply_text,
                                    int32_t* records_length, int32_t timeout_ms, const char* address,
                                    int32_t port) override;
  bool QV_STDCALL ReadDataEx(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code,
                             int32_t timeout_ms) override;

 private:
  // Whether a descriptor is set (opened, or handed in with SetDevHandle). The raw byte calls and
  // line settings need one: without it they fail and make no system call, so descriptor 0 (the
  // host's standard input) is never read, written or reconfigured.
  bool HasDescriptor() const { return state_.handle != 0; }
  int32_t CloseLink();
  int32_t ListUsbPaths(char* buffer, int32_t capacity, const char* separator);
  bool RawRead(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code, int32_t timeout_ms,
               bool extended);

  TConnectParams params_{};
  // The backend of the record's link kind: every operation on the link goes through it.
  const LinkBackend* link_ = &BackendFor(kLinkSerial);
  // The backend that opened the link, so Close releases it the right way even when the record
  // was replaced since (SetParams before a broadcast); null when Open opened nothing.
  const LinkBackend* opened_ = nullptr;
  LinkState state_;
  int32_t reserved_ = 0;
};

}  // namespace qv::transport
