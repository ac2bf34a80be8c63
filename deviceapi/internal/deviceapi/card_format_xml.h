// The card format of a current-protocol device (check-card switches, reader AID table, M1
// parameter sets, RFID card passwords, card get-value mode) as one XML text, CardFormatXml:
//
//   <CardFormat>
//     <Customer/> <Version>0001</Version>
//     <HardwareParam> <M1Param/> <CPUParam/> </HardwareParam>
//     <RFIDPwdGroup> <RFIDPwd> <PwdIndex/> <Pwd/> <PwdLen/> <Delete/> </RFIDPwd>... <RFIDPwdCount/> </RFIDPwdGroup>
//     <AIDParamGroup> <AID> <Index/> <Select/> <AIDType/> <CardType/> <ParamIndex/> <AIDCode/>
//                           <AIDString/> <Delete/> </AID>... <AIDCount/> </AIDParamGroup>
//     <M1ParamGroup> <M1Param> <Index/> <DataFormatType/> <SectionCount/> <Delete/>
//                              <Section> six values per section... </Section> </M1Param>...
//                    <M1ParamCount/> </M1ParamGroup>
//     <CardGetValueMode> <IDCard/> <ICCard/> <TelecomCard/> <MobileCard/> </CardGetValueMode>
//   </CardFormat>
//
// Texts at the library boundary are GBK (Customer and AIDString may hold Chinese); numbers are
// decimal. A read renders every child element on a line of its own, indented by tabs (CR LF).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/display_card_records.h"

namespace pugi {
class xml_node;
}

namespace qv::deviceapi {

class DriverController;
struct CardFormatWrite;

// The caller's output buffer of ReadCardFormatXml; the text and its NUL must fit.
constexpr size_t kCardFormatXmlSize = 10240;
constexpr int32_t kCardFormatSlots = 8;  // AID entries and M1 parameter sets
constexpr int32_t kAIDPresent = 52;      // state of an AID record that is set

// The device operations the card format is made of; the controller's current-protocol driver
// implements them, a recording device stands in for it in fuzzing.
class CardFormatDevice {
 public:
  virtual ~CardFormatDevice() = default;
  virtual int32_t ReadCheckCardParam(int32_t* m1_param, int32_t* cpu_param) = 0;
  virtual int32_t ReadReaderAIDInfo(AIDEntry* table /* kAIDEntries */) = 0;
  virtual int32_t ReadM1CardFormatParam(int32_t index, M1FormatEntry* entry) = 0;
  virtual int32_t ReadCardGetValueMode(int32_t* id_card, int32_t* ic_card, int32_t* telecom, int32_t* mobile) = 0;
  virtual int32_t SetCheckCardParam(int32_t m1_param, int32_t cpu_param) = 0;
  virtual int32_t WriteRFIDCardPassword(int32_t index, const char* password, int32_t length) = 0;
  virtual int32_t SetM1CardFormatParam(int32_t index, const M1FormatEntry& entry, int32_t in_use) = 0;
  virtual int32_t SetReaderAIDInfo(int32_t index, const AIDEntry& entry, int32_t entry_length) = 0;
  // Checked before the first write: 0 when every write of `plan` can be sent (the settings the
  // writes need are there), else the code the refused write would give; then nothing is sent.
  virtual int32_t CheckWrite(const CardFormatWrite& /*plan*/) { return 0; }
};

// What a CardFormatXml text asks to be written, in the order it is written.
struct CardFormatWrite {
  struct Password {
    int32_t index = 0;
    std::string password;  // GBK; never logged
    int32_t length = 0;    // 0 deletes
  };
  struct M1Set {
    int32_t index = 0;
    M1FormatEntry entry{};
    bool in_use = true;
  };
  struct Aid {
    int32_t index = 0;
    AIDEntry entry{};
    int32_t entry_length = 0;  // 18 + the text's bytes; 0 deletes
  };
  std::optional<std::pair<int32_t, int32_t>> switches;  // M1Param, CPUParam
  // Read for the setup dialog only; nothing of them is written to a device.
  std::string customer;      // GBK
  int32_t aid_count = 0;     // AIDCount as the text states it (0 when missing or not a number)
  std::vector<Password> passwords;
  std::vector<M1Set> m1_sets;
  std::vector<Aid> aids;
};

// Text to records, no device involved: 0, or 12 when the text is no CardFormat document, a
// number is malformed or does not fit its field, an Index lies outside 0-7, a SectionCount
// outside 0-16, an AIDCode is neither 16 "%.2x " groups nor 32 hex digits, or an AIDString is
// longer than 16 bytes.
int32_t ParseCardFormatXml(std::string_view gbk_text, CardFormatWrite& out);
// Lays the children of `root` out one a line, indented by tabs, lines ending in CR LF: the form
// of every card-format text the suite writes.
void IndentCardFormatXml(pugi::xml_node root);

// Records to the device in order; the first non-zero result ends it and is returned.
int32_t WriteCardFormat(const CardFormatWrite& plan, CardFormatDevice& device);

// Reads the device's card format into `out` (kCardFormatXmlSize bytes, zeroed first) and its
// length into `*length`: 0, a read's failure code, or 9 when the text would not fit (the output
// stays zeroed: a cut text is no XML).
int32_t ReadCardFormatXml(CardFormatDevice& device, char* out, int32_t* length);
// Parses the whole text first (12 before anything is written), then writes it.
int32_t WriteCardFormatXml(CardFormatDevice& device, const char* gbk_text);

// The same on the current-protocol driver of a controller whose called device speaks it.
int32_t ReadCardFormatXml(DriverController& controller, char* out, int32_t* length);
int32_t WriteCardFormatXml(DriverController& controller, const char* gbk_text);

}  // namespace qv::deviceapi
