/*
 * Buffers a link's input so that bytes read but not yet asked for go to the next read. The kept
 * bytes lie between head_ and tail_; the methods refill, hand out or prepend to that one span, and
 * socket reads go to the link only when it is empty.
 */
#include "link_input.h"

#include <algorithm>
#include <cstring>

#include "platform/raw_link.h"
#include "platform/udp.h"

namespace qv {
namespace {
// Large enough for any datagram, so none is cut.
constexpr size_t kDatagramRoom = 65536;
}  // namespace

void LinkInput::Attach(int fd, bool socket) {
  fd_ = fd;
  socket_ = socket;
  head_ = tail_ = 0;
}

size_t LinkInput::TakeKept(uint8_t* out, size_t size) {
  const size_t n = std::min(size, Kept());
  if (n > 0) std::memcpy(out, kept_.data() + head_, n);
  head_ += n;
  if (head_ == tail_) head_ = tail_ = 0;
  return n;
}

void LinkInput::Unread(ByteView bytes) {
  if (bytes.empty()) return;
  std::vector<uint8_t> joined(bytes.begin(), bytes.end());
  // Joined in a separate vector because kept_ is then overwritten from its start; unreading "AB"
  // before a kept "CD" gives "ABCD".
  joined.insert(joined.end(), kept_.begin() + static_cast<std::ptrdiff_t>(head_),
                kept_.begin() + static_cast<std::ptrdiff_t>(tail_));
  tail_ = joined.size();
  head_ = 0;
  if (kept_.size() < joined.size()) kept_.resize(joined.size());
  std::memcpy(kept_.data(), joined.data(), joined.size());
}

int64_t LinkInput::SocketWaiting() {
  const int64_t queued = platform::BytesWaiting(fd_);
  if (queued < 0) return -1;
  return static_cast<int64_t>(Kept()) + queued;
}

int64_t LinkInput::SocketRead(uint8_t* out, size_t size) {
  if (size == 0) return 0;
  if (Kept() == 0) {
    if (kept_.size() < kDatagramRoom) kept_.resize(kDatagramRoom);
    const int64_t got = platform::ReadWaiting(fd_, kept_.data(), kDatagramRoom);
    // head_ and tail_ are untouched here, so after an error the buffer still counts as empty.
    if (got <= 0) return got;
    head_ = 0;
    tail_ = static_cast<size_t>(got);
  }
  return static_cast<int64_t>(TakeKept(out, size));
}

}  // namespace qv
