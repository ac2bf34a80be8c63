// Decoding one stored record of a record block into an OldRecord.
#pragma once
#include <cstdint>

#include "common/bytes.h"
#include "oldprotocol/card_codec.h"
#include "oldprotocol/old_record.h"

namespace qv::old {

// What decides a record's layout: the slot's identity and the object's record format.
struct RecordLayout {
  CardSlotIdentity slot;
  int32_t record_format = 0;
};

// Fills every field of `out` except the reserved bytes from the record bytes; bytes past the
// end of `record` read as 0.
void DecodeOldRecord(ByteView record, const RecordLayout& layout, OldRecord& out);

// Record blocks: the count byte, then the records. Decodes up to 16 records into `out`
// (16 entries) and returns the count; 0 (nothing written) for a count of 0 or above 16, a
// block shorter than its count says, or a record format without a record size.
int DecodeRecordBlock(ByteView block, const RecordLayout& layout, OldRecord* out);

}  // namespace qv::old
