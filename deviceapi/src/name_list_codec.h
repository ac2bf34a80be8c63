// Name-list entries between the host's fixed record (TNameListEntry) and the layout each
// current-protocol device describes with its name-list format text (one field code a byte), the
// half-hour pass bitmap and its two period texts, and the card-list entries built from a
// card-format text. Pure functions over bounded buffers: the device controller calls them around
// its device traffic, and the fuzz target calls them on reply bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/device_models.h"
#include "deviceapi/device_records.h"

namespace qv::deviceapi {

// Field codes of the name-list format.
namespace name_field {
inline constexpr uint8_t kType = 16;        // type byte, then 0xFF 0xFF
inline constexpr uint8_t kTime = 17;        // time group and the 6-byte bitmap
inline constexpr uint8_t kPassword = 33;
inline constexpr uint8_t kRight = 34;
inline constexpr uint8_t kField82 = 82;
inline constexpr uint8_t kFirstHexCard = 112;   // 112..127: the card as hex digits
inline constexpr uint8_t kLastHexCard = 127;
inline constexpr uint8_t kFirstNumberCard = 130;  // 130..136: the card as a big-endian number
inline constexpr uint8_t kLastNumberCard = 136;
inline constexpr uint8_t kLastCardKind = 143;   // 112..143: every card-number code
inline constexpr uint8_t kEmployeeNumber = 144;  // 144..159, 160..175, ..., 224..239: text fields
inline constexpr uint8_t kEmployeeName = 160;
inline constexpr uint8_t kCustomInfo1 = 176;
inline constexpr uint8_t kAllowance = 240;
inline constexpr uint8_t kBlackTimes = 241;
inline constexpr uint8_t kAllowanceStart = 242;
inline constexpr uint8_t kAllowanceEnd = 243;
}  // namespace name_field

// Entry kinds of TNameListEntry.listtype.
namespace list_kind {
inline constexpr int32_t kBlack = 0;
inline constexpr int32_t kAllowed = 1;
inline constexpr int32_t kDoorPass = 2;
inline constexpr int32_t kAllowedK95 = 3;
inline constexpr int32_t kAllowCharge = 12;
inline constexpr int32_t kSecondKind = 16;  // added when the type byte's high nibble is 3
}  // namespace list_kind

// Bounds of one name-list exchange.
inline constexpr size_t kNameListBlockBytes = 1024;  // a packed block, a reply buffer
inline constexpr size_t kNameListFormatMax = 50;     // format text bytes kept per device
inline constexpr size_t kTimeBitmapBytes = 6;
inline constexpr int32_t kNoTimeGroup = 127;         // week of an entry whose device sent none
inline constexpr size_t kPeriodTextBuffer = 1024;    // the period texts' caller buffers

// One parsed field of a name-list format: its code, width in bytes and offset from the entry
// start (the widths before it summed). Twelve bytes, as the parsed arrays are handed around.
struct FmtTypeElement {
  uint8_t code = 0;
  int32_t width = 0;
  int32_t offset = 0;
};
static_assert(sizeof(FmtTypeElement) == 12);
using FmtTypeArray = std::vector<FmtTypeElement>;

// The width of a field code (0 for codes without a field).
int32_t NameListFieldWidth(uint8_t code);
// The format text up to its NUL (at most kNameListFormatMax bytes).
std::string_view FormatTextOf(const char* text, size_t capacity = kNameListFormatMax);
FmtTypeArray ParseNameListFormat(std::string_view format);
// Models K21, K63, K92 and K93 keep their fields in one fixed order: type, first card code,
// then the first code of each text kind, then the time field; other codes are dropped. Other
// models keep the text as given.
std::string OrderNameListFormat(int32_t model_code, std::string_view format);
// True when the format has a card-number code (112..143).
bool HasCardField(std::string_view format);

// The type byte of a kind, and the kind of a type byte.
uint8_t TypeByteOfKind(int32_t kind, int32_t model_code);
int32_t KindOfTypeByte(uint8_t byte, int32_t model_code);

// Half-hour bitmap: bit j of byte i is half hour 8i + j. Period texts are "%.4d" groups (hhmm).
using TimeBitmap = std::array<uint8_t, kTimeBitmapBytes>;
// Both texts as consecutive 4-character groups of equal number, each a decimal time of at most
// 2400 ending in 00 or 30, each end not before its start; empty texts give an empty bitmap.
// False for anything else (the bitmap is then all zero).
bool PeriodTextsToTimeBits(std::string_view start, std::string_view end, TimeBitmap& bits);
// Every run of set half hours as a start and an end group; a run reaching midnight ends "2400".
void TimeBitsToPeriods(const TimeBitmap& bits, std::string& start, std::string& end);
// When a bitmap word is 0 and BeginPass is not empty, the six words are made from the period
// texts (false when those do not read; the words then stay as they were).
bool FillPassTimeBits(TNameListEntry& entry);
// The six bitmap words as bytes (low byte of each).
TimeBitmap TimeBitsOf(const TNameListEntry& entry);

// Packs one entry at the start of `out` (kNameListBlockBytes, zeroed first) by `format`: 0, or
// 12 when a number card field's text is not a decimal number, a hex card field's text not
// hexadecimal, a password or allowance-period text not hexadecimal, or the period texts do not
// read (the entry is then not to be sent). A field-82 pair that is not hexadecimal packs as 0. `model_code` picks the type bytes.
int32_t PackNameListEntry(const TNameListEntry& entry, std::string_view format, int32_t model_code,
                          MutableByteView out);
// Packs `count` entries one after another, each taking `entry_length` bytes, into `block`
// (kNameListBlockBytes, 0xFF where no entry lies); `length` = count x entry_length. 12 when the
// entries do not fit the block or one does not pack; nothing of the block is then to be sent.
int32_t PackNameListBlock(const TNameListEntry* entries, int32_t count, std::string_view format,
                          int32_t entry_length, int32_t model_code, MutableByteView block, int32_t& length);

// Unpacks one entry from `bytes` (fields past its end read as zero bytes).
void UnpackNameListEntry(ByteView bytes, const FmtTypeArray& fields, int32_t model_code, int32_t clock_id,
                         TNameListEntry& out);
// Unpacks a read's reply into `block` (zeroed first): the format (as the device reported it)
// reordered for the model when the reply starts with a type field; the count taken as
// min(16, count, data length / entry length). Entries without a card field get their card
// number from the employee number. 0 with the entries unpacked in `unpacked`, or 9 when the
// device claimed entries of length 0.
int32_t UnpackNameListBlock(std::string_view format, int32_t entry_length, int32_t data_length, int32_t count,
                            ByteView reply, int32_t model_code, int32_t clock_id,
                            TNameListEntry (&block)[QV_NAME_LIST_ENTRIES_PER_BLOCK], int32_t& unpacked);

// ---- card lists -------------------------------------------------------------------------------

// Options bits of a card-list download.
namespace card_option {
inline constexpr uint8_t kTimeEntry = 0x01;
inline constexpr uint8_t kEmployeeNumber = 0x02;
inline constexpr uint8_t kEmployeeName = 0x04;
inline constexpr uint8_t kCustomInfo1 = 0x08;  // 0x10, 0x20, 0x40: CustomInfo2..4
}  // namespace card_option

// Field widths a card-format text gives (the last code of a kind counts).
struct CardFormat {
  int32_t card = 0;
  int32_t text[6] = {};  // employee number, employee name, CustomInfo1..4
  bool time_entry = false;
  int32_t EntryWidth() const;
  uint8_t Options() const;
};
// `custom`: the CustomInfo codes count (only the custom download reads them).
CardFormat ParseCardFormat(std::string_view text, bool custom);
// One card-list entry: the card number's shortest big-endian bytes right-aligned in the card
// width, then each text field present cut or zero-filled to its width. 0, or 24 when the card
// is not a decimal number or its bytes do not fit the card width.
int32_t BuildCardEntry(const CardFormat& format, std::string_view card, const std::string_view (&texts)[6],
                       Bytes& entry);

}  // namespace qv::deviceapi
