#include "text/text_file.h"

#include <fstream>
#include <iterator>

#include "platform/ini_file.h"
#include "text/gbk_text.h"

namespace qv::text {
namespace {

bool WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines, std::ios::openmode mode) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += ToGbk(line);
    bytes += "\r\n";
  }
  std::ofstream out(path, std::ios::binary | mode);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

std::optional<std::vector<std::string>> ReadGbkLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(FromGbk(std::string_view(bytes).substr(start, i - start)));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(FromGbk(std::string_view(bytes).substr(start)));
  return lines;
}

bool WriteGbkLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  return WriteLines(path, lines, std::ios::trunc);
}

bool AppendGbkLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  return WriteLines(path, lines, std::ios::app);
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
  if (!ini.Load()) return false;
  ini.Set(ToGbk(section), ToGbk(key), ToGbk(value));
  return ini.Save();
}

}  // namespace qv::text
