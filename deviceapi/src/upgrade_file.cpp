// The upgrade file's header check.
#include "firmware_upgrade.h"

#include "common/result_codes.h"
#include "common/verify.h"

namespace qv::deviceapi {
namespace {

constexpr size_t kVersionBytesAt = 4;
constexpr size_t kVersionTextAt = 8;
constexpr size_t kOldBodyLengthAt = 20;
constexpr size_t kBodyCrcAt = 26;
constexpr size_t kBodyLengthAt = 36;
constexpr size_t kHeaderCrcAt = 62;

uint16_t LE16At(ByteView v, size_t i) { return static_cast<uint16_t>(ByteAt(v, i) | ByteAt(v, i + 1) << 8); }
int32_t LE32At(ByteView v, size_t i) {
  // Each byte is widened to uint32_t before its shift, so a high byte of 0x80 or more never shifts
  // into the sign bit of an int. Such a value comes out negative, which the length checks rely on.
  return static_cast<int32_t>(uint32_t{ByteAt(v, i)} | uint32_t{ByteAt(v, i + 1)} << 8 |
                              uint32_t{ByteAt(v, i + 2)} << 16 | uint32_t{ByteAt(v, i + 3)} << 24);
}

std::string VersionDigits(ByteView header) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // Runs from byte 7 down to byte 4, high nibble first: stored bytes 01 02 03 04 give "04030201".
  for (size_t i = kVersionBytesAt + 4; i-- > kVersionBytesAt;) {
    text.push_back(kDigits[header[i] >> 4]);
    text.push_back(kDigits[header[i] & 15]);
  }
  return text;
}

std::string VersionText(ByteView header) {
  std::string text;
  for (size_t i = kVersionTextAt + 4; i-- > kVersionTextAt;) text.push_back(static_cast<char>(header[i]));
  // Only spaces are trimmed, at both ends; text of four spaces gives an empty string.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

int32_t CheckUpgradeFile(ByteView file, UpgradeFileHeader* header) {
  // Must come first: the size subtraction below would wrap for a shorter file.
  if (file.size() < kUpgradeHeaderSize) return kUpgradeFileError;
  int32_t body_length = LE32At(file, kBodyLengthAt);
  // Zero or negative here selects the other length field; zero there too means an empty body.
  if (body_length <= 0) body_length = LE32At(file, kOldBodyLengthAt);
  // The stated body must lie inside the file: it is what the body CRC covers.
  if (body_length < 0 || static_cast<uint64_t>(body_length) > file.size() - kUpgradeHeaderSize)
    return kUpgradeFileError;
  const ByteView body = file.subspan(kUpgradeHeaderSize, static_cast<size_t>(body_length));
  if (Verify::CRC16(body) != LE16At(file, kBodyCrcAt)) return kUpgradeFileError;
  // Covers bytes 0 to 61, so both length fields and the body CRC are included.
  if (Verify::CRC16(file.first(kHeaderCrcAt)) != LE16At(file, kHeaderCrcAt)) return kUpgradeFileError;
  // Filled only after both CRCs match; a failed check leaves the caller's header untouched, and
  // null skips it.
  if (header != nullptr) {
    header->version = VersionDigits(file);
    header->version_text = VersionText(file);
    header->body_length = static_cast<uint32_t>(body_length);
  }
  return kOk;
}

}  // namespace qv::deviceapi
