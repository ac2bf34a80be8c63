/*
 * Looks up configuration by section and key, and locates the program's directories. Setting tries
 * an environment variable first and then an INI file in the settings directory; the typed getters
 * and directory lookups build on it. The parsed file is kept in one shared state object and read
 * again when its path or time stamp changes. One mutex guards that state, so helpers taking it as
 * a parameter expect the lock to be held.
 */
#include "platform/settings.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/ini_file.h"

namespace qv::platform {
namespace {

constexpr const char* kSettingsFile = "qvsuite.ini";

struct SettingsState {
  std::mutex mu;
  std::filesystem::path override_dir;
  IniFile file;
  std::filesystem::file_time_type loaded_at{};
  bool loaded = false;
};

SettingsState& State() {
  static SettingsState s;
  return s;
}

// Section UsbReader with key OldPassword gives QV_USBREADER_OLDPASSWORD. Characters other than
// ASCII letters and digits become underscores, so "a.b" and "a_b" share one variable.
std::string EnvName(const std::string& section, const std::string& key) {
  std::string name = "QV_" + section + "_" + key;
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = '_';
  }
  return name;
}

// The caller holds the mutex. Calling SettingsDir from under that lock instead would lock it
// twice, as it is not recursive.
std::filesystem::path SettingsDirLocked(SettingsState& s) {
  if (!s.override_dir.empty()) return s.override_dir;
  if (const char* env = std::getenv("QV_SETTINGS_DIR"); env != nullptr && *env != '\0') return env;
  return HostProgramDir();
}

}  // namespace

std::filesystem::path HostProgramDir() {
  std::error_code ec;
  // This link names the running executable, so library code also gets the directory of its host
  // program.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

std::filesystem::path WorkingDir() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path() : dir;
}

std::filesystem::path SettingsDir() {
  auto& s = State();
  std::lock_guard lock(s.mu);
  return SettingsDirLocked(s);
}

void SetSettingsDirOverride(const std::filesystem::path& dir) {
  auto& s = State();
  std::lock_guard lock(s.mu);
  s.override_dir = dir;
  // Forces the next lookup to read the file again.
  s.loaded = false;
}

std::optional<std::string> Setting(const std::string& section, const std::string& key) {
  // A variable that is set but empty still counts as a value and hides the file's entry.
  if (const char* env = std::getenv(EnvName(section, key).c_str()); env != nullptr) return std::string(env);
  auto& s = State();
  std::lock_guard lock(s.mu);
  const auto path = SettingsDirLocked(s) / kSettingsFile;
  std::error_code ec;
  const auto stamp = std::filesystem::last_write_time(path, ec);
  // When the time stamp cannot be read, contents already loaded from the same path stay in use. A
  // file that was missing at first is picked up once it appears, because its stamp then differs
  // from the default one stored.
  if (!s.loaded || s.file.path() != path || (!ec && stamp != s.loaded_at)) {
    s.file = IniFile(path);
    s.file.Load();
    s.loaded_at = ec ? std::filesystem::file_time_type{} : stamp;
    s.loaded = true;
  }
  return s.file.Get(section, key);
}

std::string SettingText(const std::string& section, const std::string& key, const std::string& fallback) {
  auto v = Setting(section, key);
  return v ? *v : fallback;
}

int64_t SettingInt(const std::string& section, const std::string& key, int64_t fallback) {
  auto v = Setting(section, key);
  if (!v) return fallback;
  auto n = ParseInt(*v);
  return n ? *n : fallback;
}

bool SettingBool(const std::string& section, const std::string& key, bool fallback) {
  auto v = Setting(section, key);
  if (!v) return fallback;
  // A temporary IniFile lets values from the environment follow the same boolean rules as those in
  // the file.
  IniFile tmp;
  tmp.Set("s", "k", *v);
  return tmp.GetBool("s", "k", fallback);
}

std::string UsbReaderOldPassword() { return SettingText("UsbReader", "OldPassword", "FFFFFFFFFFFF"); }
std::string RfSimFactoryKey() { return SettingText("RfSim", "FactoryKey", "FFFFFFFFFFFF"); }

// Expects exactly 12 hex digits in either case, two per byte: '1' and 'b' give 1 << 4 | 11, or
// 0x1b. Any other length or character yields no guard at all.
std::optional<std::array<uint8_t, 6>> UpgradeModeGuard() {
  const auto text = Setting("Upgrade", "ModeGuard");
  std::array<uint8_t, 6> guard{};
  if (!text || text->size() != 2 * guard.size()) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < guard.size(); ++i) {
    const int high = digit((*text)[2 * i]);
    const int low = digit((*text)[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    guard[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return guard;
}

std::filesystem::path LogDir() {
  auto v = Setting("Paths", "LogDir");
  return v && !v->empty() ? std::filesystem::path(*v) : SettingsDir();
}

std::filesystem::path DataDir() {
  auto v = Setting("Paths", "DataDir");
  return v && !v->empty() ? std::filesystem::path(*v) : SettingsDir();
}

}  // namespace qv::platform
