// The upload frame coder: frames built and read byte for byte, the payload decoders, the
// record decoding of uploads, and the bounds every count and length from a device meets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "uploadserver/upload_coder.h"

namespace qv::upload {
namespace {

// Pins the frame coder to hand-written bytes, with no sockets or threads. The server's builders
// are compared with the reverse of a natural-order frame, because they write the last byte first,
// while Decode takes device frames in natural order. Data runs from Decode into an UploadFrame,
// from its data bytes into a payload decoder such as DecodeRecordUpload, and from there, with a
// format, into DecodeRecords. The peer contributes just its clock_id, whose bytes become the
// frame's address. Reject counters live in the coder, so the rejection tests make a new one for
// each case.
TConnectParams PeerWithAddress(int32_t address) {
  TConnectParams peer{};
  peer.clock_id = address;
  return peer;
}

// Works on its own copy, so the case tables stay in natural order for later checks.
Bytes Reversed(Bytes b) {
  std::reverse(b.begin(), b.end());
  return b;
}

// Frames the server builds for device 0x12, in natural order; on the wire they go last byte first.
struct BuildCase {
  const char* name;
  int32_t sequence;
  // Returns the frame's size in bytes; the lambdas bind whatever extra arguments their builder
  // takes.
  std::function<size_t(const TProtocol_UpLoad&, const TConnectParams&, int32_t, UploadBuffer&)> build;
  // The whole frame, CRC included, with 0xAE first.
  Bytes natural;
};

TEST(UploadCoder, BuildsServerFramesByteForByte) {
  // Reading the first case: 0xAE starts the frame, 0x10 is sequence 1 in the high four bits with a
  // one-byte address, 0x12 is the address, 0x0004 is the length, 0x0A41 the command, 00 0A the
  // data and F9 8C the CRC. The length covers command and data but not the CRC, here 2 + 2.
  const BuildCase cases[] = {
      {"login reply 10", 1, [](auto& c, auto& p, auto s, auto& f) { return c.BuildLoginReply(p, s, 10, f); },
       {0xAE, 0x10, 0x12, 0x00, 0x04, 0x0A, 0x41, 0x00, 0x0A, 0xF9, 0x8C}},
      {"record format request", 2, [](auto& c, auto& p, auto s, auto& f) { return c.BuildRecordFormatRequest(p, s, f); },
       {0xAE, 0x20, 0x12, 0x00, 0x02, 0x04, 0x02, 0xFD, 0x05}},
      {"list format request", 9, [](auto& c, auto& p, auto s, auto& f) { return c.BuildListFormatRequest(p, s, f); },
       {0xAE, 0x90, 0x12, 0x00, 0x02, 0x05, 0x01, 0x05, 0xFB}},
      // 2024-12-30 is a Monday: ISO week 1 of 2025.
      {"date-time reply", 5, [](auto& c, auto& p, auto s, auto& f) { return c.BuildDateTimeReply(p, s, 1, {2024, 12, 30, 8, 9, 10}, f); },
       {0xAE, 0x50, 0x12, 0x00, 0x0B, 0x0A, 0x02, 0x01, 0x07, 0xE8, 0x0C, 0x1E, 0x08, 0x09, 0x0A, 0x01, 0x33, 0x08}},
      // 2024-01-02 is a Tuesday: weekday 2.
      {"clock set", 4, [](auto& c, auto& p, auto s, auto& f) { return c.BuildTimeSet(p, s, {2024, 1, 2, 3, 4, 5}, f); },
       {0xAE, 0x40, 0x12, 0x00, 0x0A, 0x01, 0x81, 0x07, 0xE8, 0x01, 0x02, 0x03, 0x04, 0x05, 0x02, 0xF3, 0xE8}},
      {"record acknowledgement", 6, [](auto& c, auto& p, auto s, auto& f) { return c.BuildRecordAck(p, s, 9, 1, 0, f); },
       {0xAE, 0x60, 0x12, 0x00, 0x05, 0x0A, 0x03, 0x09, 0x01, 0x00, 0xDD, 0xD2}},
      {"unknown device", 7, [](auto& c, auto& p, auto s, auto& f) { return c.BuildUnknownDevice(p, s, 1, f); },
       {0xAE, 0x70, 0x12, 0x00, 0x03, 0x0A, 0x40, 0x01, 0xC7, 0x1F}},
      {"list download", 10,
       [](auto& c, auto& p, auto s, auto& f) {
         // Six record bytes follow the two bytes 2 and 3 in the data, so the length is 2 + 2 + 6 =
         // 0x0A.
         const uint8_t records[] = {1, 2, 3, 4, 5, 6};
         return c.BuildListDownload(p, s, 2, 3, records, f);
       },
       {0xAE, 0xA0, 0x12, 0x00, 0x0A, 0x05, 0xC4, 0x02, 0x03, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xCC, 0x30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TProtocol_UpLoad coder;
    UploadBuffer frame;
    // A non-zero fill makes the tail check below meaningful: the builder itself has to clear the
    // bytes after the frame.
    frame.fill(0x55);
    const size_t n = c.build(coder, PeerWithAddress(0x12), c.sequence, frame);
    ASSERT_EQ(n, c.natural.size());
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n)), Reversed(c.natural));
    EXPECT_TRUE(std::all_of(frame.begin() + static_cast<std::ptrdiff_t>(n), frame.end(), [](uint8_t b) { return b == 0; }));
  }
}

// Spells out the wire order literally, so the order is also pinned without the Reversed helper.
TEST(UploadCoder, LoginReplyOnTheWire) {
  const TProtocol_UpLoad coder;
  UploadBuffer frame;
  const size_t n = coder.BuildLoginReply(PeerWithAddress(0x12), 1, 10, frame);
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n)),
            (Bytes{0x8C, 0xF9, 0x0A, 0x00, 0x41, 0x0A, 0x04, 0x00, 0x12, 0x10, 0xAE}));
}

TEST(UploadCoder, AddressWidthFollowsTheClockId) {
  struct Case {
    int32_t address;
    Bytes natural;
    int32_t decoded_address;
  };
  // The low four bits of the control byte hold the number of address bytes less one: 0x01 for the
  // two bytes of 0x0305, 0x02 for the three of 0x123456.
  const Case cases[] = {
      {0x0305, {0xAE, 0x01, 0x03, 0x05, 0x00, 0x02, 0x04, 0x02, 0x44, 0x7A}, 0x0305},
      // Three address bytes are built, but read back as address 0.
      {0x123456, {0xAE, 0x02, 0x12, 0x34, 0x56, 0x00, 0x02, 0x01, 0x81, 0x0C, 0x86}, 0},
  };
  for (const auto& c : cases) {
    TProtocol_UpLoad coder;
    UploadBuffer frame;
    // A frame without data ends in two command bytes and two CRC bytes, so the command starts four
    // from the end: index 6 of the ten-byte frame, 0x0402.
    const uint16_t command = BE16At(c.natural, c.natural.size() - 4);
    const size_t n = coder.Encode(PeerWithAddress(c.address), 0, command, {}, frame);
    ASSERT_EQ(n, c.natural.size());
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n)), Reversed(c.natural));
    UploadFrame out;
    ASSERT_EQ(coder.Decode(c.natural, out), kDecoded);
    EXPECT_EQ(out.address, c.decoded_address);
    EXPECT_EQ(out.command, command);
    EXPECT_EQ(out.data_length, 0);
  }
}

// Each frame comes from its arguments alone: the sequence's low 4 bits in the control byte, and
// the same arguments give the same frame whatever was built before.
TEST(UploadCoder, FramesComeFromTheirArgumentsAlone) {
  const TProtocol_UpLoad coder;
  UploadBuffer first, again;
  const size_t n = coder.BuildRecordFormatRequest(PeerWithAddress(0x12), 5, first);
  // Values outside 0 to 15 wrap: 16 gives 0, 17 gives 1 and -1 gives 15.
  for (int32_t sequence : {0, 1, 15, 16, 17, -1}) {
    UploadBuffer frame;
    ASSERT_EQ(coder.BuildRecordFormatRequest(PeerWithAddress(0x34), sequence, frame), 9u);
    EXPECT_EQ(frame[7] >> 4, sequence & 0x0F) << sequence;  // the control byte, second from the end
  }
  ASSERT_EQ(coder.BuildRecordFormatRequest(PeerWithAddress(0x12), 5, again), n);
  // Compares the whole buffers, not just the first n bytes, so it also relies on the builder
  // clearing what follows the frame.
  EXPECT_EQ(first, again);
}

TEST(UploadCoder, DataThatCannotFitBuildsNothing) {
  const TProtocol_UpLoad coder;
  UploadBuffer frame;
  const Bytes records(kUploadBufferSize - 10, 0x11);  // 2 header bytes + this + 9 frame bytes > 2048
  EXPECT_EQ(coder.BuildListDownload(PeerWithAddress(0x12), 0, 1, 1, records, frame), 0u);
  // One record byte fewer fills the buffer exactly: 2037 + 2 + 9 = 2048.
  const Bytes fits(kUploadBufferSize - 11, 0x11);
  EXPECT_EQ(coder.BuildListDownload(PeerWithAddress(0x12), 0, 1, 1, fits, frame), kUploadBufferSize);
}

TEST(UploadCoder, DecodesDeviceFrames) {
  TProtocol_UpLoad coder;
  // Login of device 0x12 (device number 0x0012) with serial 0123456789abcdef, sequence 3,
  // behind two stray bytes.
  const Bytes login = {0x00, 0x55, 0xAE, 0x30, 0x12, 0x00, 0x12, 0x0A, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x12, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xE4, 0x04};
  UploadFrame frame;
  // Decode skips bytes ahead of the first 0xAE. The length 0x0012 is 18, which leaves 16 data
  // bytes after the two of the command.
  ASSERT_EQ(coder.Decode(login, frame), kDecoded);
  EXPECT_EQ(frame.sequence, 3);
  EXPECT_EQ(frame.command, kCmdLogin);
  EXPECT_EQ(frame.address, 0x12);
  ASSERT_EQ(frame.data_length, 16);
  int32_t device = 0;
  SerialText serial;
  // The first eight data bytes are the device number, high byte first; the last eight become
  // sixteen lower-case hex digits, and a NUL follows them.
  coder.DecodeLogin(ByteView(frame.data.data(), 16), device, serial);
  EXPECT_EQ(device, 0x12);
  EXPECT_EQ(SerialView(serial), "0123456789abcdef");
  EXPECT_EQ(serial[16], '\0');

  // List acknowledgement: status 0, the request's sequence 8.
  const Bytes list_ack = {0xAE, 0x80, 0x12, 0x00, 0x03, 0x05, 0xC4, 0x00, 0x03, 0xCB};
  // The same coder and frame are used again, so the fields must come from this block and not from
  // the login before it.
  ASSERT_EQ(coder.Decode(list_ack, frame), kDecoded);
  EXPECT_EQ(frame.sequence, 8);
  EXPECT_EQ(frame.command, kCmdListDownload);
  EXPECT_EQ(frame.data_length, 1);
  EXPECT_EQ(frame.data[0], 0);
}

TEST(UploadCoder, DecodesFormatAnswers) {
  TProtocol_UpLoad coder;
  // The first byte is the record size and the text runs up to the NUL, so the trailing 0x99 must
  // not show up in it.
  const Bytes payload = {12, 0x72, 0x01, 0x03, 0x04, 0x17, 0x00, 0x99};
  int32_t size = 0;
  FormatText text;
  // The fill proves that the decoder clears everything after the text.
  text.fill('x');
  coder.DecodeRecordFormat(payload, size, text);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(AsText(FormatBytes(text)), std::string("\x72\x01\x03\x04\x17"));
  EXPECT_TRUE(std::all_of(text.begin() + 5, text.end(), [](char c) { return c == '\0'; }));
  // A text without its NUL still ends inside the buffer.
  const Bytes unterminated(kUploadBufferSize + 10, 0x41);
  coder.DecodeListFormat(unterminated, size, text);
  EXPECT_EQ(size, 0x41);
  EXPECT_EQ(FormatBytes(text).size(), kUploadBufferSize - 1);
}

TEST(UploadCoder, UploadOfOneRecordDecodes) {
  TProtocol_UpLoad coder;
  // Length 0x11 is 17: two command bytes, the three bytes packet 9, count 1 and size 12, then one
  // record of twelve bytes.
  const Bytes upload = {0xAE, 0x60, 0x12, 0x00, 0x11, 0x0A, 0x03, 0x09, 0x01, 0x0C, 0x01, 0x02,
                        0x18, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00, 0x07, 0xF5, 0xEB};
  UploadFrame frame;
  ASSERT_EQ(coder.Decode(upload, frame), kDecoded);
  EXPECT_EQ(frame.command, kCmdRecordUpload);
  RecordUpload head;
  ASSERT_EQ(coder.DecodeRecordUpload(ByteView(frame.data.data(), static_cast<size_t>(frame.data_length)), head),
            kDecoded);
  EXPECT_EQ(head.packet, 9);
  EXPECT_EQ(head.count, 1);
  EXPECT_EQ(head.size, 12);
  EXPECT_EQ(head.records.size(), 12u);

  const uint8_t format[] = {0x72, 0x01, 0x03, 0x04, 0x17, 0x00};  // card 2 bytes, year, mm dd hh nn, ss, index
  auto block = std::make_unique<TDeviceRecordBlock>();
  // Zero means the records were decoded. The year byte 0x18 is 24 and comes out as 2024.
  ASSERT_EQ(coder.DecodeRecords(frame.address, format, head.size, head.count, head.records, *block), 0);
  const TDeviceRecord& r = block->Records[0];
  EXPECT_STREQ(r.CardNo, "0102");
  // The read is bounded by the field's size, so the check does not depend on a NUL after the
  // fourteen digits.
  EXPECT_EQ(std::string(r.DateTime, strnlen(r.DateTime, sizeof r.DateTime)), "20240102030405");
  // EXPECT_EQ takes its arguments by reference, which cannot bind to a packed field, hence the
  // local copies.
  const int32_t index = r.RecordIndex, clock_id = r.ClockId;  // packed fields: read by value
  EXPECT_EQ(index, 7);
  EXPECT_EQ(clock_id, 0x12);
  EXPECT_EQ(block->Records[1].CardNo[0], '\0');
}

TEST(UploadCoder, DecimalCardsKeepTheirLastTenDigits) {
  TProtocol_UpLoad coder;
  // The five raw bytes are one number, high byte first, written as ten decimal digits with leading
  // zeros: 0x2A becomes 0000000042, and of a longer number the leading digits are dropped.
  const uint8_t format[] = {0x85, 0x00};
  struct Case {
    Bytes raw;
    const char* card;
  };
  const Case cases[] = {
      {{0x17, 0x47, 0xDE, 0x68, 0xA3}, "9990005923"},  // 99990005923: eleven digits
      {{0x00, 0x00, 0x00, 0x00, 0x2A}, "0000000042"},
  };
  for (const auto& c : cases) {
    TDeviceRecord r;
    EXPECT_EQ(coder.DecodeRecord(1, format, c.raw, r), 0);
    EXPECT_STREQ(r.CardNo, c.card);
  }
}

// Every malformed block is rejected and counted under its reason.
TEST(UploadCoder, MalformedFramesAreRejectedAndCounted) {
  struct Case {
    const char* name;
    Bytes block;
    FrameReject reason;
  };
  // The length must be at least 2 because it counts the command. Length 3 with a one-byte address
  // needs ten bytes and the block has nine, so it runs past the end.
  const Case cases[] = {
      {"no 0xAE", {0x10, 0x12, 0x00, 0x02, 0x04, 0x02, 0xFD, 0x05}, FrameReject::kNoStart},
      {"bad CRC", {0xAE, 0x20, 0x12, 0x00, 0x02, 0x04, 0x02, 0xFD, 0x06}, FrameReject::kBadCrc},
      {"length 0", {0xAE, 0x20, 0x12, 0x00, 0x00, 0x04, 0x02, 0xFD, 0x05}, FrameReject::kBadLength},
      {"length 1", {0xAE, 0x20, 0x12, 0x00, 0x01, 0x04, 0x02, 0xFD, 0x05}, FrameReject::kBadLength},
      {"length past the end", {0xAE, 0x20, 0x12, 0x00, 0x03, 0x04, 0x02, 0xFD, 0x05}, FrameReject::kPastEnd},
      {"0xAE as the last byte", {0x01, 0x02, 0x03, 0xAE}, FrameReject::kPastEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TProtocol_UpLoad coder;
    UploadFrame frame;
    // Stale bytes are planted to show that a rejected block leaves the data zeroed.
    frame.data.fill(0x77);
    EXPECT_EQ(coder.Decode(c.block, frame), kRejected);
    EXPECT_EQ(coder.rejects().Get(c.reason), 1u);
    // Together with the check above, this shows that a block is counted once, under one reason.
    EXPECT_EQ(coder.rejects().Total(), 1u);
    EXPECT_TRUE(std::all_of(frame.data.begin(), frame.data.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST(UploadCoder, RecordUploadsOutOfBoundsAreRejectedAndCounted) {
  struct Case {
    const char* name;
    Bytes payload;
    FrameReject reason;
  };
  // Packet 1, count 17, size 1, with all seventeen data bytes present, so the count alone is out
  // of bounds.
  Bytes seventeen = {1, 17, 1};
  seventeen.resize(3 + 17, 0);
  // The last case claims 2 x 4 = 8 record bytes and carries seven.
  const Case cases[] = {
      {"two data bytes", {1, 1}, FrameReject::kUploadTooShort},
      {"count 17", seventeen, FrameReject::kTooManyRecords},
      {"count x size past the data", {1, 2, 4, 1, 2, 3, 4, 5, 6, 7}, FrameReject::kRecordsPastData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TProtocol_UpLoad coder;
    RecordUpload head;
    EXPECT_EQ(coder.DecodeRecordUpload(c.payload, head), kRejected);
    EXPECT_EQ(coder.rejects().Get(c.reason), 1u);
    // The record decoder itself refuses the same bounds.
    auto block = std::make_unique<TDeviceRecordBlock>();
    const uint8_t format[] = {0x17, 0x00};
    // A payload shorter than three bytes has no offset 3 to start a subspan from.
    const ByteView records = c.payload.size() > 3 ? ByteView(c.payload).subspan(3) : ByteView{};
    // The two-byte payload has no size byte at index 2, so there is nothing to pass on.
    if (c.payload.size() >= 3) {
      EXPECT_EQ(coder.DecodeRecords(1, format, c.payload[2], c.payload[1], records, *block), kRecordsNotDecoded);
    }
  }
  // Sixteen records that fit are taken.
  Bytes sixteen = {1, 16, 1};
  sixteen.resize(3 + 16, 0);
  TProtocol_UpLoad coder;
  RecordUpload head;
  EXPECT_EQ(coder.DecodeRecordUpload(sixteen, head), kDecoded);
  EXPECT_EQ(head.count, 16);
}

TEST(UploadCoder, WeekdaysAndIsoWeeks) {
  struct Case {
    int32_t y, m, d, weekday, iso_week;
  };
  // Weekdays count from Sunday as 0. An ISO week belongs to the year that holds its Thursday, so
  // Sunday 2023-01-01 is still week 52 of 2022, and Sunday 2021-01-03 is week 53 of 2020.
  const Case cases[] = {
      {2024, 1, 1, 1, 1},    {2024, 1, 2, 2, 1},    {2023, 1, 1, 0, 52}, {2020, 12, 31, 4, 53},
      {2021, 1, 3, 0, 53},   {2024, 12, 30, 1, 1},  {2026, 6, 14, 0, 24}, {2015, 12, 31, 4, 53},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayOfWeek(c.y, c.m, c.d), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(IsoWeek(c.y, c.m, c.d), c.iso_week) << c.y << "-" << c.m << "-" << c.d;
  }
}

}  // namespace
}  // namespace qv::upload
