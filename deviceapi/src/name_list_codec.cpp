/*
 * Converts name-list entries to and from device bytes, driven by a format text whose codes each
 * name one field. Packing walks the codes in order and advances by each code's width; unpacking
 * first turns the same codes into a table of offsets, then reads each field through it. Both
 * directions take their widths from one function, so they agree on the layout. Pass times exist
 * twice in an entry, as bitmap words and as period texts, and are brought into line before packing
 * and after unpacking. Card-list entries use a simpler format of widths only.
 */
#include "name_list_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <type_traits>

#include "card_number_codec.h"
#include "common/convert.h"
#include "common/hex.h"
#include "common/result_codes.h"
#include "common/text_fields.h"

namespace qv::deviceapi {
namespace {

using namespace name_field;

// The six text fields of an entry by their code ranges (16 codes each from 144).
constexpr uint8_t kFirstTextCode = kEmployeeNumber;
// 144 + 6 * 16 - 1, so TextKind stays within 0..5 for every code that IsTextCode accepts.
constexpr uint8_t kLastTextCode = 239;
constexpr int kTextKinds = 6;
constexpr uint8_t kTypeFill = 0xFF;
constexpr int kHalfHours = 48;
// Number card codes 130..133 (2 to 5 bytes): the card widths of card lists and the reordered
// formats (with 136).
constexpr uint8_t kLastListedNumberCard = 133;

bool InRange(uint8_t code, uint8_t first, uint8_t last) { return code >= first && code <= last; }
bool IsNumberCard(uint8_t code) { return InRange(code, kFirstNumberCard, kLastNumberCard); }
bool IsHexCard(uint8_t code) { return InRange(code, kFirstHexCard, kLastHexCard); }
bool IsTextCode(uint8_t code) { return InRange(code, kFirstTextCode, kLastTextCode); }
int TextKind(uint8_t code) { return (code - kFirstTextCode) / 16; }

// The text field of kind 0..5 and its size.
template <class Entry>
auto TextField(Entry& e, int kind) -> std::span<std::remove_reference_t<decltype(e.emp_no[0])>> {
  // The template serves const entries when packing and writable ones when unpacking; the element
  // type follows the constness of the entry.
  switch (kind) {
    case 0: return std::span(e.emp_no);
    case 1: return std::span(e.emp_name);
    case 2: return std::span(e.CustomInfo1);
    case 3: return std::span(e.CustomInfo2);
    case 4: return std::span(e.CustomInfo3);
    default: return std::span(e.CustomInfo4);
  }
}

bool ParseDecimal(std::string_view text, uint64_t& value) {
  // UINT64_MAX has 20 digits, so a longer text is refused even when it only has leading zeros.
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before the multiplication, because value * 10 + digit would wrap silently and give
    // another number.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

uint64_t ReadBE(const uint8_t* in, size_t width) {
  // Callers pass at most 8 bytes; with more, the first ones would be shifted out.
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value = value << 8 | in[i];
  return value;
}

void LowerHex(const uint8_t* in, size_t count, char* out) {
  static constexpr char kLower[] = "0123456789abcdef";
  // Writes 2 * count characters and no NUL; callers pass a zeroed buffer that is longer than that.
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = kLower[in[i] >> 4];
    out[2 * i + 1] = kLower[in[i] & 0x0F];
  }
}

// Times are hhmm as a decimal number: 1030 is half hour 21, and 2400 is 48, one past the last.
// TimeOfHalfHour is the inverse.
int32_t HalfHourOf(int32_t time) { return (time / 100) * 2 + (time % 100) / 30; }
int32_t TimeOfHalfHour(int32_t half_hour) { return (half_hour / 2) * 100 + 30 * (half_hour % 2); }

// The 4-character groups of a period text; false when one is not a valid time.
bool PeriodGroups(std::string_view text, std::vector<int32_t>& times) {
  for (size_t at = 0; at + 4 <= text.size(); at += 4) {
    int32_t t = 0;
    for (char c : text.substr(at, 4)) {
      if (c < '0' || c > '9') return false;
      t = t * 10 + (c - '0');
    }
    // 2400 passes as an end of day while 2430 does not. Groups read before a bad one stay in
    // `times`, so callers drop the vector on false.
    if (t > 2400 || (t % 100 != 0 && t % 100 != 30)) return false;
    times.push_back(t);
  }
  return true;
}

// One field of an entry into `out` (its width bytes, zero on entry).
int32_t PackField(uint8_t code, const TNameListEntry& e, int32_t model_code, std::string_view format, uint8_t* out,
                  size_t width) {
  if (code == kType) {
    out[0] = TypeByteOfKind(e.listtype, model_code);
    // UnpackNameListBlock recognises a reply that starts with a type field by these two fill
    // bytes.
    out[1] = out[2] = kTypeFill;
  } else if (IsNumberCard(code)) {
    uint64_t card = 0;
    if (!ParseDecimal(FieldText(e.cardno), card)) return kBadParameter;
    // A number the field cannot hold would be stored cut, as another card.
    if (width < sizeof card && card >> (8 * width) != 0) return kCardNumberError;
    PutBigEndian(out, width, card);
  } else if (IsHexCard(code)) {
    if (code < kFirstHexCard + 2) return kOk;  // one-byte hex card codes carry nothing
    const std::string digits = EncodeCardNumber(
        ByteView(reinterpret_cast<const uint8_t*>(format.data()), format.size()), FieldText(e.cardno));
    // The digits fill the field from the left, and when they are fewer than the field takes, the
    // remaining bytes stay zero.
    if (!HexPairsToBytes(digits, std::min(width, digits.size() / 2), out)) return kBadParameter;
  } else if (IsTextCode(code)) {
    const auto field = TextField(e, TextKind(code));
    // strnlen keeps the read inside the array when the text fills it without a NUL. A text longer
    // than the field is cut to its width.
    std::memcpy(out, field.data(), std::min(width, strnlen(field.data(), field.size())));
  } else if (code == kTime) {
    out[0] = static_cast<uint8_t>(e.week);
    for (size_t i = 0; i < kTimeBitmapBytes; ++i) out[1 + i] = static_cast<uint8_t>(e.TimeBits[i]);
  } else if (code == kRight) {
    out[0] = static_cast<uint8_t>(e.right);
  } else if (code == kBlackTimes) {
    out[0] = static_cast<uint8_t>(e.Blacknametimes);
  } else if (code == kPassword) {
    const std::string_view text = FieldText(e.password);
    // An empty password is valid and leaves the two bytes zero.
    if (!text.empty() && !HexPairsToBytes(text, 2, out)) return kBadParameter;
  } else if (code == kAllowance) {
    // The offsets 0, 4 and 8 add up to the 9 bytes NameListFieldWidth gives this code, and
    // UnpackField reads the same places.
    PutBigEndian(out, 4, static_cast<uint32_t>(e.allowance));
    PutBigEndian(out + 4, 4, static_cast<uint32_t>(e.allowance_time));
    out[8] = static_cast<uint8_t>(e.AllowanceType);
  } else if (code == kAllowanceStart || code == kAllowanceEnd) {
    const std::string_view text = code == kAllowanceStart ? FieldText(e.AllowanceStart) : FieldText(e.AllowanceEnd);
    // A text under 8 digits is treated as no date and leaves the field zero; otherwise 8 digits
    // make the 4 bytes.
    if (text.size() >= 8 && !HexPairsToBytes(text, 4, out)) return kBadParameter;
  } else if (code == kField82) {
    const std::string_view text = FieldText(e.Field82Text);
    for (size_t i = 0; i < 4 && 2 * i + 1 < text.size(); ++i) {
      const int v = HexPairValue(text[2 * i], text[2 * i + 1]);
      // A bad pair does not stop the pairs after it, so each byte keeps its own position.
      out[i] = v < 0 ? 0 : static_cast<uint8_t>(v);
    }
  }
  return kOk;
}

void UnpackField(uint8_t code, const uint8_t* in, size_t width, int32_t model_code, TNameListEntry& e) {
  // Holds the longest result, 20 decimal digits and a NUL. Zeroing it also ends the hex texts,
  // since LowerHex writes no NUL.
  char text[24] = {};
  if (code == kType) {
    e.listtype = KindOfTypeByte(in[0], model_code);
  } else if (code == kTime) {
    e.week = in[0];
    for (size_t i = 0; i < kTimeBitmapBytes; ++i) e.TimeBits[i] = in[1 + i];
  } else if (IsNumberCard(code)) {
    // Pads to at least ten digits, so card 12345 reads as "0000012345"; longer numbers are kept
    // whole.
    std::snprintf(text, sizeof text, "%.10llu", static_cast<unsigned long long>(ReadBE(in, width)));
    PutFieldText(e.cardno, text);
  } else if (IsHexCard(code)) {
    LowerHex(in, std::min(width, (sizeof text - 1) / 2), text);
    PutFieldText(e.cardno, text);
  } else if (IsTextCode(code)) {
    const auto field = TextField(e, TextKind(code));
    // Cleared first so that nothing of an earlier text remains behind a narrower device field.
    std::fill(field.begin(), field.end(), char{0});
    std::memcpy(field.data(), in, std::min(width, field.size()));
  } else if (code == kPassword) {
    LowerHex(in, 2, text);
    PutFieldText(e.password, text);
  } else if (code == kRight) {
    e.right = in[0];
  } else if (code == kBlackTimes) {
    e.Blacknametimes = in[0];
  } else if (code == kAllowance) {
    e.allowance = static_cast<int32_t>(ReadBE(in, 4));
    e.allowance_time = static_cast<int32_t>(ReadBE(in + 4, 4));
    e.AllowanceType = in[8];
  } else if (code == kAllowanceStart || code == kAllowanceEnd || code == kField82) {
    LowerHex(in, 4, text);
    if (code == kAllowanceStart) PutFieldText(e.AllowanceStart, text);
    else if (code == kAllowanceEnd) PutFieldText(e.AllowanceEnd, text);
    else PutFieldText(e.Field82Text, text);
  }
}

}  // namespace

// Packing and parsing both advance by this value, so a changed width moves every later field. A
// code with width 0 takes no room in the entry.
int32_t NameListFieldWidth(uint8_t code) {
  if (code == kType) return 3;
  if (code == kTime) return 7;
  if (code == kPassword) return 2;
  if (code == kRight || code == kBlackTimes) return 1;
  if (code == kField82 || code == kAllowanceStart || code == kAllowanceEnd) return 4;
  if (code == kAllowance) return 9;
  // Integer division gives two neighbouring codes the same width: 112 and 113 give 1, 126 and 127
  // give 8.
  if (IsHexCard(code)) return code / 2 - 55;
  if (IsNumberCard(code)) return code - 128;
  // The place within the group of 16 is the width less one: 165 - 144 = 21, 21 % 16 = 5, so 6
  // bytes.
  if (IsTextCode(code)) return (code - kFirstTextCode) % 16 + 1;
  return 0;
}

std::string_view FormatTextOf(const char* text, size_t capacity) {
  // The result is a view into the caller's text, which must outlive it; a null text gives an empty
  // view.
  if (text == nullptr) return {};
  return std::string_view(text, strnlen(text, std::min(capacity, kNameListFormatMax)));
}

FmtTypeArray ParseNameListFormat(std::string_view format) {
  FmtTypeArray fields;
  int32_t offset = 0;
  for (const char c : format.substr(0, kNameListFormatMax)) {
    const auto code = static_cast<uint8_t>(c);
    if (code == 0) break;
    const int32_t width = NameListFieldWidth(code);
    // Codes 16, 132 and 146 have widths 3, 4 and 3, which puts them at offsets 0, 3 and 7. Codes
    // of width 0 are listed too and skipped when unpacking.
    fields.push_back({code, width, offset});
    offset += width;
  }
  return fields;
}

std::string OrderNameListFormat(int32_t model_code, std::string_view format) {
  if (model_code != kModelK63 && model_code != kModelK92 && model_code != kModelK93 &&
      model_code != kModelK21)
    return std::string(format);
  // Read as unsigned bytes, because codes above 127 would be negative in a signed char and match
  // no range.
  const auto codes = ByteView(reinterpret_cast<const uint8_t*>(format.data()), format.size());
  std::string ordered;
  const auto take_first = [&](auto&& wanted) {
    const auto it = std::find_if(codes.begin(), codes.end(), wanted);
    // A kind that the format lacks adds nothing, so the fields after it move forward.
    if (it != codes.end()) ordered.push_back(static_cast<char>(*it));
  };
  take_first([](uint8_t c) { return c == kType; });
  // Codes 134 and 135 and the hex card codes are not taken here, so they drop out of the reordered
  // format.
  take_first([](uint8_t c) { return InRange(c, kFirstNumberCard, kLastListedNumberCard) || c == kLastNumberCard; });
  for (int kind = 0; kind < kTextKinds; ++kind)
    take_first([kind](uint8_t c) { return IsTextCode(c) && TextKind(c) == kind; });
  take_first([](uint8_t c) { return c == kTime; });
  return ordered;
}

bool HasCardField(std::string_view format) {
  return std::any_of(format.begin(), format.end(),
                     [](char c) { return InRange(static_cast<uint8_t>(c), kFirstHexCard, kLastCardKind); });
}

// Not reversible for every kind: outside K95, kinds 1, 2 and 3 all give 0x0D, which KindOfTypeByte
// reads back as 1.
uint8_t TypeByteOfKind(int32_t kind, int32_t model_code) {
  const bool k95 = model_code == kModelK95;
  switch (kind) {
    case 0:
    case 14: return 0x0E;
    case 1: return k95 ? 0x09 : 0x0D;
    case 2: return k95 ? 0x05 : 0x0D;
    case 3: return 0x0D;
    case 4: return 0x09;
    case 12: return 0x0C;
    default: return 0x00;
  }
}

int32_t KindOfTypeByte(uint8_t byte, int32_t model_code) {
  int32_t kind = 0;
  // The order of these tests matters. 0x0D contains all the bits of 0x05, 0x09 and 0x0C, so
  // testing one of those first would claim its bytes.
  if ((byte & 0x0D) == 0x0D) kind = model_code == kModelK95 ? list_kind::kAllowedK95 : list_kind::kAllowed;
  else if ((byte & 0x0E) == 0x0E) kind = list_kind::kBlack;
  else if ((byte & 0x05) == 0x05) kind = list_kind::kDoorPass;
  else if ((byte & 0x09) == 0x09) kind = list_kind::kAllowed;
  else if ((byte & 0x0C) == 0x0C) kind = list_kind::kAllowCharge;
  // The low bits have set the kind by now: 0x3D gives 1 + 16 = 17, or 3 + 16 = 19 on K95.
  if ((byte >> 4) == 3) kind += list_kind::kSecondKind;
  return kind;
}

bool PeriodTextsToTimeBits(std::string_view start, std::string_view end, TimeBitmap& bits) {
  bits.fill(0);
  std::vector<int32_t> starts, ends;
  if (!PeriodGroups(start, starts) || !PeriodGroups(end, ends) || starts.size() != ends.size()) return false;
  // Built aside and copied at the end, so a bad later period does not leave the earlier ones in
  // `bits`.
  TimeBitmap set{};
  for (size_t i = 0; i < starts.size(); ++i) {
    if (ends[i] < starts[i]) return false;
    // The end is exclusive: 0800 to 0930 sets half hours 16, 17 and 18, which is 0x07 in byte 2.
    // Equal times set nothing, and overlapping periods merge.
    for (int32_t h = HalfHourOf(starts[i]); h < HalfHourOf(ends[i]) && h < kHalfHours; ++h)
      set[static_cast<size_t>(h / 8)] |= static_cast<uint8_t>(1u << (h % 8));
  }
  bits = set;
  return true;
}

void TimeBitsToPeriods(const TimeBitmap& bits, std::string& start, std::string& end) {
  start.clear();
  end.clear();
  const auto is_set = [&](int h) { return (bits[static_cast<size_t>(h / 8)] >> (h % 8)) & 1; };
  char group[12];  // room for any int, so the compiler can see nothing is cut
  // No step in the loop header: a clear half hour advances by one, a set one by its whole run.
  // Periods that touch therefore come back as one.
  for (int h = 0; h < kHalfHours;) {
    if (!is_set(h)) {
      ++h;
      continue;
    }
    std::snprintf(group, sizeof group, "%.4d", TimeOfHalfHour(h));
    start += group;
    while (h < kHalfHours && is_set(h)) ++h;
    // `h` is now the first clear half hour, or 48 after a run to midnight, which prints as "2400".
    std::snprintf(group, sizeof group, "%.4d", TimeOfHalfHour(h));
    end += group;
  }
}

TimeBitmap TimeBitsOf(const TNameListEntry& entry) {
  TimeBitmap bits{};
  for (size_t i = 0; i < kTimeBitmapBytes; ++i) bits[i] = static_cast<uint8_t>(entry.TimeBits[i]);
  return bits;
}

bool FillPassTimeBits(TNameListEntry& entry) {
  const bool all_set = std::all_of(std::begin(entry.TimeBits), std::end(entry.TimeBits), [](int32_t w) { return w != 0; });
  // One zero word is enough for the period texts to replace all six words, provided BeginPass is
  // not empty.
  if (all_set || FieldText(entry.BeginPass).empty()) return true;
  TimeBitmap bits{};
  if (!PeriodTextsToTimeBits(FieldText(entry.BeginPass), FieldText(entry.EndPass), bits)) return false;
  for (size_t i = 0; i < kTimeBitmapBytes; ++i) entry.TimeBits[i] = bits[i];
  return true;
}

int32_t PackNameListEntry(const TNameListEntry& entry, std::string_view format, int32_t model_code,
                          MutableByteView out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  // Works on a copy, because filling the time words would otherwise change the caller's entry.
  TNameListEntry e = entry;
  if (!FillPassTimeBits(e)) return kBadParameter;
  size_t at = 0;
  // Does not stop at a zero code as ParseNameListFormat does, so the format must already end at
  // its NUL, as FormatTextOf returns it.
  for (const char c : format) {
    const auto code = static_cast<uint8_t>(c);
    const auto width = static_cast<size_t>(NameListFieldWidth(code));
    // Checked before PackField, which writes to its field without knowing where the buffer ends.
    if (at + width > out.size()) return kBadParameter;
    if (const int32_t rc = PackField(code, e, model_code, format, out.data() + at, width); rc != kOk) {
      // Clears what the failing field may have half written; the fields before it remain.
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), uint8_t{0});
      return rc;
    }
    at += width;
  }
  return kOk;
}

int32_t PackNameListBlock(const TNameListEntry* entries, int32_t count, std::string_view format,
                          int32_t entry_length, int32_t model_code, MutableByteView block, int32_t& length) {
  length = 0;
  std::fill(block.begin(), block.end(), uint8_t{0xFF});
  // A count of 0 is valid even with null entries and gives length 0.
  if (count < 0 || entry_length < 1 || (count > 0 && entries == nullptr)) return kBadParameter;
  const size_t stride = static_cast<size_t>(entry_length);
  if (static_cast<size_t>(count) * stride > block.size()) return kBadParameter;
  uint8_t packed[kNameListBlockBytes];
  for (int32_t i = 0; i < count; ++i) {
    if (const int32_t rc = PackNameListEntry(entries[i], format, model_code, MutableByteView(packed, sizeof packed));
        rc != kOk)
      return rc;
    // The unused tail of an entry is zero, not 0xFF, because PackNameListEntry clears all of
    // `packed`. An entry wider than the stride is cut to it.
    std::memcpy(block.data() + static_cast<size_t>(i) * stride, packed, std::min(stride, sizeof packed));
  }
  length = count * entry_length;
  return kOk;
}

void UnpackNameListEntry(ByteView bytes, const FmtTypeArray& fields, int32_t model_code, int32_t clock_id,
                         TNameListEntry& out) {
  std::memset(&out, 0, sizeof out);
  out.week = kNoTimeGroup;
  // Without a time field in the format these defaults stay, and the period texts below become
  // "0000" and "2400".
  for (int32_t& w : out.TimeBits) w = 0xFF;
  for (const FmtTypeElement& f : fields) {
    uint8_t field[16] = {};
    const auto width = static_cast<size_t>(std::clamp<int32_t>(f.width, 0, sizeof field));
    if (width == 0) continue;
    const auto offset = static_cast<size_t>(f.offset);
    // The offset test keeps bytes.size() - offset from wrapping. A field cut off by the end of the
    // data keeps zeros in its missing bytes.
    if (offset < bytes.size()) std::memcpy(field, bytes.data() + offset, std::min(width, bytes.size() - offset));
    UnpackField(f.code, field, width, model_code, out);
  }
  std::string start, end;
  // Runs after all fields, so the texts describe the bitmap just read, wherever its code stood in
  // the format.
  TimeBitsToPeriods(TimeBitsOf(out), start, end);
  PutFieldText(out.BeginPass, start);
  PutFieldText(out.EndPass, end);
  out.DevId = clock_id;
}

int32_t UnpackNameListBlock(std::string_view format, int32_t entry_length, int32_t data_length, int32_t count,
                            ByteView reply, int32_t model_code, int32_t clock_id,
                            TNameListEntry (&block)[QV_NAME_LIST_ENTRIES_PER_BLOCK], int32_t& unpacked) {
  std::memset(block, 0, sizeof block);
  unpacked = 0;
  // Comes before the length check, so a reply without entries succeeds even when its entry length
  // is 0.
  if (count < 1) return kOk;
  if (entry_length < 1) return kFunctionFailed;
  const size_t held = std::min(static_cast<size_t>(std::max(data_length, 0)), reply.size());
  const size_t stride = static_cast<size_t>(entry_length);
  // Only whole entries count: 100 bytes held at a stride of 30 give 3. This also keeps each
  // subspan below inside the reply.
  const size_t n = std::min({static_cast<size_t>(count), size_t{QV_NAME_LIST_ENTRIES_PER_BLOCK}, held / stride});
  const std::string_view text = format.substr(0, std::min(format.size(), kNameListFormatMax));
  const bool typed = reply.size() > 2 && reply[1] == kTypeFill && reply[2] == kTypeFill;
  const FmtTypeArray fields = ParseNameListFormat(typed ? OrderNameListFormat(model_code, text) : std::string(text));
  const bool card_field = HasCardField(text);
  for (size_t i = 0; i < n; ++i) {
    TNameListEntry& e = block[i];
    UnpackNameListEntry(reply.subspan(i * stride, stride), fields, model_code, clock_id, e);
    if (!card_field) {
      std::memset(e.cardno, 0, sizeof e.cardno);
      // Copies the full size of emp_no, so cardno must be at least that large; the clearing above
      // zeroes whatever lies beyond.
      std::memcpy(e.cardno, e.emp_no, sizeof e.emp_no);
    }
  }
  unpacked = static_cast<int32_t>(n);
  return kOk;
}

// ---- card lists -------------------------------------------------------------------------------

int32_t CardFormat::EntryWidth() const {
  // time_entry adds no bytes here; it only sets a bit in Options.
  int32_t width = card;
  for (int32_t w : text) width += w;
  return width;
}

uint8_t CardFormat::Options() const {
  uint8_t options = time_entry ? card_option::kTimeEntry : 0;
  for (int kind = 0; kind < kTextKinds; ++kind)
    if (text[kind] > 0) options |= static_cast<uint8_t>(card_option::kEmployeeNumber << kind);
  return options;
}

CardFormat ParseCardFormat(std::string_view text, bool custom) {
  CardFormat f;
  for (const char c : text) {
    const auto code = static_cast<uint8_t>(c);
    if (code == 0) break;
    // Codes 130..133 give widths 2..5. With codes 132 and 149 the card takes 4 bytes and the
    // employee number 6, so an entry has 10.
    if (InRange(code, kFirstNumberCard, kLastListedNumberCard)) f.card = code - 128;
    else if (code == kTime) f.time_entry = true;
    else if (IsTextCode(code) && (custom || TextKind(code) < 2)) f.text[TextKind(code)] = NameListFieldWidth(code);
  }
  return f;
}

int32_t BuildCardEntry(const CardFormat& format, std::string_view card, const std::string_view (&texts)[6],
                       Bytes& entry) {
  entry.assign(static_cast<size_t>(format.EntryWidth()), 0);
  Bytes number;
  // Signs and spaces are refused here, before the conversion sees the text.
  const bool digits = !card.empty() && std::all_of(card.begin(), card.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || !Convert::DecStrToBytes(card, number) || number.size() > static_cast<size_t>(format.card)) {
    entry.clear();
    return kCardNumberError;
  }
  size_t at = static_cast<size_t>(format.card);
  // 70000 is 01 11 70 in hex, so in a card width of 4 it starts at offset 1 and the entry begins
  // 00 01 11 70.
  std::copy(number.begin(), number.end(), entry.begin() + static_cast<std::ptrdiff_t>(at - number.size()));
  for (int kind = 0; kind < kTextKinds; ++kind) {
    const auto width = static_cast<size_t>(format.text[kind]);
    // An absent field is skipped without moving `at`, in step with EntryWidth, which sized the
    // entry.
    if (width == 0) continue;
    const std::string_view t = texts[kind].substr(0, std::min(width, texts[kind].size()));
    std::copy(t.begin(), t.end(), entry.begin() + static_cast<std::ptrdiff_t>(at));
    at += width;
  }
  return kOk;
}

}  // namespace qv::deviceapi
