// Builds the text of an old-protocol command from its pieces. Each piece is written the way the
// command's field is meant, without printf: hex digits are upper case, numeric fields are
// zero-filled to their width, texts go in as they are (bytes, GBK), optionally cut.
//
//   OldCommandText("CIC").Dec(baud / 19200, 2)       -> "CIC06"
//   OldCommandText("ER").ClockAddress(0x1A, 1)        -> "ER1A1A"
//   OldCommandText("CT").Text(data).Hex(block, 2)     -> "CT....05"
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class OldCommandText {
 public:
  explicit OldCommandText(std::string_view head = {}) : text_(head) {}

  // A text as it stands; with `max_length`, no more than that many bytes of it.
  OldCommandText& Text(std::string_view s, size_t max_length = std::string_view::npos);
  // An unsigned number in upper-case hex, at least `digits` digits (zero-filled).
  OldCommandText& Hex(uint64_t value, int digits = 1);
  // A number in decimal, at least `digits` digits (zero-filled; a minus sign in front).
  OldCommandText& Dec(int64_t value, int digits = 1);
  // The clock address of the "E" commands and their kin: the address twice, each as 2 x width
  // upper-case hex digits (width 1 or 2, the driver's address width).
  OldCommandText& ClockAddress(uint32_t address, int width);

  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }

 private:
  std::string text_;
};

namespace old {

// The address of a clock on a multi-drop line: four hex digits at the most.
inline constexpr int32_t kMaxClockAddress = 0xFFFF;
constexpr bool IsClockAddress(int32_t address) { return address >= 0 && address <= kMaxClockAddress; }
// The line parity (mark) a clock is called with.
inline constexpr uint8_t kMarkParity = 3;

}  // namespace old
}  // namespace qv
