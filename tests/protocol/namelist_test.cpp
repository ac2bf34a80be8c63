// Name-list commands against the simulated device's name lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "sim_driver.h"
#include "sim/aeproto/namelist.h"

namespace qv::testing {
namespace {

using sim::ae::NameListStore;

// Exercises the name-list calls over the UDP and the pty link: record format, counts, card lists,
// card test, downloads, deletion and reading back. A format text is a row of field codes whose
// widths add up to the record length, and the downloads and reads depend on that length. Tests
// work on the simulated device's NameListStore or script a single reply with ReplyOnce. Where bad
// arguments must send nothing, they compare the request count before and after the call.
class NameLists : public DriverOnSimDevice {
 protected:
  // Tests one card; the block is freed here.
  int32_t Test(const char* card, int32_t& state, int32_t& value, Bytes* block = nullptr) {
    // Starting from null keeps the free below valid when the call hands out no block.
    uint8_t* raw = nullptr;
    const int32_t rc = driver_->NewTestListCard(card, &state, &value, &raw);
    // The call reports no length, so the copy ends at the first zero byte; a block with a zero
    // inside would be cut there.
    if (block != nullptr && raw != nullptr) block->assign(raw, raw + std::strlen(reinterpret_cast<char*>(raw)));
    std::free(raw);
    return rc;
  }
};

TEST_P(NameLists, FormatRoundTripAndInclusionCheck) {
  // 8 is the record length, 4 + 1 + 3 for the three codes. The request carries just the codes and
  // a closing zero, not this number.
  ASSERT_EQ(driver_->SetListCardSaveForamt("\x84\xF1\x10", 8), 0);
  EXPECT_EQ(LastCommand(), 0x0581);
  EXPECT_EQ(LastSent(), (Bytes{0x84, 0xF1, 0x10, 0x00}));
  std::vector<char> text(1024, 'x');
  int32_t length = 0;
  ASSERT_EQ(driver_->ReadListCardSaveFormat(&length, text.data()), 0);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(std::string(text.data()), "\x84\xF1\x10");

  struct Case {
    Bytes reply;
    int32_t result;
  };
  // The reply must contain the codes that were sent: 84 10 lacks F1 and fails, as do the shorter
  // ones.
  const Case cases[] = {{{0x84, 0xF1, 0x10, 0x00}, 0}, {{0x84, 0x10}, 9}, {{0x84}, 9}, {{}, 9}};
  for (const auto& c : cases) {
    ReplyOnce(0x0581, c.reply);
    EXPECT_EQ(driver_->SetNameListFormatEx("\x84\xF1\x10", 8), c.result);
  }
  EXPECT_EQ(driver_->SetNameListFormatEx(nullptr, 0), 12);
}

TEST_P(NameLists, CountsFromReplyByteZeroAndTheLongerReplies) {
  ReplyOnce(0x0502, {0x23, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4});
  int32_t v[7];
  ASSERT_EQ(driver_->ReadListCardTotal(&v[0], &v[1], &v[2], &v[3], &v[4]), 0);
  // This call turns reply byte 0 into a value of its own, 0x23 becoming 5, while the longer call
  // below hands out 0x23 unchanged. The other four are 32-bit numbers with the high byte first.
  EXPECT_EQ(std::vector<int32_t>(v, v + 5), (std::vector<int32_t>{5, 1, 2, 3, 4}));

  // Values 6 and 7 come only from replies longer than 20 and 24 bytes.
  struct Case {
    size_t length;
    std::vector<int32_t> values;
  };
  const Case cases[] = {
      {17, {0x23, 1, 2, 3, 4, 0, 0}},
      {21, {0x23, 1, 2, 3, 4, 5, 0}},
      {25, {0x23, 1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    Bytes reply{0x23};
    for (uint8_t k = 1; k <= 6; ++k) reply.insert(reply.end(), {0, 0, 0, k});
    // The reply is built with all six numbers, 25 bytes, and then cut: 21 bytes leave five of
    // them.
    reply.resize(c.length);
    ReplyOnce(0x0502, reply);
    // Starting from -1 shows that the call writes 0 for the values a short reply lacks.
    std::fill(v, v + 7, -1);
    ASSERT_EQ(driver_->ReadDeviceNameListCount(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 7), c.values) << c.length << " bytes";
  }
}

TEST_P(NameLists, MaximumCountMustBeGrantedInFull) {
  int32_t maximum = 5000;
  ASSERT_EQ(driver_->SetListCardTotal(&maximum), 0);
  // 5000 is 0x1388.
  EXPECT_EQ(LastSent(), (Bytes{0, 0, 0x13, 0x88}));
  EXPECT_EQ(maximum, 5000);
  maximum = 40000;  // the device holds at most 30000
  EXPECT_EQ(driver_->SetListCardTotal(&maximum), 9);
  // When the call fails, the caller's number stays as it was instead of turning into what the
  // device granted.
  EXPECT_EQ(maximum, 40000);

  struct Case {
    Bytes count;  // reply bytes 5-8
    size_t length;
    int32_t result, maximum;
  };
  // A grant above the request passes and is handed back: 0x1770 is 6000. 0x0FA0 is 4000, less than
  // the 5000 asked for, and fails. The last row grants enough, but its reply is one byte short of
  // 17.
  const Case cases[] = {
      {{0, 0, 0x13, 0x88}, 17, 0, 5000},
      {{0, 0, 0x17, 0x70}, 17, 0, 6000},
      {{0, 0, 0x0F, 0xA0}, 17, 9, 5000},
      {{0, 0, 0x13, 0x88}, 16, 9, 5000},
  };
  for (const auto& c : cases) {
    Bytes reply(5, 0);
    reply.insert(reply.end(), c.count.begin(), c.count.end());
    reply.resize(c.length, 0);
    ReplyOnce(0x0582, reply);
    maximum = 5000;
    EXPECT_EQ(driver_->CmdSetListCardTotal(&maximum), c.result);
    EXPECT_EQ(maximum, c.maximum);
  }
}

TEST_P(NameLists, CardListBytesAndTheCardTest) {
  const uint8_t card[] = {0xAA, 0xBB, 0xCC, 0xDD};
  // The first argument picks the opening byte. With 1 it is 0x0D, followed by the second and third
  // arguments and six bitmap bytes, which are FF when no bitmap is given. With 0 it is 0x0E, and
  // the third argument and the bitmap are left out. Entry count, entry length and the entries
  // close both forms.
  ASSERT_EQ(driver_->DownLoadCardList(1, 1, 0x05, nullptr, 1, 4, card), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x0D, 0x01, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x04, 0xAA, 0xBB, 0xCC, 0xDD}));
  const uint8_t bitmap[] = {1, 2, 3, 4, 5, 6};
  // Four card bytes and three name bytes make up the entry length of 7.
  const uint8_t named[] = {0x24, 0x68, 0x13, 0x57, 'A', 'n', 'n'};
  ASSERT_EQ(driver_->DownLoadCardList(1, 0x03, 0x02, bitmap, 1, 7, named), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x0D, 0x03, 0x02, 1, 2, 3, 4, 5, 6, 0x01, 0x07, 0x24, 0x68, 0x13, 0x57, 'A', 'n', 'n'}));
  ASSERT_EQ(driver_->DownLoadCardList(0, 0, 0, nullptr, 1, 4, card), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x0E, 0x00, 0x01, 0x04, 0xAA, 0xBB, 0xCC, 0xDD}));

  // 610800471 is 0x24681357: on the allowed list with its name behind the card field.
  int32_t state = -1, value = -1;
  Bytes block;
  ASSERT_EQ(Test("610800471", state, value, &block), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x24, 0x68, 0x13, 0x57}));
  EXPECT_EQ(state, 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(block, (Bytes{0x24, 0x68, 0x13, 0x57, 'A', 'n', 'n'}));
  // The card went out above in both the 0x0D and the 0x0E form, so this result depends on those
  // two downloads. Card 1 was in neither and gives 0.
  ASSERT_EQ(Test("2864434397", state, value), 0);  // 0xAABBCCDD: on both lists
  EXPECT_EQ(state, 3);
  ASSERT_EQ(Test("1", state, value), 0);
  EXPECT_EQ(state, 0);

  // A refused download reports the status; a length that does not fit its byte sends nothing.
  With<NameListStore>([](NameListStore& s) { return s.refuse_status = 4; });
  EXPECT_EQ(driver_->DownLoadCardList(1, 0, 0, nullptr, 1, 4, card), 1004);
  ReplyOnce(0x05C2, {});
  EXPECT_EQ(driver_->CmdDownLoadCardList(1, 0, 0, nullptr, 1, 4, card), 9);
  const size_t before = RequestCount();
  std::vector<uint8_t> many(256, 1);
  EXPECT_EQ(driver_->DownLoadCardList(1, 0, 0, nullptr, 1, 256, many.data()), 12);
  // Card text that is not a decimal number ends with 8, while the length that is too large gives
  // 12.
  EXPECT_EQ(Test("12ab", state, value), 8);
  EXPECT_EQ(RequestCount(), before);
}

TEST_P(NameLists, CardTestResultMapping) {
  struct Case {
    uint8_t byte;
    int32_t state;
  };
  // The low nibble decides: 0xFD gives 1 just as 0x0D does. Where the nibble has no mapping, the
  // whole byte is handed out, so 0x30 stays 0x30 and does not become 0.
  const Case cases[] = {{0x0F, 0}, {0x0D, 1}, {0x0E, 2}, {0x0C, 3}, {0x05, 5}, {0xFD, 1}, {0x30, 0x30}};
  for (const auto& c : cases) {
    ReplyOnce(0x05C3, {c.byte, 0x42, 0x99, 'O', 'K'});
    int32_t state = -1, value = -1;
    Bytes block;
    ASSERT_EQ(Test("610800471", state, value, &block), 0);
    EXPECT_EQ(state, c.state) << int(c.byte);
    EXPECT_EQ(value, 0x42);
    EXPECT_EQ(block, (Bytes{'O', 'K'}));  // reply byte 2 is not handed out
  }
}

TEST_P(NameLists, DownloadLaidOutFromTheFormatText) {
  NameListEntry entry{};
  entry.card_number = "24681357";
  entry.fourth_value = 7;
  ASSERT_EQ(driver_->NameListDownLoad(1, 5, 0, "\x84\xF1", &entry, 0), 0);
  EXPECT_EQ(LastCommand(), 0x05C4);
  // The head is the entry count and the record length, here 5 / 1 = 5. The card digits are packed
  // in pairs and sent last pair first, so 24681357 becomes 57 13 68 24.
  EXPECT_EQ(LastSent(), (Bytes{0x01, 0x05, 0x57, 0x13, 0x68, 0x24, 0x07}));

  // Read back and found by the card test.
  std::vector<uint8_t> entries(1024, 0xEE);
  // The count goes in as the number of entries wanted and comes back as the number received.
  int32_t count = 16, length = 0, data_length = 0;
  ASSERT_EQ(driver_->ReadDeviceListCard(&count, 0, &length, entries.data(), &data_length), 0);
  EXPECT_EQ(LastSent(), (Bytes{16, 0, 0, 0, 0}));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(data_length, 5);
  // The sixth byte was 0xEE before the call, so the 0 shows that the space behind the data is
  // cleared.
  EXPECT_EQ(Bytes(entries.begin(), entries.begin() + 6), (Bytes{0x57, 0x13, 0x68, 0x24, 0x07, 0x00}));
  int32_t state = -1, value = -1;
  ASSERT_EQ(Test("24681357", state, value), 0);
  EXPECT_EQ(state, 1);

  // Every field kind at its offset: fill, time block, card, employee number, name, money, times.
  const uint8_t time_block[7] = {9, 1, 2, 3, 4, 5, 6};
  const uint8_t number[3] = {'0', '4', '2'};
  const uint8_t name[2] = {0xD5, 0xC5};
  NameListEntry full{};
  full.card_number = "00001234";
  full.first_number = 0x01020304;
  full.second_number = -1;
  full.third_value = 0x1FF;
  full.fourth_value = 3;
  full.blocks[0] = number;
  full.blocks[1] = name;
  full.time_block = time_block;
  const char format[] = "\x10\x11\x84\x92\xA1\xF0\xF1\x7F";
  NameListEntry two[2] = {full, full};
  With<NameListStore>([](NameListStore& s) { return s.download_verdict = 0; });
  ReplyOnce(0x05C4, {0, 2, 29, 0});
  // The widths 3, 7, 4, 3, 2, 9, 1 and 0 give 29 bytes a record, 58 for two. The last argument is
  // the highest index in the array, 1 for two entries.
  ASSERT_EQ(driver_->NameListDownLoad(2, 58, 0x66, format, two, 1), 0);
  // Code 0x10 puts the third argument, 0x66, in its first byte and zeros behind it. The nine bytes
  // of 0xF0 are the two numbers, high byte first, and the low byte of the third value: 0x1FF goes
  // out as FF.
  const Bytes record{0x66, 0, 0, 9, 1, 2, 3, 4, 5, 6, 0x34, 0x12, 0x00, 0x00, '0', '4', '2', 0xD5, 0xC5,
                     1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3};
  Bytes expected{2, 29};
  expected.insert(expected.end(), record.begin(), record.end());
  expected.insert(expected.end(), record.begin(), record.end());
  EXPECT_EQ(LastSent(), expected);
}

TEST_P(NameLists, DownloadArgumentsTheLayoutCannotUseSendNothing) {
  NameListEntry entry{};
  entry.card_number = "24681357";
  struct Case {
    const char* what;
    int32_t count, total;
    const char* format;
    const char* card;
    int32_t highest;
    int32_t result;
  };
  // Result 8 means the card text is not eight decimal digits; the other rows end with 12. A total
  // of 9 for two entries is no whole record length, and a total of 4 for one entry is less than
  // the five bytes that 84 F1 needs.
  const Case cases[] = {
      {"time block not given", 1, 7, "\x11", "24681357", 0, 12},
      {"name block not given", 1, 2, "\xA1", "24681357", 0, 12},
      {"card number not given", 1, 4, "\x84", nullptr, 0, 12},
      {"card number of 7 digits", 1, 5, "\x84\xF1", "2468135", 0, 8},
      {"card number with a letter", 1, 5, "\x84\xF1", "2468135A", 0, 8},
      {"more entries than the array", 2, 10, "\x84\xF1", "24681357", 0, 12},
      {"total not whole records", 1, 5, "\x84\xF1", "24681357", -1, 12},
      {"total not whole records", 2, 9, "\x84\xF1", "24681357", 1, 12},
      {"fields past the record", 1, 4, "\x84\xF1", "24681357", 0, 12},
      {"no entries", 0, 0, "\x84\xF1", "24681357", 0, 12},
      {"no format", 1, 5, nullptr, "24681357", 0, 12},
      {"more than one frame", 100, 600, "\x84\xF1", "24681357", 99, 12},
  };
  // There are 100 entries because the last row really passes that many.
  std::vector<NameListEntry> entries(100, entry);
  for (const auto& c : cases) {
    for (auto& e : entries) e.card_number = c.card;
    const size_t before = RequestCount();
    EXPECT_EQ(driver_->NameListDownLoad(c.count, c.total, 0, c.format, entries.data(), c.highest), c.result)
        << c.what;
    EXPECT_EQ(RequestCount(), before) << c.what;
  }
}

TEST_P(NameLists, DownloadVerdictIsReplyByteThree) {
  NameListEntry entry{};
  entry.card_number = "24681357";
  struct Case {
    const char* what;
    Bytes reply;
    int32_t result;
  };
  // Counting starts at 0, so the verdict is the fourth byte and a three-byte reply has none.
  const Case cases[] = {
      {"accepted", {0, 1, 5, 0}, 0},
      {"refused", {0, 1, 5, 1}, 9},
      {"too short to judge", {0, 1, 5}, 9},
      {"empty", {}, 9},
  };
  for (const auto& c : cases) {
    ReplyOnce(0x05C4, c.reply);
    EXPECT_EQ(driver_->NewNameListDownLoad(1, 5, 0, "\x84\xF1", &entry, 0), c.result) << c.what;
  }
  driver_->SetClockID(1);
  carrier_->Arm(sim::Fault::kBadCheck);
  // A reply that arrives damaged keeps its own result, 1, and is not reported as a refusal with 9.
  EXPECT_EQ(driver_->NewNameListDownLoad(1, 5, 0, "\x84\xF1", &entry, 0), 1);
}

TEST_P(NameLists, RecordsLaidOutByTheCallerAndDeletion) {
  const uint8_t records[] = {0x57, 0x13, 0x68, 0x24, 0x01, 0x11, 0x11, 0x11, 0x11, 0x00};
  ASSERT_EQ(driver_->DownLoadNameList(2, 5, records, 10), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x02, 0x05, 0x57, 0x13, 0x68, 0x24, 0x01, 0x11, 0x11, 0x11, 0x11, 0x00}));
  EXPECT_EQ(With<NameListStore>([](NameListStore& s) { return s.records.size(); }), 2u);
  // Records of another length than the format's: the device answers status 3.
  EXPECT_EQ(driver_->DownLoadNameList(1, 4, records, 4), 1003);

  // One entry by its card field, then every allowed entry.
  const uint8_t card_field[] = {0x57, 0x13, 0x68, 0x24};
  // The card field is given in the byte order of the stored record, and only the record that
  // starts with it goes.
  ASSERT_EQ(driver_->DeleteNameList(1, card_field, 4), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x01, 0x57, 0x13, 0x68, 0x24}));
  EXPECT_EQ(With<NameListStore>([](NameListStore& s) { return s.records.size(); }), 1u);
  // Code 17 goes out as the single byte 0x11, with no card field behind it.
  ASSERT_EQ(driver_->DeleteNameList(17, nullptr, 0), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x11}));
  EXPECT_EQ(With<NameListStore>([](NameListStore& s) { return s.records.size(); }), 0u);

  With<NameListStore>([](NameListStore& s) { return s.refuse_status = 2; });
  EXPECT_EQ(driver_->DeleteNameList(23, nullptr, 0), 1002);
  ReplyOnce(0x05C1, {});
  EXPECT_EQ(driver_->DeleteNameList(23, nullptr, 0), 9);
  // Null data is accepted with length 0, as above, but not with a length of 4.
  EXPECT_EQ(driver_->DeleteNameList(1, nullptr, 4), 12);
}

TEST_P(NameLists, EntryReadsAreBoundedByTheCallerBuffer) {
  struct Case {
    const char* what;
    Bytes reply;
    int32_t result, count, length, data_length;
  };
  // The reply announces 255 entries of five bytes but holds only 20 bytes, so the count handed out
  // is 20 / 5 = 4.
  Bytes announced_too_many{0xFF, 0x05};
  announced_too_many.resize(2 + 20, 0x31);
  // Of the 1500 bytes, 1024 fit the caller's buffer. They hold 204 whole entries, 1020 bytes,
  // while the data length still reports 1024.
  Bytes past_the_buffer{0xFF, 0x05};
  past_the_buffer.resize(2 + 1500, 0x31);
  const Case cases[] = {
      {"count past the entries sent", announced_too_many, 0, 4, 5, 20},
      {"entries past 1024 bytes", past_the_buffer, 0, 204, 5, 1024},
      {"no data", {}, 9, 3, -1, -1},
  };
  for (const auto& c : cases) {
    // The long reply is left out on a link that cannot carry it.
    if (!CarriesLongReplies(c.reply.size())) continue;
    ReplyOnce(0x0541, c.reply);
    std::vector<uint8_t> entries(1024, 0xEE);
    int32_t count = 3, length = -1, data_length = -1;
    EXPECT_EQ(driver_->CmdReadDeviceListCard(&count, 0, &length, entries.data(), &data_length), c.result) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_EQ(length, c.length) << c.what;
    EXPECT_EQ(data_length, c.data_length) << c.what;
    const size_t filled = c.data_length > 0 ? static_cast<size_t>(c.data_length) : 0;
    // Bytes past the data must be 0, not the 0xEE filler. After a failed read this holds for the
    // whole buffer, though the count and lengths keep their values.
    for (size_t i = 0; i < entries.size(); ++i) ASSERT_EQ(entries[i], i < filled ? 0x31 : 0) << c.what << " " << i;
  }
}

TEST_P(NameLists, ListReorganisationsWaitTheLongTimeOut) {
  protocol::testing::SetLongTimeoutScale(0.025);  // 120 s -> 3 s
  // 2.3 s is above the usual 2 s and below the scaled 3 s. Deletion and the new maximum therefore
  // pass only with the long limit, while the card download further down has the usual one and must
  // time out.
  carrier_->SetLateDelay(std::chrono::milliseconds(2300));
  carrier_->Arm(sim::Fault::kLate);
  EXPECT_EQ(driver_->DeleteNameList(23, nullptr, 0), 0);
  carrier_->Arm(sim::Fault::kLate);
  int32_t maximum = 100;
  EXPECT_EQ(driver_->SetListCardTotal(&maximum), 0);
  carrier_->Arm(sim::Fault::kLate);
  const uint8_t card[] = {1, 2, 3, 4};
  EXPECT_EQ(driver_->DownLoadCardList(1, 0, 0, nullptr, 1, 4, card), TimeoutResult());
  // The scale outlives this test unless it is put back. The checks above are EXPECT, not ASSERT,
  // so this line is reached even when one of them fails.
  protocol::testing::SetLongTimeoutScale(1);
}

INSTANTIATE_TEST_SUITE_P(Links, NameLists, ::testing::Values(Link::kUdp, Link::kPty), LinkName);

}  // namespace
}  // namespace qv::testing
