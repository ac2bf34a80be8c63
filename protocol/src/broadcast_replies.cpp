/*
 * Splits the text at CRLF and keeps the data of each line that parses as hex and yields a readable
 * frame; other lines are dropped without an error.
 */
#include "broadcast_replies.h"

#include "common/qvframe.h"
#include "converters.h"

namespace qv::protocol {
namespace {

bool AcceptReply(std::string_view line, Bytes& data) {
  Bytes bytes;
  if (!ParseHexLine(line, bytes)) return false;
  const ByteView all(bytes);
  QVFrame f;
  if (ReadFrame(all.subspan(FindFrameStart(all)), f) != FrameStatus::kOk) return false;
  data.assign(f.data.begin(), f.data.end());
  return true;
}

}  // namespace

std::vector<Bytes> AcceptedReplies(std::string_view text) {
  std::vector<Bytes> accepted;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    Bytes data;
    if (AcceptReply(text.substr(start, end - start), data)) accepted.push_back(std::move(data));
    // Skips the CRLF; after a last line without one, start lands beyond text.size() and the loop
    // ends.
    start = end + 2;
  }
  return accepted;
}

}  // namespace qv::protocol
