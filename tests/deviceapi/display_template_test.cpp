/*
 * Checks the conversion between display template text and the bytes a device holds, in both
 * directions. On the byte side a template is a run of segments, each a row byte, an attribute
 * byte, text or tag codes and an ending 0, with one more 0 closing the whole. The encoding tests
 * go through one helper that hands over a deliberately dirtied buffer, so they also see what the
 * encoder leaves behind its result. Fixed tables pin each direction alone, then round trips tie
 * the two together. Size limits, oversized input, the tag table and the intermediate token text
 * follow.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "deviceapi/display_template.h"

namespace qv::deviceapi {
namespace {

using Codec = TDisplayToText;

struct Encoded {
  bool ok = false;
  // Starts at a value no encoding yields, so a call that leaves it unset cannot pass for an empty
  // result.
  int32_t length = -1;
  std::array<uint8_t, Codec::kDeviceBufferSize> buffer{};
  // The clamp turns a negative length into an empty range instead of an end before the beginning.
  Bytes Used() const { return Bytes(buffer.begin(), buffer.begin() + std::max(length, 0)); }
};

Encoded Encode(std::string_view text) {
  Encoded e;
  // Non-zero filler: the later checks for zeros behind the template hold only if the encoder
  // cleared the buffer itself.
  e.buffer.fill(0xEE);
  e.ok = Codec::TextToCodes(text, e.buffer, e.length);
  return e;
}

// Eight lines, CR LF each; `lines` gives the first ones.
std::string EightLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  size_t n = 0;
  for (auto l : lines) {
    text += l;
    text += "\r\n";
    ++n;
  }
  // Pads to eight line ends, because the decoder writes all eight rows even when they are empty.
  // More than eight given lines would not be cut.
  for (; n < 8; ++n) text += "\r\n";
  return text;
}

TEST(DisplayTemplate, TextToCodes) {
  struct Case {
    const char* what;
    std::string_view text;
    Bytes bytes;  // including the final 0; the length is their count
  };
  // In "ab$Mcd" the first segment gets row 0 and the default attribute 0x87. The mark closes it
  // with a 0 and opens another segment on the same row with 0x80, so the row byte is repeated.
  // "$0" without text must send nothing: on row 0 such a segment would be all zeros, just like the
  // end of the template.
  const Case cases[] = {
      {"one line", "abc", {0x00, 0x87, 'a', 'b', 'c', 0x00, 0x00}},
      {"tags on the second line", "\r\n[nn]:[ss]", {0x01, 0x87, 0x01, 0x0B, ':', 0x01, 0x0C, 0x00, 0x00}},
      {"a mark inside a line starts a segment", "ab$Mcd",
       {0x00, 0x87, 'a', 'b', 0x00, 0x00, 0x80, 'c', 'd', 0x00, 0x00}},
      {"a mark at the start sets the first segment's attribute", "$Lab", {0x00, 0x81, 'a', 'b', 0x00, 0x00}},
      {"marks ignore case", "$mx$ay", {0x00, 0x80, 'x', 0x00, 0x00, 0x0A, 'y', 0x00, 0x00}},
      {"blank lines keep row numbers", "\r\n  \r\nxyz", {0x02, 0x87, 'x', 'y', 'z', 0x00, 0x00}},
      {"leading blanks are kept", "  ab", {0x00, 0x87, ' ', ' ', 'a', 'b', 0x00, 0x00}},
      {"a ninth line is ignored", "1\n2\n3\n4\n5\n6\n7\n8\n9",
       {0, 0x87, '1', 0, 1, 0x87, '2', 0, 2, 0x87, '3', 0, 3, 0x87, '4', 0, 4, 0x87, '5', 0, 5, 0x87, '6', 0,
        6, 0x87, '7', 0, 7, 0x87, '8', 0, 0}},
      {"one-byte codes", "${$*$^$|", {0x00, 0x87, 0x10, 0x12, 0x14, 0x16, 0x00, 0x00}},
      {"a '$' that forms no mark is text", "a$", {0x00, 0x87, 'a', '$', 0x00, 0x00}},
      {"the state tag keeps its capitals", "[DeviceWorkState][deviceworkstate]",
       {0x00, 0x87, 0x05, 0x01, '[', 'd', 'e', 'v', 'i', 'c', 'e', 'w', 'o', 'r', 'k', 's', 't', 'a', 't', 'e', ']',
        0x00, 0x00}},
      {"similar tags", "[cx1][cx10][cd13][yy][yyyy]",
       {0x00, 0x87, 0x03, 0x11, 0x03, 0x1A, 0x03, 0x2D, 0x01, 0x02, 0x01, 0x01, 0x00, 0x00}},
      {"$0 sends attribute 0 on row 0", "$0abc", {0x00, 0x00, 'a', 'b', 'c', 0x00, 0x00}},
      {"$0 sends attribute 0 on row 7", "\n\n\n\n\n\n\n$0abc", {0x07, 0x00, 'a', 'b', 'c', 0x00, 0x00}},
      {"$0 without text sends nothing", "$0\r\n$0  x", {0x01, 0x00, ' ', ' ', 'x', 0x00, 0x00}},
      {"code tokens are read as codes", "0x05 0x09 z0x41", {0x00, 0x87, 0x05, 0x09, 'z', 0x41, 0x00, 0x00}},
      {"a 00 token or one not ended by a blank stays text", "0x00 0x1234",
       {0x00, 0x87, '0', 'x', '0', '0', ' ', '0', 'x', '1', '2', '3', '4', 0x00, 0x00}},
      {"a bracket as second GBK byte starts no tag", "\x81[nn]", {0x00, 0x87, 0x81, '[', 'n', 'n', ']', 0x00, 0x00}},
      {"the text ends at a 0 byte", std::string_view("ab\0\r\ncd", 6), {0x00, 0x87, 'a', 'b', 0x00, 0x00}},
      {"empty template", "", {0x00}},
  };
  for (const auto& c : cases) {
    const Encoded e = Encode(c.text);
    EXPECT_TRUE(e.ok) << c.what;
    EXPECT_EQ(e.length, static_cast<int32_t>(c.bytes.size())) << c.what;
    EXPECT_EQ(e.Used(), c.bytes) << c.what;
    // ASSERT rather than EXPECT, so a dirty tail reports its first byte and not hundreds of them.
    for (size_t i = c.bytes.size(); i < e.buffer.size(); ++i) ASSERT_EQ(e.buffer[i], 0) << c.what << " at " << i;
  }
}

TEST(DisplayTemplate, CodesToText) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string text;
  };
  // Decoding writes the attribute out, so plain "abc" comes back as "$Tabc". Pair codes are
  // consumed two bytes at a time: in 05 01 0C the 01 belongs to the state tag, which leaves 0C as
  // a token instead of letting 01 0C read as [ss].
  const Case cases[] = {
      {"one line", {0x00, 0x87, 'a', 'b', 'c', 0x00, 0x00}, EightLines({"$Tabc"})},
      {"tags", {0x01, 0x87, 0x01, 0x0B, ':', 0x01, 0x0C, 0x00, 0x00}, EightLines({"", "$T[nn]:[ss]"})},
      {"two segments join on their row", {0x00, 0x87, 'a', 'b', 0x00, 0x00, 0x80, 'c', 'd', 0x00, 0x00},
       EightLines({"$Tab$Mcd"})},
      {"device code", {0x02, 0x87, 0x02, 0x0C, 0x00, 0x00}, EightLines({"", "", "$T[netstate]"})},
      {"state code", {0x00, 0x87, 0x05, 0x01, 0x00, 0x00}, EightLines({"$T[DeviceWorkState]"})},
      {"work state as 02 0D", {0x00, 0x87, 0x02, 0x0D, 0x00, 0x00}, EightLines({"$T[DeviceWorkState]"})},
      {"one-byte codes", {0x00, 0x87, 0x10, 0x12, 0x14, 0x16, 0x00, 0x00}, EightLines({"$T${$*$^$|"})},
      {"unknown codes stay tokens", {0x00, 0x87, 0x05, 0x09, 0x07, 'a', 0x00, 0x00},
       EightLines({"$T0x05 0x09 0x07 a"})},
      {"codes are read in step with their bytes", {0x00, 0x87, 0x05, 0x01, 0x0C, 0x00, 0x00},
       EightLines({"$T[DeviceWorkState]0x0c"})},
      {"a pair code cut by the segment end", {0x00, 0x87, 'a', 0x03, 0x00, 0x00}, EightLines({"$Ta0x03"})},
      {"blanks at both ends of a segment are lost", {0x00, 0x87, ' ', 'a', ' ', 0x00, 0x01, 0x80, ' ', 0x00, 0x00},
       EightLines({"$Ta", "$M"})},
      {"attribute codes without a mark", {0x00, 0x40, 'x', 0x00, 0x00, 0xFF, 'y', 0x00, 0x00}, EightLines({"xy"})},
      {"hex marks are lower case", {0x03, 0x0B, 'x', 0x00, 0x00}, EightLines({"", "", "", "$bx"})},
      {"attribute 0 on row 0 and row 7", {0x00, 0x00, 'a', 0x00, 0x07, 0x00, 'b', 0x00, 0x00},
       EightLines({"$0a", "", "", "", "", "", "", "$0b"})},
      {"zero filler after the template", {0x00, 0x87, 'a', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
       EightLines({"$Ta"})},
      {"a row byte above 7 has no line", {0x09, 0x87, 'z', 0x00, 0x01, 0x87, 'b', 0x00, 0x00},
       EightLines({"", "$Tb"})},
      {"a segment not ended is dropped", {0x00, 0x87, 'a', 0x00, 0x01, 0x87, 'b'}, EightLines({"$Ta"})},
      {"a lone row byte is dropped", {0x00, 0x87, 'a', 0x00, 0x05}, EightLines({"$Ta"})},
      {"nothing", {}, EightLines({})},
  };
  for (const auto& c : cases) EXPECT_EQ(Codec::CodesToText(c.bytes), c.text) << c.what;
}

TEST(DisplayTemplate, EveryMarkRoundTripsOnFirstAndLastRow) {
  // Letters stand in the case the decoder writes. "$A" would encode like "$a" but come back as
  // "$a", and the text comparison would fail.
  const std::string marks = "0123456789abcdefMLROPQGT";
  for (char m : marks) {
    for (int row : {0, 7}) {
      const std::string line = std::string("$") + m + "x[nn]y";
      std::string lines[8];
      // Row 0 with "$0" is the hard case, as its segment begins with two zero bytes that must not
      // be taken for the end.
      lines[row] = line;
      std::string text;
      for (const auto& l : lines) text += l + "\r\n";
      const Encoded e = Encode(text);
      ASSERT_TRUE(e.ok) << line;
      EXPECT_EQ(Codec::CodesToText(e.Used()), text) << line << " on row " << row;
    }
  }
}

TEST(DisplayTemplate, DecodedTextEncodesToTheSameBytes) {
  // Only byte forms that survive decoding belong here. Blanks at a segment's edge, rows above 7
  // and attributes without a mark are lost in the text, and 02 0D would return as 05 01.
  const Bytes cases[] = {
      {0x00, 0x87, 'a', 0x05, 0x09, 0x07, 'b', 0x00, 0x03, 0x00, 0x01, 0x0B, 0x00, 0x00},
      {0x00, 0x87, 0x05, 0x01, 0x0C, 0x00, 0x07, 0x84, 0xB0, 0xA1, 0x00, 0x00},
      {0x02, 0x80, 0x04, 0x02, 0x03, 0x2D, 0x00, 0x02, 0x81, 0x16, 0x00, 0x00},
  };
  for (const auto& bytes : cases) {
    const Encoded e = Encode(Codec::CodesToText(bytes));
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.Used(), bytes);
  }
}

TEST(DisplayTemplate, TemplateLargerThanTheBufferFailsWhole) {
  const std::string long_line(1100, 'x');
  Encoded e = Encode(long_line);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.length, 0);
  // A failed encoding leaves no partial template: the length is 0 and the whole buffer is zeroed.
  EXPECT_EQ(e.Used(), Bytes{});
  for (uint8_t b : e.buffer) ASSERT_EQ(b, 0);

  // The largest template that fits: 2 + 1019 + 1 bytes of segment, then the final 0.
  e = Encode(std::string(1020, 'x'));
  EXPECT_TRUE(e.ok);
  EXPECT_EQ(e.length, 1024);
  // 2 head bytes, 1021 characters, the segment's 0 and the final 0 make 1025, one more than the
  // buffer holds.
  e = Encode(std::string(1021, 'x'));
  EXPECT_FALSE(e.ok);
  // Tags grow in their text form but not as bytes: 200 tags of 6 characters fit in 404 bytes.
  std::string tags;
  // The text reaches 1,200 characters, more than the buffer's size, so a limit applied to the text
  // instead of the bytes would fail here.
  for (int i = 0; i < 200; ++i) tags += "[yyyy]";
  e = Encode(tags);
  EXPECT_TRUE(e.ok);
  EXPECT_EQ(e.length, 404);
}

TEST(DisplayTemplate, DeviceBytesOfAnyLengthAreReadInside) {
  Bytes bytes(1100, 'x');
  // Zeros at 0, 50, 100 and so on up to 1050 cut the input into segments. The first has row 0;
  // each later one starts with 'x' (0x78) as its row byte and so has no line. The last runs to the
  // end of the input without a closing 0.
  for (size_t i = 0; i < bytes.size(); i += 50) bytes[i] = 0;
  bytes[1] = 9;  // row bytes above 7 and long segments
  const std::string text = Codec::CodesToText(bytes);
  size_t breaks = 0;
  for (char c : text) breaks += c == '\n';
  EXPECT_EQ(breaks, 8u);
}

// Two entries with one code would make decoding ambiguous, two with one text would do so for
// encoding. The second code of [DeviceWorkState], 02 0D, therefore cannot be another entry with
// that text.
TEST(DisplayTemplate, TagTableCodesAreDistinct) {
  for (size_t i = 0; i < DisplayTemplateTags.size(); ++i) {
    for (size_t j = i + 1; j < DisplayTemplateTags.size(); ++j) {
      const auto& a = DisplayTemplateTags[i];
      const auto& b = DisplayTemplateTags[j];
      EXPECT_FALSE(a.code == b.code && a.item == b.item) << a.text << " " << b.text;
      EXPECT_NE(a.text, b.text);
    }
  }
  EXPECT_EQ(DisplayTemplateTags.size(), 75u);  // 17 + 12 + 33 + 4 + 5 tags, 4 one-byte codes
}

TEST(DisplayTemplate, TokenTexts) {
  // Each code becomes a token ending in a blank, which belongs to the token: the ':' follows it
  // directly and no blank appears in the encoded bytes.
  EXPECT_EQ(Codec::TagsToCodes("[nn]:[ss]${"), "0x01 0x0B :0x01 0x0C 0x10 ");
  // Hex digits are accepted in either case, and a pair without a tag, here 05 06, passes through
  // unchanged with its blanks.
  EXPECT_EQ(Codec::CodesToTags("0x01 0x0b :0x01 0x0C 0x10 0x05 0x06 "), "[nn]:[ss]${0x05 0x06 ");
}

}  // namespace
}  // namespace qv::deviceapi
