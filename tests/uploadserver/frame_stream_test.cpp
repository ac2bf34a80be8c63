// The socket threads' frame tests: a datagram is exactly one frame, and a TCP byte stream is
// cut into frames however its bytes were split, joined or spoilt.
#include <gtest/gtest.h>

#include "common/qvframe.h"
#include "uploadserver/frame_stream.h"

namespace qv::upload {
namespace {

Bytes Frame(uint8_t sequence, uint16_t command, size_t data_bytes, uint8_t fill = 0x11) {
  const uint8_t address[] = {0x12};
  // With one address byte a frame is 9 bytes plus its data: start, sequence, address, two for the
  // length, two for the command and two for the CRC. The length field counts the command and the
  // data, so it is at least 2.
  return BuildFrame(sequence, address, command, Bytes(data_bytes, fill));
}

TEST(DatagramCheck, TakesExactlyOneWholeFrame) {
  const Bytes good = Frame(1, 0x0A02, 0);
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes stray = {0x00};
  stray.insert(stray.end(), good.begin(), good.end());
  Bytes bad_crc = good;
  bad_crc.at(bad_crc.size() - 1) ^= 1;
  struct Case {
    const char* name;
    Bytes block;
    std::optional<FrameReject> reason;
  };
  // A reason of nullopt means the block is accepted. The limit is 1,022 bytes, reached with 1,013
  // data bytes; one more is too long. In the last case the length field is 1, less than the two
  // command bytes it must cover.
  const Case cases[] = {
      {"a whole frame", good, std::nullopt},
      {"2 bytes", {0xAE, 0x10}, FrameReject::kTooShort},
      {"1 byte", {0xAE}, FrameReject::kTooShort},
      {"1,022-byte frame", Frame(0, 0x0A03, 1022 - 9), std::nullopt},
      {"1,023-byte frame", Frame(0, 0x0A03, 1023 - 9), FrameReject::kTooLong},
      {"stray byte before the frame", stray, FrameReject::kNoStart},
      {"byte after the frame", trailing, FrameReject::kTrailingBytes},
      {"bad CRC", bad_crc, FrameReject::kBadCrc},
      {"length below 2", {0xAE, 0x10, 0x12, 0x00, 0x01, 0x0A, 0x02, 0x00, 0x00}, FrameReject::kBadLength},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckDatagram(c.block), c.reason) << c.name;
  }
}

// piece must not be 0, or the loop would never advance. Next hands out a view, so each frame is
// copied before the stream is touched again, and it is called until it gives nothing because one
// piece may complete several frames.
std::vector<Bytes> FeedInPieces(FrameReassembler& stream, const Bytes& bytes, size_t piece) {
  std::vector<Bytes> out;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    stream.Append(ByteView(bytes).subspan(at, std::min(piece, bytes.size() - at)));
    while (auto f = stream.Next()) out.emplace_back(f->begin(), f->end());
  }
  return out;
}

TEST(FrameReassembler, FramesSplitOrJoinedComeOutWholeAndInOrder) {
  std::vector<Bytes> frames;
  Bytes all;
  for (uint8_t i = 0; i < 10; ++i) {
    // Data grows from 3 to 66 bytes, so the frames run from 12 to 75 bytes. The fill stays within
    // 0xA0 to 0xA9, below the start byte 0xAE.
    frames.push_back(Frame(i, 0x0A03, 3 + i * 7, static_cast<uint8_t>(0xA0 + i)));
    all.insert(all.end(), frames.back().begin(), frames.back().end());
  }
  for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, all.size()}) {
    RejectCounters rejects;
    FrameReassembler stream(rejects);
    EXPECT_EQ(FeedInPieces(stream, all, piece), frames) << "pieces of " << piece;
    EXPECT_EQ(rejects.Total(), 0u);
    EXPECT_EQ(stream.pending(), 0u);
  }
}

TEST(FrameReassembler, ResynchronisesOnGarbage) {
  const Bytes a = Frame(1, 0x0A02, 0), b = Frame(2, 0x0A03, 5), c = Frame(3, 0x0181, 0);
  Bytes bad_crc = Frame(4, 0x0A02, 2);
  bad_crc[bad_crc.size() - 1] ^= 0x5A;
  Bytes stream_bytes = {0x01, 0x02, 0x03};  // garbage before the first frame
  stream_bytes.insert(stream_bytes.end(), a.begin(), a.end());
  stream_bytes.insert(stream_bytes.end(), {0xAE, 0x10, 0x12, 0x00, 0x00});  // a start with length 0
  stream_bytes.insert(stream_bytes.end(), bad_crc.begin(), bad_crc.end());
  stream_bytes.insert(stream_bytes.end(), b.begin(), b.end());
  stream_bytes.insert(stream_bytes.end(), {0xAE, 0x10, 0x12, 0x04, 0x00});  // claims 1,031 bytes
  stream_bytes.insert(stream_bytes.end(), c.begin(), c.end());
  for (size_t piece : {size_t{1}, size_t{5}, stream_bytes.size()}) {
    RejectCounters rejects;
    FrameReassembler stream(rejects);
    EXPECT_EQ(FeedInPieces(stream, stream_bytes, piece), (std::vector<Bytes>{a, b, c})) << "pieces of " << piece;
    // Lower bounds only: the search goes on inside rejected bytes, so one spoilt stretch may be
    // counted more than once.
    EXPECT_GE(rejects.Get(FrameReject::kNoStart), 1u);
    EXPECT_GE(rejects.Get(FrameReject::kBadLength), 1u);
    EXPECT_GE(rejects.Get(FrameReject::kBadCrc), 1u);
    EXPECT_GE(rejects.Get(FrameReject::kTooLong), 1u);
  }
}

TEST(FrameReassembler, StrayStartDoesNotHoldBackTheFrameBehindIt) {
  const Bytes a = Frame(1, 0x0A02, 0);
  // The second stray start announces 0x0100 = 256, so 263 bytes in all, but only 14 are fed.
  // Waiting for the rest would hold back the good frame, so the stream must look past the stray
  // start.
  for (const Bytes& stray : {Bytes{0xAE}, Bytes{0xAE, 0x10, 0x12, 0x01, 0x00}}) {
    Bytes bytes = stray;
    bytes.insert(bytes.end(), a.begin(), a.end());
    RejectCounters rejects;
    FrameReassembler stream(rejects);
    EXPECT_EQ(FeedInPieces(stream, bytes, bytes.size()), std::vector<Bytes>{a});
    EXPECT_EQ(stream.pending(), 0u);
  }
}

TEST(FrameReassembler, HoldsNoMoreThanItsBound) {
  RejectCounters rejects;
  FrameReassembler stream(rejects);
  // A start whose frame never completes, then more bytes than the bound without taking frames.
  stream.Append(Bytes{0xAE, 0x10, 0x12, 0x03, 0x00});
  // Length 0x0300 = 768 makes a frame of 775 bytes, within the 1,022 limit, so the start is
  // plausible and Next merely finds nothing complete yet.
  EXPECT_FALSE(stream.Next());
  // 10,000 bytes go in without a call to Next, so Append itself has to keep the bound and count
  // the overflow.
  for (int i = 0; i < 10; ++i) stream.Append(Bytes(1000, 0x00));
  EXPECT_LE(stream.pending(), FrameReassembler::kCapacity);
  EXPECT_GE(rejects.Get(FrameReject::kStreamOverflow), 1u);
  const Bytes a = Frame(1, 0x0A02, 0);
  stream.Append(a);
  std::optional<ByteView> f;
  // Passes over whatever the leftover bytes may still yield and ends at the good frame or when
  // nothing more comes; the assertion below tells the two apart.
  while ((f = stream.Next()) && Bytes(f->begin(), f->end()) != a) {
  }
  ASSERT_TRUE(f);
}

}  // namespace
}  // namespace qv::upload
