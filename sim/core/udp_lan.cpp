/*
 * Brings up two loopback carriers on one broadcast port: the first gets a port from the system,
 * the second is built with that number. The environment variables are set last, so a failed start
 * leaves them unchanged.
 */
#include "sim/udp_lan.h"

#include <stdlib.h>

#include <string>

namespace qv::sim {

TwoDeviceLan::TwoDeviceLan(Responder& a, Responder& b) : device_b_(b), a_(a, At("127.0.0.2")) {}

TwoDeviceLan::~TwoDeviceLan() { Stop(); }

UdpOptions TwoDeviceLan::At(const char* address) {
  UdpOptions o;
  o.address = address;
  o.broadcast_port = 0;  // a port of the system's choosing
  return o;
}

bool TwoDeviceLan::Start() {
  if (!a_.Start()) return false;
  UdpOptions b_options = At("127.0.0.3");
  b_options.broadcast_port = *a_.broadcast_port();
  b_ = std::make_unique<UdpCarrier>(device_b_, b_options);
  if (!b_->Start()) return false;
  setenv("QV_TRANSPORT_BROADCASTADDRESS", "127.255.255.255", 1);
  setenv("QV_TRANSPORT_BROADCASTPORT", std::to_string(*a_.broadcast_port()).c_str(), 1);
  return true;
}

void TwoDeviceLan::Stop() {
  a_.Stop();
  if (b_) b_->Stop();
}

}  // namespace qv::sim
