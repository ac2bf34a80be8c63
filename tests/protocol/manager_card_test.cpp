// Manager cards against the simulated device: the text forms of the card number and password
// and the bytes they send, the kind mapping of the read, and the configured default password.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "sim/aeproto/settings.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using ManagerCards = DriverOnUdpSimDevice;

// Checks how the manager card calls turn text into a nine-byte request, how the read turns six
// reply bytes into a kind and a text, and when the configured password is used. A request holds
// the index, the kind, four card bytes with the high byte first and three password bytes. The two
// write calls differ in reading the card text as decimal or as hex. Replies come from the
// simulated device or, for the mapping and the echo check, from Answer.
TEST_F(ManagerCards, TextFormsSendTheirBytes) {
  struct Case {
    const char* what;
    bool hex;  // SetManagerCardEx, else SetManagerCard
    int32_t index, kind;
    const char* card;
    const char* password;
    int32_t result;
    Bytes sent;  // empty: nothing may be sent
  };
  // Decimal 4097 is 0x1001 and goes out as 00 00 10 01. The password is six hex digits, filled
  // with F from the left: "12" becomes FF FF 12, and an empty or null one FF FF FF. 4294967297 is
  // 2^32 + 1, so its low 32 bits are 1.
  const Case cases[] = {
      {"decimal, short password padded with F", false, 1, 0, "4097", "12", 0,
       {0x01, 0x00, 0x00, 0x00, 0x10, 0x01, 0xFF, 0xFF, 0x12}},
      {"hex, kind 255 sets every card bit", true, 1, 255, "ABC", "", 0,
       {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"hex, padded with 0; three-digit password", true, 2, 0, "1A2B", "ABC", 0,
       {0x02, 0x00, 0x00, 0x00, 0x1A, 0x2B, 0xFF, 0xFA, 0xBC}},
      {"kind 16 sends no card and kind 0", false, 1, 16, "999", "", 0,
       {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}},
      {"kind 16 needs no number", false, 1, 16, "", nullptr, 0,
       {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}},
      {"low 32 bits of a 64-bit number; first six password digits", false, 3, 128, "4294967297", "1234567", 0,
       {0x03, 0x80, 0x00, 0x00, 0x00, 0x01, 0x12, 0x34, 0x56}},
      {"negative number; a bad password pair gives 0", false, 4, 144, "-1", "GG1234", 0,
       {0x04, 0x90, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12, 0x34}},
      {"hex takes the first 8 digits", true, 5, 0, "1A2B3C4D5E", "000000", 0,
       {0x05, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x00, 0x00, 0x00}},
      {"decimal text that is not a number", false, 1, 0, "12x", "", 12, {}},
      {"empty decimal text", false, 1, 0, "", "", 12, {}},
      {"missing decimal text", false, 1, 128, nullptr, "", 12, {}},
      {"hex text that is not hex", true, 1, 0, "XYZ", "", 12, {}},
      {"empty hex text", true, 1, 144, "", "", 12, {}},
  };
  for (const auto& c : cases) {
    // Clearing first makes a request count of 0 speak for this case alone.
    device_.ClearRequests();
    const int32_t result = c.hex ? driver_->SetManagerCardEx(c.index, c.kind, c.card, c.password)
                                 : driver_->SetManagerCard(c.index, c.kind, c.card, c.password);
    EXPECT_EQ(result, c.result) << c.what;
    if (c.sent.empty()) {
      EXPECT_EQ(RequestCount(), 0u) << c.what;
    } else {
      EXPECT_EQ(LastCommand(), 0x0184) << c.what;
      EXPECT_EQ(LastSent(), c.sent) << c.what;
    }
  }
}

TEST_F(ManagerCards, ReadMapsTheKindAndWritesTenDigits) {
  struct Case {
    Bytes reply;
    int32_t kind;
    const char* text;
  };
  // Kind byte 0 with card 0 reads as kind 16, the reverse of how kind 16 is written. Reply byte
  // 0x5A reads as 144, although a write sends 144 as 0x90. For kinds 255 and 128 the text does not
  // show the card bytes.
  const Case cases[] = {
      {{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 16, "0000000000"},
      {{0x01, 0x5A, 0x00, 0x00, 0x10, 0x01}, 144, "0000004097"},
      {{0x01, 0x00, 0x00, 0x00, 0x10, 0x01}, 0, "0000004097"},
      {{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 0, "4294967295"},
      {{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 255, "0000000000"},
      {{0x01, 0x80, 0x00, 0x00, 0x00, 0x05}, 128, ""},
  };
  for (const auto& c : cases) {
    Answer(0x0104, c.reply);
    int32_t kind = -1;
    char text[1024];
    // The filler makes the check of text[1023] prove that the call wrote up to the last byte of
    // the buffer.
    std::fill(std::begin(text), std::end(text), 'x');
    ASSERT_EQ(driver_->ReadManagerCard(1, &kind, text), 0);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(text[1023], 0);
    uint8_t card[1024];
    ASSERT_EQ(driver_->ReadManagerCardEx(1, &kind, card), 0);
    // The Ex form hands out the four card bytes as received, also for the kinds whose text hides
    // them.
    EXPECT_EQ(Bytes(card, card + 4), Bytes(c.reply.begin() + 2, c.reply.end()));
    EXPECT_EQ(LastSent(), (Bytes{0x01}));
  }
}

TEST_F(ManagerCards, WrittenCardReadsBackAndAWrongEchoFails) {
  ASSERT_EQ(driver_->SetManagerCard(2, 0, "123456", "A1B2C3"), 0);
  int32_t kind = -1;
  char text[1024];
  ASSERT_EQ(driver_->ReadManagerCard(2, &kind, text), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(std::string(text), "0000123456");

  Answer(0x0184, {});  // an empty reply passes
  EXPECT_EQ(driver_->SetManagerCard(2, 0, "1", ""), 0);
  // The echo names card 2 where card 1 was sent. It ends before the password, and the difference
  // in the card is enough to fail.
  Answer(0x0184, {0x02, 0x00, 0x00, 0x00, 0x00, 0x02});
  EXPECT_EQ(driver_->SetManagerCard(2, 0, "1", ""), 9);
}

TEST_F(ManagerCards, DefaultPasswordComesFromTheSettings) {
  // The driver already exists at this point, so the setting is looked up when a card is written.
  // Removing it below likewise takes effect with the next call.
  setenv("QV_PROTOCOL_MANAGERCARDPASSWORD", "0A0B0C", 1);
  EXPECT_EQ(driver_->SetManagerCard(1, 0, "5", ""), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(driver_->SetManagerCardEx(1, 0, "5", nullptr), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0A, 0x0B, 0x0C}));
  unsetenv("QV_PROTOCOL_MANAGERCARDPASSWORD");
  EXPECT_EQ(driver_->SetManagerCard(1, 0, "5", ""), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x05, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace qv::testing
