// TOldDownloadRecord: one record of a whole-memory download ("CA9") as the record callback gets
// it (461 bytes, laid out byte for byte), and the results of the downloads.
#pragma once
#include <cstddef>
#include <cstdint>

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

}  // namespace old
}  // namespace qv
