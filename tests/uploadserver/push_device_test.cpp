// The simulated pushing device against the real listeners over loopback. A small responder
// stands in for the server manager: it decodes what the listeners post with the frame coder
// and answers logins, heartbeats and uploads as the manager will.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "platform/udp.h"
#include "sim/upload/push_device.h"
#include "upload_fixture.h"
#include "uploadserver/upload_coder.h"
#include "uploadserver/upload_sockets.h"

namespace qv::upload {
namespace {

using namespace std::chrono_literals;
using sim::upload::PushDevice;
using sim::upload::PushDeviceConfig;
using sim::upload::PushFaults;
using testing::Eventually;

// One decoded device frame as the responder saw it.
struct Seen {
  // The sender as the listener reported it, with clock_id replaced by the address read from the
  // decoded frame.
  TConnectParams peer;
  int32_t socket;
  int32_t sequence;
  int32_t command;
  Bytes data;
};

// Both listeners post into one queue, and one thread takes from it, records each frame that
// decodes and answers it. Tests call in from their own thread, so shared state sits behind two
// mutexes that are not held together.
class Responder {
 public:
  // Port 0 lets the system pick free ports. The thread starts last because its answers go out
  // through the two listeners.
  Responder() {
    EXPECT_EQ(udp_.Start(0), 0);
    EXPECT_EQ(tcp_.Start(0), 0);
    thread_ = std::thread([this] { Run(); });
  }
  // The thread is joined before the listeners stop, because a frame still being handled may call
  // SendTo on them.
  ~Responder() {
    stop_ = true;
    thread_.join();
    tcp_.Stop();
    udp_.Stop();
  }
  uint16_t port(bool tcp) { return tcp ? tcp_.port() : udp_.port(); }

  // Record uploads are acknowledged only after this many have been ignored.
  void IgnoreUploads(int n) { ignore_uploads_ = n; }

  // Returns a copy, so a test can index it while the responder thread goes on appending.
  std::vector<Seen> seen() {
    std::lock_guard lock(mu_);
    return seen_;
  }
  // Takes no lock of its own: seen() locks mu_, and a std::mutex cannot be locked twice by one
  // thread.
  std::vector<Seen> seen(uint16_t command) {
    std::vector<Seen> out;
    for (auto& s : seen()) {
      if (s.command == command) out.push_back(s);
    }
    return out;
  }
  const RejectCounters& udp_rejects() { return udp_.rejects(); }
  RejectCounters& tcp_rejects() { return tcp_.rejects(); }
  testing::RecordingQueue& queue() { return queue_; }
  size_t tcp_connections() { return tcp_.connection_count(); }

  // Sends a request the server starts to the peer the device last logged in from.
  void Request(const std::string& serial, uint16_t command, ByteView data, int32_t sequence) {
    // The peer is copied out so that mu_ is free again before Send. at() throws for a serial that
    // has not logged in, so tests wait for logged_in first; Handle stores the peer before it sends
    // the login reply.
    TConnectParams peer;
    {
      std::lock_guard lock(mu_);
      peer = peers_.at(serial);
    }
    Send(peer, command, data, sequence);
  }

 private:
  using RecordingQueue = testing::RecordingQueue;

  // Runs on the responder thread for answers and on the test's thread for Request, hence the lock
  // around the shared coder. The peer's link kind picks the listener to send through.
  void Send(const TConnectParams& peer, uint16_t command, ByteView data, int32_t sequence) {
    UploadBuffer frame;
    std::lock_guard lock(coder_mu_);
    const size_t n = coder_.Encode(peer, sequence, command, data, frame);
    const ByteView bytes(frame.data(), n);
    if (peer.link_kind == kUploadPeerTcp) {
      tcp_.SendTo(peer.address, peer.net_port, bytes);
    } else {
      udp_.SendTo(peer.address, peer.net_port, bytes);
    }
  }

  void Run() {
    while (!stop_) {
      // The short wait bounds how long the destructor's join takes once stop_ is set and the queue
      // is empty.
      auto item = queue_.Take(20ms);
      if (item) Handle(*item);
    }
  }

  void Handle(TUpLoadQueueItem& item) {
    UploadFrame frame;
    {
      std::lock_guard lock(coder_mu_);
      // A frame that does not decode is neither recorded nor answered.
      if (coder_.Decode(ByteView(item.payload.data(), static_cast<size_t>(item.length)), frame) != kDecoded) return;
    }
    TConnectParams peer = item.peer;
    peer.clock_id = frame.address;
    const ByteView data(frame.data.data(), static_cast<size_t>(frame.data_length));
    {
      std::lock_guard lock(mu_);
      // Recorded before the answer goes out, so a test that has seen the device get a reply will
      // find the frame in seen().
      seen_.push_back({peer, item.socket, frame.sequence, frame.command, Bytes(data.begin(), data.end())});
    }
    const std::string key = PeerKey(peer);
    switch (frame.command) {
      case kCmdLogin: {
        int32_t device = 0;
        SerialText serial;
        coder_.DecodeLogin(data, device, serial);
        // On TCP the listener learns which serial a connection carries; the takeover test below
        // depends on it.
        if (peer.link_kind == kUploadPeerTcp) tcp_.BindSerial(item.socket, serial);
        {
          std::lock_guard lock(mu_);
          // A later login with the same serial replaces the peer, so requests follow the device to
          // its newest address and port.
          peers_[std::string(SerialView(serial))] = peer;
          known_.insert(key);
        }
        // The reply value goes high byte first: 0x00, 0x0A is the 10 that the login test reads
        // back.
        const uint8_t reply[] = {0x00, 0x0A};
        Send(peer, kCmdLogin, reply, frame.sequence);
        break;
      }
      case kCmdDateTime:
      case kCmdClock: {
        bool known;
        {
          std::lock_guard lock(mu_);
          // A device is known by address and port, not by serial, so one that heartbeats without a
          // login from that port is told it is unknown.
          known = known_.count(key) > 0;
        }
        const uint8_t unknown[] = {1};
        // A fixed date-time: a leading 1, then the year high byte first (0x07E8 is 2024). Both
        // heartbeat commands get this answer under kCmdDateTime.
        const uint8_t date_time[] = {1, 0x07, 0xE8, 1, 2, 3, 4, 5, 1};
        if (known) {
          Send(peer, kCmdDateTime, date_time, frame.sequence);
        } else {
          Send(peer, kCmdUnknownDevice, unknown, 0);
        }
        break;
      }
      case kCmdRecordUpload: {
        RecordUpload head;
        if (coder_.DecodeRecordUpload(data, head) != kDecoded) break;
        // An ignored upload is already in seen_, which lets tests count the resends. One that
        // fails to decode left above and does not use up the count.
        if (ignore_uploads_ > 0) {
          --ignore_uploads_;
          break;
        }
        // Echoes the packet number and record count under the upload's own sequence.
        const uint8_t ack[] = {static_cast<uint8_t>(head.packet), static_cast<uint8_t>(head.count), 0};
        Send(peer, kCmdRecordUpload, ack, frame.sequence);
        break;
      }
      default:
        break;
    }
  }

  static std::string PeerKey(const TConnectParams& p) { return std::string(p.address) + ":" + std::to_string(p.net_port); }

  testing::LoopbackSettings settings_;
  // Declared before the listeners, which are built with a reference to it, and so destroyed after
  // them.
  RecordingQueue queue_;
  TServerSocket udp_{queue_};
  TServerSocketTCP tcp_{queue_};
  std::mutex coder_mu_;
  TProtocol_UpLoad coder_;
  // Guards seen_, peers_ and known_; coder_mu_ above guards only coder_.
  std::mutex mu_;
  std::vector<Seen> seen_;
  std::map<std::string, TConnectParams> peers_;
  std::set<std::string> known_;
  std::atomic<int> ignore_uploads_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The number n sets the last part of the source address, the device number and the last serial
// byte, so devices with different n differ in all three.
PushDeviceConfig Config(Responder& server, bool tcp, uint8_t n = 1) {
  PushDeviceConfig c;
  c.tcp = tcp;
  c.server_port = server.port(tcp);
  c.source_address = "127.0.2." + std::to_string(n);
  c.device_number = static_cast<uint16_t>(0x100 + n);
  c.serial = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, n};
  c.address = 0x12;
  c.record_format = sim::upload::SampleRecordFormat();
  c.record_size = sim::upload::kSampleRecordSize;
  c.list_format = {0x10, 0x84, 0x00};
  // Seven bytes because code 0x10 yields 3 (the list type) and 0x84 yields a 4-byte card number.
  c.list_record_size = 7;
  c.heartbeat_interval = 100ms;
  c.resend_interval = 150ms;
  return c;
}

// Two lower-case hex digits per byte, high half first (0xAB becomes "ab"). Request looks peers up
// by this text, so it has to match the coder's serial text.
std::string SerialOf(const PushDeviceConfig& c) {
  std::string s;
  static constexpr char kHex[] = "0123456789abcdef";
  for (uint8_t b : c.serial) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

class PushDeviceTest : public ::testing::TestWithParam<bool> {
 protected:
  bool tcp() const { return GetParam(); }
  // Built anew for each test. The devices are locals of the test bodies, so they are gone before
  // the server stops.
  Responder server;
};

INSTANTIATE_TEST_SUITE_P(Transports, PushDeviceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tcp" : "Udp"; });

TEST_P(PushDeviceTest, LogsInAndSendsHeartbeats) {
  PushDevice device(Config(server, tcp()));
  ASSERT_TRUE(device.Start());
  // Waiting for a date-time as well means at least one heartbeat has been sent and answered.
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return s.logged_in && !s.last_date_time.empty(); }, 3s));
  EXPECT_EQ(device.state().login_reply, 10);
  const auto logins = server.seen(kCmdLogin);
  ASSERT_FALSE(logins.empty());
  const Bytes& login = logins[0].data;
  ASSERT_EQ(login.size(), 16u);
  // The login carries the device number in bytes 6 and 7, high byte first, and the serial in bytes
  // 8 to 15.
  EXPECT_EQ(BE16At(login, 6), 0x101);
  EXPECT_EQ(Bytes(login.begin() + 8, login.end()), (Bytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0x01}));
  EXPECT_EQ(logins[0].peer.clock_id, 0x12);
  EXPECT_STREQ(logins[0].peer.address, "127.0.2.1");
  EXPECT_EQ(logins[0].peer.net_port, device.local_port());
  // The device's own sequence steps with every frame it sends.
  const auto all = server.seen();
  // The sequence wraps at 16, so 15 is followed by 0. This holds for the whole list only because
  // the server asks nothing here: an answer to a request would carry the request's sequence.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].sequence, (all[i - 1].sequence + 1) % 16);
}

TEST_P(PushDeviceTest, ResendsAPacketWithItsNumberUntilAcknowledged) {
  // Set before the device starts, so that its first two uploads are the ones ignored.
  server.IgnoreUploads(2);
  PushDevice device(Config(server, tcp()));
  // Six records make two packets, of four and two records.
  for (uint32_t i = 1; i <= 6; ++i) device.AddRecord(sim::upload::SampleRecord(i));
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return s.records_acknowledged == 6; }, 5s));
  const auto uploads = server.seen(kCmdRecordUpload);
  ASSERT_GE(uploads.size(), 4u);
  // Three copies of the first packet (two ignored), then the second packet.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(uploads[i].data[0], uploads[0].data[0]);
    EXPECT_EQ(uploads[i].data[1], 4);
    EXPECT_EQ(uploads[i].data[2], 12);
  }
  EXPECT_EQ(uploads[3].data[0], uploads[0].data[0] + 1);
  EXPECT_EQ(uploads[3].data[1], 2);
  // Unique records: the indexes 1..6 each reach the server, in order.
  std::vector<uint32_t> indexes;
  // Starts at the third copy of the first packet, as the two ignored copies would repeat indexes 1
  // to 4. Record r begins at 3 + r * 12 and holds its index at offset 8, so the second record's
  // index is at byte 23.
  for (size_t i = 2; i < uploads.size(); ++i) {
    for (size_t r = 0; r < uploads[i].data[1]; ++r) indexes.push_back(BE32At(uploads[i].data, 3 + r * 12 + 8));
  }
  EXPECT_EQ(indexes, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST_P(PushDeviceTest, AnswersFormatRequestsAndListDownloadsWithTheRequestsSequence) {
  const auto config = Config(server, tcp());
  PushDevice device(config);
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return s.logged_in; }, 3s));
  const std::string serial = SerialOf(config);
  // Each request gets its own sequence, so the checks below can tell that an answer echoes the
  // request it belongs to.
  server.Request(serial, kCmdRecordFormat, {}, 5);
  server.Request(serial, kCmdListFormat, {}, 6);
  // One record of 7 bytes: the list type in three bytes, then card number 42 in four.
  const uint8_t list[] = {1, 7, 0x0D, 0, 0, 0, 0, 0, 42};
  server.Request(serial, kCmdListDownload, list, 7);
  ASSERT_TRUE(Eventually([&] { return !server.seen(kCmdListDownload).empty(); }));
  ASSERT_TRUE(Eventually([&] { return !server.seen(kCmdRecordFormat).empty() && !server.seen(kCmdListFormat).empty(); }));
  const auto format = server.seen(kCmdRecordFormat)[0];
  EXPECT_EQ(format.sequence, 5);
  EXPECT_EQ(format.data, (Bytes{12, 0x72, 0x01, 0x03, 0x04, 0x17, 0x00}));
  const auto list_format = server.seen(kCmdListFormat)[0];
  EXPECT_EQ(list_format.sequence, 6);
  // The answer is the record size, the configured codes and a closing 0. The configuration already
  // ends in 0, hence two zeros.
  EXPECT_EQ(list_format.data, (Bytes{7, 0x10, 0x84, 0x00, 0x00}));
  const auto ack = server.seen(kCmdListDownload)[0];
  EXPECT_EQ(ack.sequence, 7);
  EXPECT_EQ(ack.data, Bytes{0});
  EXPECT_EQ(device.state().list_downloads.at(0), Bytes(std::begin(list), std::end(list)));
}

TEST_P(PushDeviceTest, UnknownDeviceLogsInAgain) {
  auto config = Config(server, tcp());
  config.login_on_start = false;  // heartbeats from a serial the server never saw
  PushDevice device(config);
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return s.logged_in; }, 3s));
  const auto state = device.state();
  EXPECT_GE(state.unknown_device_replies, 1u);
  const auto seen = server.seen();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].command, config.heartbeat_command);
  EXPECT_EQ(server.seen(kCmdLogin).size(), 1u);
}

TEST_P(PushDeviceTest, SpoiltFramesNeverReachTheQueue) {
  PushDevice device(Config(server, tcp()));
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return s.logged_in; }, 3s));
  PushFaults faults;
  faults.bad_crc = 3;
  device.SetFaults(faults);
  // The device counts a fault down as it uses it, so 0 means all three spoilt frames were made.
  // The next SetFaults replaces the whole set.
  ASSERT_TRUE(Eventually([&] { return device.faults().bad_crc == 0; }));
  faults = {};
  faults.short_frames = 1;
  device.SetFaults(faults);
  ASSERT_TRUE(Eventually([&] { return device.faults().short_frames == 0; }));
  // The short frame's missing half would join the next frame on TCP; a few good frames later
  // the stream is back in step.
  const size_t before = server.seen(kCmdDateTime).size();
  ASSERT_TRUE(Eventually([&] { return server.seen(kCmdDateTime).size() >= before + 3; }));
  const uint64_t bad_crc = tcp() ? server.tcp_rejects().Get(FrameReject::kBadCrc) : server.udp_rejects().Get(FrameReject::kBadCrc);
  // At least three, since on TCP the short frame run together with its successor may fail the
  // check as well.
  EXPECT_GE(bad_crc, 3u);
  for (const auto& item : server.queue().items()) EXPECT_FALSE(CheckDatagram(Bytes(item.payload.begin(), item.payload.begin() + item.length)));
}

TEST_P(PushDeviceTest, DuplicatesAndWrongSizesAreSentAsAsked) {
  PushDevice device(Config(server, tcp()));
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return s.logged_in; }, 3s));
  // Keeps the record unacknowledged, so the device sends the same packet again after the faulty
  // one.
  server.IgnoreUploads(100);
  PushFaults faults;
  faults.wrong_record_size = 1;
  // Set before the record is added, so the fault hits its first upload; it is then used up and the
  // resend claims 12 again.
  device.SetFaults(faults);
  device.AddRecord(sim::upload::SampleRecord(1));
  ASSERT_TRUE(Eventually([&] { return server.seen(kCmdRecordUpload).size() >= 2; }));
  const auto uploads = server.seen(kCmdRecordUpload);
  EXPECT_EQ(uploads[0].data[2], 13);  // claims 13-byte records, carries 12
  EXPECT_EQ(uploads[1].data[2], 12);
  faults = {};
  faults.duplicate = 1;
  const size_t frames = server.seen().size();
  device.SetFaults(faults);
  ASSERT_TRUE(Eventually([&] { return server.seen().size() >= frames + 2; }));
  const auto seen = server.seen();
  EXPECT_EQ(seen[frames].data, seen[frames + 1].data);
  // The duplicate repeats the sequence too, where a newly built frame would step it.
  EXPECT_EQ(seen[frames].sequence, seen[frames + 1].sequence);
}

// TCP only: here one frame may arrive in pieces or several in one write, while a datagram keeps
// its bounds.
TEST(PushDeviceTcp, SplitAndCoalescedWritesAreAllPosted) {
  Responder server;
  PushDevice device(Config(server, true));
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return s.logged_in; }, 3s));
  PushFaults faults;
  faults.split_writes = true;
  device.SetFaults(faults);
  size_t before = server.seen(kCmdDateTime).size();
  ASSERT_TRUE(Eventually([&] { return server.seen(kCmdDateTime).size() >= before + 3; }));
  faults = {};
  faults.coalesce = 5;
  device.SetFaults(faults);
  const size_t heartbeats = device.state().heartbeats_sent;
  before = server.seen(kCmdDateTime).size();
  ASSERT_TRUE(Eventually([&] { return server.seen(kCmdDateTime).size() >= before + 5; }));
  EXPECT_GE(device.state().heartbeats_sent, heartbeats + 5);
  // No reject of any kind means that the listener joined the pieces and cut the merged writes at
  // the right places.
  EXPECT_EQ(server.tcp_rejects().Total(), 0u);
}

TEST(PushDeviceTcp, SecondConnectionWithTheSameSerialTakesOver) {
  Responder server;
  const auto config = Config(server, true);
  PushDevice first(config);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(first.WaitFor([](const auto& s) { return s.logged_in; }, 3s));
  auto second_config = config;
  second_config.source_address = "127.0.2.99";
  PushDevice second(second_config);
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(second.WaitFor([](const auto& s) { return s.logged_in; }, 3s));
  // The second login with this serial makes the listener close the older connection, which the
  // first device notices.
  EXPECT_TRUE(first.WaitFor([](const auto& s) { return s.connection_closed; }, 3s));
  EXPECT_EQ(server.tcp_connections(), 1u);
  // The survivor keeps getting its replies.
  const size_t replies = second.state().commands_received.size();
  EXPECT_TRUE(second.WaitFor([&](const auto& s) { return s.commands_received.size() >= replies + 2; }, 3s));
}

TEST(PushDeviceUdp, ManyDevicesEachFromItsOwnAddress) {
  Responder server;
  std::vector<std::unique_ptr<PushDevice>> devices;
  for (uint8_t n = 1; n <= 20; ++n) {
    devices.push_back(std::make_unique<PushDevice>(Config(server, false, n)));
    devices.back()->AddRecord(sim::upload::SampleRecord(n));
    ASSERT_TRUE(devices.back()->Start());
  }
  for (auto& d : devices) EXPECT_TRUE(d->WaitFor([](const auto& s) { return s.records_acknowledged == 1; }, 5s));
  std::set<std::string> addresses;
  // A set, so a device that logged in more than once still counts once.
  for (const auto& s : server.seen(kCmdLogin)) addresses.insert(s.peer.address);
  EXPECT_EQ(addresses.size(), 20u);
}

TEST(PushDeviceUdp, SilentDeviceSendsNothing) {
  Responder server;
  PushDevice device(Config(server, false));
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return s.logged_in; }, 3s));
  PushFaults faults;
  faults.silent = true;
  device.SetFaults(faults);
  // Lets frames already on their way arrive before the count is taken.
  std::this_thread::sleep_for(50ms);
  const size_t frames = server.seen().size();
  std::this_thread::sleep_for(400ms);  // four heartbeat intervals
  EXPECT_EQ(server.seen().size(), frames);
  // Default faults clear the silence, which shows that the device was only muted and not stopped.
  device.SetFaults({});
  EXPECT_TRUE(Eventually([&] { return server.seen().size() > frames; }));
}

}  // namespace
}  // namespace qv::upload
