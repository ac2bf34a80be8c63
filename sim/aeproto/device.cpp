/*
 * Turns received bytes into requests, records them, and builds the replies from the installed
 * handlers. Feed drives the path: TakeReversedFrame finds a frame, Answer looks up its command and
 * BuildFrame wraps the handler's data. Feed holds mu_ throughout, so handlers run one at a time
 * under that lock. Spoil works separately on a finished reply and damages it in a chosen way.
 */
#include "sim/aeproto/device.h"

#include <algorithm>

#include "common/qvframe.h"
#include "common/verify.h"
#include "sim/aeproto/identity.h"

namespace qv::sim::ae {
namespace {

// A device keeps at most this many bytes of an unfinished request.
constexpr size_t kPendingLimit = 8192;

}  // namespace

// Requests arrive with their bytes reversed, so the start byte comes last and the search looks for
// the end of a frame. A start value inside the data can match too; such a hit fails the size or
// frame checks and the scan goes on.
std::optional<Request> TakeReversedFrame(ByteView wire, size_t* consumed) {
  for (size_t end = 0; end < wire.size(); ++end) {
    if (wire[end] != QVFrame::kStart || end < 4) continue;
    // Read back from the 0xAE: control byte, address, length field tell the frame's size.
    const size_t address_len = (wire[end - 1] & 0x0F) + 1u;
    // The low byte of the length field sits at end - 3 - address_len, so this keeps the index from
    // going below zero.
    if (end < address_len + 3) continue;
    const size_t length_field = size_t{wire[end - 2 - address_len]} << 8 | wire[end - 3 - address_len];
    // The 6 covers start, control, two length bytes and two CRC bytes. A one-byte address and a
    // length field of 2 (the command alone) give 9.
    const size_t total = address_len + length_field + 6;
    if (total > end + 1) continue;
    Bytes natural(wire.begin() + static_cast<std::ptrdiff_t>(end + 1 - total),
                  wire.begin() + static_cast<std::ptrdiff_t>(end + 1));
    std::reverse(natural.begin(), natural.end());
    QVFrame f;
    if (ReadFrame(natural, f) != FrameStatus::kOk || f.length != natural.size()) continue;
    *consumed = end + 1;
    return Request{f.sequence, Bytes(f.address.begin(), f.address.end()), f.command,
                   Bytes(f.data.begin(), f.data.end())};
  }
  return std::nullopt;
}

void Device::Handle(uint16_t command, Handler handler) {
  std::lock_guard lock(mu_);
  // A second handler for the same command replaces the first.
  handlers_[command] = std::move(handler);
}

std::vector<Request> Device::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

void Device::ClearRequests() {
  std::lock_guard lock(mu_);
  requests_.clear();
}

void Device::ReplyRawOnce(Bytes raw) {
  std::lock_guard lock(mu_);
  raw_once_ = std::move(raw);
}

void Device::AnswerSerialFramesFromDeviceId(bool on) {
  std::lock_guard lock(mu_);
  answer_from_device_id_ = on;
}

// Expects mu_ to be held by Feed. No value means silence: no handler, a handler that declines, or
// a frame that could not be built.
std::optional<Bytes> Device::Answer(const Request& request) {
  requests_.push_back(request);
  // The raw reply goes out once, unframed, in place of the handler, so the request is recorded but
  // changes no setting.
  if (raw_once_) {
    Bytes raw = std::move(*raw_once_);
    raw_once_.reset();
    return raw;
  }
  auto it = handlers_.find(request.command);
  if (it == handlers_.end()) return std::nullopt;
  auto data = it->second(request, *this);
  if (!data) return std::nullopt;
  Bytes address = request.address;
  if (answer_from_device_id_ && address.size() == 8) {
    const uint16_t id = Store<IdentityStore>().device_id;
    // An id above 0xFF takes two bytes, high first: 0x0123 becomes 01 23, while 0x45 is just 45.
    address = id > 0xFF ? Bytes{static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)} : Bytes{static_cast<uint8_t>(id)};
  }
  Bytes frame = BuildFrame(request.sequence, address, request.command, *data);
  if (frame.empty()) return std::nullopt;
  return frame;
}

std::vector<Bytes> Device::Feed(ByteView bytes, bool datagram) {
  std::lock_guard lock(mu_);
  std::vector<Bytes> replies;
  if (datagram) {
    // A datagram stands alone: its first valid frame is answered, the rest is ignored, and
    // pending_ is neither used nor changed.
    size_t used = 0;
    if (auto request = TakeReversedFrame(bytes, &used))
      if (auto reply = Answer(*request)) replies.push_back(std::move(*reply));
    return replies;
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  for (;;) {
    size_t used = 0;
    auto request = TakeReversedFrame(pending_, &used);
    if (!request) break;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    if (auto reply = Answer(*request)) replies.push_back(std::move(*reply));
  }
  // Trimmed only after whole frames were taken out, so a large chunk is not cut before parsing.
  // The newest bytes stay, as the end of an unfinished frame is still to come.
  if (pending_.size() > kPendingLimit)
    pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(kPendingLimit));
  return replies;
}

void Device::Spoil(Fault fault, Bytes& reply) {
  if (reply.size() < QVFrame::kOverhead) return;
  if (fault == Fault::kBadCheck) {
    reply.back() ^= 0xFF;
  } else if (fault == Fault::kWrongSequence || fault == Fault::kWrongCommand) {
    if (fault == Fault::kWrongSequence) {
      // The sequence is in the high four bits; adding 0x10 leaves the address length below it
      // intact and wraps, so F2 becomes 02.
      reply[1] = static_cast<uint8_t>((reply[1] + 0x10) & 0xFF);
    } else {
      // The command field follows the start, control, address and length bytes; the code of the
      // next command goes there, with its CRC put right.
      const size_t at = size_t{(reply[1] & 0x0Fu) + 1u} + 4;
      if (at + 2 > reply.size() - 2) return;
      const uint16_t other = static_cast<uint16_t>(((reply[at] << 8) | reply[at + 1]) + 1);
      reply[at] = static_cast<uint8_t>(other >> 8);
      reply[at + 1] = static_cast<uint8_t>(other);
    }
    // The CRC is made valid again so that the receiver gets past the check and meets the wrong
    // sequence or command itself.
    const uint16_t crc = Verify::CRC16(reply.data(), reply.size() - 2);
    reply[reply.size() - 2] = static_cast<uint8_t>(crc >> 8);
    reply[reply.size() - 1] = static_cast<uint8_t>(crc);
  }
}

}  // namespace qv::sim::ae
