// The driver object behind IQVProtocol: device address, sequence counter, transport binding,
// the frame exchange, and the skeleton every command operation is written on:
//
//   constexpr Command kReadThing{.code = 0x0123, .reply = kDataReply};
//   int32_t QVProtocol::ReadThing(int32_t* value, uint8_t* name /* 16 bytes */) {
//     return Guarded(kReadThing, [&]() -> int32_t {
//       if (value == nullptr || name == nullptr) return kBadParameter;
//       *value = 0;
//       return Run(kReadThing, Request{}, [&](ReplyView d) {
//         *value = d.BE16(0);
//         d.CopyOut(2, 16, name, 16);
//         return kOk;
//       });
//     });
//   }
//
// Commands that pack and unpack only whole numbers are rows for ExchangeValues
// (value_exchange.h), one-byte settings rows for ReadByteSetting/WriteByteSetting
// (byte_settings.h), and blocks handed to the caller come from HandOutBytes (handout.h).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "command.h"
#include "common/com_base.h"
#include "common/guard.h"
#include "common/result_codes.h"
#include "protocol/iqvprotocol.h"
#include "reply.h"
#include "reply_frame.h"
#include "request.h"

namespace qv::protocol {

// A request frame as built (natural byte order), with the sequence number it carries.
struct FrameImage {
  std::array<uint8_t, kFrameBuffer> bytes{};
  size_t length = 0;
  uint8_t sequence = 0;
  ByteView view() const { return {bytes.data(), length}; }
};

class QVProtocol;

// Everything one exchange leaves behind: the request frame, the bytes received, and the reply
// data that passed the frame checks. Fixed buffers: an exchange allocates nothing.
class Reply {
 public:
  ReplyView data() const { return ReplyView(ByteView(data_.data(), data_length_)); }
  ByteView received() const { return {received_.data(), received_length_}; }
  const FrameImage& request() const { return request_; }

 private:
  friend class QVProtocol;
  FrameImage request_;
  std::array<uint8_t, kFrameBuffer> received_{};
  size_t received_length_ = 0;
  std::array<uint8_t, kFrameBuffer> data_{};
  size_t data_length_ = 0;
};

class QVProtocol final : public ComObject<QVProtocol, IQVProtocol, kIID_IQVProtocol> {
 public:
  // Makes the object's own transport object (not opened) with CreateICommClass.
  QVProtocol();
  // For callers that already hold a transport (a null `comm` leaves the object unbound).
  explicit QVProtocol(ComPtr<ICommClass> comm);

#define QV_OVERRIDE_BUILT(name, params) int32_t QV_STDCALL name params override;
#define QV_OVERRIDE_ALIAS(name, params, target, args) \
  int32_t QV_STDCALL name params override { return target args; }
  QV_IQVPROTOCOL_OPERATIONS(QV_OVERRIDE_BUILT, QV_OVERRIDE_ALIAS)
#undef QV_OVERRIDE_BUILT
#undef QV_OVERRIDE_ALIAS

  // ---- frame building blocks ---------------------------------------------------------------
  // Frames `data` (at most 598 bytes) for the object's address with the current sequence
  // number, which the caller later hands to ParseReply. False when the data is too long.
  bool BuildCommand(uint16_t command, ByteView data, FrameImage& out) const;
  // Frames `data` with a given sequence number, address length code (0..7) and address
  // (least significant byte first; the frame carries code + 1 bytes, most significant first).
  static bool BuildFrame(uint16_t command, ByteView data, uint8_t sequence, uint8_t address_code,
                         const std::array<uint8_t, 8>& address, FrameImage& out);
  // Sends the image reversed through the transport and waits up to `timeout_ms` for the reply,
  // which lands in `reply` (kFrameBuffer bytes, cleared first). Steps the sequence counter after
  // every return from the transport. Returns the transport's result (8 without a transport).
  int32_t ExchangeFrame(ByteView image, uint8_t* reply, size_t& reply_length, uint32_t timeout_ms);
  // Checks a reply against the request's sequence number and command code and copies its data
  // into `data` (kFrameBuffer bytes, cleared first). A wrong sequence or a reply to another
  // command resets the counter to 0 (result 14);
  // a wrong CRC appends one line to the error log (result 1).
  int32_t ParseReply(uint8_t sequence, uint16_t command, ByteView reply, uint8_t* data, size_t& data_length);
  // Sends the image reversed without waiting for a reply; the counter does not step.
  int32_t SendFrameNoReply(ByteView image, uint32_t timeout_ms);
  // Appends one line to "COMM_Error.txt" in the log folder; failures are ignored.
  static void WriteCommErrorLog(std::string_view text);

  // ---- the command skeleton ----------------------------------------------------------------
  // Builds, exchanges and checks one command: 12 for a request over 598 bytes (nothing is
  // sent), the transport's or the frame check's result, or the result of the command's reply
  // rule. On 0 the reply data is in `reply`.
  int32_t Run(const Command& command, const Request& request, Reply& reply);
  // The same for a command whose result is all that matters.
  int32_t Run(const Command& command, const Request& request) {
    Reply reply;
    return Run(command, request, reply);
  }
  // The same, and on success the reply data goes to `read`, whose result is the operation's.
  template <class Read>
    requires std::is_invocable_r_v<int32_t, Read&, ReplyView>
  int32_t Run(const Command& command, const Request& request, Read&& read) {
    Reply reply;
    if (int32_t rc = Run(command, request, reply)) return rc;
    return read(reply.data());
  }
  // Builds and sends one command without awaiting a reply (the send time-out is the command's).
  int32_t SendNoReply(const Command& command, const Request& request);

  // Runs an operation's body behind the common guard: an exception inside it gives the preset
  // result (the command's own, for the second form).
  template <class Body>
  static int32_t Guarded(int32_t preset, Body&& body) noexcept {
    return ::qv::Guarded<int32_t>(preset, static_cast<Body&&>(body));
  }
  template <class Body>
  static int32_t Guarded(const Command& command, Body&& body) noexcept {
    return ::qv::Guarded<int32_t>(command.preset, static_cast<Body&&>(body));
  }

  // ---- state, for the family files and tests -----------------------------------------------
  uint8_t sequence() const { return static_cast<uint8_t>(sequence_); }
  uint8_t address_code() const { return static_cast<uint8_t>(address_code_); }
  const std::array<uint8_t, 8>& address() const { return address_; }
  const TConnectParams& link() const { return link_; }
  ICommClass* transport() const { return comm_.get(); }

 private:
  void StepSequence() { sequence_ = (sequence_ + 1) % 16; }

  TConnectParams link_{};
  ComPtr<ICommClass> comm_;
  uint32_t sequence_ = 0;      // the sequence number the next request carries, 0..15
  uint32_t address_code_ = 0;  // address length in bytes minus 1
  std::array<uint8_t, 8> address_{};  // least significant byte first
  // The card number text the earlier real-time query hands out by pointer: it lives until the
  // next query on this object.
  std::array<char, 17> realtime_card_text_{};
};

}  // namespace qv::protocol
