/*
 * Runs three wire coders, one for 0xAE frames, one for STX/ETX frames and one for 0x90 replies, on
 * tables of packets, frames and damaged text. Their static functions are tested first, then the
 * common interface, where a variant carries the packet. The 0xAE encoder writes its frame back to
 * front while its decoder reads the natural order, so those tests turn the text round in between.
 * Several outputs start with stale values, to show that a call replaces them even when it fails.
 */
#include <gtest/gtest.h>

#include "coders/protol_coder.h"
#include "common/hex.h"
#include "common/qvframe.h"

namespace qv {
namespace {

using namespace std::string_literals;

// "AE 10 01" -> the byte text.
ByteText Hex(std::string_view spaced) {
  ByteText out;
  for (size_t i = 0; i + 1 < spaced.size(); i += 3) {
    out.push_back(static_cast<char>(HexPairValue(spaced[i], spaced[i + 1])));
  }
  return out;
}

ByteText Reversed(ByteText s) { return ByteText(s.rbegin(), s.rend()); }

// ---- 0xAE coder -------------------------------------------------------------------------------

TEST(QVProtolCoder, Encode) {
  // Turned round, the first wire reads AE 10 01 00 02 01 01 F7 97. In 0x10 the high half is the
  // sequence number and the low half the address length less one; then come the address, the
  // length 00 02, the command and the CRC. The length counts the two command bytes with the data,
  // so 0xFFFE data bytes would make 0x10000, which 16 bits cannot hold.
  struct Case {
    std::string address;
    uint16_t command;
    ByteText data;
    int32_t result;
    ByteText wire;  // as written to the line (reversed)
  };
  const Case cases[] = {
      {"01", 0x0101, "", kCoderOk, Hex("97 F7 01 01 02 00 01 10 AE")},
      {"0102", 0x0101, "", kCoderOk, {}},
      {"010", 0x0101, "", kCoderOk, Hex("97 F7 01 01 02 00 01 10 AE")},  // odd last digit ignored
      {"0a", 0x0203, "\x11\x22", kCoderOk, {}},
      {"", 0x0101, "", kQVBadAddressLength, {}},
      {"0", 0x0101, "", kQVBadAddressLength, {}},
      {"010203040506070809", 0x0101, "", kQVBadAddressLength, {}},  // 18 digits: 9 bytes
      {"0102030405060708", 0x0101, "", kCoderOk, {}},               // 8 bytes: the most
      {"0G", 0x0101, "", kQVBadAddressText, {}},
      {"01020X", 0x0101, "", kQVBadAddressText, {}},
      {"01", 0x0101, std::string(0xFFFE, 'd'), kQVDataTooLong, {}},
  };
  for (const auto& c : cases) {
    TQVProtolPacket p;
    p.type = 9;  // the coder always sends sequence number 1
    p.address = c.address;
    p.command = c.command;
    p.data = c.data;
    ByteText wire = "stale";
    ASSERT_EQ(TQVProtolCoder::EncodePacket(p, wire), c.result) << c.address;
    if (c.result != kCoderOk) {
      EXPECT_TRUE(wire.empty()) << c.address;
      continue;
    }
    // An empty wire in a case that succeeds means that the exact bytes are not given; the frame is
    // then checked only by reading it back.
    if (!c.wire.empty()) {
      EXPECT_EQ(wire, c.wire) << c.address;
    }
    // The natural order reads back as a valid frame with the packet's fields.
    const ByteText natural = Reversed(wire);
    QVFrame f;
    ASSERT_EQ(ReadFrame(AsBytes(natural), f), FrameStatus::kOk) << c.address;
    // Whole division gives 1 for the three digits of "010", in line with the ignored odd digit.
    // Eight address bytes give 0x10 | 7 = 0x17.
    const size_t n = c.address.size() / 2;
    EXPECT_EQ(static_cast<uint8_t>(natural[1]), 0x10 | (n - 1)) << c.address;
    EXPECT_EQ(f.sequence, 1);
    EXPECT_EQ(f.address.size(), n);
    EXPECT_EQ(f.command, c.command);
    EXPECT_EQ(AsText(f.data), c.data);
  }
  ByteText wire;
  TQVProtolPacket p;
  p.address = "0102";
  ASSERT_EQ(TQVProtolCoder::EncodePacket(p, wire), kCoderOk);
  const ByteText natural = Reversed(wire);
  EXPECT_EQ(natural.substr(0, 4), Hex("AE 11 01 02"));
}

TEST(QVProtolCoder, Decode) {
  // The second byte is 00: sequence 0 and a one-byte address. The decoder puts the sequence number
  // into type.
  const ByteText clock = Hex("AE 00 01 00 02 01 01 ED 13");
  TQVProtolPacket p;
  ASSERT_EQ(TQVProtolCoder::DecodePacket(AsBytes(clock), p), kCoderOk);
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(p.address, "01");
  EXPECT_EQ(p.command, 0x0101);
  EXPECT_TRUE(p.data.empty());

  // A frame with data, an 8-byte address with letters and sequence 2.
  const uint8_t address[] = {0x00, 0x00, 0x00, 0xAB, 0xCD, 0xEF, 0x01, 0x02};
  const uint8_t data[] = {0x07, 0xEA, 0x0C};
  const Bytes built = BuildFrame(2, address, 0x0B01, data);
  const ByteText frame(AsText(built));
  ASSERT_EQ(TQVProtolCoder::DecodePacket(AsBytes(frame), p), kCoderOk);
  EXPECT_EQ(p.type, 2);
  EXPECT_EQ(p.address, "000000ABCDEF0102");
  EXPECT_EQ(p.command, 0x0B01);
  EXPECT_EQ(p.data, "\x07\xEA\x0C");

  struct Case {
    const char* what;
    ByteText text;
    int32_t result;
  };
  // With a one-byte address the length field takes offsets 3 and 4 and the command starts at 5.
  // Changing byte 5 leaves the sizes right, so the CRC fails. A length of 1 cannot hold the
  // command, and 3 asks for ten bytes where there are nine; both are reported as incomplete, not
  // as a bad CRC.
  ByteText bad_crc = clock;
  bad_crc[5] ^= 0x01;
  ByteText short_length = clock;
  short_length[4] = 0x01;
  ByteText long_length = clock;
  long_length[4] = 0x03;
  const Case cases[] = {
      {"more bytes than the frame", clock + "\xAE\x01\x02"s, kCoderOk},
      {"one byte fewer", clock.substr(0, 8), kQVFrameIncomplete},
      {"empty", "", kQVFrameIncomplete},
      {"frame one byte short of its length", frame.substr(0, frame.size() - 1), kQVFrameIncomplete},
      {"bad crc", bad_crc, kQVFrameBadCrc},
      {"length field below 2", short_length, kQVFrameIncomplete},
      {"length field past the text", long_length, kQVFrameIncomplete},
      {"no start byte", "\x13" + clock.substr(1), kQVFrameIncomplete},
      {"16-byte address announced in 9 bytes", Hex("AE 0F 01 00 02 01 01 ED 13"), kQVFrameIncomplete},
  };
  for (const auto& c : cases) {
    p.address = "stale";
    EXPECT_EQ(TQVProtolCoder::DecodePacket(AsBytes(c.text), p), c.result) << c.what;
    if (c.result != kCoderOk) {
      EXPECT_TRUE(p.address.empty()) << c.what;
    }
  }
}

// ---- STX/ETX coder ----------------------------------------------------------------------------

TEST(GMProtolCoder, EncodeAndDecode) {
  ByteText frame;
  ASSERT_EQ(TGMProtolCoder::EncodePacket("AB", frame), kCoderOk);
  // The length 00 02 goes high byte first, and the check is the XOR of the data alone: 0x41 ^ 0x42
  // = 0x03, which happens to equal the ETX after it.
  EXPECT_EQ(frame, Hex("02 00 02 41 42 03 03"));
  ByteText data;
  EXPECT_EQ(TGMProtolCoder::DecodePacket(AsBytes(frame), data), kCoderOk);
  EXPECT_EQ(data, "AB");
  EXPECT_EQ(TGMProtolCoder::EncodePacket(std::string(0x10000, 'x'), frame), kGMDataTooLong);
  EXPECT_TRUE(frame.empty());

  struct Case {
    const char* what;
    ByteText text;
    int32_t result;
    ByteText data;
  };
  // A mismatched XOR is the one failure here that still fills data, so callers must go by the
  // result and not by whether data is empty. A complete frame with one data byte is six bytes long
  // and is refused as too short.
  const Case cases[] = {
      {"trailing bytes", Hex("02 00 02 41 42 03 03 FF FF"), kCoderOk, "AB"},
      {"one data byte: six bytes in all", Hex("02 00 01 41 41 03"), kGMTooShort, ""},
      {"no STX", Hex("01 00 02 41 42 03 03"), kGMNoStx, ""},
      {"no ETX", Hex("02 00 02 41 42 03 04"), kGMNoEtx, ""},
      {"XOR mismatch hands the data out", Hex("02 00 02 41 42 00 03"), kGMXorMismatch, "AB"},
      {"length field past the text", Hex("02 FF FF 41 42 03 03"), kGMTooShort, ""},
      {"length field one past the text", Hex("02 00 03 41 42 03 03"), kGMTooShort, ""},
  };
  for (const auto& c : cases) {
    data = "stale";
    EXPECT_EQ(TGMProtolCoder::DecodePacket(AsBytes(c.text), data), c.result) << c.what;
    EXPECT_EQ(data, c.data) << c.what;
  }
}

// ---- 0x90 reply coder -------------------------------------------------------------------------

TEST(CTSHProtolCoder, Decode) {
  struct Case {
    const char* what;
    ByteText text;
    int32_t result;
    uint8_t first, length;
    ByteText data;
    uint16_t status;
  };
  // The length byte counts the data with its two status bytes, and the status word is taken from
  // the end of that count, not of the text: 90 02 9A 24 55 gives 0x9A24. From four bytes on, the
  // first two are reported even when the reply is refused.
  const Case cases[] = {
      {"reply", Hex("90 04 AA BB 90 00"), kCoderOk, 0x90, 4, Hex("AA BB 90 00"), 0x9000},
      {"status word only", Hex("90 02 9C 03"), kCoderOk, 0x90, 2, Hex("9C 03"), 0x9C03},
      {"trailing bytes", Hex("90 02 9A 24 55"), kCoderOk, 0x90, 2, Hex("9A 24"), 0x9A24},
      {"three bytes", Hex("90 01 00"), kCTSHTooShort, 0, 0, "", 0},
      {"first byte not 0x90", Hex("91 02 90 00"), kCTSHNotReply, 0x91, 2, "", 0},
      // A length below 2 leaves no room for a status word: it must not come from the header.
      {"length 1", Hex("90 01 AA BB"), kCTSHTooShort, 0x90, 1, "", 0},
      {"length 0", Hex("90 00 AA BB"), kCTSHTooShort, 0x90, 0, "", 0},
      {"length past the text", Hex("90 10 AA BB 90 00"), kCTSHTooShort, 0x90, 0x10, "", 0},
      {"length one past the text", Hex("90 05 AA BB 90 00"), kCTSHTooShort, 0x90, 5, "", 0},
  };
  for (const auto& c : cases) {
    TCTSHReply r;
    r.data = "stale";
    r.status_word = 0x1234;
    EXPECT_EQ(TCTSHProtolCoder::DecodePacket(AsBytes(c.text), r), c.result) << c.what;
    EXPECT_EQ(r.first_byte, c.first) << c.what;
    EXPECT_EQ(r.length_byte, c.length) << c.what;
    EXPECT_EQ(r.data, c.data) << c.what;
    EXPECT_EQ(r.status_word, c.status) << c.what;
  }
}

// ---- the interface ----------------------------------------------------------------------------

TEST(ProtolCoderInterface, PacketKindsAndLifetime) {
  // The indexes below rely on this order: 0 is the 0xAE coder, 1 the STX/ETX coder, 2 the 0x90
  // coder.
  IProtolCoder* coders[] = {&SharedQVProtolCoder(), &SharedGMProtolCoder(), &SharedCTSHProtolCoder()};
  for (IProtolCoder* c : coders) {
    void* out = nullptr;
    ASSERT_EQ(c->QueryInterface(kIID_IProtolCoder, &out), kQueryOk);
    EXPECT_EQ(out, c);
    // References on the shared instances never destroy them (ASan would see a use after free).
    c->Release();
    c->Free();
    c->Release();
  }

  TQVProtolPacket clock_read;
  clock_read.address = "01";
  clock_read.command = 0x0101;
  ProtolPacket packet = clock_read;
  ByteText frame;
  ASSERT_EQ(coders[0]->Encode(packet, frame), kCoderOk);
  EXPECT_EQ(frame, Hex("97 F7 01 01 02 00 01 10 AE"));
  // The packet holds another alternative than this coder takes, and the frame from the call before
  // is cleared.
  EXPECT_EQ(coders[1]->Encode(packet, frame), kCoderWrongPacket);
  EXPECT_TRUE(frame.empty());
  EXPECT_EQ(coders[2]->Encode(packet, frame), kCoderWrongPacket);
  // With its own packet kind the reply coder gets past the kind test and reports that it cannot
  // encode.
  EXPECT_EQ(coders[2]->Encode(TCTSHReply{}, frame), kCTSHNoEncoder);

  const ByteText natural = Reversed(Hex("97 F7 01 01 02 00 01 10 AE"));
  ASSERT_EQ(coders[0]->Decode(AsBytes(natural), packet), kCoderOk);
  ASSERT_TRUE(std::holds_alternative<TQVProtolPacket>(packet));
  EXPECT_EQ(std::get<TQVProtolPacket>(packet).type, 1);

  packet = ByteText("xyz");
  ASSERT_EQ(coders[1]->Encode(packet, frame), kCoderOk);
  ASSERT_EQ(coders[1]->Decode(AsBytes(frame), packet), kCoderOk);
  EXPECT_EQ(std::get<ByteText>(packet), "xyz");
  EXPECT_EQ(coders[0]->Encode(packet, frame), kCoderWrongPacket);

  ASSERT_EQ(coders[2]->Decode(AsBytes(Hex("90 02 90 00")), packet), kCoderOk);
  EXPECT_EQ(std::get<TCTSHReply>(packet).status_word, 0x9000);

  // An instance of its own is freed by Free (a leak or double free shows under ASan).
  IProtolCoder* own = new TGMProtolCoder;
  // The added reference is given back before Free, which still needs the object.
  own->AddRef();
  own->Release();
  own->Free();
}

}  // namespace
}  // namespace qv
