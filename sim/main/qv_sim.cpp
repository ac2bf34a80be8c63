// The simulated devices as a small program, for examples and for trying the libraries without
// hardware. Prints where the device listens, then serves until stdin closes or a signal comes.
//
//   qv_sim aeproto-udp [port]   current-protocol device on 127.0.0.1
//   qv_sim aeproto-pty          current-protocol device on a pseudo-terminal
//   qv_sim ascii-pty            ASCII-protocol device on a pseudo-terminal
//   qv_sim rfsim-pty            RF-SIM card reader on a pseudo-terminal
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "sim/aeproto/device.h"
#include "sim/ascii/device.h"
#include "sim/carrier.h"
#include "sim/rfsim.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: qv_sim aeproto-udp [port] | aeproto-pty | ascii-pty | rfsim-pty\n");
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string kind = argv[1];
  qv::sim::ae::Device ae;
  qv::sim::ae::InstallFamilies(ae);
  qv::sim::ascii::Device ascii;
  qv::sim::rfsim::Card card;
  qv::sim::rfsim::Reader rfsim(card);
  std::unique_ptr<qv::sim::Carrier> carrier;
  std::string where;
  if (kind == "aeproto-udp") {
    qv::sim::UdpOptions options;
    if (argc > 2) {
      const char* s = argv[2];
      if (std::from_chars(s, s + std::strlen(s), options.port).ec != std::errc()) return Usage();
    }
    auto udp = std::make_unique<qv::sim::UdpCarrier>(ae, options);
    if (!udp->Start()) return 1;
    where = "udp " + udp->address() + " " + std::to_string(udp->port());
    carrier = std::move(udp);
  } else if (kind == "aeproto-pty" || kind == "ascii-pty" || kind == "rfsim-pty") {
    qv::sim::Responder& device = kind == "ascii-pty"   ? static_cast<qv::sim::Responder&>(ascii)
                                 : kind == "rfsim-pty" ? static_cast<qv::sim::Responder&>(rfsim)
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
