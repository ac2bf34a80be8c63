// Device replies as the driver checks and unpacks them: the frame check (start search, length,
// CRC, sequence, command), the error-log text of a damaged frame, the reply rules, and every read of the
// reply view at offsets in and past the data.
#include <cstddef>
#include <cstdint>

#include "command.h"
#include "common/result_codes.h"
#include "reply.h"
#include "reply_frame.h"

using namespace qv::protocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Byte 0: the request's sequence number (low nibble) and which reply rule to apply.
  const uint8_t control = data[0];
  const qv::ByteView received(data + 1, size - 1);

  ReplyFrame frame;
  int32_t result = ParseReplyFrame(received, control & 0x0F, 0x0101, frame);
  // Again as the reply to its own command, so replies to every command reach the reply rules.
  if (result == qv::kWrongSequence) result = ParseReplyFrame(received, control & 0x0F, frame.command, frame);
  if (frame.crc_failed) {
    volatile size_t keep = CrcErrorText(frame).size();
    (void)keep;
  }
  if (result != 0) return 0;

  const ReplyView reply(frame.data);
  static constexpr ReplyRule kRules[] = {
      kAnyReply, kDataReply, kAnyReply.Exactly(8), kAnyReply.AtLeast(10), kAnyReply.Echoes(6),
      kAnyReply.Echoes(), kAnyReply.EchoesOverReply(), kDataReply.Status(),
  };
  const uint8_t sent[] = {0x07, 0xEA, 0x0C, 0x10, 0x17, 0x1E, 0x05, 0x03};
  volatile int32_t checked = CheckReply(kRules[(control >> 4) % 8], sent, reply);
  (void)checked;

  // Every accessor at offsets inside, at and past the end of the data.
  uint32_t sink = 0;
  uint8_t out[64];
  for (size_t i = 0; i <= reply.size() + 9; i += 1 + i / 8) {
    sink += reply.U8(i) + reply.BE16(i) + reply.BE32(i) + reply.LE32(i) + static_cast<uint32_t>(reply.BE(i, 8));
    for (uint8_t b : reply.Bytes(i, 17)) sink += b;
    for (char c : reply.TextZ(i, 33)) sink += static_cast<uint8_t>(c);
    sink += static_cast<uint32_t>(reply.From(i).size());
    reply.CopyOut(i, 100, out, sizeof out);
    sink += out[sizeof out - 1];
  }
  volatile uint32_t keep = sink;
  (void)keep;
  return 0;
}
