// The record text file, the device language texts and the USB device search through the
// exports: the simulated current-protocol device on UDP loopback, the old-protocol line on a
// pseudo-terminal and USB devices on the simulated HID bus.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/result_codes.h"
#include "device_api_fixture.h"
#include "link_records.h"
#include "record_text_line.h"
#include "sim/aeproto/display.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/records.h"
#include "usb_reader_pair.h"

namespace qv::testing {
namespace {

namespace fs = std::filesystem;

// Calls the exported functions against simulated devices and checks both the return values and
// what the simulator holds or heard afterwards. The device fixtures open a handle and select a
// clock with CallClock before a test talks to the device. Record callbacks are plain functions, so
// they find their test through a static pointer. Text files are read back as lines without their
// CR; a file that can't be opened gives no lines, just like an empty one.
std::vector<std::string> FileLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class RecordFile : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    // The process id keeps test processes running side by side out of each other's folder.
    folder_ = fs::path(::testing::TempDir()) / ("qv_record_file_" + std::to_string(getpid()));
    // The export appends to an existing file, so leftovers from an earlier run would add to the
    // line counts.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    handle_ = OpenDevice(0);
    ASSERT_NE(handle_, 0);
    ASSERT_EQ(CallClock(handle_, 1), 1);
    // Set last: if an assertion above fails, SetUp returns early and the test body is not run.
    active_ = this;
  }
  void TearDown() override {
    // OnRecord uses this pointer without a check, so no read with that callback may run from here
    // on.
    active_ = nullptr;
    DeviceApiTest::TearDown();
    fs::remove_all(folder_);
  }
  // Appends n records to whatever the store holds. Record i carries number i, which later shows up
  // as its card number; it is narrowed to one byte, so numbers repeat once n passes 255.
  void Store(int n) {
    devices_[0].With<sim::ae::RecordStore>([&](sim::ae::RecordStore& s) {
      for (int i = 1; i <= n; ++i) s.records.push_back({LinkRecord(static_cast<uint8_t>(i), 0x0F, s.return_length, 0), 0});
      return 0;
    });
  }
  // Static because the export takes a bare function pointer. The first argument is the running
  // count of records written, so the last call for 18 records gets 18 and 18.
  static void QV_STDCALL OnRecord(int32_t written, int32_t total, const void* record, int32_t zero) {
    RecordFile* t = active_;
    t->seen_.push_back({written, total, zero});
    EXPECT_NE(record, nullptr);
    // The device stops answering once the first block was delivered.
    if (t->fail_after_ > 0 && written == t->fail_after_)
      t->devices_[0].With<sim::ae::RecordStore>([](sim::ae::RecordStore& s) { return s.failing_reads = 3; });
  }

  static inline RecordFile* active_ = nullptr;
  fs::path folder_;
  int32_t handle_ = 0;
  std::vector<std::vector<int32_t>> seen_;
  // Count of delivered records after which the device fails three reads in a row, enough to use up
  // the retries; 0 turns this off.
  int32_t fail_after_ = 0;
};

TEST_F(RecordFile, EveryRecordIsALineAndStaysOnTheDevice) {
  Store(18);
  const fs::path file = folder_ / "records.txt";
  EXPECT_EQ(ReadAllRecordAsFile(handle_, 1, file.c_str(), nullptr, 0, OnRecord), 18);
  const auto lines = FileLines(file);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "00000000000001\t20240102030405\t1\t0\t0");
  // The card number is hexadecimal: record 18 ends in 12.
  EXPECT_EQ(lines[17], "00000000000012\t20240102030405\t1\t0\t0");
  ASSERT_EQ(seen_.size(), 18u);
  EXPECT_EQ(seen_[17], (std::vector<int32_t>{18, 18, 0}));
  EXPECT_EQ(devices_[0].With<sim::ae::RecordStore>([](sim::ae::RecordStore& s) { return s.read_pointer; }), 0u)
      << "records are not removed";
  // A second file run appends to the same file.
  EXPECT_EQ(ReadAllRecordAsFile(handle_, 1, file.c_str(), nullptr, 0, nullptr), 18);
  // 18 lines from each run; the second also shows that a null callback is accepted.
  EXPECT_EQ(FileLines(file).size(), 36u);
}

TEST_F(RecordFile, AFailingReadIsNegativeAndKeepsTheLinesWritten) {
  Store(20);
  fail_after_ = 16;
  const fs::path file = folder_ / "partial.txt";
  EXPECT_LT(ReadAllRecordAsFile(handle_, 1, file.c_str(), nullptr, 0, OnRecord), 0);
  // The failure is set up from the callback of record 16, so the read of the remaining four fails
  // while the finished lines stay in the file.
  EXPECT_EQ(FileLines(file).size(), 16u);

  // No totals: -1 and no file.
  devices_[0].Handle(0x0442, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return {}; });
  // The handler returns an empty optional, not an empty Bytes. The file must not be created before
  // the totals are known.
  EXPECT_EQ(ReadAllRecordAsFile(handle_, 1, (folder_ / "none.txt").c_str(), nullptr, 0, nullptr), -1);
  EXPECT_FALSE(fs::exists(folder_ / "none.txt"));
}

// A failed block read is read again: one or two failures in a row still give every record, the
// third ends the file. The same walk as the whole-store read, so both give the same counts.
TEST_F(RecordFile, FailedBlockReadsAreRetriedLikeTheWholeStoreRead) {
  struct {
    size_t failing_reads;
    int32_t result;
    size_t lines;
  } const rows[] = {{1, 20, 20}, {2, 20, 20}, {3, -kFunctionFailed, 0}};
  for (const auto& r : rows) {
    const std::string tag = std::to_string(r.failing_reads) + " failing reads";
    // A fresh store for each row drops the old records and any failures still pending. The comma
    // expression only gives the lambda a value to return.
    devices_[0].With<sim::ae::RecordStore>([](sim::ae::RecordStore& s) { return (s = sim::ae::RecordStore{}, 0); });
    Store(20);
    // Reads use up the failures, so they are set again before each of the two exports.
    const auto fail_next = [&] {
      devices_[0].With<sim::ae::RecordStore>([&](sim::ae::RecordStore& s) { return s.failing_reads = r.failing_reads; });
    };
    fail_next();
    // One file per row, since a shared one would collect the lines of earlier rows.
    const fs::path file = folder_ / ("retry_" + std::to_string(r.failing_reads) + ".txt");
    EXPECT_EQ(ReadAllRecordAsFile(handle_, 1, file.c_str(), nullptr, 0, nullptr), r.result) << tag;
    const auto lines = FileLines(file);
    ASSERT_EQ(lines.size(), r.lines) << tag;
    for (size_t i = 0; i < lines.size(); ++i) {
      char card[16];
      std::snprintf(card, sizeof card, "%014zX", i + 1);  // record i + 1 carries card i + 1
      EXPECT_EQ(lines[i].substr(0, 14), card) << tag;
    }

    fail_next();
    EXPECT_EQ(ReadAllRecord(handle_, nullptr, nullptr, nullptr), r.result) << tag;
  }
}

// A regular file stands where the path needs a folder, so opening fails whatever rights the user
// has; a read-only folder would not stop root.
TEST_F(RecordFile, AFileThatCannotBeWrittenIsNegative) {
  Store(2);
  std::ofstream(folder_ / "blocker") << "a file where a folder would be";
  EXPECT_LT(ReadAllRecordAsFile(handle_, 1, (folder_ / "blocker" / "records.txt").c_str(), nullptr, 0, nullptr), 0);
}

// Lines of records with and without a balance after: five fields, or eight with the extra result,
// the field at offset 49 and the balance.
TEST(RecordTextLine, FiveOrEightFields) {
  TAllRecord r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.CardNo, "12345678901234567890", 20);  // fills its field: no NUL
  // Fills the field with text behind the 14 digits; the line must stop after the seconds.
  std::memcpy(r.DateTime, "20240102030405XXYYZZ", 20);
  r.ClockId = 7;
  // Split into two decimal fields: the low four bits, 0xB, print as 11 and the high four as 2.
  r.ResultFlags = 0x2B;
  EXPECT_EQ(deviceapi::RecordTextLine(r), "12345678901234567890\t20240102030405\t7\t11\t2");
  r.BalanceAfter = 1500;
  r.ExtraResult = 3;
  EXPECT_EQ(deviceapi::RecordTextLine(r), "12345678901234567890\t20240102030405\t7\t11\t2\t3\t0\t1500");
}

// The device's texts converted between simplified and traditional characters.
class LanguageTexts : public DeviceApiTest {
 protected:
  void SetUp() override {
    DeviceApiTest::SetUp();
    handle_ = OpenDevice(0);
    ASSERT_NE(handle_, 0);
    ASSERT_EQ(CallClock(handle_, 1), 1);
    devices_[0].With<sim::ae::DisplayStore>([&](sim::ae::DisplayStore& s) {
      s.scheduling_text = Bytes(kGuo, kGuo + 3);
      s.clock_in_text = Bytes(kGuo, kGuo + 3);
      return 0;
    });
    // Forgets the commands sent while connecting, so Commands() counts only those of the test.
    devices_[0].ClearRequests();
  }
  // Takes a member pointer so that one helper serves every text. The result includes the NUL and
  // whatever follows it, which is why callers compare only the first two bytes, one GBK character.
  std::string Stored(Bytes sim::ae::DisplayStore::*text) {
    const Bytes b = devices_[0].With<sim::ae::DisplayStore>([&](sim::ae::DisplayStore& s) { return s.*text; });
    return std::string(b.begin(), b.end());
  }
  // Returns the command codes in the order heard and clears the log, so each call covers only what
  // came since the last one.
  std::vector<uint16_t> Commands() {
    std::vector<uint16_t> out;
    for (const auto& r : devices_[0].requests()) out.push_back(r.command);
    devices_[0].ClearRequests();
    return out;
  }
  static constexpr uint8_t kGuo[] = {0xB9, 0xFA, 0x00};  // a simplified character and its NUL

  int32_t handle_ = 0;
};

TEST_F(LanguageTexts, DirectionOneToTraditionalAnyOtherBack) {
  char traditional[QV_CODE_PAGE_TEXT_SIZE];
  TransformCodePage(QV_CODE_GBK_SIMPLIFIED, QV_CODE_GBK_TRADITIONAL, "\xB9\xFA", traditional);
  // Without this, a conversion that changes nothing would pass the checks below.
  ASSERT_NE(std::string(traditional), "\xB9\xFA");

  EXPECT_EQ(ChangeDeviceLanguage(handle_, 1), 0);
  EXPECT_EQ(Stored(&sim::ae::DisplayStore::scheduling_text).substr(0, 2), traditional);
  EXPECT_EQ(Stored(&sim::ae::DisplayStore::clock_in_text).substr(0, 2), traditional);
  EXPECT_EQ(ChangeDeviceLanguage(handle_, 1), 0);
  EXPECT_EQ(Stored(&sim::ae::DisplayStore::scheduling_text).substr(0, 2), traditional) << "already traditional";

  EXPECT_EQ(ChangeDeviceLanguage(handle_, 0), 0);
  EXPECT_EQ(Stored(&sim::ae::DisplayStore::scheduling_text).substr(0, 2), "\xB9\xFA");
  // Back to traditional first, so that direction 2 has something to convert.
  EXPECT_EQ(ChangeDeviceLanguage(handle_, 1), 0);
  EXPECT_EQ(ChangeDeviceLanguage(handle_, 2), 0) << "2 as 0";
  EXPECT_EQ(Stored(&sim::ae::DisplayStore::clock_in_text).substr(0, 2), "\xB9\xFA");
}

// A text whose read fails is not written: the device keeps it.
TEST_F(LanguageTexts, AFailedReadSendsNoWrite) {
  // A run without failures supplies the command codes, so none are written out here.
  ASSERT_EQ(ChangeDeviceLanguage(handle_, 1), 0);
  const std::vector<uint16_t> all = Commands();
  ASSERT_EQ(all.size(), 10u) << "five reads, five writes";

  char traditional[QV_CODE_PAGE_TEXT_SIZE];
  TransformCodePage(QV_CODE_GBK_SIMPLIFIED, QV_CODE_GBK_TRADITIONAL, "\xB9\xFA", traditional);
  // Each text is read and then written back, so entries 2 and 3 belong to the second text.
  const uint16_t clock_in_read = all[2];
  const uint16_t clock_in_write = all[3];
  devices_[0].Handle(clock_in_read, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return {}; });
  EXPECT_EQ(ChangeDeviceLanguage(handle_, 0), 0);
  const std::vector<uint16_t> heard = Commands();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), clock_in_write), 0);
  // The ten commands less the one write: the unanswered read is not repeated, and the remaining
  // texts are still handled.
  EXPECT_EQ(heard.size(), 9u);
  EXPECT_EQ(Stored(&sim::ae::DisplayStore::clock_in_text).substr(0, 2), traditional) << "left as it was";
  EXPECT_EQ(Stored(&sim::ae::DisplayStore::scheduling_text).substr(0, 2), "\xB9\xFA");
}

// USB devices 3 and 5 on the simulated HID bus (and a keyboard), found while a host holds a link
// on a pseudo-terminal; that link goes on working.
class UsbSearch : public DeviceApiTest {
 protected:
  // Not part of SetUp, because one test needs the bus without these devices.
  void AddDevices() { usb_.Attach(kSerials); }

  // Packed decimal digits, two to a byte.
  static constexpr std::array<uint8_t, 8> kSerials[2] = {{0, 0, 0, 0, 0, 0x12, 0x34, 0x67},
                                                         {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
  // Two digits per byte with leading zeros kept: 0x12 0x34 0x67 ends the first text as 123467.
  static constexpr const char* kSerialTexts[2] = {"0000000000123467", "8000000000000001"};
  UsbReaderPair usb_;
};

TEST_F(UsbSearch, NoDeviceNoEntry) {
  // Prefilled with 0xEE, so zeros afterwards prove that the search cleared the whole buffer, not
  // just the entries it used.
  std::vector<uint8_t> buffer(QV_USB_SEARCH_BUFFER_SIZE, 0xEE);
  int32_t count = -1;
  EXPECT_EQ(SearchUSBDevice(buffer.data(), &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), QV_USB_SEARCH_BUFFER_SIZE);
}

TEST_F(UsbSearch, BothDevicesFoundBesideAHostLink) {
  AddDevices();
  const int32_t host = OpenCommPort(kAddressedCom, 9600);
  ASSERT_NE(host, 0);
  ASSERT_EQ(CallClock(host, 12), 1);
  const size_t controllers = deviceapi::Controllers().size();

  std::vector<uint8_t> buffer(QV_USB_SEARCH_BUFFER_SIZE, 0xEE);
  int32_t count = 0;
  ASSERT_EQ(SearchUSBDevice(buffer.data(), &count), 1);
  ASSERT_EQ(count, 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // An entry holds 16 zero bytes, 16 serial digits, zeros up to the link offset and then the
    // connection parameters.
    const uint8_t* entry = buffer.data() + i * QV_USB_SEARCH_ENTRY_SIZE;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry) + 16, 16), kSerialTexts[i]);
    TConnectParams link;
    // Copied out because the offset in a byte buffer need not be aligned for the struct.
    std::memcpy(&link, entry + QV_USB_SEARCH_LINK_OFFSET, sizeof link);
    EXPECT_EQ(link.clock_id, UsbReaderPair::kNumbers[i]);
    EXPECT_EQ(link.link_kind, kLinkUsb);
    EXPECT_EQ(std::string(link.usb_path), usb_.paths[i]);
    EXPECT_EQ(std::count(entry, entry + 16, 0), 16);
    EXPECT_EQ(std::count(entry + 32, entry + QV_USB_SEARCH_LINK_OFFSET, 0), QV_USB_SEARCH_LINK_OFFSET - 32);
  }
  EXPECT_EQ(std::count(buffer.begin() + 2 * QV_USB_SEARCH_ENTRY_SIZE, buffer.end(), 0),
            QV_USB_SEARCH_BUFFER_SIZE - 2 * QV_USB_SEARCH_ENTRY_SIZE);

  EXPECT_EQ(deviceapi::Controllers().size(), controllers) << "the search keeps no controller";
  double when = 0;
  EXPECT_EQ(ReadClockTime(host, &when), 1) << "the host's link still works";
  // The last address on the line is still clock 12, so the search did not change the host's
  // selected clock.
  EXPECT_EQ(addressed_.addresses().back(), 12);
  // A null buffer finds nothing even with both devices attached, and the count goes from 2 back to
  // 0.
  EXPECT_EQ(SearchUSBDevice(nullptr, &count), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace qv::testing
