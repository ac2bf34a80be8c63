// Reading raw records from a current-protocol device and decoding a batch of them into a
// TDeviceRecordBlock. Works on the driver object alone, so a device controller and a test can
// both call it.
#pragma once
#include <cstdint>

#include "common/bytes.h"
#include "deviceapi/device_records.h"
#include "protocol/iqvprotocol.h"
#include "deviceapi/record_decoder.h"

namespace qv::deviceapi {

// The raw bytes a batch read hands over.
inline constexpr size_t kRawRecordBuffer = 1024;

// Decodes up to `count` records of `width` bytes that follow each other in `raw` into the
// block with the fixed link layout (DecodeRawRecord), ClockId `clock_id`. Only whole records
// within `raw`, and at most 16, are decoded; their number goes to `decoded`. A count below 1
// gives 0 at once; a width below 1, or a count of records of which not one is in `raw`, 12.
// The format text rides along for the decoders that read by it; the link layout does not.
int32_t DecodeRawRecords(ByteView format, int32_t width, TDeviceRecordBlock& block, ByteView raw, int32_t count,
                         int32_t clock_id, int32_t& decoded);

// Reads the next records (`take` set: read kind 1) or confirms the records read before (read
// kind 2) and decodes what came. `count`: in, how many to read (above 16 reads 16, below 1
// reads none); out, how many the block holds (0 when the read failed). The block is zeroed once the read answered.
// Result: the read's answer when it failed, else that of the decoding.
int32_t ReadRecordsByFormat(IQVProtocol& driver, ByteView format, int32_t& count, bool take,
                            TDeviceRecordBlock& block, int32_t clock_id);

}  // namespace qv::deviceapi
