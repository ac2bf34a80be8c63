// Field widths and offsets of the name-list layout, by code range.
#include <gtest/gtest.h>

#include "namelist_layout.h"

namespace qv::protocol {
namespace {

// Checks the width that each format code stands for, and the walk over a format text that adds
// these widths up to field offsets.
TEST(NameListLayout, FieldWidthsByCode) {
  struct Case {
    uint8_t code, width;
  };
  // The codes checked from 0x90 to 0xEF are as wide as their low nibble plus one: 0xB5 gives 6.
  const Case cases[] = {
      {0x10, 3},  {0x11, 7},  {0x81, 0},  {0x82, 2},  {0x85, 5},  {0x86, 0},  {0x87, 0},  {0x88, 8},
      {0x89, 0},  {0x8F, 0},  {0x90, 1},  {0x9F, 16}, {0xA0, 1},  {0xAF, 16}, {0xB5, 6},  {0xC0, 1},
      {0xDF, 16}, {0xE0, 1},  {0xEF, 16}, {0xF0, 9},  {0xF1, 1},  {0xF2, 0},  {0x00, 0},  {0x12, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(NameListFieldWidth(c.code), c.width) << std::hex << int(c.code);
}

TEST(NameListLayout, OffsetsSumTheWidthsBeforeAndStopAtTheNul) {
  // The explicit length keeps the NUL and the code behind it in the view; without it the view
  // would end at the NUL by itself. The widths 4, 0 and 9 put the fields at 0, 4, 4 and 13.
  const auto fields = NameListFields(std::string_view("\x84\x7F\xF0\x10\0\x11", 6));
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[1].offset, 4);
  EXPECT_EQ(fields[2].offset, 4);
  EXPECT_EQ(fields[3].offset, 13);
  EXPECT_EQ(fields[3].width, 3);
}

}  // namespace
}  // namespace qv::protocol
