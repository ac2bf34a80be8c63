// The name-list card commands against the simulated old-protocol clock.
#include <gtest/gtest.h>

#include "clock_link.h"
#include "oldprotocol/card_codec.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;

// A function that returns a value cannot use ASSERT_TRUE, so a failed encoding is recorded by
// EXPECT_TRUE and the empty text keeps the optional from being read.
std::string K56Field(std::string_view card) {
  const auto field = old::EncodeListCard(card, std::nullopt, {}, old::kCardK56);
  EXPECT_TRUE(field.has_value());
  return field ? old::CardFieldHex(*field) : "";
}

TEST(NameLists, SingleCardCommandsByClass) {
  // After "EFFF" come the prefix and then the card filled with zeros to ten digits, 16 characters
  // in all.
  const std::string prefixed = "EFFF120000056789";  // card 56789 with prefix 12
  const std::string k56 = K56Field("56789");
  // Twenty digits are more than the shorter check carries: kind 3 sends "CRC00" and the first 14
  // digits, kind 4 sends "CRCEF" and all 20.
  const std::string card20 = "12345678901234567890";
  // A row gives the device class, the call, the commands the clock must hear and the result; an
  // empty command list means the call is refused or answered before anything is sent. Class 1 uses
  // "CQ" for adding and "CP" for deleting whatever the list, and drops prefix and extra.
  // Fixed-width fields keep later ones in place: start "800" goes out as " 800", "AB" as "  AB", 7
  // as "07", and "ABCDEF" is cut to "ABCD".
  RunCommandCases({
      {"black add, first generation", 1, [](D& d, OldHandle h) { return d.SetBlackCard(h, "12345"); }, {"CQ12345"},
       true},
      {"black add, card field", 2, [](D& d, OldHandle h) { return d.SetBlackCardDE(h, 3, "56789"); }, {"CHC" + k56},
       true},
      {"black add without a prefix: the card", 3, [](D& d, OldHandle h) { return d.SetBlackCard(h, "56789"); },
       {"CHC56789"}, true},
      {"allowed add with extra and prefix", 2,
       [](D& d, OldHandle h) { return d.SetAllowedCard(h, "56789", "12", "X1"); }, {"CHAX1," + prefixed}, true},
      {"allowed add without extra", 3, [](D& d, OldHandle h) { return d.SetAllowedCard(h, "56789", "12", nullptr); },
       {"CHA," + prefixed}, true},
      {"allowed add, first generation", 1, [](D& d, OldHandle h) { return d.SetAllowedCard(h, "56789", "12", "X1"); },
       {"CQ56789"}, true},
      {"allowed delete", 2, [](D& d, OldHandle h) { return d.DeleteAllowedCard(h, "56789"); }, {"CHB56789"}, true},
      {"black delete", 3, [](D& d, OldHandle h) { return d.DeleteBlackCardDE(h, 3, "56789"); }, {"CHD" + k56}, true},
      {"door-pass delete", 3, [](D& d, OldHandle h) { return d.DeleteDoorPassCard(h, "56789"); }, {"CP56789"}, true},
      {"delete, first generation", 1, [](D& d, OldHandle h) { return d.DeleteBlackCard(h, "56789"); }, {"CP56789"},
       true},
      // A single delete never goes out without its card: that would clear the whole list.
      {"allowed delete, empty card", 2, [](D& d, OldHandle h) { return d.DeleteAllowedCard(h, ""); }, {}, false},
      {"black delete, no card", 3, [](D& d, OldHandle h) { return d.DeleteBlackCard(h, nullptr); }, {}, false},
      {"door-pass delete, empty card", 3, [](D& d, OldHandle h) { return d.DeleteDoorPassCardDE(h, 0, ""); }, {},
       false},
      {"delete, empty card, first generation", 1, [](D& d, OldHandle h) { return d.DeleteDoorPassCard(h, ""); }, {},
       false},
      {"black delete, card the form cannot hold", 2,
       [](D& d, OldHandle h) { return d.DeleteBlackCardDE(h, 3, "XYZ"); }, {}, false},
      {"allowed add, card the form cannot hold", 2,
       [](D& d, OldHandle h) { return d.SetAllowedCardDE(h, 3, "XYZ", nullptr, "1"); }, {}, false},
      {"extra longer than a command", 2,
       [](D& d, OldHandle h) { return d.SetAllowedCard(h, "56789", "12", std::string(3000, 'E').c_str()); }, {},
       false},
      {"door pass with window, class 3", 3,
       [](D& d, OldHandle h) { return d.SetDoorPassCard(h, "0800", "1730", "56789", "12"); },
       {"CQ08001730" + prefixed}, true},
      {"door pass without window flag, class 3", 3,
       [](D& d, OldHandle h) { return d.SetDoorPassCardDE(h, 0, "56789", "AB", 7, "0800", "1730", nullptr); },
       {"CHE  AB0756789"}, true},
      {"door pass window, class 2", 2,
       [](D& d, OldHandle h) { return d.SetDoorPassCardDE(h, 0, "56789", "AB", 7, "800", "1730", nullptr); },
       {"CQ 8001730" "56789"}, true},
      {"door pass without end, class 2", 2,
       [](D& d, OldHandle h) { return d.SetDoorPassCardDE(h, 0x80, "56789", "ABCDEF", 0xC4, "0800", nullptr, nullptr); },
       {"CHEABCDC456789"}, true},
      {"door pass, first generation", 1,
       [](D& d, OldHandle h) { return d.SetDoorPassCard(h, "0800", "1730", "56789", nullptr); }, {"CQ56789"}, true},
      {"door pass, empty card", 3, [](D& d, OldHandle h) { return d.SetDoorPassCard(h, "0800", "1730", "", nullptr); },
       {}, false},
      {"card check", 2, [=](D& d, OldHandle h) { return d.CheckCardExistsByType(h, 3, card20.c_str()); },
       {"CRC00" + card20.substr(0, 14)}, false},
      {"whole card check", 2, [=](D& d, OldHandle h) { return d.CheckCardExistsByType(h, 4, card20.c_str()); },
       {"CRCEF" + card20}, false},
      {"whole card check too long", 2,
       [](D& d, OldHandle h) { return d.CheckCardExistsByType(h, 4, std::string(3000, '1').c_str()); }, {}, false},
      {"reserved forms", 3,
       [](D& d, OldHandle h) {
         // Both calls must return true for the row to pass, and neither may send a command.
         return d.ReservedAllowedCardDE(h, 0, "1", nullptr, nullptr) &&
                d.ReservedDoorPassCardDE(h, 0, "1", nullptr, 0, nullptr, nullptr, nullptr);
       },
       {}, true},
      {"list version", 2, [](D& d, OldHandle h) { return d.SetCardListVer(h, 0, "0005"); }, {"CY2D0005"}, true},
      {"list version of another kind", 2, [](D& d, OldHandle h) { return d.SetCardListVer(h, 2, "0005"); }, {},
       false},
  });
}

TEST(NameLists, ClearingAListWaitsLong) {
  TimeoutScale fast{0.2};  // 1 s becomes 200 ms, 30 s 6 s
  struct Case {
    int32_t device_class;
    bool (D::*clear)(OldHandle);
    const char* command;
  };
  // Class 1 clears its black and door-pass cards with the same "CR", while the later classes send
  // the single-card delete command of that list without a card.
  const Case cases[] = {
      {1, &D::DeleteAllAllowedCard, "CHB"}, {2, &D::DeleteAllAllowedCard, "CHB"},
      {1, &D::DeleteAllBlackCard, "CR"},    {2, &D::DeleteAllBlackCard, "CHD"},
      {1, &D::DeleteAllDoorPassCard, "CR"}, {3, &D::DeleteAllDoorPassCard, "CP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ClockLink link(Wire::kUdp);
    ASSERT_TRUE(link.ready());
    Identify(link, c.device_class);
    // 600 ms lies between the two scaled waits: longer than the ordinary 200 ms, shorter than the
    // 6 s for clearing. A clear therefore succeeds only if it uses the long wait, and the single
    // command heard shows that it was not repeated meanwhile.
    link.carrier->SetLateDelay(std::chrono::milliseconds(600));
    link.carrier->Arm(sim::Fault::kLate);
    EXPECT_TRUE((link.driver.get()->*c.clear)(link.handle));
    EXPECT_EQ(Texts(link.device), (std::vector<std::string>{c.command}));
  }
  // A single card gets the ordinary wait.
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 2);
  link.carrier->SetLateDelay(std::chrono::milliseconds(600));
  link.carrier->Arm(sim::Fault::kLate);
  // With the same 600 ms delay this call must fail, which proves that the long wait is not given
  // to every delete.
  EXPECT_FALSE(link.driver->DeleteBlackCard(link.handle, "1"));
}

TEST(NameLists, ListsAndCountsOnTheClock) {
  for (int32_t device_class : {1, 2, 3}) {
    SCOPED_TRACE(device_class);
    ClockLink link(Wire::kPty);
    ASSERT_TRUE(link.ready());
    Identify(link, device_class);
    OldQVProtocol& d = *link.driver.get();
    // Two black cards and one door pass are stored. Classes 2 and 3 count them as 2 and 1, class 1
    // as 0 and 3, so deleting "111" leaves one black card there but two door entries on class 1.
    ASSERT_TRUE(d.SetBlackCard(link.handle, "111"));
    ASSERT_TRUE(d.SetBlackCard(link.handle, "222"));
    ASSERT_TRUE(d.SetDoorPassCard(link.handle, "0800", "1730", "333", nullptr));
    int32_t black = -1, door = -1;
    ASSERT_TRUE(d.ReadSavedBlackCardNumber(link.handle, &black));
    ASSERT_TRUE(d.ReadSavedLockerPassCardNumber(link.handle, &door));
    // A first-generation clock keeps one list: its black cards stand with the door passes.
    EXPECT_EQ(black, device_class == 1 ? 0 : 2);
    EXPECT_EQ(door, device_class == 1 ? 3 : 1);
    ASSERT_TRUE(d.DeleteBlackCard(link.handle, "111"));
    EXPECT_EQ(link.device.List(device_class == 1 ? "door" : "black").size(), device_class == 1 ? 2u : 1u);
    ASSERT_TRUE(d.DeleteAllBlackCard(link.handle));
    EXPECT_TRUE(link.device.List("black").empty());
    EXPECT_EQ(d.IsCommandSupported(link.handle, 18), 1);
  }
}

TEST(NameLists, CountsAndVersions) {
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  Identify(link, 2);
  OldQVProtocol& d = *link.driver.get();
  int32_t count = -1;
  // The answer is read as decimal despite its leading zero, so "0123" gives 123 and not an octal
  // value.
  link.device.Handle("CI04", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>("0123"); });
  ASSERT_TRUE(d.ReadSavedBlackCardNumber(link.handle, &count));
  EXPECT_EQ(count, 123);
  link.device.Handle("CI03", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>("NSPT"); });
  // "NSPT" is a failure of its own kind: the count drops from 123 to 0, the error code says not
  // supported, and the driver then reports command 17 as unsupported.
  EXPECT_FALSE(d.ReadSavedAllowedClockerCardNumber(link.handle, &count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(d.GetRecentErrCode(), kOldNotSupported);
  EXPECT_EQ(d.IsCommandSupported(link.handle, 17), 0);

  char version[kOldReadTextSize];
  // List kind 1 keeps its version under "CY2E" and kind 0 under "CY2D"; other kinds, such as 5
  // here, are refused.
  link.device.SetValue("CY2E", "V7");
  ASSERT_TRUE(d.GetCardListVer(link.handle, 1, version));
  EXPECT_STREQ(version, "V7");
  EXPECT_FALSE(d.GetCardListVer(link.handle, 5, version));

  // The version follows only a card the clock took.
  ASSERT_TRUE(d.SetAllowedCardX(link.handle, "56789", nullptr, "1", "0009"));
  EXPECT_EQ(link.device.Value("CY2E"), "0009");
  link.device.Handle("CHA", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>("ERROR"); });
  // One more command means that the refused "CHA" was sent and no version after it, so "0010" does
  // not reach the clock. The black list uses another command and is not affected by this handler.
  const size_t before = link.device.commands().size();
  EXPECT_FALSE(d.SetAllowedCardX(link.handle, "56789", nullptr, "1", "0010"));
  EXPECT_EQ(link.device.commands().size(), before + 1);
  EXPECT_TRUE(d.SetBlackCardX(link.handle, "56789", "0011"));
  EXPECT_EQ(link.device.Value("CY2D"), "0011");
}

}  // namespace
}  // namespace qv::testing
