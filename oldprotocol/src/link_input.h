// Input of the driver's link as the old protocol reads it: one byte stream, whatever the link.
//
// - A device behind a UDP link may send a reply or a whole data block in one datagram while the
//   protocol reads it in pieces (the count byte first, then the records). Socket input is
//   received a whole datagram at a time and handed out over as many reads as it takes.
// - A raw read of the transport may bring more than was asked for; the surplus is kept here
//   (Unread) for the next read instead of being dropped.
// Every read of the driver takes what is kept here first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/bytes.h"

namespace qv {

class LinkInput {
 public:
  // Starts over on link `fd` (what was kept for another link is dropped).
  void Attach(int fd, bool socket);
  bool socket() const { return socket_; }

  size_t Kept() const { return tail_ - head_; }
  // Hands out kept bytes only; returns how many.
  size_t TakeKept(uint8_t* out, size_t size);
  // Puts bytes back in front of what is kept.
  void Unread(ByteView bytes);
  void DropKept() { head_ = tail_ = 0; }

  // Socket links: bytes readable now (kept and queued); -1 on an error.
  int64_t SocketWaiting();
  // Socket links: reads without waiting, kept bytes first, else one datagram. 0 when nothing
  // waits, -1 on an error.
  int64_t SocketRead(uint8_t* out, size_t size);

 private:
  int fd_ = -1;
  bool socket_ = false;
  std::vector<uint8_t> kept_;
  size_t head_ = 0;
  size_t tail_ = 0;
};

}  // namespace qv
