// The records the real-time operations of IQVProtocol fill (command 0x0B01: the card event the
// device holds right now).
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

#pragma pack(push, 1)
// The later form's record: 146 bytes owned by the caller, cleared by the driver first.
// Numbers are held in the machine's byte order.
struct TRealTimeRecord {
  int32_t first;          // the record's first byte (its state)
  int32_t card_mode;      // not written by the driver: the device API keeps the card-number mode here
  char card_number[21];   // NUL-terminated: 16 upper-case hex digits, or the decimal number
  int32_t value1;         // reply bytes 9, 10 and 11
  int32_t value2;
  int32_t value3;
  uint32_t value;         // reply bytes 12-15, big-endian on the wire
  uint8_t reserved[101];  // not used by the driver (left zero)
};
#pragma pack(pop)

static_assert(sizeof(TRealTimeRecord) == 146);
static_assert(offsetof(TRealTimeRecord, card_number) == 8);
static_assert(offsetof(TRealTimeRecord, value1) == 29);
static_assert(offsetof(TRealTimeRecord, value) == 41);

// The earlier form's record. `card_number` points at 16 upper-case hex digits held by the
// driver object; it stays valid until the next real-time query on the same object and while
// the object lives.
struct TRealTimeQueryRecord {
  int32_t first;
  const char* card_number;
  int32_t value1;
  int32_t value2;
  int32_t value3;
  uint32_t value;
};

}  // namespace qv
