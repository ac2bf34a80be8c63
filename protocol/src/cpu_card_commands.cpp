// CPU card security commands of group 0x06: transaction file information, authentication mode,
// the static card key and the RFID card password (both 0x06C4, scrambled with the card-key
// text), and the CPU card key seed. Keys come in as hex texts (digit pairs, either case) and are
// not kept: every buffer that held key bytes is wiped before the operation returns.
//
// Every failure inside these operations, a hex text that cannot be read included, is 9.
#include <string.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>

#include "byte_settings.h"
#include "common/public_func.h"
#include "converters.h"
#include "platform/settings.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr size_t kTextBuffer = 1024;

constexpr Command kReadTransactionFile{.code = 0x060B, .preset = kFunctionFailed, .reply = kDataReply};
constexpr Command kSetTransactionFile{.code = 0x068B, .preset = kFunctionFailed};
constexpr Command kWriteStaticKey{.code = 0x06C4, .preset = kFunctionFailed, .reply = kDataReply.Echoes()};
constexpr Command kWriteRFIDPassword{.code = 0x06C4, .preset = kFunctionFailed, .reply = kAnyReply.Echoes()};
constexpr Command kSetKeySeed{.code = 0x06C5, .preset = kFunctionFailed, .reply = kDataReply};

// The card-key text both 0x06C4 operations scramble with: a setting, never built in.
constexpr char kKeySection[] = "Keys";
constexpr char kCardKeyName[] = "CardKeyText";
constexpr size_t kCardKeyLength = 9;
constexpr size_t kKeySeedBytes = 16;

template <class T>
void Wipe(T& object) {
  static_assert(std::is_trivially_copyable_v<T>);
  explicit_bzero(&object, sizeof object);
}
void Wipe(std::string& text) {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

// Wipes the request and reply of a key exchange when it goes out of scope.
struct KeyExchange {
  Request request;
  Reply reply;
  ~KeyExchange() {
    Wipe(request);
    Wipe(reply);
  }
};

// The configured card-key text, or false when it is missing or not 9 characters long.
bool LoadCardKey(std::array<uint8_t, kCardKeyLength>& key) {
  std::string text = platform::SettingText(kKeySection, kCardKeyName, "");
  const bool ok = text.size() == kCardKeyLength;
  if (ok) std::memcpy(key.data(), text.data(), kCardKeyLength);
  Wipe(text);
  return ok;
}

// Pairs of the hex text into `out` (half its length, an odd last digit left out); false when a
// pair is not hex.
bool HexPairsOf(std::string_view hex, std::string& out) {
  out.assign(hex.size() / 2, '\0');
  return ParseHexPairs(hex, MutableByteView(reinterpret_cast<uint8_t*>(out.data()), out.size()));
}

// The hex text's digit pairs scrambled into `out`: byte i XOR character (i mod 9) of the
// card-key text. False when the card-key text is not configured or a pair is not hex.
bool ScrambleWithCardKey(std::string_view hex, std::string& out) {
  std::array<uint8_t, kCardKeyLength> key{};
  const bool ok = LoadCardKey(key) && HexPairsOf(hex, out);
  if (ok)
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % kCardKeyLength]);
  Wipe(key);
  return ok;
}

// Selector, count and key bytes under command 0x06C4; request and reply are wiped afterwards.
int32_t SendCardKey(QVProtocol& driver, const Command& command, int32_t selector, size_t count,
                    std::string_view bytes) {
  KeyExchange x;
  x.request.U8(selector).U8(count).Text(bytes);
  return driver.Run(command, x.request, x.reply);
}

}  // namespace

// ---- transaction file information (0x060B / 0x068B) ----------------------------------------------

// Reply: file byte, 16-bit value, byte count c, c bytes; the bytes go into the 1024-byte buffer as
// 2c upper-case hex digits, NUL-terminated.
int32_t QVProtocol::NewReadCPUTransactionFileInfo(int32_t* file, int32_t* value, char* hex_text, int32_t* count) {
  return Guarded(kReadTransactionFile, [&] {
    if (!file || !value || !hex_text || !count) return int32_t{kBadParameter};
    *file = *value = *count = 0;
    std::memset(hex_text, 0, kTextBuffer);
    Reply r;
    if (int32_t rc = Run(kReadTransactionFile, Request{}, r)) return rc;
    const ReplyView d = r.data();
    const size_t c = d.U8(3);  // at most 255: 510 digits fit the buffer
    uint8_t bytes[0xFF];
    for (size_t i = 0; i < c; ++i) bytes[i] = d.U8(4 + i);
    PublicFunc::BinToHex(ByteView(bytes, c), std::span<char>(hex_text, kTextBuffer - 1));
    *file = d.U8(0);
    *value = d.BE16(1);
    *count = static_cast<int32_t>(c);
    return int32_t{kOk};
  });
}

int32_t QVProtocol::ReadCPUTransactionFileInfo(int32_t* file, int32_t* value, char* hex_text, int32_t* count) {
  return NewReadCPUTransactionFileInfo(file, value, hex_text, count);
}

// Sends file byte, 16-bit value, c = half the text's length, the c bytes. The reply must repeat
// all but the last data byte. 12 for more than 255 bytes.
int32_t QVProtocol::NewSetCPUTransactionFileInfo(int32_t file, int32_t value, const char* hex_text, int32_t) {
  return Guarded(kSetTransactionFile, [&] {
    if (!hex_text) return int32_t{kBadParameter};
    std::string bytes;
    if (!HexPairsOf(hex_text, bytes)) return int32_t{kFunctionFailed};
    if (bytes.size() > 0xFF) return int32_t{kBadParameter};
    Command command = kSetTransactionFile;
    command.reply = kDataReply.Echoes(static_cast<uint16_t>(bytes.size() + 3));
    Reply r;
    return Run(command, Request{}.U8(file).BE16(static_cast<uint32_t>(value)).U8(bytes.size()).Text(bytes), r);
  });
}

int32_t QVProtocol::SetCPUTransactionFileInfo(int32_t file, int32_t value, const char* hex_text, int32_t unused) {
  return NewSetCPUTransactionFileInfo(file, value, hex_text, unused);
}

// ---- authentication mode (0x060C / 0x068C): a one-byte setting -------------------------------

int32_t QVProtocol::NewReadAuthorMode(int32_t* mode) { return ReadByteSetting(*this, byte_setting::kAuthorMode, mode); }
int32_t QVProtocol::ReadAuthorMode(int32_t* mode) { return NewReadAuthorMode(mode); }
int32_t QVProtocol::NewSetAuthorMode(int32_t mode) { return WriteByteSetting(*this, byte_setting::kAuthorMode, mode); }
int32_t QVProtocol::SetAuthorMode(int32_t mode) { return NewSetAuthorMode(mode); }

// ---- static card key and RFID card password (0x06C4) ---------------------------------------------

// The key text's first m = len / 2 characters are replaced by its m scrambled bytes; selector,
// `count` and the first `count` characters of that string go out, and the reply must repeat the
// whole request. 12 for a count outside 0..255 or longer than the key text; 9 without traffic
// when the card-key text is not configured.
int32_t QVProtocol::NewsetStaticAuthor(int32_t selector, int32_t count, const char* key_hex) {
  return Guarded(kWriteStaticKey, [&] {
    if (!key_hex) return int32_t{kBadParameter};
    std::string sent(key_hex);
    std::string scrambled;
    int32_t result = kFunctionFailed;
    if (count < 0 || count > 0xFF || static_cast<size_t>(count) > sent.size()) {
      result = kBadParameter;
    } else if (ScrambleWithCardKey(sent, scrambled)) {
      sent.replace(0, scrambled.size(), scrambled);
      const size_t n = static_cast<size_t>(count);
      result = SendCardKey(*this, kWriteStaticKey, selector, n, std::string_view(sent).substr(0, n));
    }
    Wipe(scrambled);
    Wipe(sent);
    return result;
  });
}

int32_t QVProtocol::setStaticAuthor(int32_t selector, int32_t count, const char* key_hex) {
  return NewsetStaticAuthor(selector, count, key_hex);
}

// Sends selector, L / 2 and the first L / 2 scrambled bytes of the text (L: its length in
// characters as the caller gives it); the reply must repeat the whole request. 12 for L below 0,
// beyond the text or above 511; 9 without traffic when the card-key text is not configured.
int32_t QVProtocol::WriteRFIDCardPassword(int32_t selector, const char* password_hex, int32_t length) {
  return Guarded(kWriteRFIDPassword, [&] {
    if (!password_hex || length < 0 || length / 2 > 0xFF ||
        static_cast<size_t>(length) > strnlen(password_hex, static_cast<size_t>(length)))
      return int32_t{kBadParameter};
    std::string scrambled;
    int32_t result = kFunctionFailed;
    if (ScrambleWithCardKey(password_hex, scrambled)) {
      const size_t n = static_cast<size_t>(length) / 2;
      result = SendCardKey(*this, kWriteRFIDPassword, selector, n, std::string_view(scrambled).substr(0, n));
    }
    Wipe(scrambled);
    return result;
  });
}

// ---- CPU card key seed (0x06C5) ---------------------------------------------------------------------

// 32 bytes: the first 16 bytes of the second text, then those of the first; a text of fewer
// than 32 hex digits is filled up with zero bytes. The device's byte 0 must be 0.
int32_t QVProtocol::SetCPUCardKeySeed(const char* first_hex, const char* second_hex) {
  return Guarded(kSetKeySeed, [&] {
    if (!first_hex || !second_hex) return int32_t{kBadParameter};
    std::string first, second;
    std::array<uint8_t, kKeySeedBytes> first_seed{}, second_seed{};
    int32_t result = kFunctionFailed;
    if (HexPairsOf(first_hex, first) && HexPairsOf(second_hex, second)) {
      std::memcpy(first_seed.data(), first.data(), std::min(first.size(), kKeySeedBytes));
      std::memcpy(second_seed.data(), second.data(), std::min(second.size(), kKeySeedBytes));
      KeyExchange x;
      x.request.Bytes(second_seed).Bytes(first_seed);
      result = Run(kSetKeySeed, x.request, x.reply);
      if (result == kOk && x.reply.data().U8(0) != 0) result = kFunctionFailed;
    }
    Wipe(first);
    Wipe(second);
    Wipe(first_seed);
    Wipe(second_seed);
    return result;
  });
}

int32_t QVProtocol::SetCPUCardKeySeed2(const char* first_hex, const char* second_hex) {
  return SetCPUCardKeySeed(first_hex, second_hex);
}

}  // namespace qv::protocol
