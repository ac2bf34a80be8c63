// Record reads and name-list deletions through the current-protocol driver against the
// simulated device on UDP loopback, checked against the bytes the device received.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "card_number_codec.h"
#include "common/hex.h"
#include "common/result_codes.h"
#include "link_records.h"
#include "record_reads.h"
#include "sim/aeproto/namelist.h"
#include "sim/aeproto/records.h"
#include "sim_driver.h"

namespace qv::deviceapi {
namespace {

using qv::testing::DriverOnUdpSimDevice;
using sim::ae::NameListStore;
using sim::ae::RecordStore;
using testing::CardOfTag;
using testing::LinkRecord;

constexpr uint16_t kBatchRead = 0x0441;
constexpr uint16_t kReadNameListFormat = 0x0501;
constexpr uint16_t kDeleteNameList = 0x05C1;


class RecordReads : public DriverOnUdpSimDevice {
 protected:
  void StoreRecords(size_t n, uint8_t width) {
    With<RecordStore>([&](RecordStore& s) {
      s.return_length = width;
      s.reply_record_bytes = 1024;
      for (size_t i = 0; i < n; ++i) s.records.push_back({LinkRecord(static_cast<uint8_t>(i + 1), 0x3F, width), 0});
      return 0;
    });
  }
  void ExpectTags(int32_t count) {
    for (int i = 0; i < count; ++i) {
      const TDeviceRecord& r = block_.Records[i];
      EXPECT_EQ(std::string(r.CardNo, sizeof(r.CardNo)), CardOfTag(static_cast<uint8_t>(i + 1)) + std::string(2, '\0'))
          << i;
      EXPECT_EQ(std::string(r.DateTime, 14), "20240102030405") << i;
      EXPECT_EQ(+r.Code51Value, 0x51);
      EXPECT_EQ(+r.DeviceMark, 3);
      EXPECT_EQ(+r.CardResult, 15);
      EXPECT_EQ(+r.ClockId, 9);
    }
    const TDeviceRecord zero{};
    for (int i = count; i < QV_DEVICE_RECORDS_PER_BLOCK; ++i)
      EXPECT_EQ(std::memcmp(&block_.Records[i], &zero, sizeof(zero)), 0) << i;
  }

  TDeviceRecordBlock block_{};
  const Bytes format_{0x05, 0x70};  // the link layout does not read by it
};

TEST_F(RecordReads, CountIsCappedAt16AndEachRecordIsDecoded) {
  StoreRecords(20, 15);
  int32_t count = 40;
  ASSERT_EQ(ReadRecordsByFormat(driver(), format_, count, true, block_, 9), kOk);
  EXPECT_EQ(LastCommand(), kBatchRead);
  EXPECT_EQ(LastSent(), (Bytes{1, 16, 0, 0, 0, 0}));
  EXPECT_EQ(count, 16);
  ExpectTags(16);
}

// Without the take flag the read confirms the records read before (read kind 2, count 0).
TEST_F(RecordReads, ConfirmingReadsNoRecords) {
  StoreRecords(3, 15);
  int32_t count = -4;
  std::memset(&block_, 0x5A, sizeof(block_));
  ASSERT_EQ(ReadRecordsByFormat(driver(), format_, count, false, block_, 9), kOk);
  EXPECT_EQ(LastSent(), (Bytes{2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(count, 0);
  ExpectTags(0);
}

// Records wider than the layout: each is decoded from its own start, and the block never
// takes more than the buffer held.
TEST_F(RecordReads, WideRecordsStayWithinTheBuffer) {
  StoreRecords(16, 100);
  int32_t count = 16;
  ASSERT_EQ(ReadRecordsByFormat(driver(), format_, count, true, block_, 9), kOk);
  EXPECT_EQ(count, 10);  // 1,024 bytes hold ten records of 100
  ExpectTags(10);
}

// A device that claims more records than its reply carries: only whole records are decoded.
TEST_F(RecordReads, ClaimedRecordsBeyondTheReplyAreNotDecoded) {
  Bytes reply = {16, 100};
  for (uint8_t tag = 1; tag <= 3; ++tag) {
    const Bytes r = LinkRecord(tag, 0x3F, 100);
    reply.insert(reply.end(), r.begin(), r.end());
  }
  Answer(kBatchRead, reply);
  int32_t count = 16;
  ASSERT_EQ(ReadRecordsByFormat(driver(), format_, count, true, block_, 9), kOk);
  EXPECT_EQ(count, 3);
  ExpectTags(3);
}

TEST_F(RecordReads, FailedReadGivesItsAnswerAndNoRecords) {
  device().Handle(kBatchRead, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> {
    return std::nullopt;  // silent
  });
  int32_t count = 5;
  EXPECT_EQ(ReadRecordsByFormat(driver(), format_, count, true, block_, 9), TimeoutResult());
  EXPECT_EQ(count, 0);
}

// The link layout on records narrower than 15 bytes: each record reads zeros past its own end,
// never the next record's bytes.
TEST(DecodeRawRecords, NarrowRecordsAndBounds) {
  const Bytes raw = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  TDeviceRecordBlock block{};
  int32_t decoded = -1;
  ASSERT_EQ(DecodeRawRecords({}, 3, block, raw, 5, 1, decoded), kOk);
  EXPECT_EQ(decoded, 2);
  EXPECT_EQ(std::string(block.Records[0].CardNo, 14), "00000000332211");
  EXPECT_EQ(std::string(block.Records[1].CardNo, 14), "00000000665544");

  EXPECT_EQ(DecodeRawRecords({}, 3, block, raw, 0, 1, decoded), kOk);
  EXPECT_EQ(decoded, 0);
  EXPECT_EQ(DecodeRawRecords({}, 0, block, raw, 2, 1, decoded), kBadParameter);
  EXPECT_EQ(DecodeRawRecords({}, 7, block, raw, 1, 1, decoded), kBadParameter);
  EXPECT_EQ(decoded, 0);
}

class DeleteEntries : public DriverOnUdpSimDevice {
 protected:
  void DeviceFormat(Bytes format) {
    With<NameListStore>([&](NameListStore& s) {
      s.format = format;
      return 0;
    });
  }
  char cache_[50] = {};
  int32_t length_ = 0;
};

TEST_F(DeleteEntries, KeyBytesAsTheDeviceFormatSays) {
  struct {
    Bytes format;
    int32_t kind;
    const char* text;
    Bytes sent;
  } const rows[] = {
      {{0x73}, 0, "1A2B3", {4, 0xA2, 0xB3}},
      {{0x73}, 1, "5", {1, 0x00, 0x05}},
      {{0x84, 0xF1}, 2, "305419896", {2, 0x12, 0x34, 0x56, 0x78}},
      {{0x05, 0x93}, 3, "A1", {7, 'A', '1', 0, 0}},
  };
  for (const auto& r : rows) {
    DeviceFormat(r.format);
    std::memset(cache_, 0, sizeof(cache_));
    const size_t before = RequestCount();
    EXPECT_EQ(DeleteListEntry(driver(), cache_, length_, r.kind, r.text), kOk) << r.text;
    ASSERT_EQ(RequestCount(), before + 2) << r.text;
    EXPECT_EQ(Requests()[before].command, kReadNameListFormat);
    EXPECT_EQ(LastCommand(), kDeleteNameList);
    EXPECT_EQ(LastSent(), r.sent) << r.text;
    EXPECT_EQ(With<NameListStore>([](NameListStore& s) { return s.last_delete; }), r.sent);
  }
}

// A format the cache already holds is not read again.
TEST_F(DeleteEntries, CachedFormatIsUsed) {
  cache_[0] = static_cast<char>(0x84);
  ASSERT_EQ(DeleteListEntry(driver(), cache_, length_, 0, "258"), kOk);
  EXPECT_EQ(Commands(), (std::vector<uint16_t>{kDeleteNameList}));
  EXPECT_EQ(LastSent(), (Bytes{4, 0, 0, 1, 2}));
}

TEST_F(DeleteEntries, NothingIsSentForAKeyThatCannotBeMade) {
  struct {
    Bytes format;
    int32_t kind;
    const char* text;
    int32_t result;
  } const rows[] = {
      {{0x05, 0x07, 0xF1}, 0, "1", kBadParameter},  // neither card nor employee code
      {{0x84}, 0, "12x", kCardNumberError},
      {{0x73}, 1, "XYZ", kCardNumberError},
      {{0x84}, 4, "1", kBadParameter},              // no such entry kind
  };
  for (const auto& r : rows) {
    DeviceFormat(r.format);
    std::memset(cache_, 0, sizeof(cache_));
    EXPECT_EQ(DeleteListEntry(driver(), cache_, length_, r.kind, r.text), r.result) << r.text;
  }
  for (const uint16_t command : Commands()) EXPECT_NE(command, kDeleteNameList);
}

TEST_F(DeleteEntries, DeviceRefusalIsTheAnswer) {
  DeviceFormat({0x84});
  With<NameListStore>([](NameListStore& s) {
    s.refuse_status = 3;
    return 0;
  });
  EXPECT_EQ(DeleteListEntry(driver(), cache_, length_, 0, "7"), 1003);
}

}  // namespace
}  // namespace qv::deviceapi
