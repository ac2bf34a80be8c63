#include "platform/ini_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace qv::platform {
namespace {

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

std::optional<long long> ParseInt(const std::string& text) {
  std::string t = Trim(text);
  const char* b = t.data();
  const char* e = t.data() + t.size();
  if (b != e && *b == '+') ++b;
  long long v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc{} || p != e || b == e) return std::nullopt;
  return v;
}

IniFile::Section* IniFile::FindSection(const std::string& name) {
  for (auto& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}
const IniFile::Section* IniFile::FindSection(const std::string& name) const {
  for (auto& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

void IniFile::Parse(const std::string& text) {
  sections_.clear();
  std::istringstream in(text);
  std::string line;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      std::string name = t.substr(1, t.size() - 2);
      current = FindSection(name);
      if (current == nullptr) {
        sections_.push_back(Section{name, {}});
        current = &sections_.back();
      }
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos || current == nullptr) continue;
    Set(current->name, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    current = FindSection(current->name);
  }
}

std::string IniFile::Render() const {
  std::string out;
  for (auto& s : sections_) {
    out += "[" + s.name + "]\r\n";
    for (auto& [k, v] : s.entries) out += k + "=" + v + "\r\n";
    out += "\r\n";
  }
  return out;
}

bool IniFile::Load() {
  sections_.clear();
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return true;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  Parse(ss.str());
  return true;
}

bool IniFile::Save() const {
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << Render();
  out.flush();
  return static_cast<bool>(out);
}

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return std::nullopt;
  for (auto& [k, v] : s->entries)
    if (SameName(k, key)) return v;
  return std::nullopt;
}

std::string IniFile::GetText(const std::string& section, const std::string& key, const std::string& fallback) const {
  auto v = Get(section, key);
  return v ? *v : fallback;
}

long long IniFile::GetInt(const std::string& section, const std::string& key, long long fallback) const {
  auto v = Get(section, key);
  if (!v) return fallback;
  auto n = ParseInt(*v);
  return n ? *n : fallback;
}

bool IniFile::GetBool(const std::string& section, const std::string& key, bool fallback) const {
  auto v = Get(section, key);
  if (!v) return fallback;
  std::string t = Trim(*v);
  if (SameName(t, "true") || SameName(t, "yes") || SameName(t, "on")) return true;
  if (SameName(t, "false") || SameName(t, "no") || SameName(t, "off")) return false;
  auto n = ParseInt(t);
  return n ? *n != 0 : fallback;
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  Section* s = FindSection(section);
  if (s == nullptr) {
    sections_.push_back(Section{section, {}});
    s = &sections_.back();
  }
  for (auto& [k, v] : s->entries)
    if (SameName(k, key)) {
      v = value;
      return;
    }
  s->entries.emplace_back(key, value);
}

void IniFile::EraseSection(const std::string& section) {
  sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                 [&](const Section& s) { return SameName(s.name, section); }),
                  sections_.end());
}

}  // namespace qv::platform
