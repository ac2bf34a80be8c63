// Windows-style INI files: "[Section]" headers and "Key=Value" lines. Section and key names
// compare without regard to ASCII case; the file keeps the order of first appearance.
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
  // Writes the whole file (CR LF line ends, like the files hosts already have). False on I/O error.
  bool Save() const;

  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  std::string GetText(const std::string& section, const std::string& key, const std::string& fallback) const;
  long long GetInt(const std::string& section, const std::string& key, long long fallback) const;
  bool GetBool(const std::string& section, const std::string& key, bool fallback) const;
  void Set(const std::string& section, const std::string& key, const std::string& value);
  void EraseSection(const std::string& section);

  // Parses INI text (for tests and for files already in memory).
  void Parse(const std::string& text);
  std::string Render() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  Section* FindSection(const std::string& name);
  const Section* FindSection(const std::string& name) const;

  std::filesystem::path path_;
  std::vector<Section> sections_;
};

// Parses a whole decimal integer (optional sign), without locale; nullopt when it is not one.
std::optional<long long> ParseInt(const std::string& text);

}  // namespace qv::platform
