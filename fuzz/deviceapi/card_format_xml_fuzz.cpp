// Card-format XML texts come from hosts and from the setup dialog's files: whatever they hold,
// the parser either refuses them before a device hears anything, or hands the device records
// that fit their fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "deviceapi/card_format_xml.h"

namespace {

using namespace qv::deviceapi;
using qv::AIDEntry;
using qv::M1FormatEntry;

// Stands in for the device that WriteCardFormatXml writes to: each write override traps on
// arguments outside its ranges, then counts itself in calls, which lets the entry point tell a
// text refused up front from one refused midway.
class RecordingDevice final : public CardFormatDevice {
 public:
  int calls = 0;
  // The reads return 9, leave their outputs untouched and are not counted in calls.
  int32_t ReadCheckCardParam(int32_t*, int32_t*) override { return 9; }
  int32_t ReadReaderAIDInfo(AIDEntry*) override { return 9; }
  int32_t ReadM1CardFormatParam(int32_t, M1FormatEntry*) override { return 9; }
  int32_t ReadCardGetValueMode(int32_t*, int32_t*, int32_t*, int32_t*) override { return 9; }
  int32_t SetCheckCardParam(int32_t m1, int32_t cpu) override {
    Expect(m1 >= 0 && m1 <= 255 && cpu >= 0 && cpu <= 255);
    return Call();
  }
  int32_t WriteRFIDCardPassword(int32_t index, const char* password, int32_t length) override {
    Expect(index >= 0 && index <= 255 && length >= 0 && length <= 511 && password != nullptr);
    // Scans up to the NUL, so the null test above must come first; a length shorter than the text
    // passes.
    Expect(std::char_traits<char>::length(password) >= static_cast<size_t>(length));
    return Call();
  }
  int32_t SetM1CardFormatParam(int32_t index, const M1FormatEntry& e, int32_t in_use) override {
    Expect(index >= 0 && index < 8 && e.SectionCount >= 0 && e.SectionCount <= 16);
    if (in_use) {
      // Three sections need a length of 17, sixteen need 82; an entry not in use skips this.
      Expect(e.length == e.SectionCount * 5 + 2);
      for (int32_t s = 0; s < e.SectionCount; ++s)
        Expect(e.sections[s].PwdType >= 0 && e.sections[s].PwdType <= 127 && e.sections[s].PwdAorB >= 0 &&
               e.sections[s].PwdAorB <= 1 && e.sections[s].BlockIndex >= 0 && e.sections[s].BlockIndex <= 255);
    }
    return Call();
  }
  int32_t SetReaderAIDInfo(int32_t index, const AIDEntry& e, int32_t length) override {
    // Zero passes alone and skips the field checks below; 1 to 17 trap.
    Expect(index >= 0 && index < 8 && (length == 0 || (length >= 18 && length <= 34)));
    if (length != 0) Expect(e.AIDType >= 0 && e.AIDType <= 3 && e.Select >= 0 && e.Select <= 1);
    return Call();
  }

 private:
  static void Expect(bool condition) {
    if (!condition) __builtin_trap();
  }
  // Writes always succeed, so no failure starts with them.
  int32_t Call() {
    ++calls;
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The copy adds the terminator data lacks; c_str() readers stop at an embedded NUL.
  const std::string text(reinterpret_cast<const char*>(data), size);
  RecordingDevice device;
  const int32_t result = WriteCardFormatXml(device, text.c_str());
  if (result != 0 && device.calls != 0) __builtin_trap();
  return 0;
}
