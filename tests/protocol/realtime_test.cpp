// Real-time record query and answer against the simulated device, in hex and decimal card forms.
#include <cstring>
#include <string>

#include "sim/aeproto/realtime.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::ae::RealTimeStore;

// The same card serves both forms: 0x246813 is 2385939 in decimal, and the hex form keeps the
// leading zeros to 16 digits.
constexpr uint8_t kCard[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0x68, 0x13};

// The record's fields are packed: they are read through a copy.
template <class T>
T Copy(T value) {
  return value;
}

// Queue places a raw record in the device for the next query, and LastAnswer returns the newest
// answer the device received. With no answer it gives an empty block, so a test fails on the
// comparison instead of reading from an empty list.
class RealTime : public DriverOnSimDevice {
 protected:
  void Queue(Bytes data) {
    device_.With<RealTimeStore>([&](RealTimeStore& rt) { rt.pending.push_back(std::move(data)); });
  }
  Bytes LastAnswer() {
    return device_.With<RealTimeStore>([](RealTimeStore& rt) { return rt.answers.empty() ? Bytes{} : rt.answers.back(); });
  }
};

TEST_P(RealTime, RecordInHexAndDecimalCardForms) {
  struct Case {
    int32_t hex;
    const char* card;
  };
  for (const Case c : {Case{1, "0000000000246813"}, Case{0, "2385939"}}) {
    Queue(sim::ae::RealTimeRecordData(1, kCard, 2, 3, 4, 256));
    uint8_t present = 9;
    TRealTimeRecord record;
    // The 0xCC pattern exposes fields the driver leaves untouched; card_mode and the reserved
    // bytes are expected to be zero, not 0xCC.
    std::memset(&record, 0xCC, sizeof record);
    ASSERT_EQ(driver_->NewRealReadRecord(c.hex, &present, &record), 0) << c.card;
    EXPECT_EQ(present, 1);
    EXPECT_EQ(Copy(record.first), 1);
    EXPECT_EQ(Copy(record.card_mode), 0);  // cleared, not written
    EXPECT_STREQ(record.card_number, c.card);
    EXPECT_EQ(Copy(record.value1), 2);
    EXPECT_EQ(Copy(record.value2), 3);
    EXPECT_EQ(Copy(record.value3), 4);
    EXPECT_EQ(Copy(record.value), 256u);
    EXPECT_EQ(Bytes(record.reserved, record.reserved + sizeof record.reserved), Fill(sizeof record.reserved, 0));
  }
  // Every byte of a 64-bit card number.
  const uint8_t big[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
  // This card number is 2^64 - 2, so the decimal form has to be produced with unsigned 64-bit
  // arithmetic; a signed value would print as -2.
  Queue(sim::ae::RealTimeRecordData(0, big, 0, 0, 0, 0));
  uint8_t present = 0;
  TRealTimeRecord record{};
  ASSERT_EQ(driver_->NewRealReadRecord(0, &present, &record), 0);
  EXPECT_STREQ(record.card_number, "18446744073709551614");
}

// Result 0 does not mean that a record came: callers have to look at present as well. A single
// byte is handed out as first, 8 or 15 bytes are too few for a record and yield nothing, and only
// an empty reply is an error.
TEST_P(RealTime, ShortRepliesHandOutLittleOrNothing) {
  struct Case {
    const char* what;
    Bytes reply;
    int32_t result;
    int32_t first;
  };
  const Case cases[] = {
      {"no record waiting: one state byte", {0x07}, 0, 7},
      {"8 bytes", Fill(8, 0x11), 0, 0},
      {"15 bytes", Fill(15, 0x11), 0, 0},
      {"no data", {}, 9, 0},
  };
  for (const auto& c : cases) {
    Answer(0x0B01, c.reply);
    uint8_t present = 9;
    TRealTimeRecord record;
    std::memset(&record, 0xCC, sizeof record);
    EXPECT_EQ(driver_->NewRealReadRecord(1, &present, &record), c.result) << c.what;
    EXPECT_EQ(present, 0) << c.what;
    EXPECT_EQ(Copy(record.first), c.first) << c.what;
    EXPECT_STREQ(record.card_number, "") << c.what;
  }
}

// The caller receives a pointer to text owned by the driver, and both query methods write to the
// same place. A card number that is needed after the next query has to be copied first.
TEST_P(RealTime, EarlierQueryHandsOutTextHeldByTheObject) {
  Queue(sim::ae::RealTimeRecordData(1, kCard, 2, 3, 4, 0x01020304));
  TRealTimeQueryRecord record{};
  ASSERT_EQ(driver_->RealtimeContranmitQry(&record), 0);
  ASSERT_NE(record.card_number, nullptr);
  EXPECT_STREQ(record.card_number, "0000000000246813");
  EXPECT_EQ(Copy(record.first), 1);
  EXPECT_EQ(Copy(record.value1), 2);
  EXPECT_EQ(Copy(record.value3), 4);
  EXPECT_EQ(record.value, 0x01020304u);
  const char* text = record.card_number;

  // Eight different bytes, so a swapped or dropped one would show in the text.
  const uint8_t other[8] = {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89};
  Queue(sim::ae::RealTimeRecordData(2, other, 0, 0, 0, 0));
  ASSERT_EQ(driver_->NewRealtimeContranmitQry(&record), 0);
  // Same pointer, new text: the number handed out by the first query has been overwritten.
  EXPECT_EQ(record.card_number, text);
  EXPECT_STREQ(record.card_number, "ABCDEF0123456789");

  Answer(0x0B01, {});
  EXPECT_EQ(driver_->RealtimeContranmitQry(&record), 9);
  // A failed query empties the text too, so the previous card number cannot be taken for a new
  // one.
  EXPECT_STREQ(record.card_number, "");
}

// The answer is a kind byte of 0, eight card bytes and three 32-bit values, highest byte first: 1
// + 8 + 12 = 21 bytes. The last argument, 77, is not sent. "2468" in hex and "9320" in decimal
// give the same card bytes, 24 68.
TEST_P(RealTime, CardAnswerInBothCardForms) {
  ASSERT_EQ(driver_->NewRealFeedBack(1, 0, nullptr, "2468", 1, 2, 3, 77), 0);
  EXPECT_EQ(LastAnswer(), (Bytes{0x00, 0, 0, 0, 0, 0, 0, 0x24, 0x68, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}));
  ASSERT_EQ(driver_->NewRealFeedBack(0, 0, nullptr, "9320", 1, 2, 3, 0), 0);
  EXPECT_EQ(Slice(LastAnswer(), 1, 8), (Bytes{0, 0, 0, 0, 0, 0, 0x24, 0x68}));

  struct Case {
    const char* what;
    Bytes reply;
    int32_t result;
  };
  // On status 0 the device has to repeat the third value, highest byte first. Any other status
  // shown is reported as 1000 plus its value, so 2 becomes 1002.
  const Case cases[] = {
      {"status 0, the third value", {0x00, 0x00, 0x00, 0x00, 0x03}, 0},
      {"status 2", {0x02}, 1002},
      {"another third value", {0x00, 0x00, 0x00, 0x00, 0x04}, 9},
      {"no data", {}, 9},
  };
  for (const auto& c : cases) {
    Answer(0x0B02, c.reply);
    EXPECT_EQ(driver_->NewRealFeedBack(1, 0, nullptr, "2468", 1, 2, 3, 0), c.result) << c.what;
  }
}

// The whole text has to be a number in the chosen form: signs, spaces, foreign letters and an
// empty text are refused. 18446744073709551616 is 2^64, one more than eight bytes can hold. The
// result is 9, as for a failed exchange, although nothing is sent.
TEST_P(RealTime, UnreadableCardNumbersAreRefusedWithoutTraffic) {
  struct Case {
    int32_t hex;
    const char* card;
  };
  const Case cases[] = {{1, "12G4"}, {1, "12 4"}, {0, "-5"}, {0, "12a"}, {0, ""}, {0, "18446744073709551616"},
                        {1, nullptr}};
  for (const auto& c : cases) {
    EXPECT_EQ(driver_->NewRealFeedBack(c.hex, 0, nullptr, c.card, 1, 2, 3, 0), 9) << (c.card ? c.card : "null");
  }
  EXPECT_EQ(driver_->RealtimeBack("XYZ", 1, 1, 2, 3), 9);
  EXPECT_TRUE(Requests().empty());
  // Only the first 16 hex digits count.
  ASSERT_EQ(driver_->NewRealFeedBack(1, 0, nullptr, "0123456789ABCDEFzz", 0, 0, 0, 0), 0);
  EXPECT_EQ(Slice(LastAnswer(), 1, 8), (Bytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
}

// A kind other than 0 sends the text in place of the card and values, so "ignored", which is no
// hex number, does not matter and the card may even be null. The text bytes pass through
// unchanged, and the device's status 3 comes back as 1003.
TEST_P(RealTime, TextAnswerCarriesKindTextAndNul) {
  ASSERT_EQ(driver_->NewRealFeedBack(1, 5, "OK", "ignored", 1, 2, 3, 0), 0);
  EXPECT_EQ(LastAnswer(), (Bytes{0x05, 0x4F, 0x4B, 0x00}));
  device_.With<RealTimeStore>([](RealTimeStore& rt) { rt.answer_status = 3; });
  EXPECT_EQ(driver_->NewRealFeedBack(1, 0x105, "\xC7\xEB", nullptr, 0, 0, 0, 0), 1003);  // kind cut to its low byte
  EXPECT_EQ(LastAnswer(), (Bytes{0x05, 0xC7, 0xEB, 0x00}));
}

// This layout has no leading kind byte. The eight card bytes come first, followed by one byte, two
// values highest byte first and the third value lowest byte first, again 21 bytes in all. The two
// layouts must not be merged.
TEST_P(RealTime, EarlierAnswerKeepsItsOwnLayout) {
  ASSERT_EQ(driver_->RealtimeBack("12", 1, 1, 2, 3), 0);
  EXPECT_EQ(LastAnswer(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0x12, 0x01, 0, 0, 0, 1, 0, 0, 0, 2, 0x03, 0, 0, 0}));
  struct Case {
    Bytes reply;
    int32_t result;
  };
  // Here a nonzero status is simply 9, not 1000 plus the status as in NewRealFeedBack.
  const Case cases[] = {
      {{0x00, 0x03, 0x00, 0x00, 0x00}, 0},
      {{0x00, 0x00, 0x00, 0x00, 0x03}, 9},  // the third value comes back lowest byte first
      {{0x01, 0x03, 0x00, 0x00, 0x00}, 9},
      {{}, 9},
  };
  for (const auto& c : cases) {
    Answer(0x0B02, c.reply);
    EXPECT_EQ(driver_->NewRealtimeBack("12", 1, 1, 2, 3), c.result) << c.reply.size();
  }
}

INSTANTIATE_TEST_SUITE_P(Links, RealTime, ::testing::Values(Link::kUdp), LinkName);

}  // namespace
}  // namespace qv::testing
