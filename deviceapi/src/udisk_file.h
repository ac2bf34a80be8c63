// U-disk exchange files: name lists the library writes for devices to load from a USB stick,
// and the record or name-list files devices write there, turned into tab-separated text.
//
// Layout (UDiskExchangeFile): header block 1 (128 bytes, plain), header block 2 (128 bytes),
// then fixed-length entries. Everything from block 2 on is scrambled: each byte b is stored as
// NOT(b) XOR key[i], i running 0..7 over and over from the first byte of block 2. The key is an
// 8-character text carried in block 1 itself, so the scrambling hides nothing from anyone who
// has the file: it is a format the devices expect, not protection. Name-list files can carry
// door passwords; treat a stick holding them like the passwords themselves.
// Bytes 4-5 hold the 16-bit sum (big-endian, wrapping) of every byte from offset 6 to the end,
// taken after scrambling.
//
// Files are read whole into memory and every length, count and field width a file announces is
// checked against the file before a byte of an entry is decoded.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/date_time.h"
#include "deviceapi/device_records.h"
#include "deviceapi/record_decoder.h"

namespace qv::deviceapi::udisk {

inline constexpr size_t kHeaderBlockBytes = 128;
inline constexpr size_t kHeaderBytes = 2 * kHeaderBlockBytes;  // an empty file
inline constexpr size_t kKeyBytes = 8;
inline constexpr size_t kFormatBytes = 64;         // format text room in block 2
inline constexpr size_t kMaxEntryBytes = 1024;      // the entry buffer of the encoder and reader
inline constexpr size_t kFormatBufferBytes = 1024;  // the create's hex-text format buffer
inline constexpr int32_t kLargestDeviceNumber = 65535;
inline constexpr uint64_t kLargestSerial = 9999999999999999ull;  // 16 decimal digits

// The key this library writes into every file it makes. Readers use the key found in the file.
inline constexpr std::array<uint8_t, kKeyBytes> kScrambleKey = {'Q', 'V', 'D', 'L', 'S', 'T', '0', '1'};

// The local calendar time at `now`.
CalendarTime LocalCalendar(NowFunction now);
// Where the exports take the creation time of new files from; returns the one before. Tests fix
// it to compare whole files.
NowFunction SetUDiskClock(NowFunction now);
NowFunction UDiskClock();

// Block 1 offsets.
namespace head {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kChecksum = 4;
inline constexpr size_t kFlag = 6;
inline constexpr size_t kBlockLength = 7;  // 0 reads as 256
inline constexpr size_t kValue8 = 8;
inline constexpr size_t kText12 = 12;
inline constexpr size_t kSerial = 16;              // 16 decimal digits as 8 BCD bytes
inline constexpr size_t kDeviceNumberRead = 32;    // where readers take the device number
inline constexpr size_t kDeviceNumberWritten = 46; // where the writer puts it
inline constexpr size_t kYear = 48;                // then month, day, hour, minute, second
inline constexpr size_t kValue63 = 63;
inline constexpr size_t kKey = 65;
inline constexpr size_t kFieldsEnd = kKey + kKeyBytes;  // a file shorter than this has no header
}  // namespace head

// Block 2 offsets.
namespace block2 {
inline constexpr size_t kFlag = 0;
inline constexpr size_t kLength = 1;
inline constexpr size_t kEntryLength = 2;
inline constexpr size_t kCount = 4;
inline constexpr size_t kListValue = 8;
inline constexpr size_t kFormat = 16;
inline constexpr size_t kFieldsEnd = kFormat + kFormatBytes;  // a shorter block 2 is refused
}  // namespace block2

// File kinds by signature (block 1's first four bytes as 8 lower-case hex digits).
inline constexpr std::string_view kNameListSignature = "51560100";  // what the writer writes
enum class FileKind { kNone, kNameList, kRecords };
FileKind KindOfSignature(std::string_view signature);

// Results of the U-disk exports besides the shared codes.
inline constexpr int32_t kBadSignature = 29;
// UDiskToFile: the file announces more than it holds (block lengths, entry count, entry length
// 0 or above 1,024, a format wider than an entry) or is shorter than its header.
inline constexpr int32_t kMalformedFile = 2;  // the shared "read error"

// NOT(b) XOR key[index mod 8] over `bytes`, the key index running on from `key_index`. The
// same call undoes it.
void Scramble(MutableByteView bytes, ByteView key, size_t& key_index);
// 16-bit wrapping sum of bytes 6 to the end.
uint16_t FileChecksum(ByteView file);

// The header values as read.
struct TFileHead {
  std::string signature;    // 8 lower-case hex digits
  uint16_t checksum = 0;
  size_t block_length = 0;  // block 1
  uint32_t value8 = 0;
  std::string text12;       // 8 hex digits
  std::string serial_text;  // 16 hex digits
  int32_t device_number = 0;
  CalendarTime file_time;
  uint16_t value63 = 0;
  std::array<uint8_t, kKeyBytes> key{};
};

// ---- name-list entries ------------------------------------------------------------------------

// The sum of the widths of the codes the entry encoder knows.
size_t EncodedWidth(ByteView format);
// The sum of the widths the readers give the codes of a file's format.
size_t NameListReadWidth(ByteView format);
size_t RecordReadWidth(ByteView format);

// One entry into `out` (its size is the entry length): the fields of `format` in order, 0xFF
// after the last. The pass bitmap is first completed from BeginPass and EndPass. 0, or 12 with
// `out` not to be used: a card number that is not a number (or not hex digits for a hex card
// field) or does not fit its field, a password or allowance-period text that is not hex
// digits, period texts that do not read, or fields wider than `out`.
int32_t EncodeNameListEntry(const TNameListEntry& entry, ByteView format, MutableByteView out);
// One entry of a file into `out` (zeroed, then week 127 and the bitmap words 255), DevId the
// file's device number. Reads nothing past `bytes`.
void DecodeNameListEntry(ByteView format, ByteView bytes, int32_t device_number, TNameListEntry& out);

// The line template of the text files and its two renderings (no line end).
inline constexpr std::string_view kLineTemplate =
    "[DevID][Tab][DateTime][Tab][FLag][Tab][CardNo][Tab][EmpName][Tab][NamelistType]";
std::string RecordToText(const TDeviceRecord& record);
std::string NameListEntryToText(const TNameListEntry& entry);

// ---- reading ----------------------------------------------------------------------------------

// A whole file into text lines (each ended by CR LF): 0; kBadSignature; 1 for a checksum that
// differs; kMalformedFile. `text` is complete only on 0. `now` completes record years.
int32_t FileToText(ByteView file, std::string& text, TFileHead& head, NowFunction now);

// ---- writing ----------------------------------------------------------------------------------

// What a name-list file is made with.
struct NameListFileSpec {
  uint64_t serial = 0;
  int32_t device_number = 0;
  int32_t entry_length = 0;
  Bytes format;  // field codes, in file order
  uint8_t list_value = 0;
};

// The format argument of the create: hex pairs with one separator character each, put into
// the file's field order (type, card number, employee number, name, the four custom texts,
// time bitmap). 0, or 12 when the text does not read or the file cannot represent a field of
// it: a hex card field, a second field of one kind, or any field outside those kinds. Nothing
// of an entry is ever dropped silently.
int32_t FileFormatOfText(std::string_view hex_text, Bytes& format);
// 0 when a file so described can be written (device number 0..65,535, serial of at most 16
// digits, entry length 1..1,024 and at least the format's width), else 12.
int32_t CheckFileSpec(const NameListFileSpec& spec);
// ".../QV_DEV/DOWNLIST/QV<5 digits>.LST" under `root`.
std::filesystem::path NameListFilePath(std::string_view root, int32_t device_number);

// Header blocks 1 and 2, plain (the checksum left 0), for `count` entries made at `made`.
Bytes HeaderBlocks(const NameListFileSpec& spec, uint32_t count, const CalendarTime& made);
// Completes a file image: scrambles from block 2 on and writes the checksum.
void SealFile(MutableByteView image);

// The writer of one name-list file: created, entries appended, closed.
class TUDiskOperator {
 public:
  TUDiskOperator() = default;
  TUDiskOperator(const TUDiskOperator&) = delete;
  TUDiskOperator& operator=(const TUDiskOperator&) = delete;

  // Makes the folder when missing, replaces a file of the same name and reserves the headers.
  // 0, or 12.
  int32_t CreateNameListFile(const NameListFileSpec& spec, std::string_view root, const CalendarTime& made);
  // Encodes and appends one entry. 0; 12 when no file is open, the entry does not encode or
  // the write fails (the file is then left unfinished and its close answers 12).
  int32_t WriteNameList(const TNameListEntry& entry);
  // Writes the headers, scrambles and sums; the file is complete. 0; 12 when no file is open
  // or the file could not be completed.
  int32_t CloseFile();

  bool is_open() const { return file_.is_open(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::fstream file_;
  std::filesystem::path path_;
  NameListFileSpec spec_;
  CalendarTime made_;
  uint32_t count_ = 0;
  bool failed_ = false;
};

}  // namespace qv::deviceapi::udisk
