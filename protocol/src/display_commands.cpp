// Display commands of group 0x03: the texts a device shows (scheduling, time names, clock-in
// result, power-on, login), the logo bitmaps, the display setup blocks, back-light periods and
// type, contrast, clock mark, card result type, and texts pushed to the screen at once.
//
// Display texts are GBK bytes. On the wire a line break is NUL and a text ends with NUL; at the
// interface a line break is CR. The inner Cmd* forms move the wire bytes (with their length),
// the facades convert.
#include <algorithm>
#include <cstring>
#include <string>

#include "byte_settings.h"
#include "common/text_fields.h"
#include "converters.h"
#include "handout.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr size_t kTextBuffer = 1024;  // every text and byte buffer these operations fill
constexpr int32_t kMaxMinute = 1440;

constexpr Command kReadScheduling{.code = 0x0301};
constexpr Command kSetScheduling{.code = 0x0381, .preset = kBadParameter, .reply = kAnyReply.EchoesOverReply()};
constexpr Command kReadLogo{.code = 0x0302};
constexpr Command kSetLogo{.code = 0x0382, .reply = kAnyReply.Echoes()};
constexpr Command kReadSetup{.code = 0x0303};
constexpr Command kSetSetup{.code = 0x0383};
constexpr Command kReadBackLight{.code = 0x0304};
constexpr Command kSetBackLight{.code = 0x0384, .reply = kAnyReply.Echoes()};
constexpr Command kReadTimeNames{.code = 0x0305};
constexpr Command kSetTimeNames{.code = 0x0385, .reply = kAnyReply.Echoes()};
constexpr Command kReadClockInResult{.code = 0x0306};
constexpr Command kSetClockInResult{.code = 0x0386, .reply = kAnyReply.Echoes()};
constexpr Command kReadClockMark{.code = 0x0307};
constexpr Command kSetClockMarkText{.code = 0x0387, .reply = kAnyReply.Echoes()};
constexpr Command kSetClockMarkOnly{.code = 0x0387, .reply = kAnyReply.Echoes(1)};
constexpr Command kReadCardResultType{.code = 0x030B, .reply = kDataReply};
constexpr Command kSetCardResultType{.code = 0x038B, .reply = kAnyReply.Echoes(2)};
constexpr Command kSetScreen{.code = 0x03C1, .reply = kDataReply.Echoes(2)};
constexpr Command kSetScroll{.code = 0x03C2, .reply = kDataReply.Echoes(2)};
constexpr Command kReadPowerOn{.code = 0x0315, .preset = kFunctionFailed};
constexpr Command kSetPowerOn{.code = 0x0395};
constexpr Command kReadLogin{.code = 0x0316, .preset = kFunctionFailed};
constexpr Command kSetLogin{.code = 0x0396, .reply = kAnyReply.Echoes()};

// Wire bytes into a caller's 1024-byte buffer (cleared first unless `keep`); returns the count.
int32_t BytesOut(ByteView wire, uint8_t* out, bool keep = false) {
  if (!keep) std::memset(out, 0, kTextBuffer);
  return static_cast<int32_t>(CopyBounded(wire, out, kTextBuffer));
}

// Wire text into a caller's 1024-byte buffer, cleared first: a CR for each NUL, and always a
// terminating NUL (so at most 1023 text bytes).
void TextOut(ByteView wire, char* out) {
  std::memset(out, 0, kTextBuffer);
  const size_t n = std::min(wire.size(), kTextBuffer - 1);
  for (size_t i = 0; i < n; ++i) out[i] = wire[i] == 0 ? '\r' : static_cast<char>(wire[i]);
}

// Interface text to wire bytes: each CR becomes NUL and one NUL ends it.
std::string ToWireText(std::string_view text) {
  std::string wire(text);
  std::replace(wire.begin(), wire.end(), '\r', '\0');
  wire.push_back('\0');
  return wire;
}

// A caller's text of at most `length` bytes, cut at its NUL (never read past either).
std::string_view BoundedText(const char* text, int32_t length) {
  return std::string_view(text, strnlen(text, static_cast<size_t>(length)));
}

bool BadBytes(const void* bytes, int32_t count) { return count < 0 || (bytes == nullptr && count > 0); }

// A read whose reply is a head byte and the bytes after it: the head into *head (when asked
// for), the rest into the 1024-byte buffer (cleared first unless `keep`), their count into
// *length. Outputs are reset before the exchange.
int32_t ReadHeadAndBytes(QVProtocol& driver, const Command& command, const Request& request, int32_t* head,
                         uint8_t* buffer, int32_t* length, bool keep = false) {
  return QVProtocol::Guarded(command, [&] {
    if (!buffer || !length) return int32_t{kBadParameter};
    if (head) *head = 0;
    *length = 0;
    if (!keep) std::memset(buffer, 0, kTextBuffer);
    return driver.Run(command, request, [&](ReplyView d) -> int32_t {
      if (head) *head = d.U8(0);
      *length = BytesOut(d.From(1), buffer, keep);
      return int32_t{kOk};
    });
  });
}

// A text read over an inner read of wire bytes (`read(wire, &length)`): the caller's 1024-byte
// text is cleared first, stays empty on failure, and gets a CR for each NUL.
template <class InnerRead>
int32_t ReadText(const Command& command, char* text, InnerRead&& read) {
  return QVProtocol::Guarded(command, [&] {
    if (!text) return int32_t{kBadParameter};
    std::memset(text, 0, kTextBuffer);
    uint8_t wire[kTextBuffer];
    int32_t length = 0;
    if (int32_t rc = read(wire, &length)) return rc;
    TextOut(ByteView(wire, static_cast<size_t>(length)), text);
    return int32_t{kOk};
  });
}

// Hands wire bytes built by a facade to its inner write (`write(bytes, count)`).
template <class InnerWrite>
int32_t WriteWire(const std::string& wire, InnerWrite&& write) {
  return write(reinterpret_cast<const uint8_t*>(wire.data()), static_cast<int32_t>(wire.size()));
}

}  // namespace

// ---- scheduling display string (0x0301 / 0x0381) ---------------------------------------------

// Byte 0 of the reply carries the flags: bit 7 set = disabled, bit 3 the option.
int32_t QVProtocol::CmdReadSchedulingDisplayString(int32_t* enable, int32_t* option, uint8_t* data,
                                                   int32_t* length) {
  if (!enable || !option) return kBadParameter;
  *enable = 0;
  *option = 0;
  int32_t flags = 0;
  const int32_t rc = ReadHeadAndBytes(*this, kReadScheduling, Request{}, &flags, data, length);
  if (rc != kOk) return rc;
  *enable = (flags & 0x80) ? 0 : 1;
  *option = flags & 0x08;
  return kOk;
}

int32_t QVProtocol::NewReadSchedulingDisplayString(int32_t* enable, int32_t* option, char* text) {
  return ReadText(kReadScheduling, text, [&](uint8_t* wire, int32_t* length) {
    return CmdReadSchedulingDisplayString(enable, option, wire, length);
  });
}

// The flags byte is enable OR option, and an enable flag of 0 sets bit 7, so a setting read as
// disabled is written back disabled.
int32_t QVProtocol::CmdSetSchedulingDisplayString(int32_t enable, int32_t option, const uint8_t* data,
                                                  int32_t length) {
  return Guarded(kSetScheduling, [&] {
    if (BadBytes(data, length)) return int32_t{kBadParameter};
    uint8_t flags = static_cast<uint8_t>(enable) | static_cast<uint8_t>(option);
    if (static_cast<uint8_t>(enable) == 0) flags |= 0x80;
    Request q;
    q.U8(flags).Bytes(data, static_cast<size_t>(length)).U8(0);
    return Run(kSetScheduling, q);
  });
}

int32_t QVProtocol::NewSetSchedulingDisplayString(int32_t enable, int32_t option, const char* text) {
  return Guarded(kSetScheduling, [&] {
    if (!text) return int32_t{kBadParameter};
    std::string wire = ToWireText(text);
    wire.pop_back();  // the inner form appends the end NUL
    return WriteWire(wire, [&](const uint8_t* bytes, int32_t count) {
      return CmdSetSchedulingDisplayString(enable, option, bytes, count);
    });
  });
}

// ---- logo bitmaps and display setup blocks (0x0302 / 0x0382, 0x0303 / 0x0383) -------------------

int32_t QVProtocol::CmdReadDeviceLogoBmp(int32_t selector, uint8_t* buffer, int32_t* length) {
  return ReadHeadAndBytes(*this, kReadLogo, Request{}.U8(selector), nullptr, buffer, length);
}

int32_t QVProtocol::CmdSetDeviceLogoBmp(int32_t selector, const uint8_t* bitmap, int32_t count) {
  return Guarded(kSetLogo, [&] {
    if (BadBytes(bitmap, count)) return int32_t{kBadParameter};
    return Run(kSetLogo, Request{}.U8(selector).Bytes(bitmap, static_cast<size_t>(count)));
  });
}

// The buffer is not cleared: only the bytes received are written.
int32_t QVProtocol::CmdReadDisplaySetup(int32_t selector, uint8_t* buffer, int32_t* length) {
  return ReadHeadAndBytes(*this, kReadSetup, Request{}.U8(selector), nullptr, buffer, length, /*keep=*/true);
}

int32_t QVProtocol::CmdSetDisplaySetup(int32_t selector, const uint8_t* setup, int32_t count) {
  return Guarded(kSetSetup, [&] {
    if (BadBytes(setup, count)) return int32_t{kBadParameter};
    return Run(kSetSetup, Request{}.U8(selector).Bytes(setup, static_cast<size_t>(count)).U8(0));
  });
}

// ---- back-light periods (0x0304 / 0x0384): count, then light, start and end minute ------------

// The count handed out is the number of periods in the array (at most 8).
int32_t QVProtocol::ReadDisplayBackLight(int32_t* count, BackLightPeriod* periods) {
  return Guarded(kReadBackLight, [&] {
    if (!count || !periods) return int32_t{kBadParameter};
    *count = 0;
    std::memset(periods, 0, sizeof(BackLightPeriod) * kBackLightPeriods);
    return Run(kReadBackLight, Request{}, [&](ReplyView d) -> int32_t {
      const size_t n = std::min<size_t>(d.U8(0), kBackLightPeriods);
      for (size_t k = 0; k < n; ++k) {
        const size_t at = 1 + 5 * k;
        periods[k] = {d.U8(at), d.BE16(at + 1), d.BE16(at + 3)};
      }
      *count = static_cast<int32_t>(n);
      return int32_t{kOk};
    });
  });
}

int32_t QVProtocol::SetDisplayBackLight(int32_t count, const BackLightPeriod* periods) {
  return Guarded(kSetBackLight, [&] {
    if (count < 0 || count > static_cast<int32_t>(kBackLightPeriods) || (count > 0 && !periods))
      return int32_t{kBadParameter};
    Request q;
    q.U8(count);
    for (int32_t k = 0; k < count; ++k) {
      const BackLightPeriod& p = periods[k];
      if (p.start_minute < 0 || p.start_minute > kMaxMinute || p.end_minute < 0 || p.end_minute > kMaxMinute)
        return int32_t{kBadParameter};
      q.U8(p.light).BE16(p.start_minute).BE16(p.end_minute);
    }
    return Run(kSetBackLight, q);
  });
}

// ---- time names (0x0305 / 0x0385) ----------------------------------------------------------------

int32_t QVProtocol::CmdReadTimeDisplayString(int32_t selector, uint8_t* data, int32_t* length) {
  return ReadHeadAndBytes(*this, kReadTimeNames, Request{}.U8(selector), nullptr, data, length);
}

int32_t QVProtocol::NewReadTimeDisplayString(int32_t selector, char* text) {
  return ReadText(kReadTimeNames, text,
                  [&](uint8_t* wire, int32_t* length) { return CmdReadTimeDisplayString(selector, wire, length); });
}

int32_t QVProtocol::CmdSetTimeDisplayString(int32_t selector, const uint8_t* data, int32_t length) {
  return Guarded(kSetTimeNames, [&] {
    if (BadBytes(data, length)) return int32_t{kBadParameter};
    return Run(kSetTimeNames, Request{}.U8(selector).Bytes(data, static_cast<size_t>(length)));
  });
}

// The text (at most `length` bytes) is trimmed, CR LF folded to CR, then CR becomes NUL.
int32_t QVProtocol::NewSetTimeDisplayString(int32_t selector, const char* text, int32_t length) {
  return Guarded(kSetTimeNames, [&] {
    if (!text || length < 0) return int32_t{kBadParameter};
    const std::string wire = ToWireText(FoldCrLf(TrimControls(BoundedText(text, length))));
    return WriteWire(wire, [&](const uint8_t* bytes, int32_t count) {
      return CmdSetTimeDisplayString(selector, bytes, count);
    });
  });
}

// ---- clock-in result (0x0306 / 0x0386) -----------------------------------------------------------

int32_t QVProtocol::CmdReadClockInResult(int32_t* kind, uint8_t* data, int32_t* length) {
  if (!kind) return kBadParameter;
  return ReadHeadAndBytes(*this, kReadClockInResult, Request{}, kind, data, length);
}

int32_t QVProtocol::ReadClockInResult(int32_t* kind, char* text) {
  return ReadText(kReadClockInResult, text,
                  [&](uint8_t* wire, int32_t* length) { return CmdReadClockInResult(kind, wire, length); });
}

int32_t QVProtocol::CmdSetCardResult(int32_t kind, const uint8_t* data, int32_t length) {
  return Guarded(kSetClockInResult, [&] {
    if (BadBytes(data, length)) return int32_t{kBadParameter};
    return Run(kSetClockInResult, Request{}.U8(kind).Bytes(data, static_cast<size_t>(length)));
  });
}

// The text is trimmed and CR becomes NUL; a missing text is 12 without traffic.
int32_t QVProtocol::SetCardResult(int32_t kind, const char* text) {
  return Guarded(kSetClockInResult, [&] {
    if (!text) return int32_t{kBadParameter};
    const std::string wire = ToWireText(TrimControls(text));
    return WriteWire(wire, [&](const uint8_t* bytes, int32_t count) { return CmdSetCardResult(kind, bytes, count); });
  });
}

// ---- clock mark (0x0307 / 0x0387) ------------------------------------------------------------------

// *block: the bytes after the mark byte in a block allocated with malloc, which the caller frees
// with free (NULL when there are none).
int32_t QVProtocol::CmdReadClockMark(int32_t* mark, uint8_t** block, int32_t* block_length) {
  return Guarded(kReadClockMark, [&] {
    if (!mark || !block || !block_length) return int32_t{kBadParameter};
    *mark = 0;
    *block = nullptr;
    *block_length = 0;
    return Run(kReadClockMark, Request{}, [&](ReplyView d) -> int32_t {
      const ByteView rest = d.From(1);
      if (!HandOutIfAny(rest, block)) return int32_t{kUnknownError};
      *block_length = static_cast<int32_t>(rest.size());
      *mark = d.U8(0);
      return int32_t{kOk};
    });
  });
}

// With a text the whole request must come back; without one only the mark byte.
int32_t QVProtocol::CmdSetClockMark(int32_t mark, const char* text) {
  const bool with_text = text != nullptr && *text != '\0';
  const Command& command = with_text ? kSetClockMarkText : kSetClockMarkOnly;
  return Guarded(command, [&] {
    return Run(command, Request{}.U8(mark).TextZ(with_text ? text : ""));
  });
}

// ---- one-byte settings: contrast (0x0308) and back-light type (0x030C) ------------------------

int32_t QVProtocol::CmdReadDisplayContrast(int32_t* contrast) {
  return ReadByteSetting(*this, byte_setting::kDisplayContrast, contrast);
}
int32_t QVProtocol::CmdSetDisplayContrast(int32_t contrast) {
  return WriteByteSetting(*this, byte_setting::kDisplayContrast, contrast);
}

int32_t QVProtocol::ReadBlackLightDisplayType(int32_t* type) {
  return ReadByteSetting(*this, byte_setting::kBackLightDisplayType, type);
}
int32_t QVProtocol::SetBlackLightDisplayType(int32_t type) {
  return WriteByteSetting(*this, byte_setting::kBackLightDisplayType, type);
}

// ---- card result type (0x030B / 0x038B): two bytes --------------------------------------------

int32_t QVProtocol::CmdReadCardResultType(int32_t* first, int32_t* second) {
  return Guarded(kReadCardResultType, [&] {
    if (!first || !second) return int32_t{kBadParameter};
    *first = 0;
    *second = 0;
    return Run(kReadCardResultType, Request{}, [&](ReplyView d) -> int32_t {
      *first = d.U8(0);
      *second = d.U8(1);
      return int32_t{kOk};
    });
  });
}

int32_t QVProtocol::CmdSetCardResultType(int32_t first, int32_t second) {
  return Guarded(kSetCardResultType, [&] {
    return Run(kSetCardResultType, Request{}.U8(first).U8(second));
  });
}

// ---- texts pushed to the screen (0x03C1 fixed, 0x03C2 scrolling) -------------------------------

namespace {

// The 16-bit value, `length` text bytes and a NUL; the reply must start with the value.
int32_t PushScreenText(QVProtocol& driver, const Command& command, int32_t value, const uint8_t* text,
                       int32_t length) {
  return QVProtocol::Guarded(command, [&] {
    if (BadBytes(text, length)) return int32_t{kBadParameter};
    Request q;
    q.BE16(static_cast<uint32_t>(value)).Bytes(text, static_cast<size_t>(length)).U8(0);
    return driver.Run(command, q);
  });
}

// The caller marks line breaks with 0x0F; on the wire they are NUL.
std::string ScreenTextToWire(const char* text, int32_t length) {
  std::string wire(BoundedText(text, length));
  std::replace(wire.begin(), wire.end(), '\x0F', '\0');
  return wire;
}

// The caller's screen text (line breaks marked 0x0F) pushed as PushScreenText pushes wire bytes.
int32_t PushCallerScreenText(QVProtocol& driver, const Command& command, int32_t value, const char* text,
                             int32_t length) {
  return QVProtocol::Guarded(command, [&] {
    if (!text || length < 0) return int32_t{kBadParameter};
    const std::string wire = ScreenTextToWire(text, length);
    return WriteWire(wire, [&](const uint8_t* bytes, int32_t count) {
      return PushScreenText(driver, command, value, bytes, count);
    });
  });
}

}  // namespace

int32_t QVProtocol::CmdSetDisplayScreen(int32_t value, const uint8_t* text, int32_t length) {
  return PushScreenText(*this, kSetScreen, value, text, length);
}

int32_t QVProtocol::NewSetDisplayScreen(int32_t value, const char* text, int32_t length) {
  return PushCallerScreenText(*this, kSetScreen, value, text, length);
}

int32_t QVProtocol::CmdSetDisplayScroll(int32_t value, const uint8_t* text, int32_t length) {
  return PushScreenText(*this, kSetScroll, value, text, length);
}

int32_t QVProtocol::NewSetDisplayScroll(int32_t value, const char* text, int32_t length) {
  return PushCallerScreenText(*this, kSetScroll, value, text, length);
}

// ---- power-on text (0x0315 / 0x0395) ---------------------------------------------------------------

int32_t QVProtocol::CmdReadPowerONDislpyString(uint8_t* data, int32_t* length) {
  return Guarded(kReadPowerOn, [&] {
    if (!data || !length) return int32_t{kBadParameter};
    *length = 0;
    std::memset(data, 0, kTextBuffer);
    return Run(kReadPowerOn, Request{}, [&](ReplyView d) -> int32_t {
      *length = BytesOut(d.all(), data);
      return int32_t{kOk};
    });
  });
}

int32_t QVProtocol::NewReadPowerONDislpyString(char* text) {
  return ReadText(kReadPowerOn, text,
                  [&](uint8_t* wire, int32_t* length) { return CmdReadPowerONDislpyString(wire, length); });
}

// `lines`: each line followed by its NUL; one more NUL ends the data and is not compared.
int32_t QVProtocol::CmdSetPowerONDislpyString(const uint8_t* lines, int32_t length) {
  return Guarded(kSetPowerOn, [&] {
    if (BadBytes(lines, length)) return int32_t{kBadParameter};
    Command command = kSetPowerOn;
    if (length > 0) command.reply = kAnyReply.Echoes(static_cast<uint16_t>(std::min(length, 0xFFFF)));
    return Run(command, Request{}.Bytes(lines, static_cast<size_t>(length)).U8(0));
  });
}

// Lines are broken at CR, LF or CR LF.
int32_t QVProtocol::NewSetPowerONDislpyString(const char* text) {
  return Guarded(kSetPowerOn, [&] {
    if (!text) return int32_t{kBadParameter};
    std::string wire;
    for (std::string_view line : SplitLines(text)) {
      wire += line;
      wire.push_back('\0');
    }
    return WriteWire(wire, [&](const uint8_t* bytes, int32_t count) { return CmdSetPowerONDislpyString(bytes, count); });
  });
}

// ---- login texts (0x0316 / 0x0396): two NUL-terminated texts -----------------------------------

// Both buffers (1024 bytes each) are cleared and filled only when the reply holds two texts.
int32_t QVProtocol::CmdReadDeviceLoginDisplayString(char* first, char* second) {
  return Guarded(kReadLogin, [&] {
    if (!first || !second) return int32_t{kBadParameter};
    std::memset(first, 0, kTextBuffer);
    std::memset(second, 0, kTextBuffer);
    return Run(kReadLogin, Request{}, [&](ReplyView d) -> int32_t {
      const std::string_view all = AsText(d.all());
      const size_t end_first = all.find('\0');
      if (end_first == all.npos) return int32_t{kOk};  // one text only
      const std::string_view rest = all.substr(end_first + 1);
      if (rest.empty()) return int32_t{kOk};
      const std::string_view one = all.substr(0, end_first);
      const std::string_view two = rest.substr(0, rest.find('\0'));
      std::memcpy(first, one.data(), std::min(one.size(), kTextBuffer - 1));
      std::memcpy(second, two.data(), std::min(two.size(), kTextBuffer - 1));
      return int32_t{kOk};
    });
  });
}

int32_t QVProtocol::CmdSetDeviceLoginDisplayString(const char* first, const char* second) {
  return Guarded(kSetLogin, [&] {
    if (!first || !second) return int32_t{kBadParameter};
    return Run(kSetLogin, Request{}.TextZ(first).TextZ(second));
  });
}

}  // namespace qv::protocol
