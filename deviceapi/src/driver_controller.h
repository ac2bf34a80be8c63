// The device API's object for one link (a COM port, a network peer or a USB device): it owns the
// identify, current-protocol and old-protocol objects, opens and closes the link, calls devices
// by clock id and answers whether the called device speaks the current protocol.
#pragma once
#include <atomic>
#include <cstdint>

#include "common/com_base.h"
#include "common/icommclass.h"
#include "device_info.h"
#include "identify/iqvidentify.h"
#include "oldprotocol/iold_qv_protocol.h"
#include "protocol/iqvprotocol.h"

namespace qv::deviceapi {

// Highest clock id a device can have.
constexpr int32_t kMaxClockId = 65535;
constexpr size_t kUsbPathLinesSize = kIdentifyUsbPathLinesSize;

class DriverController {
 public:
  // `key`: the link the controller is for (kind -1: none yet); `compatibility`: the library's
  // IsChangClockId flag.
  DriverController(const TConnectParams& key, bool compatibility);
  ~DriverController();
  DriverController(const DriverController&) = delete;
  DriverController& operator=(const DriverController&) = delete;

  // Opens the link `key` names (finding a USB device by its number first) and, for a clock id in
  // 1..65535, calls that clock. An open link reports true without reopening and keeps the
  // clock it has called.
  bool Connect(const TConnectParams& key);
  // Uncalls the called device (so it hears the end of the call), closes the link and forgets a
  // USB device's path. Returns what closing the link answered.
  int32_t Disconnect();
  // Connect for the firmware upgrade: the device is taken as a current-protocol one and no clock
  // is called. A USB link takes the device with the same number or fails.
  bool Reconnect(const TConnectParams& key);

  bool CallClockOnLink(int32_t clock_id);
  bool CallClockChangedId(int32_t clock_id);
  void UnCallClockOnLink();
  bool IsNewProtocol();

  TDeviceInfo& GetDeviceInfo(int32_t clock_id) { return infos_.Get(clock_id); }
  void GetLinkParams(TConnectParams& out) const { out = link_; }
  void GetClockIdentity(TClockIdentity& out);
  void GetFormatBlock(TFormatBlock& out);
  void GetCardLength(int32_t& out);
  // 0 done; 12 the device type text cannot name an INI section; 3 the file was not written.
  int32_t SaveDeviceLanguage(int32_t language);
  int32_t ReadSerialOnLink(char* buffer);
  int32_t SetSerialOnLink(intptr_t value);
  // Up to 256 records into `records` (kLanSearchBufferSize bytes); the number found.
  int32_t SearchLanOnLink(TLanDeviceInfo* records, int32_t collect_ms, int32_t reserved, uint8_t flags);

  // The link handle the identify component gave (0: closed). Read by lookups on other threads.
  int32_t handle() const { return handle_.load(std::memory_order_acquire); }
  bool opened() const { return opened_.load(std::memory_order_acquire); }
  bool called() const { return called_; }
  // The key the controller was made for: kind, COM port, address and port, USB device number.
  // Calls never change it (the link record's clock id field does change).
  const TConnectParams& key() const { return key_; }
  int32_t device_number() const { return key_.clock_id; }
  int32_t current_clock_id() const { return link_.clock_id; }

  IQVIdentify& identify() { return *identify_.get(); }
  IQVProtocol& protocol() { return *protocol_.get(); }
  IOldQVProtocol& old_protocol() { return *old_.get(); }

  // Current-protocol adapters.
  int32_t ReadClockTime(double* date_time);
  int32_t SetClockTime(double date_time);

 private:
  enum class UsbSearch { kFound, kNoPaths, kNoMatch };
  // Finds the path of the USB device whose number the link record holds; kNoPaths when the
  // identify component lists none. The first listed path is reported through `first_path`.
  UsbSearch FindUsbPath(char (&first_path)[sizeof(TConnectParams::usb_path)]);
  bool OpenAndBind();
  void Bind();
  void SetHandle(int32_t h) { handle_.store(h, std::memory_order_release); }
  // Identify, call and tell both drivers `probe_id` (steps shared by both ways of calling).
  bool IdentifyAndCall(int32_t clock_id, int32_t probe_id);
  void ReadFormats(TDeviceInfo& info);
  void HandIdentityToOldProtocol(const TDeviceInfo& info);

  const bool compatibility_;
  std::atomic<bool> opened_{false};
  bool called_ = false;
  TConnectParams key_{};
  TConnectParams link_{};
  std::atomic<int32_t> handle_{0};
  ComPtr<IQVIdentify> identify_;
  ComPtr<IQVProtocol> protocol_;
  ComPtr<IOldQVProtocol> old_;
  TDeviceInfoList infos_;
};

// Both network kinds count as one.
bool SameLink(const TConnectParams& stored_key, const TConnectParams& key);

}  // namespace qv::deviceapi
