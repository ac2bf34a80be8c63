// The listeners over loopback: what reaches the queue, what is dropped, and how threads and
// sockets start and stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>

#include "common/qvframe.h"
#include "platform/io_wait.h"
#include "platform/socket_errors.h"
#include "platform/tcp.h"
#include "platform/udp.h"
#include "upload_fixture.h"
#include "uploadserver/upload_sockets.h"

namespace qv::upload {
namespace {

using namespace std::chrono_literals;
using testing::Eventually;
using testing::LoopbackSettings;
using testing::RecordingQueue;

// Runs the UDP and TCP listeners against real loopback clients and checks what reaches a
// RecordingQueue. A client sends bytes, the listener's thread finds the frames in them and posts
// each with its peer and socket, and the test waits for a count before it reads copies of the
// items. UDP posts come through Enqueue and TCP posts through Append. In the other direction
// SendTo picks the receiver by address and port. The settings must exist before a listener starts,
// and the queue must outlive it. Thread and descriptor counts show that stopping leaves nothing
// behind.
const uint32_t kLoopback = *platform::ParseIpv4("127.0.0.1");

// Makes a frame in natural order, as a device sends it. With the one-byte address it is data_bytes
// + 9 long, so 1022 - 9 data bytes give a frame of 1022.
Bytes Frame(uint8_t sequence, uint16_t command, size_t data_bytes = 0, uint8_t fill = 0x11) {
  const uint8_t address[] = {0x12};
  return BuildFrame(sequence, address, command, Bytes(data_bytes, fill));
}

// Only the first `length` bytes of the item's payload are the frame.
Bytes Payload(const TUpLoadQueueItem& item) {
  return Bytes(item.payload.begin(), item.payload.begin() + item.length);
}

// A plain UDP client on loopback.
struct UdpClient {
  platform::UniqueFd fd{platform::OpenUdpSocket()};
  // Binding first lets a test choose the address the server sees; port 0 leaves the port to the
  // system.
  UdpClient(uint16_t server_port, const char* source = "127.0.0.1") {
    platform::BindUdp(fd.get(), {*platform::ParseIpv4(source), 0});
    // A connected UDP socket takes datagrams only from that peer, so a reply must come from the
    // listener's own port to be received.
    platform::ConnectUdp(fd.get(), {kLoopback, server_port});
  }
  void Send(const Bytes& b) { platform::SendDatagram(fd.get(), b.data(), b.size()); }
  uint16_t port() { return platform::LocalEndpoint(fd.get())->port; }
};

// A plain TCP client on loopback.
struct TcpClient {
  platform::UniqueFd fd{platform::OpenTcpSocket()};
  explicit TcpClient(uint16_t server_port) { connected = platform::ConnectTcp(fd.get(), {kLoopback, server_port}, 2000); }
  void Send(const Bytes& b) { platform::SendAll(fd.get(), b.data(), b.size()); }
  uint16_t port() { return platform::LocalEndpoint(fd.get())->port; }
  // Whether the server closed the connection within the time-out.
  bool ClosedByServer(int timeout_ms = 3000) {
    uint8_t b[64];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      if (platform::WaitReadable(fd.get(), 50) != platform::WaitResult::kReady) continue;
      const ssize_t n = platform::ReceiveSome(fd.get(), b, sizeof b);
      // Zero bytes mean an orderly close and an error means a reset; both count as closed. EAGAIN
      // only means there is nothing to read yet.
      if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
    }
    return false;
  }
  bool connected = false;
};

class UdpListenerTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order: the listener goes first, while the queue it posts to
  // and the log folder still exist.
  LoopbackSettings settings;
  RecordingQueue queue;
  TServerSocket udp{queue};
  // Port 0 lets the system choose a free port, which the tests then read from udp.port().
  void SetUp() override { ASSERT_EQ(udp.Start(0), 0); }
};

TEST_F(UdpListenerTest, PostsWholeFramesWithTheirPeer) {
  UdpClient client(udp.port(), "127.0.3.7");
  const Bytes frame = Frame(3, kCmdDateTime);
  client.Send(frame);
  ASSERT_TRUE(queue.WaitForCount(1));
  const auto item = queue.items()[0];
  EXPECT_EQ(item.code, kReceivedFrame);
  EXPECT_EQ(Payload(item), frame);
  EXPECT_STREQ(item.peer.address, "127.0.3.7");
  EXPECT_EQ(item.peer.net_port, client.port());
  EXPECT_EQ(item.peer.link_kind, kUploadPeerUdp);
  // The frame carries address 0x12, but the listener does not copy it into the peer.
  EXPECT_EQ(item.peer.clock_id, 0);
  EXPECT_EQ(item.socket, 0);
  EXPECT_EQ(item.serial[0], '\0');
  EXPECT_TRUE(queue.enqueued()[0]);  // through the duplicate test
}

TEST_F(UdpListenerTest, DropsEverythingButOneWholeFrame) {
  UdpClient client(udp.port());
  // The UDP listener wants 0xAE as the very first byte, whereas the coder's Decode skips stray
  // bytes.
  Bytes stray = {0x00, 0x01};
  const Bytes frame = Frame(1, kCmdDateTime);
  stray.insert(stray.end(), frame.begin(), frame.end());
  Bytes bad_crc = frame;
  bad_crc.back() ^= 0xFF;
  struct Case {
    Bytes datagram;
    FrameReject reason;
  };
  // The longest frame taken is 1022 bytes, so the 1023-byte frame is one too long although it is
  // well formed.
  const Case dropped[] = {
      {stray, FrameReject::kNoStart},
      {bad_crc, FrameReject::kBadCrc},
      {{0xAE, 0x10}, FrameReject::kTooShort},
      {Frame(0, kCmdRecordUpload, 1023 - 9), FrameReject::kTooLong},
      {Bytes(3000, 0xAE), FrameReject::kTooLong},
  };
  for (const auto& c : dropped) client.Send(c.datagram);
  // Sent last, the good frame also marks the end: once it is posted, the datagrams before it have
  // been dealt with.
  const Bytes largest = Frame(2, kCmdRecordUpload, 1022 - 9);
  client.Send(largest);
  ASSERT_TRUE(queue.WaitForCount(1));
  std::this_thread::sleep_for(50ms);  // anything wrongly posted would have arrived by now
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(Payload(queue.items()[0]), largest);
  // At least one, because two of the cases count under kTooLong.
  for (const auto& c : dropped) EXPECT_GE(udp.rejects().Get(c.reason), 1u) << FrameRejectName(c.reason);
}

TEST_F(UdpListenerTest, SendToReachesThePeer) {
  UdpClient client(udp.port());
  // These bytes are no frame; SendTo passes on what it is given.
  const Bytes frame = {0x01, 0x02, 0x03};
  EXPECT_EQ(udp.SendTo("127.0.0.1", client.port(), frame), 0);
  uint8_t got[16];
  EXPECT_EQ(platform::ReceiveDatagram(client.fd.get(), got, sizeof got, 2000), 3);
  EXPECT_EQ(0, std::memcmp(got, frame.data(), 3));
  EXPECT_NE(udp.SendTo("not an address", 1, frame), 0);
}

TEST_F(UdpListenerTest, FailuresWhilePostingAreLogged) {
  // Only the next post throws, and it records nothing, so the second frame below is item one.
  queue.ThrowNext("queue refused");
  UdpClient client(udp.port());
  client.Send(Frame(1, kCmdDateTime));
  // The listener's thread writes the log, so the test has to poll for the text.
  ASSERT_TRUE(Eventually([&] { return settings.ErrorLog().find("queue refused") != std::string::npos; }));
  EXPECT_NE(settings.ErrorLog().find("socket \xD2\xEC\xB3\xA3:queue refused"), std::string::npos);
  // The thread goes on.
  client.Send(Frame(2, kCmdDateTime));
  EXPECT_TRUE(queue.WaitForCount(1));
}

TEST(UdpListener, PortInUseFailsTheStartAndRunsNoThread) {
  LoopbackSettings settings;
  RecordingQueue queue;
  TServerSocket first(queue), second(queue);
  ASSERT_EQ(first.Start(0), 0);
  // Taken after the first listener started, so its thread is included and a failed start must add
  // none.
  const size_t threads = testing::ThreadCount();
  EXPECT_EQ(second.Start(first.port()), platform::kWsaAddressInUse);
  EXPECT_EQ(testing::ThreadCount(), threads);
  // Stop is also allowed on a listener whose start failed.
  second.Stop();
}

TEST(UdpListener, StopEndsTheThreadAndClosesTheSocket) {
  LoopbackSettings settings;
  RecordingQueue queue;
  const size_t threads = testing::BaselineThreadCount(), descriptors = testing::DescriptorCount();
  {
    TServerSocket udp(queue);
    ASSERT_EQ(udp.Start(0), 0);
    EXPECT_EQ(testing::ThreadCount(), threads + 1);
    udp.Stop();
    // After Stop there is no socket to send from, and SendTo reports that as an error code.
    EXPECT_EQ(udp.SendTo("127.0.0.1", 9, Bytes{1}), platform::kWsaNotSocket);
    // It can start again on the same object.
    ASSERT_EQ(udp.Start(0), 0);
  }
  EXPECT_EQ(testing::ThreadCount(), threads);
  EXPECT_EQ(testing::DescriptorCount(), descriptors);
}

class TcpListenerTest : public ::testing::Test {
 protected:
  LoopbackSettings settings;
  RecordingQueue queue;
  TServerSocketTCP tcp{queue};
  void SetUp() override { ASSERT_EQ(tcp.Start(0), 0); }

  // The posted payloads of one connection, in order.
  std::vector<Bytes> PayloadsOf(int32_t socket) {
    std::vector<Bytes> out;
    for (const auto& item : queue.items()) {
      if (item.socket == socket) out.push_back(Payload(item));
    }
    return out;
  }
  // Needs at least one recorded item, and names the right connection only if no other client has
  // posted since.
  int32_t SocketOfLastItem() { return queue.items().back().socket; }
};

TEST_F(TcpListenerTest, FramesSplitOrJoinedAreAllPostedInOrder) {
  // Both connections are open at once, so each must keep its own partial bytes.
  TcpClient bytewise(tcp.port()), joined(tcp.port());
  ASSERT_TRUE(bytewise.connected && joined.connected);
  const Bytes one = Frame(5, kCmdRecordUpload, 20);
  for (uint8_t b : one) {
    bytewise.Send({b});
    // The pause makes it likely that the bytes arrive in separate reads.
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(queue.WaitForCount(1));
  const auto item = queue.items()[0];
  EXPECT_EQ(Payload(item), one);
  EXPECT_EQ(item.peer.link_kind, kUploadPeerTcp);
  EXPECT_STREQ(item.peer.address, "127.0.0.1");
  EXPECT_EQ(item.peer.net_port, bytewise.port());
  EXPECT_GE(item.socket, 16);
  EXPECT_FALSE(queue.enqueued()[0]);  // appended without the duplicate test

  std::vector<Bytes> ten;
  Bytes all;
  for (uint8_t i = 0; i < 10; ++i) {
    // Sequence and data size both follow i, so the ten frames differ, from 9 to 18 bytes long, and
    // a swap or loss shows.
    ten.push_back(Frame(i, kCmdDateTime, i));
    all.insert(all.end(), ten.back().begin(), ten.back().end());
  }
  joined.Send(all);
  ASSERT_TRUE(queue.WaitForCount(11));
  EXPECT_EQ(PayloadsOf(SocketOfLastItem()), ten);
}

TEST_F(TcpListenerTest, GarbageBetweenFramesIsSkipped) {
  TcpClient client(tcp.port());
  const Bytes a = Frame(1, kCmdDateTime), b = Frame(2, kCmdClock);
  // The 0xAE here is a false start right before the real one; the search has to move on past it to
  // find the first frame.
  Bytes bytes = {0x00, 0x01, 0xAE};
  bytes.insert(bytes.end(), a.begin(), a.end());
  bytes.insert(bytes.end(), {0x55, 0x66});
  bytes.insert(bytes.end(), b.begin(), b.end());
  client.Send(bytes);
  ASSERT_TRUE(queue.WaitForCount(2));
  EXPECT_EQ(PayloadsOf(SocketOfLastItem()), (std::vector<Bytes>{a, b}));
  EXPECT_GE(tcp.rejects().Get(FrameReject::kNoStart), 1u);
}

// A time-out while waiting for a connection must not end the accepting thread.
TEST_F(TcpListenerTest, IdleListenerStillAccepts) {
  std::this_thread::sleep_for(5s);  // longer than the listening socket's receive time-out
  TcpClient client(tcp.port());
  ASSERT_TRUE(client.connected);
  client.Send(Frame(1, kCmdDateTime));
  EXPECT_TRUE(queue.WaitForCount(1));
}

TEST_F(TcpListenerTest, PeerClosingEndsItsThreadAndFreesItsSocket) {
  // The fixture's listener is already running, so the baseline includes its thread and socket;
  // only the connection's share has to go.
  const size_t threads = testing::BaselineThreadCount(), descriptors = testing::DescriptorCount();
  for (bool abort : {false, true}) {
    {
      TcpClient client(tcp.port());
      client.Send(Frame(1, kCmdDateTime));
      // The queue keeps the item of the first pass, so the second pass waits for two.
      ASSERT_TRUE(queue.WaitForCount(abort ? 2 : 1));
      EXPECT_EQ(tcp.connection_count(), 1u);
      // Makes the close at the end of this block a reset instead of an orderly end.
      if (abort) platform::SetAbortOnClose(client.fd.get());
    }
    // The connection's thread notices the close in its own time, hence the polling.
    EXPECT_TRUE(Eventually([&] { return tcp.connection_count() == 0; })) << (abort ? "reset" : "closed");
    EXPECT_TRUE(Eventually([&] { return testing::ThreadCount() == threads; }));
    EXPECT_TRUE(Eventually([&] { return testing::DescriptorCount() == descriptors; }));
  }
}

TEST_F(TcpListenerTest, SendToFindsTheConnectionByAddressAndPort) {
  TcpClient client(tcp.port());
  client.Send(Frame(1, kCmdDateTime));
  // A posted frame proves that the server has accepted and registered the connection before SendTo
  // looks for it.
  ASSERT_TRUE(queue.WaitForCount(1));
  const Bytes frame = {0x0A, 0x0B};
  EXPECT_EQ(tcp.SendTo("127.0.0.1", client.port(), frame), 0);
  uint8_t got[8];
  ASSERT_EQ(platform::WaitReadable(client.fd.get(), 2000), platform::WaitResult::kReady);
  EXPECT_EQ(platform::ReceiveSome(client.fd.get(), got, sizeof got), 2);
  // Address and port must both match; with either one different no connection is found and the
  // result is -1.
  EXPECT_EQ(tcp.SendTo("127.0.0.1", client.port() + 1, frame), -1);
  EXPECT_EQ(tcp.SendTo("127.0.0.2", client.port(), frame), -1);
}

TEST_F(TcpListenerTest, SecondLoginWithTheSameSerialClosesTheFirstConnection) {
  // The braces zero the text, so the sixteen copied digits stay NUL-terminated.
  SerialText serial{};
  std::memcpy(serial.data(), "0011223344556677", 16);
  TcpClient first(tcp.port());
  first.Send(Frame(1, kCmdLogin));
  ASSERT_TRUE(queue.WaitForCount(1));
  const int32_t first_socket = SocketOfLastItem();
  // The socket number comes from a posted item; frames posted on that connection from now on carry
  // the serial.
  tcp.BindSerial(first_socket, serial);
  first.Send(Frame(2, kCmdDateTime));
  ASSERT_TRUE(queue.WaitForCount(2));
  EXPECT_STREQ(queue.items()[1].serial.data(), "0011223344556677");

  TcpClient second(tcp.port());
  second.Send(Frame(3, kCmdLogin));
  ASSERT_TRUE(queue.WaitForCount(3));
  const int32_t second_socket = SocketOfLastItem();
  ASSERT_NE(second_socket, first_socket);
  tcp.BindSerial(second_socket, serial);
  // The first connection is closed (and its thread joined) before BindSerial returns.
  EXPECT_EQ(tcp.connection_count(), 1u);
  EXPECT_TRUE(first.ClosedByServer());

  // New connections after the close: every frame is posted once, by its own connection, with
  // its own socket, whatever number the system hands out.
  std::vector<Bytes> sent;
  // Each client closes at the end of its pass, which gives the system the chance to hand out the
  // same descriptor numbers again.
  for (uint8_t i = 0; i < 5; ++i) {
    TcpClient next(tcp.port());
    sent.push_back(Frame(i, kCmdDateTime, i));
    next.Send(sent.back());
    // Three frames came before the loop, and pass i adds number 4 + i.
    ASSERT_TRUE(queue.WaitForCount(4 + i));
  }
  second.Send(Frame(9, kCmdDateTime));
  ASSERT_TRUE(queue.WaitForCount(9));
  const auto items = queue.items();
  // Items 3 to 7 are the five new connections' frames. They were never bound, so a serial on one
  // of them would be left over from an earlier connection.
  for (size_t i = 3; i < 8; ++i) {
    EXPECT_EQ(Payload(items[i]), sent[i - 3]);
    EXPECT_NE(items[i].socket, first_socket);
    EXPECT_EQ(items[i].serial[0], '\0');
  }
  EXPECT_EQ(items[8].socket, second_socket);
  EXPECT_STREQ(items[8].serial.data(), "0011223344556677");
  for (const auto& item : items) {
    if (item.socket == first_socket) {
      // The high four bits of the second byte are the sequence, and the first connection sent 1
      // and 2.
      EXPECT_LE(Payload(item)[1] >> 4, 2);  // only the first's frames
    }
  }
}

TEST_F(TcpListenerTest, FailuresWhilePostingAreLogged) {
  queue.ThrowNext("queue refused");
  TcpClient client(tcp.port());
  client.Send(Frame(1, kCmdDateTime));
  ASSERT_TRUE(Eventually([&] { return settings.ErrorLog().find("queue refused") != std::string::npos; }));
  EXPECT_NE(settings.ErrorLog().find("TCP client\xD2\xEC\xB3\xA3\xA3\xBAqueue refused"), std::string::npos);
  // Sent on the same connection, which must survive the failed post.
  client.Send(Frame(2, kCmdDateTime));
  EXPECT_TRUE(queue.WaitForCount(1));
}

TEST(TcpListener, StopWithFiftyIdleConnectionsReturnsPromptly) {
  LoopbackSettings settings;
  RecordingQueue queue;
  const size_t threads = testing::BaselineThreadCount(), descriptors = testing::DescriptorCount();
  auto tcp = std::make_unique<TServerSocketTCP>(queue);
  ASSERT_EQ(tcp->Start(0), 0);
  std::vector<std::unique_ptr<TcpClient>> clients;
  for (size_t i = 1; i <= 50; ++i) {
    // One at a time: the listen backlog is 5.
    clients.push_back(std::make_unique<TcpClient>(tcp->port()));
    ASSERT_TRUE(Eventually([&] { return tcp->connection_count() == i; }));
  }
  // Stop runs on a second thread so that wait_for can hold it to the 5 s limit.
  auto stopped = std::async(std::launch::async, [&] { tcp->Stop(); });
  ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready) << "Stop hangs";
  const auto started = std::chrono::steady_clock::now();
  // The destructor meets a listener that is already stopped and must not wait again.
  tcp.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  for (auto& c : clients) EXPECT_TRUE(c->ClosedByServer(1000));
  // The clients' descriptors belong to this process too, so they must be closed before the count
  // can return to its start.
  clients.clear();
  EXPECT_TRUE(Eventually([&] { return testing::ThreadCount() == threads; }));
  EXPECT_TRUE(Eventually([&] { return testing::DescriptorCount() == descriptors; }));
}

TEST(TcpListener, PortInUseFailsTheStart) {
  LoopbackSettings settings;
  RecordingQueue queue;
  TServerSocketTCP first(queue), second(queue);
  ASSERT_EQ(first.Start(0), 0);
  // Counted with the first listener running, as in the UDP test.
  const size_t threads = testing::ThreadCount();
  EXPECT_EQ(second.Start(first.port()), platform::kWsaAddressInUse);
  EXPECT_EQ(testing::ThreadCount(), threads);
}

TEST(TcpListener, BindAddressComesFromTheSettings) {
  LoopbackSettings settings;
  RecordingQueue queue;
  TServerSocketTCP tcp(queue);
  ::setenv("QV_UPLOAD_BINDADDRESS", "127.0.0.2", 1);
  ASSERT_EQ(tcp.Start(0), 0);
  ::unsetenv("QV_UPLOAD_BINDADDRESS");
  TcpClient wrong(tcp.port());  // 127.0.0.1: nobody listens there
  EXPECT_FALSE(wrong.connected);
}

}  // namespace
}  // namespace qv::upload
