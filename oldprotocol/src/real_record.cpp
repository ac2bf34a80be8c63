/*
 * Turns the hex text a device returns for a real-time read into a TOldRealRecord, and converts
 * letter-prefixed cards to and from their 16-character field. DecodeRealReply picks the decoder by
 * the reply's length alone. The decoders read fields by position through one shared HexFields
 * reader, whose ok() then gives the result. Some forms also report a model and reader for the
 * caller to keep. Positions in Hex and Chars count characters from 1, both ends included, while
 * Raw counts bytes from 0.
 */
#include "oldprotocol/real_record.h"

#include <algorithm>
#include <cstring>

#include "common/date_time.h"
#include "common/hex.h"
#include "common/public_func.h"
#include "oldprotocol/clock_texts.h"
#include "oldprotocol/old_text_utils.h"
#include "hex_fields.h"

namespace qv::old {
namespace {

using PublicFunc::ReverseHexBytes;

constexpr size_t kRawReplyLimit = 512;


std::string Decimal(uint64_t value) { return std::to_string(value); }

using Fields = HexFields;


void SetTimeNow(TOldRealRecord& r, double now) {
  r.RecordTime = now;
  PutField(r.TimeText, ClockTimeText(now, false).value_or(""));
}

// Record time of a "20" + yymmddhhnnss text; 0 when it is no valid date and time.
void SetTimeText(TOldRealRecord& r, const std::string& text) {
  PutField(r.TimeText, text);
  r.RecordTime = RecordTimeToDateTime(text);
}


// The type in characters 1 and 2 decides where everything after character 10 lies. Type 1 sends
// time, card and number low byte first; the other types send them in reading order and swap the
// places of ValueA and ValueB.
void DecodeForm62(Fields& f, TOldRealRecord& r, RealReplyDecode& out) {
  r.RecordType = AsInt(f.Hex(1, 2));
  r.Word1 = AsInt(f.Hex(3, 6));
  r.Word2 = AsInt(f.Hex(7, 10));
  if (r.RecordType == 1) {
    out.device = RealReplyDevice{kModelK20, 1};
    r.Word3 = AsInt(f.Hex(23, 26));
    r.SubValue = 0;
    SetTimeText(r, "20" + ReverseHexBytes(f.Chars(11, 22)));
    r.ValueA = AsInt(f.Hex(27, 32));
    r.ValueB = AsInt(f.Hex(33, 38));
    // Four bytes, low byte first: "39300000" is reversed to "00003039" and stored as decimal
    // 12345.
    PutField(r.CardNo, Decimal(f.HexOf(ReverseHexBytes(f.Chars(43, 50)))));
    PutField(r.NumberText, Decimal(f.HexOf(ReverseHexBytes(f.Chars(51, 58)))));
    r.StatusCode = AsInt(f.Hex(59, 60));
  } else {
    out.device = RealReplyDevice{kModelK09, 1};
    r.Word3 = AsInt(f.Hex(11, 14));
    r.SubValue = AsInt(f.Hex(15, 18));
    SetTimeText(r, "20" + std::string(f.Chars(19, 30)));
    r.ValueB = AsInt(f.Hex(31, 36));
    r.ValueA = AsInt(f.Hex(37, 42));
    PutField(r.CardNo, Decimal(f.Hex(43, 48)));
    r.StatusCode = AsInt(f.Hex(57, 58));
    // Characters from 49 on go to a different field depending on type and status, so StatusCode
    // has to be read first.
    if (r.RecordType == 2) PutField(r.NumberText, Decimal(f.Hex(49, 54)));
    if (r.RecordType == 3 && r.StatusCode == 16) PutField(r.ExtraText, f.Chars(49, 54));
    if (r.RecordType == 3 && r.StatusCode == 19) PutField(r.DigitsText, f.Chars(49, 56));
  }
  r.ReaderNo = 0;
  r.ZeroValue = 0;
}

void DecodeForm40(Fields& f, TOldRealRecord& r, RealReplyDecode& out) {
  out.device = RealReplyDevice{kModelK09, 1};
  // The card takes the low 20 bits of three bytes, and the sub-value starts in the upper half of
  // the third. Bytes 39 30 20 05 reverse to 203039, masked to 0x03039, card 12345; SubValue is 2 *
  // 256 + 5 = 517.
  PutField(r.CardNo, FormatDecimalPadded(f.HexOf(ReverseHexBytes(f.Chars(1, 6))) & 0xFFFFF, 5));
  r.SubValue = AsInt((f.Raw(2) >> 4) * 256 + f.Raw(3));
  // Each value is split: its low 16 bits come low byte first, its top digits later in the reply.
  // Characters 31-32 "01" with 9-12 "3412" give 0x011234, or 70196.
  r.ValueA = AsInt(f.HexOf(std::string(f.Chars(31, 32)) + ReverseHexBytes(f.Chars(9, 12))));
  r.ValueB = AsInt(f.HexOf(std::string(f.Chars(34, 34)) + ReverseHexBytes(f.Chars(13, 16))));
  r.StatusCode = AsInt(f.Hex(29, 30));
  r.Word4 = AsInt(f.Hex(35, 36));
  r.Word2 = AsInt(f.HexOf(ReverseHexBytes(f.Chars(37, 40))));
  SetTimeText(r, "20" + ReverseHexBytes(f.Chars(17, 28)));
}

void DecodeForm30(Fields& f, TOldRealRecord& r, RealReplyDecode& out) {
  // The mark "EF" means a plain five-byte number; any other mark goes to DecodeLetterCardField.
  // The reader reported here later steers how ReadLastCard decodes its reply.
  if (f.Chars(15, 16) != "EF") {
    out.device = RealReplyDevice{kModelK20, 1};
    r.CardRaw = 0;
    PutField(r.CardNo, DecodeLetterCardField(f.Chars(1, 16)));
  } else {
    out.device = RealReplyDevice{kModelK20, 0};
    r.CardRaw = 1;
    PutField(r.CardNo, ReverseHexBytes(f.Chars(1, 10)));
  }
  const uint8_t status = f.Raw(14);
  r.StatusCode = status;
  r.ResultByte = f.Raw(7);
  // Bits 4 and 5 of the status give a reader from 1 to 4: 0x25 gives 2 + 1 = 3.
  r.ReaderNo = (status >> 4 & 3) + 1;
  r.RecordTime = RecordTimeToDateTime("20" + ReverseHexBytes(f.Chars(17, 28)));
  PutField(r.TimeText, ClockTimeText(r.RecordTime, false).value_or(""));
}

void DecodeForm18(Fields& f, const CardSlotIdentity& slot, double now, TOldRealRecord& r, RealReplyDecode& out) {
  out.device = RealReplyDevice{58, 2};
  CardField field{};
  for (size_t i = 0; i < field.size(); ++i) field[i] = f.Raw(i);
  const uint8_t status = f.Raw(8);
  r.StatusCode = status;
  r.ReaderNo = (status >> 4 & 3) + 1;
  SetTimeNow(r, now);
  // The card must be decoded under the model and reader of this form, whatever the slot held
  // before, so a copy of the identity is changed.
  CardSlotIdentity named = slot;
  named.model = out.device->model;
  named.reader = out.device->reader;
  const DecodedCard card = DecodeCardNo(field, named);
  PutField(r.CardNo, card.card);
  r.CardRaw = card.format == kCardPrefixed ? 1 : 0;
}

// The 8-byte consumption forms (17 and 29 characters): card, sub-value and the two values.
void DecodeShortCard(Fields& f, TOldRealRecord& r, RealReplyDecode& out) {
  out.device = RealReplyDevice{kModelK09, 1};
  const uint32_t card = f.Raw(0) | f.Raw(1) << 8 | (f.Raw(2) & 0x0Fu) << 16;
  PutField(r.CardNo, FormatDecimalPadded(card, 5));
  r.SubValue = AsInt((f.Raw(2) >> 4) * 256u + f.Raw(3));
  r.ValueA = AsInt(f.Raw(4) | f.Raw(5) << 8);
  r.ValueB = AsInt(f.Raw(6) | f.Raw(7) << 8);
}

void DecodeForm29(Fields& f, double now, TOldRealRecord& r, RealReplyDecode& out) {
  r.Size = 15;
  DecodeShortCard(f, r, out);
  const CalendarTime t{2000 + BcdToInt(f.Raw(13)), BcdToInt(f.Raw(12)), BcdToInt(f.Raw(11)),
                       BcdToInt(f.Raw(10)),        BcdToInt(f.Raw(9)),  BcdToInt(f.Raw(8))};
  double value = 0;
  // An impossible date falls back to the host's time, while TimeText keeps the digits the device
  // sent, so the two can differ.
  r.RecordTime = CalendarToDateTime(t, value) ? value : now;
  PutField(r.TimeText, "20" + ReverseHexBytes(f.Chars(17, 28)));
  r.StatusCode = f.HexDigit(29);
}

// The card-only forms (10, 15 and 22 characters): the device's own card text.
void DecodeCardText(Fields& f, size_t length, double now, TOldRealRecord& r) {
  // Clears the members laid out from NoRecord up to, but not including, RecordTime. It relies on
  // that order in the struct and has to run before the fields below are filled.
  std::memset(&r.NoRecord, 0, offsetof(TOldRealRecord, RecordTime) - offsetof(TOldRealRecord, NoRecord));
  PutField(r.CardNo, f.Chars(1, 10));
  SetTimeNow(r, now);
  r.CardRaw = 1;
  if (length == 10) return;
  // A 16-bit value, low byte first: "2C01" gives 0x012C, or 300. It replaces only the lower half
  // of ValueB.
  const uint32_t low = f.HexOf(f.Chars(12, 13)) | f.HexOf(f.Chars(14, 15)) << 8;
  r.ValueB = AsInt((static_cast<uint32_t>(r.ValueB) & 0xFFFF0000u) | low);
  if (length == 22) PutField(r.ExtraText, TrimText(f.Chars(17, 22)));
}

void DecodeForm128(Fields& f, double now, TOldRealRecord& r) {
  const ConsumptionPage64 page = ReadConsumptionPage64(f, true);
  r.RecordTime = now;
  r.Consume1 = page.byte17;
  r.Consume9 = page.byte18;
  PutField(r.ConsumeText7, page.text19_24);
  r.Word2 = page.count25_28;
  r.Consume10 = page.bcd29_30;
  PutField(r.ConsumeText8, page.text31_32);
  PutField(r.ConsumeText5, page.text33_36);
  r.ValueB = AsInt(page.amount41_44);
  // ValueA is the first amount less the second: 5000 and 1200 give ValueA 3800 and ValueB 1200.
  r.ValueA = AsInt(page.amount37_40 - page.amount41_44);
  PutField(r.TimeText, page.time_hex);
  r.Word3 = page.count52_55;
  PutField(r.ConsumeText6, page.operator_hex);
  r.StatusCode = page.text60 == "13" ? 13 : 0;
  r.Consume7 = page.byte61;
  r.Consume8 = page.word62_63;
  r.Consume6 = 3;
}

void DecodeForm256(Fields& f, double now, TOldRealRecord& r) {
  const ConsumptionPage128 page = ReadConsumptionPage128(f);
  r.RecordTime = now;
  r.StatusCode = page.kind;
  PutField(r.ConsumeText1, page.card);
  r.Word2 = page.card_value;
  PutField(r.ConsumeText2, page.number);
  PutField(r.ConsumeText3, page.name_hex);
  PutField(r.ConsumeText4, page.short_text);
  PutField(r.ConsumeText5, page.long_text);
  r.Word3 = page.counter;
  r.Consume1 = page.mode;
  r.Consume2 = page.amount_kind;
  r.ValueB = AsInt(page.amount2);
  r.ValueA = AsInt(page.amount1 - page.amount2);
  PutField(r.TimeText, page.time_hex);
  PutField(r.ConsumeText6, page.operator_hex);
  r.Consume3 = page.byte75;
  r.Consume10 = page.byte76;
  r.Consume4 = page.byte77;
  r.Consume5 = page.bcd78_79;
  r.Consume7 = page.byte80;
  r.Consume8 = page.counter81_82;
  r.Consume9 = page.byte83;
  r.Consume6 = page.byte91;
}

}  // namespace

// A form writes only the fields it carries, and the rest keep the caller's values. RealReadRecord
// clears them first when Size is not 0.
RealReplyDecode DecodeRealReply(std::string_view reply, const CardSlotIdentity& slot, double now,
                                TOldRealRecord& record) {
  PutField(record.RawReply, reply.substr(0, kRawReplyLimit));
  RealReplyDecode out;
  Fields f(reply);
  switch (reply.size()) {
    case 62: DecodeForm62(f, record, out); break;
    case 40: DecodeForm40(f, record, out); break;
    case 30: DecodeForm30(f, record, out); break;
    case 18: DecodeForm18(f, slot, now, record, out); break;
    case 17:
      record.Size = 9;
      DecodeShortCard(f, record, out);
      record.StatusCode = f.HexDigit(17);
      SetTimeNow(record, now);
      break;
    case 29: DecodeForm29(f, now, record, out); break;
    case 10:
    case 15:
    case 22: DecodeCardText(f, reply.size(), now, record); break;
    case 128: DecodeForm128(f, now, record); break;
    case 256: DecodeForm256(f, now, record); break;
    default: return out;  // not a form of the real-time read
  }
  // A record was read (the device had one).
  record.NoRecord = 0;
  // Asked only after the fields were read, so a failed result can still come with a partly filled
  // record and NoRecord 0.
  out.ok = f.ok();
  return out;
}

// --- Letter-prefixed cards ---

namespace {

// The card field stores its letters backward and the last-card reply stores them forward, hence
// the flag. Pairs with a value of 0 or less are skipped.
std::string LettersOf(std::string_view hex, bool last_pair_first) {
  std::string letters;
  const size_t pairs = hex.size() / 2;
  for (size_t i = 0; i < pairs; ++i) {
    const size_t at = last_pair_first ? pairs - 1 - i : i;
    const int v = HexPairValue(hex[2 * at], hex[2 * at + 1]);
    if (v > 0) letters.push_back(static_cast<char>(v));
  }
  return letters;
}

}  // namespace

std::string DecodeLetterCardField(std::string_view field) {
  if (field.size() < 16) return {};
  const std::string_view mark = field.substr(14, 2);
  // With these marks there are no counts to read: the first five bytes are a plain number, low
  // byte first.
  if (mark == "EF" || mark == "00" || mark == "FF" || mark[0] == 'F') return ReverseHexBytes(field.substr(0, 10));
  const size_t letters = static_cast<size_t>(std::max(HexDigitValue(mark[0]), 0));
  const size_t digits = static_cast<size_t>(std::max(HexDigitValue(mark[1]), 0));
  const std::string_view body = field.substr(0, 14);
  std::string number;
  size_t start = 0;
  if (digits % 2 != 0) {
    // An odd count carries one filler digit in front, dropped after the reversal. In
    // "2381424100000023" the mark is 23: "2381" becomes "8123", then "123", and "4241" read
    // backward gives AB, so the card is AB123.
    number = ReverseHexBytes(body.substr(0, digits + 1));
    if (!number.empty()) number.erase(0, 1);
    start = digits + 1;
  } else {
    number = ReverseHexBytes(body.substr(0, digits));
    start = digits;
  }
  // A digit count of 15 would start past the 14-character body, where substr throws, so the start
  // is limited.
  const std::string_view letter_hex = body.substr(std::min(start, body.size()), 2 * letters);
  return LettersOf(letter_hex, true) + number;
}

// Builds the field DecodeLetterCardField reads back. Everything before the first digit counts as
// letters, and only digits may follow, so 12A gives nullopt.
std::optional<std::string> EncodeLetterCardField(std::string_view card) {
  size_t letters = 0;
  while (letters < card.size() && !IsDecimalDigit(card[letters])) ++letters;
  const std::string_view digits = card.substr(letters);
  if (!std::all_of(digits.begin(), digits.end(), IsDecimalDigit)) return std::nullopt;
  // Letters and digits share 14 characters; an odd digit count takes one more for its '8'.
  if (2 * letters + digits.size() + digits.size() % 2 > 14) return std::nullopt;
  std::string letter_hex;
  for (size_t i = 0; i < letters; ++i) AppendHex2(letter_hex, static_cast<uint8_t>(card[i]));
  std::string field;
  if (digits.size() % 2 != 0) {
    std::string odd(1, '8');
    odd.append(digits);
    // The zeros exceed the space left, so the resize below only ever cuts and never has to extend
    // the field.
    field = ReverseHexBytes(odd) + ReverseHexBytes(letter_hex) + "00000000000000000";
  } else {
    field = ReverseHexBytes(digits) + ReverseHexBytes(letter_hex) + "0800000000000000000";
  }
  field.resize(14);
  field.push_back("0123456789ABCDEF"[letters]);
  field.push_back("0123456789ABCDEF"[digits.size()]);
  return field;
}

// The counts come first and the card sits at the end, in reading order. "2300000041420123" means 2
// letters and 3 digits: of the last 8 characters, "4142" gives AB and the final three give 123.
std::string DecodeLastCardLetters(std::string_view reply) {
  if (reply.size() < 2) return {};
  const size_t letters = static_cast<size_t>(std::max(HexDigitValue(reply[0]), 0));
  const size_t digits = static_cast<size_t>(std::max(HexDigitValue(reply[1]), 0));
  const size_t even = digits + digits % 2;
  const std::string_view body = reply.substr(2);
  const size_t tail_size = std::min(2 * letters + even, body.size());
  const std::string_view tail = body.substr(body.size() - tail_size);
  const std::string_view letter_hex = tail.substr(0, std::min(2 * letters, tail.size()));
  const std::string_view number = tail.substr(tail.size() - std::min(digits, tail.size()));
  return LettersOf(letter_hex, false) + std::string(number);
}

}  // namespace qv::old
