// The IC card on a clock's reader: blocks read ("CS") and written ("CT", matched "CTX"), the
// card block with card number and name, the purse block of consumption cards, clearing, the
// sector keys and the card's serial number.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "common/hex.h"
#include "common/public_func.h"
#include "old_command_ops.h"
#include "feature_probes.h"
#include "old_errors.h"
#include "oldprotocol/card_codec.h"
#include "oldprotocol/ic_card_codec.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/old_timing.h"

namespace qv {
namespace {

// Both read loops in ReadICCardEx share this limit. It covers replies that came but held no usable
// block; a try that got no reply at all ends the loop early.
constexpr int32_t kCardReadTries = 3;
// This is the upper bound for WriteMatchedCard, which also stops starting new tries once its time
// limit has passed.
constexpr int32_t kMatchTries = 4;
// Used for the class 1 key commands "ES" and "ET"; on the other classes the keys travel as
// ordinary blocks under card_timeout_ms_.
constexpr int32_t kKeyTimeoutMs = 1000;
constexpr int32_t kWrongCardState = 3;
constexpr uint32_t kWrongCardBeepHz = 2500;
constexpr uint32_t kWrongCardBeepMs = 100;
// Caller buffers (see the interface header).
constexpr size_t kBlockTextSize = 33;
constexpr size_t kNameTextSize = 10;
// Room for the six digits of kMaxNumberDigits and a closing zero.
constexpr size_t kNumberTextSize = 7;
constexpr size_t kMaxNumberDigits = 6;

// A string_view must not be built from a null pointer, so an absent name, number or block text is
// turned into an empty one here.
std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// The marker for the device's own card block counts as valid. The upper bound is exclusive, which
// lets ClientCodeBlock return kCardBlockCount as a value that is sure to fail this check.
bool IsBlockNumber(int32_t block) { return block >= old::kDefaultCardBlock && block < old::kCardBlockCount; }

// "CS" or "CT" with the block behind the data (none for the device's own card block).
std::string BlockCommand(std::string_view head, std::string_view data, int32_t block) {
  OldCommandText text(head);
  text.Text(data);
  if (block != old::kDefaultCardBlock) text.Hex(static_cast<uint32_t>(block), 2);
  return text.str();
}

// An empty text passes, so a caller that needs at least one digit has to test for that itself, as
// ReadICCardSerialNo does.
bool IsHexText(std::string_view text) {
  for (char c : text)
    if (HexDigitValue(c) < 0) return false;
  return true;
}

// Devices of class 2 and 3 report a block last byte first.
bool ReportsReversed(int32_t device_class) { return device_class >= old::kOldClass2; }

}  // namespace

// --- Shared block exchange ---

std::optional<old::CardBlock> OldQVProtocol::ReadCardBlock(OldHandle handle, int32_t block, bool card_order) {
  // Both checks come before the exchange, so a bad handle or block number never reaches the
  // device.
  if (!IsValidHandle(handle) || !IsBlockNumber(block)) return std::nullopt;
  const int32_t device_class = oldops::DeviceClass(*this, handle);
  const std::string reply = Exchange(handle, AsBytes(BlockCommand("CS", {}, block)), card_timeout_ms_);
  if (!ReplyIsValid(current_slot_, reply)) return std::nullopt;
  auto bytes = old::CardBlockFromHex(reply);
  if (!bytes) return std::nullopt;
  // The reader is noted as supported only once a reply has parsed as a block; a failed read leaves
  // the noted support as it was.
  SetCommandSupport(handle, old::kCardReader, true);
  // With card_order the caller gets the bytes as they lie on the card, so class 2 and 3 replies
  // are turned round. Without it the bytes stay as the device reported them, which
  // ReadCardMessageString relies on.
  return card_order && ReportsReversed(device_class) ? old::Reversed(*bytes) : *bytes;
}

// The data goes out in the order given, on every class; only reading has a reversal. A block read
// with card_order set can therefore be changed and written back without turning it round.
bool OldQVProtocol::WriteCardBlock(OldHandle handle, std::string_view head, const old::CardBlock& data, int32_t block,
                                   int32_t timeout_ms, OldSecrecy secrecy) {
  if (!IsValidHandle(handle) || !IsBlockNumber(block)) return false;
  std::string hex = old::CardBlockHex(data);
  std::string command = BlockCommand(head, hex, block);
  const bool ok = ExchangeOk(handle, AsBytes(command), timeout_ms, secrecy);
  if (secrecy == OldSecrecy::kCarriesSecret) {
    std::memset(hex.data(), 0, hex.size());
    std::memset(command.data(), 0, command.size());
  }
  if (ok) SetCommandSupport(handle, old::kCardReader, true);
  return ok;
}

// An explicit block number passes through unchanged. The default marker becomes the purse block
// that belongs to the session's client code, so callers must run IsBlockNumber on the result, not
// on the value they were given.
int32_t OldQVProtocol::ClientCodeBlock(OldHandle handle, int32_t block) {
  if (block != old::kDefaultCardBlock) return block;
  const int32_t derived = old::PurseBlockOf(Slot(FindSessionSlot(handle)).client_code);
  return derived >= 0 ? derived : old::kCardBlockCount;  // no block named: refused
}

// Tells whether the device can compare the card itself ("CTX"), which spares the host a read
// before the write. The tests fall through: a special card model at version 1.2 fails the first
// one but still returns true if its class is 3.
bool OldQVProtocol::MatchesCardOnDevice(OldHandle handle) {
  const int32_t device_class = oldops::DeviceClass(*this, handle);
  // The slot is taken after the DeviceClass call, and model and version are then read from that
  // one slot.
  const TOldSessionSlot& slot = Slot(current_slot_);
  if (old::IsSpecialCardModel(slot.model) && slot.version >= 1.3) return true;
  if (slot.model == kModelK71 || device_class == old::kOldClass3) return true;
  return device_class == old::kOldClass2 && !GetClockSupports(handle, old::kClockMode);
}

// --- Blocks ---

bool OldQVProtocol::ReadCardMessage(OldHandle handle, uint8_t* buffer, int32_t block) {
  if (buffer == nullptr) return false;
  const auto bytes = ReadCardBlock(handle, block, true);
  if (!bytes) return false;
  // A whole block is copied, so the caller's buffer must have room for it; it stays untouched when
  // the read fails.
  std::memcpy(buffer, bytes->data(), bytes->size());
  return true;
}

// The out buffer needs kBlockTextSize characters: 32 hex digits for the block and the closing
// zero.
bool OldQVProtocol::ReadCardMessageString(OldHandle handle, char* out, int32_t block) {
  if (out == nullptr) return false;
  // The text is the reply last pair first, whatever the class: on class 2 and 3 that is the
  // block as written, on class 1 the block backwards.
  const auto bytes = ReadCardBlock(handle, block, false);
  if (!bytes) return false;
  return old::PutText(out, kBlockTextSize, old::CardBlockHex(old::Reversed(*bytes)));
}

bool OldQVProtocol::WriteCardMessage(OldHandle handle, const uint8_t* buffer, int32_t block) {
  if (buffer == nullptr) return false;
  old::CardBlock data{};
  // Reads a full block from the buffer whatever the caller meant to send, so a shorter buffer is
  // not allowed.
  std::memcpy(data.data(), buffer, data.size());
  return WriteCardBlock(handle, "CT", data, block, card_timeout_ms_);
}

// The first pair of the text is the first byte sent. On class 1 the text from
// ReadCardMessageString has the opposite byte order, so there it cannot be passed back as it is.
bool OldQVProtocol::WriteCardMessageString(OldHandle handle, const char* text, int32_t block) {
  const auto data = old::CardBlockFromHex(TextOf(text));
  if (!data) return false;
  return WriteCardBlock(handle, "CT", *data, block, card_timeout_ms_);
}

bool OldQVProtocol::ClearICCard(OldHandle handle, int32_t block) {
  if (!IsValidHandle(handle)) return false;
  // The default marker means the purse block here, so a client code without one makes the call
  // fail, even on class 1, where the block number is not used afterwards.
  block = ClientCodeBlock(handle, block);
  if (!IsBlockNumber(block)) return false;
  const old::CardBlock zeros{};
  // Class 1 clears just the device's own card block, whichever block was asked for.
  if (oldops::DeviceClass(*this, handle) == old::kOldClass1)
    return WriteCardBlock(handle, "CT", zeros, old::kDefaultCardBlock, card_timeout_ms_);
  // Rounds down to the first block of the sector. Block 10 gives 8, and the loop clears 8, 9 and
  // 10; block 11 holds the sector's keys and access bits and must survive. Block 2 gives 0, so
  // only 1 and 2 are cleared.
  const int32_t start = block / 4 * 4;
  bool ok = false;
  for (int32_t b = start; b < start + 3; ++b) {
    if (b == 0) continue;  // the maker's block
    // Without this reset, a no-reply status left by an earlier exchange could be mistaken below
    // for the outcome of this write.
    UseSlot(handle).status = kOldNoFailure;
    ok = WriteCardBlock(handle, "CT", zeros, b, card_timeout_ms_);
    // A silent device ends the loop, as each further block would cost another full timeout; a
    // block refused with an answer does not stop the next one.
    if (!ok && Slot(current_slot_).status == kOldNoReply) break;
  }
  return ok;
}

// --- Sector keys and serial number ---

bool OldQVProtocol::ReadICCardPassWord(OldHandle handle, char* out, int32_t block) {
  if (out == nullptr || !IsValidHandle(handle)) return false;
  block = ClientCodeBlock(handle, block);
  if (!IsBlockNumber(block) || block < 0) return false;
  // Class 1 has its own key command, which carries no block number. Its reply is handed on as
  // received, provided it has the 32 characters of one block.
  if (oldops::DeviceClass(*this, handle) == old::kOldClass1) {
    const std::string reply = Exchange(handle, AsBytes("ES"), kKeyTimeoutMs);
    if (reply.size() != 32) return false;
    return old::PutText(out, kBlockTextSize, reply);
  }
  const auto bytes = ReadCardBlock(handle, old::KeyBlockOf(block), true);
  // After a failed read the caller's text is a block of zeros, which looks like a real answer, so
  // only the return value tells the two apart.
  old::PutText(out, kBlockTextSize, old::CardBlockHex(bytes.value_or(old::CardBlock{})));
  return bytes.has_value();
}

bool OldQVProtocol::WriteICCardPassWord(OldHandle handle, const char* text, int32_t block) {
  if (!IsValidHandle(handle)) return false;
  // The text is parsed and its access bits are checked before the first exchange, so a rejected
  // trailer leaves the card as it was.
  const auto trailer = old::CardBlockFromHex(TextOf(text));
  // Inconsistent access bits would lock the sector for good.
  if (!trailer || !old::TrailerAccessBitsValid(*trailer)) return false;
  block = ClientCodeBlock(handle, block);
  if (!IsBlockNumber(block) || block < 0) return false;
  if (oldops::DeviceClass(*this, handle) == old::kOldClass1) {
    std::string command = "ET" + old::CardBlockHex(*trailer);
    const bool ok = ExchangeOk(handle, AsBytes(command), kKeyTimeoutMs, OldSecrecy::kCarriesSecret);
    std::memset(command.data(), 0, command.size());
    return ok;
  }
  return WriteCardBlock(handle, "CT", *trailer, old::KeyBlockOf(block), card_timeout_ms_, OldSecrecy::kCarriesSecret);
}

bool OldQVProtocol::ReadICCardSerialNo(OldHandle handle, uint8_t* out, bool long_form) {
  if (out == nullptr) return false;
  auto reply = oldops::Read(*this, handle, "CSS");
  if (!reply) return false;
  std::string_view hex = *reply;
  // The reply may carry one character in front of the digits; a second one makes the hex check
  // below fail.
  if (HexDigitValue(hex.front()) < 0) hex.remove_prefix(1);
  const size_t capacity = long_form ? 8 : 4;
  // The serial number must be whole bytes and fit the form asked for: 8 digits are 4 bytes and fit
  // both, while 14 digits are 7 bytes and are refused unless long_form is set. Nothing is cut off
  // to make it fit.
  if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > capacity || !IsHexText(hex)) return false;
  // Clearing first means a serial number shorter than the buffer leaves zeros in the unused bytes,
  // not old contents.
  std::memset(out, 0, capacity);
  PublicFunc::HexToBuffer(hex, out, capacity);
  return true;
}

// --- Card block and purse ---

bool OldQVProtocol::ReadICCardEx(OldHandle handle, char* card, char* name, char* number, int32_t* extra_a,
                                 int32_t* extra_b, int32_t* c, int32_t* d, int32_t* e, int32_t* f, int32_t* g,
                                 int32_t* position, int32_t* byte_value, int32_t* format) {
  // The outputs are cleared before the first check, so an early failure leaves no stale values.
  // The position is missing from the list because it is an input.
  for (int32_t* out : {extra_a, extra_b, c, d, e, f, g, byte_value, format}) old::PutValue(out, 0);
  for (char* out : {card, name, number})
    if (out != nullptr) out[0] = '\0';
  if (card == nullptr || name == nullptr || !IsValidHandle(handle)) return false;
  const int32_t device_class = oldops::DeviceClass(*this, handle);
  // The slot is remembered so that the later status and client code lookups stay on this session,
  // whatever current_slot_ becomes during the exchanges.
  const int index = current_slot_;
  Slot(index).status = kOldNoFailure;

  std::optional<old::CardBlock> block;
  const int32_t timeout = device_class == old::kOldClass1 ? OldReplyTimeoutMs() : card_timeout_ms_;
  for (int32_t i = 0; i < kCardReadTries && !block; ++i) {
    const std::string reply = Exchange(handle, AsBytes("CS"), timeout);
    block = old::CardBlockFromHex(reply);
    if (!block && Slot(index).status == kOldNoReply) break;
  }
  if (!block) return false;
  // The decoder works on card order, the same order in which WriteICCardEx sends its encoded
  // block.
  if (ReportsReversed(device_class)) block = old::Reversed(*block);
  SetCommandSupport(handle, old::kCardReader, true);

  const old::DecodedCardName decoded = old::DecodeListCardName(*block, position != nullptr ? *position : -1);
  old::PutText(card, kOldCardTextSize, decoded.card.card);
  old::PutText(name, kNameTextSize, decoded.name);
  old::PutValue(extra_a, static_cast<int32_t>(decoded.card.a));
  old::PutValue(extra_b, static_cast<int32_t>(decoded.card.b));
  old::PutValue(byte_value, static_cast<int32_t>(decoded.card.byte_value));
  old::PutValue(format, static_cast<int32_t>(decoded.card.format));
  // Other formats are complete with the card block alone. For a consumption card the function goes
  // on, and can still return false with card, name and format already filled in.
  if (decoded.card.format != old::kCardK09) return true;

  // A consumption card: its values are in the purse block, which must pass its checks.
  const int32_t client_code = Slot(index).client_code;
  if (!old::HasPurse(client_code)) return false;
  // On a consumption card these two values come from the purse, so those decoded from the card
  // block are withdrawn before anything can fail.
  old::PutValue(extra_a, 0);
  old::PutValue(extra_b, 0);
  std::optional<old::PurseValues> purse;
  Slot(index).status = kOldNoFailure;
  for (int32_t i = 0; i < kCardReadTries; ++i) {
    const auto bytes = ReadCardBlock(handle, old::PurseBlockOf(client_code), true);
    if (bytes) {
      // The purse is checked against the card block read above. The loop ends after the first
      // block that arrives, so retries help against a failed read but not against a purse that
      // fails its checks.
      purse = old::DecodePurseBlock(*block, *bytes);
      break;
    }
    if (Slot(index).status == kOldNoReply) break;
  }
  if (!purse) return false;
  if (number != nullptr) old::PutText(number, kNumberTextSize, old::PackedDigitsToText(purse->number));
  old::PutValue(extra_a, static_cast<int32_t>(purse->a));
  old::PutValue(extra_b, static_cast<int32_t>(purse->b));
  old::PutValue(c, static_cast<int32_t>(purse->c));
  old::PutValue(d, static_cast<int32_t>(purse->d));
  old::PutValue(e, static_cast<int32_t>(purse->e));
  old::PutValue(f, static_cast<int32_t>(purse->f));
  old::PutValue(g, static_cast<int32_t>(purse->g));
  return true;
}

bool OldQVProtocol::ReadAllICCard(OldHandle handle, char* card, char* name, int32_t* extra_a, int32_t* extra_b,
                                  int32_t* position, int32_t* byte_value, int32_t* format) {
  return ReadICCardEx(handle, card, name, nullptr, extra_a, extra_b, nullptr, nullptr, nullptr, nullptr, nullptr,
                      position, byte_value, format);
}

bool OldQVProtocol::ReadICCard(OldHandle handle, char* card, char* name, int32_t* extra_a, int32_t* extra_b,
                               int32_t* format) {
  // Minus one asks for no particular position, and the byte value is dropped. A consumption card
  // still has its purse read, so a bad purse makes this short form fail too.
  int32_t position = -1;
  int32_t byte_value = 0;
  return ReadAllICCard(handle, card, name, extra_a, extra_b, &position, &byte_value, format);
}

bool OldQVProtocol::WriteICCardEx(OldHandle handle, const char* card, const char* name, const char* number,
                                  int32_t extra_a, int32_t extra_b, uint16_t c, uint8_t d, uint8_t e, uint8_t f,
                                  uint8_t g, int32_t position, int32_t byte_value, int32_t format, bool match) {
  if (card == nullptr || !IsValidHandle(handle)) return false;
  // The byte value is narrowed to 8 bits, so the -1 that WriteICCard and the matched writes pass
  // is stored as 255.
  const old::CardExtras extras{static_cast<uint32_t>(extra_a), static_cast<uint32_t>(extra_b), position,
                               static_cast<uint8_t>(byte_value)};
  const auto entry = old::EncodeListCardName(card, TextOf(name), extras, format);
  if (!entry) return false;
  const std::string_view number_text = TextOf(number);
  // An empty number passes, since all_of is true for an empty range. The test stands before the
  // first write, so a bad number cannot leave a half-written card.
  if (number_text.size() > kMaxNumberDigits || !std::all_of(number_text.begin(), number_text.end(), old::IsDecimalDigit))
    return false;  // the purse number holds six digits

  const int32_t device_class = oldops::DeviceClass(*this, handle);
  const int index = current_slot_;
  bool ok = false;
  if (device_class == old::kOldClass1) {
    ok = WriteCardBlock(handle, "CT", *entry, old::kDefaultCardBlock, OldReplyTimeoutMs());
  } else {
    // When the caller wants a match but the device cannot compare, a plain "CT" goes out and
    // nothing is compared here; WriteMatchedCard reads and compares the card before it calls.
    const bool on_device = match && MatchesCardOnDevice(handle);
    ok = WriteCardBlock(handle, on_device ? "CTX" : "CT", *entry, old::kDefaultCardBlock, card_timeout_ms_);
  }
  const int32_t client_code = Slot(index).client_code;
  // The purse follows only after the card block was accepted. Without a purse for this client
  // code, the card block alone decides the result.
  if (!ok || format != old::kCardK09 || !old::HasPurse(client_code)) return ok;

  old::PurseValues purse{static_cast<uint16_t>(extra_a), static_cast<uint16_t>(extra_b), 0, c, d, e, f, g};
  purse.number = old::TextToPackedDigits(number_text).value_or(0);
  // The purse block is built from the card block as well as the values, and reading checks it
  // against that block, so the two must be written as a pair. If this write fails, the new card
  // block is already on the card.
  return WriteCardBlock(handle, "CT", old::EncodePurseBlock(*entry, purse), old::PurseBlockOf(client_code),
                        card_timeout_ms_);
}

bool OldQVProtocol::WriteAllICCard(OldHandle handle, const char* card, const char* name, int32_t extra_a,
                                   int32_t extra_b, int32_t position, int32_t byte_value, int32_t format, bool match) {
  // For a consumption card this also rewrites the purse, with no number and with C to G at zero.
  return WriteICCardEx(handle, card, name, "", extra_a, extra_b, 0, 0, 0, 0, 0, position, byte_value, format, match);
}

bool OldQVProtocol::WriteICCard(OldHandle handle, const char* card, const char* name, int32_t extra_a,
                                int32_t extra_b, int32_t format) {
  return WriteAllICCard(handle, card, name, extra_a, extra_b, -1, -1, format, false);
}

// --- Matched writes ---

void OldQVProtocol::SignalWrongCard(OldHandle handle) {
  if (oldops::DeviceClass(*this, handle) == old::kOldClass2)
    SetClockState(handle, kWrongCardState);
  else
    SoundOldBeep(kWrongCardBeepHz, kWrongCardBeepMs);
}

bool OldQVProtocol::WriteMatchedCard(OldHandle handle, const char* card, const MatchedCardWrite& w) {
  if (card == nullptr || !IsValidHandle(handle)) return false;
  const auto start = std::chrono::steady_clock::now();
  const auto limit = OldDeviceWait(card_timeout_ms_);
  // The time is tested only between tries, so a try that has begun runs to its end even if that
  // goes past the limit.
  for (int32_t i = 0; i < kMatchTries && std::chrono::steady_clock::now() - start <= limit; ++i) {
    char read_card[kOldCardTextSize] = {}, read_name[kNameTextSize] = {}, read_number[kNumberTextSize] = {};
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, position = -1, byte_value = 0, format = 0;
    // If the caller supplies the purse values, the short read is enough. Otherwise the number and
    // C to G are read as well, because the write below must put them back unchanged.
    const bool read = w.caller_values
                          ? ReadICCard(handle, read_card, read_name, &a, &b, &format)
                          : ReadICCardEx(handle, read_card, read_name, read_number, &a, &b, &c, &d, &e, &f, &g,
                                         &position, &byte_value, &format);
    // A card that could not be read is never taken for a blank one.
    if (!read) continue;
    const bool blank = format == 0;
    // The card numbers are compared as text, so a leading zero on one side makes them differ. With
    // blank_only set, even a card bearing the wanted number is refused.
    const bool same = !w.blank_only && !blank && std::string_view(read_card) == card;
    if ((w.blank_only && blank) || same) {
      const bool ok =
          w.caller_values
              ? WriteICCardEx(handle, card, w.name, w.number, w.a, w.b, w.c, w.d, w.e, w.f, w.g, -1, -1, w.format, same)
              : WriteICCardEx(handle, card, w.name, read_number, w.a, w.b, static_cast<uint16_t>(c),
                              static_cast<uint8_t>(d), static_cast<uint8_t>(e), static_cast<uint8_t>(f),
                              static_cast<uint8_t>(g), -1, -1, w.format, same);
      if (ok) return true;
      // A failed write goes back to reading, so the card is identified again before the next
      // attempt.
      continue;
    }
    SignalWrongCard(handle);
    // With the caller's own values a wrong card ends the call at once. Otherwise the loop goes on,
    // which gives the user the remaining tries to present the right card.
    if (w.caller_values) return false;
  }
  return false;
}

bool OldQVProtocol::WriteMatchICCard(OldHandle handle, const char* card, const char* name, int32_t extra_a,
                                     int32_t extra_b, int32_t format, bool blank_only) {
  if (!IsValidHandle(handle)) return false;
  // The device can compare a card number but cannot test for a blank card this way, so blank_only
  // takes the host's read-and-compare loop.
  if (!blank_only && MatchesCardOnDevice(handle))
    return WriteAllICCard(handle, card, name, extra_a, extra_b, -1, -1, format, true);
  MatchedCardWrite w;
  w.name = name;
  w.a = extra_a;
  w.b = extra_b;
  w.format = format;
  w.blank_only = blank_only;
  return WriteMatchedCard(handle, card, w);
}

bool OldQVProtocol::WriteMatchICCardEx(OldHandle handle, const char* card, const char* name, const char* number,
                                       int32_t extra_a, int32_t extra_b, int32_t c, int32_t d, int32_t e, int32_t f,
                                       int32_t g, int32_t format, bool blank_only) {
  if (!IsValidHandle(handle)) return false;
  // The purse holds C in 16 bits and D to G in a byte each.
  if (c < 0 || c > 0xFFFF) return false;
  for (int32_t v : {d, e, f, g})
    if (v < 0 || v > 0xFF) return false;
  MatchedCardWrite w;
  w.name = name;
  w.number = number;
  w.a = extra_a;
  w.b = extra_b;
  w.c = static_cast<uint16_t>(c);
  w.d = static_cast<uint8_t>(d);
  w.e = static_cast<uint8_t>(e);
  w.f = static_cast<uint8_t>(f);
  w.g = static_cast<uint8_t>(g);
  w.format = format;
  w.blank_only = blank_only;
  // Makes WriteMatchedCard write the number and C to G given here instead of those read from the
  // card.
  w.caller_values = true;
  if (!blank_only && MatchesCardOnDevice(handle))
    return WriteICCardEx(handle, card, name, number, extra_a, extra_b, w.c, w.d, w.e, w.f, w.g, -1, -1, format, true);
  return WriteMatchedCard(handle, card, w);
}

}  // namespace qv
