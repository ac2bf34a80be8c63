// Real-time reads, feedback and door state against the simulated old-protocol clock.
#include <gtest/gtest.h>

#include <cstring>

#include "clock_link.h"
#include "oldprotocol/real_record.h"
#include "platform/serial.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;

TOldRealRecord Filled() {
  TOldRealRecord r;
  // A pattern that is neither 0 nor 1 shows which fields a call wrote and which it left alone.
  // Size is set afterwards because it must hold the real size.
  std::memset(&r, 0x5A, sizeof r);
  r.Size = sizeof r;
  return r;
}

TEST(RealTime, RealReadCommandCarriesTheAddress) {
  struct Case {
    int32_t width;
    int32_t address;
    const char* command;
  };
  // With width 1 the address byte is sent twice. With width 2 each byte is followed by its
  // complement, high byte first: 012C goes out as 01 FE 2C D3.
  for (const Case& c : {Case{1, 5, "EO0505"}, Case{2, 0x012C, "EO01FE2CD3"}, Case{2, 5, "EO00FF05FA"}}) {
    SCOPED_TRACE(c.command);
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    // Command checking is switched off to show that this command carries its check byte
    // regardless.
    link.driver->SetLinkCmdVerify(link.handle, 0);
    link.driver->set_address_width(c.width);
    TOldRealRecord r = Filled();
    // An answer without a record still counts as a successful read, so callers have to look at
    // NoRecord and not just the return value.
    ASSERT_TRUE(link.driver->RealReadRecord(link.handle, c.address, &r));
    EXPECT_EQ(Texts(link.device), (std::vector<std::string>{c.command}));
    EXPECT_TRUE(EndsWith(link.received(), OnWire(c.command, true))) << "EO always carries the check byte";
    // No record: the record is cleared behind its size.
    EXPECT_EQ(+r.NoRecord, 1);
    EXPECT_EQ(+r.Size, static_cast<int32_t>(sizeof r));
    EXPECT_EQ(+r.CardNo[0], 0);
    EXPECT_EQ(+r.ConsumeText8[3], 0);
  }
}

TEST(RealTime, RecordsNameTheirDevice) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  // Starts the slot with other values than the first reply implies, so the change to class 3,
  // model 20, reader 1 below must come from decoding that reply.
  Identify(link, 2, 56, 0);
  // Queued replies are taken one per read, so their order has to match the three calls that
  // follow.
  link.device.QueueRealTime("2381424100000023" "003012040126" "25");
  link.device.QueueRealTime("12345");
  link.device.QueueRealTime("0009876543");
  OldQVProtocol& d = *link.driver.get();
  TOldRealRecord r = Filled();
  ASSERT_TRUE(d.RealReadRecord(link.handle, 1, &r));
  EXPECT_STREQ(r.CardNo, "AB123");
  EXPECT_EQ(+r.NoRecord, 0);
  const TOldSessionSlot& slot = d.Slot(link.slot());
  EXPECT_EQ(slot.device_class, 3);
  EXPECT_EQ(slot.model, 20);
  EXPECT_EQ(slot.reader, 1);

  // A reply of no known length is kept in the record, and the read fails.
  r = Filled();
  EXPECT_FALSE(d.RealReadRecord(link.handle, 1, &r));
  EXPECT_STREQ(r.RawReply, "12345");

  uint8_t card[32];
  std::memset(card, 0x5A, sizeof card);
  ASSERT_TRUE(d.GetCardOnReader(link.handle, 1, card));
  EXPECT_STREQ(reinterpret_cast<char*>(card), "0009876543");
  EXPECT_EQ(card[18], 1);  // the device's own text
  EXPECT_EQ(card[19], 0);
  int32_t words[3];
  // The numbers are copied out because the byte buffer is not an int32_t array and may not be
  // aligned for one.
  std::memcpy(words, card + 20, sizeof words);
  EXPECT_EQ(words[0], 0);

  // The clock has nothing more: "OVER".
  uint8_t read[48];
  std::memset(read, 0x5A, sizeof read);
  // Having no card is again a success: the text at byte 4 is empty and byte 23 is set to 1.
  ASSERT_TRUE(d.RealReadCard(link.handle, 1, read));
  EXPECT_EQ(read[0], 0x5A) << "the first four bytes stay";
  EXPECT_EQ(read[4], 0);
  EXPECT_EQ(read[23], 1);

  // A refused read leaves the record as it was.
  link.device.Handle("EO", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>("NSPT"); });
  r = Filled();
  EXPECT_FALSE(d.RealReadRecord(link.handle, 1, &r));
  // Still the fill pattern, so a refusal does not clear the record the way an answer without a
  // record does.
  EXPECT_EQ(+r.NoRecord, 0x5A);
}

TEST(RealTime, CommandsByClass) {
  // Each case gives the device class, the call, the commands expected on the link and the expected
  // result; an empty list means the call fails before sending anything. Feedback sends its value
  // low byte first, 0x0102 as 0201, unless the error is other than -1, when "err3" takes its
  // place. The alarm shares the CH60 command with the clock state, using 8 for on and 0 for off.
  RunCommandCases({
      {"feedback value", 2, [](D& d, OldHandle h) { return d.RealFeedback(h, 5, 0x0102, -1, 0); }, {"EM05050201"},
       true},
      {"feedback error", 2, [](D& d, OldHandle h) { return d.RealFeedback(h, 5, 0x0102, 3, 0); }, {"EM0505err3"},
       true},
      {"record taken", 2, [](D& d, OldHandle h) { return d.RealReadRecordBack(h, 5); }, {"EW0505"}, true},
      {"door open", 2, [](D& d, OldHandle h) { return d.SetDoorOpen(h); }, {"CQ"}, true},
      {"clock state", 2, [](D& d, OldHandle h) { return d.SetClockState(h, 5); }, {"CH605"}, true},
      {"alarm on", 3, [](D& d, OldHandle h) { return d.SetAlarm(h, true); }, {"CH608"}, true},
      {"alarm off", 3, [](D& d, OldHandle h) { return d.SetAlarm(h, false); }, {"CH600"}, true},
      {"clock state, first generation", 1, [](D& d, OldHandle h) { return d.SetClockState(h, 5); }, {}, false},
      {"key on class 3", 3,
       [](D& d, OldHandle h) {
         uint8_t key = 0;
         return d.ReadKeyboardPressKey(h, &key);
       },
       {}, false},
  });
}

TEST(RealTime, KeysDoorAndLastCard) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 2);
  OldQVProtocol& d = *link.driver.get();
  // The reply is a decimal key number: 0 to 9 would be digits, as "7" shows, 10 is '*', 11 is '#',
  // 14 becomes escape (27) and 15 carriage return (13).
  const std::pair<const char*, uint8_t> keys[] = {{"11", '#'}, {"7", '7'}, {"10", '*'}, {"14", 27}, {"15", 13}};
  for (const auto& [reply, expected] : keys) {
    link.device.SetValue("CI07", reply);
    uint8_t key = 0;
    ASSERT_TRUE(d.ReadKeyboardPressKey(link.handle, &key)) << reply;
    EXPECT_EQ(key, expected) << reply;
  }
  link.device.SetValue("CI07", "x");
  // Starts at 1 so that the 0 checked after the failed read proves the output was cleared.
  uint8_t key = 1;
  EXPECT_FALSE(d.ReadKeyboardPressKey(link.handle, &key));
  EXPECT_EQ(key, 0);

  uint8_t state = 9;
  link.device.SetValue("CI9", "1");
  ASSERT_TRUE(d.ReadDoorState(link.handle, &state));
  EXPECT_EQ(state, 1);
  link.device.SetValue("CI9", "0");
  ASSERT_TRUE(d.ReadDoorState(link.handle, &state));
  EXPECT_EQ(state, 0);

  char card[kOldCardTextSize];
  // After the EF marker the card is the last ten characters. A short text such as "12345" is
  // handed on unchanged.
  link.device.SetValue("CANEW", "EFFFFF0000056789");
  ASSERT_TRUE(d.ReadLastCard(link.handle, card));
  EXPECT_STREQ(card, "0000056789");
  link.device.SetValue("CANEW", "12345");
  ASSERT_TRUE(d.ReadLastCard(link.handle, card));
  EXPECT_STREQ(card, "12345");
  // The same command is read differently once the slot names this device: the leading 23 then
  // counts two letters and three digits.
  Identify(link, 3, 20, 1);
  link.device.SetValue("CANEW", "23" "000000" "41420123");
  ASSERT_TRUE(d.ReadLastCard(link.handle, card));
  EXPECT_STREQ(card, "AB123");
}

TEST(RealTime, DoorCommandsUseMarkParity) {
  TimeoutScale fast{0.2};
  ClockLink link(Wire::kPty);
  ASSERT_TRUE(link.ready());
  OldQVProtocol& d = *link.driver.get();
  // Parity is set to another value first, so the mark parity found at the end must come from the
  // door command.
  d.SetPortParity(link.handle, 0);
  link.device.SetValue("EP", "5");
  char text[5] = "xxxx";
  ASSERT_TRUE(d.ReadDoorStateDE(link.handle, 0x12, text));
  // The state digit is spread out lowest bit first: 5 is binary 0101 and becomes "1010".
  EXPECT_STREQ(text, "1010");
  EXPECT_EQ(Texts(link.device).back(), "EP1212");
  platform::LineSettings line;
  ASSERT_TRUE(platform::GetLineSettings(link.handle, line));
  EXPECT_EQ(line.parity, 3) << "the line stays at mark parity";

  link.device.SetValue("EP", "Z");
  EXPECT_FALSE(d.ReadDoorStateDE(link.handle, 0x12, text));

  // The four characters are packed into one hex digit, "1001" into 9 and "0110" into 6, followed
  // by the address twice. An address above one byte takes four digits each time, as in 012C012C.
  ASSERT_TRUE(d.SetDoorOpenDE(link.handle, 0x12, "1001"));
  EXPECT_EQ(Texts(link.device).back(), "EQ91212");
  EXPECT_TRUE(EndsWith(link.received(), OnWire("EQ91212", true)));
  ASSERT_TRUE(d.SetDoorOpenDE(link.handle, 0x012C, "0110"));
  EXPECT_EQ(Texts(link.device).back(), "EQ6012C012C");
  // Two characters do not describe four outputs, so the call is refused.
  EXPECT_FALSE(d.SetDoorOpenDE(link.handle, 0x12, "10"));
}

}  // namespace
}  // namespace qv::testing
