// The consumption settings commands against the simulated old-protocol clock.
#include <gtest/gtest.h>

#include <cstring>

#include "clock_link.h"
#include "oldprotocol/terminal_texts.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;

// Sends the consumption settings to a simulated clock and reads them back from stored replies. The
// first table fixes number widths, hex or decimal form and the limits beyond which nothing is
// sent. A second table covers the entry forms of SetAllowCharge. The remaining tests look at state
// in the session slot: the command buffer after a security code, the remembered support of a
// feature, and the client code. Read cases use a fresh link each, because a remembered refusal
// would affect the next.
TEST(ConsumptionCommands, SetsOnTheWire) {
  // The price index is one hex digit, so 10 is sent as A and 16 is refused; the price follows as
  // five decimal digits. The fixed price may use six digits and ends at 999999. System check keeps
  // only the low byte, so 0x1AB becomes AB. Card numbers are padded to ten digits and may exceed
  // 32 bits, as 4294967296 does. Class 1 sends only the second security code, class 3 both.
  RunCommandCases({
      {"clear the money total", 3, [](D& d, OldHandle h) { return d.ClearClockMoneySum(h); }, {"CU"}, true},
      {"price 10", 3, [](D& d, OldHandle h) { return d.SetPriceList(h, 10, 250); }, {"CUA00250"}, true},
      {"price index 16", 3, [](D& d, OldHandle h) { return d.SetPriceList(h, 16, 250); }, {}, false},
      {"price above 65535", 3, [](D& d, OldHandle h) { return d.SetPriceList(h, 1, 65536); }, {}, false},
      {"fixed price of six digits", 3, [](D& d, OldHandle h) { return d.SetFixPrice(h, 654321); }, {"CUH654321"},
       true},
      {"fixed price 1000000", 3, [](D& d, OldHandle h) { return d.SetFixPrice(h, 1000000); }, {}, false},
      {"day maximum", 3, [](D& d, OldHandle h) { return d.SetDayMaxExpenditure(h, 42); }, {"CUI00042"}, true},
      {"day maximum negative", 3, [](D& d, OldHandle h) { return d.SetDayMaxExpenditure(h, -1); }, {}, false},
      {"day times", 3, [](D& d, OldHandle h) { return d.SetDayMaxConsumeTimes(h, 7); }, {"CUJ007"}, true},
      {"day times above 65535", 3, [](D& d, OldHandle h) { return d.SetDayMaxConsumeTimes(h, 65536); }, {}, false},
      {"deposit", 3, [](D& d, OldHandle h) { return d.SetCardForegift(h, 1000); }, {"CUK01000"}, true},
      {"short entry: amount, comma, card field", 3,
       [](D& d, OldHandle h) { return d.SetAllowCharge(h, 1, "12345", 300); }, {"CHA00300,12345"}, true},
      {"long entry with a number that is not decimal", 3,
       [](D& d, OldHandle h) { return d.SetAllowCharge(h, 1, "X0112345678", 300); }, {}, false},
      {"empty entry", 3, [](D& d, OldHandle h) { return d.SetAllowCharge(h, 1, "", 300); }, {}, false},
      {"security codes, newer class", 3, [](D& d, OldHandle h) { return d.SetSecurityCode(h, "1111", "2222"); },
       {"CG1111", "CF2222"}, true},
      {"security code, first generation: the second only, no reply read", 1,
       [](D& d, OldHandle h) { return d.SetSecurityCode(h, "1111", "2222"); }, {"CF2222"}, true},
      {"zone price text", 3, [](D& d, OldHandle h) { return d.SetFixMoneyOfZone(h, "0102"); }, {"CIU0102"}, true},
      {"system check, low byte", 3, [](D& d, OldHandle h) { return d.SetSystemCheck(h, 0x1AB); }, {"CHIAB"}, true},
      {"system mode", 3, [](D& d, OldHandle h) { return d.SetSystemMode(h, 0x0C); }, {"CHG0C"}, true},
      {"card range", 3, [](D& d, OldHandle h) { return d.SetSystemCardRange(h, "12", "4294967296"); },
       {"CHH00000000124294967296"}, true},
      {"card range not a number", 3, [](D& d, OldHandle h) { return d.SetSystemCardRange(h, "12a", "13"); }, {},
       false},
      {"client code in upper-case hex", 3, [](D& d, OldHandle h) { return d.SetClientCode(h, 26); }, {"CH51A"},
       true},
      {"client code of three digits", 3, [](D& d, OldHandle h) { return d.SetClientCode(h, 256); }, {}, false},
  });
}

TEST(ConsumptionCommands, WholeEntryFormatAndLongEntry) {
  struct Case {
    const char* entry;
    int32_t amount;
    uint8_t format;
    std::string command;
  };
  // In format 9 the amount and the numbers behind the commas are sent in hex: 255 ends in 00FF and
  // 10 becomes 000A. A second part that is not a number counts as 1, and a third part that is
  // missing or not a number counts as 0. In format 1 the amount stays decimal, and the command
  // ends with the last seven digits of the entry.
  const Case cases[] = {
      {"CARD01,10", 255, 9, "CHACARD01000000FF000A00"},
      {"CARD01,x,7", 1, 9, "CHACARD01000000010001" "07"},
      {"CARD01,2,x", 1, 9, "CHACARD01000000010002" "00"},
      {"0101234567890", 5, 1, "CHA00005,00" "000A" "4567890"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    Identify(link, 3);
    // The clock is given a fixed positive answer, so the test depends only on the command text.
    link.Answer("CHA", "#OK");
    EXPECT_TRUE(link.driver->SetAllowCharge(link.handle, c.format, c.entry, c.amount));
    EXPECT_EQ(Texts(link.device), std::vector<std::string>{c.command});
  }
}

TEST(ConsumptionCommands, SecurityCodesLeaveNoTraceInTheSlot) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 1);
  // The code searched for below is the second one, since that is the one class 1 sends and so the
  // one that passes through the command buffer.
  ASSERT_TRUE(link.driver->SetSecurityCode(link.handle, "1111", "987654"));
  const TOldSessionSlot& slot = link.driver->Slot(link.slot());
  EXPECT_EQ(slot.command_length, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(slot.command)).find("987654"), std::string::npos);
}

TEST(ConsumptionCommands, GuardedReadsRecordTheirFeature) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 3);
  D& d = *link.driver.get();
  int32_t price = -1;
  EXPECT_FALSE(d.ReadFixPrice(link.handle, &price)) << "NSPT while nothing is stored";
  EXPECT_EQ(d.IsCommandSupported(link.handle, 38), 0);
  // A value is available from here on, yet the next read still fails without asking: the recorded
  // refusal holds for the slot and is not tried again.
  link.device.SetValue("CUH", "250");
  EXPECT_FALSE(d.ReadFixPrice(link.handle, &price)) << "known unsupported: not asked";
  EXPECT_EQ(Texts(link.device), std::vector<std::string>{"CUH"});

  struct Case {
    const char* word;
    const char* reply;
    bool ok;
    int32_t value;
    std::function<bool(D&, OldHandle, int32_t*)> read;
  };
  // The reads treat bad replies differently. A day maximum of "1x" fails, while a system mode of
  // "ZZ" succeeds with 0, and so does a price of 4294967296, which does not fit 32 bits. System
  // check and system mode are read as hex, so AB is 171; the others are decimal.
  const Case cases[] = {
      {"CUA", "4294967296", true, 0, [](D& d, OldHandle h, int32_t* v) { return d.ReadPriceList(h, 10, v); }},
      {"CUA", "300", true, 300, [](D& d, OldHandle h, int32_t* v) { return d.ReadPriceList(h, 10, v); }},
      {"CUI", "1x", false, 0, [](D& d, OldHandle h, int32_t* v) { return d.ReadDayMaxExpenditure(h, v); }},
      {"CUJ", "12", true, 12, [](D& d, OldHandle h, int32_t* v) { return d.ReadDayMaxConsumeTimes(h, v); }},
      {"CUK", "500", true, 500, [](D& d, OldHandle h, int32_t* v) { return d.ReadCardForegift(h, v); }},
      {"CM", "123456", true, 123456, [](D& d, OldHandle h, int32_t* v) { return d.ReadClockMoneySum(h, v); }},
      {"CHI", "AB", true, 0xAB, [](D& d, OldHandle h, int32_t* v) { return d.ReadSystemCheck(h, v); }},
      {"CHG", "ZZ", true, 0, [](D& d, OldHandle h, int32_t* v) { return d.ReadSystemMode(h, v); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + c.reply);
    ClockLink fresh(Wire::kUdp);
    ASSERT_TRUE(fresh.ready());
    Identify(fresh, 3);
    fresh.device.SetValue(c.word, c.reply);
    // The -1 shows that the output is written even when the read fails.
    int32_t value = -1;
    EXPECT_EQ(c.read(*fresh.driver.get(), fresh.handle, &value), c.ok);
    EXPECT_EQ(value, c.value);
  }
  EXPECT_FALSE(d.ReadPriceList(link.handle, 16, &price));

  char first[kOldRangeTextSize];
  char last[kOldRangeTextSize];
  // The twenty digits are split in the middle, and both halves keep their leading zeros.
  link.device.SetValue("CHH", "00000000124294967296");
  ASSERT_TRUE(d.ReadSystemCardRange(link.handle, first, last));
  EXPECT_STREQ(first, "0000000012");
  EXPECT_STREQ(last, "4294967296");

  char zone[kOldReadTextSize];
  // 255 characters and the terminator are the most the buffer takes. One more character fails and
  // leaves an empty text instead of a cut one.
  link.device.SetValue("CIU", std::string(255, '1'));
  EXPECT_TRUE(d.ReadFixMoneyOfZone(link.handle, zone));
  link.device.SetValue("CIU", std::string(256, '1'));
  EXPECT_FALSE(d.ReadFixMoneyOfZone(link.handle, zone)) << "does not fit the documented buffer";
  EXPECT_STREQ(zone, "");

  ASSERT_TRUE(d.SetClientCode(link.handle, 0x2C));
  // An accepted client code is also kept in the slot, as the number and not as the hex text that
  // was sent.
  EXPECT_EQ(d.Slot(link.slot()).client_code, 0x2C);
}

}  // namespace
}  // namespace qv::testing
