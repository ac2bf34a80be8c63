// Windows-style INI files: "[Section]" headers and "Key=Value" lines. Section and key names
// compare without regard to ASCII case.
//
// The file is kept as its lines: bytes are never re-encoded (GBK texts stay GBK), and a rewrite
// changes only the lines of the keys that were set. Comments, blank lines, lines of other tools,
// duplicate keys and each line's own end (CR LF or LF) come back byte for byte. A new key goes
// after the last entry of its section; a new section goes at the end, followed by a blank line.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::platform {

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}

  // Reads the file; a missing file reads as empty. False when the file exists but cannot be read.
  bool Load();
  // Writes the whole file (new lines end in CR LF, like the files hosts already have): a new file
  // put in place of the old one, which an error leaves as it was. False on I/O error.
  bool Save() const;

  // The first entry of the key in the first section of that name, its value trimmed.
  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  std::string GetText(const std::string& section, const std::string& key, const std::string& fallback) const;
  long long GetInt(const std::string& section, const std::string& key, long long fallback) const;
  // "1"/"0" and other whole numbers (nonzero = true), or true/false, yes/no, on/off.
  bool GetBool(const std::string& section, const std::string& key, bool fallback) const;
  // Replaces the value of the key's first entry (the line keeps its key spelling and line end),
  // or adds the key.
  void Set(const std::string& section, const std::string& key, const std::string& value);
  // Booleans are written "1" and "0".
  void SetBool(const std::string& section, const std::string& key, bool value) { Set(section, key, value ? "1" : "0"); }
  void EraseSection(const std::string& section);

  // Parses INI text (for tests and for files already in memory).
  void Parse(const std::string& text);
  std::string Render() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  struct Line {
    std::string text;  // without its end
    std::string end;   // "\r\n", "\n" or "" (a last line without an end)
  };
  // Index of the header line of the first section of that name, or npos.
  size_t FindSection(const std::string& name) const;
  // Index one past the last line of the section whose header is at `header`.
  size_t SectionEnd(size_t header) const;
  size_t FindEntry(const std::string& section, const std::string& key) const;
  std::string NewLineEnd() const;

  std::filesystem::path path_;
  std::vector<Line> lines_;
};

// Parses a whole decimal integer (optional sign), without locale; nullopt when it is not one.
std::optional<long long> ParseInt(const std::string& text);

}  // namespace qv::platform
