// Host session sample: starts a simulated current-protocol device on UDP loopback, opens a
// network link to it through the transport (as the device API does: kind 2), sends the clock
// read in reversed byte order and reads the device's reply frame.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/com_base.h"
#include "common/icommclass.h"
#include "common/qvframe.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"

namespace {

void Dump(const char* what, qv::ByteView b) {
  std::printf("%-14s", what);
  for (uint8_t x : b) std::printf("%02X ", x);
  std::printf("\n");
}

// The simulated device's clock: the host's local time.
std::optional<qv::Bytes> ClockNow(const qv::sim::ae::Request&, qv::sim::ae::Device&) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  const int year = tm.tm_year + 1900;
  return qv::Bytes{static_cast<uint8_t>(year >> 8), static_cast<uint8_t>(year), static_cast<uint8_t>(tm.tm_mon + 1),
                   static_cast<uint8_t>(tm.tm_mday), static_cast<uint8_t>(tm.tm_hour),
                   static_cast<uint8_t>(tm.tm_min), static_cast<uint8_t>(tm.tm_sec),
                   static_cast<uint8_t>(tm.tm_wday)};
}

}  // namespace

int main() {
  qv::sim::ae::Device device;
  qv::sim::ae::InstallFamilies(device);
  device.Handle(0x0101, ClockNow);
  qv::sim::UdpCarrier carrier(device);
  if (!carrier.Start()) {
    std::printf("simulated device could not start\n");
    return 1;
  }
  std::printf("device:       udp %s:%u\n", carrier.address().c_str(), carrier.port());

  qv::ICommClass* raw = nullptr;
  CreateICommClass(&raw);
  qv::ComPtr<qv::ICommClass> comm(raw);
  qv::TConnectParams link{};
  std::strncpy(link.address, carrier.address().c_str(), sizeof link.address - 1);
  link.net_port = carrier.port();
  link.link_kind = qv::kLinkUdpDatagram;
  if (const int32_t r = comm->Open(link); r != 0) {
    std::printf("open failed: %d\n", r);
    return 1;
  }

  const uint8_t address[] = {0x01};
  const qv::Bytes request = qv::BuildFrame(0, address, 0x0101, {});
  Dump("request:", request);
  uint8_t wire[qv::kCommRequestSize] = {};
  std::memcpy(wire, request.data(), request.size());
  qv::ReverseBytes(qv::MutableByteView(wire, request.size()));
  Dump("on the line:", qv::ByteView(wire, request.size()));

  uint8_t reply[qv::kCommReplySize] = {};
  int32_t reply_length = 0;
  const int32_t result = comm->SendAndReceive(wire, static_cast<int32_t>(request.size()), reply, &reply_length, 500, 0);
  if (result != 0) {
    std::printf("exchange failed: %d\n", result);
    return 1;
  }
  Dump("reply:", qv::ByteView(reply, static_cast<size_t>(reply_length)));
  qv::QVFrame f;
  if (qv::ReadFrame(qv::ByteView(reply, static_cast<size_t>(reply_length)), f) != qv::FrameStatus::kOk ||
      f.data.size() != 8) {
    std::printf("reply rejected\n");
    return 1;
  }
  std::printf("clock:        %04d-%02d-%02d %02d:%02d:%02d weekday %d\n", qv::BE16At(f.data, 0), f.data[2],
              f.data[3], f.data[4], f.data[5], f.data[6], f.data[7]);
  comm->Close();
  carrier.Stop();
  return 0;
}
