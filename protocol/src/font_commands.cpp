// Font commands of group 0x07: one character's bitmap, the font parameters, whole font pages.
// The font download itself (a library file sent page by page) belongs to the device API.
#include <cstring>

#include "common/qvframe.h"
#include "common/verify.h"
#include "handout.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr size_t kCodeSize = 2;     // one GBK character
constexpr size_t kBitmapSize = 32;  // 16 x 16 dots
constexpr size_t kPageSize = 256;

constexpr Command kReadBitmap{.code = 0x0701};
constexpr Command kReadParams{.code = 0x0702, .reply = kDataReply};
constexpr Command kWriteBitmap{.code = 0x0781};
constexpr Command kWriteParams{.code = 0x0782, .timeout_ms = timeout::kReorganise, .preset = kFunctionFailed,
                               .reply = kDataReply.Status()};
constexpr Command kWritePage{.code = 0x07C1, .timeout_ms = timeout::kFlashWrite, .reply = kDataReply.Status()};
// The 256-byte block read goes out on the group's read code: the block number where a
// character code would stand, and the block after the two echoed bytes.
constexpr Command kReadBlock{.code = 0x0701, .reply = kAnyReply.AtLeast(kPageSize)};

}  // namespace

// Sends the first two bytes of `character`; the device answers with them and the bitmap. Out: a
// block of the bitmap bytes (reply bytes 2 on, malloc'd, the caller frees it) and its length.
int32_t QVProtocol::CmdReadWordBmp(const char* character, uint8_t** bitmap, int32_t* bitmap_length) {
  return Guarded(kReadBitmap, [&]() -> int32_t {
    if (bitmap == nullptr) return kBadParameter;
    *bitmap = nullptr;
    if (bitmap_length) *bitmap_length = 0;
    if (character == nullptr || std::strlen(character) < kCodeSize) return kUnknownError;
    Request q;
    q.Bytes(character, kCodeSize);
    return Run(kReadBitmap, q, [&](ReplyView d) {
      // Nothing behind the echoed character: no bitmap came.
      if (d.size() <= kCodeSize) return kFunctionFailed;
      uint8_t* block = HandOutBytes(d.From(kCodeSize));
      if (block == nullptr) return kUnknownError;
      *bitmap = block;
      if (bitmap_length) *bitmap_length = static_cast<int32_t>(d.size() - kCodeSize);
      return kOk;
    });
  });
}

// Out: the parameter byte and two 32-bit values (all 0 first).
int32_t QVProtocol::CmdReadWordParam(uint8_t* param, int32_t* value2, int32_t* value3) {
  return Guarded(kReadParams, [&]() -> int32_t {
    if (param) *param = 0;
    if (value2) *value2 = 0;
    if (value3) *value3 = 0;
    return Run(kReadParams, Request{}, [&](ReplyView d) {
      if (param) *param = d.U8(0);
      if (value2) *value2 = static_cast<int32_t>(d.BE32(1));
      if (value3) *value3 = static_cast<int32_t>(d.BE32(5));
      return kOk;
    });
  });
}

// The device echoes the whole frame: the reply as received, from its start byte, must equal the
// request frame as built, byte for byte.
int32_t QVProtocol::CmdWriteWordBmp(const uint8_t* code, const uint8_t* bitmap) {
  return Guarded(kWriteBitmap, [&]() -> int32_t {
    if (code == nullptr || bitmap == nullptr) return kBadParameter;
    Request q;
    q.Bytes(code, kCodeSize).Bytes(bitmap, kBitmapSize);
    Reply r;
    if (int32_t rc = Run(kWriteBitmap, q, r)) return rc;
    const ByteView received = r.received();
    const ByteView sent = r.request().view();
    const ByteView frame = received.subspan(FindFrameStart(received));
    if (frame.size() < sent.size() || std::memcmp(frame.data(), sent.data(), sent.size()) != 0)
      return kFunctionFailed;
    return kOk;
  });
}

int32_t QVProtocol::CmdWriteWordParam(int32_t param, int32_t value) {
  return Guarded(kWriteParams, [&]() -> int32_t {
    Request q;
    q.U8(static_cast<uint32_t>(param)).BE32(static_cast<uint32_t>(value));
    return Run(kWriteParams, q);
  });
}

// Page number, kind byte, the 256 bytes and their 8-bit sum.
int32_t QVProtocol::CmdWriteWordPage(uint32_t page, int32_t kind, const uint8_t* page_data) {
  return Guarded(kWritePage, [&]() -> int32_t {
    if (page_data == nullptr) return kBadParameter;
    Request q;
    q.BE32(page).U8(static_cast<uint32_t>(kind)).Bytes(page_data, kPageSize).U8(Verify::SumCheck(page_data, kPageSize));
    return Run(kWritePage, q);
  });
}

// Out: a malloc'd 256-byte block (reply bytes 2 to 257; bytes the reply lacks are 0) that the
// caller frees. Reads only: the request carries the block number on the read code.
int32_t QVProtocol::ReadWordBlock(int32_t block, uint8_t** data) {
  return Guarded(kReadBlock, [&]() -> int32_t {
    if (data == nullptr) return kBadParameter;
    *data = nullptr;
    Request q;
    q.BE16(static_cast<uint32_t>(block));
    return Run(kReadBlock, q, [&](ReplyView d) {
      uint8_t page[kPageSize];
      d.CopyOut(kCodeSize, kPageSize, page, kPageSize);
      uint8_t* out = HandOutBytes(page);
      if (out == nullptr) return kUnknownError;
      *data = out;
      return kOk;
    });
  });
}

}  // namespace qv::protocol
