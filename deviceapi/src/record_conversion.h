// Records of a current-protocol device in the first-generation layouts that the older exports
// promise hosts: the 231-byte batch record and the 461-byte full record TAllRecord.
#pragma once
#include <cstdint>

#include "deviceapi/device_records.h"
#include "deviceapi/record_decoder.h"

namespace qv::deviceapi {

enum class OldLayout : uint8_t { kBatchRecord, kAllRecord };

// Bits 0-2 from the punch result (15 accepted: 0; 14: 4; any other: 3; 127 is also accepted in
// the batch record), bits 4-5 from the card reader's mark (1 none, 2 bit 4, 129 bit 5, 130
// both; other marks leave them clear).
int32_t ResultFlags(OldLayout layout, int32_t card_result, int32_t reader_mark);

// The first `count` records of the block (at most 16) into `destination`, each zero-filled
// first.
void NewRecordsToOldRecords(int32_t count, const TDeviceRecordBlock& source, TOldBatchRecord* destination);

// Writes the fields TAllRecord takes from a device record over what `destination` holds (the
// other fields are left alone). `first_value` and `second_value` go to TotalCount and Ordinal;
// `firmware_version` is the called device's. A time of year "0000" takes the current year.
void NewRecordToOldRecord(const TDeviceRecord& record, int32_t first_value, TAllRecord& destination,
                          int32_t second_value, double firmware_version,
                          NowFunction now = std::chrono::system_clock::now);

}  // namespace qv::deviceapi
