// Whole name lists read from the simulated clock's list memory, and the broadcast card download
// with its buckets, serial parity and per-card commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "clock_link.h"
#include "oldprotocol/list_memory.h"
#include "platform/serial.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;
using sim::ascii::OldClock;

// A list entry whose card field reads "00000012" and the two digits of n; data bytes n, n+1, ...
Bytes Entry(uint8_t n) {
  // Both digits of n are packed into one BCD byte, so n must stay below 100. For n = 54 the entry
  // begins 0x54, 0x12 and the card reads "0000001254": the field holds its lowest digits first.
  const uint8_t bcd = static_cast<uint8_t>((n / 10) << 4 | (n % 10));
  Bytes e = {bcd, 0x12, 0, 0, 0, 0, 0, 0};
  for (uint8_t k = 0; k < 6; ++k) e.push_back(static_cast<uint8_t>(n + k));
  e.resize(16, 0);
  return e;
}

std::vector<Bytes> Entries(uint8_t from, size_t count) {
  std::vector<Bytes> entries;
  for (size_t i = 0; i < count; ++i) entries.push_back(Entry(static_cast<uint8_t>(from + i)));
  return entries;
}

// Bucket 0: pages 10 -> 11 (16 and 3 entries); bucket 200: page 12 (15 entries).
void StoreList(OldClock& clock, uint32_t index) {
  // The heads go into the index of the given list, while the pages are stored under their own
  // numbers. A next page of 0 ends a chain. Bucket 0 has a full page that runs on, bucket 200 a
  // single page that is not full; together they hold 16 + 3 + 15 = 34 entries.
  clock.SetListChainHead(index, 0, 10);
  clock.SetListChainHead(index, 200, 12);
  clock.SetListPage(10, Entries(0, 16), 11);
  clock.SetListPage(11, Entries(16, 3), 0);
  clock.SetListPage(12, Entries(40, 15), 0);
}

struct Progress {
  int32_t zero, page, percent;
  bool operator==(const Progress&) const = default;
};
// The callback is a plain function pointer without a context argument, so its calls are gathered
// in a global. It must be cleared before a read whose calls are compared.
std::vector<Progress> g_progress;
void QV_STDCALL OnProgress(int32_t zero, int32_t page, int32_t percent) { g_progress.push_back({zero, page, percent}); }

// Memory addresses go out as hex digits of either case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string CardOf(const uint8_t* record) { return reinterpret_cast<const char*>(record + old::kListRecordCard); }

TEST(NameListBatch, WholeListsFromPageChains) {
  // The three readers share one signature, so a pointer to member runs the same checks on them.
  // The index is the byte address of the list's bucket table; with_data tells whether the entry's
  // data bytes reach the record or read as zeros.
  const struct {
    const char* name;
    uint32_t index;
    bool (D::*read)(OldHandle, void*, int32_t, int32_t*, OldProgressCallback);
    bool with_data;
  } lists[] = {
      {"door pass", 512, &D::BatchReadDoorPassCard, true},
      {"allowed", 1024, &D::BatchReadAllowedCard, true},
      {"black", 1536, &D::BatchReadBlackCard, false},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.name);
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    StoreList(link.device, list.index);
    // There is room for 40 records but the list has 34, and the 0xEE fill shows whether a byte
    // after the last record was touched. The count goes in as the room and comes out as the number
    // filled.
    std::vector<uint8_t> records(40 * old::kListRecordSize, 0xEE);
    int32_t count = 40;
    g_progress.clear();
    ASSERT_TRUE((link.driver.get()->*list.read)(link.handle, records.data(), 0, &count, OnProgress));
    ASSERT_EQ(count, 34);
    // The percentage follows the bucket, not the number of cards: both pages of bucket 0 report 0,
    // and page 12 in bucket 200 reports 200 * 100 / 256 = 78.
    EXPECT_EQ(g_progress, (std::vector<Progress>{{0, 10, 0}, {0, 11, 0}, {0, 12, 78}}));
    EXPECT_EQ(CardOf(records.data()), "0000001200");
    EXPECT_EQ(CardOf(records.data() + 18 * old::kListRecordSize), "0000001218");
    const uint8_t* last = records.data() + 33 * old::kListRecordSize;
    EXPECT_EQ(CardOf(last), "0000001254");
    const Bytes data(last + old::kListRecordData, last + old::kListRecordSize);
    EXPECT_EQ(data, list.with_data ? (Bytes{54, 55, 56, 57, 58, 59, 0, 0, 0, 0, 0, 0}) : Bytes(12, 0));
    EXPECT_EQ(records[34 * old::kListRecordSize], 0xEE);  // nothing past the records
    // The index in 32 reads of 16 bytes, then 16 reads per page.
    const auto texts = Texts(link.device);
    // 32 reads of 16 bytes cover the 512 index bytes, two for each of 256 buckets. A page read
    // names the page in four hex digits and the offset in two, so page 10 starts with "000A00" and
    // page 12 ends at offset F0, the 16th read.
    ASSERT_EQ(texts.size(), 32u + 3 * 16);
    char first[8];
    std::snprintf(first, sizeof first, "C02%04X", list.index);
    EXPECT_TRUE(EqualsIgnoringCase(texts.front(), first)) << texts.front();
    EXPECT_TRUE(EqualsIgnoringCase(texts[32], "C03000A00")) << texts[32];
    EXPECT_TRUE(EqualsIgnoringCase(texts.back(), "C03000CF0")) << texts.back();
  }
}

TEST(NameListBatch, BoundsAndBrokenMemory) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  D& d = *link.driver.get();
  std::vector<uint8_t> records(40 * old::kListRecordSize);

  // No room: nothing is asked.
  int32_t count = 0;
  EXPECT_FALSE(d.BatchReadBlackCard(link.handle, records.data(), 0, &count, nullptr));
  EXPECT_TRUE(link.device.commands().empty());

  // An array of 10 for a list of 34.
  StoreList(link.device, 1536);
  count = 10;
  // A full array is not an error. A count equal to the room is the caller's hint that the list may
  // be longer.
  ASSERT_TRUE(d.BatchReadBlackCard(link.handle, records.data(), 0, &count, nullptr));
  EXPECT_EQ(count, 10);

  // An index of 0xFF bytes names no page.
  link.device.SetEeprom(1024, Bytes(512, 0xFF));
  count = 40;
  ASSERT_TRUE(d.BatchReadAllowedCard(link.handle, records.data(), 0, &count, nullptr));
  EXPECT_EQ(count, 0);

  // A chain that leads back to a page already read fails; the count stays as it came.
  link.device.SetListChainHead(512, 3, 20);
  link.device.SetListPage(20, Entries(0, 16), 21);
  link.device.SetListPage(21, Entries(0, 16), 20);
  count = 40;
  g_progress.clear();
  EXPECT_FALSE(d.BatchReadDoorPassCard(link.handle, records.data(), 0, &count, OnProgress));
  EXPECT_EQ(count, 40);
  EXPECT_EQ(g_progress.size(), 2u);

  // A page that does not arrive fails too.
  link.device.Handle("C03", [](const sim::ascii::Command&, sim::ascii::Device&) {
    return std::optional<std::string>("ERROR");
  });
  EXPECT_FALSE(d.BatchReadBlackCard(link.handle, records.data(), 0, &count, nullptr));
  EXPECT_EQ(count, 40);
}

TEST(NameListBatch, ProgressWithoutCallbackIsEventSeven) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  StoreList(link.device, 1536);
  std::vector<uintptr_t> percents;
  OldEventWindow window([&](const OldAsyncEvent& e) {
    percents.push_back(e.wparam);
    return intptr_t{1};
  });
  ASSERT_TRUE(link.driver->QVAsyncSelect(link.handle, &window, 0x500, 7));
  std::vector<uint8_t> records(40 * old::kListRecordSize);
  int32_t count = 40;
  ASSERT_TRUE(link.driver->BatchReadBlackCard(link.handle, records.data(), 0, &count, nullptr));
  window.Pump();
  EXPECT_EQ(percents, (std::vector<uintptr_t>{0, 0, 78}));
}

// --- Broadcast download ---

struct Sent {
  // The handler captures this and appends to counts, so counts is declared first, and a Sent must
  // stay where it was built: a copied handler would still write into the first object.
  std::vector<uintptr_t> counts;
  OldEventWindow window{[this](const OldAsyncEvent& e) {
    EXPECT_EQ(e.message, 0x600u);
    counts.push_back(e.wparam);
    return intptr_t{1};
  }};
};

bool Collect(D& d, OldHandle h, int32_t type, const char* card, const char* prefix = nullptr,
             const char* extra = nullptr, const char* periods = nullptr) {
  // Starting at -1 catches a call that leaves the count alone: collecting must set it to 1 for a
  // card taken and to 0 for one refused. The 0 after the type means collect; 1 and 2 there mean
  // send.
  int32_t count = -1;
  const bool ok = d.BroadCastAllCard(h, nullptr, type, 0, card, prefix, extra, periods, &count, 0);
  EXPECT_EQ(count, ok ? 1 : 0);
  return ok;
}

std::vector<std::string> BucketLines(D& d) {
  std::vector<std::string> lines;
  for (const auto& bucket : d.card_buckets()) lines.insert(lines.end(), bucket.begin(), bucket.end());
  return lines;
}

TEST(NameListBatch, CollectingFillsBuckets) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  D& d = *link.driver.get();
  // A line holds what its type needs, split by tabs: the card alone for type 3, then prefix and
  // extra for type 2, or the period text in two halves for type 1. Card 98765 goes to bucket 161,
  // which equals 9 + 87 + 65, while 12 and 7 go to the buckets of those numbers.
  ASSERT_TRUE(Collect(d, link.handle, 3, "98765"));
  EXPECT_EQ(d.card_buckets()[161], (std::vector<std::string>{"98765"}));
  ASSERT_TRUE(Collect(d, link.handle, 2, "12", "P", "X1"));
  EXPECT_EQ(d.card_buckets()[12], (std::vector<std::string>{"12\tP\tX1"}));
  // Counted in half hours, 0800 is bit 16 and 1200 is bit 24. Setting bits 16 to 24 in six bytes,
  // lowest bit first, gives 00 00 FF 01 00 00, kept as two halves of three bytes.
  ASSERT_TRUE(Collect(d, link.handle, 1, "7", nullptr, nullptr, "08001200"));
  EXPECT_EQ(d.card_buckets()[7], (std::vector<std::string>{"7\t\t0000FF\t010000"}));
  // Type 4 is accepted although it has no text to store; its empty line still counts among the
  // four lines checked after the refusals.
  ASSERT_TRUE(Collect(d, link.handle, 4, "1"));
  EXPECT_EQ(d.card_buckets()[1], (std::vector<std::string>{""}));

  const struct {
    const char* name;
    int32_t type;
    const char* card;
    const char* prefix;
    const char* periods;
  } refused[] = {
      {"no card", 3, nullptr, nullptr, nullptr},
      {"a card that is not digits", 3, "12AB", nullptr, nullptr},
      {"periods of a wrong length", 1, "5", nullptr, "0800120"},
      {"no periods", 1, "5", nullptr, nullptr},
      {"a tab in the prefix", 2, "5", "A\tB", nullptr},
      {"a negative type", -1, "5", nullptr, nullptr},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(Collect(d, link.handle, r.type, r.card, r.prefix, nullptr, r.periods));
  }
  EXPECT_EQ(BucketLines(d).size(), 4u);
  int32_t count = -1;
  EXPECT_FALSE(d.BroadCastAllCard(link.handle, nullptr, 3, 7, nullptr, nullptr, nullptr, nullptr, &count, 0));
  EXPECT_EQ(count, 0);
  // Type 0 empties every bucket.
  ASSERT_TRUE(d.BroadCastAllCard(link.handle, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, &count, 0));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(BucketLines(d).empty());
}

TEST(NameListBatch, SendSpaceParityBucketByBucket) {
  ClockLink link(Wire::kPty);
  ASSERT_TRUE(link.ready());
  Identify(link, 2);
  D& d = *link.driver.get();
  for (const char* card : {"98765", "12", "7"}) ASSERT_TRUE(Collect(d, link.handle, 3, card));
  Sent sent;
  int32_t count = -1;
  ASSERT_TRUE(d.BroadCastAllCard(link.handle, &sent.window, 3, 1, nullptr, nullptr, nullptr, nullptr, &count, 0));
  EXPECT_EQ(count, 3);
  // "ESP4" opens the send, "CHD" without a card clears the list, and "ESP3" follows each card. The
  // cards were collected as 98765, 12, 7 but leave in bucket order: 7, 12, 161.
  EXPECT_EQ(Texts(link.device), (std::vector<std::string>{"ESP4", "CHD", "CHC7", "ESP3", "CHC12", "ESP3", "CHC98765",
                                                          "ESP3"}));
  EXPECT_EQ(sent.counts, (std::vector<uintptr_t>{1, 2, 3}));
  platform::LineSettings line;
  ASSERT_TRUE(platform::GetLineSettings(link.handle, line));
  EXPECT_EQ(line.parity, 4);  // space
  EXPECT_TRUE(BucketLines(d).empty());
  EXPECT_EQ(d.write_gap_ms(), 25);
  EXPECT_EQ(link.device.List("black"), (std::vector<std::string>{"7", "12", "98765"}));
}

TEST(NameListBatch, SendMarkParityPausesAfterEveryCard) {
  ClockLink link(Wire::kPty);
  ASSERT_TRUE(link.ready());
  Identify(link, 2);
  D& d = *link.driver.get();
  ASSERT_TRUE(Collect(d, link.handle, 1, "98765", nullptr, nullptr, "08001200"));
  ASSERT_TRUE(Collect(d, link.handle, 1, "7", nullptr, nullptr, "08001200"));
  int32_t count = -1;
  ASSERT_TRUE(d.BroadCastAllCard(link.handle, nullptr, 1, 2, nullptr, nullptr, nullptr, nullptr, &count, 50));
  EXPECT_EQ(count, 2);
  // The stored line is rearranged for sending: "CQ", both period halves, then the card, with the
  // tabs gone. This mode opens with "ESP0" and follows each card with "ESP1".
  EXPECT_EQ(Texts(link.device), (std::vector<std::string>{"ESP0", "CP", "CQ0000FF0100007", "ESP1",
                                                          "CQ0000FF01000098765", "ESP1"}));
  platform::LineSettings line;
  ASSERT_TRUE(platform::GetLineSettings(link.handle, line));
  EXPECT_EQ(line.parity, 3);  // mark
  // The pause follows each card: the next command comes at least 50 ms after the card.
  const auto commands = link.device.commands();
  EXPECT_GE(commands[3].received_at - commands[2].received_at, std::chrono::milliseconds(50));
  EXPECT_GE(commands[5].received_at - commands[4].received_at, std::chrono::milliseconds(50));
}

TEST(NameListBatch, RefusedCardEndsTheSend) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 2);
  D& d = *link.driver.get();
  for (const char* card : {"1", "2", "3", "4"}) ASSERT_TRUE(Collect(d, link.handle, 3, card));
  link.device.Handle("CHC3", [](const sim::ascii::Command&, sim::ascii::Device&) {
    return std::optional<std::string>("ERROR");
  });
  Sent sent;
  int32_t count = -1;
  EXPECT_FALSE(d.BroadCastAllCard(link.handle, &sent.window, 3, 1, nullptr, nullptr, nullptr, nullptr, &count, 0));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(sent.counts, (std::vector<uintptr_t>{1, 2}));
  EXPECT_TRUE(BucketLines(d).empty());
  EXPECT_EQ(d.write_gap_ms(), 25);
  // The refused card is the last command: no "ESP3" follows it and card 4 is not sent. As the
  // buckets are emptied as well, a caller must collect the cards again before another try.
  EXPECT_EQ(Texts(link.device).back(), "CHC3");

  // A refused start command sends nothing more, and empties the buckets too.
  ASSERT_TRUE(Collect(d, link.handle, 3, "5"));
  link.device.Handle("ESP", [](const sim::ascii::Command&, sim::ascii::Device&) {
    return std::optional<std::string>("ERROR");
  });
  const size_t before = link.device.commands().size();
  EXPECT_FALSE(d.BroadCastAllCard(link.handle, nullptr, 3, 1, nullptr, nullptr, nullptr, nullptr, &count, 0));
  EXPECT_EQ(link.device.commands().size(), before + 1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(BucketLines(d).empty());
}

}  // namespace
}  // namespace qv::testing
