// The code that turns edition B's customer edition into the internal one. It has no built-in
// value: the setting [Tickbench] AccessCode holds a salted PBKDF2 hash of it
// ("pbkdf2-sha256:<iterations>:<salt hex>:<hash hex>"); while the setting is unset or malformed
// no typed text matches. Codes compare after trimming and case-folding. Neither the code nor the
// setting is ever logged.
#pragma once
#include <QString>
#include <optional>
#include <string>

namespace qv::setuptool {

inline constexpr int kAccessCodeIterations = 100000;

// The setting value for `code` with a fresh random salt.
std::string MakeAccessCodeSetting(const QString& code, int iterations = kAccessCodeIterations);
// True when `typed` is the code `setting` holds the hash of; false for an empty or malformed one.
bool AccessCodeMatches(const QString& typed, const std::string& setting);
// The setting as configured (nullopt while unset).
std::optional<std::string> ConfiguredAccessCode();

}  // namespace qv::setuptool
