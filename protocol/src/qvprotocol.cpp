// The driver object: creation, addressing, transport binding, and the frame exchange.
#include "qvprotocol.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/qvframe.h"
#include "platform/log.h"

namespace qv::protocol {
namespace {

// Turns a command code and its data into an addressed, numbered frame, sends it through the bound
// transport and checks the answer. Run chains the steps: BuildCommand writes the image,
// ExchangeFrame sends it reversed and advances the sequence counter, ParseReply matches the answer
// against the number saved in the image, and CheckReply applies the command's own rule. Address,
// counter and transport are state of the object shared by its commands, so SetClockID comes before
// the first command: until then frames carry the one-byte address 0.
constexpr char kCommErrorLog[] = "COMM_Error.txt";

// The image reversed into `wire`: every sender transmits the frame last byte first.
size_t Reversed(ByteView image, std::array<uint8_t, kFrameBuffer>& wire) {
  const size_t n = std::min(image.size(), wire.size());
  std::reverse_copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n), wire.begin());
  return n;
}

ComPtr<ICommClass> NewTransport() {
  ComPtr<ICommClass> comm;
  // If no transport is created here, the object is still constructed but unbound, and both send
  // paths return kUnknownError.
  CreateICommClass(comm.put());
  return comm;
}

}  // namespace

QVProtocol::QVProtocol() : QVProtocol(NewTransport()) {}

QVProtocol::QVProtocol(ComPtr<ICommClass> comm) : comm_(std::move(comm)) {}

int32_t QVProtocol::SetClockID(int32_t clock_id) {
  link_.clock_id = clock_id;
  sequence_ = 0;
  address_.fill(0);
  // The id's size picks the address length; ids above three bytes keep the length code
  // (clock ids lie in 1..65535).
  if (clock_id <= 0xFF) address_code_ = 0;
  else if (clock_id <= 0xFFFF) address_code_ = 1;
  else if (clock_id <= 0xFFFFFF) address_code_ = 2;
  const uint32_t id = static_cast<uint32_t>(clock_id);
  // Stores the low byte first. Id 300 (0x012C) has length code 1, so address_[0] = 0x2C and
  // address_[1] = 0x01; BuildFrame turns them round to 01 2C for the image.
  for (uint32_t i = 0; i <= address_code_; ++i) address_[i] = static_cast<uint8_t>(id >> (8 * i));
  return kOk;
}

int32_t QVProtocol::SetCommClass(ICommClass* comm, TConnectParams params) {
  // The address, its length and the sequence counter stay as they are.
  comm_ = ComPtr<ICommClass>::Borrow(comm);
  // Replaces the whole link, clock_id included, without recomputing the address: frames keep going
  // to the id last given to SetClockID.
  link_ = params;
  return kOk;
}

bool QVProtocol::BuildCommand(uint16_t command, ByteView data, FrameImage& out) const {
  return BuildFrame(command, data, static_cast<uint8_t>(sequence_), static_cast<uint8_t>(address_code_), address_,
                    out);
}

bool QVProtocol::BuildFrame(uint16_t command, ByteView data, uint8_t sequence, uint8_t address_code,
                            const std::array<uint8_t, 8>& address, FrameImage& out) {
  // Cleared before the checks, so a refused call leaves an empty image with length 0 instead of an
  // earlier frame.
  out.bytes.fill(0);
  out.length = 0;
  out.sequence = sequence;
  if (data.size() > Request::kMaxData || address_code > 7 || sequence > 15) return false;
  // The code is the length minus 1: code 0 gives one byte, and code 7 gives eight, which just
  // fills wire_address.
  const size_t n = size_t{address_code} + 1;
  std::array<uint8_t, 8> wire_address{};
  std::reverse_copy(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(n), wire_address.begin());
  out.length = WriteFrame(out.bytes, sequence, ByteView(wire_address.data(), n), command, data);
  return out.length != 0;
}

int32_t QVProtocol::ExchangeFrame(ByteView image, uint8_t* reply, size_t& reply_length, uint32_t timeout_ms) {
  reply_length = 0;
  if (!comm_) return kUnknownError;  // as a failed call into the transport: the counter stays
  std::array<uint8_t, kFrameBuffer> wire;
  const size_t length = Reversed(image, wire);
  std::array<uint8_t, kFrameBuffer> received;
  int32_t received_length = 0;
  const int32_t result = comm_->SendAndReceive(wire.data(), static_cast<int32_t>(length), received.data(),
                                               &received_length, static_cast<int32_t>(timeout_ms), 0);
  std::memset(reply, 0, kFrameBuffer);
  // The transport reports a signed length. Clamping makes a negative one 0 and cuts a large one to
  // kFrameBuffer, which keeps the copy below inside both buffers.
  reply_length = static_cast<size_t>(std::clamp<int32_t>(received_length, 0, kFrameBuffer));
  std::memcpy(reply, received.data(), reply_length);
  // Steps on failure too, so a retry goes out under a new number; after 15 comes 0.
  StepSequence();
  return result;
}

int32_t QVProtocol::ParseReply(uint8_t sequence, uint16_t command, ByteView reply, uint8_t* data, size_t& data_length) {
  std::memset(data, 0, kFrameBuffer);
  data_length = 0;
  ReplyFrame frame;
  const int32_t result = ParseReplyFrame(reply, sequence, command, frame);
  if (frame.crc_failed) WriteCommErrorLog(CrcErrorText(frame));
  // The next request then starts again from number 0, whatever ExchangeFrame had stepped to.
  if (result == kWrongSequence) sequence_ = 0;
  if (result != kOk) return result;
  data_length = std::min(frame.data.size(), kFrameBuffer);
  std::memcpy(data, frame.data.data(), data_length);
  return kOk;
}

int32_t QVProtocol::SendFrameNoReply(ByteView image, uint32_t timeout_ms) {
  if (!comm_) return kUnknownError;
  std::array<uint8_t, kFrameBuffer> wire;
  const size_t length = Reversed(image, wire);
  return comm_->SendData(wire.data(), static_cast<int32_t>(length), static_cast<int32_t>(timeout_ms));
}

void QVProtocol::WriteCommErrorLog(std::string_view text) {
  // An exception escaping here would make ParseReply lose the CRC result, and the guard around the
  // operation would return its preset instead.
  try {
    platform::AppendErrorInfo(kCommErrorLog, text);
  } catch (...) {
    // A log that cannot be written is not the command's failure.
  }
}

int32_t QVProtocol::Run(const Command& command, const Request& request, Reply& reply) {
  if (!request.ok()) return kBadParameter;
  if (!BuildCommand(command.code, request.view(), reply.request_)) return kBadParameter;
  int32_t result = ExchangeFrame(reply.request_.view(), reply.received_.data(), reply.received_length_,
                                 EffectiveTimeout(command.timeout_ms));
  if (result != kOk) return result;
  // Uses the number saved in the image, because ExchangeFrame has already stepped sequence_: a
  // request sent as 5 is checked against 5 while the counter holds 6.
  result = ParseReply(reply.request_.sequence, command.code, reply.received(), reply.data_.data(), reply.data_length_);
  if (result != kOk) return result;
  return CheckReply(command.reply, request.view(), reply.data());
}

int32_t QVProtocol::SendNoReply(const Command& command, const Request& request) {
  FrameImage image;
  if (!request.ok() || !BuildCommand(command.code, request.view(), image)) return kBadParameter;
  // With no step of the counter, the next frame built carries the same sequence number as this
  // one.
  return SendFrameNoReply(image.view(), EffectiveTimeout(command.timeout_ms));
}

// The two bare texts go through the exchange like a frame (and step the counter); their reply
// is not examined.
int32_t QVProtocol::SendEndChar() {
  return Guarded(kUnknownError, [&] {
    static constexpr uint8_t kImage[] = {'!'};
    std::array<uint8_t, kFrameBuffer> reply;
    size_t length = 0;
    return ExchangeFrame(kImage, reply.data(), length, timeout::kEndChar);
  });
}

int32_t QVProtocol::SendEndCommand() {
  return Guarded(kUnknownError, [&] {
    static constexpr uint8_t kImage[] = {'!', 'D', 'N', 'E'};  // reversed on sending: "END!"
    std::array<uint8_t, kFrameBuffer> reply;
    size_t length = 0;
    return ExchangeFrame(kImage, reply.data(), length, timeout::kEndCommand);
  });
}

}  // namespace qv::protocol

QV_API(void) CreateIQVProtocol(qv::IQVProtocol** out) {
  if (out == nullptr) return;
  *out = nullptr;
  // The assignment comes last, so an exception from the allocation or the constructor stays behind
  // the guard and the caller finds null in *out.
  qv::Guarded([&] { *out = new qv::protocol::QVProtocol(); });
}
