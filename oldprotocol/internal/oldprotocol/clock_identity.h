// What an old-protocol clock says about itself in answer to "CK", and what the driver derives
// from it: model number, firmware version, reader kind, sub-kind, device class and the record
// format of its stored records. Pure functions over the reply text; the driver keeps the
// results in the link slot.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/device_models.h"

namespace qv::old {

// Model numbers come from the drivers' one model table (common/device_models.h).

// Device classes: 1 the first generation, 2 the common one, 3 devices whose commands carry
// the check byte. 0 while unknown.
enum TOldDeviceClass : int32_t { kOldClassUnknown = 0, kOldClass1 = 1, kOldClass2 = 2, kOldClass3 = 3 };

// The class a model belongs to.
TOldDeviceClass GetModelClass(int32_t model);

// Consumption terminals: their records are decoded differently.
constexpr bool IsConsumptionModel(int32_t model) { return model == kModelK09 || model == kModelK69; }
// Models whose card fields use the special card-number window of versions 1.25 to 1.3.
constexpr bool IsSpecialCardModel(int32_t model) {
  return model == kModelK68 || model == kModelK64 || model == kModelK65 || model == kModelK66;
}
// Models without a record-total command.
constexpr bool LacksRecordTotal(int32_t model) {
  return model == kModelK71 || model == kModelK74 || model == kModelK77;
}

struct ClockIdentity {
  int32_t model = 0;
  double version = 0.0;
  int32_t reader = 0;         // 1 'C', 0 'D', 2 neither, 3 a further character after the letter
  bool reader_suffix = false;  // that further character is 'R'
  int32_t sub_kind = 1;
  TOldDeviceClass device_class = kOldClassUnknown;
};

// Parses an identification text. Nullopt when it does not read as one (two fields, a field
// without digits, an unknown one-field text).
std::optional<ClockIdentity> ParseIdentReply(std::string_view reply);

// The display name of a clock from its identification text; empty when the text does not
// name one.
std::string ClockModelName(std::string_view reply);

// Record format (record bytes: 32 -> 16, 42 -> 21, 64 -> 32, 128 -> 64; 256 has no layout here)
// as the identification read decides it.
int32_t RecordFormatOfIdentity(int32_t model, double version, int32_t reader, int32_t sub_kind);
// As an explicit model setting decides it (fewer cases than the identification read).
int32_t RecordFormatOfModelSetting(int32_t model, double version, int32_t reader, int32_t sub_kind);
// K09 firmware whose version, written as shortest decimal text, has '2' as its fifth character
// stores the wider records.
bool HasVersionDigitFlag(int32_t model, double version);
// K09 and K69 of sub-kinds 2 to 4 keep their records in pages.
constexpr bool HasSubKindPages(int32_t model, int32_t sub_kind) {
  return IsConsumptionModel(model) && sub_kind >= 2 && sub_kind <= 4;
}

// "CALL" with the address as 2 upper-case hex digits (width 1) or 4 (width 2).
std::string CallCommand(int32_t address, int32_t width);
// The addresses a "CALW" reply lists, separated by ';' and without '#', and their count.
struct CallWaitList {
  std::string text;
  int32_t count = 0;
};
CallWaitList ParseCallWaitReply(std::string_view reply, char terminator);

}  // namespace qv::old
