// The simulated current-protocol device: reads requests as they travel (0xAE frames in
// reversed byte order), answers each with a natural-order frame carrying the request's
// sequence number, address and command, and the data its command handler returns.
//
// Command families register their handlers per command code and keep their state in a store
// of their own (Store<T>()), so each family lives in its own file.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "common/bytes.h"
#include "sim/carrier.h"

namespace qv::sim::ae {

struct Request {
  uint8_t sequence = 0;
  Bytes address;  // most significant byte first, as framed
  uint16_t command = 0;
  Bytes data;
};

class Device : public Responder {
 public:
  // Returns the reply data, or nullopt to stay silent. Runs on the carrier's thread with the
  // device locked; use Store<T>() inside.
  using Handler = std::function<std::optional<Bytes>(const Request&, Device&)>;

  // Replaces the handler of `command`.
  void Handle(uint16_t command, Handler handler);

  // The store of type T (made on first use). Only with the device locked: inside a handler,
  // or through With().
  template <class T>
  T& Store() {
    auto& slot = stores_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  // Runs f(store) with the device locked (for tests and programs on other threads).
  template <class T, class F>
  auto With(F&& f) {
    std::lock_guard lock(mu_);
    return f(Store<T>());
  }

  // The next request is answered with these bytes as they stand instead of its reply frame
  // (replies no well-behaved device sends: no start byte, a length field past the end ...).
  // One-shot.
  void ReplyRawOnce(Bytes raw);

  // When on, a request addressed by a serial number (8 address bytes) is answered from the
  // device's own id (one address byte, two above 255) instead of the request's address, as
  // devices on a LAN answer a broadcast.
  void AnswerSerialFramesFromDeviceId(bool on);

  // Every well-formed request received, in order.
  std::vector<Request> requests() const;
  void ClearRequests();

  std::vector<Bytes> Feed(ByteView bytes, bool datagram) override;
  void Spoil(Fault fault, Bytes& reply) override;

 private:
  std::optional<Bytes> Answer(const Request& request);

  mutable std::mutex mu_;
  std::map<uint16_t, Handler> handlers_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> stores_;
  std::vector<Request> requests_;
  Bytes pending_;  // stream bytes not yet part of a frame
  std::optional<Bytes> raw_once_;
  bool answer_from_device_id_ = false;
};

// Finds the first reversed frame in `wire` (bytes as sent, 0xAE last). On success *consumed
// is the count of bytes up to and including the frame's last byte (garbage before it included).
std::optional<Request> TakeReversedFrame(ByteView wire, size_t* consumed);

// Installs the handlers of every command family the simulator knows.
void InstallFamilies(Device& device);

}  // namespace qv::sim::ae
