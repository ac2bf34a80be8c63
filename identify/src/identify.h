// QVIdentify: the link and identification object. It owns one transport object (the link the
// host opens through it) and one object of each protocol driver bound to that transport, which
// identify, call and release the devices on the link.
#pragma once
#include <cstdint>
#include <map>

#include "common/guard.h"
#include "identify/iqvidentify.h"
#include "oldprotocol/iold_qv_protocol.h"
#include "protocol/iqvprotocol.h"

namespace qv {

// The bodies of the operations. Objects are made as GuardedQVIdentify only, which puts every
// one of them behind the boundary guard.
class QVIdentify : public ComObject<QVIdentify, IQVIdentify, kIID_IQVIdentify> {
 public:
  QVIdentify();
  ~QVIdentify() override;

  // --- Clocks on the link (clock_ops.cpp) ---
  bool QV_STDCALL IdentifyClock(int32_t clock_id, TClockIdentity* identity) override;
  int32_t QV_STDCALL CallClock(int32_t clock_id) override;
  int32_t QV_STDCALL UnCallClock() override;
  int32_t QV_STDCALL ReadSerial(char* buffer) override;
  int32_t QV_STDCALL SetSerial(intptr_t value) override;
  bool QV_STDCALL ProbeClockId(int32_t clock_id, uint8_t mode) override;
  uint8_t QV_STDCALL GetCmdVerify() override;

  // --- The LAN search (lan_search.cpp) ---
  int32_t QV_STDCALL SearchLanDevice(TLanDeviceInfo* records, int32_t collect_ms, int32_t reserved,
                                     uint8_t flags) override;

  // --- The link (link_ops.cpp) ---
  int32_t QV_STDCALL OpenLink(const TConnectParams& params) override;
  int32_t QV_STDCALL CloseLink() override;
  void QV_STDCALL GetCommClass(ICommClass** out) override;
  bool QV_STDCALL InitCommPort(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits) override;
  bool QV_STDCALL SetPortPara(int32_t baud_rate, uint8_t byte_size, uint8_t parity, uint8_t stop_bits,
                              int32_t write_timeouts) override;
  uint8_t QV_STDCALL SetPortParity(uint8_t parity) override;
  uint8_t QV_STDCALL GetPortParity() override;
  int32_t QV_STDCALL Reserved14() override { return 0; }
  int32_t QV_STDCALL GetUSBDevPathLines(char* buffer) override;

 private:
  bool LinkOpen() const { return handle_ > 0; }
  bool OnSerialLine() const { return LinkOpen() && params_.link_kind == kLinkSerial; }
  // Old-protocol clocks share a serial line, or sit behind a converter on a network link: only a
  // called clock answers, so they are called before their commands and released afterwards.
  bool CallsOldClocks() const {
    return OnSerialLine() ||
           (LinkOpen() && (params_.link_kind == kLinkUdpLoop || params_.link_kind == kLinkUdpDatagram));
  }
  // The protocol a clock id was identified with (kIdentityUnknown until it was).
  int32_t KindOf(int32_t clock_id) const;
  bool IdentifyCurrent(int32_t clock_id, TClockIdentity& identity);
  bool IdentifyOld(int32_t clock_id, TClockIdentity& identity);
  // Whether anything answers at `address` in the current protocol / the old protocol.
  bool CurrentAnswers(int32_t address);
  bool OldAnswers(int32_t address);
  // The current-protocol object addresses the called clock again after a probe of another.
  void RestoreCurrentAddress();

  ComPtr<ICommClass> comm_;
  ComPtr<IQVProtocol> current_;
  ComPtr<IOldQVProtocol> old_;
  TConnectParams params_{};
  int32_t handle_ = 0;          // the open link's descriptor, 0 while none is open
  int32_t called_ = -1;         // the clock id called on the link, -1 none
  uint8_t verify_ = 0;          // check-byte flag of the last old-protocol clock identified
  std::map<int32_t, int32_t> kinds_;  // protocol kind per clock id identified on this link
};

// The object the library hands out. Each operation of the list runs its body behind the
// boundary guard, so an exception inside it gives the operation's failure value from the list.
class GuardedQVIdentify final : public QVIdentify {
 public:
  GuardedQVIdentify() = default;

#define QV_IDENTIFY_GUARD_BUILT(name, result, params, args, failure)                 \
  result QV_STDCALL name params override {                                           \
    return GuardedWith<result>([]() -> result { return failure; },                    \
                               [&]() -> result { return QVIdentify::name args; });   \
  }
  QV_IDENTIFY_OPERATIONS(QV_IDENTIFY_GUARD_BUILT)
#undef QV_IDENTIFY_GUARD_BUILT
};

}  // namespace qv
