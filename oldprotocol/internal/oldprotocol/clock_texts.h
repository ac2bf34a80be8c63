// The texts of the clock time and display commands: the time text a clock takes and gives, the
// 16-byte GBK display field, and the lines of a multi-line notification.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::old {

inline constexpr size_t kDisplayFieldSize = 16;

// "yyyyMMddhhnnss" of a host date-time value, and behind it (`with_weekday`) the weekday as one
// digit, 0 for Sunday; nullopt for a value that is no date and time of years 1 to 9999.
std::optional<std::string> ClockTimeText(double value, bool with_weekday);
// The host's local time now as a host date-time value.
double HostNow();
// A clock's time reply: a text shorter than 14 characters has a two-digit year and gets "20"
// in front; then the first 14 characters are the time. Nullopt when they are no valid date and
// time.
std::optional<double> ParseClockTime(std::string_view reply);

// How many bytes of the GBK `text` make whole characters within `width` bytes.
size_t WholeCharacters(std::string_view text, size_t width);
// The display field: the text (cut to whole characters within 16 bytes) centred in 16 bytes,
// as 32 upper-case hex digits.
std::string DisplayFieldHex(std::string_view text);
// The bytes as upper-case hex digits, two per byte.
std::string HexOfText(std::string_view text);

// Breaks lines longer than `width` bytes after their last blank, tab or hyphen that ends within
// the width (never inside a double-byte character), putting CR LF there; a line without such a
// break stays as it is.
std::string WrapText(std::string_view text, size_t width);
// The lines of a notification: cut at CR and LF (empty lines skipped) and, with `wrap`, first
// wrapped, then cut after 16 bytes of whole characters (a double-byte character that would
// stand across the cut starts the next line). Without `wrap` a longer line keeps its first
// whole characters within 16 bytes.
std::vector<std::string> NotificationLines(std::string_view text, bool wrap);

}  // namespace qv::old
