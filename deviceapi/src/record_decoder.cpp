/*
 * Decodes a raw punch record whose field order is told by a list of one-byte codes. RecordLayout
 * looks the codes up in kFieldCodes once and keeps row and width; DecodeWith then walks those
 * fields over the bytes, and Store writes the values by their offset in TDeviceRecord. Time parts
 * and the fact that a card came are held in DecodeState until FinishRecord, which must run last
 * because the codes may come in whatever order. DecodeRawRecord and OldRecordsToDeviceRecords
 * handle fixed layouts without the table.
 */
#include "deviceapi/record_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "common/digits.h"
#include "common/hex.h"
#include "platform/log.h"

namespace qv::deviceapi {
namespace {

// FindCode tests these with a bitwise and, so the RecordDecoder values must be separate bits.
constexpr uint8_t kBoth = static_cast<uint8_t>(RecordDecoder::kDeviceApi) | static_cast<uint8_t>(RecordDecoder::kUpload);
constexpr uint8_t kDeviceApiOnly = static_cast<uint8_t>(RecordDecoder::kDeviceApi);
constexpr uint8_t kUploadOnly = static_cast<uint8_t>(RecordDecoder::kUpload);

// How a field's bytes become a value.
enum class Value : uint8_t {
  kYearByte,       // year text := the byte, at least 4 digits
  kYearNumber,     // year text := 16-bit big-endian number
  kMonthToMinute,  // four bytes, two digits each
  kSecond,         // two digits
  kByte,
  kLowNibble,
  kAbove128,       // byte - 128 when above 128, else 0
  kBE16,
  kLE16,
  kBE32,
  kLE32,
  kHex,            // two lower-case hex digits a byte
  kHexCard,        // kHex into CardNo; a card is given
  kNumberCard,     // decimal, at least 10 digits; a card is given
  kNumberCard10,   // decimal, exactly 10 digits; a card is given
  kText,           // the bytes as they are
  kSkip,           // consumed, not stored
};

// How wide a code's field is.
enum class Width : uint8_t {
  kFixed,     // `width`
  kFromBase,  // code - `width`
  kHexCard,   // (code - 0x70) / 2 + 1
};

// Offset 0 stands for no offset, so the field at the very start of TDeviceRecord cannot be the
// target of copy_offset.
constexpr uint16_t kNone = 0;

// One row covers the codes first to last, both included. Store relies on offset and size without
// checking them, so a row whose value is stored must name a field that is large enough.
struct FieldCode {
  uint8_t first;
  uint8_t last;
  uint8_t decoders;
  Width width_rule;
  uint8_t width;
  Value value;
  uint16_t offset = kNone;  // into TDeviceRecord
  uint16_t size = 0;        // characters a text may take (the field's width or less)
  uint16_t copy_offset = kNone;
};

#define AT(field) static_cast<uint16_t>(offsetof(TDeviceRecord, field))
// Yields two initialisers, offset and size. A row that gives AT and its own number sets the limit
// by hand: six bytes of EnterpriseId make 12 hex digits, of which the upload decoder keeps 11.
#define TEXT(field) AT(field), static_cast<uint16_t>(sizeof(TDeviceRecord::field))

// Every code either decoder knows, in code order. Rows limited to one decoder come in pairs
// where both know the code differently.
constexpr FieldCode kFieldCodes[] = {
    {0x01, 0x01, kBoth, Width::kFixed, 1, Value::kYearByte},
    {0x02, 0x02, kBoth, Width::kFixed, 2, Value::kYearNumber},
    {0x03, 0x03, kBoth, Width::kFixed, 4, Value::kMonthToMinute},
    {0x04, 0x04, kBoth, Width::kFixed, 1, Value::kSecond},
    {0x05, 0x05, kBoth, Width::kFixed, 1, Value::kByte, AT(DeviceMark)},
    {0x06, 0x06, kDeviceApiOnly, Width::kFixed, 1, Value::kLowNibble, AT(CardResult)},
    {0x06, 0x06, kUploadOnly, Width::kFixed, 1, Value::kByte, AT(CardResult)},
    {0x07, 0x07, kBoth, Width::kFixed, 1, Value::kByte, AT(Shift)},
    {0x11, 0x11, kBoth, Width::kFixed, 1, Value::kByte, AT(RecordVersion)},
    {0x12, 0x12, kBoth, Width::kFixed, 1, Value::kByte, AT(TransState)},
    {0x13, 0x13, kBoth, Width::kFixed, 1, Value::kByte, AT(TransType)},
    {0x14, 0x14, kDeviceApiOnly, Width::kFixed, 4, Value::kBE32, AT(BalanceBefore)},
    {0x14, 0x14, kUploadOnly, Width::kFixed, 4, Value::kBE32, AT(BalanceBefore), 0, AT(BalanceBeforeCopy)},
    {0x15, 0x15, kBoth, Width::kFixed, 4, Value::kBE32, AT(BalanceAfter)},
    {0x16, 0x16, kBoth, Width::kFixed, 6, Value::kHex, AT(TerminalNo), 12},
    {0x17, 0x17, kBoth, Width::kFixed, 4, Value::kBE32, AT(RecordIndex)},
    {0x18, 0x18, kDeviceApiOnly, Width::kFixed, 6, Value::kHex, TEXT(EnterpriseId)},
    {0x18, 0x18, kUploadOnly, Width::kFixed, 6, Value::kHex, AT(EnterpriseId), 11},
    {0x19, 0x19, kBoth, Width::kFixed, 1, Value::kByte, AT(CardTypeMark)},
    {0x1A, 0x1A, kBoth, Width::kFixed, 4, Value::kBE32, AT(CardTransSeq)},
    {0x1B, 0x1B, kBoth, Width::kFixed, 4, Value::kLE32, AT(EmpSerial)},
    {0x1C, 0x1C, kBoth, Width::kFixed, 1, Value::kByte, AT(PurseIndex)},
    {0x1D, 0x1D, kBoth, Width::kFixed, 1, Value::kByte, AT(AppTypeMark)},
    {0x1E, 0x1E, kBoth, Width::kFixed, 1, Value::kByte, AT(BalanceType)},
    {0x1F, 0x1F, kBoth, Width::kFixed, 1, Value::kByte, AT(AllowanceMode)},
    {0x21, 0x21, kBoth, Width::kFixed, 2, Value::kBE16, AT(AllowanceBatch)},
    {0x22, 0x22, kBoth, Width::kFixed, 1, Value::kByte, AT(PurseType)},
    {0x23, 0x23, kBoth, Width::kFixed, 4, Value::kHex, TEXT(Tac)},
    {0x24, 0x24, kBoth, Width::kFixed, 2, Value::kLE16, AT(OperatorCode)},
    {0x30, 0x30, kBoth, Width::kFixed, 1, Value::kByte, AT(Input1)},
    {0x31, 0x31, kBoth, Width::kFixed, 1, Value::kByte, AT(Input2)},
    {0x32, 0x32, kBoth, Width::kFixed, 1, Value::kByte, AT(Input3)},
    // The device API does not store these three, but their widths are known: skipping them
    // keeps every later field of the record in place.
    {0x36, 0x36, kDeviceApiOnly, Width::kFixed, 1, Value::kSkip},
    {0x36, 0x36, kUploadOnly, Width::kFixed, 1, Value::kByte, AT(ServiceRating)},
    {0x41, 0x41, kBoth, Width::kFixed, 1, Value::kAbove128, AT(Code41Value)},
    {0x42, 0x42, kBoth, Width::kFixed, 1, Value::kByte, AT(ReaderMark)},
    {0x51, 0x51, kBoth, Width::kFixed, 1, Value::kByte, AT(Code51Value)},
    {0x52, 0x52, kBoth, Width::kFixed, 4, Value::kHex, TEXT(Code52Text)},
    {0x53, 0x53, kBoth, Width::kFixed, 4, Value::kHex, TEXT(Code53Text)},
    {0x54, 0x54, kDeviceApiOnly, Width::kFixed, 4, Value::kSkip},
    {0x54, 0x54, kUploadOnly, Width::kFixed, 4, Value::kBE32, AT(AllowanceBalance)},
    {0x56, 0x56, kDeviceApiOnly, Width::kFixed, 1, Value::kSkip},
    {0x56, 0x56, kUploadOnly, Width::kFixed, 1, Value::kByte, AT(CargoResult)},
    {0x70, 0x7F, kBoth, Width::kHexCard, 0, Value::kHexCard, TEXT(CardNo)},
    {0x82, 0x85, kDeviceApiOnly, Width::kFromBase, 0x80, Value::kNumberCard, TEXT(CardNo)},
    {0x82, 0x85, kUploadOnly, Width::kFromBase, 0x80, Value::kNumberCard10, TEXT(CardNo)},
    {0x88, 0x88, kDeviceApiOnly, Width::kFromBase, 0x80, Value::kNumberCard, TEXT(CardNo)},
    {0x88, 0x88, kUploadOnly, Width::kFromBase, 0x80, Value::kNumberCard10, TEXT(CardNo)},
    {0x90, 0x9F, kBoth, Width::kFromBase, 0x8F, Value::kText, TEXT(EmpNo)},
    {0xA0, 0xAF, kBoth, Width::kFromBase, 0x9F, Value::kText, TEXT(EmpName)},
    {0xB0, 0xBF, kBoth, Width::kFromBase, 0xAF, Value::kText, TEXT(Custom1)},
    {0xC0, 0xCF, kBoth, Width::kFromBase, 0xBF, Value::kText, TEXT(Custom2)},
    {0xD0, 0xDF, kBoth, Width::kFromBase, 0xCF, Value::kText, TEXT(Custom3)},
    {0xE0, 0xEF, kBoth, Width::kFromBase, 0xDF, Value::kText, TEXT(Custom4)},
};

#undef TEXT
#undef AT

const FieldCode* FindCode(RecordDecoder decoder, uint8_t code) {
  const auto mask = static_cast<uint8_t>(decoder);
  for (const FieldCode& row : kFieldCodes) {
    if (code >= row.first && code <= row.last && (row.decoders & mask) != 0) return &row;
  }
  return nullptr;
}

size_t WidthOf(const FieldCode& row, uint8_t code) {
  switch (row.width_rule) {
    case Width::kFixed:
      return row.width;
    case Width::kFromBase:
      // FindCode has matched the code to the row's range, so the difference is at least 1: code
      // 0x93 gives 0x93 - 0x8F = 4 bytes, and 0x9F gives 16.
      return static_cast<size_t>(code - row.width);
    case Width::kHexCard:
      return HexCardBytes(code);
  }
  return 0;
}

// The widest field is 16 bytes.
constexpr size_t kMaxFieldBytes = 16;
using FieldBytes = std::array<uint8_t, kMaxFieldBytes>;

// The `width` bytes of a field at `position`: in place when the record holds them all, else
// those it holds followed by zeros, in `padded`. The widest field is 16 bytes.
const uint8_t* FieldIn(ByteView raw, size_t position, size_t width, FieldBytes& padded) {
  // The position is tested first because the unsigned subtraction would wrap once position passed
  // the end.
  if (position < raw.size() && raw.size() - position >= width) return raw.data() + position;
  // A short record is therefore no error: a 4-byte field at position 8 of a 10-byte record reads
  // two real bytes and two zeros. The pointer returned is good until the next call with the same
  // buffer.
  padded.fill(0);
  for (size_t i = 0; i < width && i < padded.size(); ++i) padded[i] = ByteAt(raw, position + i);
  return padded.data();
}

FieldBytes ReadField(ByteView raw, size_t position, size_t width) {
  FieldBytes field{};
  for (size_t i = 0; i < width && i < field.size(); ++i) field[i] = ByteAt(raw, position + i);
  return field;
}

uint8_t* FieldAt(TDeviceRecord& record, uint16_t offset) { return reinterpret_cast<uint8_t*>(&record) + offset; }

// Writes four bytes whatever the field's width in the raw record, so a number row must point at a
// 4-byte field. The byte order is fixed here and matches an int32_t on a little-endian host.
void PutLE32(TDeviceRecord& record, uint16_t offset, uint32_t value) {
  uint8_t* p = FieldAt(record, offset);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A text field takes at most `size` characters; the rest of it is cleared, so a later code's
// shorter text leaves nothing of an earlier one.
void PutText(TDeviceRecord& record, uint16_t offset, uint16_t size, std::string_view text) {
  // A text that fills the field has no NUL behind it, so readers must bound their scan by the
  // field size.
  uint8_t* p = FieldAt(record, offset);
  std::memset(p, 0, size);
  std::memcpy(p, text.data(), std::min<size_t>(size, text.size()));
}

// A short text built in place: the longest a field makes is 32 hex digits, a card number 21
// characters behind ten zeros, a time 20 characters.
class ShortText {
 public:
  void Clear() { size_ = 0; }
  void Append(char c) {
    if (size_ < sizeof text_) text_[size_++] = c;
  }
  void Append(std::string_view s) {
    for (const char c : s) Append(c);
  }
  // Decimal digits of `value`, zeros in front up to `min_digits`.
  void AppendDecimal(uint64_t value, size_t min_digits) {
    // Twenty digits hold the largest uint64_t. They come out lowest first and are appended in
    // reverse, and the do-while gives zero its one digit. 7 with four digits wanted becomes 0007.
    char digits[20];
    size_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (size_t i = n; i < min_digits; ++i) Append('0');
    while (n > 0) Append(digits[--n]);
  }
  void AppendHex(const uint8_t* bytes, size_t count) {
    static constexpr char kLower[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
      Append(kLower[bytes[i] >> 4]);
      Append(kLower[bytes[i] & 0x0F]);
    }
  }
  std::string_view view() const { return {text_, size_}; }
  bool starts_with(std::string_view s) const { return view().starts_with(s); }
  // Replaces the first two characters (there are at least two).
  void ReplaceFirstTwo(char a, char b) {
    text_[0] = a;
    text_[1] = b;
  }

 private:
  char text_[48];
  size_t size_ = 0;
};

uint64_t BigEndian(const uint8_t* bytes, size_t count) {
  uint64_t v = 0;
  // The first byte ends up highest: 0x07 0xE8 gives 7 * 256 + 232 = 2024. More than eight bytes
  // would push the first ones out.
  for (size_t i = 0; i < count; ++i) v = v << 8 | bytes[i];
  return v;
}

// Eight bytes hold a signed number; fewer an unsigned one.
void AppendCardDecimal(ShortText& text, const uint8_t* bytes, size_t count, size_t min_digits) {
  const uint64_t v = BigEndian(bytes, count);
  if (count != 8 || static_cast<int64_t>(v) >= 0) return text.AppendDecimal(v, min_digits);
  text.Append('-');
  // Negating in unsigned arithmetic also works for the lowest int64_t, which has no positive
  // counterpart. The sign is not counted in min_digits: eight 0xFF bytes with ten digits wanted
  // give -0000000001.
  text.AppendDecimal(~v + 1, min_digits);
}

// A card text longer than CardNo keeps its last characters: the low-order digits, which tell
// cards apart.
std::string_view LastCharacters(std::string_view text, size_t n) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

// Collected while the fields are walked. The starting zeros remain where the format has no such
// code, and a year still 0000 at the end tells FinishRecord to take the current one.
struct DecodeState {
  DecodeState() {
    year.Append("0000");
    month_to_minute.Append("0000");
    second.Append("00");
  }
  ShortText year;
  ShortText month_to_minute;
  ShortText second;
  ShortText scratch;
  bool card_given = false;
};

// `f` holds the field's `width` bytes; no value reads past them.
void Store(const FieldCode& row, const uint8_t* f, size_t width, TDeviceRecord& out, DecodeState& state) {
  ShortText& text = state.scratch;
  text.Clear();
  switch (row.value) {
    case Value::kYearByte:
      state.year.Clear();
      // Byte 24 becomes 0024; FinishRecord later swaps the leading 00 for the first two digits of
      // the current year.
      state.year.AppendDecimal(f[0], 4);
      return;
    case Value::kYearNumber:
      state.year.Clear();
      state.year.AppendDecimal(BigEndian(f, 2), 1);
      return;
    case Value::kMonthToMinute:
      state.month_to_minute.Clear();
      // Each byte is a plain binary number, not two packed digits: 5, 1, 8, 30 gives 05010830.
      for (size_t i = 0; i < 4; ++i) state.month_to_minute.AppendDecimal(f[i], 2);
      return;
    case Value::kSecond:
      state.second.Clear();
      state.second.AppendDecimal(f[0], 2);
      return;
    case Value::kByte:
      PutLE32(out, row.offset, f[0]);
      return;
    case Value::kLowNibble:
      // Drops the upper half of the byte, so 0x7F is stored as 15; the upload decoder stores the
      // same byte as 127.
      PutLE32(out, row.offset, f[0] & 0x0Fu);
      return;
    case Value::kAbove128:
      PutLE32(out, row.offset, f[0] > 128 ? f[0] - 128u : 0u);
      return;
    case Value::kBE16:
      PutLE32(out, row.offset, static_cast<uint32_t>(BigEndian(f, 2)));
      return;
    case Value::kLE16:
      PutLE32(out, row.offset, static_cast<uint32_t>(f[0] | f[1] << 8));
      return;
    case Value::kBE32:
      PutLE32(out, row.offset, static_cast<uint32_t>(BigEndian(f, 4)));
      if (row.copy_offset != kNone) PutLE32(out, row.copy_offset, static_cast<uint32_t>(BigEndian(f, 4)));
      return;
    case Value::kLE32:
      // The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24
      // would not fit an int.
      PutLE32(out, row.offset, static_cast<uint32_t>(f[0] | f[1] << 8 | f[2] << 16 | uint32_t{f[3]} << 24));
      return;
    case Value::kHex:
      text.AppendHex(f, width);
      PutText(out, row.offset, row.size, text.view());
      return;
    case Value::kHexCard:
      text.AppendHex(f, width);
      PutText(out, row.offset, row.size, text.view());
      // Set even when the bytes are zeros; it keeps FinishRecord from putting the employee number
      // in CardNo.
      state.card_given = true;
      return;
    case Value::kNumberCard:
      AppendCardDecimal(text, f, width, 10);
      PutText(out, row.offset, row.size, LastCharacters(text.view(), row.size));
      state.card_given = true;
      return;
    case Value::kNumberCard10:
      // "0000000000" and the number, of which the last ten characters.
      text.Append("0000000000");
      // The bytes 0x04 0xD2 are 1234, so the text becomes 00000000001234 and 0000001234 is stored.
      // Longer numbers lose their leading digits.
      AppendCardDecimal(text, f, width, 1);
      PutText(out, row.offset, row.size, LastCharacters(text.view(), 10));
      state.card_given = true;
      return;
    case Value::kText:
      PutText(out, row.offset, row.size, std::string_view(reinterpret_cast<const char*>(f), width));
      return;
    case Value::kSkip:
      return;
  }
}

// "yyyy" of the local date at `now`, as FormatTimestamp writes it.
std::array<char, 4> YearDigitsAt(std::chrono::system_clock::time_point now) {
  const int year = platform::LocalTime(now).tm_year + 1900;
  const int high = year / 100;
  const int low = year % 100;
  return {static_cast<char>('0' + high / 10 % 10), static_cast<char>('0' + high % 10),
          static_cast<char>('0' + low / 10 % 10), static_cast<char>('0' + low % 10)};
}

std::chrono::system_clock::time_point NowOf(NowFunction now) {
  return (now != nullptr ? now : std::chrono::system_clock::now)();
}

// `now` gives the time a year the record lacks is taken from; called only then.
template <class TimeSource>
void FinishRecord(RecordDecoder decoder, DecodeState& state, TDeviceRecord& out, int32_t clock_id,
                  const TimeSource& now) {
  // A wholly missing year takes the current one, which the second test then leaves alone; a year
  // such as 0024 skips the inner block and has just its first two digits replaced. The time source
  // is asked at most once.
  if (state.year.starts_with("00")) {  // "0000" starts so too
    const std::array<char, 4> current = YearDigitsAt(now());
    if (state.year.starts_with("0000")) {
      state.year.Clear();
      state.year.Append(std::string_view(current.data(), current.size()));
    }
    if (state.year.starts_with("00")) state.year.ReplaceFirstTwo(current[0], current[1]);
  }
  ShortText& date_time = state.scratch;
  date_time.Clear();
  date_time.Append(state.year.view());
  date_time.Append(state.month_to_minute.view());
  date_time.Append(state.second.view());
  const size_t kept = decoder == RecordDecoder::kUpload ? 18 : sizeof(out.DateTime);
  // The upload decoder keeps 18 characters, the other one the whole field. Bytes past them are
  // zero because DecodeWith cleared the record.
  PutText(out, offsetof(TDeviceRecord, DateTime), static_cast<uint16_t>(kept), date_time.view());
  out.ClockId = clock_id;

  // No card code came, so the employee number serves as the card. The upload branch also copies
  // what follows a NUL, while the other stops there.
  if (!state.card_given) {
    if (decoder == RecordDecoder::kUpload) {
      std::memcpy(out.CardNo, out.EmpNo, sizeof(out.CardNo));
    } else {
      std::memcpy(out.CardNo, out.EmpNo, strnlen(out.EmpNo, sizeof(out.CardNo)));
    }
  }
  // Must follow the block above, so that the copy also receives an employee number used as the
  // card.
  if (decoder == RecordDecoder::kUpload && out.CardNoCopy[0] == '\0') {
    std::memcpy(out.CardNoCopy, out.CardNo, sizeof(out.CardNoCopy));
  }
}

}  // namespace

ByteView FormatCodes(ByteView format_buffer) {
  const auto end = std::find(format_buffer.begin(), format_buffer.end(), uint8_t{0});
  return format_buffer.first(static_cast<size_t>(end - format_buffer.begin()));
}

ByteView FormatCodes(std::span<const char> format_buffer) {
  return FormatCodes(ByteView(reinterpret_cast<const uint8_t*>(format_buffer.data()), format_buffer.size()));
}

// Unknown codes give 0, matching RecordLayout, which makes no field for them; widths summed over a
// format therefore equal the bytes DecodeWith moves across.
size_t FieldCodeWidth(RecordDecoder decoder, uint8_t code) {
  const FieldCode* row = FindCode(decoder, code);
  return row == nullptr ? 0 : WidthOf(*row, code);
}

std::string CurrentYearText(NowFunction now) {
  const std::array<char, 4> year = YearDigitsAt(NowOf(now));
  return std::string(year.data(), year.size());
}

RecordLayout::RecordLayout(RecordDecoder decoder, ByteView format) : decoder_(decoder) {
  for (const uint8_t code : FormatCodes(format)) {
    const FieldCode* row = FindCode(decoder, code);
    if (row == nullptr) continue;  // unknown: consumes nothing
    // Row number and width are stored as bytes, so the table may not grow beyond 256 rows. A code
    // given twice makes two fields, and the later one overwrites the earlier.
    fields_.push_back({static_cast<uint8_t>(row - kFieldCodes), static_cast<uint8_t>(WidthOf(*row, code))});
  }
}

// Friend of RecordLayout; only this file makes it.
template <class TimeSource>
void DecodeWith(const RecordLayout& layout, ByteView raw, TDeviceRecord& out, int32_t clock_id,
                const TimeSource& now) {
  // Clears what an earlier decoding left. Fields without a code in the format stay 0, and
  // FinishRecord depends on EmpNo, CardNo and CardNoCopy starting empty.
  std::memset(&out, 0, sizeof(out));
  out.ClockId = clock_id;
  DecodeState state;
  size_t position = 0;
  FieldBytes padded;
  for (const RecordLayout::Field& field : layout.fields_) {
    // With codes 0x01, 0x03, 0x04 and 0x05 the fields start at 0, 1, 5 and 6. Store is done with
    // the bytes before the next turn, so one padding buffer is enough.
    Store(kFieldCodes[field.row], FieldIn(raw, position, field.width, padded), field.width, out, state);
    position += field.width;
  }
  FinishRecord(layout.decoder_, state, out, clock_id, now);
}

int32_t DecodeRecordByLayout(const RecordLayout& layout, ByteView raw, TDeviceRecord& out, int32_t clock_id,
                             NowFunction now) {
  DecodeWith(layout, raw, out, clock_id, [now] { return NowOf(now); });
  return 0;
}

int32_t DecodeRecordByLayout(const RecordLayout& layout, ByteView raw, TDeviceRecord& out, int32_t clock_id,
                             std::chrono::system_clock::time_point now) {
  DecodeWith(layout, raw, out, clock_id, [now] { return now; });
  return 0;
}

int32_t DecodeRecordByFormat(RecordDecoder decoder, ByteView format, ByteView raw, TDeviceRecord& out,
                             int32_t clock_id, NowFunction now) {
  return DecodeRecordByLayout(RecordLayout(decoder, format), raw, out, clock_id, now);
}

void DecodeRawRecord(ByteView raw, TDeviceRecord& out, int32_t clock_id) {
  // Nothing is cleared here and the texts get no NUL, so out must come in zeroed, as
  // DecodeRawRecords does it. Bytes past the end of a short record read as zero.
  const FieldBytes lead = ReadField(raw, 0, kMaxFieldBytes);
  char card[14];
  // The card is stored lowest byte first: 34 12 and five zero bytes give 00000000001234.
  for (int i = 0; i < 7; ++i) PutHex2(card + 2 * i, lead[6 - i]);
  std::memcpy(out.CardNo, card, sizeof(card));
  out.Code51Value = lead[7];
  char date_time[14] = {'2', '0'};
  // Bytes 13 down to 8 hold year to second as packed digits: 24 05 01 08 30 45 in that order gives
  // 20240501083045.
  for (int i = 0; i < 6; ++i) PutHex2(date_time + 2 + 2 * i, lead[13 - i]);
  std::memcpy(out.DateTime, date_time, sizeof(date_time));
  // One byte carries both: 0x2F is mark 2 and result 15.
  out.DeviceMark = lead[14] >> 4;
  out.CardResult = lead[14] & 0x0F;
  out.ClockId = clock_id;
}

int32_t OldRecordsToDeviceRecords(int32_t count, const TOldBatchRecord* old_records, TDeviceRecordBlock& block,
                                  int32_t capacity) {
  // Done ahead of the null test, so the block is empty even when no old records are given, and the
  // texts copied below end in zeros where room is left.
  std::memset(&block, 0, sizeof(block));
  if (old_records == nullptr) return 0;
  const int32_t n = std::clamp(std::min(count, capacity), 0, QV_DEVICE_RECORDS_PER_BLOCK);
  for (int32_t i = 0; i < n; ++i) {
    const TOldBatchRecord& old = old_records[i];
    TDeviceRecord& r = block.Records[i];
    std::memcpy(r.CardNo, old.CardNo, strnlen(old.CardNo, sizeof(r.CardNo)));
    std::memcpy(r.EmpNo, old.EmpNo, strnlen(old.EmpNo, sizeof(old.EmpNo)));
    std::memcpy(r.DateTime, old.DateTime, strnlen(old.DateTime, sizeof(r.DateTime)));
    r.DeviceMark = old.State;
    // The flags are carried over as they are, without undoing ResultFlags: an accepted punch stays
    // 0 and does not become 15.
    r.CardResult = old.ResultFlags;
    r.ExtraResult = old.Value1;
  }
  return n;
}

}  // namespace qv::deviceapi
