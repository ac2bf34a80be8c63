// The simulated devices as a small program, for examples and for trying the libraries without
// hardware. Prints where the device listens, then serves until stdin closes or a signal comes.
//
//   qv_sim aeproto-udp [port [broadcast-port]] [--model K<n>[:v]] [--version M.F]
//                               current-protocol device on 127.0.0.1; it also answers LAN
//                               searches sent to 127.255.255.255 on the broadcast port (by
//                               default 65535, the hosts' default search port; 0 picks one).
//                               By default a K63 (type code 0633) at firmware 2.100517;
//                               --model K95 or K57:9 and --version 3.05 make it another;
//                               --deleted-records N gives it N deleted records (cards 1000 on,
//                               2024-05-02 from 08:00:00, a second apart) to re-read;
//                               --upgrade-guard 3C5AA50FF0C3 (12 hex digits) is the pattern
//                               its firmware takes before upgrade mode (none by default);
//                               --memory-pattern 4 fills memory area 4 with byte i = i*7 + i/256
//   qv_sim aeproto-pty [--model ...] [--version ...]
//                               current-protocol device on a pseudo-terminal
//   qv_sim ascii-pty            ASCII-protocol device on a pseudo-terminal
//   qv_sim ascii-line-pty       three old-protocol clocks (addresses 1, 2, 300) on one
//                               pseudo-terminal, a few records each
//   qv_sim ascii-converter-udp [port]
//                               the same three clocks behind a serial converter on
//                               127.0.0.1: one UDP port, only the called clock answers
//   qv_sim rfsim-pty            RF-SIM card reader on a pseudo-terminal
//   qv_sim push-udp port [n]    n devices (1 by default) pushing to the upload server on
//   qv_sim push-tcp port [n]    127.0.0.1:port, device i from 127.0.1.i with serial
//                               00000000000000<i>, device number i and five records each
//   qv_sim push-fleet udp-port tcp-port udp-devices tcp-devices [records]
//                               a fleet of devices on one thread, each from its own
//                               127.x.y.z address (push_fleet.h), uploading `records` each
//                               (0: logins and heartbeats only); a port of 0 with 0 devices
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/records.h"
#include "sim/aeproto/service.h"
#include "sim/aeproto/upgrade.h"
#include "sim/ascii/device.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"
#include "sim/rfsim.h"
#include "sim/upload/push_device.h"
#include "sim/upload/push_fleet.h"

namespace {

// The port a host's LAN search goes to while its [Transport] BroadcastPort setting is unset.
constexpr uint16_t kHostSearchPort = 65535;

int Usage() {
  std::fprintf(stderr,
               "usage: qv_sim aeproto-udp [port [broadcast-port]] | aeproto-pty | ascii-pty | ascii-line-pty | rfsim-pty\n"
               "       (aeproto-udp and aeproto-pty also take --model K<number>[:<variant>] and\n"
               "        --version <major>.<fraction>, e.g. --model K95 --version 3.05,\n"
               "        --upgrade-guard <12 hex digits>, --memory-pattern <area> and\n"
               "        --deleted-records <count>)\n"
               "       qv_sim ascii-converter-udp [port]\n"
               "       qv_sim push-udp port [devices] | push-tcp port [devices]\n"
               "       qv_sim push-fleet udp-port tcp-port udp-devices tcp-devices [records]\n");
  return 2;
}

// Blocks until stdin reaches its end or SIGINT/SIGTERM arrives.
void ServeUntilDone() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int rc = ::poll(&p, 1, 200);
    timespec none{0, 0};
    if (sigtimedwait(&set, nullptr, &none) > 0) return;
    if (rc > 0) {
      char buf[256];
      if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) return;
    }
  }
}

// A stored punch: card number in bytes 0..3, the time as hex-read digits yy mm dd hh nn ss in
// bytes 13 down to 8, state nibble in byte 14.
qv::Bytes SampleRecord(uint32_t card, uint8_t minute) {
  qv::Bytes r(16, 0);
  for (int i = 0; i < 4; ++i) r[static_cast<size_t>(i)] = static_cast<uint8_t>(card >> (8 * i));
  const uint8_t time[] = {0x00, minute, 0x08, 0x17, 0x12, 0x26};  // ss nn hh dd mm yy
  for (size_t i = 0; i < sizeof time; ++i) r[8 + i] = time[i];
  r[14] = 0x10;
  return r;
}

void LoadLine(qv::sim::ascii::MultiDropLine& line, std::vector<std::unique_ptr<qv::sim::ascii::OldClock>>& clocks) {
  struct Drop {
    uint16_t address;
    const char* identity;
    uint32_t client_code;
  };
  const Drop drops[] = {
      {1, "Quorvanex008C1.20", 0},
      {2, "QV,K56C,Ver 1.30", 0x1A2B},
      {300, "QV,K20C,Ver 2.10,1", 0x00C0FFEE},
  };
  for (const auto& d : drops) {
    auto clock = std::make_unique<qv::sim::ascii::OldClock>(d.identity);
    if (d.client_code != 0) clock->SetClientCode(d.client_code);
    clock->SetSingleList(d.address == 1);  // the first-generation clock
    for (uint8_t n = 0; n < 3; ++n) clock->AddRecord(SampleRecord(d.address * 1000u + n, static_cast<uint8_t>(0x10 * n)));
    line.Attach(d.address, *clock);
    clocks.push_back(std::move(clock));
  }
}

bool ParseNumber(const char* s, int& out) {
  return std::from_chars(s, s + std::strlen(s), out).ec == std::errc();
}

// Pushing devices on loopback until stdin closes or a signal comes.
int RunPushDevices(bool tcp, int argc, char** argv) {
  int port = 0, count = 1;
  if (argc < 3 || !ParseNumber(argv[2], port) || port <= 0 || port > 0xFFFF) return Usage();
  if (argc > 3 && (!ParseNumber(argv[3], count) || count < 1 || count > 250)) return Usage();
  std::vector<std::unique_ptr<qv::sim::upload::PushDevice>> devices;
  for (int i = 1; i <= count; ++i) {
    qv::sim::upload::PushDeviceConfig config;
    config.tcp = tcp;
    config.server_port = static_cast<uint16_t>(port);
    config.source_address = "127.0.1." + std::to_string(i);
    config.device_number = static_cast<uint16_t>(i);
    config.serial[7] = static_cast<uint8_t>(i);
    config.address = static_cast<uint32_t>(i);
    config.record_format = qv::sim::upload::SampleRecordFormat();
    config.record_size = qv::sim::upload::kSampleRecordSize;
    auto device = std::make_unique<qv::sim::upload::PushDevice>(config);
    for (uint32_t r = 1; r <= 5; ++r) device->AddRecord(qv::sim::upload::SampleRecord(r));
    if (!device->Start()) return 1;
    devices.push_back(std::move(device));
  }
  std::printf("%s 127.0.0.1 %d: %d devices\n", tcp ? "tcp" : "udp", port, count);
  std::fflush(stdout);
  ServeUntilDone();
  for (auto& d : devices) d->Stop();
  return 0;
}

// A fleet of pushing devices until stdin closes or a signal comes; prints its progress.
int RunPushFleet(int argc, char** argv) {
  int udp_port = 0, tcp_port = 0, udp = 0, tcp = 0, records = 0;
  if (argc < 6 || !ParseNumber(argv[2], udp_port) || !ParseNumber(argv[3], tcp_port) || !ParseNumber(argv[4], udp) ||
      !ParseNumber(argv[5], tcp) || (argc > 6 && !ParseNumber(argv[6], records))) {
    return Usage();
  }
  if (udp_port < 0 || udp_port > 0xFFFF || tcp_port < 0 || tcp_port > 0xFFFF || udp < 0 || tcp < 0 ||
      udp + tcp > 0xFFFF || udp + tcp == 0 || records < 0 || records > 0xFFFF || (udp > 0 && udp_port == 0) ||
      (tcp > 0 && tcp_port == 0)) {
    return Usage();
  }
  qv::sim::upload::FleetConfig config;
  config.udp_port = static_cast<uint16_t>(udp_port);
  config.tcp_port = static_cast<uint16_t>(tcp_port);
  config.udp_devices = static_cast<size_t>(udp);
  config.tcp_devices = static_cast<size_t>(tcp);
  config.records_per_device = static_cast<size_t>(records);
  qv::sim::upload::PushFleet fleet(config);
  if (!fleet.Start()) return 1;
  std::printf("fleet: %d udp, %d tcp devices, %d records each\n", udp, tcp, records);
  std::fflush(stdout);
  ServeUntilDone();
  fleet.Stop();
  std::printf("logged in %zu, records acknowledged %llu\n", fleet.logged_in(),
              static_cast<unsigned long long>(fleet.records_acknowledged()));
  return 0;
}

// Deleted record `i` in the layout records travel in: card 1000 + i (bytes 0-6, lowest first),
// 2024-05-02 08:00:00 plus `i` seconds in BCD (second first, bytes 8-13), mark 3 and punch
// result 15 in byte 14.
qv::Bytes DeletedRecord(size_t i, size_t width) {
  auto bcd = [](size_t v) { return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10)); };
  const size_t card = 1000 + i;
  const size_t second = i % 60, minute = (i / 60) % 60, hour = 8 + i / 3600;
  const uint8_t head[] = {static_cast<uint8_t>(card), static_cast<uint8_t>(card >> 8), 0, 0, 0, 0, 0, 0x51,
                          bcd(second), bcd(minute), bcd(hour), 0x02, 0x05, 0x24, 0x3F};
  qv::Bytes raw(width, 0);
  std::copy_n(head, std::min(width, sizeof head), raw.begin());
  return raw;
}

// The 6 bytes of a 12-hex-digit text.
std::optional<qv::Bytes> GuardBytes(std::string_view text) {
  if (text.size() != 12) return std::nullopt;
  qv::Bytes bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    uint8_t b = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, b, 16);
    if (ec != std::errc() || end != text.data() + i + 2) return std::nullopt;
    bytes.push_back(b);
  }
  return bytes;
}

// Takes the current-protocol device's options (--model, --version, --upgrade-guard,
// --memory-pattern, --deleted-records) out of argv (the rest keep their order) and applies them. False on an
// unknown option or a value it cannot read.
bool TakeIdentityOptions(int& argc, char** argv, qv::sim::ae::Device& device) {
  int kept = 2;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() < 2 || arg.substr(0, 2) != "--") {
      argv[kept++] = argv[i];
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[++i];
    if (arg == "--model") {
      const auto type = qv::sim::ae::ModelTypeCode(value);
      if (!type) return false;
      device.With<qv::sim::ae::IdentityStore>([&](qv::sim::ae::IdentityStore& id) { id.type = *type; });
    } else if (arg == "--version") {
      const auto edition = qv::sim::ae::VersionBytes(value);
      if (!edition) return false;
      device.With<qv::sim::ae::IdentityStore>([&](qv::sim::ae::IdentityStore& id) { id.edition = *edition; });
    } else if (arg == "--upgrade-guard") {
      const auto guard = GuardBytes(value);
      if (!guard) return false;
      device.With<qv::sim::ae::UpgradeStore>([&](qv::sim::ae::UpgradeStore& u) { u.guard = *guard; });
    } else if (arg == "--memory-pattern") {
      int area = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), area);
      if (ec != std::errc() || end != value.data() + value.size() || area < 0 || area > 255) return false;
      device.With<qv::sim::ae::ServiceStore>([&](qv::sim::ae::ServiceStore& s) {
        qv::Bytes& memory = s.Area(static_cast<uint8_t>(area));
        for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 7 + i / 256);
      });
    } else if (arg == "--deleted-records") {
      size_t count = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), count);
      if (ec != std::errc() || end != value.data() + value.size() || count > 36000) return false;
      device.With<qv::sim::ae::RecordStore>([&](qv::sim::ae::RecordStore& store) {
        for (size_t i = 0; i < count; ++i) store.deleted.push_back({DeletedRecord(i, store.return_length), 0});
      });
    } else {
      return false;
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string kind = argv[1];
  if (kind == "push-udp" || kind == "push-tcp") return RunPushDevices(kind == "push-tcp", argc, argv);
  if (kind == "push-fleet") return RunPushFleet(argc, argv);
  qv::sim::ae::Device ae;
  qv::sim::ae::InstallFamilies(ae);
  if ((kind == "aeproto-udp" || kind == "aeproto-pty") && !TakeIdentityOptions(argc, argv, ae)) return Usage();
  qv::sim::ascii::Device ascii;
  qv::sim::ascii::MultiDropLine line;
  std::vector<std::unique_ptr<qv::sim::ascii::OldClock>> clocks;
  LoadLine(line, clocks);
  qv::sim::rfsim::Card card;
  qv::sim::rfsim::Reader rfsim(card);
  std::unique_ptr<qv::sim::Carrier> carrier;
  std::string where;
  if (kind == "aeproto-udp" || kind == "ascii-converter-udp") {
    qv::sim::UdpOptions options;
    options.broadcast_port = kHostSearchPort;
    if (argc > 2) {
      const char* s = argv[2];
      if (std::from_chars(s, s + std::strlen(s), options.port).ec != std::errc()) return Usage();
    }
    if (argc > 3) {
      const char* s = argv[3];
      uint16_t broadcast_port = 0;
      if (std::from_chars(s, s + std::strlen(s), broadcast_port).ec != std::errc()) return Usage();
      options.broadcast_port = broadcast_port;
    }
    qv::sim::Responder& device = kind == "aeproto-udp" ? static_cast<qv::sim::Responder&>(ae) : line;
    auto udp = std::make_unique<qv::sim::UdpCarrier>(device, options);
    if (!udp->Start()) return 1;
    where = "udp " + udp->address() + " " + std::to_string(udp->port()) + " broadcast " + options.broadcast_address +
            " " + std::to_string(udp->broadcast_port().value_or(0));
    carrier = std::move(udp);
  } else if (kind == "aeproto-pty" || kind == "ascii-pty" || kind == "ascii-line-pty" || kind == "rfsim-pty") {
    qv::sim::Responder& device = kind == "ascii-pty"        ? static_cast<qv::sim::Responder&>(ascii)
                                 : kind == "ascii-line-pty" ? static_cast<qv::sim::Responder&>(line)
                                 : kind == "rfsim-pty"      ? static_cast<qv::sim::Responder&>(rfsim)
                                                            : ae;
    auto pty = std::make_unique<qv::sim::PtyCarrier>(device);
    if (!pty->Start()) return 1;
    where = "pty " + pty->slave_path();
    carrier = std::move(pty);
  } else {
    return Usage();
  }
  std::printf("%s\n", where.c_str());
  std::fflush(stdout);
  ServeUntilDone();
  carrier->Stop();
  return 0;
}
