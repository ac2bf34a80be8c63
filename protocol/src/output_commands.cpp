// Bell, lamp, lock and interface settings of command group 0x08, the immediate control of the
// device outputs (0x08C1), and the control of the device as a whole (0x0A40).
#include <cstring>
#include <string_view>

#include "common/ostring.h"
#include "qvprotocol.h"
#include "value_exchange.h"

namespace qv::protocol {
namespace {

constexpr size_t kBellBytes = 5;
constexpr size_t kBellWire = kBellEntries * kBellBytes;  // the raw entry buffer of the bell read
constexpr size_t kAlarmBits = 8;

constexpr Command kReadRing{.code = 0x0801};
constexpr Command kSetRing{.code = 0x0881, .reply = kAnyReply.Echoes()};
constexpr ValueExchange kReadLampTime{.command = {.code = 0x0802}, .reply = {ReplyField{0, 2}, ReplyField{2, 2}}};
constexpr ValueExchange kSetLampTime{.command = {.code = 0x0882, .reply = kAnyReply.Echoes(4)}, .request = {2, 2}};
constexpr ValueExchange kReadDoorParam{.command = {.code = 0x0803}, .reply = {ReplyField{0}, ReplyField{1, 2}}};
constexpr ValueExchange kSetDoorParam{.command = {.code = 0x0883, .reply = kAnyReply.Echoes(3)}, .request = {1, 2}};
constexpr ValueExchange kReadInterface{.command = {.code = 0x0804, .preset = kFunctionFailed, .reply = kAnyReply.AtLeast(3)},
                                       .reply = {ReplyField{0}, ReplyField{1}, ReplyField{2}}};
constexpr ValueExchange kSetInterface{
    .command = {.code = 0x0884, .preset = kFunctionFailed, .reply = kAnyReply.AtLeast(3).Echoes(3)}, .request = {1, 1, 1}};
constexpr ValueExchange kRead0841{.command = {.code = 0x0841}, .reply = {ReplyField{0}}};
constexpr ValueExchange kSetAlarm{.command = {.code = 0x08C1}, .request = {1}};
constexpr Command kControlOutputs{.code = 0x08C1, .preset = kBadParameter};
constexpr ValueExchange kControlDevice{
    .command = {.code = 0x0A40, .preset = kFunctionFailed, .reply = kAnyReply.AtLeast(2).Echoes(1)}, .request = {1}};

// Which values of an output entry travel, by kind; kinds not listed send nothing.
struct OutputShape {
  int32_t kind;
  uint8_t count;
  uint8_t values[3];  // indexes into OutputControl::values
};
constexpr OutputShape kOutputShapes[] = {
    {1, 3, {0, 1, 4}},  {2, 3, {0, 1, 4}}, {17, 3, {0, 1, 4}}, {18, 3, {0, 1, 4}},
    {32, 3, {2, 3, 4}}, {33, 3, {2, 3, 4}}, {48, 1, {5}},
};

const OutputShape* ShapeOf(int32_t kind) {
  for (const OutputShape& s : kOutputShapes)
    if (s.kind == kind) return &s;
  return nullptr;
}

}  // namespace

// ---- bell table ------------------------------------------------------------------------------
// Out: the count and the raw 5-byte entries (165 bytes, cleared first). A reply that announces
// more entries than the table holds, or than it carries, is refused (9).
int32_t QVProtocol::CmdReadRing(int32_t* count, uint8_t* entries) {
  return Guarded(kReadRing, [&]() -> int32_t {
    if (count) *count = 0;
    if (entries) std::memset(entries, 0, kBellWire);
    return Run(kReadRing, Request{}, [&](ReplyView d) {
      const size_t n = d.U8(0);
      if (n > kBellEntries || d.size() < 1 + n * kBellBytes) return kFunctionFailed;
      if (count) *count = static_cast<int32_t>(n);
      if (entries) d.CopyOut(1, n * kBellBytes, entries, kBellWire);
      return kOk;
    });
  });
}

// At most 33 entries; the reply must repeat the whole request.
int32_t QVProtocol::CmdSetRing(int32_t count, const uint8_t* entries) {
  return Guarded(kSetRing, [&]() -> int32_t {
    if (count < 0 || count > kBellEntries || (count > 0 && entries == nullptr)) return kBadParameter;
    Request q;
    q.U8(static_cast<uint32_t>(count));
    if (count > 0) q.Bytes(entries, size_t(count) * kBellBytes);
    return Run(kSetRing, q);
  });
}

int32_t QVProtocol::ReadRing(int32_t* count, BellEntry* table) {
  return Guarded(kReadRing, [&]() -> int32_t {
    if (count) *count = 0;
    if (table) std::memset(table, 0, sizeof(BellEntry) * kBellEntries);
    int32_t n = 0;
    uint8_t raw[kBellWire];
    if (int32_t rc = CmdReadRing(&n, raw)) return rc;
    if (count) *count = n;
    if (table)
      for (int32_t i = 0; i < n; ++i)
        for (size_t k = 0; k < kBellBytes; ++k) table[i].values[k] = raw[size_t(i) * kBellBytes + k];
    return kOk;
  });
}

// The low byte of each value of the first `count` entries (at most 33).
int32_t QVProtocol::SetRing(int32_t count, const BellEntry* table) {
  return Guarded(kSetRing, [&]() -> int32_t {
    if (count < 0 || count > kBellEntries || (count > 0 && table == nullptr)) return kBadParameter;
    uint8_t raw[kBellWire] = {};
    for (int32_t i = 0; i < count; ++i)
      for (size_t k = 0; k < kBellBytes; ++k) raw[size_t(i) * kBellBytes + k] = static_cast<uint8_t>(table[i].values[k]);
    return CmdSetRing(count, raw);
  });
}

// ---- lamp, lock, interface and the 0x0841 value ------------------------------------------------
int32_t QVProtocol::CmdReadStateLampTime(int32_t* a, int32_t* b) { return ExchangeValues(*this, kReadLampTime, {}, {a, b}); }
int32_t QVProtocol::CmdSetStateLampTime(int32_t a, int32_t b) { return ExchangeValues(*this, kSetLampTime, {a, b}, {}); }
int32_t QVProtocol::CmdReadDoorParam(int32_t* a, int32_t* b) { return ExchangeValues(*this, kReadDoorParam, {}, {a, b}); }
int32_t QVProtocol::CmdSetDoorParam(int32_t a, int32_t b) { return ExchangeValues(*this, kSetDoorParam, {a, b}, {}); }
int32_t QVProtocol::CmdReadInterfaceParam(int32_t* a, int32_t* b, int32_t* c) {
  return ExchangeValues(*this, kReadInterface, {}, {a, b, c});
}
int32_t QVProtocol::CmdSetInterfaceParam(int32_t a, int32_t b, int32_t c) {
  return ExchangeValues(*this, kSetInterface, {a, b, c}, {});
}
int32_t QVProtocol::CmdRead0841(int32_t* value) { return ExchangeValues(*this, kRead0841, {}, {value}); }

// ---- outputs and device control ----------------------------------------------------------------
int32_t QVProtocol::CmdSetAlarm(int32_t bits) { return ExchangeValues(*this, kSetAlarm, {bits}, {}); }

// The last character is bit 0; only the last 8 characters count. Shorter than 8: refused.
int32_t QVProtocol::SetAlarm(const char* bit_text) {
  return Guarded(kSetAlarm.command, [&]() -> int32_t {
    const std::string_view text = bit_text == nullptr ? std::string_view{} : std::string_view(bit_text);
    if (text.size() < kAlarmBits) return kBadParameter;
    return CmdSetAlarm(static_cast<int32_t>(OString::BitTextToInt(text.substr(text.size() - kAlarmBits), false)));
  });
}

// Count byte, then per entry the kind and the values its kind sends (low bytes). Entries of
// other kinds send nothing and are not counted; a table that does not fit one frame is refused.
int32_t QVProtocol::RealControlDevice(int32_t count, const OutputControl* table) {
  return Guarded(kControlOutputs, [&]() -> int32_t {
    if (count < 0 || count > kOutputControls || (count > 0 && table == nullptr)) return kBadParameter;
    Request q;
    q.U8(0);
    uint32_t sent = 0;
    for (int32_t i = 0; i < count; ++i) {
      const OutputShape* shape = ShapeOf(table[i].kind);
      if (shape == nullptr) continue;
      q.U8(static_cast<uint32_t>(table[i].kind));
      for (uint8_t k = 0; k < shape->count; ++k) q.U8(static_cast<uint32_t>(table[i].values[shape->values[k]]));
      ++sent;
    }
    if (sent > 0xFF) return kBadParameter;
    q.SetAt(0, static_cast<uint8_t>(sent));
    return Run(kControlOutputs, q);  // Run refuses a request over one frame with 12
  });
}

int32_t QVProtocol::CmdControlDevice(int32_t action) { return ExchangeValues(*this, kControlDevice, {action}, {}); }

}  // namespace qv::protocol
