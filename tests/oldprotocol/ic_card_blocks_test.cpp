// IC card block commands against the simulated clock's card reader.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "card_link.h"
#include "common/hex.h"

namespace qv::testing {
namespace {

using D = OldQVProtocol;
using Commands = std::vector<std::string>;
const std::string k32Zeros(32, '0');

TEST(IcCardBlocks, CommandForms) {
  // One operation and the exact commands it must put on the line, in order. An empty list means
  // that the call was refused before anything was sent.
  struct Case {
    const char* name;
    int32_t device_class;
    std::function<bool(D&, OldHandle)> call;
    Commands commands;
    bool result;
  };
  // The cases share this buffer in table order. The reads ahead of the first write leave zero
  // bytes in it, which that write then expects in its command; a read of a filled block placed
  // before it would change the text.
  uint8_t buffer[16] = {};
  char text[33];
  // Block numbers travel as two hex digits, and -1 leaves the number out. Blocks come in groups of
  // four whose last one holds the keys: clearing block 5 starts at 5 / 4 * 4 = 4 and writes 4, 5
  // and 6, sparing block 7, while the keys of block 9 are in block 8 + 3 = 11, hex 0B. On class 1
  // the clear and key commands carry no block number.
  const Case cases[] = {
      {"read block 4", 1, [&](D& d, OldHandle h) { return d.ReadCardMessage(h, buffer, 4); }, {"CS04"}, true},
      {"read own card block", 1, [&](D& d, OldHandle h) { return d.ReadCardMessage(h, buffer, -1); }, {"CS"}, true},
      {"read block 128", 1, [&](D& d, OldHandle h) { return d.ReadCardMessage(h, buffer, 128); }, {}, false},
      {"read block 0x2E", 2, [&](D& d, OldHandle h) { return d.ReadCardMessage(h, buffer, 0x2E); }, {"CS2E"}, true},
      {"write block 6", 2, [&](D& d, OldHandle h) { return d.WriteCardMessage(h, buffer, 6); }, {"CT" + k32Zeros + "06"},
       true},
      {"write text, not hex", 2,
       [&](D& d, OldHandle h) { return d.WriteCardMessageString(h, "0G000000000000000000000000000000", 6); }, {}, false},
      {"write text, 30 digits", 2,
       [&](D& d, OldHandle h) { return d.WriteCardMessageString(h, k32Zeros.substr(2).c_str(), 6); }, {}, false},
      {"clear block 5", 2, [](D& d, OldHandle h) { return d.ClearICCard(h, 5); },
       {"CT" + k32Zeros + "04", "CT" + k32Zeros + "05", "CT" + k32Zeros + "06"}, true},
      {"clear block 2 skips block 0", 3, [](D& d, OldHandle h) { return d.ClearICCard(h, 2); },
       {"CT" + k32Zeros + "01", "CT" + k32Zeros + "02"}, true},
      {"clear, first generation", 1, [](D& d, OldHandle h) { return d.ClearICCard(h, 9); }, {"CT" + k32Zeros}, true},
      {"keys of block 9", 2, [&](D& d, OldHandle h) { return d.ReadICCardPassWord(h, text, 9); }, {"CS0B"}, true},
      {"keys, first generation", 1, [&](D& d, OldHandle h) { return d.ReadICCardPassWord(h, text, 9); }, {"ES"}, true},
      {"serial number", 2, [&](D& d, OldHandle h) { return d.ReadICCardSerialNo(h, buffer, false); }, {"CSS"}, true},
      {"matched write on class 3 asks no read", 3,
       [](D& d, OldHandle h) { return d.WriteMatchICCard(h, "00000", "", 0, 0, 9, false); },
       {"CTX00008000000000002020202020202020"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new link per case keeps the commands and card contents of one case out of the next.
    CardLink card(c.device_class);
    ASSERT_TRUE(card.link.ready());
    EXPECT_EQ(c.call(card.d(), card.h()), c.result);
    EXPECT_EQ(card.commands(), c.commands);
  }
}

TEST(IcCardBlocks, ByteOrderFollowsTheClass) {
  for (int32_t device_class : {1, 2, 3}) {
    SCOPED_TRACE(device_class);
    CardLink card(device_class);
    ASSERT_TRUE(card.link.ready());
    uint8_t written[16];
    // Gives 01, 11, 21 and so on up to F1. The sixteen values differ, so a reversed or shifted
    // block cannot pass as the right one.
    for (uint8_t i = 0; i < 16; ++i) written[i] = static_cast<uint8_t>(0x10 * i + 1);
    ASSERT_TRUE(card.d().WriteCardMessage(card.h(), written, 5));
    // Written in buffer order, whatever the class.
    EXPECT_EQ(0, std::memcmp(card.block(5).data(), written, 16));
    uint8_t read[16] = {};
    ASSERT_TRUE(card.d().ReadCardMessage(card.h(), read, 5));
    EXPECT_EQ(0, std::memcmp(read, written, 16));
    // The block text is the reply last pair first on every class: the block as written where
    // the reader reports it reversed (classes 2 and 3), the block backwards on class 1.
    const bool backwards = device_class == 1;
    char text[33];
    ASSERT_TRUE(card.d().ReadCardMessageString(card.h(), text, 5));
    EXPECT_STREQ(text, backwards ? "F1E1D1C1B1A191817161514131211101" : "01112131415161718191A1B1C1D1E1F1");
    // Writing text keeps the digit order on the three classes, so on class 1 a text written and
    // read again comes back with its pairs reversed.
    ASSERT_TRUE(card.d().WriteCardMessageString(card.h(), "00112233445566778899AABBCCDDEEFF", 6));
    EXPECT_EQ(Hex(card.block(6)), "00112233445566778899AABBCCDDEEFF");
    ASSERT_TRUE(card.d().ReadCardMessageString(card.h(), text, 6));
    EXPECT_STREQ(text, backwards ? "FFEEDDCCBBAA99887766554433221100" : "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(card.d().IsCommandSupported(card.h(), 4), 1);
  }
  // What a class-2 terminal puts on the line: the block last byte first.
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  card.set_block(4, Bytes16({0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}));
  // The first pair, 01, must land in read[15] and the last, 10, in read[0].
  card.link.Answer("CS", "01000000000000000000000000000010");
  uint8_t read[16] = {};
  ASSERT_TRUE(card.d().ReadCardMessage(card.h(), read, 4));
  EXPECT_EQ(read[0], 0x10);
  EXPECT_EQ(read[15], 0x01);
}

TEST(IcCardBlocks, RepliesOfOtherLengthsFail) {
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  // A mark that both failed reads must leave in place. The first reply has 31 digits, one short of
  // a block.
  uint8_t read[16] = {0x5A};
  card.link.Answer("CS", k32Zeros.substr(1));
  EXPECT_FALSE(card.d().ReadCardMessage(card.h(), read, 4));
  card.link.Answer("CS", "NSPT");
  EXPECT_FALSE(card.d().ReadCardMessage(card.h(), read, 4));
  EXPECT_EQ(card.slot().status, 16);
  EXPECT_EQ(read[0], 0x5A);
}

TEST(IcCardBlocks, SectorKeys) {
  // Six bytes of the first key, four bytes with the access bits, six bytes of the second key. The
  // access bits are stored twice, once inverted: in FF 07 80 the 8 stands against the 7. The first
  // refused text below has 81, whose 1 needs an E where FF has an F.
  const char* kKeys = "A00EF4CAAB6D52B5AB69B0B1B2B3B4B5";
  for (int32_t device_class : {1, 2}) {
    SCOPED_TRACE(device_class);
    CardLink card(device_class);
    ASSERT_TRUE(card.link.ready());
    // Inconsistent access bits would lock the sector: refused before anything is sent.
    EXPECT_FALSE(card.d().WriteICCardPassWord(card.h(), "A0F24FD9B273E88421C82F664BC1ABD2", 5));
    EXPECT_FALSE(card.d().WriteICCardPassWord(card.h(), "A00EF4CAAB6D52B5AB", 5));
    EXPECT_TRUE(card.commands().empty());
    // The block given selects its group: block 5 lies in 4 to 7, which is sector 1, so the keys go
    // to block 7, and reading through block 4 finds the same ones.
    ASSERT_TRUE(card.d().WriteICCardPassWord(card.h(), kKeys, 5));
    EXPECT_EQ(Hex(card.block(7)), kKeys);
    char text[33];
    ASSERT_TRUE(card.d().ReadICCardPassWord(card.h(), text, 4));
    EXPECT_STREQ(text, kKeys);
    EXPECT_FALSE(card.reader.card()->locked(1));
  }
}

TEST(IcCardBlocks, SerialNumber) {
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  uint8_t serial[8];
  // The fill shows which bytes a call writes: byte 4 keeps 0x5A after the short form and becomes 0
  // after the long one.
  std::memset(serial, 0x5A, sizeof serial);
  ASSERT_TRUE(card.d().ReadICCardSerialNo(card.h(), serial, false));
  EXPECT_EQ(serial[0], 0x1A);
  EXPECT_EQ(serial[3], 0x4D);
  EXPECT_EQ(serial[4], 0x5A) << "the short form writes four bytes";
  ASSERT_TRUE(card.d().ReadICCardSerialNo(card.h(), serial, true));
  EXPECT_EQ(serial[4], 0);
  struct Case {
    const char* reply;
    bool long_form;
    bool ok;
  };
  // Eight digits may follow a letter S. Nine characters without it are refused, ten digits pass in
  // the long form alone, and a short reply with a character that is not hex fails there too.
  for (const Case& c : {Case{"S1A2B3C4D", false, true}, Case{"1A2B3C4D5", false, false},
                        Case{"1A2B3C4D5E", false, false}, Case{"1A2B3C4D5E", true, true}, Case{"1A2G", true, false}}) {
    SCOPED_TRACE(c.reply);
    card.link.Answer("CSS", c.reply);
    EXPECT_EQ(card.d().ReadICCardSerialNo(card.h(), serial, c.long_form), c.ok);
  }
}

// A consumption card: the card block and the purse block that the client code names.
TEST(IcCardBlocks, PurseRoundTrip) {
  for (int32_t device_class : {1, 2}) {
    SCOPED_TRACE(device_class);
    CardLink card(device_class);
    ASSERT_TRUE(card.link.ready());
    card.slot().client_code = 0x06;  // purse in block 5
    ASSERT_TRUE(card.d().WriteICCardEx(card.h(), "5", "AB", "905", 100, 200, 300, 1, 2, 3, 4, -1, -1, 9, false));
    // Byte 0 holds the card number 5, and the last eight bytes hold the name, 41 42 for AB, filled
    // up with blanks.
    EXPECT_EQ(Hex(card.block(4)), "05008000000000004142202020202020");
    const auto purse = card.block(5);
    EXPECT_EQ(purse[0], 100);
    // The value is stored low byte first and followed by its complement: 100 is 64 00, then 9B FF.
    EXPECT_EQ(purse[2], 0x9B);  // NOT 100
    EXPECT_EQ(purse[3], 0xFF);
    // The packed digits also go low byte first: FFF905 becomes 05 F9 FF, and the F places are
    // dropped again on reading.
    EXPECT_EQ(purse[6], 0x05);  // 905 packed: FFF905
    EXPECT_EQ(purse[7], 0xF9);
    EXPECT_EQ(purse[8], 0xFF);

    char number[7], name[10], text[20];
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, position = -1, byte_value = 0, format = 0;
    ASSERT_TRUE(card.d().ReadICCardEx(card.h(), text, name, number, &a, &b, &c, &d, &e, &f, &g, &position,
                                      &byte_value, &format));
    EXPECT_STREQ(text, "00005");
    EXPECT_STREQ(name, "AB");
    EXPECT_STREQ(number, "905");
    EXPECT_EQ((std::vector<int32_t>{a, b, c, d, e, f, g, format}), (std::vector<int32_t>{100, 200, 300, 1, 2, 3, 4, 9}));

    // A purse that fails its complement or its XOR byte reads as nothing.
    for (size_t spoiled : {2u, 15u}) {
      // Each round starts from the good purse and flips one bit, in the complement (byte 2) or in
      // the XOR byte (byte 15).
      auto bad = purse;
      bad[spoiled] ^= 1;
      card.set_block(5, bad);
      EXPECT_FALSE(card.d().ReadICCardEx(card.h(), text, name, number, &a, &b, &c, &d, &e, &f, &g, &position,
                                         &byte_value, &format));
      // After the successful read the variables held 100, 200, 300 and so on, so the zeros of the
      // first round show that a failed read clears them.
      EXPECT_EQ((std::vector<int32_t>{a, b, c, d, e, f, g}), (std::vector<int32_t>(7, 0)));
    }
  }
}

TEST(IcCardBlocks, CardBlockWithoutPurse) {
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  ASSERT_TRUE(card.d().WriteICCard(card.h(), "12345", "Li", 7, 9, 56));
  // Block 4 is the one block written, so the purse block stays untouched here.
  EXPECT_EQ(card.reader.written_blocks(), (std::vector<int>{4}));
  char text[20], name[10];
  int32_t a = 0, b = 0, format = 0;
  ASSERT_TRUE(card.d().ReadICCard(card.h(), text, name, &a, &b, &format));
  EXPECT_STREQ(text, "12345");
  EXPECT_EQ(format, 56);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 9);
  // A K09 card on a terminal without purse does not read.
  ASSERT_TRUE(card.d().WriteICCard(card.h(), "5", "", 0, 0, 9));
  EXPECT_FALSE(card.d().ReadICCard(card.h(), text, name, &a, &b, &format));
}

TEST(IcCardBlocks, TimeOutEndsTheRetries) {
  CardLink card(2);
  ASSERT_TRUE(card.link.ready());
  card.d().set_card_timeout_ms(150);
  // A handler that returns no text leaves the command without a reply, which is different from
  // answering ERROR.
  for (const char* silent : {"CS", "CT"})
    card.link.device.Handle(silent, [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>(); });
  char text[20], name[10];
  int32_t a, b, format;
  EXPECT_FALSE(card.d().ReadICCard(card.h(), text, name, &a, &b, &format));
  EXPECT_FALSE(card.d().ClearICCard(card.h(), 5));
  // Each operation sends one command and stops at the time limit: the read does not ask again, and
  // the clear does not go on to blocks 5 and 6.
  EXPECT_EQ(card.commands(), (Commands{"CS", "CT" + k32Zeros + "04"}));
}

TEST(IcCardBlocks, MatchedWrites) {
  // Counts the beeps on the PC across the blocks below, so it is reset where a step needs a count
  // of its own.
  WrongCardBeeps beeps;
  // A blank card takes a blank-only write.
  {
    CardLink card(1);
    ASSERT_TRUE(card.link.ready());
    ASSERT_TRUE(card.d().WriteMatchICCard(card.h(), "5", "AB", 0, 0, 9, true));
    EXPECT_EQ(Hex(card.block(4)), "05008000000000004142202020202020");
  }
  // A card that cannot be read is never written as if blank.
  {
    CardLink card(1);
    ASSERT_TRUE(card.link.ready());
    card.link.Answer("CS", "ERROR");
    EXPECT_FALSE(card.d().WriteMatchICCard(card.h(), "5", "AB", 0, 0, 9, true));
    EXPECT_TRUE(card.reader.written_blocks().empty());
    EXPECT_EQ(beeps.beeps, 0);
  }
  // The same card number is rewritten; another card beeps on every try.
  {
    CardLink card(1);
    ASSERT_TRUE(card.link.ready());
    ASSERT_TRUE(card.d().WriteICCard(card.h(), "7", "", 0, 0, 68));
    ASSERT_TRUE(card.d().WriteMatchICCard(card.h(), "7", "New", 0, 0, 68, false));
    // Sixteen digits are the first eight bytes; what follows is the name, 4E 65 77 for New, filled
    // up with blanks.
    EXPECT_EQ(Hex(card.block(4)).substr(16), "4E65772020202020");
    EXPECT_FALSE(card.d().WriteMatchICCard(card.h(), "8", "New", 0, 0, 68, false));
    EXPECT_EQ(beeps.beeps, 4);
    EXPECT_FALSE(card.d().WriteMatchICCard(card.h(), "8", "New", 0, 0, 68, true)) << "not blank";
    beeps.beeps = 0;
    EXPECT_FALSE(card.d().WriteMatchICCardEx(card.h(), "8", "New", "", 0, 0, 0, 0, 0, 0, 0, 68, false));
    EXPECT_EQ(beeps.beeps, 1) << "the Ex form stops at the first wrong card";
  }
  // Class 2 signals a wrong card on the clock instead of the PC.
  {
    beeps.beeps = 0;
    CardLink card(2);
    ASSERT_TRUE(card.link.ready());
    card.d().SetCommandSupport(card.h(), 30, true);  // the clock does not match cards itself
    // Puts number 7 on the card, so the write for number 8 meets another card.
    ASSERT_TRUE(card.d().WriteICCard(card.h(), "7", "", 0, 0, 68));
    EXPECT_FALSE(card.d().WriteMatchICCardEx(card.h(), "8", "New", "", 0, 0, 0, 0, 0, 0, 0, 68, false));
    EXPECT_EQ(card.commands().back(), "CH603");
    EXPECT_EQ(beeps.beeps, 0);
  }
  // A clock that matches itself takes "CTX", and refuses another card.
  {
    CardLink card(3);
    ASSERT_TRUE(card.link.ready());
    ASSERT_TRUE(card.d().WriteICCard(card.h(), "7", "", 0, 0, 68));
    EXPECT_TRUE(card.d().WriteMatchICCard(card.h(), "7", "X", 0, 0, 68, false));
    EXPECT_FALSE(card.d().WriteMatchICCard(card.h(), "8", "X", 0, 0, 68, false));
    // The last command is still the CTX: the driver sends nothing more after the clock's refusal.
    EXPECT_EQ(card.commands().back().substr(0, 3), "CTX");
  }
}

}  // namespace
}  // namespace qv::testing
