// The card-reader operations of the driver object against a recording card-reader layer: each
// call must reach the function of its name with the arguments unchanged (or converted where the
// interface's types differ) and hand its result back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "card_reader_layer.h"
#include "old_protocol.h"
#include "platform/settings.h"

namespace qv {
namespace {

// Checks that the driver's card-reader operations forward to the right layer function and bring
// its answer back. The fixture installs a layer whose listed functions are recorders; a call made
// through the driver ends in one of them, which writes its name and arguments as text into g_call
// and returns a fixed answer chosen by return type. The tests compare that text with the expected
// one. Recorders are plain static functions without an object, so the recorded text and the buffer
// names are shared through globals, which must be set before an operation runs.
std::string g_call;                            // the last call the recording layer received
// Keyed by untyped address, so char, int32_t, double and byte buffers share one map. A recorder
// sees just the address, and this turns it back into the name used in the expected texts.
std::map<const void*, std::string> g_buffers;  // caller buffers, recorded by name

// The quotes keep text apart from the bare words used for null and for buffer names.
std::string Show(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}
// Null is tested first because a string_view must not be built from a null pointer. A writable
// char* does not land here: the template below matches it more closely, so output buffers show by
// name and constant text by content.
std::string Show(const char* text) { return text == nullptr ? "null" : Show(std::string_view(text)); }
// The loop follows the stored length and not a terminator, so a zero byte inside a command stays
// visible: 02 00 B0 shows as <0200B0>. A null pointer gives <>.
std::string Show(const QVByteText* text) {
  std::string out = "<";
  for (int32_t i = 0; text != nullptr && i < text->length; ++i) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%.2X", text->bytes[i]);
    out += digits;
  }
  return out + ">";
}
// %g drops trailing zeros, so 12.5 shows as 12.5, where std::to_string would give 12.500000.
std::string Show(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
// Takes what the overloads above do not match exactly: integers, bool and pointers to caller
// buffers.
template <typename T>
std::string Show(T value) {
  if constexpr (std::is_pointer_v<T>) {
    const auto found = g_buffers.find(static_cast<const void*>(value));
    // An address outside the map shows as "?", which no expected text contains, so a driver that
    // passed on a buffer of its own would fail the comparison.
    return found == g_buffers.end() ? "?" : found->second;
  } else {
    // The suffix makes a narrowed argument visible. 0x100B0 keeps its low 16 bits, 0x00B0, and
    // shows as 176u16; a bool shows as 1 or 0.
    return std::to_string(value) + (std::is_same_v<T, uint16_t> ? "u16" : "");
  }
}

// Carries a string literal as a template argument, which a bare literal cannot be. Each function
// name thereby gets a Recorder type, and so a static function, of its own.
template <size_t N>
struct Name {
  char text[N];
  // N counts the terminating zero, so it is copied too and the array can be read as an ordinary C
  // string.
  constexpr Name(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// What every recorded function answers, so a test can see the result come back unchanged.
template <typename R>
R Answer() {
  // The untaken branches are discarded at compile time. That matters for std::string, which cannot
  // be built from 37. In the table these answers appear as 1, 37 or the quoted text.
  if constexpr (std::is_same_v<R, bool>) return true;
  else if constexpr (std::is_same_v<R, const char*>) return "READER REPLY";
  else if constexpr (std::is_same_v<R, std::string>) return "SIM TEXT";
  else return R(37);
}

// Left undefined, so a type that is not a function pointer of the form below fails to compile.
template <Name N, typename F>
struct Recorder;
// Splits the pointer type into result and parameters, which gives Call the signature of the layer
// field and lets it be assigned without a cast.
template <Name N, typename R, typename... A>
struct Recorder<N, R (*)(A...)> {
  static R Call(A... args) {
    g_call = std::string(N.text) + "(";
    // Empty for the first argument and a comma afterwards; the fold runs from left to right. With
    // no arguments it does nothing, which leaves texts such as USBTestStatus().
    std::string separator;
    ((g_call += separator + Show(args), separator = ", "), ...);
    g_call += ")";
    return Answer<R>();
  }
};

CardReaderLayer RecordingLayer() {
  CardReaderLayer layer{};
// The field name becomes the recorded text and the target supplies its type alone: inside decltype
// it is never called. A field whose type differs from its target would not compile.
#define QV_RECORDING_FIELD(name, target) layer.name = &Recorder<#name, decltype(&target)>::Call;
  QV_CARD_READER_FUNCTIONS(QV_RECORDING_FIELD)
#undef QV_RECORDING_FIELD
  return layer;
}

class CardReaderOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    driver->set_card_reader_layer(&layer);
    // Filled anew for each test, because every test gets a new fixture object and its buffers may
    // lie at other addresses.
    g_buffers = {{out, "out"}, {&kind, "&kind"}, {&balance, "&balance"}, {&count, "&count"},
                 {name, "name"}, {card, "card"}, {account, "account"}, {bytes, "bytes"}};
    g_call.clear();
  }
  // Declared before the driver, which is given its address, so it is destroyed after the driver.
  CardReaderLayer layer = RecordingLayer();
  ComPtr<OldQVProtocol> driver{new GuardedOldQVProtocol()};
  // Calls go through the interface type, so arguments first take the interface's parameter types
  // and the driver then converts them for the layer.
  IOldQVProtocol& op() { return *driver.get(); }
  char out[64] = {}, name[16] = {}, card[16] = {}, account[16] = {};
  uint8_t bytes[16] = {};
  int32_t kind = 0, count = 0;
  double balance = 0;
};

TEST_F(CardReaderOperations, EachOperationReachesItsFunctionUnchanged) {
  // The explicit length is needed because building from the literal alone would stop at the zero
  // byte.
  const std::string command("\x02\x00\xB0", 3);
  struct Case {
    // A lambda delays the call until the loop has cleared g_call, and turning the result into text
    // lets int, bool and string results share one table.
    std::function<std::string()> call;  // the operation's result, as text
    const char* expected_call;
    const char* expected_result;
  } cases[] = {
      {[&] { return Show(op().GetUSBDevList(out)); }, "GetUSBDevList(out)", "37"},
      {[&] { return Show(op().USBSetDevicePWD("A1B2C3D4E5F6")); }, "USBSetDevicePWD(\"A1B2C3D4E5F6\")", "37"},
      {[&] { return Show(op().USBGetDevicePWDState()); }, "USBGetDevicePWDState()", "37"},
      {[&] { return Show(op().USBSetDevicePWDType(2)); }, "USBSetDevicePWDType(2)", "37"},
      {[&] { return Show(op().USBSetDeviceState(1)); }, "USBSetDeviceState(1)", "37"},
      {[&] { return Show(op().USBReadStatus(555)); }, "USBReadStatus()", "37"},
      {[&] { return Show(op().USBGetVersion(out)); }, "USBGetVersion(out)", "37"},
      {[&] { return Show(op().USBReadSerialNo(out)); }, "USBReadSerialNo(out)", "37"},
      {[&] { return Show(op().USBReadBlock(5, out)); }, "USBReadBlock(5, out)", "37"},
      {[&] { return Show(op().USBWriteBlock(6, "00FF")); }, "USBWriteBlock(6, \"00FF\")", "37"},
      {[&] { return Show(op().USBSetSectorKeys(3, "AA", "BB")); }, "USBSetSectorKeys(3, \"AA\", \"BB\")", "37"},
      {[&] { return Show(op().USBReadSerialNoEx(out)); }, "USBReadSerialNoEx(out)", "37"},
      {[&] { return Show(op().USBReadBlockEx(7, out)); }, "USBReadBlockEx(7, out)", "37"},
      {[&] { return Show(op().USBWriteBlockEx(8, "11")); }, "USBWriteBlockEx(8, \"11\")", "37"},
      {[&] { return Show(op().USBIncrementValue(9, 250)); }, "USBIncrementValue(9, 250)", "37"},
      {[&] { return Show(op().USBDecrementValue(9, -4)); }, "USBDecrementValue(9, -4)", "37"},
      {[&] { return Show(op().USBTestStatus()); }, "USBTestStatus()", "1"},
      {[&] { return Show(op().USBSetSectorKeysEx(4, "CC", nullptr)); }, "USBSetSectorKeysEx(4, \"CC\", null)", "37"},
      {[&] { return Show(op().USBGetSerialNo(out, &kind)); }, "USBGetSerialNo(out, &kind)", "37"},
      {[&] { return Show(op().USBGetBlockData(10, out, 1)); }, "USBGetBlockData(10, out, 1)", "37"},
      {[&] { return Show(op().USBSetBlockData(11, "22", 0)); }, "USBSetBlockData(11, \"22\", 0)", "37"},
      {[&] { return Show(op().USBGetAccount(2, name, card, &balance, &count, account, 1)); },
       "USBGetAccount(2, name, card, &balance, &count, account, 1)", "37"},
      {[&] { return Show(op().USBSetAccount(2, "Li", "123", 12.5, 3, "A1", 0)); },
       "USBSetAccount(2, \"Li\", \"123\", 12.5, 3, \"A1\", 0)", "37"},
      {[&] { return Show(op().USBClearAccount(2, 1)); }, "USBClearAccount(2, 1)", "37"},
      {[&] { return Show(op().USBSetCardPWD(1, "K", 0)); }, "USBSetCardPWD(1, \"K\", 0)", "37"},
      {[&] { return Show(op().USBSetCardPWDAB(1, "KA", "KB", 1)); }, "USBSetCardPWDAB(1, \"KA\", \"KB\", 1)", "37"},
      {[&] { return Show(op().USBSetPWDSECTOR(15, "33", 0)); }, "USBSetPWDSECTOR(15, \"33\", 0)", "37"},
      {[&] { return Show(op().USBChargeICCard(4, 1.25)); }, "USBChargeICCard(4, 1.25)", "37"},
      {[&] { return Show(op().USBUnChargeICCard(4, 0.5)); }, "USBUnChargeICCard(4, 0.5)", "37"},
      {[&] { return Show(op().USBBlockCopyICCard(1, 2)); }, "USBBlockCopyICCard(1, 2)", "37"},
      {[&] { return Show(std::string_view(op().MakeSimCommand("A0B1"))); }, "MakeSimCommand(\"A0B1\")",
       "\"SIM TEXT\""},
      {[&] { return Show(op().GetSimCardSn(out)); }, "GetSimCardSn(out)", "1"},
      {[&] { return Show(op().SimRequest(9, out)); }, "SimRequest(9, out)", "1"},
      {[&] { return Show(op().SimHalt(3)); }, "SimHalt(3)", "1"},
      {[&] { return Show(op().SimAuthentication(9, 1, 2, 3, "KEY")); }, "SimAuthentication(9, 1, 2, 3, \"KEY\")", "1"},
      {[&] { return Show(op().SimGetBlockData(9, 4, out)); }, "SimGetBlockData(9, 4, out)", "1"},
      {[&] { return Show(op().SimSetBlockData(9, 4, "44")); }, "SimSetBlockData(9, 4, \"44\")", "1"},
      {[&] { return Show(op().SimSetAccount(9, 1, "K", "N", "C", 2.5, 4, "A")); },
       "SimSetAccount(9, 1, \"K\", \"N\", \"C\", 2.5, 4, \"A\")", "1"},
      {[&] { return Show(op().SimClearAccount(9, 1, "K")); }, "SimClearAccount(9, 1, \"K\")", "1"},
      {[&] { return Show(op().SimGetAccount(9, 1, "K", name, card, &balance, &count, account)); },
       "SimGetAccount(9, 1, \"K\", name, card, &balance, &count, account)", "1"},
      {[&] { return Show(op().SimIncrement(9, 5, 100)); }, "SimIncrement(9, 5, 100)", "1"},
      {[&] { return Show(op().SimDecrement(9, 5, 7)); }, "SimDecrement(9, 5, 7)", "1"},
      {[&] { return Show(op().SimTransfer(9, 5)); }, "SimTransfer(9, 5)", "1"},
      {[&] { return Show(op().SimSetSectorKeys(9, 7, "KA", "KB")); }, "SimSetSectorKeys(9, 7, \"KA\", \"KB\")", "1"},
      {[&] { return Show(op().SimSetCardAB(9, 2, "NEWKEY", "0123456789AB")); },
       "SimSetCardAB(9, 2, \"NEWKEY\", \"0123456789AB\")", "1"},
      {[&] { return Show(op().SimSetCardAB(9, 2, "NEWKEY", nullptr)); },
       "SimSetCardAB(9, 2, \"NEWKEY\", \"FFFFFFFFFFFF\")", "1"},
      {[&] { return Show(op().SimSetCardAB(9, 2, "NEWKEY", "")); },
       "SimSetCardAB(9, 2, \"NEWKEY\", \"FFFFFFFFFFFF\")", "1"},
      {[&] { return Show(op().SimRequestSN(9, bytes)); }, "SimRequestSN(9, bytes)", "1"},
      {[&] { return Show(std::string_view(op().SendSimpleCmd(4, command, 300))); }, "SendSimpleCmd(4, <0200B0>, 300)",
       "\"READER REPLY\""},
      {[&] { return Show(op().SendComUsbCmd(9, command, out, 0x100B0, 5)); },
       "SendComUsbCmd(9, <0200B0>, out, 176u16, 5)", "1"},
      {[&] { return Show(op().SendNewProtocolCmd(0x0102, bytes, 3, bytes)); },
       "SendNewProtocolCmd(258u16, bytes, 3, bytes)", "37"},
      {[&] { return Show(op().SendUsbNewCmd(0x20301, command, bytes, 800)); },
       "SendUsbNewCmd(769u16, <0200B0>, bytes, 800)", "1"},
  };
  for (const auto& c : cases) {
    // Without this, an operation that reached no function could be compared with the text left by
    // the case before it.
    g_call.clear();
    const std::string result = c.call();
    EXPECT_EQ(g_call, c.expected_call);
    EXPECT_EQ(result, c.expected_result) << c.expected_call;
  }
}

// A site whose cards left the factory with another key names it in the settings.
TEST_F(CardReaderOperations, KeyChangeWithoutOldKeyUsesTheConfiguredFactoryKey) {
  // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/qv_rfsim_XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // the driver looks for them.
  std::ofstream(folder / "qvsuite.ini") << "[RfSim]\nFactoryKey=A0A1A2A3A4A5\n";
  platform::SetSettingsDirOverride(folder);
  g_call.clear();
  op().SimSetCardAB(9, 2, "NEWKEY", nullptr);
  // Lifted before the folder is deleted, so later tests do not look for settings in a folder that
  // no longer exists.
  platform::SetSettingsDirOverride({});
  std::filesystem::remove_all(folder);
  EXPECT_EQ(g_call, "SimSetCardAB(9, 2, \"NEWKEY\", \"A0A1A2A3A4A5\")");
}

}  // namespace
}  // namespace qv
