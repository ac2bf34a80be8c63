// The name-list record layout built from a format text: one field per code, in text order,
// with its width and its offset in the record.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "protocol/access_records.h"
#include "request.h"

namespace qv::protocol {

struct NameListField {
  uint8_t code = 0;
  uint8_t width = 0;
  uint16_t offset = 0;
};

// Bytes a field code occupies in a record (0 for codes without a field).
uint8_t NameListFieldWidth(uint8_t code);
// The fields of a format text (up to its NUL), offsets summed in order.
std::vector<NameListField> NameListFields(std::string_view format);

// Packs `count` entries into `out`: count byte, record length byte (total / count), then each
// record. 12 when an argument cannot be laid out (count outside 1..255, a total that is not
// count whole records, a record over 255 bytes or past one frame, fields past the record, a
// pointer the format needs that is null); 8 when a card number is not 2w decimal digits for a
// packed field of w bytes; 0 when laid out.
int32_t LayOutNameList(int32_t count, int32_t total_length, uint8_t fill, std::string_view format,
                       const NameListEntry* entries, Request& out);

}  // namespace qv::protocol
