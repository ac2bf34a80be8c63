// The consumption settings of old-protocol terminals: the money total, the price list, the
// fixed price, daily limits, the card deposit, cards allowed to be charged, security codes, the
// zone price text, the system check and mode bytes, the card-number range and the client code.
#include <limits>
#include <thread>

#include "feature_probes.h"
#include "old_command_ops.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/terminal_texts.h"

namespace qv {
namespace {

using oldops::kCommandTimeoutMs;

// The index is one hex digit behind "CU", 0 to F. The other settings of that family use the
// letters H to K, which are no hex digits, so they cannot be taken for a price index.
constexpr int32_t kPriceCount = 16;
constexpr int32_t kMaxPrice = 65535;
constexpr int32_t kMaxSixDigits = 999999;
constexpr int32_t kMaxTimes = 65535;
constexpr int32_t kMaxDeposit = 65535;
constexpr int32_t kMaxClientCode = 0xFF;  // two hex digits on the wire
// With this format SetAllowCharge takes the entry as comma-separated parts and does not encode the
// card number.
constexpr uint8_t kWholeEntryFormat = 9;
constexpr size_t kShortEntry = 10;
constexpr size_t kRangeDigits = 10;
// Card numbers are parsed as unsigned but written through a signed 64-bit value; above this limit
// the cast would make them negative.
constexpr uint64_t kMaxRange = std::numeric_limits<int64_t>::max();

bool InRange(int32_t value, int32_t high) { return value >= 0 && value <= high; }

// A read that its feature stands for: skipped while the feature is known unsupported; a valid
// reply is a decimal number (else the value is 0 and the read fails); the outcome is recorded
// as the feature's support. The value read, or nullopt.
std::optional<int64_t> FeatureDecimalRead(OldQVProtocol& d, OldHandle handle, int32_t feature,
                                          std::string_view command, int32_t* out) {
  // Every feature passed in needs a row in the probe table, because the pointer is dereferenced at
  // once. The command comes separately, since a price read has its index in it.
  const old::FeatureProbe& row = *old::FindFeatureProbe(feature);
  // kKeep leaves the recorded support alone during the read; it is set once below, where the reply
  // is also known to be a number or not.
  const auto reply = d.ReadForFeature(handle, command, feature, row.gate, old::FeatureRecord::kKeep);
  const auto value = reply ? old::ParseWholeNumber<int64_t>(*reply, 10) : std::nullopt;
  if (d.IsValidHandle(handle)) d.SetCommandSupport(handle, feature, value.has_value());
  // Without a reply the output stays untouched. A reply that is no number stores 0, and the caller
  // still gets nullopt and reports failure.
  if (reply) old::PutValue(out, value ? static_cast<int32_t>(*value) : 0);
  return value;
}

// A valid reply read as a hex number (0 when it is not one); the value stays on an invalid reply.
bool HexRead(OldQVProtocol& d, OldHandle handle, std::string_view command, int32_t* out) {
  const auto reply = oldops::Read(d, handle, command);
  if (!reply) return false;
  // A reply of "1F" gives 31. Unlike FeatureDecimalRead, text that is not hex still counts as
  // success, so a stored 0 does not prove that the terminal sent 0.
  old::PutValue(out, static_cast<int32_t>(old::ParseWholeNumber<uint32_t>(*reply, 16).value_or(0)));
  return true;
}

std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// The value of a decimal field, `fallback` when it is not a number.
int64_t FieldNumber(std::string_view field, int64_t fallback) {
  return old::ParseWholeNumber<int64_t>(field, 10).value_or(fallback);
}

}  // namespace

bool OldQVProtocol::ReadClockMoneySum(OldHandle handle, int32_t* sum) {
  const auto reply = oldops::Read(*this, handle, "CM");
  const auto value = reply ? old::ParseWholeNumber<int64_t>(*reply, 10) : std::nullopt;
  // A missing reply and one that is no number are treated alike: the call fails and sum keeps its
  // old value.
  if (!value) return false;
  old::PutValue(sum, static_cast<int32_t>(*value));
  return true;
}

// "CU" alone clears the sum, while "CU" with a digit behind it addresses a price. The price
// commands must therefore never go out without their index.
bool OldQVProtocol::ClearClockMoneySum(OldHandle handle) { return oldops::Set(*this, handle, "CU"); }

bool OldQVProtocol::SetPriceList(OldHandle handle, int32_t index, int32_t price) {
  if (!InRange(index, kPriceCount - 1) || !InRange(price, kMaxPrice)) return false;
  // Index 3 with price 250 gives "CU300250": one hex digit, then five decimal digits.
  return oldops::Set(*this, handle, OldCommandText("CU").Hex(static_cast<uint32_t>(index)).Dec(price, 5).str());
}

bool OldQVProtocol::ReadPriceList(OldHandle handle, int32_t index, int32_t* price) {
  if (!InRange(index, kPriceCount - 1)) return false;
  // The command stops after the index; the missing price is what makes it a read and not a
  // setting.
  const std::string command = OldCommandText("CU").Hex(static_cast<uint32_t>(index)).str();
  return FeatureDecimalRead(*this, handle, old::kPriceList, command, price).has_value();
}

bool OldQVProtocol::SetFixPrice(OldHandle handle, int32_t price) {
  // The range allows six digits while the field is padded to at least five: 250 goes as
  // "CUH00250".
  if (!InRange(price, kMaxSixDigits)) return false;
  return oldops::Set(*this, handle, OldCommandText("CUH").Dec(price, 5).str());
}

bool OldQVProtocol::ReadFixPrice(OldHandle handle, int32_t* price) {
  return FeatureDecimalRead(*this, handle, old::kFixPrice, "CUH", price).has_value();
}

bool OldQVProtocol::SetDayMaxExpenditure(OldHandle handle, int32_t amount) {
  if (!InRange(amount, kMaxSixDigits)) return false;
  return oldops::Set(*this, handle, OldCommandText("CUI").Dec(amount, 5).str());
}

bool OldQVProtocol::ReadDayMaxExpenditure(OldHandle handle, int32_t* amount) {
  return FeatureDecimalRead(*this, handle, old::kDayMaxExpenditure, "CUI", amount).has_value();
}

bool OldQVProtocol::SetDayMaxConsumeTimes(OldHandle handle, int32_t times) {
  if (!InRange(times, kMaxTimes)) return false;
  // Padded to at least three digits, so 7 times go as "CUJ007".
  return oldops::Set(*this, handle, OldCommandText("CUJ").Dec(times, 3).str());
}

bool OldQVProtocol::ReadDayMaxConsumeTimes(OldHandle handle, int32_t* times) {
  return FeatureDecimalRead(*this, handle, old::kDayMaxConsumeTimes, "CUJ", times).has_value();
}

bool OldQVProtocol::SetCardForegift(OldHandle handle, int32_t deposit) {
  if (!InRange(deposit, kMaxDeposit)) return false;
  return oldops::Set(*this, handle, OldCommandText("CUK").Dec(deposit, 5).str());
}

bool OldQVProtocol::ReadCardForegift(OldHandle handle, int32_t* deposit) {
  return FeatureDecimalRead(*this, handle, old::kCardForegift, "CUK", deposit).has_value();
}

bool OldQVProtocol::SetAllowCharge(OldHandle handle, uint8_t format, const char* entry, int32_t amount) {
  const std::string_view text = TextOf(entry);
  // A null entry has become an empty text through TextOf, so this one test refuses both.
  if (text.empty() || !IsValidHandle(handle)) return false;
  UseSlot(handle);
  if (format == kWholeEntryFormat) {
    // card,value[,byte]: the card as given, the amount, the value and the byte in hex.
    const size_t first = text.find(',');
    // At least one comma is required: the part before it is the card, and the value must follow.
    if (first == std::string_view::npos) return false;
    const std::string_view card = text.substr(0, first);
    std::string_view rest = text.substr(first + 1);
    const size_t second = rest.find(',');
    int64_t value = 0;
    int64_t byte = 0;
    if (second == std::string_view::npos) {
      value = FieldNumber(rest, 0);
    } else {
      // The fallback depends on the form. An unreadable value counts as 1 when a third part
      // follows, but as 0 when it stands alone. "77,5,2" gives value 5 and byte 2; "77,5" gives
      // value 5 and byte 0.
      value = FieldNumber(rest.substr(0, second), 1);
      byte = FieldNumber(rest.substr(second + 1), 0);
    }
    // The card comes first here and the amount is hex, the reverse of the other formats. Amount
    // 100, value 5 and byte 2 follow the card as 00000064, 0005 and 02. The casts keep the last
    // two within their four and two digits.
    const std::string command = OldCommandText("CHA")
                                    .Text(card)
                                    .Hex(static_cast<uint32_t>(amount), 8)
                                    .Hex(static_cast<uint16_t>(value), 4)
                                    .Hex(static_cast<uint8_t>(byte), 2)
                                    .str();
    return oldops::Set(*this, handle, command);
  }
  // Stays empty until a card field has been encoded; an empty field ends the call below before
  // anything is sent.
  std::optional<std::string> field;
  // Up to ten characters are the card number alone; anything longer must begin with the
  // three-digit number.
  if (text.size() <= kShortEntry) {
    field = EncodeCardNo(text, {}, format, 0);
  } else {
    // A long entry: three decimal digits n, then the card; n replaces characters 3 to 6 of
    // the card field as four hex digits.
    const auto n = old::ParseWholeNumber<uint32_t>(text.substr(0, 3), 10);
    if (!n) return false;
    // Three zeros take the place of the removed digits, so the card is encoded at its full length
    // and its digits keep their positions.
    field = EncodeCardNo("000" + std::string(text.substr(3)), {}, format, 0);
    // The size test keeps the replaced range inside the field; a shorter field is refused. With n
    // = 16 the four characters become 0010.
    if (field && field->size() >= 6) field->replace(2, 4, OldCommandText().Hex(*n, 4).str());
    else field.reset();
  }
  if (!field || field->empty()) return false;
  // The amount is decimal here, padded to five digits, and a comma separates it from the card
  // field.
  return oldops::Set(*this, handle, OldCommandText("CHA").Dec(amount, 5).Text(",").Text(*field).str());
}

bool OldQVProtocol::SetSecurityCode(OldHandle handle, const char* first, const char* second) {
  if (first == nullptr || second == nullptr || !IsValidHandle(handle)) return false;
  const std::string second_command = OldCommandText("CF").Text(second).str();
  // This class gets only the second code. The first is not sent, though it must still be non-null
  // to pass the check above.
  if (oldops::DeviceClass(*this, handle) == old::kOldClass1) {
    // First-generation terminals take the code without answering.
    const bool ok = WriteCommand(handle, AsBytes(second_command), OldSecrecy::kCarriesSecret);
    // With no answer to wait for, the pause is what separates this write from the next command. It
    // runs after a failed write too.
    std::this_thread::sleep_for(oldops::kUnansweredPause);
    return ok;
  }
  // "CG" with the first code has to be accepted before "CF" with the second goes out; a refusal
  // here leaves the second unsent. Both are marked as carrying a secret.
  if (!oldops::Set(*this, handle, OldCommandText("CG").Text(first).str(), kCommandTimeoutMs,
                   OldSecrecy::kCarriesSecret))
    return false;
  return oldops::Set(*this, handle, second_command, kCommandTimeoutMs, OldSecrecy::kCarriesSecret);
}

bool OldQVProtocol::ReadFixMoneyOfZone(OldHandle handle, char* out) {
  const auto reply = oldops::Read(*this, handle, "CIU");
  return reply && old::PutText(out, kOldReadTextSize, *reply);
}

bool OldQVProtocol::SetFixMoneyOfZone(OldHandle handle, const char* text) {
  if (text == nullptr) return false;
  // Sent as a read, so success means that a valid reply came back; its content is not looked at.
  return oldops::Read(*this, handle, OldCommandText("CIU").Text(text).str()).has_value();
}

bool OldQVProtocol::ReadSystemCheck(OldHandle handle, int32_t* value) { return HexRead(*this, handle, "CHI", value); }

bool OldQVProtocol::SetSystemCheck(OldHandle handle, int32_t value) {
  // Only the low byte is sent, which keeps the field at two hex digits: 258 goes as 02.
  return oldops::Set(*this, handle, OldCommandText("CHI").Hex(static_cast<uint8_t>(value), 2).str());
}

bool OldQVProtocol::ReadSystemMode(OldHandle handle, int32_t* value) { return HexRead(*this, handle, "CHG", value); }

bool OldQVProtocol::SetSystemMode(OldHandle handle, int32_t value) {
  return oldops::Set(*this, handle, OldCommandText("CHG").Hex(static_cast<uint8_t>(value), 2).str());
}

bool OldQVProtocol::ReadSystemCardRange(OldHandle handle, char* first, char* last) {
  const auto reply = oldops::Read(*this, handle, "CHH");
  if (!reply) return false;
  const std::string_view r(*reply);
  old::PutText(first, kOldRangeTextSize, r.substr(0, kRangeDigits));
  // The second number starts at character 11. The start is held to the reply's length because
  // substr throws beyond the end; a reply of ten characters or fewer gives an empty last number
  // and the call still succeeds.
  old::PutText(last, kOldRangeTextSize, r.substr(std::min(r.size(), kRangeDigits), kRangeDigits));
  return true;
}

bool OldQVProtocol::SetSystemCardRange(OldHandle handle, const char* first, const char* last) {
  // Card numbers: a sign would shift the second number.
  const auto from = old::ParseWholeNumber<uint64_t>(TextOf(first), 10);
  const auto to = old::ParseWholeNumber<uint64_t>(TextOf(last), 10);
  if (!from || !to || *from > kMaxRange || *to > kMaxRange) return false;
  // Both numbers are padded to ten digits, the same split ReadSystemCardRange uses: 1 to 500 goes
  // as "CHH", 0000000001, 0000000500.
  const std::string command = OldCommandText("CHH")
                                  .Dec(static_cast<int64_t>(*from), static_cast<int>(kRangeDigits))
                                  .Dec(static_cast<int64_t>(*to), static_cast<int>(kRangeDigits))
                                  .str();
  return oldops::Set(*this, handle, command);
}

bool OldQVProtocol::SetClientCode(OldHandle handle, int32_t code) {
  if (!InRange(code, kMaxClientCode)) return false;
  // The slot's copy of the code is changed only after the terminal has accepted it, so a refused
  // code never replaces the remembered one.
  if (!oldops::Set(*this, handle, OldCommandText("CH5").Hex(static_cast<uint32_t>(code), 2).str())) return false;
  const int index = FindSessionSlot(handle);
  // Index 0 means that the handle has no session slot; the setting still counts as done.
  if (index != 0) Slot(index).client_code = code;
  return true;
}

}  // namespace qv
