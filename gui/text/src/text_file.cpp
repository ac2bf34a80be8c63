/*
 * Reads and writes GBK text files and INI values for callers that work in UTF-8, and reports
 * failed file operations through return values. Bytes are split into lines before conversion, and
 * on the way out each line is converted before its end is added. INI names and values are
 * converted in the same way around each load and save.
 */
#include "text/text_file.h"

#include <cstdint>
#include <fstream>

#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "text/gbk_text.h"

namespace qv::text {
namespace {

// The last line gets its end too, so lines appended later start on a new line.
std::string GbkBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += ToGbk(line);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

std::vector<std::string_view> SplitTextLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    // CR LF is one end, not two: "a\r\n\r\nb" gives "a", an empty line and "b".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::optional<std::vector<std::string>> ReadGbkLines(const std::filesystem::path& path) {
  std::string bytes;
  if (platform::ReadWholeFile(path, SIZE_MAX, bytes) != platform::FileError::kNone) return std::nullopt;
  std::vector<std::string> lines;
  for (std::string_view line : SplitTextLines(bytes)) lines.push_back(FromGbk(line));
  return lines;
}

bool WriteGbkLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  return platform::ReplaceWholeFile(path, GbkBytes(lines)) == platform::FileError::kNone;
}

bool AppendGbkLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  const std::string bytes = GbkBytes(lines);
  // Binary mode keeps the CR LF bytes from being translated again.
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first lets a failed write show in the stream's state.
  out.flush();
  return static_cast<bool>(out);
}

bool EnsureFolder(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  return std::filesystem::create_directory(folder, ec) && !ec;
}

bool FileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool RemoveFile(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  // remove() also returns false for a missing file, so the error code decides.
  return !ec;
}

bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  return !ec;
}

std::string ReadIniText(const std::filesystem::path& path, std::string_view section, std::string_view key,
                        std::string_view fallback) {
  platform::IniFile ini(path);
  if (!ini.Load()) return std::string(fallback);
  const auto value = ini.Get(ToGbk(section), ToGbk(key));
  return value ? FromGbk(*value) : std::string(fallback);
}

bool WriteIniText(const std::filesystem::path& path, std::string_view section, std::string_view key,
                  std::string_view value) {
  platform::IniFile ini(path);
  // Stopping here keeps a file that could not be read from being saved over.
  if (!ini.Load()) return false;
  ini.Set(ToGbk(section), ToGbk(key), ToGbk(value));
  return ini.Save();
}

}  // namespace qv::text
