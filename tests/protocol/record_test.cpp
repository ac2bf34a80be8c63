// Record and photo commands against the simulated device's record store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "sim_driver.h"
#include "sim/aeproto/clock.h"
#include "sim/aeproto/records.h"

namespace qv::testing {
namespace {

using sim::ae::ClockSeconds;
using sim::ae::RecordStore;

// Collects the first byte of each record, which AddRecords sets to the record's number, so a read
// can be checked by listing the numbers it returned.
Bytes Tags(const std::vector<uint8_t>& buffer, int32_t count, int32_t length) {
  Bytes tags;
  for (int32_t i = 0; i < count; ++i) tags.push_back(buffer[static_cast<size_t>(i * length)]);
  return tags;
}

// Counts up from first and wraps after 255, so misplaced bytes show up in long replies as well.
Bytes Iota(size_t n, uint8_t first = 0) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

// The tests share one reply buffer and the count and length outputs. Read passes them to the
// driver and leaves the outcome in the members for the checks that follow.
class Records : public DriverOnSimDevice {
 protected:
  // Record i gets the tag i and the date i March 2024, so n must not exceed 31.
  void AddRecords(int n) {
    With<RecordStore>([n](RecordStore& s) {
      for (int i = 1; i <= n; ++i) s.Add(static_cast<uint8_t>(i), ClockSeconds(2024, 3, i, 8, 0, 0));
      return 0;
    });
  }
  int32_t Read(int32_t mode, int32_t count, int32_t position) {
    count_ = count;
    // The -1 shows whether the driver wrote the length at all; the empty reply further down leaves
    // it as it is.
    length_ = -1;
    return driver_->ReadDeviceRecord(mode, &count_, position, &length_, buffer_.data());
  }
  // The first number is how many records the host has confirmed, the second how many are stored:
  // after three of five are confirmed the pair is 3 and 5.
  std::pair<int32_t, int32_t> Totals() {
    int32_t first = -1, second = -1;
    EXPECT_EQ(driver_->ReadDeviceRecordTotal(&first, &second), 0);
    return {first, second};
  }

  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(1024, 0xEE);  // exactly the documented size
  int32_t count_ = 0;
  int32_t length_ = 0;
};

// Mode 1 reads the next records, mode 2 confirms them and mode 3 reads from a given position. Only
// the confirmation moves the device's pointer, so a host that stops between reading and confirming
// gets the same records again.
TEST_P(Records, NextRecordsAreTakenOnlyOnceConfirmedAndPositionReadsLeaveThePointer) {
  AddRecords(5);
  EXPECT_EQ(Totals(), std::make_pair(0, 5));

  ASSERT_EQ(Read(1, 3, 0), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x01, 0x03, 0, 0, 0, 0}));
  EXPECT_EQ(count_, 3);
  EXPECT_EQ(length_, 16);
  EXPECT_EQ(Tags(buffer_, 3, 16), (Bytes{1, 2, 3}));
  EXPECT_EQ(buffer_[48], 0);  // cleared behind the records
  EXPECT_EQ(Totals(), std::make_pair(0, 5));  // not taken until confirmed

  // The confirmation carries no count of its own; the device moves on by the three records it last
  // delivered.
  ASSERT_EQ(Read(2, 0, 0), 0);
  EXPECT_EQ(count_, 0);
  EXPECT_EQ(Totals(), std::make_pair(3, 5));

  ASSERT_EQ(Read(1, 10, 0), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x01, 0x0A, 0, 0, 0, 0}));
  // count_ is input and output: ten were asked for, two were left.
  EXPECT_EQ(count_, 2);
  EXPECT_EQ(Tags(buffer_, 2, 16), (Bytes{4, 5}));

  ASSERT_EQ(Read(3, 2, 1), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x03, 0x02, 0, 0, 0, 1}));
  // Positions start at 0, so position 1 begins with the second record.
  EXPECT_EQ(Tags(buffer_, 2, 16), (Bytes{2, 3}));
  EXPECT_EQ(Totals(), std::make_pair(3, 5));
}

// The reply starts with a count and a record length, here 0x10 = 16 bytes. When the count promises
// more than arrived, the driver lowers it to the whole records present: 1000 / 16 = 62. When the
// records sent exceed 1024 bytes, as 96 * 16 = 1536 do, none are handed out. An empty reply leaves
// count and length as the caller set them.
TEST_P(Records, RecordReadRepliesAreBoundedByTheCallerBuffer) {
  struct Case {
    const char* what;
    Bytes reply;
    int32_t result, count, length;
    size_t filled;  // record bytes expected in the buffer
  };
  Bytes two{0x02, 0x10};
  const Bytes records = Iota(32, 1);
  two.insert(two.end(), records.begin(), records.end());
  Bytes announced_too_many{0xFF, 0x10};
  const Bytes thousand = Iota(1000, 1);
  announced_too_many.insert(announced_too_many.end(), thousand.begin(), thousand.end());
  Bytes past_the_buffer{0x60, 0x10};
  const Bytes big = Iota(1536, 1);
  past_the_buffer.insert(past_the_buffer.end(), big.begin(), big.end());
  const Case cases[] = {
      {"two records", two, 0, 2, 16, 32},
      {"count past the records sent", announced_too_many, 0, 62, 16, 1000},
      {"records past 1024 bytes: none handed out", past_the_buffer, 9, 0, 0, 0},
      {"no data", {}, 9, 7, -1, 0},
  };
  for (const auto& c : cases) {
    if (!CarriesLongReplies(c.reply.size())) continue;
    ReplyOnce(0x0441, c.reply);
    std::fill(buffer_.begin(), buffer_.end(), 0xEE);
    EXPECT_EQ(Read(1, 7, 0), c.result) << c.what;
    EXPECT_EQ(count_, c.count) << c.what;
    EXPECT_EQ(length_, c.length) << c.what;
    for (size_t i = 0; i < buffer_.size(); ++i) {
      // Repeats the Iota pattern that starts at 1, and expects zeros behind the copied bytes. In
      // the second case all 1000 bytes are copied, including the 8 after the last whole record.
      const uint8_t want = i < c.filled ? static_cast<uint8_t>(1 + i) : 0;
      ASSERT_EQ(buffer_[i], want) << c.what << " byte " << i;
    }
  }
}

// Records that do not fit the buffer are not handed out, so a confirmation cannot lose them:
// the host confirms nothing and the next read delivers them again. The device here sends up to
// 1200 record bytes a reply.
TEST_P(Records, RecordsThatDoNotFitAreNotHandedOutNorConfirmed) {
  With<RecordStore>([](RecordStore& s) {
    s.reply_record_bytes = 1200;
    // 70 records of 16 bytes are 1120 bytes, within the device's 1200 but past the buffer's 1024.
    // The remainder of 28 keeps the day between 1 and 28.
    for (int i = 1; i <= 70; ++i) s.Add(static_cast<uint8_t>(i), ClockSeconds(2024, 3, 1 + i % 28, 8, 0, 0));
    return 0;
  });
  if (!CarriesLongReplies(2 + 70 * 16)) {
    GTEST_SKIP() << "a datagram carries at most 1024 bytes";
  }
  EXPECT_EQ(Read(1, 70, 0), 9);
  EXPECT_EQ(count_, 0);
  EXPECT_EQ(length_, 0);
  EXPECT_TRUE(std::all_of(buffer_.begin(), buffer_.end(), [](uint8_t b) { return b == 0; }));
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("70 records of 16 bytes"), std::string::npos) << lines[0];
  // Nothing was confirmed, so all 70 records are still waiting.
  EXPECT_EQ(Totals(), std::make_pair(0, 70));

  // 64 records fill the buffer exactly, 64 * 16 = 1024, and delivery starts again at record 1.
  ASSERT_EQ(Read(1, 64, 0), 0);
  EXPECT_EQ(count_, 64);
  EXPECT_EQ(Tags(buffer_, 2, 16), (Bytes{1, 2}));
}

// An empty reply counts as success here, unlike in ReadDeviceRecord, so totals of zero do not
// prove that the device reported any.
TEST_P(Records, TotalsOfAnEmptyReplyAreZero) {
  ReplyOnce(0x0442, {});
  int32_t first = 5, second = 5;
  EXPECT_EQ(driver_->ReadDeviceRecordTotal(&first, &second), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
}

// Type 2 deletes a given number of the oldest records and sends the count, while type 1 deletes
// all of them and sends the type byte alone. Mode 17 can still read deleted records.
TEST_P(Records, DeletionsByTypeKeepDeletedRecordsReadable) {
  AddRecords(5);
  ASSERT_EQ(driver_->DeleteRecord(2, 2), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x02, 0, 0, 0, 2}));
  EXPECT_EQ(Totals(), std::make_pair(0, 3));
  ASSERT_EQ(Read(17, 16, 0), 0);  // re-read of deleted records
  EXPECT_EQ(Tags(buffer_, count_, 16), (Bytes{1, 2}));

  ASSERT_EQ(driver_->DeleteRecord(1, 0), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x01}));
  EXPECT_EQ(Totals(), std::make_pair(0, 0));

  // A count travels big-endian; a type other than 1 and 2 builds no request.
  ASSERT_EQ(driver_->DeleteRecord(2, 300), 0);
  // 300 is 0x012C. The request succeeds although the store is already empty.
  EXPECT_EQ(LastSent(), (Bytes{0x02, 0x00, 0x00, 0x01, 0x2C}));
  const size_t before = RequestCount();
  EXPECT_EQ(driver_->DeleteRecord(3, 0), 12);
  EXPECT_EQ(driver_->ClearAllReadCard(2, nullptr), 12);
  EXPECT_EQ(RequestCount(), before);

  // A device that refuses the deletion reports its status.
  With<RecordStore>([](RecordStore& s) { return s.refuse_status = 5; });
  // The status is added to 1000, so 5 becomes 1005.
  EXPECT_EQ(driver_->DeleteRecord(1, 0), 1005);
}

// The given day itself is kept: with 5 March as the limit, records 1 to 4 go and those of 5 and 6
// March stay. The year 2024 travels as 07 E8.
TEST_P(Records, DeletionBeforeADate) {
  AddRecords(6);  // dated 1 to 6 March 2024
  int32_t count = -1;
  ASSERT_EQ(driver_->DeleteRecrodBeforeDate(2024, 3, 5, &count), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x03, 0x07, 0xE8, 0x03, 0x05}));
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Totals(), std::make_pair(0, 2));

  struct Case {
    Bytes reply;
    int32_t result, count;
  };
  // The count follows the status byte, highest byte first. With a nonzero status the result is 9
  // and the count 0, even though the reply carries 12; this method does not add the status to 1000
  // as DeleteRecord does.
  const Case cases[] = {{{0, 0, 0, 0, 0x0C}, 0, 12}, {{1, 0, 0, 0, 0x0C}, 9, 0}, {{}, 9, 0}};
  for (const auto& c : cases) {
    ReplyOnce(0x04C1, c.reply);
    count = -1;
    EXPECT_EQ(driver_->DeleteRecrodBeforeDate(2024, 3, 5, &count), c.result);
    EXPECT_EQ(count, c.count);
  }
}

// The two setters take their arguments in opposite order, length first for the return format and
// text first for the save format. Only the text and its zero byte are sent, so the 12 does not
// reach the device and the length reads back as 16.
TEST_P(Records, FormatsRoundTripAndSetsPassTheInclusionCheck) {
  ASSERT_EQ(driver_->SetRecordReturnFormat(12, "\x01\x02\x03"), 0);
  EXPECT_EQ(LastCommand(), 0x0482);
  EXPECT_EQ(LastSent(), (Bytes{0x01, 0x02, 0x03, 0x00}));
  ASSERT_EQ(driver_->SetRecordSaveFormat("\x05\x06", 12), 0);
  EXPECT_EQ(LastCommand(), 0x0481);

  std::vector<char> text(1024, 'x');
  int32_t length = -1;
  ASSERT_EQ(driver_->ReadRecordReturnFormat(&length, text.data()), 0);
  EXPECT_EQ(length, 16);
  EXPECT_EQ(std::string(text.data()), "\x01\x02\x03");
  ASSERT_EQ(driver_->ReadRecordSaveFormat(&length, text.data()), 0);
  EXPECT_EQ(std::string(text.data()), "\x05\x06");

  struct Case {
    const char* what;
    Bytes reply;
    int32_t result;
  };
  // The reply is accepted when the sent bytes occur in it in whatever order, so this check is
  // weaker than an exact echo. A reply lacking one of them, or an empty one, gives 9.
  const Case cases[] = {
      {"echo", {0x01, 0x02, 0x03, 0x00}, 0},
      {"same bytes in another order", {0x01, 0x03, 0x00, 0x02}, 0},
      {"a sent byte missing", {0x01, 0x05}, 9},
      {"one byte", {0x01}, 9},
      {"empty", {}, 9},
  };
  for (const auto& c : cases) {
    ReplyOnce(0x0482, c.reply);
    EXPECT_EQ(driver_->SetRecordReturnFormat(16, "\x01\x02\x03"), c.result) << c.what;
  }

  // A format reply longer than the caller's buffer fills exactly 1024 bytes.
  if (!CarriesLongReplies(1501)) return;
  Bytes long_format{0x20};
  long_format.resize(1 + 1500, 0x41);
  ReplyOnce(0x0402, long_format);
  ASSERT_EQ(driver_->ReadRecordReturnFormat(&length, text.data()), 0);
  EXPECT_EQ(length, 0x20);
  // The last byte of the buffer is text and not a zero, so a format this long is not terminated
  // and must not be handled as a C string.
  EXPECT_EQ(text[1023], 0x41);
}

TEST_P(Records, WarningLevel) {
  ASSERT_EQ(driver_->SetRecordWarning(60), 0);
  int32_t level = 0;
  ASSERT_EQ(driver_->ReadRecordWarning(&level), 0);
  EXPECT_EQ(level, 60);

  // After the unanswered read the level is 100, neither the caller's 150 nor the device's 60, so
  // callers have to check the result before using it.
  level = 150;
  carrier_->Arm(sim::Fault::kSilence);
  EXPECT_EQ(driver_->ReadRecordWarning(&level), TimeoutResult());
  EXPECT_EQ(level, 100);

  ReplyOnce(0x0483, {});
  EXPECT_EQ(driver_->SetRecordWarning(60), 9);
}

// Photos are stored under their numbers, here 3 and 7, so the stored count is 2 while the last
// number is 7.
TEST_P(Records, PhotoStorageInformationAndData) {
  const Bytes photo = Iota(4096);
  With<RecordStore>([&](RecordStore& s) {
    s.photos[3] = Bytes(10, 1);
    s.photos[7] = photo;
    s.photo_type = 2;
    return 0;
  });
  int32_t max = -1, stored = -1, last = -1, type = -1;
  ASSERT_EQ(driver_->ReadPhotoStorageInfo(&max, &stored, &last, &type), 0);
  EXPECT_EQ(max, 3000);
  EXPECT_EQ(stored, 2);
  EXPECT_EQ(last, 7);
  EXPECT_EQ(type, 2);

  int32_t size = 0;
  ASSERT_EQ(driver_->ReadPhotoInfo(7, &size), 0);
  EXPECT_EQ(LastSent(), (Bytes{0, 0, 0, 7}));
  EXPECT_EQ(size, 4096);

  std::vector<uint8_t> chunk(1024, 0xEE);
  ASSERT_EQ(driver_->ReadPhotoData(7, 512, 300, chunk.data()), 0);
  // Photo number, offset and length are 32-bit values, highest byte first: 7, 512 (00 00 02 00)
  // and 300 (00 00 01 2C). The reply repeats these 12 bytes before the photo data, which is why
  // the replies fed below begin with 12 bytes of their own.
  EXPECT_EQ(LastSent(), (Bytes{0, 0, 0, 7, 0, 0, 2, 0, 0, 0, 1, 0x2C}));
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.begin() + 300, photo.begin() + 512));
  EXPECT_EQ(chunk[300], 0);

  // A reply that only repeats the request hands out nothing; one past 1024 bytes is cut.
  ReplyOnce(0x0445, Bytes(12, 7));
  ASSERT_EQ(driver_->ReadPhotoData(7, 0, 0, chunk.data()), 0);
  EXPECT_EQ(chunk, std::vector<uint8_t>(1024, 0));
  ReplyOnce(0x0444, {0, 0, 0, 7, 0, 0, 0x10, 0});
  ASSERT_EQ(driver_->ReadPhotoInfo(7, &size), 0);
  EXPECT_EQ(size, 4096);

  if (!CarriesLongReplies(1612)) return;
  // 12 repeated bytes and 1600 of data; the first 1024 data bytes fill the buffer and the rest is
  // dropped.
  Bytes oversized(12, 0);
  oversized.resize(12 + 1600, 0x5A);
  ReplyOnce(0x0445, oversized);
  ASSERT_EQ(driver_->ReadPhotoData(7, 0, 1600, chunk.data()), 0);
  EXPECT_EQ(chunk, std::vector<uint8_t>(1024, 0x5A));
}

// The storage rewrites wait 120 s (scaled down here); the date deletion shares their command
// but waits the usual 2000 ms.
TEST_P(Records, DeletionsAndFormatChangesWaitTheLongTimeOut) {
  protocol::testing::SetLongTimeoutScale(0.025);  // 120 s -> 3 s
  // The delay of 2.3 s lies between the usual 2 s and the scaled 3 s, so a late reply is still in
  // time for the long commands and too late for the date deletion.
  carrier_->SetLateDelay(std::chrono::milliseconds(2300));
  carrier_->Arm(sim::Fault::kLate);
  EXPECT_EQ(driver_->DeleteRecord(1, 0), 0);
  carrier_->Arm(sim::Fault::kLate);
  EXPECT_EQ(driver_->SetRecordReturnFormat(16, "\x01"), 0);
  carrier_->Arm(sim::Fault::kLate);
  int32_t count = 0;
  EXPECT_EQ(driver_->DeleteRecrodBeforeDate(2024, 1, 1, &count), TimeoutResult());
  // The scale outlives the test and has to go back to 1. The checks above use EXPECT, which
  // carries on after a failure, so this line is still reached.
  protocol::testing::SetLongTimeoutScale(1);
}

// The suite runs on both links; CarriesLongReplies drops the cases whose reply the link cannot
// carry, such as those above the datagram limit.
INSTANTIATE_TEST_SUITE_P(Links, Records, ::testing::Values(Link::kUdp, Link::kPty), LinkName);

}  // namespace
}  // namespace qv::testing
