// Two simulated devices on the loopback LAN, at 127.0.0.2 and 127.0.0.3, both answering
// broadcasts on one port, with the host's transport pointed at that port on 127.255.255.255.
#pragma once
#include <memory>

#include "sim/carrier.h"

namespace qv::sim {

class TwoDeviceLan {
 public:
  TwoDeviceLan(Responder& a, Responder& b);
  ~TwoDeviceLan();
  TwoDeviceLan(const TwoDeviceLan&) = delete;
  TwoDeviceLan& operator=(const TwoDeviceLan&) = delete;

  // Starts both carriers and sets the transport's broadcast settings (QV_TRANSPORT_BROADCAST*).
  bool Start();
  void Stop();

  UdpCarrier& a() { return a_; }
  UdpCarrier& b() { return *b_; }
  // The port both devices take broadcasts on (once started).
  uint16_t broadcast_port() const { return a_.broadcast_port().value_or(0); }

 private:
  static UdpOptions At(const char* address);

  Responder& device_b_;
  UdpCarrier a_;
  std::unique_ptr<UdpCarrier> b_;  // made once a's broadcast port is known
};

}  // namespace qv::sim
