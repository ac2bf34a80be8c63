// The name-list card commands: add or delete one card on the allowed, black and door-pass
// lists, clear a list, count it, ask for a card, and the list versions.
//
// A single-card command without a card is never sent: the delete codes without a card are the
// commands that clear a whole list.
#include "feature_probes.h"
#include "old_command_ops.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/old_timing.h"

namespace qv {
namespace {

using enum old::OldFeature;

constexpr int32_t kClearListTimeoutMs = 30000;  // the device erases the list before it answers
// The flag shares the format byte with the form digit, so the two combine: 0x82 asks for the
// start/end form of a door-pass card and for card form 2.
constexpr uint8_t kTimeWindowFlag = 0x80;
constexpr uint8_t kFormDigitMask = 0x0F;
constexpr size_t kMaxCheckedCard = 14;
constexpr uint8_t kWholeCardCheck = 4;

enum ListKind : int32_t { kBlackList = 0, kAllowedList = 1 };

std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// "%4.4s": at most four characters, blanks in front of a shorter text.
std::string Field4(std::string_view text) {
  // The text is cut before the blanks are counted, because 4 minus a longer size would wrap round.
  // "ab" gives two blanks and "ab", "12345" gives "1234", and an empty text gives four blanks, so
  // the field keeps its width.
  text = text.substr(0, 4);
  return std::string(4 - text.size(), ' ') + std::string(text);
}

// The card as a first-generation clock takes it, or the list card field of a newer one by the
// format's form digit; nullopt for an empty card or one the form cannot hold.
std::optional<std::string> ListCard(OldQVProtocol& d, bool first_generation, std::string_view card,
                                    std::string_view prefix, uint8_t format) {
  if (card.empty()) return std::nullopt;
  // The card goes out exactly as given here; prefix and format have no effect on a
  // first-generation clock.
  if (first_generation) return std::string(card);
  // The mask takes the time-window flag off before the digit is used: 0x80 becomes digit 0.
  // EncodeCardNo works for the current slot, so a caller must have run UseSlot on the handle
  // first.
  auto field = d.EncodeCardNo(card, prefix, format & kFormDigitMask, 0);
  // An empty field counts as a refusal too. With nothing behind it, a code such as "CHB" would go
  // out alone and clear the list.
  if (!field || field->empty()) return std::nullopt;
  return field;
}

// One card added or deleted: `old_code` + card on a first-generation clock, else `code` (and
// `extra` with a comma) + the card field.
bool SingleCard(OldQVProtocol& d, OldHandle handle, std::string_view old_code, std::string_view code, uint8_t format,
                const char* card, const char* prefix = nullptr, const char* extra = nullptr) {
  if (!d.IsValidHandle(handle)) return false;
  // This has to come before ListCard, which encodes for whatever slot is current at that moment.
  d.UseSlot(handle);
  const bool first_generation = oldops::DeviceClass(d, handle) == old::kOldClass1;
  const auto listed = ListCard(d, first_generation, TextOf(card), TextOf(prefix), format);
  if (!listed) return false;
  OldCommandText command(first_generation ? old_code : code);
  // A non-null but empty `extra` still writes the comma, giving "CHA," and then the card field.
  // Null leaves the comma out, which is what the deletions and the black list rely on.
  if (!first_generation && extra != nullptr) command.Text(extra).Text(",");
  return oldops::Set(d, handle, command.Text(*listed).str());
}

// Sends the code with no card behind it, which a newer clock takes as an order to empty the list.
// It must therefore be reached only from the DeleteAll operations.
bool ClearList(OldQVProtocol& d, OldHandle handle, std::string_view old_code, std::string_view code) {
  if (!d.IsValidHandle(handle)) return false;
  const bool first_generation = oldops::DeviceClass(d, handle) == old::kOldClass1;
  return oldops::Set(d, handle, first_generation ? old_code : code, kClearListTimeoutMs);
}

bool CountList(OldQVProtocol& d, OldHandle handle, int32_t feature, int32_t* count) {
  // The count is zeroed before the exchange, so a failed read leaves 0 and no stale number.
  old::PutValue(count, 0);
  const auto reply = old::ReadFeature(d, handle, feature);
  if (!reply) return false;
  // A reply that is not a whole number is reported as a count of 0, with success.
  old::PutValue(count, old::ParseWholeNumber<int32_t>(*reply, 10).value_or(0));
  return true;
}

// One code serves both directions: alone it reads the version, with text behind it it writes it.
// For an unknown kind the callers get nullptr and stop before anything is sent.
const char* VersionCode(int32_t kind) {
  switch (kind) {
    case kBlackList: return "CY2D";
    case kAllowedList: return "CY2E";
    default: return nullptr;
  }
}

}  // namespace

// --- One card ---

bool OldQVProtocol::SetAllowedCardDE(OldHandle handle, uint8_t format, const char* card, const char* prefix,
                                     const char* extra) {
  // Null becomes an empty text so that the comma after "CHA" is present on newer clocks even
  // without extra data. A first-generation clock gets only "CQ" and the card.
  return SingleCard(*this, handle, "CQ", "CHA", format, card, prefix, extra != nullptr ? extra : "");
}

bool OldQVProtocol::SetAllowedCard(OldHandle handle, const char* card, const char* prefix, const char* extra) {
  return SetAllowedCardDE(handle, 0, card, prefix, extra);
}

bool OldQVProtocol::DeleteAllowedCardDE(OldHandle handle, uint8_t format, const char* card) {
  return SingleCard(*this, handle, "CP", "CHB", format, card);
}

bool OldQVProtocol::DeleteAllowedCard(OldHandle handle, const char* card) { return DeleteAllowedCardDE(handle, 0, card); }

bool OldQVProtocol::SetBlackCardDE(OldHandle handle, uint8_t format, const char* card) {
  // First-generation clocks have one code for adding and one for deleting: allowed, black and
  // door-pass cards all go out as "CQ" + card and are removed with "CP" + card. Only the codes of
  // newer clocks tell the lists apart.
  return SingleCard(*this, handle, "CQ", "CHC", format, card);
}

bool OldQVProtocol::SetBlackCard(OldHandle handle, const char* card) { return SetBlackCardDE(handle, 0, card); }

bool OldQVProtocol::DeleteBlackCardDE(OldHandle handle, uint8_t format, const char* card) {
  return SingleCard(*this, handle, "CP", "CHD", format, card);
}

bool OldQVProtocol::DeleteBlackCard(OldHandle handle, const char* card) { return DeleteBlackCardDE(handle, 0, card); }

bool OldQVProtocol::DeleteDoorPassCardDE(OldHandle handle, uint8_t format, const char* card) {
  // Both generations use "CP" here, but the card behind it still differs: plain on a
  // first-generation clock, encoded on the others.
  return SingleCard(*this, handle, "CP", "CP", format, card);
}

bool OldQVProtocol::DeleteDoorPassCard(OldHandle handle, const char* card) {
  return DeleteDoorPassCardDE(handle, 0, card);
}

// Repeats the steps of SingleCard because the text before the card has three forms, chosen by
// device class, format flag and whether both times are given.
bool OldQVProtocol::SetDoorPassCardDE(OldHandle handle, uint8_t format, const char* card, const char* door_text,
                                      uint8_t door_byte, const char* start, const char* end, const char* prefix) {
  if (!IsValidHandle(handle)) return false;
  UseSlot(handle);
  const int32_t device_class = oldops::DeviceClass(*this, handle);
  const bool first_generation = device_class == old::kOldClass1;
  const auto listed = ListCard(*this, first_generation, TextOf(card), TextOf(prefix), format);
  if (!listed) return false;
  OldCommandText command;
  if (first_generation) {
    command.Text("CQ");
  } else if (((format & kTimeWindowFlag) != 0 || device_class < old::kOldClass3) && start != nullptr &&
             end != nullptr) {
    // The time form: "0800" and "1730" give "CQ08001730" and then the card field. Classes below 3
    // get it without the flag, as long as both times are there.
    command.Text("CQ").Text(Field4(start)).Text(Field4(end));
  } else {
    // The door form, also taken when the flag is set but a time is missing. A null door_text
    // becomes four blanks, and door_byte 5 is written as "05".
    command.Text("CHE").Text(Field4(TextOf(door_text))).Hex(door_byte, 2);
  }
  return oldops::Set(*this, handle, command.Text(*listed).str());
}

bool OldQVProtocol::SetDoorPassCard(OldHandle handle, const char* start, const char* end, const char* card,
                                    const char* prefix) {
  // With a null start or end, a newer clock gets the door form instead, with four blanks and "00"
  // for the door values.
  return SetDoorPassCardDE(handle, kTimeWindowFlag, card, nullptr, 0, start, end, prefix);
}

bool OldQVProtocol::ReservedDoorPassCardDE(OldHandle, uint8_t, const char*, const char*, uint8_t, const char*,
                                           const char*, const char*) {
  return true;
}

bool OldQVProtocol::ReservedAllowedCardDE(OldHandle, uint8_t, const char*, const char*, const char*) { return true; }

// --- Whole lists ---

bool OldQVProtocol::DeleteAllAllowedCard(OldHandle handle) { return ClearList(*this, handle, "CHB", "CHB"); }

// On a first-generation clock this sends the same "CR" as DeleteAllDoorPassCard. Newer clocks get
// the delete code of the one list without a card, "CHD" here and "CP" there.
bool OldQVProtocol::DeleteAllBlackCard(OldHandle handle) { return ClearList(*this, handle, "CR", "CHD"); }

bool OldQVProtocol::DeleteAllDoorPassCard(OldHandle handle) { return ClearList(*this, handle, "CR", "CP"); }

bool OldQVProtocol::ReadSavedAllowedClockerCardNumber(OldHandle handle, int32_t* count) {
  return CountList(*this, handle, kSavedAllowedClockerCardNumber, count);
}

bool OldQVProtocol::ReadSavedBlackCardNumber(OldHandle handle, int32_t* count) {
  return CountList(*this, handle, kSavedBlackCardNumber, count);
}

bool OldQVProtocol::ReadSavedLockerPassCardNumber(OldHandle handle, int32_t* count) {
  return CountList(*this, handle, kSavedLockerPassCardNumber, count);
}

// --- List versions ---

bool OldQVProtocol::GetCardListVer(OldHandle handle, int32_t kind, char* out) {
  const char* code = VersionCode(kind);
  if (code == nullptr) return false;
  const auto reply = oldops::Read(*this, handle, code);
  // There is no size argument, so the caller's buffer must hold kOldReadTextSize characters. It is
  // not written when the kind is unknown or the read fails.
  return reply && old::PutText(out, kOldReadTextSize, *reply);
}

bool OldQVProtocol::SetCardListVer(OldHandle handle, int32_t kind, const char* version) {
  const char* code = VersionCode(kind);
  if (code == nullptr || version == nullptr || *version == 0) return false;  // the code alone is the read
  return oldops::Set(*this, handle, OldCommandText(code).Text(version).str());
}

bool OldQVProtocol::SetAllowedCardX(OldHandle handle, const char* card, const char* prefix, const char* extra,
                                    const char* version) {
  // The version follows only after the card was accepted, so the clock is not given a new version
  // for a card it refused. False can also mean that the card is stored but the version was not,
  // for instance when `version` is null or empty.
  return SetAllowedCard(handle, card, prefix, extra) && SetCardListVer(handle, kAllowedList, version);
}

bool OldQVProtocol::SetBlackCardX(OldHandle handle, const char* card, const char* version) {
  return SetBlackCard(handle, card) && SetCardListVer(handle, kBlackList, version);
}

// --- Look-up ---

bool OldQVProtocol::CheckCardExistsByType(OldHandle handle, uint8_t type, const char* card) {
  const std::string_view given = TextOf(card);
  if (given.empty()) return false;
  // Type 4 sends the whole card behind "CRCEF". Other types send at most its first 14 characters
  // behind "CRC00", so "1234567890123456" goes out as "CRC0012345678901234". The card is not
  // passed through EncodeCardNo.
  const std::string command = type == kWholeCardCheck ? OldCommandText("CRCEF").Text(given).str()
                                                      : OldCommandText("CRC00").Text(given, kMaxCheckedCard).str();
  // The answer is the success word itself, so false covers both a card that is not listed and an
  // exchange that failed.
  return oldops::Set(*this, handle, command, OldReplyTimeoutMs());
}

}  // namespace qv
