// The socket address of an IPv4 endpoint, shared by the UDP and TCP sockets.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>

#include "platform/udp.h"

namespace qv::platform {

inline sockaddr_in ToSockaddr(Ipv4Endpoint e) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = e.address;
  a.sin_port = htons(e.port);
  return a;
}

}  // namespace qv::platform
