// The card-reader library's three frame coders behind one interface: the 0xAE frame
// (TQVProtolCoder), STX/ETX frames with an XOR check byte (TGMProtolCoder) and smart-card replies
// that start with 0x90 and end with a status word (TCTSHProtolCoder). They keep no state, so the
// shared instances serve every thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/bytes.h"
#include "common/com_base.h"

namespace qv {

// A device address: the sequence nibble of a frame and the address as two hex digits per byte,
// most significant byte first.
struct TQVDeciveAddr {
  uint8_t type = 0;
  std::string address;
};

// What TQVProtolCoder encodes and decodes.
struct TQVProtolPacket : TQVDeciveAddr {
  uint16_t command = 0;
  ByteText data;
};

// A decoded 0x90 reply.
struct TCTSHReply {
  uint8_t first_byte = 0;
  uint8_t length_byte = 0;
  ByteText data;
  uint16_t status_word = 0;
};

// The packet of each coder: TQVProtolPacket for the 0xAE coder, the plain data text for the
// STX/ETX coder, TCTSHReply for the 0x90 coder (decoding only).
using ProtolPacket = std::variant<TQVProtolPacket, ByteText, TCTSHReply>;

// Results of the coders: 0 for a good frame, otherwise a negative code of the coder.
enum CoderResult : int32_t {
  kCoderOk = 0,
  kCoderWrongPacket = -1,         // the packet is not the kind this coder takes
  kQVFrameIncomplete = -1001,     // frame too short or incomplete (or its length field below 2)
  kQVFrameBadCrc = -1002,
  kQVBadAddressLength = -1003,    // encode: address of 0 or more than 8 bytes
  kQVBadAddressText = -1004,      // encode: address text holds a pair that is not hex
  kQVDataTooLong = -1005,         // encode: data do not fit the 16-bit length field
  kGMTooShort = -3001,            // also a length field that points past the text
  kGMNoStx = -3002,
  kGMNoEtx = -3003,
  kGMXorMismatch = -3004,         // the data are handed out all the same
  kGMDataTooLong = -3005,         // encode: data do not fit the 16-bit length field
  kCTSHTooShort = -4000,          // also a length byte below 2 or one that points past the text
  kCTSHNotReply = -4001,          // first byte not 0x90
  kCTSHNoEncoder = -4002,         // the 0x90 coder only decodes
};

// Interface identifier: all zero.
struct IProtolCoder : IQVUnknown {
  // Builds the frame of `packet` into `frame` (which is cleared first). The 0xAE coder returns
  // its frame in reverse byte order, ready for the line. A negative code leaves `frame` empty.
  virtual int32_t QV_STDCALL Encode(const ProtolPacket& packet, ByteText& frame) = 0;
  // Decodes a frame in natural order into `packet` (which then holds this coder's kind).
  virtual int32_t QV_STDCALL Decode(ByteView frame, ProtolPacket& packet) = 0;
  // Gives up the creator's reference: the object destroys itself unless someone else holds it.
  virtual void QV_STDCALL Free() = 0;
};

namespace detail {
// The interface operations over a coder's typed EncodePacket and DecodePacket.
template <class Derived, class Packet>
class CoderBase : public ComObject<Derived, IProtolCoder, kIID_IProtolCoder> {
 public:
  int32_t QV_STDCALL Encode(const ProtolPacket& packet, ByteText& frame) override {
    frame.clear();
    auto* p = std::get_if<Packet>(&packet);
    return p == nullptr ? kCoderWrongPacket : Derived::EncodePacket(*p, frame);
  }
  int32_t QV_STDCALL Decode(ByteView frame, ProtolPacket& packet) override {
    return Derived::DecodePacket(frame, packet.template emplace<Packet>());
  }
  void QV_STDCALL Free() override { this->Release(); }
};
}  // namespace detail

// Typed forms, which the library also calls directly.
class TQVProtolCoder : public detail::CoderBase<TQVProtolCoder, TQVProtolPacket> {
 public:
  // Address text of 1..8 hex pairs (an odd last digit is ignored); sequence number 1. The frame
  // comes out in reverse byte order, ready for the line.
  static int32_t EncodePacket(const TQVProtolPacket& packet, ByteText& frame);
  // Bytes after the frame's end are ignored. `packet` is reset on failure.
  static int32_t DecodePacket(ByteView frame, TQVProtolPacket& packet);
};

class TGMProtolCoder : public detail::CoderBase<TGMProtolCoder, ByteText> {
 public:
  // STX, big-endian data length, the data, their XOR, ETX.
  static int32_t EncodePacket(std::string_view data, ByteText& frame);
  static int32_t DecodePacket(ByteView frame, ByteText& data);
};

class TCTSHProtolCoder : public detail::CoderBase<TCTSHProtolCoder, TCTSHReply> {
 public:
  // Decoding only: always kCTSHNoEncoder and an empty frame.
  static int32_t EncodePacket(const TCTSHReply& reply, ByteText& frame);
  // 0x90, length byte D, D bytes whose last two are the status word.
  static int32_t DecodePacket(ByteView frame, TCTSHReply& reply);
};

// The library's instances, alive until it unloads. References taken on them (AddRef, Release,
// Free) never destroy them.
TQVProtolCoder& SharedQVProtolCoder();
TGMProtolCoder& SharedGMProtolCoder();
TCTSHProtolCoder& SharedCTSHProtolCoder();

}  // namespace qv
