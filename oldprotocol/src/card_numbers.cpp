// The card-number operations of the driver object: the interface forms of the card-field
// codec, the record card decoding by the slot's device, and the card-number settings.
#include <cstring>

#include "common/hex.h"
#include "old_protocol.h"
#include "oldprotocol/old_text_utils.h"

namespace qv {
namespace {

using old::PutText;

// Caller buffers of these operations (the interface header lists them).
constexpr size_t kCardTextSize = 20;
// PutText gets this as its limit, since a bare char pointer carries no length; the caller's prefix
// array must really have this many bytes.
constexpr size_t kPrefixTextSize = 10;
constexpr size_t kNameTextSize = 10;
// Sixteen hex digits for the eight bytes of a card field, plus the closing zero.
constexpr size_t kFieldTextSize = 17;
constexpr size_t kShortRecordSize = 16;
constexpr size_t kBcdRecordSize = 8;

// Building a string_view from a null pointer is undefined, so null becomes empty text. Arguments
// where null and empty must stay apart, such as the prefix, do not go through here.
std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// The casts keep the low bits: an extra of -1 becomes 0xFFFFFFFF, and a byte value of 0x1FF
// becomes 0xFF. The position stays signed because EncodeCardNo passes -1 for it.
old::CardExtras Extras(int32_t a, int32_t b, int32_t position, int32_t byte_value) {
  return {static_cast<uint32_t>(a), static_cast<uint32_t>(b), position, static_cast<uint8_t>(byte_value)};
}

// Format digits of EncodeCardNo (DecodeCardText tells only 1 from the others).
constexpr int32_t kDigitDefault = 0;
constexpr int32_t kDigitNone = 1;
constexpr int32_t kDigitK68 = 2;
constexpr int32_t kDigitK56 = 3;
constexpr int32_t kDigitPrefixed = 4;

// Writes a decoded card; a text longer than the buffer holds (only from a field whose counts
// do not fit it) is not handed out.
bool PutDecoded(const old::DecodedCard& d, char* card, char* prefix, int32_t* a, int32_t* b, int32_t* format) {
  // Only the card text decides the result. The remaining outputs are still written when it fails,
  // so a caller can see false next to filled-in numbers.
  const bool card_ok = PutText(card, kCardTextSize, d.card);
  if (prefix != nullptr) PutText(prefix, kPrefixTextSize, d.prefix);
  old::PutValue(a, static_cast<int32_t>(d.a));
  old::PutValue(b, static_cast<int32_t>(d.b));
  old::PutValue(format, static_cast<int32_t>(d.format));
  return card_ok;
}

}  // namespace

// --- Settings ---

bool OldQVProtocol::GetAutoTranslateCardNo() { return auto_translate_; }

// The result is the new setting, not a success flag: switching translation off stores false and
// returns false.
bool OldQVProtocol::SetAutoTranslateCardNo(bool translate) {
  auto_translate_ = translate;
  return translate;
}

int32_t OldQVProtocol::GetCardNoFormat() { return card_no_format_; }

// Any value is stored without a range check. EncodeCardNo consults it only for digit 0; a stored 0
// leaves the choice to the device, and a stored 1 or an unknown value such as 7 leaves cards
// unencoded.
bool OldQVProtocol::SetCardNoFormat(int32_t format) {
  card_no_format_ = format;
  return true;
}

// --- Encoding by the device's form ---

old::CardSlotIdentity OldQVProtocol::CardIdentity(int slot) const {
  // The index is not checked here, so callers must pass a slot in range; DecodeCardNo tests its
  // argument first.
  const TOldSessionSlot& s = slots_[static_cast<size_t>(slot)];
  return {s.reader, s.reader_suffix != 0, s.model, s.version};
}

// There are three outcomes: the field as hex, the card text unchanged when no form applies, and
// nullopt when the codec refuses the card. Callers must keep the last two apart.
std::optional<std::string> OldQVProtocol::EncodeCardNo(std::string_view card, std::string_view prefix,
                                                       int32_t digit, uint32_t extra_b) {
  if (digit == kDigitNone || card.size() > 16) return std::string(card);
  // This stands after the test for kDigitNone, so an explicit 1 beats the setting. With setting 3,
  // digit 0 turns into K56 while an explicit 2 stays K68.
  if (digit == kDigitDefault && card_no_format_ != 0) digit = card_no_format_;
  const TOldSessionSlot& slot = slots_[static_cast<size_t>(current_slot_)];
  int format = -1;
  switch (digit) {
    case kDigitDefault:
      // A reader value above zero with a device class below 2 matches neither branch; format stays
      // -1 and the text goes back as it came.
      if (slot.reader <= 0)
        format = old::kCardPrefixed;
      else if (slot.device_class >= 2)
        format = old::kCardK68;
      break;
    case kDigitK68: format = old::kCardK68; break;
    case kDigitK56: format = old::kCardK56; break;
    case kDigitPrefixed: format = old::kCardPrefixed; break;
    default: break;
  }
  if (format < 0) return std::string(card);
  // FormatCardNo passes no prefix, so for a slot whose reader is zero or below, with no format
  // set, its card ends here unchanged.
  if (format == old::kCardPrefixed && prefix.empty()) return std::string(card);
  const std::optional<std::string_view> given_prefix =
      prefix.empty() ? std::nullopt : std::optional<std::string_view>(prefix);
  // Only the second extra comes from the caller; the first extra and the byte value are 0 and the
  // position is -1.
  const auto field = old::EncodeListCard(card, given_prefix, {0, extra_b, -1, 0}, format);
  if (!field) return std::nullopt;
  return old::CardFieldHex(*field);
}

std::string OldQVProtocol::DecodeCardText(std::string_view text, int32_t digit) {
  // The digit counts as given: a field is read as the device wrote it, whatever form the host
  // prefers for the cards it sends.
  if (text.size() != 16 || digit == kDigitNone) return std::string(text);
  old::CardField field{};
  // The text runs from the highest byte down, so the pairs fill the field from its end:
  // "0102030405060708" puts 0x01 in field[7] and 0x08 in field[0].
  for (size_t i = 0; i < 8; ++i) {
    const int v = HexPairValue(text[2 * i], text[2 * i + 1]);
    if (v < 0) return std::string(text);  // not a field text
    field[7 - i] = static_cast<uint8_t>(v);
  }
  // The current slot's device decides how the field is read, so the right slot must be selected
  // beforehand. Prefix, extras and format are dropped.
  return old::DecodeCardNo(field, CardIdentity(current_slot_)).card;
}

// Works in place: card is both input and output, and must have room for kCardTextSize bytes even
// when the text in it is short.
bool OldQVProtocol::FormatCardNo(char* card, int32_t extra_b) {
  if (card == nullptr) return false;
  // A copy is needed because the buffer is overwritten below and the result is compared with the
  // original text.
  const std::string given(card);
  const auto encoded = EncodeCardNo(given, {}, kDigitDefault, static_cast<uint32_t>(extra_b));
  if (!encoded) {
    card[0] = '\0';  // a card the device cannot hold: empty, never the unencoded text
    return false;
  }
  // Unchanged text is not written back, so a card of more than 16 characters stays intact and
  // still counts as success.
  if (*encoded != given) PutText(card, kCardTextSize, *encoded);
  return true;
}

// --- Interface forms of the field codec ---

bool OldQVProtocol::EncodeListCard(uint8_t* field, const char* card, const char* prefix, int32_t extra_a,
                                   int32_t extra_b, int32_t position, int32_t byte_value, int32_t format) {
  if (field == nullptr || card == nullptr) return false;
  // A null prefix means none was given, while "" is passed on as a given but empty one;
  // EncodeCardNo, in contrast, treats an empty prefix as none.
  const std::optional<std::string_view> given_prefix =
      prefix == nullptr ? std::nullopt : std::optional<std::string_view>(prefix);
  const auto f = old::EncodeListCard(card, given_prefix, Extras(extra_a, extra_b, position, byte_value), format);
  if (!f) return false;
  // Reached only after the codec accepted the card, so a refusal leaves the caller's field
  // untouched.
  std::memcpy(field, f->data(), f->size());
  return true;
}

bool OldQVProtocol::EncodeListCardName(uint8_t* out, const char* card, const char* name, int32_t extra_a,
                                       int32_t extra_b, int32_t position, int32_t byte_value, int32_t format) {
  if (out == nullptr || card == nullptr) return false;
  const auto e =
      old::EncodeListCardName(card, TextOf(name), Extras(extra_a, extra_b, position, byte_value), format);
  if (!e) return false;
  std::memcpy(out, e->data(), e->size());
  return true;
}

bool OldQVProtocol::DecodeListCard(const uint8_t* field, char* card, char* prefix, int32_t* extra_a,
                                   int32_t* extra_b, int32_t position, int32_t* byte_value, int32_t* format) {
  if (field == nullptr || card == nullptr) return false;
  old::CardField f{};
  std::memcpy(f.data(), field, f.size());
  const old::DecodedCard d = old::DecodeListCard(f, position);
  old::PutValue(byte_value, static_cast<int32_t>(d.byte_value));
  return PutDecoded(d, card, prefix, extra_a, extra_b, format);
}

// A name that does not fit does not change the result; only the card text does. This entry hands
// out no prefix, hence the null passed to PutDecoded.
bool OldQVProtocol::DecodeListCardName(const uint8_t* bytes, char* card, char* name, int32_t* extra_a,
                                       int32_t* extra_b, int32_t position, int32_t* byte_value, int32_t* format) {
  if (bytes == nullptr || card == nullptr) return false;
  old::CardNameEntry e{};
  std::memcpy(e.data(), bytes, e.size());
  const old::DecodedCardName d = old::DecodeListCardName(e, position);
  old::PutValue(byte_value, static_cast<int32_t>(d.card.byte_value));
  if (name != nullptr) PutText(name, kNameTextSize, d.name);
  return PutDecoded(d.card, card, nullptr, extra_a, extra_b, format);
}

bool OldQVProtocol::DecodeCardNo(int32_t slot, const uint8_t* field, char* card, char* prefix, int32_t* extra_a,
                                 int32_t* extra_b, int32_t* format) {
  if (field == nullptr || card == nullptr) return false;
  // This must come before CardIdentity, which indexes the slots unchecked. A bad slot empties both
  // texts but leaves the numeric outputs as they were.
  if (slot < 0 || slot >= kOldSlotCount) {
    card[0] = '\0';
    if (prefix != nullptr) prefix[0] = '\0';
    return false;
  }
  old::CardField f{};
  std::memcpy(f.data(), field, f.size());
  return PutDecoded(old::DecodeCardNo(f, CardIdentity(slot)), card, prefix, extra_a, extra_b, format);
}

// True means only that both pointers were given; whether the card text fitted is not reported. The
// record must have kShortRecordSize readable bytes.
bool OldQVProtocol::DecodeShortRecord(const uint8_t* record, char* card, int32_t* value1, int32_t* value2,
                                      int32_t* word) {
  if (record == nullptr || card == nullptr) return false;
  const old::RecordCard c = old::DecodeShortRecord(ByteView(record, kShortRecordSize));
  PutText(card, kCardTextSize, c.card);
  old::PutValue(value1, static_cast<int32_t>(c.value1));
  old::PutValue(value2, static_cast<int32_t>(c.value2));
  old::PutValue(word, static_cast<int32_t>(c.word));
  return true;
}

bool OldQVProtocol::DecodeBcdCard(const uint8_t* record, char* card, int32_t* value1, int32_t* value2,
                                  int32_t* value3) {
  if (record == nullptr || card == nullptr) return false;
  const old::RecordCard c = old::DecodeBcdCard(ByteView(record, kBcdRecordSize));
  PutText(card, kCardTextSize, c.card);
  old::PutValue(value1, static_cast<int32_t>(c.value1));
  // This record yields one value; the other two outputs are zeroed so that they do not keep old
  // contents.
  old::PutValue(value2, 0);
  old::PutValue(value3, 0);
  return true;
}

// With no return value, a refused card shows only as empty text in out.
void OldQVProtocol::FormatListCardField(const char* card, const char* prefix, char* out) {
  if (out == nullptr) return;
  const std::optional<std::string_view> given_prefix =
      prefix == nullptr ? std::nullopt : std::optional<std::string_view>(prefix);
  const auto text = old::FormatListCardField(TextOf(card), given_prefix);
  PutText(out, kFieldTextSize, text.value_or(std::string()));
}

void OldQVProtocol::FormatListCardFieldEF(const char* card, char* out) {
  if (out == nullptr) return;
  const auto text = old::FormatListCardFieldEF(TextOf(card));
  PutText(out, kFieldTextSize, text.value_or(std::string()));
}

}  // namespace qv
