// The simulated device's name lists (group 0x05): the name-list format with its record length,
// records downloaded in that format, single card lists (allowed and black), the maximum list
// count, and the card test that looks a card up in all of them.
#pragma once
#include <cstdint>
#include <vector>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct CardListEntry {
  uint8_t list_type = 0;  // 13 allowed, 14 black
  uint8_t flags = 0;
  Bytes time_entry;       // entry byte and 6-byte bitmap, when flags bit 0 was set
  Bytes record;           // the card field (4 bytes, big-endian) first
};

struct NameListStore {
  Bytes format{0x84, 0xF1};
  uint8_t record_length = 5;
  std::vector<Bytes> records;         // downloaded name-list records
  std::vector<CardListEntry> cards;   // single card lists
  uint32_t maximum = 10000;
  uint32_t hardware_maximum = 30000;  // a larger maximum is cut to this
  bool long_counts = true;            // counts reply of 25 bytes (17 without)
  uint8_t refuse_status = 0;          // status byte of the next list change; one-shot
  uint8_t download_verdict = 0;       // byte 3 of the next download reply; one-shot
  Bytes last_delete;                  // data of the last delete request

  // Card number of a downloaded record (its packed-decimal card field), 0 without one.
  uint64_t CardOf(const Bytes& record) const;
};

void InstallNameListFamily(Device& device);

}  // namespace qv::sim::ae
