// Text files as the hosts' other programs write them: GBK bytes, CR LF after every line; and
// the GBK texts of INI files. Lines and texts are UTF-8 in memory.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::text {

// The lines of text bytes, as ReadGbkLines splits them (views into `bytes`).
std::vector<std::string_view> SplitTextLines(std::string_view bytes);
// The file's lines. A line ends at CR LF, LF or a lone CR; a last line without an end counts, an
// end after the last line adds no empty line. nullopt when the file cannot be read or is no regular
// file (a folder, a device, a pipe).
std::optional<std::vector<std::string>> ReadGbkLines(const std::filesystem::path& path);
// Writes the lines, each followed by CR LF, as the file's new content: the file is replaced whole
// (platform/file_io.h), so an error leaves the old one as it was. False on an I/O error.
bool WriteGbkLines(const std::filesystem::path& path, const std::vector<std::string>& lines);
// Adds the lines at the end of the file (made when missing), each followed by CR LF.
bool AppendGbkLines(const std::filesystem::path& path, const std::vector<std::string>& lines);
// True when `folder` is a folder already or has just been made; only its last level is made (its
// parent must exist). An empty path is no folder: false.
bool EnsureFolder(const std::filesystem::path& folder);
// True when `path` names an existing file (not a folder).
bool FileExists(const std::filesystem::path& path);
// Removes the file; true when it is gone (also when there was none).
bool RemoveFile(const std::filesystem::path& path);
// Puts the file `from` in place of `to` (replacing it); false on an I/O error.
bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The value of `key` in `section` of the INI file (GBK on disk), or `fallback` when the file,
// section or key is missing or the file cannot be read. Names compare without ASCII case.
std::string ReadIniText(const std::filesystem::path& path, std::string_view section, std::string_view key,
                        std::string_view fallback);
// Sets the key (adding file, section or key as needed) and saves the file; every other line keeps
// its bytes. False when the file cannot be read or written.
bool WriteIniText(const std::filesystem::path& path, std::string_view section, std::string_view key,
                  std::string_view value);

}  // namespace qv::text
