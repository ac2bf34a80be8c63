/*
 * Converts between name-list entries and the scrambled binary file exchanged with a device, and
 * turns such files into text lines. When writing, CreateNameListFile leaves room for the headers,
 * WriteNameList appends plain entries, and CloseFile reads everything back, fills in the headers
 * and seals the image. When reading, FileToText checks signature, sizes and checksum, unscrambles
 * block 2 and the entries, and renders one line per entry. Both directions take field widths from
 * one code table. The key position runs on from block 2 through the last entry, so both sides must
 * cover the same bytes in the same order.
 */
#include "udisk_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>
#include <span>
#include <string_view>
#include <system_error>

#include "common/digits.h"
#include "common/hex.h"
#include "common/ostring.h"
#include "common/result_codes.h"
#include "common/text_fields.h"
#include "name_list_codec.h"
#include "platform/log.h"

namespace qv::deviceapi::udisk {
namespace {

// ---- the entry code table ---------------------------------------------------------------------

// What a code's bytes hold in a TNameListEntry.
enum class EntryField : uint8_t {
  kListType,
  kTime,
  kPassword,
  kRight,
  kHexCard,
  kNumberCard,
  kText,  // emp_no, emp_name, CustomInfo1..4 by `text_kind`
  kAllowance,
  kBlackTimes,
  kAllowanceStart,
  kAllowanceEnd,
};

// What the reader does with a code: not in its table (takes no bytes), consumes the bytes only,
// or stores them.
enum class Read : uint8_t { kAbsent, kSkip, kStore };

struct EntryCode {
  uint8_t first;
  uint8_t last;
  uint8_t width;  // fixed width; 0: from the code
  uint8_t base;   // width = code - base (0 with a width of 0: the hex card rule)
  EntryField field;
  bool encoded;   // the writer's table knows it
  Read read;
  uint8_t text_kind = 0;
};

// Rows of fixed width also have base 0, so this value means the hex card rule only when the width
// is 0 as well.
constexpr uint8_t kHexCardRule = 0;

// The writer's and the reader's codes in one table: the writer knows hex cards from 0x72 and
// number cards of 2 to 5 and 8 bytes; the reader also takes one-byte hex cards and 6- and
// 7-byte number cards, and consumes the allowance fields without storing them.
constexpr EntryCode kEntryCodes[] = {
    {0x10, 0x10, 3, 0, EntryField::kListType, true, Read::kStore},
    {0x11, 0x11, 7, 0, EntryField::kTime, true, Read::kStore},
    {0x21, 0x21, 2, 0, EntryField::kPassword, true, Read::kStore},
    {0x22, 0x22, 1, 0, EntryField::kRight, true, Read::kStore},
    {0x70, 0x71, 0, kHexCardRule, EntryField::kHexCard, false, Read::kStore},
    {0x72, 0x7F, 0, kHexCardRule, EntryField::kHexCard, true, Read::kStore},
    {0x82, 0x85, 0, 0x80, EntryField::kNumberCard, true, Read::kStore},
    {0x86, 0x87, 0, 0x80, EntryField::kNumberCard, false, Read::kStore},
    {0x88, 0x88, 0, 0x80, EntryField::kNumberCard, true, Read::kStore},
    {0x90, 0x9F, 0, 0x8F, EntryField::kText, true, Read::kStore, 0},
    {0xA0, 0xAF, 0, 0x9F, EntryField::kText, true, Read::kStore, 1},
    {0xB0, 0xBF, 0, 0xAF, EntryField::kText, true, Read::kStore, 2},
    {0xC0, 0xCF, 0, 0xBF, EntryField::kText, true, Read::kStore, 3},
    {0xD0, 0xDF, 0, 0xCF, EntryField::kText, true, Read::kStore, 4},
    {0xE0, 0xEF, 0, 0xDF, EntryField::kText, true, Read::kStore, 5},
    {0xF0, 0xF0, 9, 0, EntryField::kAllowance, true, Read::kSkip},
    {0xF1, 0xF1, 1, 0, EntryField::kBlackTimes, true, Read::kStore},
    {0xF2, 0xF2, 4, 0, EntryField::kAllowanceStart, true, Read::kSkip},
    {0xF3, 0xF3, 4, 0, EntryField::kAllowanceEnd, true, Read::kSkip},
};

// The ranges do not overlap, so the order of the rows is free. Null means an unknown code, for
// which the callers here count no bytes.
const EntryCode* FindEntryCode(uint8_t code) {
  for (const EntryCode& row : kEntryCodes) {
    if (code >= row.first && code <= row.last) return &row;
  }
  return nullptr;
}

// Text code 0x9F gives 0x9F - 0x8F = 16 bytes and number card 0x85 gives 5. The fixed width has to
// be tested first, and the hex card rule before the subtraction, which would make code 0x72 114
// bytes wide.
size_t WidthOf(const EntryCode& row, uint8_t code) {
  if (row.width != 0) return row.width;
  if (row.base == kHexCardRule) return HexCardBytes(code);
  return static_cast<size_t>(code - row.base);
}

// The type byte the file gives a list kind, and the kind a reader takes from a type byte (the
// files have a table of their own: kind 3 is written 5, kind 2 is written as an allowed card).
uint8_t FileTypeByte(int32_t kind) {
  // The way back is not one to one: kinds 0 and 14 both read back as 0, and kinds 1 and 2 both as
  // 1. A kind without a case is written as 0.
  switch (kind) {
    case 0:
    case 14: return 14;
    case 1:
    case 2: return 13;
    case 3: return 5;
    case 4: return 9;
    case 12: return 12;
    default: return 0;
  }
}

int32_t FileListKind(uint8_t c) {
  int32_t kind = 0;
  // The tests look at bits, so their order matters. 0x0D also contains all bits of 0x05, 0x09 and
  // 0x0C, and 0x0E contains those of 0x0C; testing a smaller pattern first would turn type byte 13
  // into kind 3. A byte that matches nothing stays kind 0.
  if ((c & 0x0D) == 0x0D) kind = 1;
  else if ((c & 0x0E) == 0x0E) kind = 0;
  else if ((c & 0x05) == 0x05) kind = 3;
  else if ((c & 0x09) == 0x09) kind = 4;
  else if ((c & 0x0C) == 0x0C) kind = 12;
  // A high half of 3 adds 0x10 to the kind: type byte 0x35 gives 3 and then 0x13.
  if ((c >> 4) == 3) kind |= 0x10;
  return kind;
}

// The kinds are the text_kind values of kEntryCodes. This overload serves the writer and the next
// one the reader; both must map a kind to the same field.
std::span<const char> TextField(const TNameListEntry& e, uint8_t kind) {
  switch (kind) {
    case 0: return e.emp_no;
    case 1: return e.emp_name;
    case 2: return e.CustomInfo1;
    case 3: return e.CustomInfo2;
    case 4: return e.CustomInfo3;
    default: return e.CustomInfo4;
  }
}

std::span<char> TextField(TNameListEntry& e, uint8_t kind) {
  switch (kind) {
    case 0: return e.emp_no;
    case 1: return e.emp_name;
    case 2: return e.CustomInfo1;
    case 3: return e.CustomInfo2;
    case 4: return e.CustomInfo3;
    default: return e.CustomInfo4;
  }
}

// The first byte is the most significant: 02 01 gives 513. Up to 8 bytes fit, which is the widest
// number card in the table.
uint64_t ReadBE(ByteView in) {
  uint64_t value = 0;
  for (uint8_t b : in) value = value << 8 | b;
  return value;
}

std::string LowerHex(ByteView in) {
  static constexpr char kLower[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : in) {
    out.push_back(kLower[b >> 4]);
    out.push_back(kLower[b & 0x0F]);
  }
  return out;
}

bool ParseDecimal(std::string_view text, uint64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, since the product would wrap silently. A value passes exactly
    // when value * 10 + digit still fits in 64 bits.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

// A hex card: the digits right-aligned in `width` bytes. The text must be hex digits whose
// significant ones fit; a longer number is another card, never cut.
bool PutHexCard(std::string_view text, uint8_t* out, size_t width) {
  // For an empty or all-zero text the search finds nothing, and the minimum turns that into the
  // text's length, so nothing significant is left and the card is all zeros. With width 4,
  // "0001A2" becomes "1A2", is padded to "000001A2" and stored as 00 00 01 A2.
  const size_t first = std::min(text.find_first_not_of('0'), text.size());
  const std::string_view significant = text.substr(first);
  if (significant.size() > 2 * width) return false;
  std::string digits(2 * width - significant.size(), '0');
  digits.append(significant);
  return HexPairsToBytes(digits, width, out);
}

bool PutNumberCard(std::string_view text, uint8_t* out, size_t width) {
  uint64_t value = 0;
  if (!ParseDecimal(text, value)) return false;
  // Shifting a 64-bit value by 64 is undefined, so width 8 skips the test; any parsed value fits
  // there. With width 2, 65535 passes and 65536 is refused.
  if (width < 8 && value >> (8 * width) != 0) return false;
  PutBigEndian(out, width, value);
  return true;
}

// Expects `out` to be zeroed and to have room for `width` bytes, both of which EncodeNameListEntry
// sees to. Short or empty fields rely on those zeros, and no case checks the room again.
int32_t EncodeField(const EntryCode& row, const TNameListEntry& e, uint8_t* out, size_t width) {
  switch (row.field) {
    case EntryField::kListType:
      out[0] = FileTypeByte(e.listtype);
      out[1] = out[2] = 0xFF;
      return kOk;
    case EntryField::kTime:
      out[0] = static_cast<uint8_t>(e.week);
      // One byte per word of the bitmap, only its low 8 bits. The 7 bytes in the table row for
      // this field must hold the week byte and all of these.
      for (size_t i = 0; i < kTimeBitmapBytes; ++i) out[1 + i] = static_cast<uint8_t>(e.TimeBits[i]);
      return kOk;
    case EntryField::kPassword: {
      const std::string_view text = FieldText(e.password);
      // An empty password is valid and leaves the two bytes zero.
      return text.empty() || HexPairsToBytes(text, 2, out) ? kOk : kBadParameter;
    }
    case EntryField::kRight:
      out[0] = static_cast<uint8_t>(e.right);
      return kOk;
    case EntryField::kHexCard:
      return PutHexCard(FieldText(e.cardno), out, width) ? kOk : kBadParameter;
    case EntryField::kNumberCard:
      return PutNumberCard(FieldText(e.cardno), out, width) ? kOk : kBadParameter;
    case EntryField::kText: {
      const std::span<const char> text = TextField(e, row.text_kind);
      // strnlen stops at the end of the field, so a text that fills it without a terminating zero
      // is still read within bounds. Longer text is cut to `width`; shorter text keeps the zeros
      // behind it.
      std::memcpy(out, text.data(), std::min(width, strnlen(text.data(), text.size())));
      return kOk;
    }
    case EntryField::kAllowance:
      // The two 4-byte numbers and the type byte add up to the 9 bytes of the 0xF0 row; a change
      // here needs the same change there.
      PutBigEndian(out, 4, static_cast<uint32_t>(e.allowance));
      PutBigEndian(out + 4, 4, static_cast<uint32_t>(e.allowance_time));
      out[8] = static_cast<uint8_t>(e.AllowanceType);
      return kOk;
    case EntryField::kBlackTimes:
      out[0] = static_cast<uint8_t>(e.Blacknametimes);
      return kOk;
    case EntryField::kAllowanceStart:
    case EntryField::kAllowanceEnd: {
      const std::string_view text =
          row.field == EntryField::kAllowanceStart ? FieldText(e.AllowanceStart) : FieldText(e.AllowanceEnd);
      // A date shorter than 8 characters counts as not given and leaves zeros. Eight digits make 4
      // bytes, so "20250131" is stored as 20 25 01 31.
      return text.size() < 8 || HexPairsToBytes(text, 4, out) ? kOk : kBadParameter;
    }
  }
  return kOk;
}

void DecodeField(const EntryCode& row, ByteView in, TNameListEntry& e) {
  switch (row.field) {
    case EntryField::kListType:
      e.listtype = FileListKind(in[0]);
      return;
    case EntryField::kTime:
      e.week = in[0];
      for (size_t i = 0; i < kTimeBitmapBytes; ++i) e.TimeBits[i] = in[1 + i];
      return;
    case EntryField::kPassword:
      PutFieldText(e.password, LowerHex(in.first(2)));
      return;
    case EntryField::kRight:
      e.right = in[0];
      return;
    case EntryField::kHexCard:
      PutFieldText(e.cardno, LowerHex(in));
      return;
    case EntryField::kNumberCard:
      // Padded to 10 digits, so the bytes 02 01 come out as "0000000513".
      PutFieldText(e.cardno, FormatDecimalPadded(ReadBE(in), 10));
      return;
    case EntryField::kText: {
      const std::span<char> text = TextField(e, row.text_kind);
      std::fill(text.begin(), text.end(), char{0});
      std::memcpy(text.data(), in.data(), std::min(in.size(), text.size()));
      return;
    }
    case EntryField::kBlackTimes:
      e.Blacknametimes = in[0];
      return;
    // The table marks these codes as skipped, so DecodeNameListEntry steps over their bytes
    // without calling this function.
    case EntryField::kAllowance:
    case EntryField::kAllowanceStart:
    case EntryField::kAllowanceEnd:
      return;
  }
}

// ---- text lines -------------------------------------------------------------------------------

enum class Tag : uint8_t { kTab, kDevId, kDateTime, kFlag, kCardNo, kEmpName, kNameListType, kEmpId };
struct TagName {
  std::string_view name;  // upper case
  Tag tag;
};
constexpr TagName kTags[] = {
    {"[TAB]", Tag::kTab},         {"[DEVID]", Tag::kDevId},     {"[DATETIME]", Tag::kDateTime},
    {"[FLAG]", Tag::kFlag},       {"[CARDNO]", Tag::kCardNo},   {"[EMPNAME]", Tag::kEmpName},
    {"[NAMELISTTYPE]", Tag::kNameListType}, {"[EMPID]", Tag::kEmpId},
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The template with each tag replaced by what `value` gives for it; a tag without a value
// stays as it is. Values are never scanned for tags again.
template <class Value>
std::string Render(Value&& value) {
  // The whole template is turned to upper case so that tags match in any spelling. Plain letters
  // in it therefore come out in upper case as well.
  std::string upper(kLineTemplate);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  std::string out;
  for (size_t at = 0; at < upper.size();) {
    bool replaced = false;
    if (upper[at] == '[') {
      for (const TagName& t : kTags) {
        if (upper.compare(at, t.name.size(), t.name) != 0) continue;
        if (const std::optional<std::string> v = value(t.tag)) {
          out += *v;
          at += t.name.size();
          replaced = true;
        }
        // Once a name matched, the other tags need no test. If it had no value, the bracket is
        // copied below as an ordinary character and the rest of the tag follows it one character
        // at a time.
        break;
      }
    }
    if (!replaced) out.push_back(upper[at++]);
  }
  return out;
}

std::string TwoDigits(int32_t v) {
  std::string text = v < 0 ? "-" : "";
  // 5 gives "05" and -5 gives "-05". Widening to 64 bits before negating matters for the smallest
  // int32_t, whose positive value does not fit in 32 bits.
  text += FormatDecimalPadded(static_cast<uint64_t>(v < 0 ? -static_cast<int64_t>(v) : v), 2);
  return text;
}

std::string Decimal(int32_t v) {
  return std::to_string(v);
}

// ---- reading ----------------------------------------------------------------------------------

std::string HexOf(ByteView bytes) { return LowerHex(bytes); }

// One byte cannot hold 256, so a stored 0 stands for that length.
size_t BlockOneLength(ByteView file) {
  const uint8_t b = file[head::kBlockLength];
  return b == 0 ? 256 : b;
}

// Needs a file of at least head::kFieldsEnd bytes; FileToText tests that first, as there are no
// size checks here. These fields lie in the part of the file that is not scrambled.
void ReadHead(ByteView file, TFileHead& h) {
  h.signature = HexOf(file.subspan(head::kSignature, 4));
  h.checksum = BE16At(file, head::kChecksum);
  h.block_length = BlockOneLength(file);
  h.value8 = BE32At(file, head::kValue8);
  h.text12 = HexOf(file.subspan(head::kText12, 4));
  h.serial_text = HexOf(file.subspan(head::kSerial, 8));
  h.device_number = BE16At(file, head::kDeviceNumberRead);
  h.file_time.year = BE16At(file, head::kYear);
  h.file_time.month = file[head::kYear + 2];
  h.file_time.day = file[head::kYear + 3];
  h.file_time.hour = file[head::kYear + 4];
  h.file_time.minute = file[head::kYear + 5];
  h.file_time.second = file[head::kYear + 6];
  h.value63 = BE16At(file, head::kValue63);
  std::copy_n(file.begin() + head::kKey, kKeyBytes, h.key.begin());
}

}  // namespace

// ---- shared pieces ----------------------------------------------------------------------------

FileKind KindOfSignature(std::string_view signature) {
  // The texts are lower-case hex of the first 4 bytes, as HexOf gives them. HeaderBlocks writes 51
  // 56 01 00, the first of the name-list signatures.
  if (signature == "51560100" || signature == "51560200") return FileKind::kNameList;
  if (signature == "51561100" || signature == "51561200") return FileKind::kRecords;
  return FileKind::kNone;
}

// Applying this twice with the same key byte restores the input, so one function serves both
// directions: 0x12 with key byte 0x34 becomes 0xD9, and 0xD9 becomes 0x12 again. The caller's
// key_index moves on with each byte, which lets consecutive pieces continue one key stream.
void Scramble(MutableByteView bytes, ByteView key, size_t& key_index) {
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(~b ^ key[key_index % kKeyBytes]);
    ++key_index;
  }
}

// The sum wraps at 65536 and covers the bytes as they lie in the file, scrambled ones included.
// The checksum's own place must stay before head::kFlag, or storing it would change the sum.
uint16_t FileChecksum(ByteView file) {
  uint16_t sum = 0;
  for (size_t i = head::kFlag; i < file.size(); ++i) sum = static_cast<uint16_t>(sum + file[i]);
  return sum;
}

CalendarTime LocalCalendar(NowFunction now) {
  // "yyyy-mm-dd hh:nn:ss", locale-free.
  const std::string t = platform::FormatTimestamp((now != nullptr ? now : std::chrono::system_clock::now)());
  // Cuts numbers out by fixed position: in "2025-01-31 08:05:09", field(5, 2) is "01" and gives 1.
  // A change in the timestamp's layout would break every offset below.
  auto field = [&t](size_t at, size_t n) { return std::stoi(t.substr(at, n)); };
  CalendarTime c;
  c.year = field(0, 4);
  c.month = field(5, 2);
  c.day = field(8, 2);
  c.hour = field(11, 2);
  c.minute = field(14, 2);
  c.second = field(17, 2);
  return c;
}

// ---- entries ----------------------------------------------------------------------------------

size_t EncodedWidth(ByteView format) {
  // Differs from NameListReadWidth for codes that only the reader knows: a format of 0x10 and 0x86
  // is 3 bytes here and 3 + 6 = 9 there.
  size_t width = 0;
  for (const uint8_t code : FormatCodes(format)) {
    const EntryCode* row = FindEntryCode(code);
    if (row != nullptr && row->encoded) width += WidthOf(*row, code);
  }
  return width;
}

size_t NameListReadWidth(ByteView format) {
  size_t width = 0;
  for (const uint8_t code : FormatCodes(format)) {
    const EntryCode* row = FindEntryCode(code);
    // Codes that are consumed without being stored count too, as their bytes stand in the entry
    // and shift the fields behind them.
    if (row != nullptr && row->read != Read::kAbsent) width += WidthOf(*row, code);
  }
  return width;
}

size_t RecordReadWidth(ByteView format) {
  size_t width = 0;
  // Records have widths of their own from the record decoder; kEntryCodes describes name-list
  // entries only.
  for (const uint8_t code : FormatCodes(format)) width += FieldCodeWidth(RecordDecoder::kDeviceApi, code);
  return width;
}

int32_t EncodeNameListEntry(const TNameListEntry& entry, ByteView format, MutableByteView out) {
  const ByteView codes = FormatCodes(format);
  // The one size check for the whole entry: the fields are written below without further tests.
  if (EncodedWidth(codes) > out.size()) return kBadParameter;
  // FillPassTimeBits works on a copy, so the caller's entry stays unchanged.
  TNameListEntry e = entry;
  const bool has_time = std::find(codes.begin(), codes.end(), name_field::kTime) != codes.end();
  if (has_time && !FillPassTimeBits(e)) return kBadParameter;
  std::fill(out.begin(), out.end(), uint8_t{0});
  size_t position = 0;
  for (const uint8_t code : codes) {
    const EntryCode* row = FindEntryCode(code);
    if (row == nullptr || !row->encoded) continue;  // takes no bytes
    const size_t width = WidthOf(*row, code);
    if (const int32_t result = EncodeField(*row, e, out.data() + position, width); result != kOk) return result;
    position += width;
  }
  // Bytes that no code uses are filled with 0xFF, unlike the zeros inside a field. With codes 0x10
  // and 0x21 in an 8-byte entry, the fields take 3 + 2 bytes and the last 3 are 0xFF.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(position), out.end(), uint8_t{0xFF});
  return kOk;
}

void DecodeNameListEntry(ByteView format, ByteView bytes, int32_t device_number, TNameListEntry& out) {
  std::memset(&out, 0, sizeof out);
  // Values for a format without a time code: week has its seven low bits set and each bitmap word
  // its low eight. A time field in the entry overwrites both.
  out.week = 127;
  for (int32_t& word : out.TimeBits) word = 255;
  size_t position = 0;
  for (const uint8_t code : FormatCodes(format)) {
    const EntryCode* row = FindEntryCode(code);
    if (row == nullptr || row->read == Read::kAbsent) continue;
    const size_t width = WidthOf(*row, code);
    // Bytes past the entry read as 0.
    uint8_t field[16] = {};
    for (size_t i = 0; i < width && i < sizeof field; ++i) field[i] = ByteAt(bytes, position + i);
    // The view spans `width` bytes of the 16-byte local, so no code in the table may be wider than
    // 16. The text codes reach that limit at the top of their ranges.
    if (row->read == Read::kStore) DecodeField(*row, ByteView(field, width), out);
    position += width;
  }
  out.DevId = device_number;
}

std::string RecordToText(const TDeviceRecord& r) {
  return Render([&r](Tag tag) -> std::optional<std::string> {
    switch (tag) {
      case Tag::kTab: return "\t";
      case Tag::kDevId: return TwoDigits(r.ClockId);
      case Tag::kDateTime: return std::string(FieldText(r.DateTime));
      case Tag::kFlag: return Decimal(r.CardResult);
      case Tag::kCardNo: return std::string(FieldText(r.CardNo));
      case Tag::kEmpName: return std::string(FieldText(r.EmpName));
      case Tag::kNameListType: return std::string();
      // No value leaves the tag itself in the line, whereas the empty string given for the list
      // type removes its tag.
      case Tag::kEmpId: return std::nullopt;
    }
    return std::nullopt;
  });
}

std::string NameListEntryToText(const TNameListEntry& e) {
  return Render([&e](Tag tag) -> std::optional<std::string> {
    switch (tag) {
      case Tag::kTab: return "\t";
      case Tag::kDevId: return TwoDigits(e.DevId);
      case Tag::kDateTime:
      // An entry has no time of its own and no flag, so these tags vanish from the line.
      case Tag::kFlag: return std::string();
      case Tag::kCardNo: return std::string(FieldText(e.cardno));
      case Tag::kEmpName: return std::string(FieldText(e.emp_name));
      case Tag::kNameListType: return Decimal(e.listtype);
      case Tag::kEmpId: return std::string(FieldText(e.emp_no));
    }
    return std::nullopt;
  });
}

// ---- reading ----------------------------------------------------------------------------------

int32_t FileToText(ByteView file, std::string& text, TFileHead& h, NowFunction now) {
  // Both outputs are reset first. After a failure the text is empty, and the head holds as much as
  // was read: the signature alone when the size or checksum check failed.
  text.clear();
  h = TFileHead{};
  if (file.size() < 4) return kBadSignature;
  h.signature = HexOf(file.first(4));
  const FileKind kind = KindOfSignature(h.signature);
  if (kind == FileKind::kNone) return kBadSignature;
  if (file.size() < head::kFieldsEnd) return kMalformedFile;
  if (BE16At(file, head::kChecksum) != FileChecksum(file)) return kCheckError;
  ReadHead(file, h);

  // Block 2: its length from its own second byte, then the whole block.
  const size_t block1 = h.block_length;
  // The two bytes at the start of block 2 are read next, so they must lie within the file.
  if (block1 + 2 > file.size()) return kMalformedFile;
  // Block 2's length is itself scrambled, so a copy of its first two bytes is unscrambled to learn
  // it. The key index then goes back to 0, because the whole block is unscrambled from its
  // beginning, and runs on from there into the entries.
  uint8_t lead[2] = {file[block1], file[block1 + 1]};
  size_t key_index = 0;
  Scramble(lead, h.key, key_index);
  const size_t block2_length = lead[block2::kLength];
  if (block2_length < block2::kFieldsEnd || block1 + block2_length > file.size()) return kMalformedFile;
  Bytes block2(file.begin() + static_cast<std::ptrdiff_t>(block1),
               file.begin() + static_cast<std::ptrdiff_t>(block1 + block2_length));
  key_index = 0;
  Scramble(block2, h.key, key_index);
  const size_t entry_length = BE16At(block2, block2::kEntryLength);
  const uint64_t count = BE32At(block2, block2::kCount);
  const ByteView format = FormatCodes(ByteView(block2).subspan(block2::kFormat, kFormatBytes));

  const size_t entries_at = block1 + block2_length;
  if (entry_length == 0 || entry_length > kMaxEntryBytes) return kMalformedFile;
  // The count has 32 bits and the entry length 16, so the product cannot overflow 64 bits. The
  // subtraction cannot wrap either, as block 2 was already found to end within the file.
  if (count * entry_length > file.size() - entries_at) return kMalformedFile;
  const size_t width = kind == FileKind::kRecords ? RecordReadWidth(format) : NameListReadWidth(format);
  if (width > entry_length) return kMalformedFile;

  std::string lines;
  Bytes entry(entry_length);
  for (uint64_t i = 0; i < count; ++i) {
    const auto from = file.begin() + static_cast<std::ptrdiff_t>(entries_at + i * entry_length);
    std::copy_n(from, entry_length, entry.begin());
    // The whole entry is unscrambled, unused bytes behind the fields included; leaving those out
    // would put the key out of step for the next entry.
    Scramble(entry, h.key, key_index);
    if (kind == FileKind::kRecords) {
      TDeviceRecord record;
      DecodeRecordByFormat(RecordDecoder::kDeviceApi, format, entry, record, h.device_number, now);
      lines += RecordToText(record);
    } else {
      TNameListEntry decoded;
      DecodeNameListEntry(format, entry, h.device_number, decoded);
      lines += NameListEntryToText(decoded);
    }
    lines += "\r\n";
  }
  // Handed over only when every entry is done.
  text = std::move(lines);
  return kOk;
}

// ---- writing ----------------------------------------------------------------------------------

int32_t FileFormatOfText(std::string_view hex_text, Bytes& format) {
  format.clear();
  Bytes buffer(kFormatBufferBytes, 0);
  size_t count = 0;
  if (!OString::HexTextToBytes(hex_text, buffer, count)) return kBadParameter;
  // A zero code would end the format text early and drop the codes after it.
  ByteView codes = ByteView(buffer).first(count);
  while (!codes.empty() && codes.back() == 0) codes = codes.first(codes.size() - 1);
  if (std::find(codes.begin(), codes.end(), uint8_t{0}) != codes.end()) return kBadParameter;
  // The file order is the one model K21 keeps its name lists in; the reordering drops every code
  // outside its kinds and every second code of a kind. Such a format is refused instead.
  const std::string ordered = OrderNameListFormat(kModelK21, AsText(codes));
  if (ordered.size() != codes.size()) return kBadParameter;
  format.assign(ordered.begin(), ordered.end());
  return kOk;
}

// HeaderBlocks and NameListFilePath cast these numbers to unsigned or narrower types without
// looking, so the ranges have to hold before either is called. The test for a length below 1 comes
// before its cast to size_t for the same reason.
int32_t CheckFileSpec(const NameListFileSpec& spec) {
  if (spec.device_number < 0 || spec.device_number > kLargestDeviceNumber) return kBadParameter;
  if (spec.serial > kLargestSerial) return kBadParameter;
  if (spec.entry_length < 1 || static_cast<size_t>(spec.entry_length) > kMaxEntryBytes) return kBadParameter;
  if (spec.format.size() > kFormatBytes) return kBadParameter;
  if (EncodedWidth(spec.format) > static_cast<size_t>(spec.entry_length)) return kBadParameter;
  return kOk;
}

std::filesystem::path NameListFilePath(std::string_view root, int32_t device_number) {
  // Device 7 gives QV00007.LST in QV_DEV/DOWNLIST under the root. A negative number would turn
  // into a huge one in the cast; CheckFileSpec refuses it earlier.
  const std::string name = "QV" + FormatDecimalPadded(static_cast<uint64_t>(device_number), 5) + ".LST";
  return std::filesystem::path(std::string(root)) / "QV_DEV" / "DOWNLIST" / name;
}

// Returns both blocks unscrambled and with a checksum of 0; SealFile completes them once the
// entries follow. The count is a parameter because it is known only at close.
Bytes HeaderBlocks(const NameListFileSpec& spec, uint32_t count, const CalendarTime& made) {
  Bytes h(kHeaderBytes, 0);
  const uint8_t signature[4] = {0x51, 0x56, 0x01, 0x00};
  std::copy(std::begin(signature), std::end(signature), h.begin());
  h[head::kFlag] = 1;
  h[head::kBlockLength] = kHeaderBlockBytes;
  // Packed decimal holds two digits a byte, so these 8 bytes take at most 16 digits.
  NumberToBcd(spec.serial, MutableByteView(h).subspan(head::kSerial, 8));
  PutBigEndian(&h[head::kDeviceNumberWritten], 2, static_cast<uint16_t>(spec.device_number));
  PutBigEndian(&h[head::kYear], 2, static_cast<uint16_t>(made.year));
  const int rest[5] = {made.month, made.day, made.hour, made.minute, made.second};
  for (size_t i = 0; i < 5; ++i) h[head::kYear + 2 + i] = static_cast<uint8_t>(rest[i]);
  // The low byte of a big-endian pair, so ReadHead sees the value 1.
  h[head::kValue63 + 1] = 1;
  // The key sits in the first block, which stays unscrambled, because FileToText needs it before
  // it can read block 2.
  std::copy(kScrambleKey.begin(), kScrambleKey.end(), h.begin() + head::kKey);

  uint8_t* b2 = &h[kHeaderBlockBytes];
  b2[block2::kFlag] = 1;
  b2[block2::kLength] = kHeaderBlockBytes;
  PutBigEndian(b2 + block2::kEntryLength, 2, static_cast<uint16_t>(spec.entry_length));
  PutBigEndian(b2 + block2::kCount, 4, count);
  b2[block2::kListValue] = spec.list_value;
  std::copy_n(spec.format.begin(), std::min(spec.format.size(), kFormatBytes), b2 + block2::kFormat);
  return h;
}

void SealFile(MutableByteView image) {
  if (image.size() < kHeaderBytes) return;
  size_t key_index = 0;
  // Starts at block 2 with key index 0 and runs through the entries in one go, matching the way
  // FileToText reads them.
  Scramble(image.subspan(kHeaderBlockBytes), ByteView(image).subspan(head::kKey, kKeyBytes), key_index);
  // Comes last, since the checksum is taken over the scrambled bytes.
  PutBigEndian(&image[head::kChecksum], 2, FileChecksum(image));
}

int32_t TUDiskOperator::CreateNameListFile(const NameListFileSpec& spec, std::string_view root,
                                           const CalendarTime& made) {
  if (CheckFileSpec(spec) != kOk) return kBadParameter;
  const std::filesystem::path path = NameListFilePath(root, spec.device_number);
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return kBadParameter;
  // Removing a file that does not exist is no error, so this fails only when an existing one
  // cannot be removed.
  std::filesystem::remove(path, error);
  if (error) return kBadParameter;
  // Opened for reading too, as CloseFile reads the entries back through the same stream.
  file_.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  if (!file_) return kBadParameter;
  // Zeros hold the place of the headers until CloseFile. A file that is never closed properly
  // keeps a zero signature, which FileToText answers with kBadSignature.
  const Bytes room(kHeaderBytes, 0);
  file_.write(reinterpret_cast<const char*>(room.data()), static_cast<std::streamsize>(room.size()));
  if (!file_) {
    file_.close();
    return kBadParameter;
  }
  path_ = path;
  spec_ = spec;
  made_ = made;
  count_ = 0;
  failed_ = false;
  return kOk;
}

int32_t TUDiskOperator::WriteNameList(const TNameListEntry& entry) {
  if (!file_.is_open() || failed_) return kBadParameter;
  Bytes bytes(static_cast<size_t>(spec_.entry_length));
  // The entry is encoded in memory first, so a refused one changes neither the file nor the count,
  // and further entries can still be written.
  if (EncodeNameListEntry(entry, spec_.format, bytes) != kOk) return kBadParameter;
  // The header stores the count in 4 bytes, so one more entry would wrap it to 0.
  if (count_ == UINT32_MAX) return kBadParameter;
  file_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file_) {
    // Part of an entry may be in the file: the entries after it would be out of step.
    failed_ = true;
    return kBadParameter;
  }
  ++count_;
  return kOk;
}

int32_t TUDiskOperator::CloseFile() {
  if (!file_.is_open()) return kBadParameter;
  const uint64_t expected = kHeaderBytes + uint64_t{count_} * static_cast<uint64_t>(spec_.entry_length);
  // Flushing first makes sure that buffered entries reach the file before its size is compared; an
  // error in doing so fails the close.
  bool done = !failed_ && file_.flush().good();
  Bytes image;
  if (done) {
    file_.seekg(0, std::ios::end);
    done = static_cast<uint64_t>(file_.tellg()) == expected;
  }
  if (done) {
    // The whole file is held in memory because the key stream and the checksum both run across all
    // of it.
    image.resize(static_cast<size_t>(expected));
    file_.seekg(0);
    done = file_.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size())).good();
  }
  if (done) {
    const Bytes headers = HeaderBlocks(spec_, count_, made_);
    std::copy(headers.begin(), headers.end(), image.begin());
    SealFile(image);
    // A seek is required when a file stream changes from reading to writing, and it also brings
    // the position back to the start.
    file_.seekp(0);
    done = file_.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()))
               .flush()
               .good();
  }
  // Closes on failure as well, so the file is never left open and a second CloseFile answers
  // kBadParameter. Closing can fail by itself, which is why the stream is tested once more
  // afterwards.
  file_.close();
  return done && !file_.fail() ? kOk : kBadParameter;
}

}  // namespace qv::deviceapi::udisk
