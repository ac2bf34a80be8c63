// Host session sample: starts a simulated current-protocol device on UDP loopback whose clock
// has drifted, then does what a host program does through the libraries: creates a transport
// object and opens a network link to the device (kind 2, as the device API does), creates the
// current-protocol driver and binds the link to it, addresses clock 1, reads the device's serial
// number and clock, sets the clock to the host's time and reads it back.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/com_base.h"
#include "common/icommclass.h"
#include "protocol/iqvprotocol.h"
#include "sim/aeproto/clock.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"

namespace {

// Host date-time values count days since 1899-12-30; 25569 of them lie before 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

// The host's local time as a date-time value.
double HostNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return static_cast<double>(timegm(&tm)) / 86400.0 + kUnixEpochDays;
}

void PrintDateTime(const char* what, double value) {
  const auto seconds = static_cast<std::time_t>((value - kUnixEpochDays) * 86400.0 + 0.5);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  std::printf("%-14s%04d-%02d-%02d %02d:%02d:%02d\n", what, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
              tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int Fail(const char* what, int32_t result) {
  std::printf("%s failed: %d\n", what, result);
  return 1;
}

}  // namespace

int main() {
  // The device: its clock runs 2 hours 5 minutes behind the host's.
  qv::sim::ae::Device device;
  qv::sim::ae::InstallFamilies(device);
  device.With<qv::sim::ae::ClockStore>([](qv::sim::ae::ClockStore& clock) { clock.Set(clock.Now() - 7500); });
  qv::sim::UdpCarrier carrier(device);
  if (!carrier.Start()) {
    std::printf("simulated device could not start\n");
    return 1;
  }
  std::printf("device:       udp %s:%u\n", carrier.address().c_str(), carrier.port());

  qv::ICommClass* raw_comm = nullptr;
  CreateICommClass(&raw_comm);
  qv::ComPtr<qv::ICommClass> comm(raw_comm);
  qv::IQVProtocol* raw_driver = nullptr;
  CreateIQVProtocol(&raw_driver);
  qv::ComPtr<qv::IQVProtocol> driver(raw_driver);
  if (!comm || !driver) {
    std::printf("libraries could not make their objects\n");
    return 1;
  }

  qv::TConnectParams link{};
  std::strncpy(link.address, carrier.address().c_str(), sizeof link.address - 1);
  link.net_port = carrier.port();
  link.link_kind = qv::kLinkUdpDatagram;
  if (const int32_t r = comm->Open(link); r != 0) return Fail("open", r);
  driver->SetCommClass(comm.get(), link);
  driver->SetClockID(1);

  uint8_t id[1024];
  char serial[1024];
  if (const int32_t r = driver->ReadClockSerialNo(id, serial); r != 0) return Fail("serial number read", r);
  std::printf("device id:    %d\nserial:       %s\n", id[0] << 8 | id[1], serial);

  double clock = 0;
  if (const int32_t r = driver->ReadClockTime(&clock); r != 0) return Fail("clock read", r);
  PrintDateTime("device clock:", clock);

  const double now = HostNow();
  PrintDateTime("host clock:", now);
  if (const int32_t r = driver->SetClockTime(now); r != 0) return Fail("clock set", r);
  if (const int32_t r = driver->ReadClockTime(&clock); r != 0) return Fail("clock read", r);
  PrintDateTime("device clock:", clock);

  comm->Close();
  carrier.Stop();
  return 0;
}
