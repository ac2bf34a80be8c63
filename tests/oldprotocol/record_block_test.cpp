// Record blocks read from the simulated ASCII device through the real transport, decoded into
// the device API's first-generation records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "old_link_fixture.h"
#include "oldprotocol/record_decode.h"
#include "oldprotocol/old_text_utils.h"

namespace qv::testing {
namespace {

using sim::ascii::Device;

// Feeds hand-built record blocks to the driver through a simulated ASCII device and checks what
// lands in the caller's OldRecord array, down to the bytes that must stay as they were. An
// Identity goes into the session slot and the driver before the request, because the card, value
// and marker rules depend on it. The array starts as 0x5A bytes, so a refused block can be told
// from one that wrote zeros. The RecordDecode and RecordTextUtils tests leave out the link and
// call the decoders directly.
struct Identity {
  int32_t model;
  int32_t reader;
  int32_t record_format;
};

// Offsets are not checked against size, so each must be below it; bytes not listed stay zero.
Bytes Record(size_t size, std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
  Bytes r(size, 0);
  for (auto [at, v] : bytes) r[at] = v;
  return r;
}

// Records a caller's block starts with: a pattern that shows any byte written.
std::vector<OldRecord> Untouched() {
  std::vector<OldRecord> records(kOldRecordsPerBlock);
  std::memset(records.data(), 0x5A, records.size() * sizeof(OldRecord));
  return records;
}

// Compares the raw bytes and not the fields, so a write to padding or reserved space counts too.
bool IsUntouched(const OldRecord& r) {
  const auto* p = reinterpret_cast<const uint8_t*>(&r);
  for (size_t i = 0; i < sizeof r; ++i)
    if (p[i] != 0x5A) return false;
  return true;
}

// One block answered to "CA2" and read with BatchReadRecord on a fresh link.
struct BlockRead {
  int32_t result;
  std::vector<OldRecord> records = Untouched();
  std::vector<sim::ascii::Command> commands;
};

// verify goes with the flag passed to Device::Block: callers give true to both for a block that
// ends in a sum, or false to both.
BlockRead ReadThroughLink(const Identity& id, const Bytes& block, bool verify = true) {
  OldLink link(Wire::kUdp);
  // ASSERT_TRUE cannot be used in a function that returns a value, so a dead link is only recorded
  // and the read goes on.
  EXPECT_TRUE(link.ready());
  link.AnswerRaw("CA2", block);
  link.driver->SetLinkCmdVerify(link.handle, verify ? 1 : 0);
  // The slot is a reference into the driver; it must be filled before BatchReadRecord, which
  // decodes by it.
  TOldSessionSlot& slot = link.driver->Slot(link.slot());
  slot.model = id.model;
  slot.reader = id.reader;
  link.driver->set_record_format(id.record_format);
  BlockRead out;
  out.result = link.driver->BatchReadRecord(link.handle, out.records.data(), 0);
  out.commands = link.device.commands();
  return out;
}

// A bad count gives 0, not the -1 of a failed read: the block arrives with a right sum and is
// turned down by its count alone.
TEST(RecordBlock, CountsOutsideOneToSixteenWriteNothing) {
  for (size_t count : {size_t{0}, size_t{17}}) {
    SCOPED_TRACE(count);
    const BlockRead r = ReadThroughLink({12, 1, 32}, Device::Block(std::vector<Bytes>(count, Bytes(16, 1)), true));
    EXPECT_EQ(r.result, 0);
    for (const auto& rec : r.records) EXPECT_TRUE(IsUntouched(rec));
  }
}

TEST(RecordBlock, UnreadableBlockAndUnknownLayoutLeaveRecords) {
  Bytes bad = Device::Block({Bytes(16, 1)}, true);
  bad.back() ^= 0xFF;  // every try gets a wrong sum
  const BlockRead r = ReadThroughLink({12, 1, 32}, bad);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.commands.size(), 3u);
  for (const auto& rec : r.records) EXPECT_TRUE(IsUntouched(rec));

  // Formats without a record size (256, or none identified yet) are refused before any request.
  for (int32_t format : {256, 0}) {
    const BlockRead u = ReadThroughLink({9, 1, format}, Device::Block({Bytes(16, 1)}, true));
    EXPECT_EQ(u.result, -1);
    EXPECT_TRUE(u.commands.empty());
    EXPECT_TRUE(IsUntouched(u.records[0]));
  }
}

TEST(RecordBlock, ClockRecordsThroughTheCardDecoder) {
  // Digit pairs are stored lowest first: 45 23 01 reads backwards as 012345 and loses its leading
  // zero. Bytes 13 down to 8 give 26 12 17 08 30 59, with the century 20 put in front.
  const Bytes k56 = Record(16, {{0, 0x45}, {1, 0x23}, {2, 0x01}, {8, 0x59}, {9, 0x30}, {10, 0x08}, {11, 0x17},
                               {12, 0x12}, {13, 0x26}, {14, 0x31}, {15, 0xAA}});
  // Bytes 4 and 3 are the ASCII letters A and B. Byte 2 is split: its low nibble 5 leads the
  // digits 67 and 89, its high nibble 3 becomes value1.
  const Bytes k68 = Record(16, {{0, 0x89}, {1, 0x67}, {2, 0x35}, {3, 0x42}, {4, 0x41}, {7, 0x25}, {14, 0x45}});
  const BlockRead r = ReadThroughLink({12, 1, 32}, Device::Block({k56, k68}, true));
  ASSERT_EQ(r.result, 2);
  ASSERT_EQ(r.commands.size(), 1u);
  EXPECT_EQ(r.commands[0].text, "CA2");
  const OldRecord& a = r.records[0];
  EXPECT_STREQ(a.card, "12345");
  EXPECT_STREQ(a.prefix, "");
  EXPECT_STREQ(a.time, "20261217083059");
  EXPECT_EQ(+a.state, '3');
  EXPECT_EQ(+a.flag, 0x31);
  EXPECT_EQ(+a.marker, 0);
  EXPECT_EQ(+a.value1, 0);
  EXPECT_EQ(+a.value6, 0);
  EXPECT_STREQ(a.text2, "");
  EXPECT_STREQ(a.raw, "452301000000000059300817122631AA");
  for (uint8_t b : a.reserved) EXPECT_EQ(b, 0x5A);  // never written
  const OldRecord& b = r.records[1];
  EXPECT_STREQ(b.card, "AB56789");
  EXPECT_EQ(+b.value1, 3);
  EXPECT_EQ(+b.state, 0);  // high nibble 4
  EXPECT_EQ(+b.marker, 0x25);
  EXPECT_TRUE(IsUntouched(r.records[2]));
}

TEST(RecordBlock, K61StateAndPrefixedCards) {
  // This card keeps its leading zeros: bytes 4 down to 0 give 00 00 05 67 89, and byte 5 becomes
  // the prefix.
  const Bytes rec = Record(16, {{0, 0x89}, {1, 0x67}, {2, 0x05}, {5, 0x12}, {6, 0xFF}, {14, 0xC5}});
  const BlockRead r = ReadThroughLink({61, 0, 32}, Device::Block({rec}, false), false);
  ASSERT_EQ(r.result, 1);
  EXPECT_STREQ(r.records[0].card, "0000056789");
  EXPECT_STREQ(r.records[0].prefix, "12");
  EXPECT_EQ(+r.records[0].state, '3');  // flag / 64
  EXPECT_EQ(+r.records[0].flag, 0xC5);
}

TEST(RecordBlock, ConsumptionTerminalRecords) {
  // READER 0: the card is the digit pairs of bytes 4 down to 0.
  const Bytes bcd = Record(16, {{0, 0x21}, {1, 0x43}, {2, 0x65}, {3, 0x87}, {4, 0x09}, {6, 0x34}, {7, 0xEE}, {14, 0x45}});
  const BlockRead r0 = ReadThroughLink({9, 0, 32}, Device::Block({bcd}, true));
  ASSERT_EQ(r0.result, 1);
  const OldRecord& a = r0.records[0];
  EXPECT_STREQ(a.card, "0987654321");
  // Bytes 6 and 7, low byte first. Byte 7 is also the marker, as 0xEE (238) lies within 236 to
  // 239.
  EXPECT_EQ(+a.value2, 0xEE34);
  EXPECT_EQ(+a.value1, 0);
  EXPECT_EQ(+a.value3, 0);
  EXPECT_EQ(+a.state, 0);
  EXPECT_EQ(+a.flag, 0x45);
  EXPECT_EQ(+a.marker, 0xEE);

  // READER >0, record format 42: 21-byte records with the wider values.
  const Bytes wide = Record(21, {{0, 0x39}, {1, 0x30}, {2, 0x51}, {3, 0x07}, {4, 0x34}, {5, 0x12}, {6, 0x10}, {7, 0x27},
                                 {15, 0xAB}, {16, 0x02}, {17, 0x63}, {18, 0xE8}, {19, 0x03}, {20, 0x77}});
  // Checking the second of two equal records proves the step of 21 bytes from one record to the
  // next.
  const BlockRead r1 = ReadThroughLink({69, 1, 42}, Device::Block({wide, wide}, true));
  ASSERT_EQ(r1.result, 2);
  const OldRecord& w = r1.records[1];
  // Bytes 0 and 1 and the low nibble of byte 2 form 0x13039 = 77881; the high nibble 5 of byte 2
  // goes on top of byte 3 in value1.
  EXPECT_STREQ(w.card, "77881");
  EXPECT_EQ(+w.value1, 5 * 256 + 7);
  // The wider values take their top byte from further back: byte 16 over bytes 6-7 here, byte 15
  // over bytes 4-5 in value3.
  EXPECT_EQ(+w.value2, 2 * 65536 + 10000);
  EXPECT_EQ(+w.value3, 0xAB1234);
  EXPECT_EQ(+w.value4, 1000);
  EXPECT_EQ(+w.value5, 99);
  EXPECT_EQ(+w.marker, 0);  // 0x27 is no marker value
  EXPECT_STREQ(w.raw, "393051073412102700000000000000AB0263E80377");
}

TEST(RecordBlock, RepeatAsksForThePreviousBlock) {
  OldLink link(Wire::kPty);
  ASSERT_TRUE(link.ready());
  link.AnswerRaw("CA3", Device::Block({Record(16, {{0, 0x45}, {1, 0x23}, {2, 0x01}})}, true));
  link.driver->SetLinkCmdVerify(link.handle, 1);
  link.driver->Slot(link.slot()).reader = 1;
  link.driver->set_record_format(32);
  std::vector<OldRecord> records = Untouched();
  EXPECT_EQ(link.driver->ReadRecordBlock(link.handle, records.data(), true), 1);
  EXPECT_STREQ(records[0].card, "12345");
  ASSERT_EQ(link.device.commands().size(), 1u);
  EXPECT_EQ(link.device.commands()[0].text, "CA3");
}

// For model 9, byte 7 is a marker from 236 to 239, from 250 to 253 and at 255; the cases sit on
// both sides of each edge.
TEST(RecordDecode, MarkerOfConsumptionTerminals) {
  const struct {
    uint8_t byte7;
    int32_t marker;
  } cases[] = {{235, 0}, {236, 236}, {239, 239}, {240, 0}, {249, 0}, {250, 250}, {253, 253}, {254, 0}, {255, 255}};
  for (const auto& c : cases) {
    OldRecord out{};
    old::DecodeOldRecord(Record(16, {{7, c.byte7}}), {{1, false, 9, 1.0}, 32}, out);
    EXPECT_EQ(+out.marker, c.marker) << int{c.byte7};
    old::DecodeOldRecord(Record(16, {{7, c.byte7}}), {{1, false, 12, 1.0}, 32}, out);
    EXPECT_EQ(+out.marker, c.byte7) << "clocks keep byte 7";
  }
}

TEST(RecordDecode, RawTextIsCutTo100Digits) {
  Bytes rec(64);
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>(0xA0 + i % 16);
  OldRecord out{};
  // The format counts hex digits: 128 for 64 bytes, as 32 stands for 16 bytes and 42 for 21.
  old::DecodeOldRecord(rec, {{1, false, 12, 1.0}, 128}, out);
  EXPECT_EQ(std::strlen(out.raw), 100u);
  EXPECT_EQ(std::string(out.raw, 4), "A0A1");
  // A block of format 128 through the block decoder: the view ends with the count's records.
  Bytes block{1};
  block.insert(block.end(), rec.begin(), rec.end());
  std::vector<OldRecord> records(kOldRecordsPerBlock);
  EXPECT_EQ(old::DecodeRecordBlock(block, {{1, false, 12, 1.0}, 128}, records.data()), 1);
  block.pop_back();
  EXPECT_EQ(old::DecodeRecordBlock(block, {{1, false, 12, 1.0}, 128}, records.data()), 0);
}

TEST(RecordTextUtils, ReverseAndRecordTime) {
  EXPECT_EQ(old::ReverseText("abc"), "cba");
  // 2026-12-17 08:30:59: 46373 days after 1899-12-30.
  EXPECT_DOUBLE_EQ(old::RecordTimeToDateTime("261217083059"), 46373 + (8 * 3600 + 30 * 60 + 59) / 86400.0);
  EXPECT_DOUBLE_EQ(old::RecordTimeToDateTime("20261217083059"), old::RecordTimeToDateTime("261217083059"));
  EXPECT_DOUBLE_EQ(old::RecordTimeToDateTime("18991230000000"), 0.0);
  // In turn: February 30, hour 24, ten digits, a letter, a hyphen, nothing. The result equals that
  // of 1899-12-30 00:00, so the value alone does not tell a caller which it was.
  for (const char* bad : {"260230083059", "261217243059", "2612170830", "26121708305X", "26-217083059", ""})
    EXPECT_EQ(old::RecordTimeToDateTime(bad), 0.0) << bad;
}

}  // namespace
}  // namespace qv::testing
