// The server manager with simulated pushing devices over UDP and TCP loopback: the step table
// of a device's session (each row: the frame the device sends, the frames the server answers
// with and their sequence numbers), login replies, duplicates, offline and online, list
// downloads, and who may log in.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "common/qvframe.h"
#include "manager_fixture.h"
#include "uploadserver/upload_coder.h"

namespace qv::upload {
namespace {

using sim::upload::PushDevice;
using sim::upload::ServerFrame;
using testing::Callbacks;
using testing::DeviceConfig;
using testing::ManagerTest;
using testing::SerialText16;
using namespace std::chrono_literals;

// Lies outside the real sequence numbers, which run from 0 to 15.
constexpr int kAnySequence = -1;
// The same address that DeviceConfig gives the devices; the session test finds it again as ClockId
// in the decoded records.
const Bytes kAddress{0x12};

// A server frame a row expects: its command, sequence and data (or only the data length).
struct Expect {
  uint16_t command;
  int sequence;
  // No value means that only the length is compared, which suits replies holding the current time.
  // An empty Bytes is a value and demands a reply without data.
  std::optional<Bytes> data;
  size_t length = 0;
};
// Passing {} here expects an empty frame; it does not skip the data check.
Expect Exactly(uint16_t command, int sequence, Bytes data) { return {command, sequence, std::move(data)}; }
Expect OfLength(uint16_t command, int sequence, size_t length) { return {command, sequence, std::nullopt, length}; }

// One row: what the device sends (command 0: nothing, just wait) and what comes back.
struct Step {
  const char* what;
  uint16_t command;
  uint8_t sequence;
  Bytes data;
  // The complete answer in order: one frame too many fails the row just as a missing one does.
  std::vector<Expect> replies;
};

// Builds the 16 login bytes: six zeros, the device number high byte first (7 becomes 0x00, 0x07)
// and the serial.
Bytes LoginData(uint16_t device_number, const std::array<uint8_t, 8>& serial) {
  Bytes d(6, 0);
  d.push_back(static_cast<uint8_t>(device_number >> 8));
  d.push_back(static_cast<uint8_t>(device_number));
  d.insert(d.end(), serial.begin(), serial.end());
  return d;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The test chooses the sequence itself, so that it can check which replies echo it.
void SendFrame(PushDevice& device, uint16_t command, uint8_t sequence, ByteView data) {
  device.SendRaw(BuildFrame(sequence, kAddress, command, data));
}

std::vector<ServerFrame> FramesSince(PushDevice& device, size_t from) {
  const auto all = device.state().frames_received;
  // The min keeps the start within the list, so a count past the end gives an empty result.
  return std::vector<ServerFrame>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
}

std::string Describe(const std::vector<ServerFrame>& frames) {
  std::string s;
  char buf[32];
  for (const auto& f : frames) {
    // A login reply with sequence 3 and two data bytes prints as "0A41/s3/2b".
    std::snprintf(buf, sizeof buf, "%04X/s%d/%zub ", f.command, f.sequence, f.data.size());
    s += buf;
  }
  return s;
}

// Sends the row's frame, waits for its replies and two scans more, and compares everything the
// server sent meanwhile with the row.
void RunStep(PushDevice& device, const Step& step) {
  SCOPED_TRACE(step.what);
  // Counted before sending, because the reply may arrive at once.
  const size_t before = device.state().frames_received.size();
  if (step.command != 0) SendFrame(device, step.command, step.sequence, step.data);
  // The result is not checked: after a time-out the size check below fails and lists what did
  // come. A row without replies passes straight through.
  device.WaitFor([&](const auto& s) { return s.frames_received.size() >= before + step.replies.size(); }, 3s);
  // Leaves time for surplus replies and for two scans of 40 ms, so that anything unexpected is
  // counted too.
  std::this_thread::sleep_for(100ms);
  const auto got = FramesSince(device, before);
  // ASSERT leaves only this function; the calling test goes on with its next row.
  ASSERT_EQ(got.size(), step.replies.size()) << Describe(got);
  for (size_t i = 0; i < got.size(); ++i) {
    const Expect& e = step.replies[i];
    EXPECT_EQ(got[i].command, e.command) << i << ": " << Describe(got);
    if (e.sequence != kAnySequence) {
      EXPECT_EQ(got[i].sequence, e.sequence) << i << ": " << Describe(got);
    }
    if (e.data) {
      EXPECT_EQ(got[i].data, *e.data) << i;
    } else {
      EXPECT_EQ(got[i].data.size(), e.length) << i;
    }
  }
}

// A device with no traffic of its own. Its automatic heartbeats would draw replies that RunStep
// counts as surplus.
sim::upload::PushDeviceConfig Scripted(uint16_t port, bool tcp, uint8_t n) {
  auto c = DeviceConfig(port, tcp, n);
  c.autonomous = false;
  return c;
}

TEST_P(ManagerTest, SessionStepTable) {
  auto config = Scripted(port(), tcp(), 1);
  PushDevice& device = AddDevice(config);
  const Bytes format = Concat({{12}, sim::upload::SampleRecordFormat(), {0}});
  const Bytes list_format{7, 0x10, 0x84, 0};
  const Bytes upload = Concat({{5, 2, 12}, sim::upload::SampleRecord(1), sim::upload::SampleRecord(2)});
  // Claims one record of 13 bytes and really carries 13, a sample plus a zero. The length is thus
  // consistent, and only the clash with the known 12-byte format is tested.
  const Bytes wrong_size = Concat({{6, 1, 13}, sim::upload::SampleRecord(3), {0}});
  const Bytes login = LoginData(0x0101, config.serial);

  // The rows build on each other and must run in this order on one device. Replies echo the
  // device's sequence, while the server's own requests use a counter: clock set 1, record format 2
  // and 3, list format 4, record format 5, clock set 6, record format 7 and 8. A new login forgets
  // the formats but does not restart the counter.
  const Step steps[] = {
      {"heartbeat before any login", 0x0A02, 0, {}, {Exactly(0x0A40, kAnySequence, {1})}},
      {"record upload before any login", 0x0A03, 1, upload, {Exactly(0x0A40, kAnySequence, {1})}},
      {"login: reply with its sequence, then the clock set of the next scan", 0x0A41, 3, login,
       {Exactly(0x0A41, 3, {0x00, 0x0A}), OfLength(0x0181, 1, 8)}},
      {"heartbeat: record format asked, date-time echoes", 0x0A02, 4, {}, {Exactly(0x0402, 2, {}), OfLength(0x0A02, 4, 9)}},
      {"clock heartbeat: asked again", 0x0181, 5, {}, {Exactly(0x0402, 3, {}), OfLength(0x0A02, 5, 9)}},
      {"record format", 0x0402, 3, format, {}},
      {"heartbeat: list format asked", 0x0A02, 6, {}, {Exactly(0x0501, 4, {}), OfLength(0x0A02, 6, 9)}},
      {"list format", 0x0501, 4, list_format, {}},
      {"heartbeat: both known", 0x0A02, 7, {}, {OfLength(0x0A02, 7, 9)}},
      {"records acknowledged with the upload's sequence", 0x0A03, 8, upload, {Exactly(0x0A03, 8, {5, 2, 0})}},
      {"size mismatch: format asked again, no acknowledgement", 0x0A03, 9, wrong_size, {Exactly(0x0402, 5, {})}},
      {"record format again", 0x0402, 5, format, {}},
      {"login again: a new clock set", 0x0A41, 10, login, {Exactly(0x0A41, 10, {0x00, 0x0A}), OfLength(0x0181, 6, 8)}},
      {"formats forgotten at login", 0x0A02, 11, {}, {Exactly(0x0402, 7, {}), OfLength(0x0A02, 11, 9)}},
      {"request counter keeps counting", 0x0A02, 12, {}, {Exactly(0x0402, 8, {}), OfLength(0x0A02, 12, 9)}},
  };
  for (const Step& step : steps) RunStep(device, step);

  // The date-time reply: leading 1, the date and its ISO week.
  const auto frames = device.state().frames_received;
  const auto date_time = std::find_if(frames.begin(), frames.end(), [](auto& f) { return f.command == 0x0A02; });
  ASSERT_NE(date_time, frames.end());
  const Bytes& d = date_time->data;
  EXPECT_EQ(d[0], 1);
  // The expected week is worked out from the date in the reply itself, so the test does not depend
  // on the day it runs.
  EXPECT_EQ(d[8], IsoWeek(d[1] << 8 | d[2], d[3], d[4]));

  // Only the matching upload reached the host, decoded with the frame's address.
  std::lock_guard lock(Callbacks().mu);
  // Three uploads were sent: before the login, matching, and with the wrong size. The lock above
  // is held to the end because the checks keep a reference into the recorder.
  ASSERT_EQ(Callbacks().data.size(), 1u);
  const auto& data = Callbacks().data[0];
  EXPECT_EQ(data.packet, 5);
  EXPECT_EQ(data.count, 2);
  EXPECT_EQ(data.serial, SerialText16(config.serial));
  EXPECT_EQ(data.device, 0x0101);
  EXPECT_EQ(data.records[1].ClockId, 0x12);
  // The table logs in twice, and each login reaches the host.
  ASSERT_EQ(Callbacks().logins.size(), 2u);
  EXPECT_EQ(Callbacks().logins[0].address, "127.0.3.1");
  EXPECT_EQ(Callbacks().logins[0].port, device.local_port());
}

TEST_P(ManagerTest, LoginReplyValueTable) {
  struct Row {
    int32_t value;
    std::optional<Bytes> reply;
  };
  // Values 0 to 65535 go out as two bytes, high byte first. 70000 does not fit and is answered as
  // 10 rather than cut to its low 16 bits (4464), and -1 suppresses the reply.
  const Row rows[] = {{10, Bytes{0x00, 0x0A}}, {0, Bytes{0x00, 0x00}},  {65535, Bytes{0xFF, 0xFF}},
                      {70000, Bytes{0x00, 0x0A}}, {-1, std::nullopt}};
  uint8_t n = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    Callbacks().login_reply = row.value;
    // A new serial for each row, so the clock set is the first request to that device and has
    // sequence 1. The device number 7 is the same in all rows.
    auto config = Scripted(port(), tcp(), n++);
    PushDevice& device = AddDevice(config);
    std::vector<Expect> replies;
    if (row.reply) replies.push_back(Exactly(0x0A41, 9, *row.reply));
    replies.push_back(OfLength(0x0181, 1, 8));  // registered whatever the reply
    RunStep(device, {"login", 0x0A41, 9, LoginData(7, config.serial), replies});
  }
}

TEST_P(ManagerTest, RepeatedFrameWhileQueued) {
  auto config = Scripted(port(), tcp(), 1);
  PushDevice& device = AddDevice(config);
  // The manager thread is held inside the login callback while the device repeats a heartbeat.
  auto gate = std::make_shared<testing::CallbackGate>();
  // The hook shares ownership of the gate, so it stays valid however long the hook is kept.
  Callbacks().Set(Callbacks().on_login, [gate] { gate->Wait(); });
  SendFrame(device, 0x0A41, 1, LoginData(1, config.serial));
  // OnLogin records the login before it runs the hook, so from here on the manager thread is at
  // the gate or about to reach it.
  ASSERT_TRUE(Callbacks().WaitFor([&] { return Callbacks().logins.size() == 1; }));
  SendFrame(device, 0x0A02, 2, {});
  SendFrame(device, 0x0A02, 3, {});
  // Time for both heartbeats to be queued while the manager thread is held.
  std::this_thread::sleep_for(100ms);
  gate->Open();
  // UDP gives four frames: login reply, clock set, record format request and one date-time. TCP
  // handles both heartbeats and gives more, hence the extra pause below.
  device.WaitFor([](const auto& s) { return s.frames_received.size() >= 4; }, 2s);
  std::this_thread::sleep_for(150ms);

  std::vector<int> date_time_sequences;
  for (const auto& f : device.state().frames_received) {
    EXPECT_NE(f.command, 0x0A40) << "a logged-in device was told it is unknown";
    if (f.command == 0x0A02) date_time_sequences.push_back(f.sequence);
  }
  if (tcp()) {
    EXPECT_EQ(date_time_sequences, (std::vector<int>{2, 3}));  // every copy handled
    EXPECT_EQ(manager_->counters().duplicates_merged.load(), 0u);
  } else {
    EXPECT_EQ(date_time_sequences, (std::vector<int>{3}));  // answered once, with the last sequence
    EXPECT_EQ(manager_->counters().duplicates_merged.load(), 1u);
  }
}

TEST_P(ManagerTest, SilentDeviceGoesOfflineAndComesBack) {
  auto config = DeviceConfig(port(), tcp(), 1);
  PushDevice& device = AddDevice(config);
  const std::string serial = SerialText16(config.serial);
  auto last_state = [&] {
    const auto states = Callbacks().StatesOf(serial);
    // 99 stands for no state reported yet, so it matches neither offline (0) nor online (1).
    return states.empty() ? 99 : states.back().state;
  };
  // The predicate runs with the recorder's mutex held, so it reads states directly; calling
  // last_state here would lock the mutex a second time.
  ASSERT_TRUE(Callbacks().WaitFor([&] { return !Callbacks().states.empty() && Callbacks().states.back().state == 1; }));
  auto faults = device.faults();
  faults.silent = true;
  device.SetFaults(faults);
  const auto silent_since = std::chrono::steady_clock::now();
  ASSERT_TRUE(testing::Eventually([&] { return last_state() == 0; }, 5s));
  // The last frame may have left up to one heartbeat interval (100 ms) before the silence began,
  // so the 1200 ms limit can pass after about 1100 ms on this clock.
  EXPECT_GE(std::chrono::steady_clock::now() - silent_since, 1100ms);  // 60 s on the shrunk scale
  faults.silent = false;
  device.SetFaults(faults);
  ASSERT_TRUE(testing::Eventually([&] { return last_state() == 1; }, 5s));
  // Going offline kept the registration: the device is neither dropped nor entered a second time.
  EXPECT_EQ(manager_->device_count(), 1u);
}

// ---- list downloads ----

// Waits until the server has asked the device for its list format (after its second
// heartbeat), then a moment more for the server to take the answer.
bool AskedForListFormat(PushDevice& device) {
  const bool asked = device.WaitFor(
      [](const auto& s) { return std::count(s.commands_received.begin(), s.commands_received.end(), 0x0501) > 0; }, 3s);
  std::this_thread::sleep_for(100ms);
  return asked;
}

TNameListEntry Entry(int32_t type, const char* card) {
  TNameListEntry e{};
  e.listtype = type;
  // Copies no more than the field holds. Shorter text ends in the zeros set above.
  std::memcpy(e.cardno, card, std::min(std::strlen(card), sizeof e.cardno));
  return e;
}

TEST_P(ManagerTest, ListDownloadAcknowledgedOrNot) {
  auto config = DeviceConfig(port(), tcp(), 1);
  PushDevice& device = AddDevice(config);
  const std::string serial = SerialText16(config.serial);
  ASSERT_TRUE(AskedForListFormat(device));
  // 305419896 is 0x12345678, which makes the byte order of the card number visible in the result.
  const TNameListEntry entries[] = {Entry(1, "305419896"), Entry(0, "1")};
  // Returns once the device has acknowledged, so its copy of the list can be read straight away.
  EXPECT_EQ(manager_->DownLoadListCard(serial.c_str(), entries, 2), kListAcknowledged);
  const auto downloads = device.state().list_downloads;
  ASSERT_EQ(downloads.size(), 1u);
  // Two records of 7 bytes follow the count and size, 16 bytes in all. List type 1 becomes 0x0D
  // and type 0 becomes 0x0E.
  EXPECT_EQ(downloads[0], (Bytes{2, 7, 0x0D, 0, 0, 0x12, 0x34, 0x56, 0x78, 0x0E, 0, 0, 0, 0, 0, 1}));
  // Every list type but 0 goes out as an allowed card, the allow-charge (12) and second-kind (17)
  // types too.
  const TNameListEntry other_types[] = {Entry(12, "2"), Entry(17, "3"), Entry(-1, "4")};
  EXPECT_EQ(manager_->DownLoadListCard(serial.c_str(), other_types, 3), kListAcknowledged);
  ASSERT_EQ(device.state().list_downloads.size(), 2u);
  EXPECT_EQ(device.state().list_downloads[1],
            (Bytes{3, 7, 0x0D, 0, 0, 0, 0, 0, 2, 0x0D, 0, 0, 0, 0, 0, 3, 0x0D, 0, 0, 0, 0, 0, 4}));

  // A device that refuses the list: no acknowledgement in time.
  auto refusing = DeviceConfig(port(), tcp(), 2);
  // A non-zero status is an answer, but it does not count as an acknowledgement.
  refusing.list_ack_status = 1;
  PushDevice& other = AddDevice(refusing);
  ASSERT_TRUE(AskedForListFormat(other));
  EXPECT_EQ(manager_->DownLoadListCard(SerialText16(refusing.serial).c_str(), entries, 1), kListNotAcknowledged);
  // The list did reach the device, and the manager sent it just once.
  EXPECT_EQ(other.state().list_downloads.size(), 1u);
}

TEST_P(ManagerTest, ListDownloadBadRequestTable) {
  auto config = DeviceConfig(port(), tcp(), 1);
  PushDevice& device = AddDevice(config);
  const std::string serial = SerialText16(config.serial);
  // With the list format known, a refusal below comes from the row's own input and not from a
  // missing format.
  ASSERT_TRUE(AskedForListFormat(device));
  struct Row {
    const char* what;
    const char* serial;
    TNameListEntry entry;
    int32_t count;
  };
  // The last card number is 2 to the power of 64, one more than 64 bits can hold.
  const Row rows[] = {
      {"unknown serial", "0123456789abcdff", Entry(1, "1"), 1},
      {"upper-case serial is another serial", "0123456789ABCD01", Entry(1, "1"), 1},
      {"no entries", serial.c_str(), Entry(1, "1"), 0},
      {"more than 16", serial.c_str(), Entry(1, "1"), 17},
      {"card number with a letter", serial.c_str(), Entry(1, "12a4"), 1},
      {"empty card number", serial.c_str(), Entry(1, ""), 1},
      {"card number past 64 bits", serial.c_str(), Entry(1, "18446744073709551616"), 1},
  };
  // Seventeen entries, so that the row with a count of 17 still points at real memory.
  std::vector<TNameListEntry> block(17);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::fill(block.begin(), block.end(), row.entry);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager_->DownLoadListCard(row.serial, block.data(), row.count), kListBadRequest);
    // Well under the 1000 ms acknowledgement wait, so the request was turned down without waiting
    // for the device.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  }
  EXPECT_TRUE(device.state().list_downloads.empty());
}

TEST_P(ManagerTest, ListFormatUnknownAsksTheDevice) {
  auto config = Scripted(port(), tcp(), 1);
  PushDevice& device = AddDevice(config);
  // Only logs in. The scripted device sends no heartbeat, so the server has had no occasion to ask
  // for the list format.
  RunStep(device, {"login", 0x0A41, 2, LoginData(1, config.serial),
                   {Exactly(0x0A41, 2, {0x00, 0x0A}), OfLength(0x0181, 1, 8)}});
  const size_t before = device.state().frames_received.size();
  const TNameListEntry entry = Entry(1, "1");
  EXPECT_EQ(manager_->DownLoadListCard(SerialText16(config.serial).c_str(), &entry, 1), kListBadRequest);
  ASSERT_TRUE(device.WaitFor([&](const auto& s) { return s.frames_received.size() > before; }, 2s));
  const auto asked = FramesSince(device, before);
  EXPECT_EQ(asked[0].command, 0x0501);
  // The clock set after the login took request number 1, so this one is 2.
  EXPECT_EQ(asked[0].sequence, 2);
}

TEST_P(ManagerTest, ListDownloadFromInsideACallbackFailsAtOnce) {
  auto config = DeviceConfig(port(), tcp(), 1);
  const std::string serial = SerialText16(config.serial);
  // The device keeps uploading until the teardown stops the manager, so the hook runs on after
  // this body has ended: it owns what it writes and the serial it sends to.
  struct Outcome {
    // -1 marks a result not yet written; both the hook and the wait below test for it.
    std::atomic<int32_t> result{-1};
    std::atomic<int64_t> took_ms{-1};
  };
  const auto outcome = std::make_shared<Outcome>();
  Callbacks().Set(Callbacks().on_data, [this, outcome, serial] {
    if (outcome->result.load() != -1) return;  // the first call's outcome is the one checked
    const TNameListEntry entry = Entry(1, "1");
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = manager_->DownLoadListCard(serial.c_str(), &entry, 1);
    // Stored before result, because the test reads took_ms as soon as it sees result change.
    outcome->took_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    outcome->result = result;
  });
  PushDevice& device = AddDevice(config);
  device.AddRecord(sim::upload::SampleRecord(1));
  ASSERT_TRUE(testing::Eventually([&] { return outcome->result.load() != -1; }, 5s));
  EXPECT_EQ(outcome->result.load(), kListNotAcknowledged);
  // The hook runs on the manager thread. Waiting there for the acknowledgement would take the full
  // 1000 ms, so a quick return shows that the call does not wait.
  EXPECT_LT(outcome->took_ms.load(), 100);
}

// ---- who may log in ----

TEST_P(ManagerTest, RegistryCapAndAllowList) {
  // Port 0 is filled in for each case below, since every StartManager call opens new ports.
  auto first = Scripted(0, tcp(), 1);
  auto second = Scripted(0, tcp(), 2);
  const std::string second_serial = SerialText16(second.serial);
  struct Case {
    const char* what;
    AdmissionRules rules;
    bool first_answered, second_answered;
    const char* log_text;
  };
  // An empty allow-list admits any serial, so with a cap of one the first to arrive wins. In the
  // second case there is room for ten, but only the second serial is listed.
  const Case cases[] = {
      {"cap of one", {1, {}}, true, false, "registry full"},
      {"allow-list", {10, {second_serial}}, false, true, "serial not allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the manager that SetUp started and drops the previous case's devices, so the
    // counters begin at zero.
    StartManager(c.rules);
    first.server_port = second.server_port = port();
    PushDevice& a = AddDevice(first);
    PushDevice& b = AddDevice(second);
    SendFrame(a, 0x0A41, 1, LoginData(1, first.serial));
    // Makes sure that the first login is taken first, as the order decides who gets the only
    // place.
    std::this_thread::sleep_for(50ms);
    SendFrame(b, 0x0A41, 1, LoginData(2, second.serial));
    // A refused login brings no reply to wait for, so the test gives both devices a fixed time.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(a.state().logged_in, c.first_answered);
    EXPECT_EQ(b.state().logged_in, c.second_answered);
    EXPECT_EQ(manager_->device_count(), 1u);
    // Each case refuses exactly one login, by one rule or the other, so the sum covers both.
    EXPECT_EQ(manager_->counters().refused_by_cap.load() + manager_->counters().refused_by_allow_list.load(), 1u);
    EXPECT_NE(settings_.ErrorLog().find(c.log_text), std::string::npos);
    // A refused device keeps being refused; a heartbeat from it is told it is unknown.
    PushDevice& refused = c.first_answered ? b : a;
    SendFrame(refused, 0x0A02, 2, {});
    ASSERT_TRUE(refused.WaitFor([](const auto& s) { return s.unknown_device_replies == 1; }, 2s));
  }
}

// Any device that logged in can send uploads the coder rejects (a count of 17); the log keeps
// the first 100 lines and then one per 1000, each with the count so far.
TEST_P(ManagerTest, RejectedUploadFloodLeavesABoundedLog) {
  auto config = Scripted(port(), tcp(), 1);
  PushDevice& device = AddDevice(config);
  RunStep(device, {"login", 0x0A41, 1, LoginData(1, config.serial),
                   {Exactly(0x0A41, 1, {0x00, 0x0A}), OfLength(0x0181, 1, 8)}});
  // Every frame differs (packet number and a trailing byte), so none is merged as a repeat.
  uint32_t n = 0;
  const auto rejected = [&] {
    ++n;
    // Frame number 300 carries packet 44 and trailing byte 1. The pair repeats only after 65,536
    // frames.
    return BuildFrame(2, kAddress, 0x0A03, Bytes{static_cast<uint8_t>(n), 17, 12, static_cast<uint8_t>(n >> 8)});
  };
  constexpr uint64_t kFlood = 20000;
  constexpr uint64_t kChunk = 50;  // well within the UDP receive buffer
  const auto taken = [&] { return manager_->Rejected(FrameReject::kTooManyRecords); };
  while (taken() < kFlood) {
    const uint64_t before = taken();
    // Sends no more than is still missing, so the count can end on exactly 20,000.
    for (uint64_t i = 0; i < std::min(kChunk, kFlood - before); ++i) device.SendRaw(rejected());
    // A datagram the kernel dropped is made up by the next chunk.
    ASSERT_TRUE(testing::Eventually([&] { return taken() > before; }));
    // The result is ignored: if a datagram was lost this runs into its 1 s limit, and the next
    // round sends a replacement.
    testing::Eventually([&] { return taken() >= std::min(kFlood, before + kChunk); }, 1s);
  }
  ASSERT_EQ(taken(), kFlood);
  const std::string log = settings_.ErrorLog();
  size_t lines = 0;
  for (size_t at = log.find("record upload rejected"); at != std::string::npos;
       at = log.find("record upload rejected", at + 1)) {
    ++lines;
  }
  // 100 single lines plus 20000 / 1000 = 20 gives 120.
  EXPECT_EQ(lines, 100u + kFlood / 1000);  // 1..100, then 1000, 2000, .. 20000
  EXPECT_NE(log.find(", 20000 so far"), std::string::npos);
  EXPECT_LT(log.size(), 32u * 1024u);
}

INSTANTIATE_TEST_SUITE_P(Transports, ManagerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tcp" : "Udp"; });

// ---- the list record builder ----

TEST(ListRecordBuilder, FormatCodeTable) {
  // The value is 2 to the power of 32 plus 1, so cutting it shows: up to four bytes only the low 1
  // remains, and from five bytes on the upper 1 appears as well.
  TNameListEntry e = Entry(2, "4294967297");  // 0x1_0000_0001
  // Copied without a terminator; the rest of the field is zero from Entry, which the 16-byte row
  // relies on.
  std::memcpy(e.emp_no, "E0001", 5);
  std::memcpy(e.emp_name, "NAME", 4);
  std::memcpy(e.CustomInfo1, "C1", 2);
  std::memcpy(e.CustomInfo2, "C2", 2);
  std::memcpy(e.CustomInfo3, "C3", 2);
  std::memcpy(e.CustomInfo4, "C4", 2);
  struct Row {
    const char* what;
    Bytes format;
    Bytes record;  // empty: refused
  };
  // The high half of a code picks the field and the low half its width. For card numbers the low
  // half is the width itself (0x84 is 4 bytes); for text fields it is the width less one (0x92 is
  // 3 bytes, 0x9F is 16).
  const Row rows[] = {
      {"list type", {0x10}, {0x0D, 0, 0}},
      {"card number, 2 to 5 and 8 bytes", {0x82, 0x83, 0x84, 0x85},
       {0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x01}},
      {"card number, 8 bytes", {0x88}, {0, 0, 0, 1, 0, 0, 0, 1}},
      {"employee number 3 bytes", {0x92}, {'E', '0', '0'}},
      {"name 4 bytes", {0xA3}, {'N', 'A', 'M', 'E'}},
      {"custom fields 2 bytes each", {0xB1, 0xC1, 0xD1, 0xE1}, {'C', '1', 'C', '2', 'C', '3', 'C', '4'}},
      {"text field widths reach 16", {0x9F}, {'E', '0', '0', '0', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"format ends at a NUL", {0x10, 0x00, 0x82}, {0x0D, 0, 0}},
      {"code outside the table", {0x10, 0x7F}, {}},
      {"code 0x81", {0x81}, {}},
      {"code 0xF0", {0xF0}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    UploadBuffer out;
    const bool built = BuildListRecord(row.format, e, out);
    EXPECT_EQ(built, !row.record.empty());
    if (built) {
      // Compares just the expected length; what the buffer holds after it is not checked.
      EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(row.record.size())), row.record);
    }
  }
}

TEST(ListRecordBuilder, RecordsFitOneFrame) {
  const TNameListEntry entries[16] = {};
  const Bytes format{0x10};
  Bytes out;
  // 16 entries of 127 bytes (2,032 record bytes) fit a 2,048-byte frame; 128 bytes do not.
  EXPECT_TRUE(BuildListRecords(format, 127, entries, 16, out));
  // The format fills only 3 bytes of each entry, yet every record takes the full 127.
  EXPECT_EQ(out.size(), 16u * 127u);
  EXPECT_FALSE(BuildListRecords(format, 128, entries, 16, out));
  // A record size of zero, no entries and a null list are each refused.
  EXPECT_FALSE(BuildListRecords(format, 0, entries, 1, out));
  EXPECT_FALSE(BuildListRecords(format, 7, entries, 0, out));
  EXPECT_FALSE(BuildListRecords(format, 7, nullptr, 1, out));
}

}  // namespace
}  // namespace qv::upload
