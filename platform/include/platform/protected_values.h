// Values kept protected at rest (personal door passwords in the name-list database, and whatever
// the management imports store the same way). A value is sealed with a secret key of the user's:
// XSalsa20-Poly1305 (libsodium's secretbox) with a fresh nonce per value, the key in a file of
// mode 0600 in the settings folder, made on first use. The sealed form is text: the mark
// "$qvsb1$" followed by base64 of nonce, tag and ciphertext, so it fits a text column.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::platform {

enum class ProtectError {
  kNone = 0,
  kNoCrypto,     // the crypto library failed to start
  kKeyFile,      // the key file could not be read, made or is not a key
  kKeyFileOpen,  // the key file is readable by others than its owner (not used then)
  kNotSealed,    // the text does not carry the mark
  kDamaged,      // the text carries the mark but is not a value sealed with this key
};

class ValueProtector {
 public:
  // The key file of the settings folder.
  static std::filesystem::path DefaultKeyFile();
  // Reads the key from `key_file`, making the file (mode 0600, a fresh key) when it is missing.
  // nullopt with `error` set when the key cannot be had.
  static std::optional<ValueProtector> Open(const std::filesystem::path& key_file, ProtectError* error = nullptr);

  // The sealed text of `value`.
  std::string Seal(std::string_view value) const;
  // The value of a sealed text; nullopt with `error` kNotSealed or kDamaged.
  std::optional<std::string> Reveal(std::string_view sealed, ProtectError* error = nullptr) const;
  // Whether `text` carries the sealed mark.
  static bool IsSealed(std::string_view text);

 private:
  ValueProtector() = default;
  std::string key_;
};

}  // namespace qv::platform
