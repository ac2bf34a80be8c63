// The device controller's record reads, real-time records and font download through the real
// driver, against the simulated current-protocol device on UDP loopback: the frames the device
// heard, what its stores hold afterwards, and what reached the caller.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/handle_hex_text.h"
#include "common/hex.h"
#include "common/result_codes.h"
#include "device_api_fixture.h"
#include "link_records.h"
#include "sim/aeproto/font.h"
#include "sim/aeproto/realtime.h"
#include "sim/aeproto/records.h"

namespace qv::testing {
namespace {

using deviceapi::DriverController;
using sim::ae::FontStore;
using sim::ae::RealTimeStore;
using sim::ae::RecordStore;
namespace fs = std::filesystem;

// Command of the record reads. In the requests expected below, the first data byte picks the kind
// of read (01 next records, 02 acknowledge, 03 from an index, 11 to 13 deleted records), the
// second is the number of records asked for, and the last four are the index, high byte first.
constexpr uint16_t kBatchRead = 0x0441;
// A page goes out as blocks of 256 bytes. The data of each starts with a four-byte address, high
// byte first, then a flag that is 1 for the first block of a page and 0 for the others.
constexpr uint16_t kFontPage = 0x07C1;

// strnlen stops at the end of the array, so a card number that fills its field without a closing
// zero is still read within bounds.
std::string CardOf(const TDeviceRecord& r) { return std::string(r.CardNo, strnlen(r.CardNo, sizeof r.CardNo)); }

// Opens one simulated device and gives each test both sides of the link: c() is the controller
// that is called, and device() is the simulator whose stores are filled beforehand and whose heard
// requests are compared afterwards. The process id in the folder name keeps test processes running
// at the same time out of each other's logs.
class ControllerReads : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    log_dir_ = fs::path(::testing::TempDir()) / ("qv_block_reads_" + std::to_string(getpid()));
    fs::remove_all(log_dir_);
    fs::create_directories(log_dir_);
    // Set before OpenDevice, so the log folder is in place for everything the driver does with
    // this device.
    setenv("QV_PATHS_LOGDIR", log_dir_.c_str(), 1);
    // A mask inherited from the shell would defeat the test that expects the download to be
    // refused without one.
    unsetenv("QV_FONTS_BYTEMASK");
    handle_ = OpenDevice(0);
    ASSERT_NE(handle_, 0);
    ASSERT_EQ(CallClock(handle_, 1), 1);
    // Drops what the device heard while the link was opened, so the expected lists hold only the
    // test's own requests.
    device().ClearRequests();
  }
  void TearDown() override {
    DeviceApiTest::TearDown();
    unsetenv("QV_PATHS_LOGDIR");
    unsetenv("QV_FONTS_BYTEMASK");
    // Removed last, once the base class has finished its own teardown.
    fs::remove_all(log_dir_);
  }

  DriverController& c() { return ControllerOf(handle_); }
  sim::ae::Device& device() { return devices_[0]; }
  // Runs `f` on the device's store of the given type. The plain auto return type drops references,
  // so whatever `f` returns reaches the test as a copy.
  template <class Store, class F>
  auto With(F&& f) {
    return device().With<Store>(std::forward<F>(f));
  }

  // `n` records of `width` bytes (tags 1..n) in the device's store; the record format the
  // controller cached at the call is forgotten, so the next read asks the device for it.
  void StoreRecords(size_t n, uint8_t width) {
    // Tags go on from the number of records already stored, so they start at 1 only in an empty
    // store. With n = 0 the call just changes the record width.
    With<RecordStore>([&](RecordStore& s) {
      s.return_length = width;
      for (size_t i = 0; i < n; ++i) s.records.push_back({LinkRecord(static_cast<uint8_t>(s.records.size() + 1), 0x3F, width), 0});
      return 0;
    });
    c().GetDeviceInfo(1).record_format[0] = '\0';
  }
  // Unlike StoreRecords, this leaves the controller's cached format alone, so the next read sends
  // no 0402.
  void AddRecord(uint8_t tag) {
    With<RecordStore>([&](RecordStore& s) {
      s.records.push_back({LinkRecord(tag, 0x3F, s.return_length), 0});
      return 0;
    });
  }
  // The device's count of acknowledged records: reads from an index must leave it where it was.
  size_t ReadPointer() {
    return With<RecordStore>([](RecordStore& s) { return s.read_pointer; });
  }

  // Reads the file afresh at each call. If no log has been written, nothing is copied and the
  // result is an empty string, so a search in it fails cleanly.
  std::string Log() const {
    std::stringstream s;
    s << std::ifstream(log_dir_ / "DLL_Error.txt").rdbuf();
    return s.str();
  }

  int32_t handle_ = 0;
  fs::path log_dir_;
  TDeviceRecordBlock block_{};
};

// ---- the next records, acknowledged -------------------------------------------------------

TEST_F(ControllerReads, ReadDeviceRecordAsksWithinTheBlockAndThe512Bytes) {
  // The number asked for is the smallest of the caller's count, 16, and the whole records that fit
  // in 512 bytes. Length 40 gives 512 / 40 = 12, sent as 0c; length 15 would allow 34, so the
  // block's 16 (hex 10) decides; length 32 allows 16, so the caller's 5 stands.
  struct {
    const char* name;
    uint8_t length;
    size_t stored;
    int32_t asked;
    std::string read;  // the read request
    int32_t count;
  } const rows[] = {
      {"length 40 limits to 12", 40, 20, 16, "0441: 01 0c 00 00 00 00", 12},
      {"16 at most", 15, 20, 40, "0441: 01 10 00 00 00 00", 16},
      {"fewer than asked", 15, 3, 16, "0441: 01 10 00 00 00 00", 3},
      {"as asked", 32, 20, 5, "0441: 01 05 00 00 00 00", 5},
  };
  for (const auto& r : rows) {
    // A fresh store also puts the read pointer back to 0. It must come before StoreRecords, which
    // sets the width and numbers the tags from the store's size.
    With<RecordStore>([](RecordStore& s) {
      s = RecordStore{};
      return 0;
    });
    StoreRecords(r.stored, r.length);
    int32_t count = r.asked;
    ASSERT_EQ(c().ReadDeviceRecord(&count, &block_), kOk) << r.name;
    // The order matters: the format first, since the record length limits the count, then the
    // read, and the acknowledgement only once the records have arrived.
    EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0402", r.read, "0441: 02 00 00 00 00 00"})) << r.name;
    EXPECT_EQ(count, r.count) << r.name;
    EXPECT_EQ(ReadPointer(), static_cast<size_t>(r.count)) << r.name;
    for (int i = 0; i < r.count; ++i) EXPECT_EQ(CardOf(block_.Records[i]), CardOfTag(static_cast<uint8_t>(i + 1)));
    // block_ still holds the previous row's records, so an empty entry behind the last one shows
    // that the call clears the unused part. The third row returns 3 records after a row that
    // filled all 16.
    if (r.count < QV_DEVICE_RECORDS_PER_BLOCK) {
      EXPECT_EQ(CardOf(block_.Records[r.count]), "") << r.name;
    }
  }
  // The next read goes on behind the acknowledged records; the format stays cached.
  int32_t count = 16;
  // The last row acknowledged 5 of 20 records, so 15 are left and the first of them has tag 6.
  ASSERT_EQ(c().ReadDeviceRecord(&count, &block_), kOk);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0441: 01 10 00 00 00 00", "0441: 02 00 00 00 00 00"}));
  EXPECT_EQ(count, 15);
  EXPECT_EQ(CardOf(block_.Records[0]), CardOfTag(6));
}

// Lengths and replies the reader cannot take: nothing is acknowledged, so no record is lost.
TEST_F(ControllerReads, ReadDeviceRecordRefusesWhatItCannotRead) {
  StoreRecords(4, 0);  // a format without a record length
  int32_t count = 16;
  EXPECT_EQ(c().ReadDeviceRecord(&count, &block_), kFunctionFailed);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0402"}));
  EXPECT_EQ(count, 0);

  // A device that sends more records than a block holds.
  StoreRecords(0, 2);
  // The reply's head gives 20 records of 2 bytes, followed by the records themselves. At that
  // length 256 would fit in 512 bytes, so the request asks for the block's 16 and the answer
  // exceeds it.
  Bytes reply = {20, 2};
  for (uint8_t i = 0; i < 20; ++i) reply.insert(reply.end(), {i, 0});
  device().Handle(kBatchRead, [reply](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return reply; });
  count = 16;
  EXPECT_EQ(c().ReadDeviceRecord(&count, &block_), kFunctionFailed);
  // There is no 02 request after the read: an acknowledgement here would move the device past
  // records the caller never got.
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0402", "0441: 01 10 00 00 00 00"}));
  EXPECT_EQ(count, 0);
  EXPECT_NE(Log().find("more than a block"), std::string::npos);
}

// ---- reads that remove nothing ----------------------------------------------------------------

TEST_F(ControllerReads, BlocksFromAnIndexStayOnTheDevice) {
  StoreRecords(30, 40);
  int32_t count = 16;
  // The index counts from 0, so index 3 is the record with tag 4. Twelve records of 40 bytes fit,
  // which ends the block at tag 15.
  ASSERT_EQ(c().ReadRecordsBySize(3, &count, &block_), kOk);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0402", "0441: 03 0c 00 00 00 03"}));
  EXPECT_EQ(count, 12);
  EXPECT_EQ(CardOf(block_.Records[0]), CardOfTag(4));
  EXPECT_EQ(CardOf(block_.Records[11]), CardOfTag(15));
  EXPECT_EQ(CardOf(block_.Records[12]), "");
  EXPECT_EQ(ReadPointer(), 0u);

  count = 99;  // ReadRecordBlock alone caps only at the block
  // Index 28 (hex 1c) of 30 records leaves two, tags 29 and 30, and the count comes back lowered
  // from 99 to 2. The null format is accepted and no 0402 goes out.
  ASSERT_EQ(c().ReadRecordBlock(nullptr, 28, &count, &block_), kOk);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0441: 03 10 00 00 00 1c"}));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(CardOf(block_.Records[1]), CardOfTag(30));
}

TEST_F(ControllerReads, DeletedRecordsByMode) {
  StoreRecords(5, 15);
  // Clearing turns the five stored records into deleted ones, which are what the modes below read.
  ASSERT_EQ(c().ClearAllReadCard(), kOk);
  device().ClearRequests();
  // The mode becomes the low digit of the first data byte: 11, 12 or 13. Modes outside 1 to 3 are
  // refused before anything is sent, and the count is set to 0. The rows depend on their order,
  // because modes 1 and 2 move a shared position on the device.
  struct {
    int32_t mode;
    int32_t result;
    std::vector<std::string> heard;
    int32_t count;
  } const rows[] = {
      // Mode 2 reads on from the last mode 1 or 2 read: first of all from the start.
      {2, kOk, {"0441: 12 10 00 00 00 00"}, 5},
      {1, kOk, {"0441: 11 10 00 00 00 00"}, 5},
      {3, kOk, {"0441: 13 10 00 00 00 00"}, 5},
      {0, kFunctionFailed, {}, 0},
      {4, kFunctionFailed, {}, 0},
  };
  for (const auto& r : rows) {
    int32_t count = 1;  // the read always asks for a block
    const char format[] = {0x05, 0x70, 0};
    EXPECT_EQ(c().BatchReadDelRecord(format, r.mode, &count, &block_), r.result) << r.mode;
    EXPECT_EQ(HeardRequests(), r.heard) << r.mode;
    EXPECT_EQ(count, r.count) << r.mode;
  }
  // The block was last filled by the mode 3 read, so the two refused modes after it left its
  // contents alone.
  EXPECT_EQ(CardOf(block_.Records[4]), CardOfTag(5));
  int32_t count = 0;
  ASSERT_EQ(c().FetchRecordsByFormat(2, &count, &block_), kOk);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0441: 12 10 00 00 00 00"}));
  EXPECT_EQ(count, 0) << "the mode 1 read took every deleted record";
}

// ---- the whole store through callbacks ------------------------------------------------------------

struct Delivery {
  std::vector<TAllRecord> records;
  int32_t progress = 0;
  size_t stop_after = SIZE_MAX;
};

// Returning false ends the read. The record is stored before the test, so stop_after = 1 still
// delivers one record.
bool QV_STDCALL OnRecord(void* host, const TAllRecord* record) {
  auto& d = *static_cast<Delivery*>(host);
  d.records.push_back(*record);
  return d.records.size() < d.stop_after;
}
// Each call brings a step, not a running total, so the steps are added up.
void QV_STDCALL OnProgress(void* host, int32_t step) { static_cast<Delivery*>(host)->progress += step; }

TEST_F(ControllerReads, ReadAllRecordDeliversWhatTheTotalsCounted) {
  // The totals are taken before the first block is read and fix how many records are delivered. A
  // failed block is tried again, and the third failure in a row ends the read with the negated
  // error code. A stop by the host gives 0, even though a record was delivered.
  struct {
    const char* name;
    size_t stored;
    size_t arriving;       // records that come between the totals and the reads
    size_t failing_reads;  // block reads that fail before the device answers
    size_t stop_after;
    int32_t result;
    size_t delivered;
  } const rows[] = {
      {"all of them", 20, 0, 0, SIZE_MAX, 20, 20},
      {"a record arriving mid-read", 5, 1, 0, SIZE_MAX, 5, 5},
      {"two failed blocks, then the device answers", 20, 0, 2, SIZE_MAX, 20, 20},
      {"three failed blocks in a row", 20, 0, 3, SIZE_MAX, -kFunctionFailed, 0},
      {"the host stops at the first record", 20, 0, 0, 1, 0, 1},
      {"nothing stored", 0, 0, 0, SIZE_MAX, 0, 0},
  };
  for (const auto& r : rows) {
    With<RecordStore>([&](RecordStore& s) {
      s = RecordStore{};
      for (size_t i = 0; i < r.arriving; ++i) s.arriving_after_totals.push_back({LinkRecord(0xEE, 0x3F), 0});
      s.failing_reads = r.failing_reads;
      return 0;
    });
    StoreRecords(r.stored, 15);
    Delivery d;
    d.stop_after = r.stop_after;
    EXPECT_EQ(c().ReadAllRecord(0, &d, OnRecord, OnProgress), r.result) << r.name;
    ASSERT_EQ(d.records.size(), r.delivered) << r.name;
    // The record at which the host stops is delivered but not counted as progress, so a stop at
    // the first record leaves progress at 0 with one record delivered.
    EXPECT_EQ(d.progress, static_cast<int32_t>(r.delivered < r.stop_after ? r.delivered : r.delivered - 1)) << r.name;
    for (size_t i = 0; i < d.records.size(); ++i) {
      const TAllRecord& a = d.records[i];
      EXPECT_EQ(std::string(a.CardNo), CardOfTag(static_cast<uint8_t>(i + 1))) << r.name;
      EXPECT_EQ(std::string(a.DateTime), "20240102030405") << r.name;
      // TotalCount stays at the number first counted, 5 and not 6 when a record arrives mid-read.
      // The unary plus passes a promoted copy, so the macro takes no reference to the field
      // itself.
      EXPECT_EQ(+a.TotalCount, static_cast<int32_t>(r.stored)) << r.name;
      EXPECT_EQ(+a.Ordinal, static_cast<int32_t>(i + 1)) << r.name;
      EXPECT_EQ(+a.ClockId, 1) << r.name;
    }
  }
}

// Two block reads: 16 records, then the rest from index 16; without callbacks nothing breaks.
TEST_F(ControllerReads, ReadAllRecordWalksTheStoreInBlocks) {
  StoreRecords(20, 15);
  EXPECT_EQ(c().ReadAllRecord(0, nullptr, nullptr, nullptr), 20);
  // The second read asks for a full 16 from index 16 (hex 10) although only 4 records are left. No
  // 02 request follows, so the store keeps its records.
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0442", "0402", "0441: 03 10 00 00 00 00",
                                               "0441: 03 10 00 00 00 10"}));
}

// ---- the newest record -------------------------------------------------------------------------

TEST_F(ControllerReads, NewestRecordFollowsTheStoreAndRestartsAfterAClear) {
  StoreRecords(3, 15);
  TDeviceRecord record;
  const TDeviceRecord zero{};
  // The first call learns the position: nothing is new yet.
  ASSERT_EQ(c().ReadLastCard(&record), kOk);
  // `record` is not initialised here, so all bytes being zero shows that the call cleared it. kOk
  // with a zero record means that nothing new has come.
  EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0442", "0402", "0441: 03 01 00 00 00 03", "0442"}));

  AddRecord(4);
  ASSERT_EQ(c().ReadLastCard(&record), kOk);
  EXPECT_EQ(CardOf(record), CardOfTag(4));
  // The position is known by now, so one request is enough: the new record sits at index 3, right
  // behind the three that were there at the first call.
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0441: 03 01 00 00 00 03"}));
  // A record already delivered by ReadLastCard is not delivered again through the classic call.
  ASSERT_EQ(c().ReadLastCardClassic(&record), kOk);
  EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0);
  // Called only to drop the requests collected so far.
  HeardRequests();

  // Cleared on the device: the reader starts again from the store's end.
  ASSERT_EQ(c().ClearAllReadCard(), kOk);
  // The call after the clear returns nothing and only settles the new position; the records added
  // afterwards are then delivered one by one.
  ASSERT_EQ(c().ReadLastCard(&record), kOk);
  EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0);
  AddRecord(9);
  ASSERT_EQ(c().ReadLastCard(&record), kOk);
  EXPECT_EQ(CardOf(record), CardOfTag(9));
  AddRecord(10);
  ASSERT_EQ(c().ReadLastCard(&record), kOk);
  EXPECT_EQ(CardOf(record), CardOfTag(10));
}

// An empty store at the first call: its first record is still delivered.
TEST_F(ControllerReads, NewestRecordOfAnEmptyStore) {
  // The position learned from an empty store is 0, which is where the first record will be stored.
  StoreRecords(0, 15);
  TDeviceRecord record;
  ASSERT_EQ(c().ReadLastCard(&record), kOk);
  EXPECT_EQ(CardOf(record), "");
  AddRecord(1);
  ASSERT_EQ(c().ReadLastCard(&record), kOk);
  EXPECT_EQ(CardOf(record), CardOfTag(1));
}

TEST_F(ControllerReads, NewestRecordFailuresGive9) {
  StoreRecords(2, 15);
  With<RecordStore>([](RecordStore& s) {
    // One failed read is enough for an error here, whereas ReadAllRecord gets over two in a row.
    s.failing_reads = 1;
    return 0;
  });
  TDeviceRecord record;
  EXPECT_EQ(c().ReadLastCard(&record), kFunctionFailed);
}

// ---- real-time records ------------------------------------------------------------------------

TEST_F(ControllerReads, RealTimeRecordWithOneAndSixteenBytes) {
  const uint8_t card[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  With<RealTimeStore>([&](RealTimeStore& s) {
    s.pending.push_back(Bytes{7});
    // This entry has 16 bytes: one for the first field, eight for the card, one for each of the
    // three values, and four for the last number.
    s.pending.push_back(sim::ae::RealTimeRecordData(2, card, 3, 4, 5, 0x01020304));
    return 0;
  });
  // Starts at a value that is neither 0 nor 1, so the check below proves that the call writes it.
  uint8_t present = 9;
  TRealTimeRecord record;
  ASSERT_EQ(c().RealReadRecord(&present, &record), kOk);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"060A", "0B01"}));
  // An entry of one byte carries only `first`, so `present` is 0 and the card number must come
  // back empty.
  EXPECT_EQ(present, 0);
  EXPECT_EQ(+record.first, 7);
  EXPECT_EQ(record.card_number[0], '\0');

  ASSERT_EQ(c().RealReadRecord(&present, &record), kOk);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0B01"}));  // the card-number mode is kept
  EXPECT_EQ(present, 1);
  EXPECT_EQ(+record.first, 2);
  EXPECT_EQ(+record.card_mode, 0);
  // Each of the eight card bytes becomes two lower-case hex digits.
  EXPECT_STREQ(record.card_number, "0123456789abcdef");
  EXPECT_EQ(+record.value1, 3);
  EXPECT_EQ(+record.value2, 4);
  EXPECT_EQ(+record.value3, 5);
  EXPECT_EQ(+record.value, 0x01020304u);
}

TEST_F(ControllerReads, RealFeedBackSendsTheCardAsSixteenDecimalDigits) {
  // The digits are packed two to a byte and filled with zeros on the left: 12345 becomes 00 00 00
  // 00 00 01 23 45. Before them goes the kind, after them the three numbers in four bytes each.
  // The 060A request belongs to the first row only, since the mode is then kept; refused cards
  // send nothing.
  struct {
    int32_t kind;
    const char* message;
    const char* card;
    int32_t result;
    std::vector<std::string> heard;
  } const rows[] = {
      {0, "", "12345", kOk,
       {"060A", "0B02: 00 00 00 00 00 00 01 23 45 00 00 00 01 00 00 00 02 00 00 00 03"}},
      {0, "", "9999999999999999", kOk,
       {"0B02: 00 99 99 99 99 99 99 99 99 00 00 00 01 00 00 00 02 00 00 00 03"}},
      {0, "", "10000000000000000", kBadParameter, {}},  // 17 digits do not fit
      {0, "", "12a", kBadParameter, {}},
      {0, "", "-5", kBadParameter, {}},
      {0, "", nullptr, kBadParameter, {}},
      {2, "OK", nullptr, kOk, {"0B02: 02 4f 4b 00"}},  // a text answer reads no card
  };
  for (const auto& r : rows) {
    EXPECT_EQ(c().RealFeedBack(r.kind, r.message, r.card, 1, 2, 3), r.result) << (r.card ? r.card : "null");
    EXPECT_EQ(HeardRequests(), r.heard) << (r.card ? r.card : "null");
  }
}

// ---- font download -----------------------------------------------------------------------------

std::vector<std::pair<int32_t, int32_t>>* g_progress = nullptr;
void QV_STDCALL OnFontProgress(int32_t zero, int32_t bytes) { g_progress->emplace_back(zero, bytes); }

class FontDownload : public ControllerReads {
 protected:
  void SetUp() override {
    // Must run first, because it creates log_dir_, where the font file is written and with which
    // it is deleted.
    ControllerReads::SetUp();
    g_progress = &progress_;
    font_file_ = log_dir_ / "font.bin";
  }
  void TearDown() override {
    g_progress = nullptr;
    ControllerReads::TearDown();
  }
  Bytes WriteFontFile(size_t size) {
    Bytes bytes(size);
    // Adding i / 256 shifts the pattern by one in each block, so a block stored at the wrong
    // address shows up: byte 0 is 0, byte 256 is 1.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // download opens it.
    std::ofstream(font_file_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return bytes;
  }
  // Keeps only the address and flag of the font pages and skips other commands such as 0782. It
  // leaves the request list as it is, so a test that loops must clear it itself.
  std::vector<std::string> FontPagesHeard() {
    std::vector<std::string> out;
    for (const auto& r : device().requests())
      if (r.command == kFontPage) out.push_back(HexOf(ByteView(r.data).first(5)));
    return out;
  }
  // Block addresses and flags of `pages` pages as "address flag".
  static std::vector<std::string> Blocks(size_t pages) {
    std::vector<std::string> out;
    for (size_t b = 0; b < pages * 16; ++b) {
      const uint32_t a = static_cast<uint32_t>(b * 256);
      char text[32];
      std::snprintf(text, sizeof text, "%02x %02x %02x %02x %02x", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF,
                    b % 16 == 0 ? 1 : 0);
      out.push_back(text);
    }
    return out;
  }
  // Both ends are included, and the second number is the running total of bytes: blocks 1 to 4
  // give 256, 512, 768 and 1024.
  static std::vector<std::pair<int32_t, int32_t>> Counted(int32_t from_block, int32_t to_block) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t b = from_block; b <= to_block; ++b) out.emplace_back(0, b * 256);
    return out;
  }

  std::vector<std::pair<int32_t, int32_t>> progress_;
  fs::path font_file_;
};

TEST_F(FontDownload, RefusedWithNothingSentWhileTheMaskIsNotSet) {
  WriteFontFile(100);
  // The mask must be exactly two hex digits. Null has to come first, since it relies on the
  // variable still being unset and later entries overwrite it.
  for (const char* mask : {static_cast<const char*>(nullptr), "", "5", "XY", "5A5"}) {
    if (mask != nullptr) setenv("QV_FONTS_BYTEMASK", mask, 1);
    EXPECT_EQ(c().DownLoadFontLibrary(3, font_file_.c_str(), OnFontProgress), kFunctionFailed) << (mask ? mask : "unset");
    EXPECT_TRUE(HeardRequests().empty());
  }
  EXPECT_TRUE(progress_.empty());
  EXPECT_NE(Log().find("[Fonts] ByteMask"), std::string::npos);
}

TEST_F(FontDownload, PagesOfSixteenScrambledBlocks) {
  setenv("QV_FONTS_BYTEMASK", "5a", 1);
  // 4416 bytes are one full page and 320 bytes more, and also a whole number of 32-byte
  // characters, which the download insists on.
  const Bytes file = WriteFontFile(4096 + 320);
  ASSERT_EQ(c().DownLoadFontLibrary(3, font_file_.c_str(), OnFontProgress), kOk);
  const auto heard = device().requests();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0].command, 0x0782);
  EXPECT_EQ(heard[0].data, (Bytes{3, 0, 0, 0, 0}));
  EXPECT_EQ(FontPagesHeard(), Blocks(2));
  // Progress counts the blocks sent, padding included, so it ends at 32 * 256 = 8192 and not at
  // the file's 4416 bytes.
  EXPECT_EQ(progress_, Counted(1, 32));
  // What the device stored: the file XORed with the mask, the short last page padded.
  auto pages = With<FontStore>([](FontStore& f) { return f.pages; });
  EXPECT_EQ(pages.size(), 32u);
  for (size_t b = 0; b < 32; ++b) {
    const Bytes& stored = pages[static_cast<uint32_t>(b * 256)].data;
    ASSERT_EQ(stored.size(), 256u);
    for (size_t i = 0; i < 256; ++i) {
      const size_t at = b * 256 + i;
      // The padding is zero before the mask is applied, so the device stores 0x5A for each byte
      // past the end of the file.
      ASSERT_EQ(stored[i], (at < file.size() ? file[at] : 0) ^ 0x5A) << at;
    }
  }
}

// Block 3 of the first page fails once: the page goes again from its first block, and its
// progress is counted again from the page's start.
TEST_F(FontDownload, APageFailingOnceIsRepeated) {
  setenv("QV_FONTS_BYTEMASK", "A5", 1);
  WriteFontFile(4096);
  bool failed = false;
  device().Handle(kFontPage, [&failed](const sim::ae::Request& r, sim::ae::Device&) -> std::optional<Bytes> {
    // data[2] is the address byte that numbers the blocks within the first page, and a non-zero
    // reply reports the failure. `failed` lets the repeated page through.
    const bool fail = !failed && r.data.size() > 3 && r.data[2] == 0x03;
    failed = failed || fail;
    return Bytes{static_cast<uint8_t>(fail ? 1 : 0)};
  });
  ASSERT_EQ(c().DownLoadFontLibrary(1, font_file_.c_str(), OnFontProgress), kOk);
  const std::vector<std::string> page = Blocks(1);
  std::vector<std::string> expected(page.begin(), page.begin() + 4);
  expected.insert(expected.end(), page.begin(), page.end());
  EXPECT_EQ(FontPagesHeard(), expected);
  // The failing block was counted too, so the totals run up to 1024 before they start again at
  // 256.
  auto counted = Counted(1, 4);
  const auto again = Counted(1, 16);
  counted.insert(counted.end(), again.begin(), again.end());
  EXPECT_EQ(progress_, counted);
}

TEST_F(FontDownload, FourFailuresEndTheDownload) {
  setenv("QV_FONTS_BYTEMASK", "00", 1);
  WriteFontFile(3 * 4096);
  With<FontStore>([](FontStore& f) {
    // The page is tried four times in all. Each try ends at its first block, so only that block is
    // heard, and a failure there reports no progress.
    f.failing_writes = 4;
    return 0;
  });
  EXPECT_EQ(c().DownLoadFontLibrary(1, font_file_.c_str(), OnFontProgress), kFunctionFailed);
  EXPECT_EQ(FontPagesHeard(), (std::vector<std::string>(4, "00 00 00 00 01")));
  EXPECT_TRUE(progress_.empty());
}

TEST_F(FontDownload, AMissingFileSendsOnlyTheFontParameter) {
  setenv("QV_FONTS_BYTEMASK", "5A", 1);
  for (const char* name : {"/nonexistent/font.bin", "", static_cast<const char*>(nullptr)}) {
    // The mask is checked first, then the font parameter goes out, and only then is the missing
    // file reported. A null or empty name is treated in the same way.
    EXPECT_EQ(c().DownLoadFontLibrary(2, name, OnFontProgress), kFileMissing);
    EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0782: 02 00 00 00 00"}));
  }
  EXPECT_EQ(c().DownLoadFontLibrary(2, log_dir_.c_str(), OnFontProgress), kFileMissing);  // a folder
  EXPECT_TRUE(progress_.empty());
}

// A file that is there but can hold no font goes nowhere, not even the font parameter.
TEST_F(FontDownload, AFileThatHoldsNoFontSendsNothing) {
  setenv("QV_FONTS_BYTEMASK", "5A", 1);
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 4096 is a multiple of 32, so only the signature can get this file refused. The 4095 bytes
  // below leave a remainder of 31.
  png.resize(4096);
  Bytes odd(4095, 0x3C);
  const struct {
    Bytes bytes;
    const char* logged;
  } files[] = {{{}, "is empty"}, {png, "is a PNG file"}, {odd, "no whole number of 32-byte characters"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.logged);
    std::ofstream(font_file_, std::ios::binary).write(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size());
    EXPECT_EQ(c().DownLoadFontLibrary(1, font_file_.c_str(), OnFontProgress), kBadParameter);
    EXPECT_TRUE(HeardRequests().empty());
    EXPECT_NE(Log().find(f.logged), std::string::npos);
  }
  EXPECT_TRUE(progress_.empty());
}

TEST_F(FontDownload, WriteFontPageResults) {
  uint8_t page[deviceapi::kFontPageSize] = {};
  struct {
    uint8_t failing_block;
    int32_t result;
    size_t writes;
  } const rows[] = {{99, kOk, 16}, {0, kFontDownloadFailed1, 1}, {5, kFontDownloadFailed2, 6}};
  // With the page at 0x4000, block 5 has the address byte 0x45. 99 matches none of the 16 blocks,
  // so all are written. A failure of the first block has its own result code; a later one stops
  // the page after that block, 6 writes for block 5. Repeating a page is left to
  // DownLoadFontLibrary.
  for (const auto& r : rows) {
    device().Handle(kFontPage, [block = r.failing_block](const sim::ae::Request& q, sim::ae::Device&) -> std::optional<Bytes> {
      return Bytes{static_cast<uint8_t>(q.data.size() > 3 && q.data[2] == 0x40 + block ? 2 : 0)};
    });
    // No callback is given, and the page must be written all the same.
    deviceapi::FontProgress progress{nullptr, 0};
    EXPECT_EQ(c().WriteFontPage(0x4000, page, progress), r.result);
    EXPECT_EQ(FontPagesHeard().size(), r.writes);
    // FontPagesHeard does not empty the list, so without this the next row would count these
    // writes as well.
    device().ClearRequests();
  }
}

}  // namespace
}  // namespace qv::testing
