// What the device controller's record reads share: the read kinds of the batch read, the host
// callbacks of the whole-store read and the per-read record limits. The reads themselves are
// DriverController methods (record_block_reads.cpp).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/abi.h"
#include "deviceapi/device_records.h"

namespace qv::deviceapi {

// Read kinds of the batch record read (command 0x0441).
namespace record_read {
inline constexpr int32_t kNext = 1;         // the records after the last ones taken
inline constexpr int32_t kAcknowledge = 2;  // the records just read were taken (count 0)
inline constexpr int32_t kFrom = 3;         // from a record index, nothing removed
// Modes 1..3 of the deleted-record re-read.
inline constexpr int32_t kDeletedFirst = 17;
inline constexpr int32_t kDeletedModes = 3;
}  // namespace record_read

// One batch read moves at most one block of records and at most this many record bytes.
inline constexpr int32_t kRecordBytesPerRead = 512;
// The caller's record format text of the deleted-record read.
inline constexpr size_t kRecordFormatArgument = 1024;

// How many records of `record_length` bytes one read may ask for when `wanted` are asked:
// never more than a block, nor more than fit in 512 bytes; 0 for a length below 1.
constexpr int32_t RecordsPerRead(int32_t wanted, int32_t record_length) {
  if (record_length < 1) return 0;
  return std::clamp(wanted, 0, std::min<int32_t>(QV_DEVICE_RECORDS_PER_BLOCK, kRecordBytesPerRead / record_length));
}

// Host callbacks of DriverController::ReadAllRecord, called on the caller's thread. The record
// is valid during the call; returning false stops the read. The progress callback gets 1 per
// record delivered.
using AllRecordCallback = bool(QV_STDCALL*)(void* host_value, const TAllRecord* record);
using AllRecordProgress = void(QV_STDCALL*)(void* host_value, int32_t step);

// The stored-record walk (the whole-store read, the record text file) gives up after this many
// failed blocks in a row.
inline constexpr int32_t kFailedBlocksInARow = 3;

// A failure as a walk's result: negative whatever sign its code has, so that no failure reads as
// a count of records.
constexpr int32_t AsFailure(int32_t code) { return code < 0 ? code : -code; }

}  // namespace qv::deviceapi
