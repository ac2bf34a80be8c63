// Feeds arbitrary serial reads (the input cut into pieces as a port delivers them) through the
// serial reply reader, then the reply through the RF-SIM reply tests and, as raw bytes, through
// the current-protocol reply check of the USB reader commands.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/public_func.h"
#include "serialreader/command_paths.h"
#include "serialreader/reader_commands.h"
#include "serialreader/rfsim.h"
#include "serialreader/rfsim_codec.h"
#include "serialreader/serial_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv::serialreader;
  const qv::ByteView input(data, size);
  // The first byte chooses how the reads are cut.
  const size_t step = size > 0 ? 1 + data[0] % kReadChunk : kReadChunk;
  SerialReply reply;
  for (size_t at = size > 0 ? 1 : 0; at < size && !reply.complete(); at += step)
    reply.Add(input.subspan(at, std::min(step, size - at)));
  if (reply.bytes().size() > kMaxReply) __builtin_trap();
  if (reply.complete() && reply.bytes().size() >= 2 && static_cast<uint8_t>(reply.bytes()[0]) == 0x90 &&
      static_cast<uint8_t>(reply.bytes()[1]) >= 2 && reply.bytes().size() != 2u + static_cast<uint8_t>(reply.bytes()[1]))
    __builtin_trap();  // a reply with a length byte ends exactly where it says

  const std::string hex = qv::PublicFunc::AsciiToHex(reply.bytes());
  volatile bool ok = EndsInOk(hex);
  if (const auto id = CardIdOfReply(hex); id && id->size() != 16) __builtin_trap();
  if (const auto block = BlockOfReply(hex)) ok = (*block)[0] == 0;
  if (const auto block = LeadingBlockOfReply(hex)) ok = (*block)[15] == 0;
  (void)ok;

  if (const auto frame = ReadNewProtocolReply(input)) {
    if (frame->data.data() < data || frame->data.data() + frame->data.size() > data + size) __builtin_trap();
  }
  return 0;
}
