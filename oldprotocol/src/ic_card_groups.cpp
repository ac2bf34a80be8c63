// Card groups: the station group and accepted groups of a clock, the groups a card carries in
// one block, and how the clock processes cards.
#include "feature_probes.h"
#include "old_command_ops.h"
#include "oldprotocol/ic_card_codec.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"

namespace qv {
namespace {

constexpr int32_t kMaxStation = 16;
constexpr size_t kStyleTextSize = 5;

std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// The set half a "C02" read of 16 bytes gives, byte 0 first.
std::optional<old::CardBlock> ReadSetHalf(OldQVProtocol& d, OldHandle handle, std::string_view command) {
  const auto reply = oldops::Read(d, handle, command);
  return reply ? old::CardBlockFromHex(*reply) : std::nullopt;
}

// "CIB0"/"CIB1" carry a half last byte first.
std::string SetHalfCommand(std::string_view head, const old::GroupSet& set, size_t from) {
  OldCommandText text(head);
  // The index is unsigned, so the test runs before the decrement and the body sees from + 15 down
  // to from. Group 0 alone therefore sends "CIB0", fifteen "00" and a final "01".
  for (size_t i = from + 16; i-- > from;) text.Hex(set[i], 2);
  return text.str();
}

}  // namespace

bool OldQVProtocol::WriteGroupByteStation(OldHandle handle, int32_t station) {
  // Station 16, the highest accepted, is sent as "CIA10".
  if (station < 0 || station > kMaxStation) return false;
  return oldops::Set(*this, handle, OldCommandText("CIA").Hex(static_cast<uint32_t>(station), 2).str());
}

bool OldQVProtocol::ReadGroupByteStation(OldHandle handle, int32_t* station) {
  // IsCommandSupported gives 1 while nothing is recorded, so only a recorded refusal stops the
  // read.
  if (!IsValidHandle(handle) || IsCommandSupported(handle, old::kGroupByteStation) != 1) return false;
  // The device's answer is the station, whatever it holds (0 when it is not a number).
  const auto reply = old::ReadFeature(*this, handle, old::kGroupByteStation);
  // A missing reply also stores 0; only the return value tells it from a reply that is not a
  // number.
  old::PutValue(station, reply ? old::ParseWholeNumber<int32_t>(*reply, 16).value_or(0) : 0);
  return reply.has_value();
}

bool OldQVProtocol::WriteGroupByteChecks(OldHandle handle, const char* groups) {
  old::GroupSet set{};
  // An empty or null text must bypass ParseGroupList, which would turn it into group 0; here it
  // clears the whole set.
  if (!TextOf(groups).empty()) {
    const auto parsed = old::ParseGroupList(TextOf(groups));
    if (!parsed) return false;
    set = old::GroupSetOf(*parsed);
  }
  // The set goes out in two commands, groups 0 to 127 first. If the second fails, the first has
  // already been carried out.
  return oldops::Set(*this, handle, SetHalfCommand("CIB0", set, 0)) &&
         oldops::Set(*this, handle, SetHalfCommand("CIB1", set, 16));
}

bool OldQVProtocol::ReadGroupByteChecks(OldHandle handle, char* out) {
  if (out == nullptr || !IsValidHandle(handle) || IsCommandSupported(handle, old::kGroupByteStation) != 1) return false;
  // Both halves must arrive before out is written, so a failed read never shows half a set.
  const auto low = ReadSetHalf(*this, handle, "C020140");
  if (!low) return false;
  const auto high = ReadSetHalf(*this, handle, "C020150");
  if (!high) return false;
  old::GroupSet set{};
  std::copy(low->begin(), low->end(), set.begin());
  std::copy(high->begin(), high->end(), set.begin() + 16);
  return old::PutText(out, old::kGroupListTextSize, old::FormatGroupSet(set));
}

bool OldQVProtocol::ReadCardManyGroupChecks(OldHandle handle, char* out, int32_t, int32_t block) {
  if (out == nullptr) return false;
  const auto bytes = ReadCardBlock(handle, block);
  if (!bytes) return false;
  return old::PutText(out, old::kCardGroupTextSize, old::FormatCardGroups(*bytes));
}

bool OldQVProtocol::WriteCardManyGroupChecks(OldHandle handle, const char* groups, int32_t block) {
  if (block < 0) return false;
  // Here an empty or null text is not a clear: it parses to group 0 and writes sixteen zero bytes.
  const auto parsed = old::ParseGroupList(TextOf(groups));
  if (!parsed) return false;
  return WriteCardBlock(handle, "CT", old::CardGroupBlock(*parsed), block, card_timeout_ms());
}

bool OldQVProtocol::SetProcessCardStyle(OldHandle handle, const char* text) {
  const auto style = old::ProcessStyleByte(TextOf(text));
  if (!style) return false;
  return oldops::Set(*this, handle, OldCommandText("CNCP").Hex(*style, 2).str());
}

bool OldQVProtocol::ReadProcessCardStyle(OldHandle handle, char* out) {
  if (out == nullptr) return false;
  const auto reply = oldops::Read(*this, handle, "CNCP");
  const auto value = reply ? old::ParseWholeNumber<uint32_t>(*reply, 16) : std::nullopt;
  // The style is one byte; a larger reply is refused rather than cut by the cast below.
  if (!value || *value > 0xFF) return false;
  return old::PutText(out, kStyleTextSize, old::ProcessStyleText(static_cast<uint8_t>(*value)));
}

}  // namespace qv
