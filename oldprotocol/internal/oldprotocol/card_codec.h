// The 8-byte card field of old-protocol name lists and records, in every card-number form.
// Byte 7 marks the form; written as hex text the field reads from byte 7 down to byte 0.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "oldprotocol/clock_identity.h"

namespace qv::old {

using CardField = std::array<uint8_t, 8>;

// Card-number format codes as the callers pass them: the compact forms carry the number of
// the device model that introduced them.
inline constexpr int kCardPlain = 0;
inline constexpr int kCardPrefixed = 1;
inline constexpr int kCardK09 = 9;
inline constexpr int kCardK56 = 56;
inline constexpr int kCardK68 = 68;

struct CardExtras {
  uint32_t a = 0;        // extra value A
  uint32_t b = 0;        // extra value B
  int byte_pos = -1;     // byte position for the placed byte, -1 for none
  uint8_t byte_value = 0;
};

// The 16-digit text of a prefixed card: nullopt when the card does not fit in 10 characters
// (a card is never cut, that would address another card).
std::optional<std::string> FormatListCardField(std::string_view card, std::optional<std::string_view> prefix);

// Encodes `card` in `format`; nullopt when the card or an extra value does not fit the form or
// the format is unknown, so a failed encoding is never mistaken for a field.
std::optional<CardField> EncodeListCard(std::string_view card, std::optional<std::string_view> prefix,
                                        const CardExtras& extras, int format);

struct DecodedCard {
  std::string card;
  std::string prefix;
  uint32_t a = 0;
  uint32_t b = 0;
  uint8_t byte_value = 0;
  int format = kCardPlain;
};

// Decodes any field; never fails. `byte_pos` below 8 returns that byte as byte_value.
DecodedCard DecodeListCard(const CardField& field, int byte_pos = -1);

// The field as 16 upper-case hex digits, byte 7 first.
std::string CardFieldHex(const CardField& field);

// A name-list entry: the card field and the 8-byte name field after it.
using CardNameEntry = std::array<uint8_t, 16>;

// The card (without prefix) and the name; in form K56 the name holds up to four GBK
// characters, each byte plus 0x60, double-byte characters starting at even bytes.
std::optional<CardNameEntry> EncodeListCardName(std::string_view card, std::string_view name,
                                                const CardExtras& extras, int format);
struct DecodedCardName {
  DecodedCard card;
  std::string name;
};
// `byte_pos` below 16 returns that byte of the entry.
DecodedCardName DecodeListCardName(const CardNameEntry& entry, int byte_pos = -1);

// The identity values of a link slot that decide how a record's card field reads.
struct CardSlotIdentity {
  int32_t reader = 0;          // READER value of the identification
  bool reader_suffix = false;  // the model field was followed by 'R'
  int32_t model = 0;
  double version = 0.0;
};

// The card field of a stored record as the slot's device writes it; never fails. A field with
// bytes 0 to 6 all zero reads as "00000".
DecodedCard DecodeCardNo(const CardField& field, const CardSlotIdentity& identity);

// The 16-digit text of a card for the EF-marked list field; nullopt when the card does not fit
// (more than 16 characters, or characters where the mark goes).
std::optional<std::string> FormatListCardFieldEF(std::string_view card);

// Card and values of a consumption record. Bytes past the end of `record` read as 0.
struct RecordCard {
  std::string card;
  uint32_t value1 = 0;
  uint32_t value2 = 0;
  uint32_t value3 = 0;
  uint16_t word = 0;
};
// Card "%.5u" of (byte 2 low nibble) x 65536 + bytes 0-1; value 1 bytes 6-7, value 2 bytes
// 4-5; the word is byte 3 with the high nibbles of bytes 12 and 2 above it.
RecordCard DecodeShortRecord(ByteView record);
// Card as the hex digits of bytes 4 down to 0; value 1 bytes 6-7.
RecordCard DecodeBcdCard(ByteView record);

}  // namespace qv::old
