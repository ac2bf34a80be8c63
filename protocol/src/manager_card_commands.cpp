// Manager cards (0x0104 read, 0x0184 write): a one-byte index, a kind byte, a 32-bit card
// number and a 3-byte password per entry. The host gives the card number as decimal or
// hexadecimal text and the password as hex digits.
#include <cstring>
#include <string>
#include <string_view>

#include "converters.h"
#include "platform/settings.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr size_t kCardBuffer = 1024;  // the out buffers of the reads
constexpr size_t kCardTextDigits = 10;

constexpr Command kReadManagerCard{.code = 0x0104};
// The reply repeats the entry (an empty reply passes).
constexpr Command kSetManagerCard{.code = 0x0184, .reply = kAnyReply.EchoesOverReply()};
constexpr Command kSetManagerCardHex{.code = 0x0184, .preset = kBadParameter, .reply = kAnyReply.EchoesOverReply()};

// Kind values with a meaning of their own on both sides of the wire.
constexpr int32_t kKindNoCard = 16;    // sent as kind 0 with card 0
constexpr int32_t kKindAllCards = 255; // sent with card FF FF FF FF
constexpr int32_t kKindCheckCard = 144;
constexpr uint8_t kWireKindCheckCard = 0x5A;

using CardBytes = std::array<uint8_t, 4>;
using PasswordBytes = std::array<uint8_t, 3>;

// Whether a kind carries the caller's card number (the others replace it).
bool KindUsesNumber(int32_t kind) {
  const uint8_t k = static_cast<uint8_t>(kind);
  return k != kKindNoCard && k != kKindAllCards;
}

// Six hex digits: padded in front with 'F', the first three pairs taken, a pair that is not hex
// giving 0.
PasswordBytes PasswordFromText(std::string_view text) {
  std::string padded(text);
  if (padded.size() < 6) padded.insert(0, 6 - padded.size(), 'F');
  PasswordBytes out{};
  for (size_t i = 0; i < out.size(); ++i)
    if (!ParseHexPair(std::string_view(padded).substr(2 * i, 2), out[i])) out[i] = 0;
  return out;
}

// A missing or empty password text stands for the configured default password.
PasswordBytes Password(const char* text) {
  if (text != nullptr && *text != '\0') return PasswordFromText(text);
  return PasswordFromText(platform::SettingText("Protocol", "ManagerCardPassword", "FFFFFF"));
}

// The card bytes the kind sends: kind 16 clears them, kind 255 sets them all.
void ApplyKind(int32_t kind, int32_t& kind_byte, CardBytes& card) {
  kind_byte = kind;
  if (static_cast<uint8_t>(kind) == kKindNoCard) {
    card.fill(0);
    kind_byte = 0;
  } else if (static_cast<uint8_t>(kind) == kKindAllCards) {
    card.fill(0xFF);
  }
}

// A decimal card text: a whole 64-bit number whose low 32 bits are sent.
bool CardFromDecimal(const char* text, CardBytes& card) {
  int64_t value = 0;
  if (text == nullptr || !ParseDecimal(text, value)) return false;
  const uint32_t low = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) card[i] = static_cast<uint8_t>(low >> (8 * (3 - i)));
  return true;
}

// A hex card text: padded in front with '0' to 8 digits, the first 8 taken as four pairs.
bool CardFromHex(const char* text, CardBytes& card) {
  if (text == nullptr || *text == '\0') return false;
  return LeftPaddedHexBytes(text, card);
}

}  // namespace

// Out: the kind (wire kind 0 with card 0 reads as "no card", 0x5A as 144) and the four card
// bytes as received (1024 bytes, cleared first).
int32_t QVProtocol::CmdReadManagerCard(int32_t index, int32_t* kind, uint8_t* card) {
  return Guarded(kReadManagerCard, [&]() -> int32_t {
    if (kind) *kind = 0;
    if (card) std::memset(card, 0, kCardBuffer);
    Reply r;
    if (int32_t rc = Run(kReadManagerCard, Request{}.U8(static_cast<uint32_t>(index)), r)) return rc;
    const ReplyView d = r.data();
    const uint8_t wire_kind = d.U8(1);
    int32_t k = wire_kind;
    if (wire_kind == 0) k = d.BE32(2) == 0 ? kKindNoCard : 0;
    else if (wire_kind == kWireKindCheckCard) k = kKindCheckCard;
    if (kind) *kind = k;
    if (card) d.CopyOut(2, 4, card, kCardBuffer);
    return kOk;
  });
}

int32_t QVProtocol::ReadManagerCardEx(int32_t index, int32_t* kind, uint8_t* card) {
  return CmdReadManagerCard(index, kind, card);
}

// Out: the card number as ten decimal digits for kinds 0, 16 and 144, ten zeros for kind 255,
// nothing for other kinds (1024 bytes, cleared first).
int32_t QVProtocol::ReadManagerCard(int32_t index, int32_t* kind, char* card_text) {
  return Guarded(kReadManagerCard, [&]() -> int32_t {
    if (card_text) std::memset(card_text, 0, kCardBuffer);
    int32_t k = 0;
    uint8_t card[kCardBuffer];
    if (int32_t rc = CmdReadManagerCard(index, &k, card)) {
      if (kind) *kind = 0;
      return rc;
    }
    if (kind) *kind = k;
    std::string text;
    if (k == 0 || k == kKindNoCard || k == kKindCheckCard)
      text = FormatDecimalPadded(BE32At(ByteView(card, 4), 0), kCardTextDigits);
    else if (k == kKindAllCards)
      text.assign(kCardTextDigits, '0');
    if (card_text) std::memcpy(card_text, text.data(), text.size());
    return kOk;
  });
}

int32_t QVProtocol::CmdSetManagerCard(int32_t index, int32_t kind, const uint8_t* card, const uint8_t* password) {
  return Guarded(kSetManagerCard, [&]() -> int32_t {
    if (card == nullptr || password == nullptr) return kBadParameter;
    Request q;
    q.U8(static_cast<uint32_t>(index)).U8(static_cast<uint32_t>(kind)).Bytes(card, 4).Bytes(password, 3);
    Reply r;
    return Run(kSetManagerCard, q, r);
  });
}

// A card text that is not a number is refused (12) for kinds that send the number: writing
// card 0 instead would erase the entry.
int32_t QVProtocol::SetManagerCard(int32_t index, int32_t kind, const char* card_text, const char* password_text) {
  return Guarded(kSetManagerCard, [&]() -> int32_t {
    CardBytes card{};
    if (!CardFromDecimal(card_text, card) && KindUsesNumber(kind)) return kBadParameter;
    int32_t kind_byte = 0;
    ApplyKind(kind, kind_byte, card);
    const PasswordBytes password = Password(password_text);
    return CmdSetManagerCard(index, kind_byte, card.data(), password.data());
  });
}

int32_t QVProtocol::CmdSetManagerCardEx(int32_t index, int32_t kind, const char* card_hex, const char* password_hex) {
  return Guarded(kSetManagerCardHex, [&]() -> int32_t {
    CardBytes card{};
    if (!CardFromHex(card_hex, card) && KindUsesNumber(kind)) return kBadParameter;
    int32_t kind_byte = 0;
    ApplyKind(kind, kind_byte, card);
    const PasswordBytes password = Password(password_hex);
    Request q;
    q.U8(static_cast<uint32_t>(index)).U8(static_cast<uint32_t>(kind_byte)).Bytes(card).Bytes(password);
    Reply r;
    return Run(kSetManagerCardHex, q, r);
  });
}

int32_t QVProtocol::SetManagerCardEx(int32_t index, int32_t kind, const char* card_hex, const char* password_hex) {
  return CmdSetManagerCardEx(index, kind, card_hex, password_hex);
}

}  // namespace qv::protocol
