/*
 * Keeps an INI file as a list of lines, each with its text and its own line end, and answers
 * lookups by scanning that list. Load fills it through Parse, Set and EraseSection edit it in
 * place, and Save writes what Render joins together. Lines that are not edited keep their bytes,
 * so comments, blank lines and mixed line ends survive. Names are compared without regard to ASCII
 * case, and lookups take the first match.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/file_io.h"

namespace qv::platform {
namespace {

constexpr size_t npos = std::string::npos;

// Folds just A to Z, independent of the locale; other bytes have to be identical.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// Strips blanks and control characters. The comparison needs unsigned char: where char is signed,
// bytes from 0x80 up would be negative, count as blank and be cut off non-ASCII text.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// The section name of a header line, or nullopt.
std::optional<std::string> HeaderName(const std::string& line) {
  std::string t = Trim(line);
  // "[]" is a header with an empty name, and blanks inside the brackets belong to the name.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  return t.substr(1, t.size() - 2);
}

bool IsComment(const std::string& trimmed) { return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#'); }

// Key and value of an entry line, or nullopt for blank lines, comments and other text.
std::optional<std::pair<std::string, std::string>> Entry(const std::string& line) {
  std::string t = Trim(line);
  // The header test keeps a line such as "[a=b]" from being read as an entry.
  if (t.empty() || IsComment(t) || HeaderName(line)) return std::nullopt;
  size_t eq = t.find('=');
  if (eq == npos) return std::nullopt;
  // Splits at the first '=', so "path = a=b" gives the key "path" and the value "a=b".
  return std::make_pair(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
}

}  // namespace

// The whole trimmed text must be one decimal number: " 12 " gives 12, while "12x", empty text and
// values beyond long long give nullopt.
std::optional<long long> ParseInt(const std::string& text) {
  std::string t = Trim(text);
  const char* b = t.data();
  const char* e = t.data() + t.size();
  // from_chars does not accept a leading plus sign.
  if (b != e && *b == '+') ++b;
  long long v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc{} || p != e || b == e) return std::nullopt;
  return v;
}

size_t IniFile::FindSection(const std::string& name) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto h = HeaderName(lines_[i].text);
    if (h && SameName(*h, name)) return i;
  }
  return npos;
}

// Index one past the section's last line, or lines_.size() for the last section. The argument must
// be a real header index; npos + 1 would wrap to 0.
size_t IniFile::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && !HeaderName(lines_[i].text)) ++i;
  return i;
}

size_t IniFile::FindEntry(const std::string& section, const std::string& key) const {
  size_t header = FindSection(section);
  if (header == npos) return npos;
  for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
    auto e = Entry(lines_[i].text);
    if (e && SameName(e->first, key)) return i;
  }
  return npos;
}

// Added lines take the first line end found in the file, so they match its style; an empty file
// gets CRLF.
std::string IniFile::NewLineEnd() const {
  for (auto& l : lines_)
    if (!l.end.empty()) return l.end;
  return "\r\n";
}

void IniFile::Parse(const std::string& text) {
  lines_.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == npos) {
      // The empty end records that the text stopped without a newline, so Render reproduces the
      // input exactly: "a\r\nb" becomes "a" with CRLF and "b" with nothing.
      lines_.push_back(Line{text.substr(pos), ""});
      break;
    }
    size_t end = nl;
    bool cr = end > pos && text[end - 1] == '\r';
    if (cr) --end;
    lines_.push_back(Line{text.substr(pos, end - pos), cr ? "\r\n" : "\n"});
    pos = nl + 1;
  }
}

std::string IniFile::Render() const {
  std::string out;
  for (auto& l : lines_) out += l.text + l.end;
  return out;
}

bool IniFile::Load() {
  lines_.clear();
  std::error_code ec;
  // A file that does not exist yet loads as an empty one and is not an error.
  if (!std::filesystem::exists(path_, ec)) return true;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  // Streaming an empty file sets failbit on ss, not badbit on in, so an empty file still loads.
  if (in.bad()) return false;
  Parse(ss.str());
  return true;
}

bool IniFile::Save() const {
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  return ReplaceWholeFile(path_, Render()) == FileError::kNone;
}

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
  size_t i = FindEntry(section, key);
  if (i == npos) return std::nullopt;
  // FindEntry returns an index only where Entry succeeded, so the dereference holds.
  return Entry(lines_[i].text)->second;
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
  const std::string& t = *v;
  if (SameName(t, "true") || SameName(t, "yes") || SameName(t, "on")) return true;
  if (SameName(t, "false") || SameName(t, "no") || SameName(t, "off")) return false;
  // Numbers work as well: 0 is false and other values are true. Text that is neither a known word
  // nor a number gives the fallback.
  auto n = ParseInt(t);
  return n ? *n != 0 : fallback;
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  size_t i = FindEntry(section, key);
  if (i != npos) {
    // Keep the line's indentation and key spelling; only the value changes.
    std::string& text = lines_[i].text;
    // The '=' is present because FindEntry matched this line as an entry. Setting 2 on "  Key = 1"
    // gives "  Key=2", and the line end stays as it was.
    text = text.substr(0, text.find('='));
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    text += "=" + value;
    return;
  }
  const std::string end = NewLineEnd();
  // A last line without a line end would otherwise run together with the line added after it.
  if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = end;
  size_t header = FindSection(section);
  if (header == npos) {
    lines_.push_back(Line{"[" + section + "]", end});
    lines_.push_back(Line{key + "=" + value, end});
    lines_.push_back(Line{"", end});
    return;
  }
  // After the section's last non-blank line, so the blank line before the next section stays.
  size_t at = SectionEnd(header);
  while (at > header + 1 && Trim(lines_[at - 1].text).empty()) --at;
  // With the header at 0, an entry at 1, a blank at 2 and the next header at 3, the section end is
  // 3 and at steps back to 2, so the new entry lands before the blank line.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{key + "=" + value, end});
}

// Removes all sections of that name, duplicates included. The search starts again after each erase
// because the indices have shifted.
void IniFile::EraseSection(const std::string& section) {
  for (size_t header = FindSection(section); header != npos; header = FindSection(section))
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
}

}  // namespace qv::platform
