// The one home of configurable paths, keys, passwords and guards.
//
// Values come, in this order of precedence, from the environment (QV_<SECTION>_<KEY>, upper
// case, non-alphanumerics as '_'), then from the settings file "qvsuite.ini" in the settings
// folder, then from the caller's default. The settings folder is $QV_SETTINGS_DIR when set,
// otherwise the host program's folder (the folder of the running executable). Log and data
// folders default to the settings folder ([Paths] LogDir, DataDir).
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv::platform {

// The host program's folder (where the running executable lives).
std::filesystem::path HostProgramDir();
// The process's working directory (empty when it cannot be read, e.g. it was removed).
std::filesystem::path WorkingDir();
// Folder of the settings file and default folder of everything else.
std::filesystem::path SettingsDir();
// Folder that stands for the root of drive C: and other fixed Windows log locations.
std::filesystem::path LogDir();
// Folder that stands for "the host program's folder" in data and INI file paths.
std::filesystem::path DataDir();

// Raw lookup: environment first, then the settings file. Reads the file anew when it changed.
std::optional<std::string> Setting(const std::string& section, const std::string& key);
std::string SettingText(const std::string& section, const std::string& key, const std::string& fallback);
int64_t SettingInt(const std::string& section, const std::string& key, int64_t fallback);
bool SettingBool(const std::string& section, const std::string& key, bool fallback);

// Keys and passwords. Never log what these return.
// The desktop USB card reader's password that a password change presents as the old one
// ([UsbReader] OldPassword, 12 hex digits; the readers' factory setting by default).
std::string UsbReaderOldPassword();
// The key an RF-SIM card sector is opened with when a key change names no old key
// ([RfSim] FactoryKey, 12 hex digits; the cards' factory key by default).
std::string RfSimFactoryKey();
// The 6-byte pattern a device's firmware expects before it enters upgrade mode ([Upgrade]
// ModeGuard, 12 hex digits). It belongs to the firmware and has no built-in value: none while
// the setting is unset or is not 12 hex digits.
std::optional<std::array<uint8_t, 6>> UpgradeModeGuard();

// Tests and examples point the settings at a folder of their own (empty: back to the default).
void SetSettingsDirOverride(const std::filesystem::path& dir);

}  // namespace qv::platform
