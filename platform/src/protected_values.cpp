/*
 * Encrypts text values under a secret key kept in a file, and opens them again. Open loads the
 * key, creating the file on first use, and returns an object that holds it; Seal and Reveal then
 * work from that key and touch no file. A sealed value is itself text: a fixed mark, then the
 * base64 form of nonce, authentication tag and ciphertext. Open has to come first because it also
 * initialises libsodium, and a value can be revealed only with the key that sealed it.
 */
#include "platform/protected_values.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/settings.h"

namespace qv::platform {
namespace {

constexpr std::string_view kMark = "$qvsb1$";
constexpr const char* kKeyFileName = "protected_values.key";

// Stops with false once more than 4096 bytes have arrived, so a huge file at the key's path cannot
// fill memory. The caller still has to check the exact length.
bool ReadAll(int fd, std::string& out) {
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buffer, static_cast<size_t>(n));
    if (out.size() > 4096) return false;
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Makes the key file with a fresh key: written whole under a name of its own, then linked in
// place, so a reader never sees half a key. False when it cannot be written or another process
// put its key there first (that key is the one read then).
bool MakeKeyFile(const std::filesystem::path& path) {
  unsigned char tag[8];
  randombytes_buf(tag, sizeof tag);
  std::string name = path.string() + ".";
  // Only the low four bits of each random byte count, so 0x3a adds 'a' and eight bytes give eight
  // hex digits.
  for (unsigned char b : tag) name += "0123456789abcdef"[b & 15];
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(key.data(), key.size());
  // The umask can only take bits away at creation; fchmod makes the mode exactly 0600. The sync
  // comes before the link, so the final name never stands for a key that is not yet on disk.
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, key) && ::fsync(fd) == 0;
  sodium_memzero(key.data(), key.size());
  ok = ::close(fd) == 0 && ok;
  // Unlike a rename, link fails when the path exists. Replacing another process's key would make
  // everything sealed with it unreadable.
  ok = ok && ::link(name.c_str(), path.c_str()) == 0;
  ::unlink(name.c_str());
  return ok;
}

}  // namespace

std::filesystem::path ValueProtector::DefaultKeyFile() { return SettingsDir() / kKeyFileName; }

std::optional<ValueProtector> ValueProtector::Open(const std::filesystem::path& key_file, ProtectError* error) {
  auto fail = [error](ProtectError e) -> std::optional<ValueProtector> {
    if (error != nullptr) *error = e;
    return std::nullopt;
  };
  if (sodium_init() < 0) return fail(ProtectError::kNoCrypto);
  // A symbolic link in the last path component fails here with ELOOP, not ENOENT, so no key is
  // made for it.
  int fd = ::open(key_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) {
    MakeKeyFile(key_file);  // two processes may race: both then read the winner's key
    fd = ::open(key_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) return fail(ProtectError::kKeyFile);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(ProtectError::kKeyFile);
  }
  // The checks use the open descriptor, so the file examined is the file read. Mode 0640 has 040
  // left under the mask and is refused.
  if ((st.st_mode & 077) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    return fail(ProtectError::kKeyFileOpen);
  }
  ValueProtector protector;
  const bool read = ReadAll(fd, protector.key_);
  ::close(fd);
  if (!read || protector.key_.size() != crypto_secretbox_KEYBYTES) return fail(ProtectError::kKeyFile);
  if (error != nullptr) *error = ProtectError::kNone;
  return protector;
}

bool ValueProtector::IsSealed(std::string_view text) { return text.substr(0, kMark.size()) == kMark; }

// A fresh random nonce each time makes two seals of one value differ. With a 24-byte nonce and
// 16-byte tag, a 5-byte value fills 45 bytes, which become 60 base64 characters and 67 with the
// mark.
std::string ValueProtector::Seal(std::string_view value) const {
  std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + value.size(), '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(box.data());
  randombytes_buf(bytes, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(bytes + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(value.data()),
                        value.size(), bytes, reinterpret_cast<const unsigned char*>(key_.data()));
  const size_t b64_size = sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string text(b64_size, '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, box.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(b64_size - 1);  // the terminating zero
  return std::string(kMark) + text;
}

std::optional<std::string> ValueProtector::Reveal(std::string_view sealed, ProtectError* error) const {
  auto fail = [error](ProtectError e) -> std::optional<std::string> {
    if (error != nullptr) *error = e;
    return std::nullopt;
  };
  if (!IsSealed(sealed)) return fail(ProtectError::kNotSealed);
  const std::string_view b64 = sealed.substr(kMark.size());
  // Decoded bytes never outnumber their base64 characters, so this size is enough.
  std::string box(b64.size(), '\0');
  size_t box_size = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), b64.data(), b64.size(), nullptr,
                        &box_size, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      box_size < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return fail(ProtectError::kDamaged);
  const auto* bytes = reinterpret_cast<const unsigned char*>(box.data());
  const size_t cipher_size = box_size - crypto_secretbox_NONCEBYTES;
  // The length check above keeps this subtraction from wrapping; a sealed empty value has exactly
  // the minimum length.
  std::string value(cipher_size - crypto_secretbox_MACBYTES, '\0');
  // Decryption verifies the tag first, so altered text and a wrong key both end as kDamaged.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(value.data()), bytes + crypto_secretbox_NONCEBYTES,
                                 cipher_size, bytes, reinterpret_cast<const unsigned char*>(key_.data())) != 0)
    return fail(ProtectError::kDamaged);
  if (error != nullptr) *error = ProtectError::kNone;
  return value;
}

}  // namespace qv::platform
