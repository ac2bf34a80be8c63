// Display templates: up to eight lines of text that a current-protocol device shows, with tags
// in square brackets for the live values the device fills in ("[nn]", "[ename]", ...) and
// attribute marks "$x" that start a segment of a line. The device stores a template as rows of
// code bytes; TDisplayToText converts in both directions.
//
// Device bytes: the segments one after another, each: row byte (0-7), attribute byte, the text
// (tags as their one- or two-byte codes), a 0 terminator; one more 0 after the last segment.
// The byte after a row byte is always the segment's attribute, also when it is 0 ("$0"), so a
// "$0" segment keeps its row and all its characters on every row.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace qv::deviceapi {

// One tag of the template vocabulary and its device code: two bytes (group, item), or one byte
// when `item` is kNoItem.
struct DisplayTag {
  static constexpr int kNoItem = -1;
  std::string_view text;
  uint8_t code;
  int item;
};

// Every tag in the order in which TagsToCodes replaces them (date and time, device, person and
// card, icons, state, then the one-byte codes).
extern const std::span<const DisplayTag> DisplayTemplateTags;

// One segment of a row.
struct TRowInfo {
  int32_t row = 0;
  int32_t attribute = 0;
  std::string text;
  bool operator==(const TRowInfo&) const = default;
};
using TRowInfoArray = std::vector<TRowInfo>;

class TDisplayToText {
 public:
  TDisplayToText() = delete;

  static constexpr size_t kDeviceBufferSize = 1024;
  static constexpr int kRows = 8;
  static constexpr int32_t kDefaultAttribute = 135;  // "$T"

  // Template text (lines separated by CR LF, LF or CR; lines after the eighth are ignored; the
  // text ends at a 0 byte) to device bytes. `out` is zeroed first. False, with `out` zero and length 0, when the bytes
  // would not fit in the buffer: a template is never sent cut.
  static bool TextToCodes(std::string_view text, std::span<uint8_t, kDeviceBufferSize> out, int32_t& length);

  // Device bytes to template text: always 8 lines, each ended by CR LF. Segments of rows above 7
  // and bytes after the last 0 terminator are ignored.
  static std::string CodesToText(ByteView bytes);

  // The segments of a template text, in order (blank lines give none but keep their row number).
  static TRowInfoArray TextToRows(std::string_view text);
  // The segments found in device bytes, rows above 7 included.
  static TRowInfoArray CodesToRows(ByteView bytes);

  // Tags and one-byte codes of one segment's text to token text ("[nn]" -> "0x01 0x0B ").
  static std::string TagsToCodes(std::string_view text);
  // Token text back to tags; a code that names no tag stays token text.
  static std::string CodesToTags(std::string_view tokens);

  // The attribute code of the mark "$c" (case ignored), or -1 when "$c" is no mark.
  static int MarkCode(char c);
  // The mark written for an attribute code ("$0".."$f", "$M".."$T"); empty for other codes.
  static std::string MarkText(int32_t attribute);
};

}  // namespace qv::deviceapi
