// TOldDownloadRecord: one record of a whole-memory download ("CA9") as the record callback gets
// it (461 bytes, laid out byte for byte), and the transfer codec of that download: the header,
// the acknowledge and refuse bytes, the Hamming-coded record bytes, the block trailer, the
// pacing of the hand-over, and the record decoders of clocks, door controllers and dining
// terminals. Everything here works on bounded views and never reads past them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/bytes.h"
#include "oldprotocol/card_codec.h"

namespace qv {

#pragma pack(push, 1)
struct TOldDownloadRecord {
  uint8_t CheckFailed;   // 1: a 16- or 32-byte record whose XOR check failed
  char CardNo[20];
  char TimeText[20];     // 20yymmddhhnnss
  int32_t StatusByte;
  int32_t ValueA;
  int32_t ValueB;
  int32_t ValueC;
  int32_t TotalCount;    // records of the whole download
  int32_t Ordinal;       // 1-based number of this record in the download
  int32_t RecordType;
  int32_t Word1;
  int32_t Word2;
  int32_t Word3;
  int32_t ByteValue;
  char NumberText[20];
  char DigitsText[20];
  char DigitsText2[10];
  int32_t ResultCode;
  uint8_t Unused[24];    // never written
  char RawHex[298];      // the record as upper-case hex; dining records keep more behind it
};
#pragma pack(pop)

static_assert(sizeof(TOldDownloadRecord) == 461);
static_assert(offsetof(TOldDownloadRecord, CardNo) == 1);
static_assert(offsetof(TOldDownloadRecord, TimeText) == 21);
static_assert(offsetof(TOldDownloadRecord, StatusByte) == 41);
static_assert(offsetof(TOldDownloadRecord, ValueA) == 45);
static_assert(offsetof(TOldDownloadRecord, ValueB) == 49);
static_assert(offsetof(TOldDownloadRecord, ValueC) == 53);
static_assert(offsetof(TOldDownloadRecord, TotalCount) == 57);
static_assert(offsetof(TOldDownloadRecord, Ordinal) == 61);
static_assert(offsetof(TOldDownloadRecord, RecordType) == 65);
static_assert(offsetof(TOldDownloadRecord, Word1) == 69);
static_assert(offsetof(TOldDownloadRecord, Word2) == 73);
static_assert(offsetof(TOldDownloadRecord, Word3) == 77);
static_assert(offsetof(TOldDownloadRecord, ByteValue) == 81);
static_assert(offsetof(TOldDownloadRecord, NumberText) == 85);
static_assert(offsetof(TOldDownloadRecord, DigitsText) == 105);
static_assert(offsetof(TOldDownloadRecord, DigitsText2) == 125);
static_assert(offsetof(TOldDownloadRecord, ResultCode) == 135);
static_assert(offsetof(TOldDownloadRecord, Unused) == 139);
static_assert(offsetof(TOldDownloadRecord, RawHex) == 163);

// Where a dining terminal's record keeps bytes 15 and 16 (32-bit each) and the hex text of
// bytes 17-24 (16 digits and a zero), inside RawHex behind the record's 64 digits.
inline constexpr size_t kDiningByte15Offset = 264;
inline constexpr size_t kDiningByte16Offset = 268;
inline constexpr size_t kDiningTailHexOffset = 272;

namespace old {

// Results of the downloads (negative: the download failed).
enum DownloadResult : int32_t {
  kDownloadPurgeFailed = -1,
  kDownloadRequestFailed = -2,
  kDownloadCallerTimedOut = -3,
  kDownloadStopped = -4,
  kDownloadNotSupported = -5,
  kDownloadCountMismatch = -6,
  kDownloadHeaderXor = -7,
  kDownloadBadHeaderMarker = -8,
  kDownloadNoHeader = -9,
  kDownloadAcknowledgeFailed = -10,
  kDownloadBadBlock = -11,
  kDownloadBlockAcknowledgeFailed = -12,
  kDownloadBlockSum = -13,
  kDownloadNoTrailer = -14,
  kDownloadUndecodablePair = -15,
  kDownloadRecordMissing = -16,
  // The download into a text file (ReadAllRecordAsFile):
  kDownloadAlreadyRunning = -17,   // a download into a file runs on this driver object already
  kDownloadFileWriteFailed = -18,  // a line could not be written; the records handed over stay so
};

inline constexpr uint8_t kDownloadHeaderMarker = 0xAA;
inline constexpr size_t kDownloadBlockRecords = 400;
inline constexpr size_t kDownloadTrailerSize = 4;

// The acknowledge and refuse bytes for the clock address and the address width (1 or 2).
Bytes DownloadAcknowledge(uint32_t address, int width);
Bytes DownloadRefuse(uint32_t address, int width);

// The header: the marker, the address (1 byte, or 2 high first), the record count (16-bit,
// high first), filled to width + 6 bytes; the XOR of every byte after the marker is 0.
constexpr size_t DownloadHeaderSize(int width) { return static_cast<size_t>(width == 2 ? 2 : 1) + 6; }

enum class HeaderVerdict { kAccepted, kNotSupported, kBadXor, kBadMarker, kShort };
struct DownloadHeader {
  HeaderVerdict verdict = HeaderVerdict::kShort;
  uint32_t address = 0;
  uint32_t count = 0;
};
// "NSPT" in front says the device has no download; the XOR is judged before the marker.
DownloadHeader CheckDownloadHeader(ByteView header, int width);

// Record bytes from their Hamming-coded pairs (the first of a pair carries the high nibble)
// into `out` (wire.size() / 2 bytes). False when a pair does not decode or the sizes do not fit.
bool DecodeHammingBytes(ByteView wire, MutableByteView out);
// The 16-bit trailer (two coded pairs, high byte first); nullopt when a pair does not decode.
std::optional<uint16_t> DecodeBlockTrailer(ByteView wire);
// The sum the trailer carries: every decoded record byte of the block, modulo 65,536.
uint16_t BlockSum(ByteView decoded, uint16_t start = 0);

// Milliseconds the caller spends per record of a block so that handing the block over takes
// about as long as the next block's transfer: the block's time over 400, scaled down when fewer
// than 400 records remain after the block; at least 1.
int32_t DownloadPacing(int64_t block_ms, int64_t remaining_after_block);

// What decides how a downloaded record reads.
struct DownloadLayout {
  int32_t record_format = 32;  // 32, 42, 64, 128 or 256: twice the record's bytes
  CardSlotIdentity slot;
  bool compact_card_models = false;  // feature 3 of the slot (models K08, K09, K69)
};

// Bytes of one decoded record of a format (0 for a format without records).
size_t DownloadRecordBytes(int32_t record_format);

// Appends "yyyy-mm-dd hh:nn:ss :  " and the text to the download error log, "ErrorRecord" +
// the date + ".txt" in the "Documents" folder of the data folder (made when missing). Failures
// are ignored.
void WriteErrorRecord(std::string_view text);

// Clocks and door controllers: fills `out` (cleared first) from the record bytes. TotalCount
// and Ordinal are the caller's.
void DecodeClockDownload(ByteView record, const DownloadLayout& layout, TOldDownloadRecord& out);
// Dining terminals: as the clocks, with their own short records and time form.
void DecodeDiningDownload(ByteView record, const DownloadLayout& layout, TOldDownloadRecord& out);

}  // namespace old
}  // namespace qv
