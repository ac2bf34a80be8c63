// Device settings of group 0x01: card time interval, the 8-byte work-mode block (with the photo
// type inside it), automatic time correction, sound settings, application mode, and the two
// device-wide operations that reset the settings and fix the user parameter.
#include <cstring>

#include "qvprotocol.h"
#include "value_exchange.h"

namespace qv::protocol {
namespace {

constexpr size_t kWorkModeBuffer = 1024;  // the caller's work-mode buffer
constexpr size_t kWorkModeSize = 8;
constexpr size_t kPhotoTypeByte = 4;  // bits 1 and 2 of this work-mode byte
constexpr uint8_t kPhotoTypeMask = 0x06;
constexpr int32_t kMaxPhotoType = 3;

// The device keeps the two intervals the other way round: second first.
constexpr ValueExchange kReadCardInterval{
    .command = {.code = 0x0102}, .reply = {ReplyField{2, 2}, ReplyField{0, 2}}, .outputs = Outputs::kRequired};
constexpr ValueExchange kSetCardInterval{.command = {.code = 0x0182, .reply = kAnyReply.Echoes(4)}, .request = {2, 2}};
constexpr Command kReadWorkMode{.code = 0x0103};
constexpr Command kSetWorkMode{.code = 0x0183, .timeout_ms = timeout::kBatch, .reply = kAnyReply.EchoesOverReply()};
// The photo type's own read and write of the block: 2000 ms each; the write must be repeated.
constexpr Command kReadPhotoBlock{.code = 0x0103, .preset = kBadParameter};
constexpr ValueExchange kReadPhotoType{.command = kReadPhotoBlock,
                                      .reply = {ReplyField{.offset = kPhotoTypeByte, .shift = 1, .bits = 2}},
                                      .outputs = Outputs::kRequired};
constexpr Command kWritePhotoBlock{.code = 0x0183, .preset = kBadParameter, .reply = kAnyReply.EchoesOverReply()};
constexpr ValueExchange kReadAutoCorrect{.command = {.code = 0x0109, .preset = kFunctionFailed, .reply = kDataReply},
                                         .reply = {ReplyField{0}, ReplyField{1}, ReplyField{2}},
                                         .outputs = Outputs::kRequired};
constexpr ValueExchange kSetAutoCorrect{.command = {.code = 0x0189, .preset = kFunctionFailed, .reply = kDataReply},
                                        .request = {1, 1, 1}};
// The sound read asks with one 0 byte.
constexpr ValueExchange kReadSound{.command = {.code = 0x010A, .preset = kFunctionFailed, .reply = kDataReply},
                                   .request = {1},
                                   .reply = {ReplyField{0}, ReplyField{1}, ReplyField{2}},
                                   .outputs = Outputs::kRequired};
constexpr Command kSetSound{.code = 0x018A, .preset = kFunctionFailed, .reply = kDataReply};
constexpr ValueExchange kReadApplicationMode{
    .command = {.code = 0x010C, .preset = kBadParameter}, .reply = {ReplyField{0}}, .outputs = Outputs::kRequired};
constexpr ValueExchange kSetApplicationMode{.command = {.code = 0x018C, .preset = kBadParameter}, .request = {1}};
// An empty reply means the device had nothing to report.
constexpr ValueExchange kInitSettings{.command = {.code = 0x01C1, .reply = kAnyReply.Status()}, .request = {1}};
constexpr Command kFixUserParam{.code = 0x01C2, .preset = kFunctionFailed, .reply = kDataReply};

}  // namespace

// Out: first = data bytes 2-3, second = data bytes 0-1 (the device keeps them the other way
// round), both big-endian.
int32_t QVProtocol::CmdReadCardTimeInterval(int32_t* first, int32_t* second) {
  return ExchangeValues(*this, kReadCardInterval, {}, {first, second});
}

int32_t QVProtocol::CmdSetCardTimeInterval(int32_t first, int32_t second) {
  return ExchangeValues(*this, kSetCardInterval, {second, first}, {});
}

// `block` holds 1024 bytes: it is cleared over all of them, then receives the 8 work-mode bytes.
int32_t QVProtocol::CmdReadAllDeviceWorkMode(uint8_t* block) {
  return Guarded(kReadWorkMode, [&]() -> int32_t {
    if (block == nullptr) return kBadParameter;
    std::memset(block, 0, kWorkModeBuffer);
    return Run(kReadWorkMode, Request{}, [&](ReplyView d) {
      d.CopyOut(0, kWorkModeSize, block, kWorkModeBuffer);
      return kOk;
    });
  });
}

int32_t QVProtocol::CmdSetAllDeviceWorkMode(const uint8_t* block) {
  return Guarded(kSetWorkMode, [&]() -> int32_t {
    if (block == nullptr) return kBadParameter;
    return Run(kSetWorkMode, Request{}.Bytes(block, kWorkModeSize));
  });
}

// The photo type is bits 1-2 of work-mode byte 4.
int32_t QVProtocol::ReadPhotoType(int32_t* type) { return ExchangeValues(*this, kReadPhotoType, {}, {type}); }

// Read-modify-write of the work-mode block: only bits 1-2 of byte 4 change. A type outside 0..3
// is refused (12) rather than let into the neighbouring bits; nothing is written when the read
// fails or brings fewer than 8 bytes (the rest of the block would be written back as zeros);
// a write the device does not repeat is a failure (9).
int32_t QVProtocol::SetPhotoType(int32_t type) {
  return Guarded(kWritePhotoBlock, [&]() -> int32_t {
    if (type < 0 || type > kMaxPhotoType) return kBadParameter;
    return Run(kReadPhotoBlock, Request{}, [&](ReplyView d) -> int32_t {
      if (d.size() < kWorkModeSize) return kFunctionFailed;
      uint8_t block[kWorkModeSize];
      d.CopyOut(0, kWorkModeSize, block, sizeof block);
      block[kPhotoTypeByte] = static_cast<uint8_t>((block[kPhotoTypeByte] & ~kPhotoTypeMask) | type << 1);
      return Run(kWritePhotoBlock, Request{}.Bytes(block, sizeof block));
    });
  });
}

int32_t QVProtocol::ReadAutoCorrectTime(int32_t* a, int32_t* b, int32_t* c) {
  return ExchangeValues(*this, kReadAutoCorrect, {}, {a, b, c});
}

int32_t QVProtocol::SetAutoCorrectTime(int32_t a, int32_t b, int32_t c) {
  return ExchangeValues(*this, kSetAutoCorrect, {a, b, c}, {});
}

int32_t QVProtocol::NewReadSoundSet(int32_t* a, int32_t* b, int32_t* c) {
  return ExchangeValues(*this, kReadSound, {0}, {a, b, c});
}

// The reply must repeat the three values; they are compared as whole numbers, so a value that
// does not fit a byte never matches.
int32_t QVProtocol::NewSetSoundSet(int32_t a, int32_t b, int32_t c) {
  return Guarded(kSetSound, [&]() -> int32_t {
    return Run(kSetSound, Request{}.U8(a).U8(b).U8(c), [&](ReplyView d) {
      return d.U8(0) == a && d.U8(1) == b && d.U8(2) == c ? kOk : kFunctionFailed;
    });
  });
}

int32_t QVProtocol::ReadClockApplicationMode(int32_t* mode) {
  return ExchangeValues(*this, kReadApplicationMode, {}, {mode});
}

int32_t QVProtocol::SetClockApplicationMode(int32_t mode) {
  return ExchangeValues(*this, kSetApplicationMode, {mode}, {});
}

// 0, or 1000 + the status byte the device answers.
int32_t QVProtocol::CmdInitDeviceSetting(int32_t kind) { return ExchangeValues(*this, kInitSettings, {kind}, {}); }

int32_t QVProtocol::FixedUserParam(int32_t value) {
  return Guarded(kFixUserParam, [&]() -> int32_t {
    return Run(kFixUserParam, Request{}.U8(value), [&](ReplyView d) { return d.U8(0) == 0 ? kOk : kFunctionFailed; });
  });
}

}  // namespace qv::protocol
