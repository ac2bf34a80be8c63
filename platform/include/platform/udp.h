// UDP sockets on BSD sockets. Every socket is adopted (>= 16, close-on-exec); failures leave
// errno set for LastSocketError().
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace qv::platform {

// An IPv4 endpoint; `address` in network byte order, `port` in host order.
struct Ipv4Endpoint {
  uint32_t address = 0;
  uint16_t port = 0;
};

// Dotted text -> network-order address; nullopt when the text is not a dotted IPv4 address.
std::optional<uint32_t> ParseIpv4(const char* text);
// Network-order address -> "a.b.c.d".
std::string FormatIpv4(uint32_t address);

// A new UDP socket (blocking), or -1.
int OpenUdpSocket();
// Shuts the socket down for both directions and closes it; false when closing failed.
bool CloseUdpSocket(int fd);

bool ConnectUdp(int fd, Ipv4Endpoint peer);
bool BindUdp(int fd, Ipv4Endpoint local, bool reuse_address = false);
std::optional<Ipv4Endpoint> LocalEndpoint(int fd);
bool SetBroadcast(int fd, bool on);
// Sets the socket's own receive and send time-outs (what plain blocking calls on it observe).
bool SetSocketTimeouts(int fd, int timeout_ms);

// Sends one datagram; returns the bytes sent or -1.
ssize_t SendDatagram(int fd, const void* data, size_t size);
ssize_t SendDatagramTo(int fd, const void* data, size_t size, Ipv4Endpoint to);

// Receives one datagram of up to `size` bytes (the rest of a longer one is dropped) once one
// arrives within `timeout_ms`. Returns its full length (may exceed `size`: check for
// truncation), 0 for an empty datagram, or -1 with errno (ETIMEDOUT when none arrived).
ssize_t ReceiveDatagram(int fd, void* buffer, size_t size, int timeout_ms, Ipv4Endpoint* from = nullptr);
// The same without waiting: -1 with errno EAGAIN when no datagram is queued. A reader that was
// woken drains the socket with it, one system call a datagram.
ssize_t ReceiveQueuedDatagram(int fd, void* buffer, size_t size, Ipv4Endpoint* from = nullptr);

// One datagram of a batch. Receive: `data`/`size` is the buffer, `length` the datagram's full
// length (above `size` when it was cut) and `peer` its sender. Send: `size` bytes of `data` go
// to `peer`.
struct DatagramSlot {
  void* data = nullptr;
  size_t size = 0;
  size_t length = 0;
  Ipv4Endpoint peer{};
};
// At most this many datagrams per system call of the batch calls below (they loop past it).
inline constexpr size_t kDatagramBatch = 64;
// Takes the datagrams queued on the socket into `slots` in arrival order, without waiting (one
// recvmmsg per kDatagramBatch). Returns how many slots were filled (0: none queued), or -1
// with errno when the socket failed before any was taken.
int ReceiveQueuedDatagrams(int fd, DatagramSlot* slots, size_t count);
// Sends the slots' datagrams in order (one sendmmsg per kDatagramBatch, never waiting for
// room). Returns how many went out from the first on; -1 with errno when none did.
int SendDatagramsTo(int fd, const DatagramSlot* slots, size_t count);

// Bytes waiting to be read on a socket or terminal; -1 on error.
int BytesWaiting(int fd);

// The host's IPv4 address used for local broadcasts: the first address of the interface
// named by setting [Transport] BroadcastInterface, else of the first interface that is up and
// not the loopback. nullopt when there is none.
std::optional<uint32_t> BroadcastHostAddress();

}  // namespace qv::platform
