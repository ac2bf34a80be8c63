// TCommClass: the transport object behind ICommClass. One link per object; the object takes
// no lock, so one link's operations must not overlap (the callers keep to that).
#pragma once
#include <cstdint>
#include <optional>

#include "common/com_base.h"
#include "common/icommclass.h"

namespace qv::transport {

// A new UDP socket, made under the library's lock (the one lock of the transport).
int OpenUdpSocketLocked();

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
  // Link (comm_class.cpp).
  int32_t OpenSerial();
  int32_t OpenUdp();
  int32_t CloseLink();
  void ApplyLineSettings(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits);
  int32_t ListUsbPaths(char* buffer, int32_t capacity, const char* separator);
  int32_t Kind() const { return params_.link_kind; }

  // Exchanges (exchange.cpp).
  int32_t SerialExchange(const uint8_t* request, size_t request_length, uint8_t* reply, int32_t* reply_length,
                         int32_t timeout_ms);
  int32_t UdpExchange(const uint8_t* request, size_t request_length, uint8_t* reply, int32_t* reply_length,
                      int32_t timeout_ms);
  int32_t UsbExchange(const uint8_t* request, size_t request_length, uint8_t* reply, int32_t* reply_length,
                      int32_t timeout_ms);
  bool RawRead(uint8_t* buffer, int32_t size, int32_t* read_length, int32_t* error_code, int32_t timeout_ms,
               bool extended);
  bool SetSocketTimeout(int32_t timeout_ms);

  TConnectParams params_{};
  int32_t handle_ = 0;
  int32_t reserved_ = 0;
  bool check_byte_ = true;
  // Kind of the link that Open opened, so Close releases it the right way even when the
  // record was replaced since (SetParams before a broadcast).
  std::optional<int32_t> open_kind_;
  // The socket time-out last set on a UDP link; raw socket reads wait this long.
  int32_t socket_timeout_ms_ = 200;
  // The socket whose kernel time-outs currently equal socket_timeout_ms_ (0: none known), so
  // an exchange with an unchanged time-out makes no system call for it.
  int32_t timeout_applied_handle_ = 0;
};

}  // namespace qv::transport
