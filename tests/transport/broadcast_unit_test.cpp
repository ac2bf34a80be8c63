/*
 * Checks the parts of broadcasting that need no link: choosing the target address and port,
 * storing replies within fixed capacities, and turning errno values into Windows socket error
 * numbers. A last test filters a list of USB devices down to the suite's own paths. The functions
 * are called directly and no datagram is sent. The target functions take their defaults from
 * environment variables shared by the whole process, so each test that depends on one sets or
 * clears it before the call and clears it at the end.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stdlib.h>

#include <cerrno>

#include "platform/socket_errors.h"
#include "broadcast.h"

namespace qv::transport {
namespace {

// The result is dereferenced unchecked, so pass only well-formed addresses.
uint32_t Ip(const char* text) { return *platform::ParseIpv4(text); }

TEST(BroadcastTargets, ClassSetsTrailingOctets) {
  const uint32_t host = Ip("192.168.1.20");
  EXPECT_EQ(ClassBroadcastAddress(host, 3), Ip("192.168.1.255"));
  EXPECT_EQ(ClassBroadcastAddress(host, 2), Ip("192.168.255.255"));
  EXPECT_EQ(ClassBroadcastAddress(host, 1), Ip("192.255.255.255"));
  EXPECT_EQ(ClassBroadcastAddress(host, 0), Ip("255.255.255.255"));
  EXPECT_EQ(ClassBroadcastAddress(host, 4), host);
}

TEST(BroadcastTargets, LocalAddressComesFromTheConfiguredInterface) {
  setenv("QV_TRANSPORT_BROADCASTINTERFACE", "lo", 1);
  EXPECT_EQ(LocalBroadcastAddress(1), Ip("127.255.255.255"));
  EXPECT_EQ(LocalBroadcastAddress(3), Ip("127.0.0.255"));
  setenv("QV_TRANSPORT_BROADCASTINTERFACE", "no-such-interface", 1);
  // 0 stands for "no address" when the interface does not exist.
  EXPECT_EQ(LocalBroadcastAddress(9), 0u);
  unsetenv("QV_TRANSPORT_BROADCASTINTERFACE");
}

TEST(BroadcastTargets, QueryDefaultsToAllHostsAndPort65535UnlessSet) {
  unsetenv("QV_TRANSPORT_BROADCASTADDRESS");
  unsetenv("QV_TRANSPORT_BROADCASTPORT");
  auto t = QueryTarget(nullptr, 0);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->address, Ip("255.255.255.255"));
  EXPECT_EQ(t->port, 65535);
  setenv("QV_TRANSPORT_BROADCASTADDRESS", "127.255.255.255", 1);
  setenv("QV_TRANSPORT_BROADCASTPORT", "4001", 1);
  // The settings are read at each call, so the new values count at once. Explicit arguments, as in
  // the next call, go before them.
  t = QueryTarget(nullptr, 0);
  EXPECT_EQ(t->address, Ip("127.255.255.255"));
  EXPECT_EQ(t->port, 4001);
  t = QueryTarget("127.0.0.9", 77);
  EXPECT_EQ(t->address, Ip("127.0.0.9"));
  EXPECT_EQ(t->port, 77);
  EXPECT_FALSE(QueryTarget("not an address", 77));
  // 70000 does not fit 16 bits. It must be refused, since cutting it down would silently give port
  // 4464.
  EXPECT_FALSE(QueryTarget("127.0.0.1", 70000));
  unsetenv("QV_TRANSPORT_BROADCASTADDRESS");
  unsetenv("QV_TRANSPORT_BROADCASTPORT");
}

TEST(ReplyStoreTest, KeepsRecordsAndLinesOnlyWhileTheyFit) {
  ReplyStore store;
  const uint8_t reply[] = {0xAE, 0x0F, 0x10, 0xAB};
  store.Add(Ip("127.0.0.2"), reply);
  EXPECT_EQ(store.count(), 1);
  // A record is the sender's address in reading order, then byte 3 of the reply: 127, 0, 0, 2 and
  // 0xAB. The second record fills bytes 5 to 9.
  ASSERT_EQ(store.records().size(), 5u);
  EXPECT_EQ(store.records()[0], 127);
  EXPECT_EQ(store.records()[3], 2);
  EXPECT_EQ(store.records()[4], 0xAB);
  EXPECT_EQ(store.text(), "AE 0F 10 AB \r\n");
  const uint8_t tiny[] = {0x01};
  store.Add(Ip("127.0.0.3"), tiny);
  EXPECT_EQ(store.records()[9], 0);  // byte 3 of a 1-byte reply reads as 0

  ReplyStore full;
  const Bytes big(1000, 0x5A);
  // Each reply makes a text line of 3002 characters, so 2000 of them come to about six million.
  // What no longer fits is left out whole, hence a record size that stays a multiple of five.
  for (int i = 0; i < 2000; ++i) full.Add(Ip("127.0.0.2"), big);
  EXPECT_LE(full.records().size(), ReplyStore::kRecordCapacity);
  EXPECT_EQ(full.records().size() % 5, 0u);
  EXPECT_LE(full.text().size(), ReplyStore::kTextCapacity);
}

TEST(SocketErrors, ErrnoMapsToWindowsNumbers) {
  struct {
    int err;
    int32_t wsa;
  } cases[] = {{ETIMEDOUT, 10060}, {ECONNRESET, 10054}, {EADDRINUSE, 10048}, {EMSGSIZE, 10040},
               {ENETUNREACH, 10051}, {EHOSTUNREACH, 10065}, {EBADF, 10009}, {ENOTSOCK, 10038}};
  for (auto c : cases) EXPECT_EQ(platform::SocketErrorFromErrno(c.err), c.wsa) << c.err;
  // A refused connection has two numbers, and the second argument chooses between them.
  EXPECT_EQ(platform::SocketErrorFromErrno(ECONNREFUSED, true), 10054);
  EXPECT_EQ(platform::SocketErrorFromErrno(ECONNREFUSED, false), 10061);
  EXPECT_EQ(platform::SocketErrorFromErrno(0), 0);
}

}  // namespace
}  // namespace qv::transport

#include "usb_paths.h"

namespace qv::transport {
namespace {

TEST(UsbPathLists, ListsOnlyTheSuitesDevicesInAnyCase) {
  const std::vector<UsbDevice> devices = {
      {"/dev/hidraw1", "Quorvanex Reader"}, {"/dev/hidraw2", "USB Mouse"}, {"/dev/hidraw3", "qvK21 desk"}};
  // The separator follows every path, the last one included.
  EXPECT_EQ(JoinSuiteDevicePaths(devices, ","), "/dev/hidraw1,/dev/hidraw3,");
  EXPECT_EQ(JoinSuiteDevicePaths(devices, "\r\n"), "/dev/hidraw1\r\n/dev/hidraw3\r\n");
}

}  // namespace
}  // namespace qv::transport
