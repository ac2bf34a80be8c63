// The one list of device controllers: every export that takes a link handle finds its
// controller here, and the link-opening exports make controllers through it.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "driver_controller.h"

namespace qv::deviceapi {

// A key kind that matches nothing: the controller of a link-less search.
constexpr int32_t kNoLinkKind = -1;
// Longest address text a link record holds (16 bytes with the NUL).
constexpr size_t kMaxAddressLength = sizeof(TConnectParams::address) - 1;

// "USB" in any case as the first three characters of an address text: a USB link by device number.
bool NamesUsbDevice(const char* address);

class DriverControllerList {
 public:
  using Controller = std::shared_ptr<DriverController>;

  DriverControllerList() = default;
  ~DriverControllerList() { Clear(); }
  DriverControllerList(const DriverControllerList&) = delete;
  DriverControllerList& operator=(const DriverControllerList&) = delete;

  // The compatibility flag new controllers get (set once, at load).
  void set_compatibility(bool on) { compatibility_ = on; }

  // The controller whose key matches, else a new one appended for `key`.
  Controller FindOrAdd(const TConnectParams& key);
  int IndexOfLink(const TConnectParams& key) const;
  void Add(Controller controller);
  // None for 0, -1 and handles no controller holds. The controller comes held: its call mutex
  // stays locked while the returned pointer (or a copy) lives, so calls on one handle run one
  // after another and a handle closed meanwhile reaches nothing. Keep it on the calling thread
  // and for one call only.
  Controller FindByHandle(int32_t handle) const;
  int IndexOfHandle(int32_t handle) const;

  // Each opens the link its key names; the link handle, or 0 when it could not be opened (no
  // controller stays behind for a failed open).
  int32_t OpenCommPort(int32_t com_port, int32_t baud_rate);
  // As OpenCommPort, leaving the default handle as it is.
  int32_t OpenSerialLink(int32_t com_port, int32_t baud_rate);
  // The controller of the COM port's link, held as FindByHandle's; none when the list holds
  // none for it.
  Controller FindSerial(int32_t com_port) const;
  int32_t OpenClientSocket(const char* address, int32_t net_port);
  int32_t OpenUSB(int32_t device_number);
  // Closes the link of the COM port: what closing answered (a port never opened is closed on a
  // controller of its own that is dropped at once).
  int32_t CloseCommPort(int32_t com_port);
  // 1 when a controller held the handle and its link was closed, 0 for an unknown handle.
  int32_t CloseHandle(int32_t handle);
  // The controller at `index`, else a new unconnected one appended. Not held: the current-device
  // family keeps it.
  Controller GetDefault(int index);
  // Closes every link and drops every controller.
  void Clear();
  size_t size() const;

  // The handle the exports without a handle argument use: the last OpenCommPort result, cleared
  // when that link closes.
  int32_t default_handle() const { return default_handle_.load(std::memory_order_acquire); }

 private:
  int32_t Open(const TConnectParams& key);
  // Closes `controller`'s link and drops it from the list; what closing answered.
  int32_t CloseAndDrop(const Controller& controller);
  void Drop(const Controller& controller);
  Controller MakeController(const TConnectParams& key) const;

  // Remembers `controller` under its handle for FindByHandle.
  void IndexHandle(const Controller& controller);

  mutable std::shared_mutex mu_;  // held for a lookup, an insert or a removal only
  std::vector<Controller> controllers_;
  // Handle to controller for the lookup every export makes: one hash lookup instead of a walk
  // over every controller. A controller connected elsewhere is still found by the walk.
  std::unordered_map<int32_t, Controller> by_handle_;
  bool compatibility_ = false;
  std::atomic<int32_t> default_handle_{0};
};

}  // namespace qv::deviceapi
