// The whole-memory record download ("CA9") against the simulated clock: records in order on the
// calling thread, the fault table, stops from the caller, event 7 and the error log. Every
// download runs under a watchdog, so a thread that does not end fails the run instead of hanging.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clock_link.h"
#include "common/hex.h"
#include "oldprotocol/download_codec.h"
#include "oldprotocol/sd_page_codec.h"

namespace qv::testing {
namespace {

using sim::ascii::OldClock;

// Ends the process when a scope outlives its limit.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : thread_([this, limit] {
    std::unique_lock lock(mu_);
    if (!done_cv_.wait_for(lock, limit, [&] { return done_; })) {
      std::fprintf(stderr, "watchdog: a download did not end\n");
      std::abort();
    }
  }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mu_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// A 16-byte clock record numbered i: the card field, a time, the status, and the XOR.
Bytes ClockRecord(size_t i) {
  Bytes r = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0x34, 0x12, 0, 0, 0, 0,
             0x00, 0x30, 0x12, 0x14, 0x06, 0x18, 0x41, 0};
  uint8_t x = 0;
  for (size_t k = 0; k < 15; ++k) x ^= r[k];
  r[15] = x;
  return r;
}

std::string Hex(const Bytes& b) {
  std::string s;
  for (uint8_t v : b) AppendHex2(s, v);
  return s;
}

// What the callbacks saw, on which thread.
struct Collected {
  std::vector<TOldDownloadRecord> records;
  std::vector<std::thread::id> threads;
  int32_t estimate = -1;
  size_t refuse_at = SIZE_MAX;  // the callback answers false for this record (0-based)
};

bool QV_STDCALL OnRecord(void* user, const void* record) {
  auto* c = static_cast<Collected*>(user);
  TOldDownloadRecord r;
  std::memcpy(&r, record, sizeof r);
  c->records.push_back(r);
  c->threads.push_back(std::this_thread::get_id());
  return c->records.size() - 1 != c->refuse_at;
}

void QV_STDCALL OnStart(void* user, int32_t estimate_ms) { static_cast<Collected*>(user)->estimate = estimate_ms; }

template <class Condition>
void WaitUntil(Condition done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

struct DownloadLink : ClockLink {
  explicit DownloadLink(Wire wire, size_t records) : ClockLink(wire) {
    for (size_t i = 0; i < records; ++i) device.AddRecord(ClockRecord(i));
    driver->set_record_format(32);
  }
};

TEST(RecordDownload, ThousandRecordsInThreeBlocksOnTheCallingThread) {
  Watchdog dog(std::chrono::seconds(60));
  for (Wire wire : {Wire::kPty, Wire::kUdp}) {
    SCOPED_TRACE(WireName(wire));
    DownloadLink link(wire, 1000);
    ASSERT_TRUE(link.ready());
    Collected c;
    EXPECT_EQ(link.driver->ReadAllRecord(link.handle, &c, OnRecord, OnStart), 1000);
    EXPECT_EQ(c.estimate, 15000);
    ASSERT_EQ(c.records.size(), 1000u);
    for (size_t i = 0; i < c.records.size(); ++i) {
      const TOldDownloadRecord& r = c.records[i];
      ASSERT_EQ(+r.Ordinal, static_cast<int32_t>(i + 1));
      ASSERT_EQ(+r.TotalCount, 1000);
      ASSERT_EQ(+r.CheckFailed, 0);
      ASSERT_STREQ(r.RawHex, Hex(ClockRecord(i)).c_str());
      ASSERT_STREQ(r.TimeText, "20180614123000");
      ASSERT_EQ(c.threads[i], std::this_thread::get_id());
    }
    // The header and the three blocks were acknowledged, nothing refused.
    WaitUntil([&] { return link.device.delivered() == 1000u; });
    EXPECT_EQ(link.device.download_acknowledges(), 4u);
    EXPECT_EQ(link.device.download_refusals(), 0u);
    EXPECT_EQ(link.device.delivered(), 1000u);
  }
}

TEST(RecordDownload, FaultTable) {
  Watchdog dog(std::chrono::seconds(120));
  struct Case {
    const char* name;
    size_t records;
    OldClock::DownloadFaults faults;
    size_t refuse_at;
    int32_t result;
    size_t acknowledges;  // of the header and the blocks
    size_t refusals;
    bool shortened = false;  // the device waits are cut to a twentieth
  };
  const Case cases[] = {
      {"one bad header, then a good one", 10, {.bad_xor_headers = 1}, SIZE_MAX, 10, 2, 1},
      {"three headers with a wrong XOR", 10, {.bad_xor_headers = 3}, SIZE_MAX, -7, 0, 3},
      {"three headers with a wrong marker", 10, {.bad_marker_headers = 3}, SIZE_MAX, -8, 0, 3},
      {"not supported", 10, {.not_supported = true}, SIZE_MAX, -5, 0, 0},
      {"no records", 0, {}, SIZE_MAX, 0, 1, 0},
      {"block sum off by one", 10, {.bad_sum_block = 0}, SIZE_MAX, -13, 1, 1},
      {"second block's sum off by one", 450, {.bad_sum_block = 1}, SIZE_MAX, -13, 2, 1},
      {"undecodable pair", 10, {.undecodable_record = 3}, SIZE_MAX, -15, 1, 1},
      {"stall inside a block", 10, {.stall_after_records = 5}, SIZE_MAX, -16, 1, 0, true},
      {"stall in the second block", 450, {.stall_after_records = 420}, SIZE_MAX, -16, 2, 0, true},
      // The thread waits for the rest of the next block while the caller refuses a record.
      {"callback refuses the first record", 450, {.stall_after_records = 420}, 0, -4, 2, 0},
      {"callback refuses while the next block waits", 1000, {.stall_after_records = 850}, 500, -4, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 10-second waits become 500 ms (enough for a header on a loaded machine), the caller's
    // 120 s 6 s.
    TimeoutScale scale(c.shortened ? 0.05 : 1.0);
    DownloadLink link(Wire::kPty, c.records);
    ASSERT_TRUE(link.ready());
    link.device.SetDownloadFaults(c.faults);
    Collected got;
    got.refuse_at = c.refuse_at;
    EXPECT_EQ(link.driver->ReadAllRecord(link.handle, &got, OnRecord, OnStart), c.result);
    // The last handshake bytes may still be on their way to the device.
    WaitUntil([&] {
      return link.device.download_acknowledges() >= c.acknowledges && link.device.download_refusals() >= c.refusals;
    });
    EXPECT_EQ(link.device.download_acknowledges(), c.acknowledges);
    EXPECT_EQ(link.device.download_refusals(), c.refusals);
    if (c.refuse_at != SIZE_MAX) {
      EXPECT_EQ(got.records.size(), c.refuse_at + 1);
    }
    if (c.result == -13) {
      // The refuse bytes follow the block.
      EXPECT_TRUE(EndsWith(link.received(), old::DownloadRefuse(1, 1)));
    }
  }
}

TEST(RecordDownload, RecordsThatFailTheirCheckStopAndAreLogged) {
  Watchdog dog(std::chrono::seconds(30));
  const auto folder = std::filesystem::temp_directory_path() / ("qv_download_log_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  setenv("QV_PATHS_DATADIR", folder.c_str(), 1);
  DownloadLink link(Wire::kPty, 0);
  ASSERT_TRUE(link.ready());
  for (size_t i = 0; i < 5; ++i) {
    Bytes r = ClockRecord(i);
    if (i == 2) r[15] ^= 0xFF;
    link.device.AddRecord(r);
  }
  Collected c;
  EXPECT_EQ(link.driver->ReadAllRecord(link.handle, &c, OnRecord, nullptr), -4);
  ASSERT_EQ(c.records.size(), 3u);
  EXPECT_EQ(+c.records[2].CheckFailed, 1);
  unsetenv("QV_PATHS_DATADIR");

  const std::string log = TodaysErrorLog(folder);
  Bytes bad = ClockRecord(2);
  bad[15] ^= 0xFF;
  EXPECT_NE(log.find(" :  Error: \xBB\xFA\xBA\xC5[01]," + Hex(bad) + "\r\n"), std::string::npos) << log;
  std::filesystem::remove_all(folder);
}

TEST(RecordDownload, WithoutCallbackEachRecordIsSentAsEventSeven) {
  Watchdog dog(std::chrono::seconds(30));
  DownloadLink link(Wire::kPty, 12);
  ASSERT_TRUE(link.ready());
  std::vector<int32_t> ordinals;
  OldEventWindow window([&](const OldAsyncEvent& e) -> intptr_t {
    TOldDownloadRecord r;
    std::memcpy(&r, reinterpret_cast<const void*>(e.wparam), sizeof r);
    ordinals.push_back(+r.Ordinal);
    EXPECT_EQ(e.lparam, 7);
    return 1;
  });
  ASSERT_TRUE(link.driver->QVAsyncSelect(link.handle, &window, 0x400, 7));
  EXPECT_EQ(link.driver->ReadAllRecord(link.handle, nullptr, nullptr, nullptr), 12);
  ASSERT_EQ(ordinals.size(), 12u);
  EXPECT_EQ(ordinals.front(), 1);
  EXPECT_EQ(ordinals.back(), 12);

  // An answer of 0 refuses the record.
  DownloadLink refusing(Wire::kPty, 12);
  ASSERT_TRUE(refusing.ready());
  OldEventWindow no([](const OldAsyncEvent&) -> intptr_t { return 0; });
  ASSERT_TRUE(refusing.driver->QVAsyncSelect(refusing.handle, &no, 0x400, 7));
  EXPECT_EQ(refusing.driver->ReadAllRecord(refusing.handle, nullptr, nullptr, nullptr), -4);
}

TEST(RecordDownload, FeatureOffAsksNothing) {
  DownloadLink link(Wire::kPty, 3);
  ASSERT_TRUE(link.ready());
  Identify(link, 3);
  link.driver->SetCommandSupport(link.handle, 45, false);
  EXPECT_EQ(link.driver->ReadAllRecord(link.handle, nullptr, nullptr, nullptr), -5);
  EXPECT_TRUE(link.device.commands().empty());
}

// Consumption terminals with record pages: sub-kind 2 and 4 records through the page decoders.
// A record that fails its check ends the thread with 241 and its block is refused, never handed
// over with a cleared record in it; the blocks before it were collected. Reached through the
// header, a thread result that is not the announced count is -6; the download without the
// header gives the thread's 241 as it is.
TEST(RecordDownload, PagesOfConsumptionTerminals) {
  Watchdog dog(std::chrono::seconds(60));
  const std::string page =
      "02D2040000010200BC614EAB1200000002051806141230000A0000000012C0DE0000123410270000E803000020180614123000"
      "05000000000000070000010025";
  Bytes record;
  for (size_t i = 0; i < page.size(); i += 2) record.push_back(static_cast<uint8_t>(std::stoi(page.substr(i, 2), nullptr, 16)));
  // Sub-kind 4 keeps 128-byte records: the page twice, its last byte the XOR of the others.
  Bytes record4 = record;
  record4.insert(record4.end(), record.begin(), record.end() - 1);
  uint8_t check = 0;
  for (const uint8_t b : record4) check ^= b;
  record4.push_back(check);
  struct Case {
    const char* name;
    int32_t sub_kind;
    size_t records;
    std::optional<size_t> bad_check_record;
    int32_t result;          // of the download through the header
    int32_t result_without;  // of the download without the header
    size_t collected;
    size_t acknowledges;  // of the header and the blocks
    size_t refusals;
  };
  const Case cases[] = {
      {"all records good", 2, 4, std::nullopt, 4, 4, 4, 2, 0},
      {"the last record of the block fails its check", 2, 4, 3, -6, 241, 0, 1, 1},
      {"a record inside the block fails its check", 2, 4, 1, -6, 241, 0, 1, 1},
      {"a record of the second block fails its check", 2, 402, 401, -6, 241, 400, 2, 1},
      {"sub-kind 4, all records good", 4, 4, std::nullopt, 4, 4, 4, 2, 0},
      {"sub-kind 4, the last record fails its check", 4, 4, 3, -6, 241, 0, 1, 1},
  };
  for (const Case& c : cases) {
    for (const bool through_header : {true, false}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(through_header ? "through the header" : "without the header");
      ClockLink link(Wire::kPty);
      ASSERT_TRUE(link.ready());
      const int32_t format = c.sub_kind == 4 ? 256 : 128;
      link.device.SetRecordFormat(format);
      for (size_t i = 0; i < c.records; ++i) link.device.AddRecord(c.sub_kind == 4 ? record4 : record);
      link.device.SetDownloadFaults({.bad_check_record = c.bad_check_record});
      Identify(link, 3, 9, 1);
      link.driver->Slot(link.slot()).sub_kind = c.sub_kind;
      link.driver->set_record_format(format);
      // The records as handed over: sub-kind 4 hands out the larger record.
      struct Pages {
        size_t size;
        std::vector<Bytes> records;
      } pages{c.sub_kind == 4 ? sizeof(TOldSDRecord4) : sizeof(TOldSDRecord), {}};
      auto on_record = [](void* user, const void* r) QV_STDCALL -> bool {
        auto* p = static_cast<Pages*>(user);
        const auto* bytes = static_cast<const uint8_t*>(r);
        p->records.emplace_back(bytes, bytes + p->size);
        return true;
      };
      if (through_header) {
        EXPECT_EQ(link.driver->SDReadAllRecord(link.handle, &pages, on_record, nullptr), c.result);
      } else {
        // The host asks for the records and accepts the header itself.
        OldQVProtocol& d = *link.driver.get();
        ASSERT_TRUE(d.WriteCommand(link.handle, AsBytes(std::string_view("CA9"))));
        uint8_t header[old::DownloadHeaderSize(1)] = {};
        int32_t got_header = 0;
        ASSERT_TRUE(d.ReadBytes(link.handle, header, sizeof header, &got_header, 2000));
        ASSERT_TRUE(d.WriteRaw(link.handle, old::DownloadAcknowledge(1, 1)));
        EXPECT_EQ(d.SDReadAllRecordEx(link.handle, &pages, on_record, nullptr, 1, static_cast<int32_t>(c.records), 0),
                  c.result_without);
      }
      const std::vector<Bytes>& got = pages.records;
      ASSERT_EQ(got.size(), c.collected);
      WaitUntil([&] {
        return link.device.download_acknowledges() >= c.acknowledges && link.device.download_refusals() >= c.refusals;
      });
      EXPECT_EQ(link.device.download_acknowledges(), c.acknowledges);
      EXPECT_EQ(link.device.download_refusals(), c.refusals);
      if (c.sub_kind == 2 && !got.empty()) {
        TOldSDRecord r;
        std::memcpy(&r, got.back().data(), sizeof r);
        EXPECT_EQ(std::string(r.CardText, 10), "0012345678");
        EXPECT_EQ(+r.BlockIndex, static_cast<int32_t>((got.size() - 1) % 400));
        EXPECT_EQ(+r.TotalCount, static_cast<int32_t>(c.records));
      }
    }
  }
}

}  // namespace
}  // namespace qv::testing
