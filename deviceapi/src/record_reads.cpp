/*
 * Runs one batch read against the driver and cuts the returned bytes into fixed-width records, so
 * count starts as the caller's wish, becomes the driver's answer and ends as the number decoded.
 */
#include "record_reads.h"

#include <algorithm>
#include <cstring>

#include "common/result_codes.h"

namespace qv::deviceapi {
namespace {

constexpr int32_t kReadNext = 1;
constexpr int32_t kConfirm = 2;

}  // namespace

int32_t DecodeRawRecords(ByteView, int32_t width, TDeviceRecordBlock& block, ByteView raw, int32_t count,
                         int32_t clock_id, int32_t& decoded) {
  decoded = 0;
  if (count < 1) return kOk;
  if (width < 1) return kBadParameter;
  const size_t stride = static_cast<size_t>(width);
  const size_t whole = raw.size() / stride;
  // With 100 bytes and a width of 30, three whole records fit, however many count asks for.
  const size_t n = std::min({static_cast<size_t>(count), whole, size_t{QV_DEVICE_RECORDS_PER_BLOCK}});
  if (n == 0) return kBadParameter;
  for (size_t i = 0; i < n; ++i) {
    TDeviceRecord record;
    // DecodeRawRecord sets just part of the record, so the rest must be zero beforehand.
    std::memset(&record, 0, sizeof(record));
    DecodeRawRecord(raw.subspan(i * stride, stride), record, clock_id);
    block.Records[i] = record;
  }
  decoded = static_cast<int32_t>(n);
  return kOk;
}

int32_t ReadRecordsByFormat(IQVProtocol& driver, ByteView format, int32_t& count, bool take,
                            TDeviceRecordBlock& block, int32_t clock_id) {
  count = std::clamp(count, 0, QV_DEVICE_RECORDS_PER_BLOCK);
  uint8_t raw[kRawRecordBuffer] = {};
  int32_t width = 0;
  const int32_t read = driver.BatchReadRecordEx(take ? kReadNext : kConfirm, &count, 0, &width, raw);
  // A failed read returns before the block is cleared, so its old contents stay.
  if (read != kOk) {
    count = 0;
    return read;
  }
  std::memset(&block, 0, sizeof(block));
  int32_t decoded = 0;
  int32_t result = kOk;
  if (count > 0) result = DecodeRawRecords(format, width, block, ByteView(raw, sizeof(raw)), count, clock_id, decoded);
  count = decoded;
  return result;
}

}  // namespace qv::deviceapi
