// Link parameters of the transport for tests: a COM port mapped onto a pseudo-terminal, or a
// UDP peer on loopback.
#pragma once
#include <stdlib.h>

#include <cstring>
#include <string>

#include "common/icommclass.h"

namespace qv::testing {

inline TConnectParams SerialParams(int com_port, int baud = 9600) {
  TConnectParams p{};
  p.clock_id = -1;
  p.com_port = com_port;
  p.baud_rate = baud;
  p.link_kind = kLinkSerial;
  return p;
}

inline TConnectParams UdpParams(uint16_t port, int32_t kind = kLinkUdpDatagram, const char* address = "127.0.0.1") {
  TConnectParams p{};
  std::strncpy(p.address, address, sizeof p.address - 1);
  p.net_port = port;
  p.link_kind = kind;
  return p;
}

// Points COM port `com_port` at `path` for this process.
inline void MapComPort(int com_port, const std::string& path) {
  setenv(("QV_SERIAL_COM" + std::to_string(com_port)).c_str(), path.c_str(), 1);
}

// COM port `com_port`, pointed at `path`, at 9600 baud.
inline TConnectParams SerialParamsAt(int com_port, const std::string& path) {
  MapComPort(com_port, path);
  return SerialParams(com_port);
}

}  // namespace qv::testing
