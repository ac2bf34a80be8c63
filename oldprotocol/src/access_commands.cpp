// The access-control commands of the old protocol: registered-card lists, time-and-right
// tables, the real-time record and state of a clock point, the clock configuration items, card
// checks, the card parse style, the OEM model text and the IC-card sector settings.
//
// Code-style operations answer 0 (done), 1 (refused or no answer) or 2 (bad input, nothing sent).
#include <array>
#include <cstring>

#include "common/digits.h"
#include "common/hex.h"
#include "common/public_func.h"
#include "old_command_ops.h"
#include "oldprotocol/access_texts.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/old_timing.h"
#include "oldprotocol/real_record.h"
#include "oldprotocol/terminal_texts.h"

namespace qv {
namespace old {

// Reads the list two characters at a time and sets one bit for each number, so "0103" gives 0x5. A
// repeated number changes nothing, and an empty list is a valid mask of 0, not nullopt. Callers
// that need a list must check for one themselves.
std::optional<uint32_t> NumberListToMask(std::string_view list) {
  if (list.size() % 2 != 0) return std::nullopt;
  uint32_t mask = 0;
  for (size_t i = 0; i < list.size(); i += 2) {
    const auto n = ParseWholeNumber<uint32_t>(list.substr(i, 2), 10);
    if (!n) return std::nullopt;
    // The modulo keeps the shift below 32, as a shift by the full width would be undefined.
    // Numbers above 32 fold back: 33 gives (33 + 31) % 32 = 0, the bit of number 1.
    mask |= 1u << ((*n + 31) % 32);  // number n is bit n - 1, 0 wraps to bit 31
  }
  return mask;
}

// Spells the index high byte first, each byte followed by its complement: 0x0102 becomes 01 FE 02
// FD.
std::string FormatCheckedIndex(uint16_t index) {
  const uint8_t high = static_cast<uint8_t>(index >> 8);
  const uint8_t low = static_cast<uint8_t>(index);
  return OldCommandText()
      .Hex(high, 2)
      .Hex(static_cast<uint8_t>(high ^ 0xFF), 2)
      .Hex(low, 2)
      .Hex(static_cast<uint8_t>(low ^ 0xFF), 2)
      .str();
}

// Turns a point's reply into "1,card,rest,first pair,kind", or "0" when the reply says "OVER". The
// hex pair at offset 14 tells how the card is written; what follows offset 16 is reversed byte by
// byte before it is split.
std::string DecodePointRecord(std::string_view reply) {
  if (reply.starts_with("OVER")) return "0";
  // Clamps the start to the reply's length, because substr throws when the start lies past the
  // end. A short reply thus gives short or empty parts.
  auto chars = [&](size_t from, size_t count) { return reply.substr(std::min(reply.size(), from), count); };
  // A missing or non-hex pair counts as 239, so such a reply takes the "EF" branch and not the
  // letter-card default.
  const int c = ParseWholeNumber<int>(chars(14, 2), 16).value_or(239);
  std::string card;
  std::string kind;
  switch (c) {
    case 236: case 237: case 238: case 250: case 251:
      card = chars(0, 10);
      kind = OldCommandText().Hex(static_cast<uint32_t>(c), 2).str();
      break;
    case 239: card = PublicFunc::ReverseHexBytes(chars(0, 10)); kind = "EF"; break;
    case 252: card = PublicFunc::ReverseHexBytes(chars(0, 10)); kind = "FC"; break;
    case 253: card = chars(0, 2); kind = "FD"; break;
    // The letter form takes all 16 characters, including the pair just used as selector, since
    // characters 15 and 16 hold its count of letters and digits.
    default: card = DecodeLetterCardField(chars(0, 16)); kind = "00"; break;
  }
  // After the reversal the last byte of the reply stands first: "11223344" becomes "44332211", so
  // x is "44" and t is "332211". Both are views into `rest`, which must outlive them.
  const std::string rest = PublicFunc::ReverseHexBytes(chars(16, std::string_view::npos));
  const std::string_view r(rest);
  const std::string_view x = r.substr(0, 2);
  const std::string_view t = r.substr(std::min<size_t>(2, r.size()));
  return "1," + card + "," + std::string(t) + "," + std::string(x) + "," + kind;
}

namespace {

// Binary digits of a hex field, at least two and an even count.
std::string EvenBinary(std::string_view field) {
  // A field that is not hex counts as 0 and gives "00". The even length lets DecodeClockState take
  // the bits in pairs without running past the end; "5" gives "0101".
  std::string bits = IntToBinText(ParseWholeNumber<uint32_t>(field, 16).value_or(0), 0);
  while (bits.size() < 2 || bits.size() % 2 != 0) bits.insert(bits.begin(), '0');
  return bits;
}

}  // namespace

// Splits the reply into at most five comma-separated fields and rewrites each by its position.
// Empty or missing fields are left out of the result altogether, so a later field moves forward
// when an earlier one is empty.
std::string DecodeClockState(std::string_view reply) {
  std::array<std::string_view, 5> fields{};
  for (size_t i = 0; i < fields.size(); ++i) {
    const size_t comma = reply.find(',');
    fields[i] = reply.substr(0, comma);
    // The last field has no comma behind it. Stopping here leaves the remaining entries as empty
    // views, which the second loop skips.
    if (comma == std::string_view::npos) {
      reply = {};
      break;
    }
    reply.remove_prefix(comma + 1);
  }
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string_view f = fields[i];
    if (f.empty()) continue;
    std::string field;
    if (i == 0) {
      // Two bits per point, the last pair first.
      const std::string bits = EvenBinary(f);
      // Inserting at the front puts the lowest pair first. "1B" is 011011, its pairs are 1, 2 and
      // 3, and the field becomes "321".
      for (size_t p = 0; p < bits.size(); p += 2)
        field.insert(field.begin(), static_cast<char>('0' + (bits[p] - '0') * 2 + (bits[p + 1] - '0')));
    } else if (i < 4) {
      // Reversed so that the lowest bit comes first: "5" is 0101 and is written "1010".
      field = ReverseText(EvenBinary(f));
    } else {
      // The fifth field is read digit by digit, not as one number. Its first digit gives four
      // flags, lowest bit first, and a character that is no hex digit counts as 0.
      const int first = std::max(HexDigitValue(f[0]), 0);
      for (int b = 0; b < 4; ++b) field += static_cast<char>('0' + ((first >> b) & 1));
      field += ',';
      if (f.size() > 1) {
        const int second = std::max(HexDigitValue(f[1]), 0);
        // Splits the second digit into its low and its high two bits, written side by side: 'D' is
        // 13, so 13 & 3 = 1 and 13 >> 2 = 3 give "13,".
        field += std::to_string(second & 3) + std::to_string(second >> 2) + ",";
      }
      // The third and fourth digits become decimal numbers, 'C' giving "12,". Characters behind
      // the fourth are ignored.
      for (size_t k = 2; k < 4 && k < f.size(); ++k) field += std::to_string(std::max(HexDigitValue(f[k]), 0)) + ",";
    }
    // The pieces of the fifth field already end in a comma and get another here, while the
    // pop_back below removes one. A result with a fifth field therefore ends in a comma: a fifth
    // field "5D" ends it with "1010,13,".
    out += field + ",";
  }
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace old

namespace {

using oldops::kCommandTimeoutMs;

// Unscoped and based on int32_t, so the operations can return these values directly as their
// result code.
enum CodeResult : int32_t { kDone = 0, kRefused = 1, kBadInput = 2 };

constexpr size_t kMinRightsInput = 25;
// Counted in characters: 64 are 32 two-digit numbers.
constexpr size_t kMaxStateList = 64;
// Numbers 0 to 33 are taken, and the ends share bits in NumberListToMask: 0 with 32 (bit 31), 33
// with 1 (bit 0).
constexpr uint32_t kMaxStateNumber = 33;
// Counted in bytes of the model text; on the wire each takes two hex digits, 32 in all.
constexpr size_t kOemModelChars = 16;
constexpr size_t kCardKeyDigits = 12;
// The number has 15 bits because bit 15 of the same four hex digits carries the leading flag.
constexpr uint32_t kMaxConfigNumber = 0x7FFF;
constexpr uint16_t kConfigDigitBit = 0x8000;

// Null becomes an empty view, so callers cover null with their length checks. The view borrows the
// caller's text.
std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// Returns at least one part: an empty text gives one empty part, and "a,,b" gives three. This is
// why callers may use part 0 unchecked. The parts are views into `text`.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

int32_t CodeOf(bool ok) { return ok ? kDone : kRefused; }

// The card as the device keeps it (format digit 0, no prefix); nullopt for none or one that
// does not fit.
std::optional<std::string> AccessCard(OldQVProtocol& d, OldHandle handle, std::string_view card) {
  if (card.empty()) return std::nullopt;
  // EncodeCardNo gets no handle, so the slot has to be selected before the call.
  d.UseSlot(handle);
  auto field = d.EncodeCardNo(card, {}, 0, 0);
  if (!field || field->empty()) return std::nullopt;
  return field;
}

// "0103" gives "0005". An empty list gives a zero mask and not nullopt, so a missing list is not
// caught here.
std::optional<std::string> MaskText(std::string_view list) {
  const auto mask = old::NumberListToMask(list);
  if (!mask) return std::nullopt;
  return OldCommandText().Hex(*mask, 4).str();
}

// A text read: the valid reply copied out as 0, else 1.
int32_t ReadCode(OldQVProtocol& d, OldHandle handle, const std::string& command, char* out, int32_t timeout_ms) {
  // Without a valid reply `out` stays untouched. A reply too long for the buffer also counts as
  // refused, and PutText then leaves the empty text in `out`. The caller's buffer must hold
  // kOldReadTextSize bytes.
  const auto reply = oldops::Read(d, handle, command, timeout_ms);
  if (!reply) return kRefused;
  return old::PutText(out, kOldReadTextSize, *reply) ? kDone : kRefused;
}

// The letter of a time-and-right group digit 0..7 (C..J).
std::optional<char> GroupLetter(char digit) {
  if (digit < '0' || digit > '7') return std::nullopt;
  return static_cast<char>('C' + (digit - '0'));
}

// Time-and-right items: item 0 as it stands, every later item its head and its number list as
// a mask; nullopt for too many items or an item that does not read.
std::optional<std::string> RightsItems(std::string_view input, size_t max_items, size_t head, bool packed_byte) {
  // The items are joined without separators, so the device has to tell them apart by their
  // lengths. `max_items` counts item 0 as well, which is taken over unchecked. `head` is the
  // number of characters kept before the number list; `packed_byte` selects the other item layout
  // and makes `head` unused.
  const auto items = SplitAt(input, ',');
  if (items.size() > max_items) return std::nullopt;
  std::string joined(items[0]);
  for (size_t i = 1; i < items.size(); ++i) {
    const std::string_view item = items[i];
    if (packed_byte) {
      // 12 characters, a digit and a two-digit number packed into one byte, the list.
      if (item.size() < 15 || !old::IsDecimalDigit(item[12])) return std::nullopt;
      const auto number = old::ParseWholeNumber<uint32_t>(item.substr(13, 2), 10);
      const auto mask = MaskText(item.substr(15));
      if (!number || !mask) return std::nullopt;
      // The digit fills the low three bits and the number the bits above: digit 3 and number 05
      // give 3 | 40 = 43, sent as "2B". Five bits are left for the number, enough for 0 to 31.
      const uint32_t byte = (static_cast<uint32_t>(item[12] - '0') & 7u) | (*number * 8);
      joined += std::string(item.substr(0, 12)) + OldCommandText().Hex(byte & 0xFF, 2).str() + *mask;
      continue;
    }
    // A head of 0 means that the items carry no number list and are joined as they stand.
    if (head == 0) {
      joined += item;
      continue;
    }
    // Needed before the substr calls, which throw when the start lies past the end. An item of
    // exactly `head` characters passes and gets a zero mask.
    if (item.size() < head) return std::nullopt;
    const auto mask = MaskText(item.substr(head));
    if (!mask) return std::nullopt;
    // With a head of 8, "080017000102" keeps "08001700" and turns the list "0102" into "0003".
    joined += std::string(item.substr(0, head)) + *mask;
  }
  return joined;
}

// Hex pairs as characters.
std::optional<std::string> HexPairsText(std::string_view hex) {
  // An odd length or a pair that is not hex rejects the whole text, while an empty one gives an
  // empty text. Bytes of 0 are kept, so the result may hold NULs.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string text;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int v = HexPairValue(hex[i], hex[i + 1]);
    if (v < 0) return std::nullopt;
    text.push_back(static_cast<char>(v));
  }
  return text;
}

std::string CharsAsHex(std::string_view text) {
  std::string hex;
  // The cast keeps bytes above 0x7F in the range 0 to 255, since char may be signed.
  for (char c : text) AppendHex2(hex, static_cast<uint8_t>(c));
  return hex;
}

// The kind-11 configuration field: d,N... -> N (bit 15 for d = 1) and two characters.
std::optional<std::string> ConfigNumberField(std::string_view input) {
  if (input.empty() || (input[0] != '0' && input[0] != '1')) return std::nullopt;
  const bool flag = input[0] == '1';
  // Drops the flag digit and the character behind it, whatever that is. The min lets a lone digit
  // pass, which then reads as number 0.
  input.remove_prefix(std::min<size_t>(2, input.size()));
  const size_t comma = input.find(',');
  const std::string_view number = input.substr(0, comma);
  // A number that cannot be read is replaced by one just above the limit, so the range check below
  // rejects both cases. An empty number counts as 0.
  const uint32_t n = number.empty() ? 0 : old::ParseWholeNumber<uint32_t>(number, 10).value_or(kMaxConfigNumber + 1);
  if (n > kMaxConfigNumber) return std::nullopt;
  const std::string_view rest = comma == std::string_view::npos ? std::string_view() : input.substr(comma + 1);
  // "1,100,05" gives 0x64 | 0x8000 = 0x8064 and then "05", so "806405" is sent.
  return OldCommandText().Hex(n | (flag ? kConfigDigitBit : 0u), 4).Text(rest, 2).str();
}

// The way back from ConfigNumberField: "806405" becomes "1,100,05". Four leading characters that
// are not hex read as 0, giving "0,0".
std::string ConfigNumberReply(std::string_view reply) {
  const uint32_t v = old::ParseWholeNumber<uint32_t>(reply.substr(0, 4), 16).value_or(0);
  std::string text = std::to_string(v >> 15) + "," + std::to_string(v & 0x7FFF);
  if (reply.size() > 4) text += "," + std::string(reply.substr(4));
  return text;
}

// Twelve digits are 48 bits and fit uint64_t. Parsing as an unsigned type also rules out a sign,
// so a key that passes consists of hex digits alone.
bool IsHexKey(std::string_view key) {
  return key.size() == kCardKeyDigits && old::ParseWholeNumber<uint64_t>(key, 16).has_value();
}

}  // namespace

// --- Registered cards ---

int32_t OldQVProtocol::RegisiterCardList(OldHandle handle, int32_t kind, const char* text) {
  // The kind decides how the comma-separated parts are read and which command is built. Sending
  // waits until after the switch, so input that fails a check returns 2 with no command sent.
  if (!IsValidHandle(handle) || text == nullptr) return kBadInput;
  const auto parts = SplitAt(text, ',');
  // Missing parts read as empty, so the cases can use any index before they check the count.
  auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string_view(); };
  OldCommandText command;
  switch (kind) {
    case 0: {
      const auto card = AccessCard(*this, handle, part(0));
      const auto mask = MaskText(part(4));
      // The count check matters because a missing fifth part would pass MaskText as an empty list.
      if (!card || !mask || parts.size() != 5) return kBadInput;
      // The wire order differs from the input order: "card,P1,P2,P3,0103" is sent as P1, P3, 0005,
      // P2, a comma and the encoded card.
      command = OldCommandText("CNDAA").Text(part(1)).Text(part(3)).Text(*mask).Text(part(2)).Text(",").Text(*card);
      break;
    }
    case 1: {
      const auto card = AccessCard(*this, handle, part(0));
      if (!card || parts.size() < 2) return kBadInput;
      // Everything behind the first comma goes out as given, further commas included. With at
      // least two parts that comma exists, so the start lies within the text.
      const std::string_view rest = std::string_view(text).substr(parts[0].size() + 1);
      command = OldCommandText("CNDAB").Text(rest).Text(",").Text(*card);
      break;
    }
    case 2: {
      const auto card = AccessCard(*this, handle, part(0));
      if (!card) return kBadInput;
      command = OldCommandText("CNDAC").Text(*card);
      break;
    }
    case 3: case 4: case 5: {
      const auto first = AccessCard(*this, handle, part(0));
      const auto second = AccessCard(*this, handle, part(1));
      if (!first || !second) return kBadInput;
      command = OldCommandText(kind == 3 ? "CNDAE" : kind == 4 ? "CNDAF" : "CNDAG").Text(*first).Text(",").Text(*second);
      break;
    }
    case 6: {
      const auto number = old::ParseWholeNumber<int32_t>(part(0), 10);
      const auto mask = MaskText(part(3));
      // The caller counts from 1 and the device from 0. The limit of 100 becomes 99, the largest
      // value for the two digits.
      if (!number || *number < 1 || *number > 100 || !mask || parts.size() != 4) return kBadInput;
      command = OldCommandText("CNDAD").Dec(*number - 1, 2).Text(part(1)).Text(*mask).Text(part(2));
      break;
    }
    default: return kBadInput;
  }
  return CodeOf(oldops::Set(*this, handle, command.str()));
}

int32_t OldQVProtocol::DelRegisiterCardList(OldHandle handle, int32_t kind, const char* text) {
  if (!IsValidHandle(handle) || text == nullptr) return kBadInput;
  const std::string_view given(text);
  static constexpr const char* kHeads[] = {"CNDBA", "CNDBB", "CNDBC"};
  // The text is sent as given, without the card encoding that RegisiterCardList applies to its
  // cards.
  if (kind >= 0 && kind <= 2) return CodeOf(oldops::Set(*this, handle, OldCommandText(kHeads[kind]).Text(given).str()));
  if (kind != 3) return kBadInput;
  OldCommandText command("CNDBD");
  // An empty text sends the head alone, without a number.
  if (!given.empty()) {
    const auto number = old::ParseWholeNumber<int32_t>(given, 10);
    if (!number || *number < 1 || *number > 100) return kBadInput;
    command.Dec(*number - 1, 2);
  }
  return CodeOf(oldops::Set(*this, handle, command.str()));
}

int32_t OldQVProtocol::ReadRegisiterCardList(OldHandle handle, int32_t kind, const char* text, char* out) {
  if (!IsValidHandle(handle) || text == nullptr) return kBadInput;
  // Kind 4 is handled before the range check because its text is no card and must not be encoded.
  if (kind == 4) return ReadCode(*this, handle, OldCommandText("CNDD").Text(text).str(), out, kCommandTimeoutMs);
  static constexpr const char* kHeads[] = {"CNDCA", "CNDCB", "CNDCC", "CNDCD"};
  if (kind < 0 || kind > 3) return kBadInput;
  const auto card = AccessCard(*this, handle, text);
  if (!card) return kBadInput;
  const std::string command = OldCommandText(kHeads[kind]).Text(*card).str();
  // Kind 2 is answered by the result code alone; `out` is not written.
  if (kind == 2) return CodeOf(oldops::Set(*this, handle, command));
  return ReadCode(*this, handle, command, out, kCommandTimeoutMs);
}

// --- Time-and-right tables ---

int32_t OldQVProtocol::SetTimerAndRight(OldHandle handle, int32_t kind, const char* text) {
  // Each kind picks a command head and the item layout that RightsItems checks and converts. Its
  // nullopt is tested once behind the switch, so a new kind has to set both `command` and `items`.
  if (!IsValidHandle(handle) || text == nullptr) return kBadInput;
  std::string_view input(text);
  std::optional<std::string> items;
  OldCommandText command;
  switch (kind) {
    case 0:
      if (input.size() < kMinRightsInput) return kBadInput;
      command = OldCommandText("CNEAA");
      // The limit of 8 includes the leading item, so at most seven items with a number list follow
      // it.
      items = RightsItems(input, 8, 12, false);
      break;
    case 1:
      command = OldCommandText("CNEAB");
      items = RightsItems(input, 34, 12, false);
      break;
    case 2: {
      // The first character chooses the group and becomes part of the head, '3' giving "CNEAF". It
      // is then cut off the input, which the letter check has shown not to be empty.
      const auto letter = input.empty() ? std::nullopt : GroupLetter(input[0]);
      if (!letter) return kBadInput;
      command = OldCommandText("CNEA").Text(std::string(1, *letter));
      items = RightsItems(input.substr(1), 11, 8, false);
      break;
    }
    case 3:
      command = OldCommandText("CNEAK");
      items = RightsItems(input, 8, 0, true);
      break;
    case 4:
      command = OldCommandText("CNEAL");
      items = RightsItems(input, 33, 0, false);
      break;
    default: return kBadInput;
  }
  if (!items) return kBadInput;
  return CodeOf(oldops::Set(*this, handle, command.Text(*items).str()));
}

int32_t OldQVProtocol::ReadTimerAndRight(OldHandle handle, int32_t kind, const char* text, char* out) {
  if (!IsValidHandle(handle) || text == nullptr) return kBadInput;
  const std::string_view given(text);
  OldCommandText command;
  switch (kind) {
    case 0: command = OldCommandText("CNEBA").Text(given); break;
    case 1: command = OldCommandText("CNEBB").Text(given); break;
    case 3: command = OldCommandText("CNEBK").Text(given); break;
    case 4: command = OldCommandText("CNEBL").Text(given); break;
    case 2: {
      const auto letter = given.empty() ? std::nullopt : GroupLetter(given[0]);
      // Two characters are needed, the group digit and the one sent behind its letter: "31" asks
      // "CNEBF1". Further characters are ignored.
      if (!letter || given.size() < 2) return kBadInput;
      command = OldCommandText("CNEB").Text(std::string(1, *letter)).Text(given.substr(1, 1));
      break;
    }
    default: return kBadInput;
  }
  return ReadCode(*this, handle, command.str(), out, kCommandTimeoutMs);
}

int32_t OldQVProtocol::DelTimerAndRight(OldHandle handle, int32_t kind, const char* text) {
  // The kinds are numbered differently here than in SetTimerAndRight and ReadTimerAndRight: 0 to 7
  // are the groups C to J, and 8, 9, 10 and 11 are A, B, K and L. Kind 0 there means A, here C.
  static constexpr std::string_view kLetters = "CDEFGHIJABKL";
  if (!IsValidHandle(handle) || text == nullptr || kind < 0 || kind >= static_cast<int32_t>(kLetters.size()))
    return kBadInput;
  const std::string command =
      OldCommandText("CNEC").Text(kLetters.substr(static_cast<size_t>(kind), 1)).Text(text).str();
  return CodeOf(oldops::Set(*this, handle, command));
}

// --- Real-time points ---

int32_t OldQVProtocol::RealReadRecordEx(OldHandle handle, int32_t mode, int32_t index, char* out) {
  // The limits keep the mode to one digit and let the index pass the cast to uint16_t unchanged.
  if (!IsValidHandle(handle) || mode < 0 || mode > 9 || index < 0 || index > 0xFFFF) return kBadInput;
  const std::string command =
      OldCommandText("CNGA").Dec(mode, 1).Text(old::FormatCheckedIndex(static_cast<uint16_t>(index))).str();
  const auto reply = oldops::Read(*this, handle, command, OldReplyTimeoutMs());
  if (!reply) return kRefused;
  // Code 0 says that a reply was read and copied out. Whether it held a record is told by the
  // leading "1" or "0" of the text.
  return old::PutText(out, kOldReadTextSize, old::DecodePointRecord(*reply)) ? kDone : kRefused;
}

int32_t OldQVProtocol::RealReadClockState(OldHandle handle, int32_t index, char* out) {
  if (!IsValidHandle(handle) || index < 0 || index > 0xFFFF) return kBadInput;
  const std::string command = OldCommandText("CNGB").Text(old::FormatCheckedIndex(static_cast<uint16_t>(index))).str();
  const auto reply = oldops::Read(*this, handle, command, OldReplyTimeoutMs());
  if (!reply) return kRefused;
  return old::PutText(out, kOldReadTextSize, old::DecodeClockState(*reply)) ? kDone : kRefused;
}

int32_t OldQVProtocol::RealSetClockState(OldHandle handle, int32_t index, int32_t mode, const char* numbers) {
  const std::string_view list = TextOf(numbers);
  if (!IsValidHandle(handle) || index < 0 || index > 0xFFFF || mode < 0 || mode > 2) return kBadInput;
  if (list.empty() || list.size() > kMaxStateList || list.size() % 2 != 0) return kBadInput;
  // Together with the even length checked above, this loop proves that the whole list reads as
  // numbers, which lets the command below dereference the mask without a test.
  for (size_t i = 0; i < list.size(); i += 2) {
    const auto n = old::ParseWholeNumber<uint32_t>(list.substr(i, 2), 10);
    if (!n || *n > kMaxStateNumber) return kBadInput;
  }
  const std::string command = OldCommandText("CNGC")
                                  .Dec(mode, 1)
                                  .Text(old::FormatCheckedIndex(static_cast<uint16_t>(index)))
                                  .Hex(*old::NumberListToMask(list))
                                  .str();
  return CodeOf(oldops::Set(*this, handle, command));
}

// --- Clock configuration ---

bool OldQVProtocol::ClockConfig(OldHandle handle, int32_t kind, const char* input, char* out) {
  // One entry for both directions: with `input` the item is written, with null it is read into
  // `out`. False covers bad input as well as a refusal or a missing answer.
  if (!IsValidHandle(handle)) return false;
  static constexpr std::string_view kHexItems = "BCDEFG";  // kinds 2..7
  const bool hex_item = kind >= 2 && kind <= 7;
  std::string head;
  // The known kinds follow the alphabet: 1 is A, 2 to 7 are B to G, 11 is K and 13 is M. An empty
  // head marks the rest.
  if (kind == 1) head = "CNCA";
  else if (hex_item) head = "CNC" + std::string(1, kHexItems[static_cast<size_t>(kind - 2)]);
  else if (kind == 11) head = "CNCK";
  else if (kind == 13) head = "CNCM";

  if (input != nullptr) {
    if (head.empty()) return oldops::Set(*this, handle, input);  // any other kind: the text is the command
    std::string field = input;
    // Kinds 2 to 7 travel as hex digits of their characters, which the read below turns back.
    if (hex_item) field = CharsAsHex(input);
    if (kind == 11) {
      const auto number = ConfigNumberField(input);
      if (!number) return false;
      field = *number;
    }
    return oldops::Set(*this, handle, head + field);
  }
  if (head.empty()) return false;  // nothing to ask
  const auto reply = oldops::Read(*this, handle, head, OldReplyTimeoutMs());
  if (!reply) return false;
  std::string text = *reply;
  if (hex_item) {
    const auto decoded = HexPairsText(*reply);
    if (!decoded) return false;
    text = *decoded;
  }
  if (kind == 11) text = ConfigNumberReply(*reply);
  return old::PutText(out, kOldReadTextSize, text);
}

// --- Card checks and card settings ---

bool OldQVProtocol::CheckCardExists(OldHandle handle, int32_t kind, const char* card, char* out) {
  if (!IsValidHandle(handle) || kind < 0 || kind > 2) return false;
  const auto field = AccessCard(*this, handle, TextOf(card));
  if (!field) return false;
  // Kind 0 is a yes-or-no question and leaves `out` untouched; the other two read a card back.
  if (kind == 0) return oldops::Set(*this, handle, "CRC" + *field);
  const auto reply = oldops::Read(*this, handle, (kind == 1 ? "CRA" : "CRE") + *field, OldReplyTimeoutMs());
  // The first ten characters are five bytes in reverse order: "1122334455" is handed out as
  // "5544332211".
  return reply && old::PutText(out, kOldReadTextSize, PublicFunc::ReverseHexBytes(std::string_view(*reply).substr(0, 10)));
}

bool OldQVProtocol::ReadCardParseStyle(OldHandle handle, char* out) {
  const auto reply = oldops::Read(*this, handle, "CNCP", OldReplyTimeoutMs());
  if (!reply || reply->size() < 2) return false;
  const int v = HexPairValue((*reply)[0], (*reply)[1]);
  if (v < 0) return false;
  // Hands out the low nibble first, two digits for each: the reply "21" becomes "0102".
  // SetCardParseStyle takes the same form.
  return old::PutText(out, kOldParseStyleTextSize,
                      OldCommandText().Hex(static_cast<uint32_t>(v & 0xF), 2).Hex(static_cast<uint32_t>(v >> 4), 2).str());
}

bool OldQVProtocol::SetCardParseStyle(OldHandle handle, const char* text) {
  const std::string_view given = TextOf(text);
  if (given.size() != 4) return false;
  const int low = HexPairValue(given[0], given[1]);
  const int high = HexPairValue(given[2], given[3]);
  // One byte of two nibbles: larger pairs would not fit it.
  if (low < 0 || high < 0 || low > 0xF || high > 0xF) return false;
  // Joins the nibbles again: "0102" gives 1 + 16 * 2 = 33, sent as "21".
  return oldops::Set(*this, handle, OldCommandText("CNCP").Hex(static_cast<uint32_t>(low + 16 * high), 2).str());
}

bool OldQVProtocol::ReadOEMMachineModel(OldHandle handle, char* out) {
  const auto reply = oldops::Read(*this, handle, "CNCC", OldReplyTimeoutMs());
  if (!reply || reply->size() < 2 * kOemModelChars) return false;
  const auto text = HexPairsText(std::string_view(*reply).substr(0, 2 * kOemModelChars));
  // Going through c_str() ends the text at the first zero byte. Blanks that SetOEMMachineModel
  // filled up with stay in it.
  return text && old::PutText(out, kOldOEMModelTextSize, std::string_view(text->c_str()));
}

bool OldQVProtocol::SetOEMMachineModel(OldHandle handle, const char* text) {
  // Null and an empty text differ: null sends 32 'F' digits, an empty text sends sixteen blanks.
  if (text == nullptr) return oldops::Set(*this, handle, "CNCC" + std::string(2 * kOemModelChars, 'F'));
  // The limit counts bytes, so a longer model is cut after 16 of them.
  const std::string_view model = std::string_view(text).substr(0, std::min(std::strlen(text), kOemModelChars));
  std::string hex = CharsAsHex(model);
  while (hex.size() < 2 * kOemModelChars) hex += "20";
  return oldops::Set(*this, handle, "CNCC" + hex);
}

bool OldQVProtocol::ModifyICAccessPassword(OldHandle handle, int32_t number, const char* old_key, const char* new_key) {
  // Both keys as twelve hex digits: a shorter one would shift the next.
  if (!IsHexKey(TextOf(old_key)) || !IsHexKey(TextOf(new_key))) return false;
  const std::string command = OldCommandText("CNCJ").Dec(number).Text(old_key).Text(new_key).str();
  // Both keys stand in the command text, hence the secrecy mark.
  return oldops::Set(*this, handle, command, kCommandTimeoutMs, OldSecrecy::kCarriesSecret);
}

bool OldQVProtocol::ReadICSectorParameter(OldHandle handle, int32_t number, char* out) {
  const auto reply = oldops::Read(*this, handle, OldCommandText("CNCK").Dec(number).str(), OldReplyTimeoutMs());
  if (!reply || reply->size() < 4) return false;
  const int first = HexPairValue((*reply)[0], (*reply)[1]);
  const int second = HexPairValue((*reply)[2], (*reply)[3]);
  if (first < 0 || second < 0) return false;
  // The flag is the top bit of the first byte, and the sector is the second byte without its low
  // two bits. "801605" gives 128 / 128 = 1, 22 / 4 = 5 and the last two characters as they are:
  // "10505".
  const std::string text = OldCommandText()
                               .Dec(first / 128, 1)
                               .Dec(second / 4, 2)
                               .Text(std::string_view(*reply).substr(4, 2))
                               .str();
  return old::PutText(out, kOldReadTextSize, text);
}

bool OldQVProtocol::SetICSectorParameter(OldHandle handle, int32_t number, const char* text) {
  const std::string_view given = TextOf(text);
  // The five characters are the flag, two digits of the sector and two characters passed on
  // unchanged, the form that ReadICSectorParameter hands out.
  if (given.size() != 5) return false;
  const auto flag = old::ParseWholeNumber<uint32_t>(given.substr(0, 1), 10);
  const auto sector = old::ParseWholeNumber<uint32_t>(given.substr(1, 2), 10);
  // Each goes in two hex digits: a flag above 1 or a number above 63 would not fit.
  if (!flag || !sector || *flag > 1 || *sector > 63) return false;
  const std::string command =
      OldCommandText("CNCK").Dec(number).Hex(128 * *flag, 2).Hex(4 * *sector + 2, 2).Text(given.substr(3, 2)).str();
  return oldops::Set(*this, handle, command);
}

// Tells the style from one character of the sector's block 4 * sector + 2, the same number that
// SetICSectorParameter sends. A result of 0 covers a bad sector, a failed read and an unknown
// character alike.
int32_t OldQVProtocol::ReadICCardStyle(OldHandle handle, int32_t sector) {
  if (sector < 0 || sector > 0x3F) return 0;
  // Zero-filled, so a text shorter than five characters leaves block[4] at 0 and ends in the
  // default case.
  char block[kOldSlotBufferSize + 1] = {};
  if (!ReadCardMessageString(handle, block, 4 * sector + 2)) return 0;
  switch (block[4]) {
    case '6': return 2;
    case '8': return 4;
    case '9': return 5;
    default: return 0;
  }
}

}  // namespace qv
