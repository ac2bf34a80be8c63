// Consumption records kept in pages: the page decoders of sub-kinds 2, 3 and 4, and the
// one-line text forms of raw records by kind.
#include <charconv>
#include <cstring>

#include "common/digits.h"
#include "common/public_func.h"
#include "hex_fields.h"
#include "oldprotocol/real_record.h"
#include "oldprotocol/sd_page_codec.h"

namespace qv::old {
namespace {

using PublicFunc::ReverseHexBytes;

double Cents(uint32_t v) { return static_cast<double>(v) / 100.0; }

// The record's check: the XOR of all bytes but the last equals the last. Format 0 passes.
// nullopt when the text is too short or not hex where the check reads.
std::optional<bool> PageCheck(std::string_view hex, int32_t record_format) {
  // record_format counts hex digits: 64 means 32 bytes, with the XOR of the first 31 compared with
  // the last. The result has three outcomes so that callers can tell unreadable text from a failed
  // check.
  if (record_format <= 0) return true;
  const size_t bytes = static_cast<size_t>(record_format) / 2;
  if (bytes < 1 || hex.size() < 2 * bytes) return std::nullopt;
  const auto x = PublicFunc::HexXor(hex, bytes - 1);
  const int last = HexPairValue(hex[2 * bytes - 2], hex[2 * bytes - 1]);
  if (!x || last < 0) return std::nullopt;
  return *x == last;
}

// The decoders read all their fields first and ask ok() once here. A failed read clears the whole
// record, including the total and index already stored, so no half-filled record reaches the
// caller.
template <class Record>
int32_t Finish(HexFields& f, Record& out) {
  if (f.ok()) return kPageDecoded;
  std::memset(&out, 0, sizeof out);
  return kPageUnreadable;
}

// to_chars ignores the locale, so the decimal separator is always a point and cannot clash with
// the commas of the line: 1234.5 gives "1234.50".
std::string Money(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

std::string Dec(int64_t v) { return std::to_string(v); }

std::string Join(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& f : fields) {
    if (!line.empty()) line.push_back(',');
    line += f;
  }
  return line;
}

// A fixed text field as a text (up to its first zero, at most its size).
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The six time bytes are stored in reverse order, seconds first, so they are turned round before
// the century is put in front.
std::string TimeOf(HexFields& f) { return "20" + ReverseHexBytes(f.Chars(17, 28)); }

// Kind 8 goes through DecodeSDPage4, kind 6 through DecodeSDPage with sub-kind 2 and kind 7 with
// sub-kind 3. All pass record format 0, so no check byte is tested here. The first nine columns of
// both lines correspond; kind 8 writes a constant 0 in the sixth, where the others put TailWord.
std::optional<std::string> PageLine(int32_t kind, std::string_view hex) {
  if (kind == 8) {
    TOldSDRecord4 r{};
    if (DecodeSDPage4(hex, 0, 0, 0, r) != kPageDecoded) return std::nullopt;
    // These modes add the second amount and all others subtract it: 100.00 and 25.00 give 125.00
    // for mode 2 and 75.00 for mode 1.
    const bool adds = r.Mode == 2 || r.Mode == 0x22 || r.Mode == 0x23;
    const double a = adds ? r.Amount1 + r.Amount2 : r.Amount1 - r.Amount2;
    const int m = r.RecordKind != 0 ? 7 : 0;
    return Join({FieldText(r.DateHex) + FieldText(r.ClockHex), Money(r.Amount2), Money(a), Dec(r.Counter1), Dec(m),
                 "0", Dec(r.CardValue), Dec(r.Counter1), "000000", FieldText(r.LongText),
                 FormatDecimalPadded(static_cast<uint32_t>(r.ExtraByte2), 4), "0", "0", FieldText(r.OperatorHex),
                 Dec(r.ExtraByte1), Dec(r.Mode), "0", Money(r.Amount1), FieldText(r.NumberText),
                 FieldText(r.NameHex), FieldText(r.ShortText), Dec(r.AmountKind), Dec(r.ExtraByte3)});
  }
  TOldSDRecord r{};
  if (DecodeSDPage(hex, 0, kind == 6 ? 2 : 3, 0, 0, r) != kPageDecoded) return std::nullopt;
  double a = r.Amount2 - r.Amount3;
  int m = r.Flag1 == 2 ? 1 : 0;
  // PayKind 1 to 3 replaces both the default difference and the code taken from Flag1. With Flag1
  // 2 and PayKind 3, m ends as 2 and the amounts are added.
  switch (r.PayKind) {
    case 1: m = 6, a = r.Amount2 + r.Amount3; break;
    case 2: m = 8, a = r.Amount3; break;
    case 3: m = 2, a = r.Amount2 + r.Amount3; break;
    default: break;
  }
  // This must stay behind the switch, because a nonzero Mode overrides the code from Flag1 or
  // PayKind while leaving the amount as computed.
  if (r.Mode != 0) m = 7;
  return Join({FieldText(r.DateHex) + FieldText(r.ClockHex), Money(r.Amount3), Money(a), Dec(r.Count2), Dec(m),
               Dec(r.TailWord), Dec(r.Count1), Dec(r.Count2), "000000",
               FormatDecimalPadded(static_cast<uint32_t>(r.SerialNo), 8),
               FormatDecimalPadded(static_cast<uint32_t>(r.TermNo), 4), FieldText(r.TermCode), FieldText(r.TimeHex),
               FieldText(r.OperatorHex), Dec(r.Flag2), Dec(r.Flag1), Dec(r.PayKind), Money(r.Amount2)});
}

}  // namespace

int32_t DecodeSDPage(std::string_view hex, int32_t record_format, int32_t sub_kind, int32_t total, int32_t index,
                     TOldSDRecord& out) {
  // Clearing first means that the early returns below also leave a zeroed record.
  std::memset(&out, 0, sizeof out);
  const auto check = PageCheck(hex, record_format);
  if (!check) return kPageUnreadable;
  if (!*check) return kPageCheckFailed;
  HexFields f(hex);
  out.RecordKind = AsInt(f.Byte(1));
  out.Amount1 = Cents(f.LittleEndian(2, 5));
  // The width depends on RecordKind, so that field has to be read before this one: kind 1 uses
  // byte 6 alone, other kinds bytes 6 and 7 with the high byte first.
  out.DeviceWord = AsInt(out.RecordKind == 1 ? f.Byte(6) : f.BigEndian(6, 7));
  PutField(out.CardText, FormatDecimalPadded(f.BigEndian(8, 11), 10));
  PutField(out.CardSuffix, f.Text(12, 13));
  const ConsumptionPage64 page = ReadConsumptionPage64(f, sub_kind == 2);
  out.Flag1 = page.byte17;
  out.Flag2 = page.byte18;
  PutField(out.TimeHex, page.text19_24);
  out.Count1 = page.count25_28;
  out.TermNo = page.bcd29_30;
  PutField(out.TermCode, page.text31_32);
  out.SerialNo = AsInt(f.DecimalOf(page.text33_36));
  out.Amount2 = Cents(page.amount37_40);
  out.Amount3 = Cents(page.amount41_44);
  PutField(out.DateHex, page.time_hex.substr(0, 8));
  // The first eight characters are the date and the rest the clock. The min keeps substr from
  // throwing when time_hex is shorter than eight.
  PutField(out.ClockHex, page.time_hex.substr(std::min<size_t>(8, page.time_hex.size())));
  out.Count2 = page.count52_55;
  PutField(out.OperatorHex, page.operator_hex);
  out.Mode = AsInt(f.DecimalOf(page.text60));
  out.PayKind = page.byte61;
  out.TailWord = page.word62_63;
  out.TotalCount = total;
  out.BlockIndex = index;
  // One byte less than the field is copied, which leaves room for a terminator.
  PutField(out.RawHex, hex.substr(0, sizeof out.RawHex - 1));
  // Terminal number, code and serial number fill the 16 characters exactly; the field gets no
  // terminator, so Flag1 behind it keeps its value.
  PutField(out.TerminalText, FormatDecimalPadded(static_cast<uint32_t>(out.TermNo), 4) + std::string(page.text31_32) +
                                 FormatDecimalPadded(static_cast<uint32_t>(out.SerialNo), 8));
  return Finish(f, out);
}

int32_t DecodeSDPage4(std::string_view hex, int32_t record_format, int32_t total, int32_t index, TOldSDRecord4& out) {
  std::memset(&out, 0, sizeof out);
  const auto check = PageCheck(hex, record_format);
  if (!check) return kPageUnreadable;
  if (!*check) return kPageCheckFailed;
  HexFields f(hex);
  const ConsumptionPage128 page = ReadConsumptionPage128(f);
  PutField(out.CardText, page.card);
  out.CardValue = page.card_value;
  PutField(out.NumberText, page.number);
  PutField(out.NameHex, page.name_hex);
  PutField(out.ShortText, page.short_text);
  PutField(out.LongText, page.long_text);
  out.Counter1 = page.counter;
  out.Mode = page.mode;
  out.AmountKind = page.amount_kind;
  // AmountKind decides the unit: a raw 1250 becomes 12.50 for kinds up to 2 and stays 1250 above
  // that. It must therefore be set before the amounts.
  const double scale = out.AmountKind <= 2 ? 100.0 : 1.0;
  out.Amount1 = page.amount1 / scale;
  out.Amount2 = page.amount2 / scale;
  PutField(out.DateHex, page.time_hex.substr(0, 8));
  PutField(out.ClockHex, page.time_hex.substr(std::min<size_t>(8, page.time_hex.size())));
  PutField(out.OperatorHex, page.operator_hex);
  out.RecordKind = page.kind;
  out.ExtraByte1 = page.byte75;
  out.ExtraByte2 = page.byte76;
  out.ExtraByte3 = page.byte77;
  out.Counter2 = page.bcd78_79;
  out.ExtraByte4 = page.byte80;
  out.Counter3 = page.counter81_82;
  out.ExtraByte5 = page.byte83;
  out.ExtraByte6 = page.byte91;
  out.TotalCount = total;
  out.BlockIndex = index;
  // The cut is at the full size of the field, not one less as in DecodeSDPage.
  PutField(out.RawHex, hex.substr(0, sizeof out.RawHex));
  return Finish(f, out);
}

// Kinds 6 to 8 are pages and go to PageLine; kinds 1 to 5 are read straight from the hex digits.
// The result is nullopt for any other kind or when a field cannot be read.
std::optional<std::string> FormatRecordLine(int32_t kind, std::string_view hex) {
  if (kind >= 6 && kind <= 8) return PageLine(kind, hex);
  HexFields f(hex);
  std::string line;
  switch (kind) {
    case 1: {
      const std::string card = DecodeLetterCardField(f.Chars(1, 16));
      const uint32_t status = f.Hex(29, 30);
      const uint32_t n = status >> 4;
      // The column holds the character code of the digit as a number: status 0x35 gives n 3 and
      // prints 51. An n of 4 prints 0 instead.
      const uint32_t flag = n == 4 ? 0 : '0' + n;
      line = Join({card, Dec(status), Dec(flag), TimeOf(f)});
      break;
    }
    case 2: {
      // The card number has 20 bits: character 5 is the top digit, followed by the first two bytes
      // in reverse order. "34120" becomes 0x01234, printed as 04660. The other half of the third
      // byte belongs to the field at characters 6 to 8.
      const uint32_t card = f.HexOf(std::string(f.Chars(5, 5)) + ReverseHexBytes(f.Chars(1, 4))) & 0xFFFFF;
      line = Join({FormatDecimalPadded(card, 5), Dec(f.HexOf(ReverseHexBytes(f.Chars(9, 12)))),
                   Dec(f.HexOf(ReverseHexBytes(f.Chars(13, 16)))), Dec(f.Hex(6, 8) & 0xFFF), Dec(f.Hex(29, 30)),
                   TimeOf(f)});
      break;
    }
    case 3:
      line = Join({ReverseHexBytes(f.Chars(1, 10)), Dec(f.HexOf(ReverseHexBytes(f.Chars(13, 16)))), TimeOf(f)});
      break;
    case 4:
      // This kind stores its numbers and time high byte first, so nothing is reversed, and the
      // time lies at characters 25 to 36 instead of where TimeOf looks.
      line = Join({std::string(f.Chars(1, 10)), Dec(f.Hex(15, 22)), Dec(f.Hex(11, 14)), Dec(f.Hex(23, 24)),
                   std::string(f.Chars(37, 38)), Dec(f.Hex(39, 40)), "20" + std::string(f.Chars(25, 36))});
      break;
    case 5: {
      // The last byte of the 16-character card field doubles as a marker. The listed values mean a
      // card of ten digits, taken as it stands or byte-reversed.
      uint32_t c = f.Hex(15, 16);
      std::string card;
      if (c == 236 || c == 237 || c == 238 || c == 250 || c == 251 || c == 253) {
        card = f.Chars(1, 10);
      } else if (c == 239 || c == 252) {
        card = ReverseHexBytes(f.Chars(1, 10));
      } else {
        card = DecodeLetterCardField(f.Chars(1, 16));
        // Without a known marker the byte is part of the card itself, so the marker column is set
        // to zero.
        c = 0;
      }
      const uint32_t s = f.Hex(29, 30);
      // The top two bits of the status are printed as a character code, from 48 to 51: status 133
      // gives 2 and prints 50.
      line = Join({card, Dec(s), Dec('0' + s / 64), Hex2(static_cast<uint8_t>(c)), TimeOf(f)});
      break;
    }
    default: return std::nullopt;
  }
  // The line may already be built from unreadable fields at this point, so it is returned only if
  // every read succeeded.
  if (!f.ok()) return std::nullopt;
  return line;
}

}  // namespace qv::old
