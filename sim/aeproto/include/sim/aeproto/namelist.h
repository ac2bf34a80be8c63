// The simulated device's name lists (group 0x05): the name-list format with its record length,
// records downloaded in that format, single card lists (allowed and black), the maximum list
// count, and the card test that looks a card up in all of them.
#pragma once
#include <cstdint>
#include <string>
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
  int refused_downloads = 0;          // the next this many record downloads are refused (status 5)
  Bytes last_delete;                  // data of the last delete request

  // Card number of a downloaded record (its packed-decimal card field), 0 without one.
  uint64_t CardOf(const Bytes& record) const;
};

// A name-list record read by the device's own layout (namelist_layout.cpp).
struct NameListFields {
  uint8_t type = 0;             // field 16's first byte
  Bytes type_fill;              // field 16's two further bytes
  uint64_t card = 0;            // a number card field (130..136), big-endian
  std::string hex_card;         // a hex card field (112..127), lower-case digits
  std::string texts[6];         // employee number, name, CustomInfo1..4 up to their first NUL
  Bytes time;                   // field 17: time group and bitmap
};

// The model number of the device's type code (63 for type 06 33).
int32_t DeviceModel(Device& device);
// Sets the type code so the device reports `model` (variant 1).
void SetDeviceModel(Device& device, int32_t model);
// The layout the device keeps its records in: models K21, K63, K92 and K93 keep the type field,
// the first number card code, the first code of each text kind and the time field in that
// order whatever order the format names them in; other models keep the format's order.
Bytes StoredLayout(const Bytes& format, int32_t model);
// A record read by `layout` (bytes past its end read as zeros), and a record made by it.
NameListFields ReadNameListRecord(const Bytes& layout, const Bytes& record);
Bytes MakeNameListRecord(const Bytes& layout, const NameListFields& fields);

void InstallNameListFamily(Device& device);

}  // namespace qv::sim::ae
