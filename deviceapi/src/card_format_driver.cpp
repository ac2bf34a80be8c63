// The card format read from and written to the current-protocol driver of a controller.
#include <string.h>

#include <cctype>
#include <string>
#include <string_view>

#include "deviceapi/card_format_xml.h"
#include "common/result_codes.h"
#include "driver_controller.h"
#include "platform/settings.h"

namespace qv::deviceapi {
namespace {

// The card-key text the driver scrambles RFID passwords with (9 characters): a setting, never
// built in. Without it the driver refuses every password write with 9.
constexpr char kKeySection[] = "Keys";
constexpr char kCardKeyName[] = "CardKeyText";
constexpr size_t kCardKeyLength = 9;

bool CardKeyConfigured() {
  std::string text = platform::SettingText(kKeySection, kCardKeyName, "");
  const bool ok = text.size() == kCardKeyLength;
  explicit_bzero(text.data(), text.size());
  return ok;
}

// The driver reads a password as hex digit pairs, either case (an odd last digit left out).
bool HexPairs(std::string_view text) {
  const size_t digits = text.size() / 2 * 2;
  for (size_t i = 0; i < digits; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// ---- the controller's driver ---------------------------------------------------------------

class DriverCardFormat final : public CardFormatDevice {
 public:
  explicit DriverCardFormat(IQVProtocol& p) : p_(p) {}
  int32_t ReadCheckCardParam(int32_t* m1_param, int32_t* cpu_param) override {
    int32_t third = 0, fourth = 0;
    return p_.ReadCheckCardParam(m1_param, cpu_param, &third, &fourth);
  }
  int32_t ReadReaderAIDInfo(AIDEntry* table) override { return p_.ReadReaderAIDInfo(table); }
  int32_t ReadM1CardFormatParam(int32_t index, M1FormatEntry* entry) override {
    return p_.ReadM1CardFormatParam(index, entry);
  }
  int32_t ReadCardGetValueMode(int32_t* id_card, int32_t* ic_card, int32_t* telecom, int32_t* mobile) override {
    return p_.ReadCardGetValueMode(id_card, ic_card, telecom, mobile);
  }
  int32_t SetCheckCardParam(int32_t m1_param, int32_t cpu_param) override {
    return p_.SetCheckCardParam(m1_param, cpu_param, 0, 0);
  }
  int32_t WriteRFIDCardPassword(int32_t index, const char* password, int32_t length) override {
    return p_.WriteRFIDCardPassword(index, password, length);
  }
  int32_t SetM1CardFormatParam(int32_t index, const M1FormatEntry& entry, int32_t in_use) override {
    return p_.SetM1CardFormatParam(index, entry, in_use);
  }
  int32_t SetReaderAIDInfo(int32_t index, const AIDEntry& entry, int32_t entry_length) override {
    return p_.SetReaderAIDInfo(index, entry, entry_length);
  }
  // Password writes need the card-key setting and hex texts: refused with the driver's 9 before
  // the switches go out, so a refused write sends nothing.
  int32_t CheckWrite(const CardFormatWrite& plan) override {
    if (plan.passwords.empty()) return kOk;
    if (!CardKeyConfigured()) return kFunctionFailed;
    for (const auto& p : plan.passwords)
      if (!HexPairs(p.password)) return kFunctionFailed;
    return kOk;
  }

 private:
  IQVProtocol& p_;
};

}  // namespace

int32_t ReadCardFormatXml(DriverController& controller, char* out, int32_t* length) {
  DriverCardFormat device(controller.protocol());
  return ReadCardFormatXml(device, out, length);
}

int32_t WriteCardFormatXml(DriverController& controller, const char* gbk_text) {
  DriverCardFormat device(controller.protocol());
  return WriteCardFormatXml(device, gbk_text);
}

}  // namespace qv::deviceapi
