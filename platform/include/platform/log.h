// Appended text logs in the configured log folder, with locale-free timestamps.
#pragma once
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv::platform {

// Appends `text` and CR LF to the file, creating it (and its folder) when missing.
// False when the file cannot be opened or written.
bool AppendLine(const std::filesystem::path& file, std::string_view text);

// "yyyy-mm-dd hh:nn:ss" in local time, independent of the locale.
std::string FormatTimestamp(std::chrono::system_clock::time_point t);
std::string Timestamp();

// The local civil time at `t` (whole seconds), as localtime_r gives it. Each thread remembers
// the last second it converted, so a stream of calls within one second looks the zone up once;
// any other second is converted afresh, so zone changes (daylight saving) read exactly as
// localtime_r reads them. The zone is read once per process, as localtime_r does.
std::tm LocalTime(std::chrono::system_clock::time_point t);

// The "<date time> Error_Info:  <text>" line of the error logs, appended to `file_name`
// in LogDir() (for example "COMM_Error.txt" or "DLL_Error.txt").
bool AppendErrorInfo(const std::string& file_name, std::string_view text);

}  // namespace qv::platform
