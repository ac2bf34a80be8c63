/*
 * Turns received bytes into a checked reply, and a reply with a failed CRC into log text. The
 * parser locates a start byte, lets ReadFrame judge the frame there, then matches sequence and
 * command against the request. On a CRC failure it records the frame's layout and both checksums,
 * which the formatter later reads. The frame is a view, so the received buffer must outlive its
 * use.
 */
#include "reply_frame.h"

#include "common/hex.h"
#include "common/qvframe.h"
#include "common/result_codes.h"
#include "common/verify.h"
#include "converters.h"

namespace qv::protocol {

int32_t ParseReplyFrame(ByteView received, uint8_t expected_sequence, uint16_t expected_command, ReplyFrame& out) {
  out = ReplyFrame{};
  // The reply length travels as a 16-bit number.
  if (received.size() > 0xFFFF) received = received.first(0xFFFF);
  const size_t start = FindFrameStart(received);
  if (start >= received.size()) return kCheckError;
  const ByteView in = received.subspan(start);

  QVFrame frame;
  switch (ReadFrame(in, frame)) {
    case FrameStatus::kOk:
      break;
    case FrameStatus::kBadCrc: {
      // The low four bits hold the address length minus one, giving 1 to 16 bytes.
      const size_t n = static_cast<size_t>(in[1] & 0x0F) + 1;
      const uint16_t length_field = BE16At(in, 2 + n);
      // The length field counts command and data; with n = 1 and length 5, total is 12.
      const size_t total = n + length_field + 6;  // ReadFrame found all of it inside `in`
      out.crc_failed = true;
      out.frame = in.first(total);
      out.address_length = n;
      out.length_field = length_field;
      out.crc_received = BE16At(in, total - 2);
      out.crc_computed = Verify::CRC16(in.data(), total - 2);
      return kCheckError;
    }
    default:  // no start byte, cut short, or a length field below 2
      return kCheckError;
  }
  out.sequence = frame.sequence;
  out.command = frame.command;
  // Sequence and command are already stored here, but data stays empty on a mismatch.
  if (frame.sequence != expected_sequence || frame.command != expected_command) return kWrongSequence;
  out.data = frame.data;
  return kOk;
}

std::string CrcErrorText(const ReplyFrame& f) {
  const size_t header = f.address_length + 6;  // start, control, address, length, command
  // Keeps the subtraction from wrapping when no frame was recorded.
  const size_t data_end = f.frame.size() >= 2 ? f.frame.size() - 2 : 0;
  std::string bytes;
  bytes.reserve(f.frame.size() * 3);
  for (size_t i = 0; i < f.frame.size(); ++i) {
    // For address length 1 and 12 bytes in all, this masks indexes 7 to 9.
    if (i >= header && i < data_end) {
      bytes += "**";
    } else {
      AppendHex2(bytes, f.frame[i]);
    }
    bytes.push_back(' ');
  }
  std::string text = "CmdLen:" + FormatDecimal(static_cast<int64_t>(f.frame.size()));
  text += "  Cmd:" + bytes;
  text += " AddrLen:" + FormatDecimal(static_cast<int64_t>(f.address_length));
  text += " dataLen:" + FormatDecimal(f.length_field);
  text += " wCheckOut:" + FormatDecimal(f.crc_received);
  text += " CheckOut:" + FormatDecimal(f.crc_computed);
  text += ' ';
  return text;
}

}  // namespace qv::protocol
