// The device controller's current-protocol adapters: the rows of controller_adapters.h, then
// the adapters whose conversions do not fit a row.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "adapter_texts.h"
#include "common/export_texts.h"
#include "common/handle_hex_text.h"
#include "common/ostring.h"
#include "common/result_codes.h"
#include "deviceapi/display_template.h"
#include "driver_controller.h"
#include "library_state.h"

namespace qv::deviceapi {
namespace {

// ---- argument conversions of the rows ---------------------------------------------------------

// A local copy of the caller's block of N entries (the operation's table size), so the driver
// never reads the caller's memory past the block; a null block stays null.
template <class T, size_t N>
class Copied {
 public:
  // All N entries are read at once, so a caller that passes a non-null block must provide every
  // one of them. With null, items_ stays uninitialised and is not handed out.
  explicit Copied(const T* from) : given_(from != nullptr) {
    if (given_) std::memcpy(items_, from, sizeof items_);
  }
  // The pointer leads into this object, so it is good for the call in whose argument list the
  // temporary was made and must not be kept longer.
  operator const T*() const { return given_ ? items_ : nullptr; }

 private:
  T items_[N];
  bool given_;
};

// A variable the operation fills and the adapter discards.
template <class T>
struct Scratch {
  T value{};
  // Restricted to temporaries: the variable lives until the end of the full call expression, long
  // enough for the operation to write to it.
  operator T*() && { return &value; }
};

// Clears the caller's variable and returns the same pointer, so it can stand inside an argument
// list. If the operation then writes nothing, the caller reads 0 and not an old value.
int32_t* Zeroed(int32_t* variable) {
  if (variable != nullptr) *variable = 0;
  return variable;
}
int32_t ValueOf(const int32_t* variable) { return variable != nullptr ? *variable : 0; }
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
int32_t TextLength(const char* text) { return text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0; }

constexpr size_t kMacBytes = 6;
constexpr int32_t kClearEveryCard = 1;
constexpr uint8_t kNoCount[4] = {};
constexpr int32_t kDeleteReadRecords = 2;
constexpr int32_t kWholeTimeClock[6] = {255, 255, 255, 255, 255, 255};
constexpr size_t kWorkModeBytes = 8;
constexpr int32_t kFlushTestKind = 7;
constexpr size_t kFlushTestBlock = 40;
constexpr size_t kFlushTestText = 16;
constexpr size_t kKeyBytes = 6;
constexpr size_t kEditionBytes = 5;
constexpr size_t kEditionDigits = 8;

// A text of the caller's buffer handed back NUL-terminated with zeros behind it.
void TextBackIntoZeroedBuffer(char* buffer) {
  // The buffer must hold kTextBufferSize bytes. The text is first copied out because the memset
  // wipes its source, and at most kTextBufferSize - 1 characters are taken, which leaves a zero at
  // the end even when the buffer came without one.
  if (buffer == nullptr) return;
  const std::string text(buffer, strnlen(buffer, kTextBufferSize - 1));
  std::memset(buffer, 0, kTextBufferSize);
  std::memcpy(buffer, text.data(), text.size());
}

// A copy of `text` in memory from malloc (the host frees it with free); null when none is left.
char* MallocText(std::string_view text, size_t extra = 1) {
  // `extra` is the number of zero bytes behind the text, so it must be at least 1 for the result
  // to be a C string.
  auto* out = static_cast<char*>(std::malloc(text.size() + extra));
  if (out == nullptr) return nullptr;
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  std::memset(out + text.size(), 0, extra);
  return out;
}

// Counts lines separated by CR, LF or CR LF. A break at the very end opens no further line, but an
// empty line in the middle counts: "a\r\nb\r\n" gives 2 and "a\n\nb" gives 3.
int32_t LineCount(std::string_view text) {
  if (text.empty()) return 0;
  int32_t lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    // Steps over the LF of a CR LF pair, which would otherwise count as a second break.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (i + 1 < text.size()) ++lines;
  }
  return lines;
}

}  // namespace

// ---- rows ---------------------------------------------------------------------------------------

#define QV_DEFINE_FORWARD(name, operation, params, args) \
  int32_t DriverController::name params { return protocol_->operation args; }
// The step sees the method's parameters and runs after the operation has filled them. It does not
// affect the returned code, and a failed operation leaves the controller's own state as it was.
#define QV_DEFINE_ON_SUCCESS(name, operation, params, args, step) \
  int32_t DriverController::name params {                         \
    const int32_t result = protocol_->operation args;             \
    if (result == kOk) step;                                      \
    return result;                                                \
  }
// The reader and the setter of a mode share one index, so they cannot drift apart to different
// bytes of the block.
#define QV_DEFINE_WORK_MODE_BYTE(reader, setter, index)                                      \
  int32_t DriverController::reader(int32_t* value) { return ReadWorkModeByte(index, value); } \
  int32_t DriverController::setter(int32_t value) { return SetWorkModeByte(index, value); }
#define QV_DEFINE_ENTRY_DELETION(name, kind) \
  int32_t DriverController::name(const char* text) { return DeleteEntry(kind, text); }

// Each list expands to method definitions, so a new row needs no code here unless its conversion
// does not exist yet.
QV_CONTROLLER_FORWARDS(QV_DEFINE_FORWARD)
QV_CONTROLLER_ON_SUCCESS(QV_DEFINE_ON_SUCCESS)
QV_CONTROLLER_WORK_MODE_BYTES(QV_DEFINE_WORK_MODE_BYTE)
QV_CONTROLLER_ENTRY_DELETIONS(QV_DEFINE_ENTRY_DELETION)

#undef QV_DEFINE_FORWARD
#undef QV_DEFINE_ON_SUCCESS
#undef QV_DEFINE_WORK_MODE_BYTE
#undef QV_DEFINE_ENTRY_DELETION

// ---- format caches ------------------------------------------------------------------------------

namespace {
// The length is stored as reported, independently of how much text is kept. The cache is a
// fixed-size field, not a C string: a format of kFormatTextSize characters or more fills it
// without a terminator, so readers must bound themselves by its size.
void StoreFormat(char (&cache)[kFormatTextSize], int32_t& cached_length, const int32_t* length, const char* format) {
  cached_length = ValueOf(length);
  std::memset(cache, 0, sizeof cache);
  if (format != nullptr) std::memcpy(cache, format, strnlen(format, sizeof cache));
}
}  // namespace

// The format is filed under the id the link has at this moment, which is why SetDeviceID has to
// carry the entry along when the id changes.
void DriverController::CacheRecordFormat(const int32_t* length, const char* format) {
  TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  StoreFormat(info.record_format, info.record_format_length, length, format);
}
void DriverController::CacheNameListFormat(const int32_t* length, const char* format) {
  TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  StoreFormat(info.namelist_format, info.namelist_format_length, length, format);
}
// Null arguments make StoreFormat set the length to 0 and the text to zeros.
void DriverController::ForgetRecordFormat() {
  TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  StoreFormat(info.record_format, info.record_format_length, nullptr, nullptr);
}
void DriverController::ForgetNameListFormat() {
  TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  StoreFormat(info.namelist_format, info.namelist_format_length, nullptr, nullptr);
}

// Works from the name-list format cached for this clock and does not fetch one itself. Until
// CacheNameListFormat has stored a format, or after ForgetNameListFormat, it passes on whatever
// the entry holds, in the latter case length 0.
int32_t DriverController::DeleteEntry(ListEntryKind kind, const char* text) {
  TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  return DeleteListEntry(protocol(), info.namelist_format, info.namelist_format_length, static_cast<int32_t>(kind),
                         TextOf(text));
}

// ---- work mode ----------------------------------------------------------------------------------

int32_t DriverController::ReadWorkModeByte(size_t index, int32_t* value) {
  // Cleared before the read, so a failed read leaves the caller with 0.
  if (value != nullptr) *value = 0;
  uint8_t block[kTextBufferSize] = {};
  const int32_t result = protocol_->ReadAllDeviceWorkMode(block);
  if (result == kOk && value != nullptr) *value = block[index];
  return result;
}

// The driver takes the modes as a whole block, so changing one byte means reading all of them,
// replacing one and writing all back.
int32_t DriverController::SetWorkModeByte(size_t index, int32_t value) {
  uint8_t block[kTextBufferSize] = {};
  // Must return before the write: going on with the zeroed block would overwrite the other modes
  // of the device with 0.
  if (const int32_t read = protocol_->ReadAllDeviceWorkMode(block); read != kOk) return read;
  // Only the low byte counts: 0x18F is stored as 0x8F.
  block[index] = static_cast<uint8_t>(value);
  return protocol_->SetAllDeviceWorkMode(block);
}

int32_t DriverController::ReadAllDeviceWorkMode(int32_t* b0, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4,
                                                int32_t* b5, int32_t* b6, int32_t* b7) {
  uint8_t block[kTextBufferSize] = {};
  const int32_t result = protocol_->ReadAllDeviceWorkMode(block);
  int32_t* const out[kWorkModeBytes] = {b0, b1, b2, b3, b4, b5, b6, b7};
  // The values are handed out even when the read failed; the block starts as zeros, so whatever
  // the driver did not fill arrives as 0. A null pointer skips that byte.
  for (size_t i = 0; i < kWorkModeBytes; ++i)
    if (out[i] != nullptr) *out[i] = block[i];
  return result;
}

int32_t DriverController::SetAllDeviceWorkMode(int32_t b0, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5,
                                               int32_t b6, int32_t b7) {
  // Unlike SetWorkModeByte, nothing is read first: all eight bytes are replaced, each by the low
  // byte of its argument.
  const uint8_t block[kWorkModeBytes] = {
      static_cast<uint8_t>(b0), static_cast<uint8_t>(b1), static_cast<uint8_t>(b2), static_cast<uint8_t>(b3),
      static_cast<uint8_t>(b4), static_cast<uint8_t>(b5), static_cast<uint8_t>(b6), static_cast<uint8_t>(b7)};
  return protocol_->SetAllDeviceWorkMode(block);
}

// ---- texts and bytes ----------------------------------------------------------------------------

int32_t DriverController::HexTextToBytes(const char* text, Bytes& bytes) {
  // Emptied first, so a text that cannot be read leaves no bytes of an earlier call behind.
  bytes.clear();
  auto read = FormatHexTextToBytes(TextOf(text));
  if (!read) return kBadParameter;
  bytes = std::move(*read);
  return kOk;
}

int32_t DriverController::PrivateReadLanIPAndMac(char** ip, char** mask, char** gateway, int32_t* port1,
                                                 int32_t* port2, int32_t* extra, char** mac) {
  // The four text pointers are required, while port1, port2 and extra go to the driver as given.
  if (!ip || !mask || !gateway || !mac) return kBadParameter;
  uint8_t ip_bytes[4] = {}, mask_bytes[4] = {}, gateway_bytes[4] = {}, mac_bytes[kMacBytes] = {};
  const int32_t result = protocol_->PrivateReadLanIPAndMac(ip_bytes, mask_bytes, gateway_bytes, port1, port2, extra,
                                                           mac_bytes);
  // On failure the four text pointers keep what the caller had in them, so the caller may free
  // them only after kOk. Each string is a separate malloc block and is null if memory ran out,
  // even though the result is still kOk.
  if (result != kOk) return result;
  *ip = MallocText(DottedText(ip_bytes));
  *mask = MallocText(DottedText(mask_bytes));
  *gateway = MallocText(DottedText(gateway_bytes));
  *mac = MallocText(MacText(mac_bytes), 2);
  return result;
}

int32_t DriverController::SetNetworkParams(const char* ip, const char* mask, const char* gateway, int32_t port1,
                                           int32_t port2, int32_t extra, const char* mac) {
  // All four texts are parsed before anything is sent. One unreadable text rejects the whole call,
  // so the device does not end up with half of a new setup.
  const auto ip_bytes = ParseDottedAddress(TextOf(ip));
  const auto mask_bytes = ParseDottedAddress(TextOf(mask));
  const auto gateway_bytes = ParseDottedAddress(TextOf(gateway));
  const auto mac_bytes = ParseMacText(TextOf(mac));
  if (!ip_bytes || !mask_bytes || !gateway_bytes || !mac_bytes) return kBadParameter;
  return protocol_->SetDeviceIP(ip_bytes->data(), mask_bytes->data(), gateway_bytes->data(), port1, port2, extra,
                                mac_bytes->data());
}

// Outputs are cleared up front and then filled from zeroed local buffers whatever the result, so
// after a failure the caller gets values derived from what the driver wrote, or from zeros. Each
// output may be null.
int32_t DriverController::PrivateReadDeviceTypeAndEdition(int32_t* type_number, char* edition_text, uint8_t* block) {
  if (edition_text) std::memset(edition_text, 0, kTextBufferSize);
  if (block) std::memset(block, 0, kTextBufferSize);
  if (type_number) *type_number = 0;
  uint8_t type[kTextBufferSize] = {};
  uint8_t edition[kTextBufferSize] = {};
  uint8_t scratch[kTextBufferSize] = {};
  // The driver is given a real buffer even when the caller wants no block.
  const int32_t result = protocol_->PrivateReadDeviceTypeAndEdition(type, edition, block ? block : scratch);
  if (type_number) *type_number = DeviceTypeNumber(type[0], type[1]);
  uint8_t shown[kEditionBytes];
  std::memcpy(shown, edition, kEditionBytes);
  if (edition_text) {
    const std::string text = EditionText(shown);
    // No terminator is copied; the memset at the start of the method supplies it.
    std::memcpy(edition_text, text.data(), text.size());
  }
  return result;
}

int32_t DriverController::PrivateSetDeviceTypeAndEdition(const char* type_text, const char* edition_text,
                                                         const char* free_text) {
  std::string edition(TextOf(edition_text));
  // Short editions are padded on the left so that they fill four bytes: "1234" becomes "00001234".
  // Longer ones go to HexPairs unchanged.
  if (edition.size() < kEditionDigits) edition.insert(0, kEditionDigits - edition.size(), '0');
  const auto type = HexPairs(TextOf(type_text), 2);
  const auto edition_bytes = HexPairs(edition, 4);
  if (!type || !edition_bytes) return kBadParameter;
  return protocol_->PrivateSetDeviceTypeAndEdition(type->data(), edition_bytes->data(), OrEmpty(free_text));
}

int32_t DriverController::SetClockInResult(const char* text) {
  // The driver wants the number of lines beside the text. Null counts as empty text and gives 0
  // lines.
  return protocol_->SetCardResult(LineCount(TextOf(text)), OrEmpty(text));
}

int32_t DriverController::ReadDisplaySetupEx(int32_t page, char* text) {
  if (text == nullptr) return kBadParameter;
  uint8_t bytes[TDisplayToText::kDeviceBufferSize] = {};
  int32_t length = 0;
  const int32_t result = protocol_->ReadDisplaySetup(page, bytes, &length);
  // The length comes back from the driver, so it is forced into the buffer's range before a view
  // is built on it; a negative one becomes an empty view.
  const ByteView read(bytes, static_cast<size_t>(std::clamp<int32_t>(length, 0, sizeof bytes)));
  // Cleared on both paths, so after a failed read the caller finds an empty text and not an old
  // page.
  std::memset(text, 0, kTextBufferSize);
  if (result != kOk) {
    WriteErrorLog("display page " + std::to_string(page) + " not read (" + std::to_string(result) +
                  "): " + PublicFunc::BytesToHexText(read));
    return result;
  }
  const std::string decoded = TDisplayToText::CodesToText(read);
  // A longer text is cut at kTextBufferSize - 1 characters, and the last zero of the cleared
  // buffer ends it.
  std::memcpy(text, decoded.data(), std::min(decoded.size(), kTextBufferSize - 1));
  return result;
}

int32_t DriverController::SetDisplaySetupEx(int32_t page, const char* text) {
  const std::string_view template_text = TextOf(text);
  const std::string what = "display page " + std::to_string(page);
  uint8_t bytes[TDisplayToText::kDeviceBufferSize];
  int32_t length = 0;
  // Encoding comes first, so a template that cannot be encoded is refused without touching the
  // page on the device.
  if (!TDisplayToText::TextToCodes(template_text, bytes, length)) {
    WriteErrorLog(what + ": template not encoded: " + std::string(template_text));
    return kBadParameter;
  }
  const int32_t result = protocol_->SetDisplaySetup(page, bytes, length);
  // Only a failure is logged (with the template, whose line breaks the log escapes).
  if (result != kOk)
    WriteErrorLog(what + " not written (" + std::to_string(result) + "): " + std::string(template_text) + " | " +
                  PublicFunc::BytesToHexText(bytes, static_cast<size_t>(length)));
  return result;
}

// ---- cards and keys -----------------------------------------------------------------------------

int32_t DriverController::TestListCard(const char* card, char** answer_bits, int32_t* value, uint8_t** block) {
  // The caller gets an empty string before the operation runs and so has something to free even
  // when it fails.
  if (answer_bits == nullptr) return kBadParameter;
  *answer_bits = MallocText({});
  int32_t answer = 0;
  const int32_t result = protocol_->NewTestListCard(card, &answer, value, block);
  if (result != kOk) return result;
  // The empty string is released before its pointer is replaced; without this each successful call
  // would leak it.
  std::free(*answer_bits);
  *answer_bits = MallocText(OString::IntToBitText(static_cast<uint32_t>(answer), 8, false));
  return result;
}

int32_t DriverController::WriteICCardPassWord(int32_t value, const char* first_key, const char* second_key) {
  // Both keys must yield kKeyBytes bytes, or neither is sent.
  const auto first = HexPairs(TextOf(first_key), kKeyBytes);
  const auto second = HexPairs(TextOf(second_key), kKeyBytes);
  if (!first || !second) return kBadParameter;
  return protocol_->WriteDeviceICCardPassWord(value, first->data(), second->data());
}

int32_t DriverController::PrivateTestFlushCard(const char* card, const char* first, const char* second) {
  const std::string_view digits = TextOf(card);
  uint64_t number = 0;
  // The card must be a plain decimal number from start to end. The comparison of `end` refuses
  // trailing characters such as "12a", and `error` catches a leading sign, a space or a number too
  // large for 64 bits.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return kBadParameter;
  uint8_t block[kFlushTestBlock] = {};
  // The number goes in highest byte first: 258 fills the first eight bytes with 0, 0, 0, 0, 0, 0,
  // 1, 2.
  for (size_t i = 0; i < 8; ++i) block[i] = static_cast<uint8_t>(number >> (8 * (7 - i)));
  // The texts follow the number at offsets 8 and 24, 16 bytes each, which makes up the 40 of the
  // block. Shorter texts are padded with zeros, longer ones cut, and one of exactly 16 has no
  // terminator.
  const std::string_view texts[] = {TextOf(first), TextOf(second)};
  for (size_t t = 0; t < 2; ++t)
    std::memcpy(block + 8 + t * kFlushTestText, texts[t].data(), std::min(texts[t].size(), kFlushTestText));
  return protocol_->PrivateFlushCard(kFlushTestKind, block, static_cast<int32_t>(kFlushTestBlock));
}

// ---- selectors and fixed arguments ----------------------------------------------------------------

int32_t DriverController::ReadCOMInfo(int32_t port, int32_t* value) {
  // The port chooses between two separate driver operations, so other numbers have nothing to map
  // to and are refused.
  if (port == 0) return protocol_->InsideNewReadCOMInfo(value);
  if (port == 1) return protocol_->InsideNewReadCOMInfo1(value);
  return kBadParameter;
}

int32_t DriverController::SetCOMInfo(int32_t port, int32_t value) {
  if (port == 0) return protocol_->InsideNewSetCOMInfo(value);
  if (port == 1) return protocol_->InsideNewSetCOMInfo1(value);
  return kBadParameter;
}

int32_t DriverController::SetCommBaudRate(int32_t port, int32_t baud_rate) {
  // A rate of 0 is refused before the driver is called; the port is passed on unchecked.
  if (baud_rate == 0) return kBadParameter;
  return protocol_->SetClockBaudRate(port, baud_rate);
}

int32_t DriverController::ClearRing() {
  // Clearing means writing a table whose entries are all zero. Any failure is reported as
  // kFunctionFailed, so the driver's own code does not reach the caller.
  const BellEntry empty[kBellEntries] = {};
  return protocol_->SetRing(0, empty) == kOk ? kOk : kFunctionFailed;
}

int32_t DriverController::SetDeviceTypeString(const char* text) {
  // The driver gets a writable, terminated local copy, cut at kTextBufferSize - 1 characters. The
  // method takes no result from it and returns kOk.
  char copy[kTextBufferSize] = {};
  const std::string_view given = TextOf(text);
  std::memcpy(copy, given.data(), std::min(given.size(), sizeof copy - 1));
  protocol_->InsideNewSetDeviceTypeString(copy);
  return kOk;
}

int32_t DriverController::SetDeviceID(int32_t new_id) {
  // The address travels as 16 bits: a larger id would move the device to another address.
  if (new_id < 0 || new_id > kMaxClockId) return kBadParameter;
  // The device is asked first, so a refusal leaves the link, the driver and the stored information
  // on the old id. When the id is unchanged there is nothing to move.
  const int32_t result = protocol_->SetDeviceID(new_id);
  if (result != kOk || new_id == link_.clock_id) return result;
  // The device now answers under the new id: what is known of it goes with it, so its calls
  // keep reaching the current protocol with the formats it reported.
  TDeviceInfo carried = GetDeviceInfo(link_.clock_id);
  // `carried` is a copy, so this leaves the old id's entry alone. Without it, the entry stored for
  // the new id would still name the old one.
  carried.clock_id = new_id;
  GetDeviceInfo(new_id) = carried;
  // The link and the driver must change together: going from 1 to 5, the link decides which device
  // entry is looked up and the driver is told the id separately.
  link_.clock_id = new_id;
  protocol_->SetClockID(new_id);
  return result;
}

// Selects another clock without changing any device: unlike SetDeviceID it moves no stored
// information and does not pass the id to the driver here. Clearing called_ keeps that flag from
// applying to the new id.
void DriverController::SetCalledClockId(int32_t clock_id) {
  link_.clock_id = clock_id;
  called_ = false;
}

int32_t DriverController::GetClockModel(int32_t* model, double* version, int32_t* value, char* text, int32_t) {
  char model_name[kTextBufferSize] = {};
  char device_text[kTextBufferSize] = {};
  int32_t model_number = 0;
  double firmware = 0;
  // Results go into locals first, so a failed call leaves the caller's variables and the stored
  // identity untouched.
  const int32_t result = protocol_->GetClockModel(model_name, &firmware, &model_number, Scratch<int32_t>{},
                                                  Scratch<int32_t>{}, device_text);
  if (result != kOk) return result;
  TClockIdentity& identity = GetDeviceInfo(link_.clock_id).identity;
  identity.model_code = model_number;
  identity.firmware_version = firmware;
  if (model) *model = model_number;
  if (version) *version = firmware;
  // This value is not part of the answer just read; it is the reader already stored in this
  // clock's identity.
  if (value) *value = identity.reader;
  if (text) {
    std::memset(text, 0, kTextBufferSize);
    // The length is bounded because the source is a fixed buffer, and the cleared last byte stays
    // as the terminator.
    std::memcpy(text, device_text, strnlen(device_text, kTextBufferSize - 1));
  }
  return kOk;
}

}  // namespace qv::deviceapi
