#include "controller_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace qv::deviceapi {
namespace {

bool ValidHandle(int32_t handle) { return handle != 0 && handle != -1; }

TConnectParams SerialKey(int32_t com_port, int32_t baud_rate) {
  TConnectParams key{};
  key.clock_id = -1;
  key.com_port = com_port;
  key.baud_rate = baud_rate;
  key.link_kind = kLinkSerial;
  return key;
}

// The baud rate a close key carries; the key matches by COM port only.
constexpr int32_t kCloseKeyBaud = 9600;

// `controller` with its call mutex locked until the last copy of the returned pointer goes.
// The lock is taken outside the list's lock, so a long call on one link never holds up the
// lookups of the others.
DriverControllerList::Controller Held(DriverControllerList::Controller controller) {
  if (!controller) return nullptr;
  struct Hold {
    DriverControllerList::Controller controller;
    std::unique_lock<std::recursive_mutex> lock;
  };
  auto hold = std::make_shared<Hold>();
  hold->controller = controller;
  hold->lock = std::unique_lock(controller->call_mutex());
  return DriverControllerList::Controller(hold, controller.get());
}

}  // namespace

bool NamesUsbDevice(const char* address) {
  if (address == nullptr) return false;
  static constexpr char kUsb[] = "USB";
  for (int i = 0; i < 3; ++i)
    if (address[i] == '\0' || std::toupper(static_cast<unsigned char>(address[i])) != kUsb[i]) return false;
  return true;
}

DriverControllerList::Controller DriverControllerList::MakeController(const TConnectParams& key) const {
  return std::make_shared<DriverController>(key, compatibility_);
}

int DriverControllerList::IndexOfLink(const TConnectParams& key) const {
  std::shared_lock lock(mu_);
  for (size_t i = 0; i < controllers_.size(); ++i)
    if (SameLink(controllers_[i]->key(), key)) return static_cast<int>(i);
  return -1;
}

DriverControllerList::Controller DriverControllerList::FindOrAdd(const TConnectParams& key) {
  {
    std::shared_lock lock(mu_);
    for (const auto& c : controllers_)
      if (SameLink(c->key(), key)) return c;
  }
  // The interface objects are made outside the lock; another thread may have added the same
  // link meanwhile, and then its controller is the one.
  Controller made = MakeController(key);
  std::unique_lock lock(mu_);
  for (const auto& c : controllers_)
    if (SameLink(c->key(), key)) return c;
  controllers_.push_back(made);
  return made;
}

void DriverControllerList::Add(Controller controller) {
  if (!controller) return;
  std::unique_lock lock(mu_);
  controllers_.push_back(std::move(controller));
}

int DriverControllerList::IndexOfHandle(int32_t handle) const {
  std::shared_lock lock(mu_);
  for (size_t i = 0; i < controllers_.size(); ++i)
    if (controllers_[i]->handle() == handle) return static_cast<int>(i);
  return -1;
}

DriverControllerList::Controller DriverControllerList::FindByHandle(int32_t handle) const {
  if (!ValidHandle(handle)) return nullptr;
  Controller found;
  {
    std::shared_lock lock(mu_);
    if (auto it = by_handle_.find(handle); it != by_handle_.end() && it->second->handle() == handle) {
      found = it->second;
    } else {
      for (const auto& c : controllers_)
        if (c->handle() == handle) {
          found = c;
          break;
        }
    }
  }
  Controller held = Held(std::move(found));
  // A call that held the controller meanwhile may have closed the link.
  if (held && held->handle() != handle) return nullptr;
  return held;
}

void DriverControllerList::IndexHandle(const Controller& controller) {
  const int32_t handle = controller->handle();
  if (!ValidHandle(handle)) return;
  std::unique_lock lock(mu_);
  by_handle_[handle] = controller;
}

void DriverControllerList::Drop(const Controller& controller) {
  std::unique_lock lock(mu_);
  std::erase_if(by_handle_, [&](const auto& entry) { return entry.second == controller; });
  auto it = std::find(controllers_.begin(), controllers_.end(), controller);
  if (it != controllers_.end()) controllers_.erase(it);
}

int32_t DriverControllerList::CloseAndDrop(const Controller& controller) {
  const int32_t handle = controller->handle();
  const int32_t result = controller->Disconnect();
  Drop(controller);
  // Exports without a handle must not reach whatever link gets this number next.
  if (handle != 0) {
    int32_t expected = handle;
    default_handle_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
  }
  return result;
}

int32_t DriverControllerList::Open(const TConnectParams& key) {
  Controller controller = FindOrAdd(key);
  if (!controller) return 0;
  // A link opened again while a call runs on it waits for that call. (The list keeps the plain
  // pointer: a held one in the list would keep the controller locked.)
  std::unique_lock hold(controller->call_mutex());
  if (controller->Connect(key) && ValidHandle(controller->handle())) {
    IndexHandle(controller);
    return controller->handle();
  }
  // The host gets 0 and cannot close what this open left: close it and drop the controller.
  CloseAndDrop(controller);
  return 0;
}

int32_t DriverControllerList::OpenCommPort(int32_t com_port, int32_t baud_rate) {
  const int32_t handle = OpenSerialLink(com_port, baud_rate);
  default_handle_.store(handle, std::memory_order_release);
  return handle;
}

int32_t DriverControllerList::OpenSerialLink(int32_t com_port, int32_t baud_rate) {
  return Open(SerialKey(com_port, baud_rate));
}

DriverControllerList::Controller DriverControllerList::FindSerial(int32_t com_port) const {
  const TConnectParams key = SerialKey(com_port, kCloseKeyBaud);
  Controller found;
  {
    std::shared_lock lock(mu_);
    for (const auto& c : controllers_)
      if (SameLink(c->key(), key)) {
        found = c;
        break;
      }
  }
  return Held(std::move(found));
}

int32_t DriverControllerList::OpenClientSocket(const char* address, int32_t net_port) {
  if (address == nullptr) return 0;
  const size_t length = strnlen(address, kMaxAddressLength + 1);
  if (length > kMaxAddressLength) return 0;  // the record holds 15 characters and a NUL
  TConnectParams key{};
  std::memcpy(key.address, address, length);
  key.net_port = net_port;
  key.link_kind = kLinkUdpDatagram;
  return Open(key);
}

int32_t DriverControllerList::OpenUSB(int32_t device_number) {
  TConnectParams key{};
  key.clock_id = device_number;
  key.link_kind = kLinkUsb;
  return Open(key);
}

int32_t DriverControllerList::CloseCommPort(int32_t com_port) {
  const TConnectParams key = SerialKey(com_port, kCloseKeyBaud);
  Controller controller;
  {
    std::shared_lock lock(mu_);
    for (const auto& c : controllers_)
      if (SameLink(c->key(), key)) {
        controller = c;
        break;
      }
  }
  if (!controller) return MakeController(key)->Disconnect();
  return CloseAndDrop(Held(std::move(controller)));
}

int32_t DriverControllerList::CloseHandle(int32_t handle) {
  Controller controller = FindByHandle(handle);
  if (!controller) return 0;
  CloseAndDrop(controller);
  return 1;
}

DriverControllerList::Controller DriverControllerList::GetDefault(int index) {
  {
    std::shared_lock lock(mu_);
    if (index >= 0 && static_cast<size_t>(index) < controllers_.size()) return controllers_[static_cast<size_t>(index)];
  }
  TConnectParams none{};
  none.link_kind = kNoLinkKind;
  Controller made = MakeController(none);
  Add(made);
  return made;
}

void DriverControllerList::Clear() {
  std::vector<Controller> all;
  {
    std::unique_lock lock(mu_);
    all.swap(controllers_);
    by_handle_.clear();
  }
  for (auto it = all.rbegin(); it != all.rend(); ++it) Held(*it)->Disconnect();
  default_handle_.store(0, std::memory_order_release);
}

size_t DriverControllerList::size() const {
  std::shared_lock lock(mu_);
  return controllers_.size();
}

}  // namespace qv::deviceapi
