// The list memory decoders, the card buckets and the door-pass period mask, and the texts of
// the file download's progress view.
#include <gtest/gtest.h>

#include <map>

#include "oldprotocol/list_memory.h"
#include "oldprotocol/progress_texts.h"
#include "platform/codepage.h"

namespace qv::testing {
namespace {

using namespace qv::old;

// Covers the helpers that turn card numbers, periods and list pages into their stored form or
// back, with no driver or link involved. For the list memory, chain heads are read from an index,
// the chains are walked page by page through a read callback, and the collected pages are unpacked
// into fixed-size records. The struct Flash stands in for the device and logs the order of its
// reads. The last test picks the progress texts by code page.
TEST(ListMemory, CardBuckets) {
  // Digits are paired from the right and the pairs summed, keeping the low byte: 396 - 256 = 140.
  // An odd count leaves a single digit in front. An empty text, or one with a blank, sign or
  // letter, has no bucket.
  const struct {
    const char* card;
    std::optional<uint8_t> bucket;
  } cases[] = {
      {"98765", 161},     // 09 + 87 + 65
      {"12", 12},         {"7", 7},          {"99999999", 140},  // 4 x 99 = 396
      {"0000", 0},        {"", std::nullopt}, {"12a4", std::nullopt},
      {"1 2", std::nullopt}, {"-12", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    EXPECT_EQ(CardBucket(c.card), c.bucket);
  }
}

TEST(ListMemory, DoorPeriodMasks) {
  // The mask has one bit per half hour, 48 in six bytes, starting at the lowest bit of the first
  // byte. The slot of the end time is included: 0800 to 1200 sets bits 16 to 24, which gives FF in
  // the third byte and 01 in the fourth.
  const struct {
    const char* periods;
    std::optional<std::string> mask;
  } cases[] = {
      {"08001200", "0000FF010000"},          // slots 16 to 24
      {"1200130008000900", "000007000000"},  // the earlier period clears the later one
      {"24002400", "000000000080"},          // 2359 to 2359: the last slot
      {"00002400", "FFFFFFFFFFFF"},
      {"0000000008001200", "0100FF010000"},  // a later period keeps an earlier one's slots
      {"0800120", std::nullopt},
      {"", std::nullopt},
      {"08601200", std::nullopt},            // minute 60
      {"25001200", std::nullopt},
      {"08:01200", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.periods);
    EXPECT_EQ(DoorPeriodMask(c.periods), c.mask);
  }
}

// A flash of pages: page number -> next page, each page with `entries` occupied entries.
struct Flash {
  std::map<uint16_t, Bytes> pages;
  std::vector<uint16_t> reads;

  void Page(uint16_t number, uint16_t next, size_t entries, uint8_t card_byte = 0x11) {
    Bytes page(kListPageBytes, 0);
    for (size_t i = 0; i < 16; ++i) {
      uint8_t* e = page.data() + i * 16;
      if (i < entries) {
        e[0] = card_byte;
        e[1] = static_cast<uint8_t>(i);
        for (size_t k = 8; k < 14; ++k) e[k] = static_cast<uint8_t>(0xA0 + k);
      } else {
        // A free entry is marked by 0xFF in its byte 7; the other bytes may stay zero.
        e[7] = 0xFF;
      }
    }
    // The next page number, low byte first, lies in the last two bytes of the sixteenth entry (15
    // * 16 + 14 = 254), so it is written after the entries.
    page[254] = static_cast<uint8_t>(next);
    page[255] = static_cast<uint8_t>(next >> 8);
    pages[number] = page;
  }
  bool Read(uint16_t number, MutableByteView out) {
    // The read is logged before the lookup, so a page that is missing still counts as read.
    reads.push_back(number);
    const auto it = pages.find(number);
    if (it == pages.end()) return false;
    std::copy(it->second.begin(), it->second.end(), out.begin());
    return true;
  }
};

TEST(ListMemory, ChainsAreFollowedOnceEach) {
  Bytes index(kListIndexBytes, 0);
  // The index holds two bytes per bucket, low byte first, so bucket 200 sits at bytes 400 and 401.
  auto head = [&](size_t bucket, uint16_t page) {
    index[2 * bucket] = static_cast<uint8_t>(page);
    index[2 * bucket + 1] = static_cast<uint8_t>(page >> 8);
  };
  head(0, 5);
  head(3, 0x1000);  // above 4095: no chain
  head(200, 9);
  Flash flash;
  flash.Page(5, 7, 16);
  flash.Page(7, 0xFFFF, 3);  // the next number above 4095 ends the chain
  flash.Page(9, 0, 15);
  const auto heads = ReadListChainHeads(index);
  // A head of 0 means that the bucket has no chain, and a number above 4095 is turned into it.
  EXPECT_EQ(heads[3], 0);
  std::vector<std::pair<size_t, uint16_t>> progress;
  std::vector<Bytes> pages;
  ASSERT_EQ(WalkListChains(heads, [&](uint16_t p, MutableByteView out) { return flash.Read(p, out); },
                           [&](size_t bucket, uint16_t p) { progress.emplace_back(bucket, p); }, pages),
            ChainWalk::kDone);
  EXPECT_EQ(flash.reads, (std::vector<uint16_t>{5, 7, 9}));
  EXPECT_EQ(progress, (std::vector<std::pair<size_t, uint16_t>>{{0, 5}, {0, 7}, {200, 9}}));

  // 16 + 3 + 15 entries; the sixteenth entry of the first page carries the next page number
  // and still counts.
  std::vector<uint8_t> records(40 * kListRecordSize, 0xEE);
  EXPECT_EQ(UnpackListPages(pages, {}, true, records.data(), 40), 34u);
  // The last argument is the room in records; unpacking stops there instead of writing past it.
  EXPECT_EQ(UnpackListPages(pages, {}, true, records.data(), 10), 10u);
  const uint8_t* first = records.data();
  EXPECT_EQ(Bytes(first + kListRecordData, first + kListRecordData + 6), (Bytes{0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD}));
  EXPECT_EQ(Bytes(first + 33, first + 39), Bytes(6, 0));
  // Card bytes are stored with the lowest pair first: 0x11, 0x00 gives ...0011, and the next
  // entry's 0x11, 0x01 gives ...0111, padded to ten digits.
  EXPECT_STREQ(reinterpret_cast<const char*>(first + kListRecordCard), "0000000011");
  EXPECT_STREQ(reinterpret_cast<const char*>(first + kListRecordSize + kListRecordCard), "0000000111");
  EXPECT_EQ(first[kListRecordPrefix], 0);
  // Without the data flag the data bytes are zeroed, so nothing of the previous call remains in
  // the record.
  UnpackListPages(pages, {}, false, records.data(), 1);
  EXPECT_EQ(Bytes(first + kListRecordData, first + kListRecordSize), Bytes(12, 0));
}

TEST(ListMemory, LoopsAndFailedReadsEndTheWalk) {
  // A page already read is not read again, whichever bucket leads to it, so a loop is found before
  // the repeated read: 4, 5, 6 and back to 4 costs three reads. Two buckets sharing a page
  // therefore also end as a loop.
  const struct {
    const char* name;
    std::vector<std::pair<size_t, uint16_t>> heads;
    std::vector<std::pair<uint16_t, uint16_t>> chain;  // page -> next
    ChainWalk result;
    size_t reads;
  } cases[] = {
      {"a page naming itself", {{0, 4}}, {{4, 4}}, ChainWalk::kLoop, 1},
      {"a chain back to its start", {{0, 4}}, {{4, 5}, {5, 6}, {6, 4}}, ChainWalk::kLoop, 3},
      {"two buckets sharing a page", {{0, 4}, {1, 5}}, {{4, 0}, {5, 4}}, ChainWalk::kLoop, 2},
      {"a page that cannot be read", {{0, 4}}, {{4, 8}}, ChainWalk::kReadFailed, 2},
      {"the highest page", {{0, 4095}}, {{4095, 0}}, ChainWalk::kDone, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListChainHeads heads{};
    for (auto [bucket, page] : c.heads) heads[bucket] = page;
    Flash flash;
    for (auto [page, next] : c.chain) flash.Page(page, next, 1);
    std::vector<Bytes> pages;
    // The progress callback may be empty.
    EXPECT_EQ(WalkListChains(heads, [&](uint16_t p, MutableByteView out) { return flash.Read(p, out); }, {}, pages),
              c.result);
    EXPECT_EQ(flash.reads.size(), c.reads);
  }
}

TEST(ProgressTexts, ThreeLanguagesByTheOemCodePage) {
  const ProgressTexts& english = ProgressTextsFor(437);
  EXPECT_EQ(english.stop_question, "Do you want to stop receiving the data?");
  EXPECT_EQ(SavingText(english, 16, 300), "Saving 16/300 records...");
  EXPECT_EQ(StartText(english, 15), "Reading the first data, about 15 seconds.");
  const ProgressTexts& simplified = ProgressTextsFor(936);
  // The texts are held in the bytes of their own code page, so they are converted to UTF-8 before
  // the comparison with the literals here.
  EXPECT_EQ(platform::GbkToUtf8(simplified.confirm_caption), "请确认");
  EXPECT_EQ(platform::GbkToUtf8(SavingText(simplified, 1, 2)), "正在保存第 1/2 条记录...");
  const ProgressTexts& traditional = ProgressTextsFor(950);
  EXPECT_EQ(platform::ConvertCodePage(traditional.stop_question, 950, 65001), "您確實要中止數據接收嗎?");
  EXPECT_EQ(traditional.title, platform::WideToMultiByte(950, u"提示"));
  EXPECT_NE(traditional.error_caption, simplified.error_caption);  // Big5 bytes, not GBK
}

}  // namespace
}  // namespace qv::testing
