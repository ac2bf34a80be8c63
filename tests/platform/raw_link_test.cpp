/*
 * Checks the calls that inspect and drain a raw descriptor (its kind, waiting bytes, line errors,
 * purge, bounded read) against real kernel objects. Pty and SocketPair build two connected ends; a
 * test writes on one with Send, waits until the other is readable, then counts, reads or purges
 * there. The wait has to come first, because a count taken before delivery would depend on timing.
 * Descriptor -1 stands for a closed link and shows how failure is reported.
 */
#include "platform/raw_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/fd.h"
#include "platform/io_wait.h"
#include "platform/udp.h"

namespace qv::platform {
namespace {

// A pseudo-terminal pair in raw mode: writes on `device` arrive on `link` and back.
struct Pty {
  UniqueFd device, link;
  Pty() {
    device.reset(AdoptFd(posix_openpt(O_RDWR | O_NOCTTY)));
    EXPECT_TRUE(device.valid());
    // The other end can be opened by its ptsname path only after the grant and the unlock.
    grantpt(device.get());
    unlockpt(device.get());
    link.reset(AdoptFd(::open(ptsname(device.get()), O_RDWR | O_NOCTTY)));
    EXPECT_TRUE(link.valid());
    termios t{};
    tcgetattr(link.get(), &t);
    // Without raw mode the terminal holds input back until a line end, so "12345!" would not
    // become readable, and it would echo bytes to the device end.
    cfmakeraw(&t);
    tcsetattr(link.get(), TCSANOW, &t);
  }
};

// Two loopback sockets of one type connected to each other.
struct SocketPair {
  UniqueFd a, b;
  explicit SocketPair(int type) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (type == SOCK_DGRAM) {
      a.reset(AdoptFd(socket(AF_INET, SOCK_DGRAM, 0)));
      b.reset(AdoptFd(socket(AF_INET, SOCK_DGRAM, 0)));
      sockaddr_in aa = addr, ba = addr;
      bind(a.get(), reinterpret_cast<sockaddr*>(&aa), len);
      bind(b.get(), reinterpret_cast<sockaddr*>(&ba), len);
      // Both sockets were bound to port 0, so the kernel chose the ports; they must be read back
      // before the two can connect to each other.
      getsockname(a.get(), reinterpret_cast<sockaddr*>(&aa), &len);
      getsockname(b.get(), reinterpret_cast<sockaddr*>(&ba), &len);
      connect(a.get(), reinterpret_cast<sockaddr*>(&ba), len);
      connect(b.get(), reinterpret_cast<sockaddr*>(&aa), len);
    } else {
      UniqueFd listener(AdoptFd(socket(AF_INET, SOCK_STREAM, 0)));
      bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), len);
      listen(listener.get(), 1);
      getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &len);
      a.reset(AdoptFd(socket(AF_INET, SOCK_STREAM, 0)));
      // The kernel completes the connection from the listen queue, so connect returns before
      // accept runs and one thread can do both.
      connect(a.get(), reinterpret_cast<sockaddr*>(&addr), len);
      b.reset(AdoptFd(accept(listener.get(), nullptr, nullptr)));
    }
  }
};

// A failed ASSERT leaves only this helper, not the calling test.
void Send(int fd, const std::string& s) { ASSERT_EQ(write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

TEST(RawLink, KindsOfDescriptors) {
  Pty pty;
  SocketPair udp(SOCK_DGRAM);
  EXPECT_EQ(KindOfLink(pty.link.get()), LinkKind::kTerminal);
  EXPECT_EQ(KindOfLink(udp.a.get()), LinkKind::kSocket);
  EXPECT_EQ(KindOfLink(-1), LinkKind::kClosed);
  EXPECT_EQ(BytesWaiting(-1), -1);
  EXPECT_FALSE(PurgeLink(-1, kPurgeRxClear));
}

TEST(RawLink, WaitingBytesOnTerminalAndSockets) {
  Pty pty;
  Send(pty.device.get(), "12345!");
  ASSERT_TRUE((WaitReadable(pty.link.get(), 1000) == WaitResult::kReady));
  EXPECT_EQ(BytesWaiting(pty.link.get()), 6);
  LinkErrorState st;
  ASSERT_TRUE(ReadLinkErrors(pty.link.get(), st));
  EXPECT_EQ(st.in_queue, 6);
  EXPECT_EQ(st.errors, 0u);

  SocketPair udp(SOCK_DGRAM);
  // Datagrams of 3 and 5 bytes wait, yet the count below is 3, not 8.
  Send(udp.b.get(), "abc");
  Send(udp.b.get(), "defgh");
  ASSERT_TRUE((WaitReadable(udp.a.get(), 1000) == WaitResult::kReady));
  EXPECT_EQ(BytesWaiting(udp.a.get()), 3) << "a datagram socket counts its next datagram";

  SocketPair tcp(SOCK_STREAM);
  Send(tcp.b.get(), "abcdefgh");
  ASSERT_TRUE((WaitReadable(tcp.a.get(), 1000) == WaitResult::kReady));
  // Readable promises one byte at least, and a stream may deliver the 8 in parts, so poll for up
  // to about 100 ms.
  for (int i = 0; i < 100 && BytesWaiting(tcp.a.get()) < 8; ++i) usleep(1000);
  EXPECT_EQ(BytesWaiting(tcp.a.get()), 8);
}

TEST(RawLink, PurgeDiscardsWhatWaits) {
  Pty pty;
  Send(pty.device.get(), "stale");
  ASSERT_TRUE((WaitReadable(pty.link.get(), 1000) == WaitResult::kReady));
  ASSERT_TRUE(PurgeLink(pty.link.get(), kPurgeRxClear | kPurgeRxAbort | kPurgeTxClear | kPurgeTxAbort));
  EXPECT_EQ(BytesWaiting(pty.link.get()), 0);

  SocketPair udp(SOCK_DGRAM);
  // Two datagrams, so a purge that dropped just the next one would leave "two" readable.
  Send(udp.b.get(), "one");
  Send(udp.b.get(), "two");
  ASSERT_TRUE((WaitReadable(udp.a.get(), 1000) == WaitResult::kReady));
  ASSERT_TRUE(PurgeLink(udp.a.get(), kPurgeRxClear));
  EXPECT_FALSE((WaitReadable(udp.a.get(), 0) == WaitResult::kReady));
  EXPECT_TRUE(PurgeLink(udp.a.get(), kPurgeTxClear)) << "nothing to do is no failure";
}

TEST(RawLink, ReadWaitingNeverBlocksAndIsBounded) {
  Pty pty;
  uint8_t buf[4] = {};
  // Nothing was sent and the link was opened in blocking mode, so a plain read would hang here.
  EXPECT_EQ(ReadWaiting(pty.link.get(), buf, sizeof buf), 0);
  Send(pty.device.get(), "abcdef");
  ASSERT_TRUE((WaitReadable(pty.link.get(), 1000) == WaitResult::kReady));
  EXPECT_EQ(ReadWaiting(pty.link.get(), buf, sizeof buf), 4);
  EXPECT_EQ(std::memcmp(buf, "abcd", 4), 0);

  SocketPair udp(SOCK_DGRAM);
  EXPECT_EQ(ReadWaiting(udp.a.get(), buf, sizeof buf), 0);
  Send(udp.b.get(), "xyz");
  ASSERT_TRUE((WaitReadable(udp.a.get(), 1000) == WaitResult::kReady));
  EXPECT_EQ(ReadWaiting(udp.a.get(), buf, sizeof buf), 3);
}

TEST(RawLink, OutputQueue) {
  Pty pty;
  EXPECT_EQ(OutputWaiting(pty.link.get()), 0);
  EXPECT_EQ(OutputWaiting(-1), -1);
}

}  // namespace
}  // namespace qv::platform
