// Device settings of group 0x01: card time interval, the 8-byte work-mode block (with the photo
// type inside it), automatic time correction, sound settings, application mode, and the two
// device-wide operations that reset the settings and fix the user parameter.
#include <cstring>

#include "command_helpers.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr size_t kWorkModeBuffer = 1024;  // the caller's work-mode buffer
constexpr size_t kWorkModeSize = 8;
constexpr size_t kPhotoTypeByte = 4;  // bits 1 and 2 of this work-mode byte
constexpr uint8_t kPhotoTypeMask = 0x06;
constexpr int32_t kMaxPhotoType = 3;

constexpr Command kReadCardInterval{.code = 0x0102};
constexpr Command kSetCardInterval{.code = 0x0182, .reply = kAnyReply.Echoes(4)};
constexpr Command kReadWorkMode{.code = 0x0103};
constexpr Command kSetWorkMode{.code = 0x0183, .timeout_ms = timeout::kBatch, .reply = kAnyReply.EchoesOverReply()};
// The photo type's own read and write of the block: 2000 ms each; the write must be repeated.
constexpr Command kReadPhotoBlock{.code = 0x0103, .preset = kBadParameter};
constexpr Command kWritePhotoBlock{.code = 0x0183, .preset = kBadParameter, .reply = kAnyReply.EchoesOverReply()};
constexpr Command kReadAutoCorrect{.code = 0x0109, .preset = kFunctionFailed, .reply = kDataReply};
constexpr Command kSetAutoCorrect{.code = 0x0189, .preset = kFunctionFailed, .reply = kDataReply};
constexpr Command kReadSound{.code = 0x010A, .preset = kFunctionFailed, .reply = kDataReply};
constexpr Command kSetSound{.code = 0x018A, .preset = kFunctionFailed, .reply = kDataReply};
constexpr Command kReadApplicationMode{.code = 0x010C, .preset = kBadParameter};
constexpr Command kSetApplicationMode{.code = 0x018C, .preset = kBadParameter};
// An empty reply means the device had nothing to report.
constexpr Command kInitSettings{.code = 0x01C1, .reply = kAnyReply.Status()};
constexpr Command kFixUserParam{.code = 0x01C2, .preset = kFunctionFailed, .reply = kDataReply};

// Three one-byte values from data bytes 0..2.
int32_t ReadThree(QVProtocol& p, const Command& command, const Request& request, int32_t* a, int32_t* b, int32_t* c) {
  if (a == nullptr || b == nullptr || c == nullptr) return kBadParameter;
  *a = *b = *c = 0;
  Reply r;
  if (int32_t rc = p.Run(command, request, r)) return rc;
  *a = r.data().U8(0);
  *b = r.data().U8(1);
  *c = r.data().U8(2);
  return kOk;
}

}  // namespace

// Out: first = data bytes 2-3, second = data bytes 0-1 (the device keeps them the other way
// round), both big-endian.
int32_t QVProtocol::CmdReadCardTimeInterval(int32_t* first, int32_t* second) {
  return Guarded(kReadCardInterval, [&]() -> int32_t {
    if (first == nullptr || second == nullptr) return kBadParameter;
    *first = *second = 0;
    Reply r;
    if (int32_t rc = Run(kReadCardInterval, Request{}, r)) return rc;
    *second = r.data().BE16(0);
    *first = r.data().BE16(2);
    return kOk;
  });
}

int32_t QVProtocol::ReadCardTimeInterval(int32_t* first, int32_t* second) {
  return CmdReadCardTimeInterval(first, second);
}

int32_t QVProtocol::CmdSetCardTimeInterval(int32_t first, int32_t second) {
  return RunCommand(*this, kSetCardInterval,
                    Request{}.BE16(static_cast<uint32_t>(second)).BE16(static_cast<uint32_t>(first)));
}

int32_t QVProtocol::SetCardTimeInterval(int32_t first, int32_t second) {
  return CmdSetCardTimeInterval(first, second);
}

// `block` holds 1024 bytes: it is cleared over all of them, then receives the 8 work-mode bytes.
int32_t QVProtocol::CmdReadAllDeviceWorkMode(uint8_t* block) {
  return Guarded(kReadWorkMode, [&]() -> int32_t {
    if (block == nullptr) return kBadParameter;
    std::memset(block, 0, kWorkModeBuffer);
    Reply r;
    if (int32_t rc = Run(kReadWorkMode, Request{}, r)) return rc;
    r.data().CopyOut(0, kWorkModeSize, block, kWorkModeBuffer);
    return kOk;
  });
}

int32_t QVProtocol::ReadAllDeviceWorkMode(uint8_t* block) { return CmdReadAllDeviceWorkMode(block); }

int32_t QVProtocol::CmdSetAllDeviceWorkMode(const uint8_t* block) {
  return Guarded(kSetWorkMode, [&]() -> int32_t {
    if (block == nullptr) return kBadParameter;
    Reply r;
    return Run(kSetWorkMode, Request{}.Bytes(block, kWorkModeSize), r);
  });
}

int32_t QVProtocol::SetAllDeviceWorkMode(const uint8_t* block) { return CmdSetAllDeviceWorkMode(block); }

// The photo type is bits 1-2 of work-mode byte 4.
int32_t QVProtocol::ReadPhotoType(int32_t* type) {
  const int32_t rc = ReadDataByte(*this, kReadPhotoBlock, Request{}, kPhotoTypeByte, type);
  if (rc == kOk) *type = (*type >> 1) & 3;
  return rc;
}

// Read-modify-write of the work-mode block: only bits 1-2 of byte 4 change. A type outside 0..3
// is refused (12) rather than let into the neighbouring bits; nothing is written when the read
// fails or brings fewer than 8 bytes (the rest of the block would be written back as zeros);
// a write the device does not repeat is a failure (9).
int32_t QVProtocol::SetPhotoType(int32_t type) {
  return Guarded(kWritePhotoBlock, [&]() -> int32_t {
    if (type < 0 || type > kMaxPhotoType) return kBadParameter;
    Reply read;
    if (int32_t rc = Run(kReadPhotoBlock, Request{}, read)) return rc;
    if (read.data().size() < kWorkModeSize) return kFunctionFailed;
    uint8_t block[kWorkModeSize];
    read.data().CopyOut(0, kWorkModeSize, block, sizeof block);
    block[kPhotoTypeByte] = static_cast<uint8_t>((block[kPhotoTypeByte] & ~kPhotoTypeMask) | type << 1);
    Reply written;
    return Run(kWritePhotoBlock, Request{}.Bytes(block, sizeof block), written);
  });
}

int32_t QVProtocol::ReadAutoCorrectTime(int32_t* a, int32_t* b, int32_t* c) {
  return Guarded(kReadAutoCorrect, [&] { return ReadThree(*this, kReadAutoCorrect, Request{}, a, b, c); });
}

int32_t QVProtocol::SetAutoCorrectTime(int32_t a, int32_t b, int32_t c) {
  return RunCommand(*this, kSetAutoCorrect, Request{}.U8(a).U8(b).U8(c));
}

int32_t QVProtocol::NewReadSoundSet(int32_t* a, int32_t* b, int32_t* c) {
  return Guarded(kReadSound, [&] { return ReadThree(*this, kReadSound, Request{}.U8(0), a, b, c); });
}

int32_t QVProtocol::ReadSoundSet(int32_t* a, int32_t* b, int32_t* c) { return NewReadSoundSet(a, b, c); }

// The reply must repeat the three values; they are compared as whole numbers, so a value that
// does not fit a byte never matches.
int32_t QVProtocol::NewSetSoundSet(int32_t a, int32_t b, int32_t c) {
  return Guarded(kSetSound, [&]() -> int32_t {
    Reply r;
    if (int32_t rc = Run(kSetSound, Request{}.U8(a).U8(b).U8(c), r)) return rc;
    const ReplyView d = r.data();
    return d.U8(0) == a && d.U8(1) == b && d.U8(2) == c ? kOk : kFunctionFailed;
  });
}

int32_t QVProtocol::SetSoundSet(int32_t a, int32_t b, int32_t c) { return NewSetSoundSet(a, b, c); }

int32_t QVProtocol::ReadClockApplicationMode(int32_t* mode) {
  return ReadDataByte(*this, kReadApplicationMode, Request{}, 0, mode);
}

int32_t QVProtocol::SetClockApplicationMode(int32_t mode) {
  return RunCommand(*this, kSetApplicationMode, Request{}.U8(mode));
}

// 0, or 1000 + the status byte the device answers.
int32_t QVProtocol::CmdInitDeviceSetting(int32_t kind) { return RunCommand(*this, kInitSettings, Request{}.U8(kind)); }

int32_t QVProtocol::InitDeviceSetting(int32_t kind) { return CmdInitDeviceSetting(kind); }

// The same command and result: a bare status would read as one of the shared result codes.
int32_t QVProtocol::CmdInitDeviceSetting2(int32_t kind) { return CmdInitDeviceSetting(kind); }

int32_t QVProtocol::FixedUserParam(int32_t value) {
  return Guarded(kFixUserParam, [&]() -> int32_t {
    Reply r;
    if (int32_t rc = Run(kFixUserParam, Request{}.U8(value), r)) return rc;
    return r.data().U8(0) == 0 ? kOk : kFunctionFailed;
  });
}

}  // namespace qv::protocol
