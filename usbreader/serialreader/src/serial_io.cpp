// Serial writes and reply reads of the reader commands.
#include "serialreader/serial_io.h"

#include <chrono>
#include <string_view>

#include "coders/protol_coder.h"
#include "common/public_func.h"
#include "platform/fd.h"
#include "platform/io_wait.h"
#include "platform/serial.h"
#include "hid/test_hooks.h"

namespace qv {
namespace serialreader {

bool IsSerialHandle(int32_t handle) { return handle >= platform::kFirstLinkFd; }

bool SerialReply::Add(ByteView piece) {
  if (complete_) return true;
  bytes_.append(AsText(piece.first(std::min(piece.size(), room()))));
  const ByteView r = AsBytes(bytes_);
  const std::string_view text = bytes_;
  if (ByteAt(r, 0) == 0x90 && r.size() >= 2 && r[1] >= 2) {
    // The length byte says where the reply ends; block data that happen to end in a status
    // word (or hold the other readers' marks) do not end it early.
    TCTSHReply reply;
    if (TCTSHProtolCoder::DecodePacket(r, reply) == kCoderOk) {
      bytes_.resize(2 + size_t{reply.length_byte});
      return complete_ = true;
    }
    return complete_ = room() == 0;
  }
  if (r.size() == 5 && text.find("#OK!") != std::string_view::npos) return complete_ = true;
  if (r.size() == 6 && text.find("ESP") != std::string_view::npos) return complete_ = true;
  if (PublicFunc::IsStatusWordReply(PublicFunc::AsciiToHex(text))) return complete_ = true;
  return complete_ = room() == 0;
}

}  // namespace serialreader

namespace PublicFunc {

bool ComWrite(int32_t handle, ByteView text) {
  if (!serialreader::IsSerialHandle(handle)) return false;
  const ssize_t written = platform::WriteWithin(handle, text.data(), text.size(), serialreader::kWriteTimeoutMs);
  return written >= 0 && static_cast<size_t>(written) == text.size();
}

ByteText ComRead(int32_t handle) {
  if (!serialreader::IsSerialHandle(handle)) return {};
  const auto timeout = std::chrono::milliseconds(serialreader::kReadTimeoutMs / usb::test_hooks::TimeoutDivisor());
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  serialreader::SerialReply reply;
  uint8_t chunk[serialreader::kReadChunk];
  while (!reply.complete()) {
    const int left = platform::MillisecondsLeft(deadline);
    if (left <= 0 || platform::WaitReadable(handle, left) != platform::WaitResult::kReady) break;
    const ssize_t n = platform::ReadAvailable(handle, chunk, std::min(sizeof chunk, reply.room()));
    // Readable yet nothing to read: the line hung up.
    if (n <= 0) break;
    reply.Add(ByteView(chunk, static_cast<size_t>(n)));
  }
  return reply.bytes();
}

}  // namespace PublicFunc
}  // namespace qv
