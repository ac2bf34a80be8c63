/*
 * Tests text and byte helpers, mostly through tables of input and expected output, and one file
 * writer in a temporary folder. The tables concentrate on edges: odd digit counts, bad digits,
 * counts past the end and full buffers. Helpers differ in how they report bad input, by false,
 * nullopt, -1, 0, empty text or a shorter count, so the expected values fix that choice function
 * by function.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/convert.h"
#include "common/ostring.h"
#include "common/public_func.h"

namespace qv {
namespace {

using namespace std::string_literals;

TEST(Convert, ByteOrders) {
  constexpr uint32_t v = 0x12345678;
  for (uint32_t r : {Convert::SwapInt(v), Convert::ReverseInt(v), Convert::SwapLong(v), Convert::IntToBE(v),
                     PublicFunc::SwapDWord(v)}) {
    EXPECT_EQ(r, 0x78563412u);
  }
  // Only the low 16 bits count: AABB is dropped and 1234 becomes 3412.
  EXPECT_EQ(Convert::SwapWord(0xAABB1234u), 0x3412);
  EXPECT_EQ(Convert::SwapSmallInt(0x1234), 0x3412);

  uint32_t out = 7;
  const uint8_t four[] = {0x01, 0x02, 0x03, 0x04};
  EXPECT_TRUE(Convert::BytesToIntBE(out, four));
  EXPECT_EQ(out, 0x01020304u);
  // Three bytes are too few; out keeps the value of the call before.
  EXPECT_FALSE(Convert::BytesToIntBE(out, ByteView(four).first(3)));
  EXPECT_EQ(out, 0x01020304u);
}

TEST(Convert, IntToBytesBE) {
  struct Case {
    size_t n;
    size_t capacity;
    bool ok;
    Bytes written;
  };
  // The value has five bytes, 01 to 05. A count of 3 keeps the low three, 03 04 05, and 8 pads
  // with zeros in front. Counts outside 1 to 8 are refused even where the buffer has room.
  const Case cases[] = {
      {3, 8, true, {0x03, 0x04, 0x05}},
      {8, 8, true, {0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05}},
      {1, 1, true, {0x05}},
      {0, 8, false, {}},
      {9, 9, false, {}},
      {4, 3, false, {}},  // buffer too small: nothing written
  };
  for (const auto& c : cases) {
    Bytes buf(c.capacity, 0xEE);
    EXPECT_EQ(Convert::IntToBytesBE(buf, c.n, 0x0102030405ull), c.ok) << c.n;
    Bytes expect = c.written;
    // The rest of the buffer must still hold the EE marker, so a write past n bytes fails the
    // comparison.
    expect.resize(c.capacity, 0xEE);
    EXPECT_EQ(buf, expect) << c.n;
  }
}

TEST(OString, BytesToHexAndCompare) {
  const uint8_t b[] = {0x0A, 0xFF};
  EXPECT_EQ(OString::BytesToHex(b, 2), "0A FF ");
  EXPECT_EQ(OString::BytesToHex(nullptr, 3), "00 00 00 ");
  EXPECT_EQ(OString::BytesToHex(ByteView{}), "");

  const uint8_t c[] = {0x0A, 0xFE};
  EXPECT_TRUE(OString::CompareBytes(b, c, 1));
  EXPECT_FALSE(OString::CompareBytes(b, c, 2));
  EXPECT_TRUE(OString::CompareBytes({}, {}, 0));
  EXPECT_FALSE(OString::CompareBytes(b, c, 3));  // beyond the buffers
}

TEST(OString, BitTexts) {
  struct Case {
    std::string_view text;
    bool first_is_bit0;
    uint32_t mask;
  };
  // In 0101 the ones stand at places 1 and 3. Counted from the left as bit 0 they give 2 + 8 =
  // 0x0A; read as a usual binary number they give 5.
  const Case cases[] = {
      {"0101", true, 0x0A}, {"0101", false, 0x05}, {"1x1", false, 0x05}, {"", true, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(OString::BitTextToInt(c.text, c.first_is_bit0), c.mask) << c.text;
  EXPECT_EQ(OString::BitTextToInt("1" + std::string(32, '0'), false), 1u);  // bit 32 wraps to bit 0

  struct Field {
    std::string_view text;
    int count;
    bool msb_first;
    int start;
    int32_t value;
  };
  // Start is a zero-based place in the text. From place 2, xx110 yields 110, which is 6 with the
  // high bit first and 3 with the low bit first. A field that cannot be read gives -1, while a
  // count of 0 gives 0.
  const Field fields[] = {
      {"xx110", 3, true, 2, 0b110}, {"xx110", 3, false, 2, 0b011}, {"1", 1, true, 0, 1},
      {"10", 0, true, 1, 0},        {"10", 2, true, 1, -1},         // runs past the text
      {"1a1", 3, true, 0, -1},      {"11", 2, true, -1, -1},        {"11", 33, true, 0, -1},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(OString::BitFieldFromText(f.text, f.count, f.msb_first, f.start), f.value)
        << f.text << " " << f.count << " " << f.start;
  }
}

TEST(OString, ReplaceCharIsBoundedByTheText) {
  struct Case {
    std::string_view text;
    int count;
    std::string out;
    int replaced;
  };
  // Count 0 means the whole text, a positive count sets the length of the result, and a negative
  // one empties it. With 3, only a.b is processed, hence one replacement.
  const Case cases[] = {
      {"a.b.c", 0, "a_b_c", 2},
      {"a.b.c", 3, "a_b", 1},
      {"a.b.c", 8, "a_b_c\0\0\0"s, 2},  // longer than the text: NUL-filled, never read past it
      {"a.b.c", -1, "", 0},
      {"", 0, "", 0},
  };
  for (const auto& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(OString::ReplaceChar(c.text, '.', c.count, out, '_'), c.replaced) << c.text << c.count;
    EXPECT_EQ(out, c.out) << c.text << c.count;
  }
}

TEST(OString, SplitText) {
  using V = std::vector<std::string>;
  struct Case {
    std::string_view text;
    char sep;
    V items;
  };
  // Separators split only outside quotes, and CR and LF split as well. Empty items are dropped,
  // while quotes and blanks stay in the items.
  const Case cases[] = {
      {"a,,b", ',', {"a", "b"}},
      {"\r\na,b\r\n\r\nc", ',', {"a", "b", "c"}},
      {"\"x,y\",z", ',', {"\"x,y\"", "z"}},
      {"'a,b", ',', {"'a,b"}},  // an unclosed quote runs to the end
      {"k='1;2';v", ';', {"k='1;2'", "v"}},
      {"1\t\t2\tname", '\t', {"1", "2", "name"}},
      {",,,", ',', {}},
      {"", ',', {}},
      {" a , b ", ',', {" a ", " b "}},
  };
  for (const auto& c : cases) EXPECT_EQ(OString::SplitText(c.text, c.sep), c.items) << c.text;
}

std::string RecordText(const SplitRecord& r) { return std::string(r.text, static_cast<size_t>(r.length)); }

TEST(OString, SplitNulStrings) {
  std::vector<SplitRecord> out(OString::kSplitRecords);
  // 301 records of 304 bytes. A changed record layout or record count shows here first.
  ASSERT_EQ(out.size() * sizeof(SplitRecord), 91504u);
  std::memset(out.data(), 0x5A, out.size() * sizeof(SplitRecord));  // zeroed before use

  // An empty text ends the list, so d after the double zero is not reached.
  const std::string two = "ab\0c\0\0d\0"s;
  ASSERT_EQ(OString::SplitNulStrings(AsBytes(two), out), 2);
  EXPECT_EQ(RecordText(out[0]), "ab");
  EXPECT_EQ(RecordText(out[1]), "c");
  EXPECT_EQ(out[2].length, 0);
  EXPECT_EQ(out[2].text[0], 0);
  EXPECT_EQ(out[0].text[2], 0);

  // An overlong text keeps its first 300 bytes; the next text still gets its own record.
  const std::string longer = std::string(305, 'x') + "\0y\0"s;
  ASSERT_EQ(OString::SplitNulStrings(AsBytes(longer), out), 2);
  EXPECT_EQ(RecordText(out[0]), std::string(300, 'x'));
  EXPECT_EQ(RecordText(out[1]), "y");

  // More texts than records: the list stops at the buffer's end.
  std::string many;
  for (int i = 0; i < 310; ++i) many += "t\0"s;
  EXPECT_EQ(OString::SplitNulStrings(AsBytes(many), out), 301);
  EXPECT_EQ(OString::SplitNulStrings(AsBytes(many), std::span(out).first(5)), 5);

  // A text without its closing zero is not a record and leaves nothing behind.
  EXPECT_EQ(OString::SplitNulStrings(AsBytes("ab\0cd"s), out), 1);
  EXPECT_EQ(out[1].text[0], 0);
  EXPECT_EQ(OString::SplitNulStrings({}, out), 0);
  EXPECT_EQ(OString::SplitNulStrings(AsBytes("\0ab\0"s), out), 0);
}

TEST(PublicFunc, Xors) {
  EXPECT_EQ(PublicFunc::StrXor("abc"), 0x60);
  EXPECT_EQ(PublicFunc::StrXor(""), 0);
  EXPECT_EQ(PublicFunc::XorSum(nullptr, 4), 0);
  EXPECT_EQ(PublicFunc::CalcCRC16("abc", 3), 0x42A5);

  struct Case {
    std::string_view hex;
    size_t count;
    std::optional<uint8_t> x;
  };
  // 0A^0B^0C is 0D. A missing or bad digit gives nullopt, so it cannot be mistaken for a true XOR
  // of 0; an empty text counts as 0.
  const Case cases[] = {
      {"0A0B0C", 3, 0x0D}, {"0a0b0c", 2, 0x01}, {"0A0B0C", 1, 0x0A}, {"0A0B", 0, 0},
      {"", 3, 0},          {"0A0G", 2, std::nullopt}, {"0A", 2, std::nullopt}, {"0A0", 2, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PublicFunc::HexXor(c.hex, c.count), c.x) << c.hex << " " << c.count;

  EXPECT_EQ(PublicFunc::HexXorText("0A0B"), "01");
  EXPECT_EQ(PublicFunc::HexXorText("ff0f"), "F0");
  EXPECT_EQ(PublicFunc::HexXorText("0A0"), "");
  EXPECT_EQ(PublicFunc::HexXorText("0AZZ"), "");
}

TEST(PublicFunc, HexWriters) {
  const uint8_t b[] = {0xAB, 0x01, 0xFE};
  char out[6];
  EXPECT_EQ(PublicFunc::BinToHex(b, out), 6u);
  EXPECT_EQ(std::string(out, 6), "AB01FE");
  char small[5] = {'-', '-', '-', '-', '-'};
  EXPECT_EQ(PublicFunc::BinToHex(b, small), 4u);  // bounded by the output
  EXPECT_EQ(std::string(small, 5), "AB01-");

  char two[2];
  PublicFunc::ByteToHex(two, 0xFE);
  EXPECT_EQ(std::string(two, 2), "FE");
  EXPECT_EQ(PublicFunc::AsciiToHex("Az\x01"), "417A01");

  std::string a3000(3000, 'a'), hex2048;
  for (int i = 0; i < 2048; ++i) hex2048 += "61";
  struct Case {
    std::string_view text;
    size_t count;
    std::string_view hex;
  };
  // A count past the end is cut to the text. The limit applies to the bytes really converted, so
  // 5000 is fine for abc, while 2049 available bytes give an empty text instead of a cut one.
  const Case cases[] = {
      {"abc", 2, "6162"}, {"abc", 5000, "616263"}, {"abc", 0, ""}, {"", 3, ""},
      {a3000, 2048, hex2048}, {a3000, 2049, ""},  // at most 2048 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(PublicFunc::StrToHex(c.text, c.count), c.hex) << c.text.size() << " " << c.count;
}

TEST(PublicFunc, HexReaders) {
  uint8_t out[3] = {0, 0, 0};
  EXPECT_EQ(PublicFunc::HexToBin("0a0B0c0d", MutableByteView(out, 2)), 2u);
  EXPECT_EQ(out[0], 0x0A);
  EXPECT_EQ(out[1], 0x0B);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(PublicFunc::HexToBin("0AXX0C", out), 1u);
  EXPECT_EQ(PublicFunc::HexToBin("0A0", out), 1u);
  uint32_t any = 0;
  EXPECT_EQ(PublicFunc::HexToBuffer("01020304FF", &any, sizeof any), 4u);
  // Bytes are stored in text order, 01 first, which a little-endian machine reads as 04030201. The
  // fifth pair finds no room.
  EXPECT_EQ(any, 0x04030201u);

  struct Case {
    std::string hex;
    size_t count;
    ByteText bytes;
  };
  // The count is in hex digits, so 4 gives two bytes. From the first bad pair on the bytes stay
  // zero but the length is kept: 41ZZ43 gives A and two zeros. More than 4096 bytes of output are
  // refused, and 8194 digits would make 4097.
  const Case cases[] = {
      {"414243", 6, "ABC"},   {"414243", 4, "AB"},      {"414243", 99, "ABC"},
      {"41424", 99, "AB"},    {"41", 1, ""},            {"41ZZ43", 6, "A\0\0"s},
      {std::string(8194, '4'), 8194, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PublicFunc::HexToStr(c.hex, c.count), c.bytes) << c.hex << c.count;
  EXPECT_EQ(PublicFunc::HexToStr(std::string(8193, '4'), 9000), std::string(4096, 'D'));

  EXPECT_EQ(PublicFunc::HexToAscii("41424"), "AB");
  EXPECT_EQ(PublicFunc::HexToAscii(""), "");
  EXPECT_EQ(PublicFunc::HexToAscii("414G"), std::nullopt);
  EXPECT_EQ(PublicFunc::ReverseHexBytes("A1B2C3"), "C3B2A1");
  // By default the odd last digit is lost; kKeepFirst puts it in front of the reversed pairs.
  EXPECT_EQ(PublicFunc::ReverseHexBytes("A1B2C"), "B2A1");
  EXPECT_EQ(PublicFunc::ReverseHexBytes("A1B2C3", PublicFunc::OddDigit::kKeepFirst), "C3B2A1");
  EXPECT_EQ(PublicFunc::ReverseHexBytes("A1B2C", PublicFunc::OddDigit::kKeepFirst), "CB2A1");
  EXPECT_EQ(PublicFunc::ReverseHexBytes("A", PublicFunc::OddDigit::kKeepFirst), "A");
}

TEST(PublicFunc, HexFields) {
  struct Case {
    std::string_view hex;
    int pos, count;
    bool stored, decimal;
    int64_t value;
  };
  // Positions count bytes from 1. Position 2 with two bytes takes 0B0C, or 0C0B when the stored
  // order is turned round. In the decimal case the digits are read as they stand, so 12 34 is
  // 1234. Unusable fields give 0.
  const Case cases[] = {
      {"0A0B0C0D", 2, 2, true, false, 0x0B0C},
      {"0A0B0C0D", 2, 2, false, false, 0x0C0B},
      {"0A0B0C0D", 2, 2, true, true, 0},  // "0B0C" is no decimal number
      {"12345678", 1, 2, true, true, 1234},
      {"12345678", 3, 2, false, true, 7856},
      {"0A0B0C0D", 4, 2, true, false, 0x0D},  // runs past the end: what is there
      {"0A0B0C0D", 5, 1, true, false, 0},
      {"0A0B0C0D", 0, 1, true, false, 0},
      {"FFFFFFFFFFFFFFFFFF", 1, 9, true, false, 0},  // more than 64 bits
      {"FFFFFFFF", 1, 4, true, false, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PublicFunc::GetHexFieldInt(c.hex, c.pos, c.count, c.stored, c.decimal), c.value)
        << c.hex << " " << c.pos << " " << c.count << " " << c.stored << c.decimal;
  }
  // The last flag chooses between the field's hex digits and the characters they encode: 42 43 is
  // BC.
  EXPECT_EQ(PublicFunc::GetHexFieldStr("41424344", 2, 2, true, true), "4243");
  EXPECT_EQ(PublicFunc::GetHexFieldStr("41424344", 2, 2, false, true), "4342");
  EXPECT_EQ(PublicFunc::GetHexFieldStr("41424344", 2, 2, true, false), "BC");
  EXPECT_EQ(PublicFunc::GetHexFieldStr("41424344", 9, 2, true, false), "");
}

TEST(PublicFunc, TextEdits) {
  struct Replace {
    std::string_view text, insert;
    int pos;
    std::string out;
  };
  // Positions start at 1 and the insert overwrites as many characters as it has. XY at 3 would run
  // past abc, so the result is empty; an empty insert may stand just past the end, at 4.
  const Replace replaces[] = {
      {"abcdef", "XY", 2, "aXYdef"}, {"abc", "XY", 2, "aXY"}, {"abc", "XY", 3, ""},
      {"abc", "", 4, "abc"},         {"abc", "X", 0, ""},
  };
  for (const auto& r : replaces) EXPECT_EQ(PublicFunc::ReplaceAt(r.text, r.insert, r.pos), r.out) << r.text << r.pos;

  struct Cut {
    std::string_view text;
    int mode;
    std::string out;
  };
  const Cut cuts[] = {{"56789FFF", 2, "56789"}, {"FFFF", 2, ""}, {"1234", 2, "1234"}, {"56789FFF", 1, "56789FFF"}};
  for (const auto& c : cuts) EXPECT_EQ(PublicFunc::CutAtF(c.text, c.mode), c.out) << c.text << c.mode;

  const uint8_t raw[] = {'a', 0, 'b'};
  EXPECT_EQ(PublicFunc::BufToStr(raw), "a\0b"s);
  EXPECT_EQ(PublicFunc::BufToStr(nullptr, 3), "");
}

TEST(PublicFunc, IsStatusWordReply) {
  struct Case {
    std::string_view hex;
    bool is_reply;
  };
  // A reply begins with 90 and ends in a known four-digit word. 909000 meets both but has only six
  // digits, and 90000000 ends in 0000.
  const Case cases[] = {
      {"90000000", false}, {"90AB9000", true},  {"90AB9C03", true},  {"90AB9A24", true}, {"90AB9C00", true},
      {"90AB9A2A", true},  {"90AB9A07", true},  {"90AB9a2a", false},  // case is part of the format
      {"909000", false},   {"91AB9000", false}, {"90AB12349000", true},
  };
  for (const auto& c : cases) EXPECT_EQ(PublicFunc::IsStatusWordReply(c.hex), c.is_reply) << c.hex;
  EXPECT_EQ(CardStatusWords.size(), 6u);
  EXPECT_EQ(CardStatusWords.front(), "9000");
  EXPECT_EQ(CardStatusWords.back(), "9A07");
}

class AppendLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name into the template, so it must be a writable array.
    char tmpl[] = "/tmp/qv_append_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(AppendLineTest, AppendsWithCrLfAndReportsFailure) {
  const auto file = dir_ / "ErrorRecord2026-01-02.txt";
  EXPECT_EQ(PublicFunc::AppendLine("first", file), kOk);
  // The second line must follow the first, which shows that the file is appended to, not started
  // afresh.
  EXPECT_EQ(PublicFunc::AppendLine("second", file), kOk);
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "first\r\nsecond\r\n");

  // A folder in place of the file cannot be opened for appending.
  EXPECT_EQ(PublicFunc::AppendLine("x", dir_), kWriteError);
}

}  // namespace
}  // namespace qv
