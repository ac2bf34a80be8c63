// U-disk exchange files: name-list files written through the four exports against files made by
// hand here, the entry encoder and decoder tables, the text lines of record and name-list files,
// and files that announce more than they hold. Every file lives under a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "deviceapi/quorvanex.h"
#include "common/result_codes.h"
#include "udisk_file.h"

namespace qv::deviceapi::udisk {
namespace {

namespace fs = std::filesystem;

// 2026-03-04 05:06:07 local time.
std::chrono::system_clock::time_point FixedClock() {
  // Built from local time fields, so a header that stores local year to second shows the same
  // bytes in whatever time zone the tests run.
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 stand for March 2026.
  tm.tm_year = 126;
  tm.tm_mon = 2;
  tm.tm_mday = 4;
  tm.tm_hour = 5;
  tm.tm_min = 6;
  tm.tm_sec = 7;
  // A negative value lets mktime work out daylight saving itself; a fixed 0 or 1 could move the
  // hour by one in some zones.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// A file that cannot be opened gives empty bytes rather than an error, so a missing file shows up
// as a failed comparison or size check in the caller.
Bytes ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& path) {
  const Bytes b = ReadFile(path);
  return std::string(b.begin(), b.end());
}

// The parent folder must already exist, since ofstream does not create it and a failed open is not
// reported here.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A file made by hand: block 1 as given, everything after it stored as NOT(b) XOR key[i mod 8],
// and the sum of bytes 6 to the end written big-endian at 4.
Bytes Seal(Bytes block1, const Bytes& rest) {
  // The key is copied out before the loop, because push_back may move block1's storage. Block 1
  // must be at least 73 bytes long. The key position starts at 0 with the first byte after block
  // 1, however long block 1 is.
  const Bytes key(block1.begin() + 65, block1.begin() + 73);
  // With the key "k3y-T3xt" a first plain byte 0x01 is stored as 0xFE XOR 0x6B = 0x95.
  for (size_t i = 0; i < rest.size(); ++i) block1.push_back(static_cast<uint8_t>(~rest[i] ^ key[i % 8]));
  uint16_t sum = 0;
  // The sum runs over the stored, already scrambled bytes and wraps at 65,536. Bytes 4 and 5 lie
  // outside it, so they can be filled in afterwards without changing it.
  for (size_t i = 6; i < block1.size(); ++i) sum = static_cast<uint16_t>(sum + block1[i]);
  block1[4] = static_cast<uint8_t>(sum >> 8);
  block1[5] = static_cast<uint8_t>(sum);
  return block1;
}

// Block 1 of a device's file: signature, length byte, device number at 32, key at 65.
Bytes DeviceBlock1(Bytes signature, uint8_t length_byte, uint16_t device_number, size_t size = 128) {
  // The real size and the announced length byte are separate arguments: a 256-byte block is
  // announced as 0, and a test can announce 250 while only 128 bytes are there.
  Bytes b(size, 0);
  std::copy(signature.begin(), signature.end(), b.begin());
  b[6] = 1;
  b[7] = length_byte;
  // Big-endian, so device 258 is stored as 0x01 0x02.
  b[32] = static_cast<uint8_t>(device_number >> 8);
  b[33] = static_cast<uint8_t>(device_number);
  const std::string_view key = "k3y-T3xt";
  std::copy(key.begin(), key.end(), b.begin() + 65);
  return b;
}

Bytes Block2(uint16_t entry_length, uint32_t count, Bytes format, uint8_t length = 128) {
  // The buffer has at least 80 bytes while it is filled, so the fixed fields and the format codes
  // from byte 16 have room even when a shorter block is asked for.
  Bytes b(length < 80 ? 80 : length, 0);
  b[0] = 1;
  b[1] = length;
  b[2] = static_cast<uint8_t>(entry_length >> 8);
  b[3] = static_cast<uint8_t>(entry_length);
  // The shifts are 24, 16, 8 and 0, which puts the count big-endian into bytes 4 to 7.
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(count >> (24 - 8 * i));
  std::copy(format.begin(), format.end(), b.begin() + 16);
  // Cuts the block to the announced length only after filling: length 40 is built in 80 bytes and
  // then shortened to 40.
  b.resize(length < 80 ? length : b.size());
  return b;
}

// The third byte tells the kinds apart here: 0x11 for these record files and 0x02 for the device's
// name lists, while files written by the exports carry 0x01.
const Bytes kRecordSignature = {0x51, 0x56, 0x11, 0x00};
const Bytes kNameListSignature = {0x51, 0x56, 0x02, 0x00};

// A record file of device 258: year, month to minute, second, result, card, 5-byte name.
const Bytes kRecordFormat = {0x02, 0x03, 0x04, 0x06, 0x84, 0xA4};
// The fields take 2 + 4 + 1 + 1 + 4 + 5 = 17 of the 20 bytes in an entry. The second entry ends in
// 0xAA 0xBB 0xCC to show that the three spare bytes are ignored.
Bytes RecordFile() {
  return Seal(DeviceBlock1(kRecordSignature, 128, 258),
              Concat({Block2(20, 2, kRecordFormat),
                      {0x07, 0xEA, 3, 4, 5, 6, 7, 0x3E, 0x49, 0x96, 0x02, 0xD2, 'W', 'a', 'n', 'g', 0, 0, 0, 0},
                      {0x07, 0xE9, 12, 31, 23, 59, 58, 0x01, 0x00, 0x00, 0x00, 0x2A, 'L', 'i', 0, 0, 0, 0xAA, 0xBB, 0xCC}}));
}
// What RecordFile must convert to: 0x07EA is 2026, the result byte 0x3E comes out as 14 (its low
// four bits), card bytes 49 96 02 D2 are 1234567890, and 0x2A is padded to ten digits. Each line
// ends with a tab before the CR LF.
const std::string kRecordLines =
    "258\t20260304050607\t14\t1234567890\tWang\t\r\n"
    "258\t20251231235958\t1\t0000000042\tLi\t\r\n";

// A text in a zeroed fixed field, as much as fits (no terminator when it fills the field).
template <size_t N>
void PutText(char (&field)[N], const char* text) {
  // No terminator is copied even when there is room, so the field must be zeroed beforehand. A
  // 20-digit card number fills cardno completely.
  std::memcpy(field, text, std::min(std::strlen(text), N));
}

// The value-initialised entry supplies the zeroes PutText relies on, and leaves the fields not
// named here at 0.
TNameListEntry Entry(int32_t listtype, const char* cardno, const char* emp_no, const char* emp_name) {
  TNameListEntry e{};
  e.listtype = listtype;
  PutText(e.cardno, cardno);
  PutText(e.emp_no, emp_no);
  PutText(e.emp_name, emp_name);
  return e;
}

// The exports take no handle: the open file and the clock are shared by the whole process. The
// fixture therefore sets the clock before a test, and closes and restores afterwards, so that
// nothing carries over to the next test.
class UDiskFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name are both in the path, so test processes running side by side do not
    // delete each other's files.
    dir_ = fs::path(::testing::TempDir()) /
           ("qv_udisk_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The setter hands back the clock it replaces, which TearDown needs to put it back.
    previous_clock_ = SetUDiskClock(FixedClock);
  }
  void TearDown() override {
    // The result is ignored, because most tests have closed their file already. The call matters
    // when a failed assertion left one open, and it comes before the folder is removed.
    UDiskCloseFile();
    SetUDiskClock(previous_clock_);
    fs::remove_all(dir_);
  }
  // SetUp does not make this folder, so a successful create also shows that the export makes the
  // whole path itself.
  std::string Root() const { return (dir_ / "stick").string() + "/"; }
  fs::path ListFile(int number) const {
    char name[32];
    // The precision pads with zeroes to five digits: 7 gives QV00007.LST and 12345 gives
    // QV12345.LST.
    std::snprintf(name, sizeof name, "QV%.5d.LST", number);
    return dir_ / "stick" / "QV_DEV" / "DOWNLIST" / name;
  }
  // Writes `bytes` as a device's file and converts it: the result, and the text when written.
  int32_t Convert(const Bytes& bytes, std::string* text = nullptr) {
    const fs::path in = dir_ / "device.LST";
    const fs::path out = dir_ / "out" / "lines.txt";
    // Without this, the text of an earlier conversion in the same test could pass for the result
    // of this one. The "out" folder is not made here, so the export has to create it.
    fs::remove(out);
    WriteFile(in, bytes);
    const int32_t result = UDiskToFile(in.c_str(), out.c_str());
    if (result != 0) {
      EXPECT_FALSE(fs::exists(out)) << "a failed conversion writes no text file";
    }
    if (text != nullptr) *text = fs::exists(out) ? ReadText(out) : std::string("<none>");
    return result;
  }

  fs::path dir_;
  NowFunction previous_clock_ = nullptr;
};

// ---- files written through the exports ---------------------------------------------------------

TEST_F(UDiskFiles, NameListFileEqualsTheHandMadeOne) {
  // Serial 1234567890123456 in two halves; the format in any order is stored in the file's order.
  ASSERT_EQ(UDiskCreateNameListFile(1015724736, 287445, "E:", 7, 20, "84 A6 10 93", 0x5A, Root().c_str()), 0);
  // The serial passed to the create call is high * 2^32 + low: 287445 * 4294967296 + 1015724736 =
  // 1234567890123456.
  ASSERT_EQ(UDiskWriteNameList(Entry(1, "1234567890", "E001", "Zhang")), 0);
  ASSERT_EQ(UDiskWriteNameList(Entry(0, "305419896", "", "Li")), 0);
  // Closing completes the header. A file that is never closed keeps a zero signature and does not
  // convert, so the comparison below must come after this.
  ASSERT_EQ(UDiskCloseFile(), 0);

  Bytes block1(128, 0);
  // Bytes 4 and 5 stay 0 here because Seal writes the sum there; 0x80 is the block length of 128.
  const Bytes head = {0x51, 0x56, 0x01, 0x00, 0, 0, 0x01, 0x80};
  std::copy(head.begin(), head.end(), block1.begin());
  // The serial is stored two decimal digits to a byte, so its 16 digits fill bytes 16 to 23.
  const Bytes serial = {0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56};
  std::copy(serial.begin(), serial.end(), block1.begin() + 16);
  // Device number 7, then the fixed clock: 0x07EA is 2026, followed by month, day, hour, minute
  // and second.
  const Bytes device_and_time = {0x00, 0x07, 0x07, 0xEA, 3, 4, 5, 6, 7};  // bytes 46-54
  std::copy(device_and_time.begin(), device_and_time.end(), block1.begin() + 46);
  block1[64] = 1;
  const Bytes key = {'Q', 'V', 'D', 'L', 'S', 'T', '0', '1'};
  std::copy(key.begin(), key.end(), block1.begin() + 65);
  Bytes block2(128, 0);
  // The entry length 0x0014 is 20 and the count is 2. The 0x5A at byte 8 is the number passed to
  // the create call after the format.
  const Bytes block2_head = {0x01, 0x80, 0x00, 0x14, 0, 0, 0, 2, 0x5A};
  std::copy(block2_head.begin(), block2_head.end(), block2.begin());
  // The caller gave "84 A6 10 93"; the entries below follow this stored order, not the caller's.
  const Bytes format = {0x10, 0x84, 0x93, 0xA6};
  std::copy(format.begin(), format.end(), block2.begin() + 16);
  // The widths are 3 for 0x10, 4 for 0x84, 4 for 0x93 and 7 for 0xA6: a text code holds one byte
  // more than its low digit, a number card exactly its low digit. That makes 18 bytes, and 0xFF
  // fills the entry up to 20. List types 1 and 0 become 0x0D and 0x0E, and 305419896 is
  // 0x12345678.
  const Bytes entries = {
      0x0D, 0xFF, 0xFF, 0x49, 0x96, 0x02, 0xD2, 'E', '0', '0', '1', 'Z', 'h', 'a', 'n', 'g', 0, 0, 0xFF, 0xFF,
      0x0E, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78, 0,   0,   0,   0,   'L', 'i', 0,   0,   0,   0, 0, 0xFF, 0xFF};
  const Bytes expected = Seal(block1, Concat({block2, entries}));
  EXPECT_EQ(ReadFile(ListFile(7)), expected);

  // Read back: the device number comes from bytes 32-33, which a file written here leaves 0.
  std::string text;
  ASSERT_EQ(Convert(expected, &text), 0);
  // The employee number E001 is in the file but has no column in the text line. The type bytes
  // 0x0D and 0x0E read back as 1 and 0.
  EXPECT_EQ(text, "00\t\t\t1234567890\tZhang\t1\r\n00\t\t\t0305419896\tLi\t0\r\n");
}

TEST_F(UDiskFiles, EmptyFileIs256BytesAndAnEmptyText) {
  ASSERT_EQ(UDiskCreateNameListFile(0, 0, nullptr, 12345, 8, "10 84", 0, Root().c_str()), 0);
  ASSERT_EQ(UDiskCloseFile(), 0);
  const Bytes file = ReadFile(ListFile(12345));
  // Two header blocks of 128 bytes and no entries.
  ASSERT_EQ(file.size(), 256u);
  std::string text;
  ASSERT_EQ(Convert(file, &text), 0);
  EXPECT_EQ(text, "");
}

TEST_F(UDiskFiles, CreateReplacesAnExistingFile) {
  fs::create_directories(ListFile(3).parent_path());
  // Longer than the 256 bytes of the new file, so bytes left over from the old one would show in
  // the size.
  WriteFile(ListFile(3), Bytes(1000, 0x55));
  ASSERT_EQ(UDiskCreateNameListFile(0, 0, nullptr, 3, 8, "10 84", 0, Root().c_str()), 0);
  ASSERT_EQ(UDiskCloseFile(), 0);
  EXPECT_EQ(fs::file_size(ListFile(3)), 256u);
}

TEST_F(UDiskFiles, EntryThatDoesNotEncodeWritesNothing) {
  ASSERT_EQ(UDiskCreateNameListFile(0, 0, nullptr, 9, 8, "10 84", 0, Root().c_str()), 0);
  // The refused entry must neither add bytes nor raise the count; otherwise the conversion below
  // would fail or give a second line.
  EXPECT_EQ(UDiskWriteNameList(Entry(1, "12ab", "", "")), 12);
  EXPECT_EQ(UDiskWriteNameList(Entry(1, "99", "", "")), 0);
  ASSERT_EQ(UDiskCloseFile(), 0);
  std::string text;
  ASSERT_EQ(Convert(ReadFile(ListFile(9)), &text), 0);
  EXPECT_EQ(text, "00\t\t\t0000000099\t\t1\r\n");
}

TEST_F(UDiskFiles, WriteAndCloseWithoutAnOpenFile) {
  EXPECT_EQ(UDiskWriteNameList(Entry(1, "1", "", "")), 12);
  EXPECT_EQ(UDiskCloseFile(), 12);
  ASSERT_EQ(UDiskCreateNameListFile(0, 0, nullptr, 1, 8, "10 84", 0, Root().c_str()), 0);
  ASSERT_EQ(UDiskCloseFile(), 0);
  // The earlier write failed before any create; this one shows that a close leaves no file open
  // behind it.
  EXPECT_EQ(UDiskWriteNameList(Entry(1, "1", "", "")), 12) << "closed";
  EXPECT_EQ(UDiskCloseFile(), 12);
}

TEST_F(UDiskFiles, CreateRefusesWhatTheFileCannotHold) {
  struct Case {
    const char* why;
    // low and high are the two halves of the serial, device is the device number, and length is
    // the entry length.
    int32_t low, high, device, length;
    const char* format;
  };
  // The rows about field kinds give an entry length wide enough for their fields, so the refusal
  // comes from the code itself. "10 84" needs 3 + 4 = 7 bytes and is refused at 6. The serial
  // 2328306 * 2^32 + 1874919424 is exactly 10^16, one more than 16 digits can show.
  const Case cases[] = {
      {"hex card field", 0, 0, 1, 16, "10 74 93"},
      {"two card fields", 0, 0, 1, 16, "84 85"},
      {"two employee-number fields", 0, 0, 1, 16, "84 91 92"},
      {"password field", 0, 0, 1, 16, "84 21"},
      {"allowance field", 0, 0, 1, 32, "84 F0"},
      {"field after a zero code", 0, 0, 1, 16, "84 00 93"},
      {"not hex", 0, 0, 1, 16, "84 9G"},
      {"device number above 65,535", 0, 0, 65536, 16, "84"},
      {"negative device number", 0, 0, -1, 16, "84"},
      {"entry length 0", 0, 0, 1, 0, "84"},
      {"entry length above 1,024", 0, 0, 1, 1025, "84"},
      {"entry shorter than its fields", 0, 0, 1, 6, "10 84"},
      {"serial of 17 digits", 1874919424, 2328306, 1, 16, "84"},  // 10^16
      {"negative serial", -1, -1, 1, 16, "84"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UDiskCreateNameListFile(c.low, c.high, nullptr, c.device, c.length, c.format, 0, Root().c_str()), 12)
        << c.why;
    // A refused create must not leave a file half open, so the write that follows fails too.
    EXPECT_EQ(UDiskWriteNameList(Entry(1, "1", "", "")), 12) << c.why << ": no file is open";
  }
  // A null format and a null root are refused, while the null third argument is accepted in the
  // calls that succeed.
  EXPECT_EQ(UDiskCreateNameListFile(0, 0, nullptr, 1, 16, nullptr, 0, Root().c_str()), 12);
  EXPECT_EQ(UDiskCreateNameListFile(0, 0, nullptr, 1, 16, "84", 0, nullptr), 12);
  // The refusals for device 1 happen before its file is made, so not even an empty one may be left
  // on the stick.
  EXPECT_FALSE(fs::exists(ListFile(1)));
  // The largest serial of 16 digits and every kept kind are accepted.
  EXPECT_EQ(UDiskCreateNameListFile(1874919423, 2328306, nullptr, 65535, 1024,
                                    "11 E1 D2 C3 B4 A5 96 88 10", 0, Root().c_str()),
            0);
  EXPECT_EQ(UDiskCloseFile(), 0);
}

TEST_F(UDiskFiles, CreateFailsWhenTheFolderCannotBeMade) {
  // A plain file stands where a parent folder is needed. This fails even for a user whom folder
  // permissions would not stop.
  WriteFile(dir_ / "plain", Bytes{1});
  EXPECT_EQ(UDiskCreateNameListFile(0, 0, nullptr, 1, 8, "84", 0, (dir_ / "plain").string().append("/").c_str()), 12);
  EXPECT_EQ(UDiskCloseFile(), 12);
}

TEST_F(UDiskFiles, ACreateAbandonsTheFileLeftOpen) {
  ASSERT_EQ(UDiskCreateNameListFile(0, 0, nullptr, 1, 8, "10 84", 0, Root().c_str()), 0);
  ASSERT_EQ(UDiskWriteNameList(Entry(1, "5", "", "")), 0);
  // Only one file can be open, so the second create takes its place and the single close below
  // belongs to file 2.
  ASSERT_EQ(UDiskCreateNameListFile(0, 0, nullptr, 2, 8, "10 84", 0, Root().c_str()), 0);
  ASSERT_EQ(UDiskCloseFile(), 0);
  EXPECT_EQ(Convert(ReadFile(ListFile(1))), kBadSignature) << "never completed: its header is still zero";
  EXPECT_EQ(Convert(ReadFile(ListFile(2))), 0);
}

// ---- reading device files ----------------------------------------------------------------------

TEST_F(UDiskFiles, RecordAndNameListFilesGiveTabLines) {
  std::string text;
  ASSERT_EQ(Convert(RecordFile(), &text), 0);
  EXPECT_EQ(text, kRecordLines);

  // A name-list file of device 5: type, 2-byte hex card, 7-byte number card (read only),
  // allowance (consumed, not stored), black times, name.
  const Bytes format = {0x10, 0x72, 0x87, 0xF0, 0xF1, 0xA3};
  // In format order: 3 bytes of type, 01 02 for the hex card, seven bytes 00 00 00 00 00 01 00 for
  // the number card, nine of allowance, one of black times and four of name, 26 in all. The second
  // card value, 256, replaces the "0102" read first.
  const Bytes entry = {0x3D, 0xFF, 0xFF, 0x01, 0x02, 0, 0, 0, 0, 0, 0x01, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                       0x04, 'Z', 'h', 'o', 0};
  ASSERT_EQ(Convert(Seal(DeviceBlock1(kNameListSignature, 128, 5), Concat({Block2(26, 1, format), entry})), &text),
            0);
  EXPECT_EQ(text, "05\t\t\t0000000256\tZho\t17\r\n") << "the later card field wins; 0x3D is allowed, second kind";
}

TEST_F(UDiskFiles, SignaturesAndChecksum) {
  // Each file is sealed correctly and holds no entries, so the signature alone decides the result.
  for (const Bytes& signature : {Bytes{0x51, 0x56, 0x01, 0x00}, Bytes{0x51, 0x56, 0x02, 0x00},
                                 Bytes{0x51, 0x56, 0x11, 0x00}, Bytes{0x51, 0x56, 0x12, 0x00}}) {
    EXPECT_EQ(Convert(Seal(DeviceBlock1(signature, 128, 1), Block2(8, 0, {0x84}))), 0);
  }
  // The last one is the accepted signature with its two letters in lower case: the comparison is
  // exact.
  for (const Bytes& signature : {Bytes{0x51, 0x56, 0x03, 0x00}, Bytes{0x51, 0x56, 0x01, 0x01},
                                 Bytes{0x00, 0x00, 0x00, 0x00}, Bytes{0x71, 0x76, 0x01, 0x00}}) {
    EXPECT_EQ(Convert(Seal(DeviceBlock1(signature, 128, 1), Block2(8, 0, {0x84}))), kBadSignature);
  }

  // Any byte from 6 to the end changed: the sum no longer matches.
  const Bytes good = RecordFile();
  std::string text;
  TFileHead head;
  ASSERT_EQ(FileToText(good, text, head, FixedClock), 0);
  // Bytes 0 to 3 are the signature and 4 to 5 the sum itself, so the loop starts at 6. Adding 1
  // changes the sum by 1, or by 255 when the byte wraps, so it cannot cancel out. Byte 7, the
  // length of block 1, is among them, so the sum has to be checked before that length is acted on.
  for (size_t i = 6; i < good.size(); ++i) {
    Bytes bad = good;
    bad[i] = static_cast<uint8_t>(bad[i] + 1);
    ASSERT_EQ(FileToText(bad, text, head, FixedClock), qv::kCheckError) << "byte " << i;
  }
  Bytes bad = good;
  // The same failure through the export, where Convert also checks that no text file appears.
  bad[100] ^= 0x40;
  EXPECT_EQ(Convert(bad), qv::kCheckError);
}

TEST_F(UDiskFiles, BlockOneLengthZeroReadsAs256) {
  std::string text;
  // One byte cannot hold 256, so 0 stands for it. Block 2 really starts at 256 here; any other
  // reading of the 0 would look for it in the wrong place.
  Bytes block1 = DeviceBlock1(kRecordSignature, 0, 258, 256);
  const Bytes entries = Concat({Block2(20, 2, kRecordFormat),
                                {0x07, 0xEA, 3, 4, 5, 6, 7, 0x3E, 0x49, 0x96, 0x02, 0xD2, 'W', 'a', 'n', 'g', 0, 0, 0, 0},
                                {0x07, 0xE9, 12, 31, 23, 59, 58, 0x01, 0, 0, 0, 0x2A, 'L', 'i', 0, 0, 0, 0, 0, 0}});
  ASSERT_EQ(Convert(Seal(block1, entries), &text), 0);
  EXPECT_EQ(text, kRecordLines);
}

TEST_F(UDiskFiles, HeaderValuesAsRead) {
  Bytes block1 = DeviceBlock1(kRecordSignature, 128, 0x0102);
  // Copied to byte 8: four bytes for value8, four for text12 from byte 12, and eight for the
  // serial from byte 16. The two texts show the bytes as hex digits, in lower case.
  const Bytes values = {0, 0, 0, 9, 0xAB, 0xCD, 0xEF, 0x01, 0x20, 0x26, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  std::copy(values.begin(), values.end(), block1.begin() + 8);
  // The year is 0x07EA at bytes 48 and 49, the month at 50, the second at 54; the 1 at byte 64 is
  // what value63 shows.
  block1[48] = 0x07, block1[49] = 0xEA, block1[50] = 3, block1[54] = 7, block1[64] = 1;
  std::string text;
  TFileHead head;
  ASSERT_EQ(FileToText(Seal(block1, Block2(20, 0, kRecordFormat)), text, head, FixedClock), 0);
  EXPECT_EQ(head.signature, "51561100");
  EXPECT_EQ(head.block_length, 128u);
  EXPECT_EQ(head.value8, 9u);
  EXPECT_EQ(head.text12, "abcdef01");
  EXPECT_EQ(head.serial_text, "2026030405060708");
  // From bytes 32 and 33. Bytes 46 and 47, where the create export puts its device number, are 0
  // in this block.
  EXPECT_EQ(head.device_number, 258);
  EXPECT_EQ(head.file_time.year, 2026);
  EXPECT_EQ(head.file_time.month, 3);
  EXPECT_EQ(head.file_time.second, 7);
  EXPECT_EQ(head.value63, 1);
  EXPECT_EQ(std::string(head.key.begin(), head.key.end()), "k3y-T3xt");
}

TEST_F(UDiskFiles, MalformedFilesFailCleanly) {
  const Bytes format = {0x10, 0x84};
  const Bytes b1 = DeviceBlock1(kNameListSignature, 128, 1);
  struct Case {
    const char* why;
    Bytes file;
    int32_t result;
  };
  // Announces 250 bytes where 128 were built. With block 2 the file is 256 bytes long, so only six
  // would be left for block 2.
  const Bytes late_block1 = DeviceBlock1(kNameListSignature, 250, 1);
  const Bytes full_block2 = Block2(8, 0, format);
  const Bytes cut_block2(full_block2.begin(), full_block2.begin() + 60);
  // Except for the first three, the files are sealed, so they pass the sum and fail on their
  // structure. The limits are met closely: 3 entries of 8 bytes need 24 and 23 are there; codes
  // 0x10 and 0x84 need 7 bytes and the entry has 6; the record format needs 17 and has 16. The
  // 1,025-byte entry is present in full, so it is the limit that refuses it. The huge count
  // announces about 34 billion bytes against 64.
  const Case cases[] = {
      {"empty", {}, kBadSignature},
      {"three bytes", {0x51, 0x56, 0x01}, kBadSignature},
      {"shorter than the header fields", Bytes(kNameListSignature.begin(), kNameListSignature.end()), kMalformedFile},
      {"header only, no block 2", Seal(b1, {}), kMalformedFile},
      {"block 1 length past the end", Seal(late_block1, Block2(8, 0, format)), kMalformedFile},
      {"block 2 cut short", Seal(b1, cut_block2), kMalformedFile},
      {"block 2 length below its fields", Seal(b1, Block2(8, 0, format, 40)), kMalformedFile},
      {"entry length 0", Seal(b1, Block2(0, 0, format)), kMalformedFile},
      {"entry length above 1,024", Seal(b1, Concat({Block2(1025, 1, format), Bytes(1025, 0)})), kMalformedFile},
      {"huge count", Seal(b1, Concat({Block2(8, 0xFFFFFFFF, format), Bytes(64, 0)})), kMalformedFile},
      {"one entry short", Seal(b1, Concat({Block2(8, 3, format), Bytes(23, 0)})), kMalformedFile},
      {"format wider than the entry", Seal(b1, Concat({Block2(6, 1, format), Bytes(6, 0)})), kMalformedFile},
      {"record format wider than the entry",
       Seal(DeviceBlock1(kRecordSignature, 128, 1), Concat({Block2(16, 1, kRecordFormat), Bytes(16, 0)})),
       kMalformedFile},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.file), c.result) << c.why;
  // The first case's file, padded to the length the header announces, reads.
  EXPECT_EQ(Convert(Seal(b1, Concat({Block2(8, 3, format), Bytes(24, 0)}))), 0);
}

TEST_F(UDiskFiles, FilesThatCannotBeReadOrWritten) {
  EXPECT_EQ(UDiskToFile((dir_ / "missing.LST").c_str(), (dir_ / "out.txt").c_str()), qv::kFileMissing);
  EXPECT_EQ(UDiskToFile(dir_.c_str(), (dir_ / "out.txt").c_str()), qv::kFileMissing) << "a folder";
  // A null path is a bad parameter, kept apart from a path that leads to no readable file.
  EXPECT_EQ(UDiskToFile(nullptr, (dir_ / "out.txt").c_str()), qv::kBadParameter);
  // The input has to be a good file here, so that the error can come only from writing the text.
  WriteFile(dir_ / "device.LST", RecordFile());
  WriteFile(dir_ / "plain", Bytes{1});
  EXPECT_EQ(UDiskToFile((dir_ / "device.LST").c_str(), (dir_ / "plain" / "out.txt").c_str()), qv::kWriteError);
  // An existing text file is replaced.
  WriteFile(dir_ / "old.txt", Bytes(500, 'x'));
  ASSERT_EQ(UDiskToFile((dir_ / "device.LST").c_str(), (dir_ / "old.txt").c_str()), 0);
  EXPECT_EQ(ReadText(dir_ / "old.txt"), kRecordLines);
}

// ---- entries ----------------------------------------------------------------------------------

TEST(UDiskEntries, EncoderTable) {
  // The encoder gets a buffer as long as `bytes`, so that length is also the entry length. Bytes
  // after the last field are expected as 0xFF.
  struct Case {
    const char* why;
    Bytes format;
    TNameListEntry entry;
    Bytes bytes;  // the whole entry
  };
  // Starts from the same entry as `base` and changes only the fields a row is about.
  auto with = [](auto&& change) {
    TNameListEntry e = Entry(1, "123", "AB", "Wu");
    change(e);
    return e;
  };
  const TNameListEntry base = Entry(1, "123", "AB", "Wu");
  // Values wider than their field keep the low byte: week 0x105 gives 0x05. The bitmap has one bit
  // per half hour, lowest bit first. 08:00 to 10:00 is slots 16 to 19, the low half of the third
  // byte, 0x0F; 13:30 to 14:00 is slot 27, bit 3 of the fourth byte, 0x08. Hex cards are
  // right-aligned and leading zeroes dropped, so "00Ab1f" fits two bytes.
  const Case cases[] = {
      {"hex card 0x74: 123 as three bytes", {0x74}, base, {0x00, 0x01, 0x23, 0xFF}},
      {"hex card 0x72, hex digits", {0x72}, with([](TNameListEntry& e) { std::strcpy(e.cardno, "00Ab1f"); }),
       {0xAB, 0x1F, 0xFF, 0xFF}},
      {"number card 0x84", {0x84}, with([](TNameListEntry& e) { std::strcpy(e.cardno, "1234567890"); }),
       {0x49, 0x96, 0x02, 0xD2}},
      {"number card 0x88, the largest", {0x88},
       with([](TNameListEntry& e) { std::memcpy(e.cardno, "18446744073709551615", 20); }),
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"texts cut to their width or zero-filled", {0x91, 0xA3}, base, {'A', 'B', 'W', 'u', 0, 0, 0xFF}},
      {"empty text", {0xB1}, base, {0, 0, 0xFF}},
      {"custom texts", {0xC0, 0xD0, 0xE1},
       with([](TNameListEntry& e) { std::strcpy(e.CustomInfo2, "c"), std::strcpy(e.CustomInfo3, "d"),
                                    std::strcpy(e.CustomInfo4, "ef"); }),
       {'c', 'd', 'e', 'f'}},
      {"time group and bitmap words", {0x11},
       with([](TNameListEntry& e) { e.week = 0x105; for (int i = 0; i < 6; ++i) e.TimeBits[i] = 0x1F0 + i; }),
       {0x05, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xFF}},
      {"bitmap completed from the period texts", {0x11},
       with([](TNameListEntry& e) { e.week = 3, std::strcpy(e.BeginPass, "08001330"), std::strcpy(e.EndPass, "10001400"); }),
       {0x03, 0x00, 0x00, 0x0F, 0x08, 0x00, 0x00}},
      {"password", {0x21}, with([](TNameListEntry& e) { std::memcpy(e.password, "1a2B", 4); }), {0x1A, 0x2B}},
      {"no password", {0x21}, base, {0x00, 0x00}},
      {"right and black times", {0x22, 0xF1}, with([](TNameListEntry& e) { e.right = 0x107, e.Blacknametimes = 3; }),
       {0x07, 0x03}},
      {"allowance", {0xF0}, with([](TNameListEntry& e) { e.allowance = 0x01020304, e.allowance_time = -2, e.AllowanceType = 9; }),
       {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE, 0x09}},
      {"allowance period", {0xF2, 0xF3},
       with([](TNameListEntry& e) { std::memcpy(e.AllowanceStart, "20240101", 8), std::strcpy(e.AllowanceEnd, "2024"); }),
       {0x20, 0x24, 0x01, 0x01, 0, 0, 0, 0}},
      {"codes outside the table take nothing", {0x05, 0x70, 0x86, 0x22},
       with([](TNameListEntry& e) { e.right = 1; }), {0x01, 0xFF}},
  };
  for (const Case& c : cases) {
    // 0xEE appears in no expected entry, so a byte the encoder leaves untouched fails the
    // comparison.
    Bytes out(c.bytes.size(), 0xEE);
    ASSERT_EQ(EncodeNameListEntry(c.entry, c.format, out), 0) << c.why;
    EXPECT_EQ(out, c.bytes) << c.why;
  }

  // The mapping does not run back for each kind: 2 is stored as 0x0D and reads back as 1, and 14
  // is stored as 0x0E and reads back as 0. Kind 7 has no byte of its own and becomes 0x00.
  const int32_t kinds[][2] = {{0, 0x0E}, {14, 0x0E}, {1, 0x0D}, {2, 0x0D}, {3, 0x05}, {4, 0x09}, {12, 0x0C}, {7, 0x00}};
  for (const auto& [kind, byte] : kinds) {
    Bytes out(3);
    ASSERT_EQ(EncodeNameListEntry(Entry(kind, "1", "", ""), Bytes{0x10}, out), 0);
    EXPECT_EQ(out, (Bytes{static_cast<uint8_t>(byte), 0xFF, 0xFF})) << "kind " << kind;
  }
}

TEST(UDiskEntries, EncoderRefusals) {
  struct Case {
    const char* why;
    Bytes format;
    TNameListEntry entry;
    // Wide enough for the fields in each row but the last, so there the value causes the refusal.
    // The last row has 6 bytes for fields of 3 + 4.
    size_t length;
  };
  auto with = [](auto&& change) {
    TNameListEntry e = Entry(1, "123", "", "");
    change(e);
    return e;
  };
  // The number limits are exceeded by one: 65536 does not fit two bytes and 18446744073709551616
  // is 2^64. The hex digits 12345 need three bytes where 0x72 has two. 08:15 does not fall on a
  // half hour, so it has no place in the bitmap.
  const Case cases[] = {
      {"number card not a number", {0x84}, Entry(1, "12ab", "", ""), 4},
      {"number card empty", {0x84}, Entry(1, "", "", ""), 4},
      {"number card negative", {0x84}, Entry(1, "-5", "", ""), 4},
      {"number card too large for 2 bytes", {0x82}, Entry(1, "65536", "", ""), 4},
      {"number card above 64 bits", {0x88}, Entry(1, "18446744073709551616", "", ""), 8},
      {"hex card longer than its field", {0x72}, Entry(1, "12345", "", ""), 4},
      {"hex card not hex", {0x74}, Entry(1, "12x", "", ""), 4},
      {"password not hex", {0x21}, with([](TNameListEntry& e) { std::memcpy(e.password, "zz00", 4); }), 2},
      {"allowance start not hex", {0xF2}, with([](TNameListEntry& e) { std::memcpy(e.AllowanceStart, "2024010x", 8); }), 4},
      {"period texts do not read", {0x11}, with([](TNameListEntry& e) { std::strcpy(e.BeginPass, "0815"); std::strcpy(e.EndPass, "0900"); }), 7},
      {"fields wider than the entry", {0x10, 0x84}, Entry(1, "1", "", ""), 6},
  };
  for (const Case& c : cases) {
    Bytes out(c.length);
    EXPECT_EQ(EncodeNameListEntry(c.entry, c.format, out), 12) << c.why;
  }
  // Period texts that do not read matter only when the entry carries the bitmap.
  Bytes out(4);
  // Picks the period-text row by its position, so a row added or removed above it must change this
  // index. Its card number 123 is valid for 0x84.
  EXPECT_EQ(EncodeNameListEntry(cases[9].entry, Bytes{0x84}, out), 0);
}

TEST(UDiskEntries, DecoderTable) {
  struct Case {
    const char* why;
    Bytes format;
    Bytes bytes;
    // A plain function pointer, so the checks in the table must be lambdas without captures.
    void (*check)(const TNameListEntry&);
  };
  // The skipped allowance fields take 9 + 4 + 4 bytes, and the 0x21 after them arrives in
  // Blacknametimes only if those widths are right. In the last row the single byte 0x01 is
  // followed by three bytes read as 0, giving 0x01000000 = 16777216.
  const Case cases[] = {
      {"nothing: week 127, bitmap 255, device number", {}, {},
       [](const TNameListEntry& e) {
         EXPECT_EQ(e.week, 127);
         for (int32_t w : e.TimeBits) EXPECT_EQ(w, 255);
         EXPECT_EQ(e.DevId, 77);
         EXPECT_EQ(e.cardno[0], 0);
       }},
      {"hex card", {0x72}, {0x01, 0x02}, [](const TNameListEntry& e) { EXPECT_STREQ(e.cardno, "0102"); }},
      {"one-byte hex card", {0x70}, {0xAB}, [](const TNameListEntry& e) { EXPECT_STREQ(e.cardno, "ab"); }},
      {"number card, ten digits at least", {0x82}, {0x01, 0x02}, [](const TNameListEntry& e) { EXPECT_STREQ(e.cardno, "0000000258"); }},
      {"eight-byte number card fills the field", {0x88}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       [](const TNameListEntry& e) { EXPECT_EQ(std::string(e.cardno, 20), "18446744073709551615"); }},
      {"time", {0x11}, {1, 2, 3, 4, 5, 6, 7},
       [](const TNameListEntry& e) { EXPECT_EQ(e.week, 1); EXPECT_EQ(e.TimeBits[5], 7); }},
      {"password and right", {0x21, 0x22}, {0x1A, 0x2B, 0x09},
       [](const TNameListEntry& e) { EXPECT_EQ(std::string(e.password, 4), "1a2b"); EXPECT_EQ(e.right, 9); }},
      {"allowance fields consumed, not stored", {0xF0, 0xF2, 0xF3, 0xF1},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0x21},
       [](const TNameListEntry& e) {
         EXPECT_EQ(e.Blacknametimes, 0x21);
         EXPECT_EQ(e.allowance, 0);
         EXPECT_EQ(e.AllowanceStart[0], 0);
       }},
      {"unknown code takes no bytes", {0x05, 0x91}, {'A', 'B'}, [](const TNameListEntry& e) { EXPECT_STREQ(e.emp_no, "AB"); }},
      {"texts", {0xA1, 0xB0, 0xC0, 0xD0, 0xE0}, {'N', 'm', '1', '2', '3', '4'},
       [](const TNameListEntry& e) {
         EXPECT_STREQ(e.emp_name, "Nm");
         EXPECT_STREQ(e.CustomInfo1, "1");
         EXPECT_STREQ(e.CustomInfo4, "4");
       }},
      {"bytes past the entry read as 0", {0x84}, {0x01}, [](const TNameListEntry& e) { EXPECT_STREQ(e.cardno, "0016777216"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TNameListEntry e;
    // The entry starts full of 0x5C, so a field the decoder neither sets nor clears would show.
    std::memset(&e, 0x5C, sizeof e);
    DecodeNameListEntry(c.format, c.bytes, 77, e);
    c.check(e);
  }

  // The low four bits choose the kind, bit 0x10 adds 16, and bit 0x20 changes nothing: 0x0D and
  // 0x2D give 1, 0x3D gives 17.
  const uint8_t type_bytes[][2] = {{0x0D, 1}, {0x0E, 0}, {0x05, 3}, {0x09, 4}, {0x0C, 12}, {0x00, 0}, {0x3D, 17}, {0x3E, 16}, {0x2D, 1}};
  for (const auto& [byte, kind] : type_bytes) {
    TNameListEntry e;
    DecodeNameListEntry(Bytes{0x10}, Bytes{byte, 0xFF, 0xFF}, 0, e);
    EXPECT_EQ(e.listtype, kind) << "type byte " << int{byte};
  }
}

TEST(UDiskEntries, LinesKeepValuesAsTheyAre) {
  // A value holding a tag text is not replaced again.
  TNameListEntry e = Entry(12, "[EMPNAME]", "", "[TAB]x");
  // Set by hand because Entry leaves it 0; it becomes the first column, which is padded only below
  // two digits.
  e.DevId = 123;
  EXPECT_EQ(NameListEntryToText(e), "123\t\t\t[EMPNAME]\t[TAB]x\t12");
  TDeviceRecord r{};
  // The texts are copied without a terminator; the zeroed record supplies whatever follows them.
  std::memcpy(r.CardNo, "0123456789abcdef", 16);
  std::memcpy(r.EmpName, "seventeen-chars!!", 17);
  std::memcpy(r.DateTime, "20240102030405", 14);
  r.ClockId = 3;
  r.CardResult = 5;
  EXPECT_EQ(RecordToText(r), "03\t20240102030405\t5\t0123456789abcdef\tseventeen-chars!!\t");
}

TEST(UDiskEntries, ScramblingTwiceGivesThePlainBytes) {
  // Eight different letters, so a wrong position in the key gives a wrong byte.
  const Bytes key = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  // 21 is not a multiple of 8, so the run ends in the middle of the key.
  Bytes bytes(21);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37);
  const Bytes plain = bytes;
  size_t index = 5;
  Scramble(bytes, key, index);
  // The index is advanced by the number of bytes handled, 5 + 21, so data passed in several pieces
  // continues the key where the last piece stopped.
  EXPECT_EQ(index, 26u);
  EXPECT_EQ(bytes[0], static_cast<uint8_t>(~plain[0] ^ 'f'));
  // Position 5 + 3 = 8 falls back to key byte 0.
  EXPECT_EQ(bytes[3], static_cast<uint8_t>(~plain[3] ^ 'a')) << "the key runs round";
  // The second pass must start at the same key position. Going on from 26 would begin at key byte
  // 2 and not undo the first pass.
  index = 5;
  Scramble(bytes, key, index);
  EXPECT_EQ(bytes, plain);
}

}  // namespace
}  // namespace qv::deviceapi::udisk
