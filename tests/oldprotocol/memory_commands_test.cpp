// RAM, EEPROM and flash reads and writes, the watchdog, the service mode and the device reset,
// against the simulated old-protocol clock's memory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <string>
#include <vector>

#include "clock_link.h"
#include "common/hex.h"
#include "oldprotocol/old_command_text.h"
#include "platform/serial.h"
#include "sim/ascii/multidrop.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;
using sim::Fault;

// Checks the memory commands first as texts on the wire and then by their effect on the simulated
// clock's memory. The helpers build patterned data and the command lists expected for a flash
// page, which takes sixteen units of 16 bytes. The service mode tests follow the ENTER and CALL
// exchange and the change of port speed. The reset tests build on both, since some models need the
// service mode before their guard bytes can be written and the clock restarted.
std::array<uint8_t, 16> Unit(uint8_t first) {
  std::array<uint8_t, 16> u{};
  for (size_t i = 0; i < u.size(); ++i) u[i] = static_cast<uint8_t>(first + i);
  return u;
}
const auto kUnit = Unit(0xA0);
// The digits of kUnit written out, so expected texts do not depend on the HexOf helper.
const std::string kUnitHex = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF";

std::vector<uint8_t> Page(uint8_t seed) {
  std::vector<uint8_t> page(256);
  // The step of 7 is odd, so the 256 bytes of a page all differ and a unit stored at the wrong
  // place shows up in a comparison.
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(seed + i * 7);
  return page;
}

std::string HexOf(const uint8_t* bytes, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) AppendHex2(s, bytes[i]);
  return s;
}

std::vector<std::string> FlashReads(uint32_t page) {
  std::vector<std::string> texts;
  // A page starts at page * 256 and is read in steps of 16: unit 3 of page 2 is at 560, which
  // gives C03000230.
  for (uint32_t i = 0; i < 16; ++i) texts.push_back(OldCommandText("C03").Hex(page * 256 + 16 * i, 6).str());
  return texts;
}

std::vector<std::string> FlashWrites(const std::vector<uint8_t>& page, uint32_t number) {
  std::vector<std::string> texts;
  // The units first go to addresses 0F00 to 0FF0 with C05, the command that also writes EEPROM
  // units. Only the closing C06 names the flash page, so an interrupted write leaves the page as
  // it was.
  for (size_t i = 0; i < 16; ++i) texts.push_back("C050F" + Hex2(static_cast<uint8_t>(16 * i)) + HexOf(&page[16 * i], 16));
  texts.push_back(OldCommandText("C06").Hex(number, 4).str() + "0F");
  return texts;
}

TEST(MemoryCommands, CommandsOnTheWire) {
  // Static, because the lambdas in the table capture nothing and could not use ordinary locals.
  static uint8_t buffer[256];
  static const std::vector<uint8_t> page = Page(3);
  // The address width sets the limits: two hex digits for RAM, four for EEPROM and six for flash.
  // Flash page 0x10000 would start at 0x1000000, one past the last six-digit address. Calls out of
  // range or without a buffer fail with nothing sent.
  RunCommandCases({
      {"RAM read", 3, [](D& d, OldHandle h) { return d.ReadRAMData(h, 0x1A, buffer); }, {"C011A"}, true},
      {"RAM read at 256", 3, [](D& d, OldHandle h) { return d.ReadRAMData(h, 256, buffer); }, {}, false},
      {"RAM read at -1", 3, [](D& d, OldHandle h) { return d.ReadRAMData(h, -1, buffer); }, {}, false},
      {"RAM read without a buffer", 3, [](D& d, OldHandle h) { return d.ReadRAMData(h, 0, nullptr); }, {}, false},
      {"RAM byte", 3, [](D& d, OldHandle h) { return d.WriteRAMByte(h, 5, 0xAB); }, {"C0405AB"}, true},
      {"RAM byte at 256", 3, [](D& d, OldHandle h) { return d.WriteRAMByte(h, 256, 1); }, {}, false},
      {"EEPROM read", 3, [](D& d, OldHandle h) { return d.ReadEEPROMData(h, 0x180, buffer); }, {"C020180"}, true},
      {"EEPROM read at 65536", 3, [](D& d, OldHandle h) { return d.ReadEEPROMData(h, 0x10000, buffer); }, {},
       false},
      {"EEPROM byte", 3, [](D& d, OldHandle h) { return d.WriteEEPROMByte(h, 62, 0); }, {"C07003E00"}, true},
      {"EEPROM unit", 3, [](D& d, OldHandle h) { return d.WriteEEPROMData(h, 0xFFF0, kUnit.data()); },
       {"C05FFF0" + kUnitHex}, true},
      {"EEPROM unit without a buffer", 3, [](D& d, OldHandle h) { return d.WriteEEPROMData(h, 0, nullptr); }, {},
       false},
      {"flash read", 3, [](D& d, OldHandle h) { return d.ReadFlashData(h, 0xABCDEF, buffer); }, {"C03ABCDEF"},
       true},
      {"flash read past 24 bits", 3, [](D& d, OldHandle h) { return d.ReadFlashData(h, 0x1000000, buffer); }, {},
       false},
      {"flash page 2", 3, [](D& d, OldHandle h) { return d.ReadFlashPageData(h, 2, buffer); }, FlashReads(2), true},
      {"flash page past six digits", 3, [](D& d, OldHandle h) { return d.ReadFlashPageData(h, 0x10000, buffer); },
       {}, false},
      {"flash page write", 3, [](D& d, OldHandle h) { return d.WriteFlashPageData(h, 0x12, page.data()); },
       FlashWrites(page, 0x12), true},
      {"flash page write past 65535", 3,
       [](D& d, OldHandle h) { return d.WriteFlashPageData(h, 0x10000, page.data()); }, {}, false},
      {"watchdog", 3, [](D& d, OldHandle h) { return d.WatchDogTest(h); }, {"C00"}, true},
  });
}

TEST(MemoryCommands, RoundTripsThroughTheClocksMemory) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  D& d = *link.driver.get();
  uint8_t unit[16] = {};

  ASSERT_TRUE(d.WriteRAMByte(link.handle, 0x21, 0x5C));
  EXPECT_EQ(link.device.Ram(0x21, 1), Bytes{0x5C});
  link.device.SetRam(0x40, Bytes(kUnit.begin(), kUnit.end()));
  ASSERT_TRUE(d.ReadRAMData(link.handle, 0x40, unit));
  EXPECT_EQ(HexOf(unit, 16), kUnitHex);

  ASSERT_TRUE(d.WriteEEPROMData(link.handle, 0x200, kUnit.data()));
  // Overwrites the sixth byte of the unit just written (0x205 - 0x200 = 5), so the A5 must come
  // back as 00 with its neighbours unchanged.
  ASSERT_TRUE(d.WriteEEPROMByte(link.handle, 0x205, 0x00));
  ASSERT_TRUE(d.ReadEEPROMData(link.handle, 0x200, unit));
  EXPECT_EQ(HexOf(unit, 16), "A0A1A2A3A400A6A7A8A9AAABACADAEAF");

  const std::vector<uint8_t> page = Page(9);
  // Page 0x0321 is the memory from 0x032100, so the single read at 0x032110 further down returns
  // the second unit, bytes 16 to 31.
  ASSERT_TRUE(d.WriteFlashPageData(link.handle, 0x0321, page.data()));
  EXPECT_EQ(link.device.Memory(0x032100, 256), Bytes(page.begin(), page.end()));
  std::vector<uint8_t> back(256);
  ASSERT_TRUE(d.ReadFlashPageData(link.handle, 0x0321, back.data()));
  EXPECT_EQ(back, page);
  ASSERT_TRUE(d.ReadFlashData(link.handle, 0x032110, unit));
  EXPECT_EQ(Bytes(unit, unit + 16), Bytes(page.begin() + 16, page.begin() + 32));
}

TEST(MemoryCommands, ReadReplies) {
  struct Case {
    const char* name;
    std::string reply;
    bool ram_ok;    // read with the reply check
    bool flash_ok;  // read without it
  };
  // Hex digits are counted, not characters: blanks between the pairs are skipped, and digits
  // beyond the 32nd are ignored. Too few digits or a character that is not hex fails the read,
  // with or without the reply check.
  const Case cases[] = {
      {"32 digits", kUnitHex, true, true},
      {"more behind them", kUnitHex + "0011", true, true},
      {"blanks between the pairs", "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF", true, true},
      {"lower case", "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf", true, true},
      {"31 digits", kUnitHex.substr(0, 31), false, false},
      {"32 characters, fewer digits", "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 A", false, false},
      {"no hex", "A0A1A2A3A4A5A6A7A8A9AAABACADAEAG", false, false},
      {"refused", "NSPT", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    link.Answer("C01", c.reply);
    link.Answer("C03", c.reply);
    uint8_t unit[16] = {};
    EXPECT_EQ(link.driver->ReadRAMData(link.handle, 1, unit), c.ram_ok);
    if (c.ram_ok) {
      EXPECT_EQ(HexOf(unit, 16), kUnitHex);
    }
    EXPECT_EQ(link.driver->ReadFlashData(link.handle, 1, unit), c.flash_ok);
  }
}

TEST(MemoryCommands, FaultsOfTheReply) {
  TimeoutScale fast(0.3);
  for (const Fault fault : {Fault::kSilence, Fault::kShort, Fault::kLate, Fault::kEmpty}) {
    SCOPED_TRACE(sim::FaultName(fault));
    ClockLink link(Wire::kPty);
    ASSERT_TRUE(link.ready());
    // The late reply has to come after the shortened wait has run out; a smaller delay or a larger
    // scale could let it arrive in time and the read succeed.
    link.carrier->SetLateDelay(std::chrono::milliseconds(800));
    link.carrier->Arm(fault);
    uint8_t unit[16] = {};
    EXPECT_FALSE(link.driver->ReadEEPROMData(link.handle, 0x10, unit));
  }
}

TEST(MemoryCommands, PageReadAndWriteStopAtTheFirstFailure) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  // Only the fourth unit gets a bad reply, 20 digits instead of 32, so exactly four reads must
  // reach the clock.
  link.Answer("C03000230", kUnitHex.substr(0, 20));
  std::vector<uint8_t> page(256);
  EXPECT_FALSE(link.driver->ReadFlashPageData(link.handle, 2, page.data()));
  const auto reads = FlashReads(2);
  EXPECT_EQ(Texts(link.device), std::vector<std::string>(reads.begin(), reads.begin() + 4));

  ClockLink write(Wire::kUdp);
  ASSERT_TRUE(write.ready());
  // The fourth unit is refused. The clock's page stays zero even though three units were accepted,
  // since the C06 that stores them is not sent.
  write.Answer("C050F30", "ERROR");
  EXPECT_FALSE(write.driver->WriteFlashPageData(write.handle, 7, page.data()));
  EXPECT_EQ(Texts(write.device).size(), 4u) << "no further unit and no page write";
  EXPECT_EQ(write.device.Memory(0x0700, 256), Bytes(256, 0));
}

// --- Service mode ---

class ServiceMode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(link.ready());
    link.device.SetAddress(0x12);
  }
  // A reference to the driver's own slot, so checks made after a call see the state which that
  // call left.
  TOldSessionSlot& slot() { return link.driver->Slot(link.slot()); }
  // Asks the platform for the port's real speed, -1 if that fails. The slot's baud is only the
  // driver's record of it, so the tests check both.
  int32_t PortBaud() {
    platform::LineSettings s;
    return platform::GetLineSettings(link.handle, s) ? s.baud_rate : -1;
  }

  // The service mode changes the line speed, which needs a serial link.
  ClockLink link{Wire::kPty};
};

TEST_F(ServiceMode, EnterCallsTheClockItAnswersFor) {
  D& d = *link.driver.get();
  // With address -1 the driver does not know which clock is there. The reply to ENTER supplies the
  // address, and that clock is then called, hence CALL12.
  ASSERT_TRUE(d.EnterTestMode(link.handle, -1, false));
  EXPECT_EQ(Texts(link.device), (std::vector<std::string>{"ENTER", "CALL12"}));
  EXPECT_TRUE(link.device.service_mode());
  EXPECT_TRUE(slot().test_mode);
  EXPECT_TRUE(slot().called);
  EXPECT_EQ(slot().baud, 38400);
  EXPECT_EQ(PortBaud(), 38400);

  // Once in the service mode, a further request only calls (and the called clock is identified).
  ASSERT_TRUE(d.EnterTestMode(link.handle, 0x12, false));
  EXPECT_EQ(Texts(link.device), (std::vector<std::string>{"ENTER", "CALL12", "CALL12", "CK"}));
}

TEST_F(ServiceMode, RestoreTakesTheClockAndPortBackToTheLineSpeed) {
  D& d = *link.driver.get();
  ASSERT_EQ(slot().baud, 9600);
  // A clock already called is released with END before ENTER goes out; the test above starts
  // without a call and sends no END.
  ASSERT_TRUE(d.CallClockByAddr(link.handle, 0x12));
  // With the last argument true, the speed raised by the service mode is taken back. CIC00 sets
  // the clock to speed code 0, and port and slot return to the 9600 they had before. Both ends
  // have to change, or they could no longer talk to each other.
  ASSERT_TRUE(d.EnterTestMode(link.handle, 0x12, true));
  EXPECT_EQ(Texts(link.device), (std::vector<std::string>{"CALL12", "END", "ENTER", "CALL12", "CIC00"}));
  EXPECT_EQ(link.device.baud_code(), 0);
  EXPECT_EQ(slot().baud, 9600);
  EXPECT_EQ(PortBaud(), 9600);
}

TEST_F(ServiceMode, FailuresLeaveTheFlagCleared) {
  D& d = *link.driver.get();
  link.carrier->Arm(Fault::kSilence);
  {
    TimeoutScale fast(0.3);
    EXPECT_FALSE(d.EnterTestMode(link.handle, -1, false));
  }
  EXPECT_EQ(Texts(link.device), std::vector<std::string>{"ENTER"});
  EXPECT_FALSE(slot().test_mode);

  link.device.Handle("ENTER", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>("NSPT"); });
  EXPECT_FALSE(d.EnterTestMode(link.handle, -1, false));
  EXPECT_EQ(Texts(link.device).size(), 2u) << "no call after a refusal";
  EXPECT_EQ(PortBaud(), 9600);

  // Without a slot there is no state to change, so nothing is sent and the count of commands stays
  // at 2.
  EXPECT_FALSE(d.EnterTestMode(12345, -1, false)) << "a handle without a slot";
  EXPECT_EQ(Texts(link.device).size(), 2u);
}

TEST(ServiceModeOnALine, OnlyAClockAloneOnItsLineAnswersTheRequest) {
  constexpr int kComPort = 6;
  for (const bool alone : {true, false}) {
    SCOPED_TRACE(alone ? "alone" : "with another clock");
    TimeoutScale scale(alone ? 1.0 : 0.3);  // only the wait for the silent line is shortened
    sim::ascii::OldClock clock;
    sim::ascii::OldClock other;
    clock.SetAddress(0x21);
    sim::ascii::MultiDropLine line;
    line.Attach(0x21, clock);
    if (!alone) line.Attach(0x22, other);
    PortDriver port(line, kComPort);
    ASSERT_TRUE(port.Start());
    const OldHandle handle = port.driver->OpenPortSlot(kComPort, 9600);
    ASSERT_GT(handle, 0);
    // The request carries no address, so it works only while a single clock shares the line. With
    // two attached it stays unanswered, and then neither mode nor selection changes.
    EXPECT_EQ(port.driver->EnterTestMode(handle, -1, false), alone);
    EXPECT_EQ(clock.service_mode(), alone);
    EXPECT_EQ(line.selected(), alone ? std::optional<uint16_t>(0x21) : std::nullopt);
    port.driver->ClosePort(handle);
  }
}

// --- Device reset ---

// Sets a setting through the environment for one test.
class ScopedSetting {
 public:
  // setenv copies the value but the name is kept as a pointer for the destructor, so it has to
  // outlive this object; the tests pass literals.
  ScopedSetting(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  // Removes the variable instead of restoring an earlier value, so nested settings of one name
  // leave it unset once the inner one ends.
  ~ScopedSetting() { unsetenv(name_); }

 private:
  const char* name_;
};

// A model other than 0 decides the reset by itself, whatever the slot says; with 0 the slot's
// class and model are used.
struct ResetCase {
  const char* name;
  int32_t model;
  int32_t slot_class;  // the slot's class (with model 0: the slot's model is `slot_model`)
  int32_t slot_model;
  std::vector<std::string> commands;
  bool result;
  size_t fresh_starts;
};

void RunResetCases(const std::vector<ResetCase>& cases) {
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClockLink link(Wire::kPty);
    ASSERT_TRUE(link.ready());
    link.device.AddRecord(Bytes{1, 2, 3});
    Identify(link, c.slot_class, c.slot_model);
    EXPECT_EQ(link.driver->ResetClock(link.handle, c.model), c.result);
    // Waits for the expected number of commands, so the comparison does not run before the last
    // one has reached the clock.
    WaitForCommands(link.device, c.commands.size());
    EXPECT_EQ(Texts(link.device), c.commands);
    EXPECT_EQ(link.device.fresh_starts(), c.fresh_starts);
  }
}

// Both are C05 writes with a four-digit address and twelve hex digits. The K09 text starts at
// 003E, the K58 text one byte later at 003F. A K09 reset ends in a fresh start of the clock, a K58
// reset does not.
const std::string kGuardK09 = "C05003E000000000000";
const std::string kGuardK58 = "C05003F00FFFFFFFFFF";

TEST(DeviceReset, ByModelAndClass) {
  // Three ways lead to a reset: CJW alone, clearing the bytes at 003E and 003F one by one, or the
  // same after ENTER and CALL. The last two end with C00, the watchdog command, which restarts the
  // clock, so the guard bytes have to be written before it. A K09 or K58 without its configured
  // command is refused with nothing sent.
  RunResetCases({
      {"K20 initialises", 20, 3, 0, {"CJW"}, true, 0},
      {"K59 initialises", 59, 3, 0, {"CJW"}, true, 0},
      {"class 2 clears the guard bytes", 30, 3, 0, {"C07003E00", "C07003F00", "C00"}, true, 1},
      {"the slot's class 2", 0, 2, 30, {"C07003E00", "C07003F00", "C00"}, true, 1},
      {"the slot's K20", 0, 3, 20, {"CJW"}, true, 0},
      {"class 1", 51, 3, 0, {}, false, 0},
      {"class unknown", 0, 0, 0, {}, false, 0},
      {"class 3 through the service mode", 61, 2, 0,
       {"ENTER", "CALL01", "C07003E00", "C07003F00", "C00"}, true, 1},
      {"K09 without its guard command", 9, 3, 0, {}, false, 0},
      {"K58 without its guard command", 58, 3, 0, {}, false, 0},
  });
}

TEST(DeviceReset, GuardCommandsComeFromTheSettings) {
  const ScopedSetting k09("QV_RESET_GUARDK09", kGuardK09.c_str());
  const ScopedSetting k58("QV_RESET_GUARDK58", kGuardK58.c_str());
  RunResetCases({
      {"K09", 9, 3, 0, {"ENTER", "CALL01", kGuardK09, "C00"}, true, 1},
      {"K69", 69, 3, 0, {"ENTER", "CALL01", kGuardK09, "C00"}, true, 1},
      {"the slot's K67 of class 3", 0, 3, 67, {"ENTER", "CALL01", kGuardK09, "C00"}, true, 1},
      {"K58", 58, 3, 0, {"ENTER", "CALL01", kGuardK58, "C00"}, true, 0},
  });
  // One text is too short, one is not a C05 write and one ends in a character that is not hex;
  // each counts as no command at all. This loop has to come after the valid cases, because the
  // inner setting removes the variable when it ends.
  for (const char* bad : {"C05003E0000000000", "C01003E000000000000", "C05003E00000000000G"}) {
    const ScopedSetting wrong("QV_RESET_GUARDK09", bad);
    RunResetCases({{bad, 9, 3, 0, {}, false, 0}});
  }
}

TEST(DeviceReset, ServiceModeLeavesThePortAtItsSpeed) {
  ClockLink link(Wire::kPty);
  ASSERT_TRUE(link.ready());
  link.device.SetAddress(0x0123);
  ASSERT_TRUE(link.driver->ResetClock(link.handle, 62));
  WaitForCommands(link.device, 5);
  // An address above FF is called with four digits, where 0x12 took only two.
  EXPECT_EQ(Texts(link.device).at(1), "CALL0123");
  platform::LineSettings s;
  ASSERT_TRUE(platform::GetLineSettings(link.handle, s));
  // The reset does not ask for the old speed back, unlike EnterTestMode with its last argument
  // true, so the port stays at the service mode's 38400.
  EXPECT_EQ(s.baud_rate, 38400);
}

TEST(DeviceReset, StopsAtTheFirstFailingStep) {
  {
    TimeoutScale fast(0.3);
    ClockLink link(Wire::kPty);
    ASSERT_TRUE(link.ready());
    link.carrier->Arm(Fault::kSilence);
    EXPECT_FALSE(link.driver->ResetClock(link.handle, 61));
    EXPECT_EQ(Texts(link.device), std::vector<std::string>{"ENTER"});
  }
  {
    ClockLink link(Wire::kPty);
    ASSERT_TRUE(link.ready());
    // The first guard byte is written and the second refused. Without both the reset gives up
    // before C00, so the clock must not have restarted.
    link.Answer("C07003F", "ERROR");
    EXPECT_FALSE(link.driver->ResetClock(link.handle, 30));
    EXPECT_EQ(Texts(link.device), (std::vector<std::string>{"C07003E00", "C07003F00"}));
    EXPECT_EQ(link.device.restarts(), 0u);
  }
}

}  // namespace
}  // namespace qv::testing
