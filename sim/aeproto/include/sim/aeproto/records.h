// The simulated device's record store (group 0x04): stored records with a read pointer that a
// confirmed batch read advances, deleted records that stay readable by the re-read modes, the
// two record formats, the warning level and stored photos.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct StoredRecord {
  Bytes raw;             // as the device sends it
  int64_t when = 0;      // seconds since 1970-01-01 (calendar fields as UTC)
};

struct RecordStore {
  Bytes storage_format{0x01, 0x02, 0x03};
  uint8_t storage_length = 16;
  Bytes return_format{0x01, 0x02, 0x03};
  uint8_t return_length = 16;  // the length of every raw record
  size_t reply_record_bytes = 512;  // the most record bytes one batch-read reply carries

  std::vector<StoredRecord> records;
  size_t read_pointer = 0;  // records before it were taken
  size_t pending = 0;       // sent by the last "next records" read, not yet confirmed
  std::vector<StoredRecord> deleted;
  size_t deleted_next = 0;  // where the next "following deleted records" read (mode 18) starts
  // Records that reach the store just after the next totals reply (a card punched while a host
  // reads), and the number of next batch reads that answer without data (a failing read).
  std::vector<StoredRecord> arriving_after_totals;
  size_t failing_reads = 0;

  uint8_t warning = 80;
  uint8_t refuse_status = 0;  // status byte of the next deletion (0 = accepted); one-shot

  uint32_t photo_max = 3000;
  uint8_t photo_type = 1;
  std::map<uint32_t, Bytes> photos;  // photo number -> data

  // A record of the return length whose bytes start with `tag` (the rest zero).
  void Add(uint8_t tag, int64_t when);
};

// Modes of the batch read (0x0441): 1 next records, 2 confirm them, 3 from a position,
// deleted records: 17 from a position, 18 the ones after the last 17 or 18 read, 19 from a
// position. A reply holds at most 512 record bytes.
void InstallRecordFamily(Device& device);

}  // namespace qv::sim::ae
