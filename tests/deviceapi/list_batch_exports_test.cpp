// The list-card and record batch exports: every export for an unknown handle, an old-protocol
// clock on a pseudo-terminal and a current-protocol device on UDP loopback; then the deleted
// records in the first-generation layout, the text forms, the entries without a handle, the
// allowed-card deletion and the LAN search.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/handle_hex_text.h"
#include "common/result_codes.h"
#include "device_api_fixture.h"
#include "link_records.h"
#include "sim/aeproto/namelist.h"
#include "sim/aeproto/records.h"
#include "sim/udp_lan.h"

namespace qv::testing {
namespace {

using sim::ae::NameListStore;
using sim::ae::RecordStore;

// Caller variables and buffers of one export call.
struct Out {
  // ReadDinClockInfo fills the most values of the exports here, nineteen starting at v[0], so
  // twenty slots cover every row.
  int32_t v[20] = {};
  char text[QV_LIST_TEXT_SIZE] = {};
  const char* pointer = nullptr;
  TNameListEntry entries[QV_NAME_LIST_ENTRIES_PER_BLOCK] = {};
  TOldBatchRecord records[QV_DEVICE_RECORDS_PER_BLOCK] = {};
  TDeviceRecordBlock block = {};
  // The bytes 1 and 2 come back as the hex digits 0102 in the WriteCardMessageK31 row.
  uint8_t message[2] = {1, 2};
};

class ListBatchExports : public ExportTableTest {
 protected:
  // Runs a callback on one store of the simulated device and hands back what the callback returns,
  // so a test can seed state or read it out in the same way.
  template <class Store, class F>
  auto With(F&& f) {
    return device().With<Store>(std::forward<F>(f));
  }
  // Deleted records of the device's store, readable by the re-read modes.
  void StoreDeleted(std::vector<Bytes> raws) {
    // The records arrive by value, so moving them into the store leaves the caller's own data
    // untouched.
    With<RecordStore>([&](RecordStore& s) {
      s.return_length = 15;
      for (auto& raw : raws) s.deleted.push_back({std::move(raw), 0});
      return 0;
    });
  }
  std::vector<Bytes> NameListRecords() {
    // The lambda returns by value, so the test gets a snapshot of the list and not a reference
    // into the live store.
    return With<NameListStore>([](NameListStore& s) { return s.records; });
  }
};

using Row = ExportRow<Out>;

TEST_F(ListBatchExports, UnknownHandleOldClockAndCurrentDevice) {
  // A fatal assertion inside a helper ends only that helper. The wrapper also ends the test, which
  // would otherwise go on with an old-clock handle that was never opened.
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  // The hex after the colon can be traced from the arguments: cards 1234 and 5678 are sent as 00
  // 00 04 d2 and 00 00 16 2e, and a total of 5000 as 00 00 13 88. In the deleted-record reads,
  // mode 1 becomes 11, mode 2 becomes 12, and the following 10 asks for sixteen records. Rows that
  // set v[0] first do so because the export reads the wanted count from the same variable in which
  // it returns the count found.
  const Row rows[] = {
      // card lists and name lists
      {"DownLoadCardList",
       [](int32_t h, Out&) { return DownLoadCardList(h, 1, 0, "", "", "1234\r\n5678", "", ""); }, -1, {}, -1, 0,
       {"0501", "05C2: 0d 00 02 08 00 00 04 d2 00 00 16 2e"}},
      {"ReadListCardTotal", [](int32_t h, Out& o) { return ReadListCardTotal(h, &o.v[0], &o.v[1], &o.v[2]); }, 0, {},
       0, 1, {"0502"}},
      {"ReadDeviceListCard", [](int32_t h, Out& o) { o.v[0] = 16; return ReadDeviceListCard(h, 0, o.v, o.entries); },
       0, {}, 0, 1, {"0541: 10 00 00 00 00"}},
      {"ReadDeviceListCardAsString",
       [](int32_t h, Out& o) { o.v[0] = 16; return ReadDeviceListCardAsString(h, 0, o.v, o.text); }, 0, {}, 0, 1,
       {"0501", "0541: 10 00 00 00 00"}},
      {"SetListCardTotal", [](int32_t h, Out&) { return SetListCardTotal(h, 5000); }, 0, {}, 0, 1,
       {"0582: 00 00 13 88"}},
      {"DeleteAllowedCardExt", [](int32_t h, Out&) { return DeleteAllowedCardExt(h, "1234"); }, -1, {}, 0, 0,
       {"0501", "05C1: 01 00 00 04 d2"}},
      // records
      {"BatchReadDelRecord", [](int32_t h, Out& o) { return BatchReadDelRecord(h, 1, o.v, o.records); }, 0, {}, 0, 1,
       {"0402", "0441: 11 10 00 00 00 00"}},
      {"BatchReadDelRecordAsString", [](int32_t h, Out& o) { return BatchReadDelRecordAsString(h, 2, o.v, o.text); },
       0, {}, 0, 1, {"0402", "0441: 12 10 00 00 00 00"}},
      {"BatchReadRecordAsString", [](int32_t h, Out& o) { return BatchReadRecordAsString(h, o.text); }, 0, {"CA2"}, 0,
       0, {"0441: 01 10 00 00 00 00"}},
      {"BatchReadRecordNotDel", [](int32_t h, Out& o) { o.v[0] = 4; return BatchReadRecordNotDel(h, 2, o.v, o.records, 0); },
       0, {}, 0, 1, {"0441: 03 04 00 00 00 02"}},
      {"BatchReadRecordNotDelAsString",
       [](int32_t h, Out& o) { o.v[0] = 4; return BatchReadRecordNotDelAsString(h, 2, o.v, o.text); }, 0, {}, 0, 1,
       {"0402", "0441: 03 04 00 00 00 02"}},
      {"ReadDeviceRecordInfo", [](int32_t h, Out& o) { return ReadDeviceRecordInfo(h, &o.v[0], &o.v[1]); }, 0, {}, 0,
       1, {"0442"}},
      {"DeleteRecord", [](int32_t h, Out&) { return DeleteRecord(h, 3); }, 0, {}, 0, 1, {"04C1: 02 00 00 00 03"}},
      // K31 cards: the old protocol whatever the device speaks
      {"ReadCardManyGroupChecksK31", [](int32_t h, Out&) { return ReadCardManyGroupChecksK31(h, 1, 2, 3); }, 0, {}, 0,
       0},
      {"WriteCardManyGroupChecksK31", [](int32_t h, Out&) { return WriteCardManyGroupChecksK31(h, "3", 1); }, 0,
       {"CT0300000000000000000000000000000001"}, 1, 0, {}, true},
      {"WriteCardMessageK31", [](int32_t h, Out& o) { return WriteCardMessageK31(h, o.message, 2); }, 0, {"CT0102 2"},
       1, 0, {}, true},
      // dining clocks and two-period clocking
      {"SetDinClockModel", [](int32_t h, Out&) { return SetDinClockModel(h, 1); }, 0, {"CY300002409FF"}, 1, 0},
      {"SetDinClockdModel", [](int32_t h, Out&) { return SetDinClockdModel(h, 2); }, 0, {"CY30000240A02"}, 1, 0},
      {"SetDinClockTimes", [](int32_t h, Out&) { return SetDinClockTimes(h, 3); }, 0, {"CY30000240B03"}, 1, 0},
      {"SetDinClockInfos", [](int32_t h, Out&) { return SetDinClockInfos(h, "0800"); }, 0, {"CY3000024130800"}, 1, 0},
      {"SetDinInfoDown", [](int32_t h, Out&) { return SetDinInfoDown(h, "1", "2", "3", "4"); }, 0, {"CHA1234"}, 0, 0},
      {"ReadDinClockkModel", [](int32_t h, Out& o) { return ReadDinClockkModel(h, o.v); }, 0, {"CY30100240901"}, 1,
       0},
      {"ReadDinClockInfo",
       [](int32_t h, Out& o) {
         // The export takes nineteen separate output pointers; handing it neighbouring elements of
         // one array spares nineteen variables.
         int32_t* v = o.v;
         return ReadDinClockInfo(h, v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7, v + 8, v + 9, v + 10, v + 11,
                                 v + 12, v + 13, v + 14, v + 15, v + 16, v + 17, v + 18);
       },
       0, {"CY30100240922"}, 1, 0},
      {"ReadDinClockdModel", [](int32_t h, Out& o) { return ReadDinClockdModel(h, o.v); }, 0, {"CY30100240A01"}, 1,
       0},
      {"ReadDinClockDinLev", [](int32_t h, Out& o) { return ReadDinClockDinLev(h, o.v); }, 0, {"CY30100240B01"}, 1,
       0},
      {"ReadDinStartEntTimeAndPrice", [](int32_t h, Out& o) { return ReadDinStartEntTimeAndPrice(h, o.text); }, 0,
       {"CY30100241318"}, 1, 0},
      {"SetClockerTimeFor2", [](int32_t h, Out&) { return SetClockerTimeFor2(h, "0800", "1200", "1"); }, 0,
       {"CI408001200 1"}, 1, 0},
      {"ReadClockerTimeFor2", [](int32_t h, Out& o) { return ReadClockerTimeFor2(h, &o.pointer); }, 0,
       {"CI466666666"}, 1, 0},
  };
  // The count is pinned so that a row lost in an edit fails the test instead of quietly shrinking
  // the coverage.
  EXPECT_EQ(std::size(rows), 28u) << "every export of the family with a handle but the deleted-record block read";

  for (const Row& row : rows) ExpectRow(row);
}

// The deleted-record block read decodes whatever the device speaks: an old-protocol clock fails
// with the current-protocol driver's code; a mode outside 1-3 reaches no device and fills
// nothing.
TEST_F(ListBatchExports, DeletedRecordBlockReadHasNoProtocolTest) {
  ASSERT_NO_FATAL_FAILURE(OpenOldClock());
  StoreDeleted({LinkRecord(7, 0x3F)});
  const char format[] = {0x05, 0x70, 0};
  Out out;
  EXPECT_EQ(BatchReadDelRecordEx(kUnknownHandle, format, 1, out.v, &out.block), -1);
  // Handle 0 is answered like an unknown handle; it does not stand for the link that happens to be
  // open.
  EXPECT_EQ(BatchReadDelRecordEx(0, format, 1, out.v, &out.block), -1);

  // The pattern and the count of 3 are set beforehand so that the two effects can be told apart: a
  // rejected mode resets the count to 0 but leaves each byte of the block as it was.
  std::memset(&out.block, 0x5A, sizeof out.block);
  out.v[0] = 3;
  EXPECT_EQ(BatchReadDelRecordEx(current_, format, 4, out.v, &out.block), kFunctionFailed);
  EXPECT_EQ(out.v[0], 0);
  EXPECT_TRUE(std::all_of(reinterpret_cast<uint8_t*>(&out.block), reinterpret_cast<uint8_t*>(&out.block + 1),
                          [](uint8_t b) { return b == 0x5A; }))
      << "nothing filled";
  // HeardRequests empties the log as it reads, so this covers all three calls above: the unknown
  // handle, handle 0 and mode 4 sent nothing.
  EXPECT_TRUE(HeardRequests().empty());

  // Mode 3 is the highest one accepted and shows up as 13 in the first byte of the request.
  EXPECT_EQ(BatchReadDelRecordEx(current_, format, 3, out.v, &out.block), kOk);
  EXPECT_EQ(HeardRequests(), std::vector<std::string>{"0441: 13 10 00 00 00 00"});
  ASSERT_EQ(out.v[0], 1);
  // The card number is padded on the left with zeros to fourteen digits, so 7 becomes
  // 00000000000007.
  EXPECT_STREQ(out.block.Records[0].CardNo, "00000000000007");

  // Opening the clock may already have put commands on the line, so only what follows this mark is
  // compared.
  const size_t line_before = LineCommands().size();
  EXPECT_NE(BatchReadDelRecordEx(old_, format, 1, out.v, &out.block), kOk);
  // The count is cleared on failure too, so the 1 left by the successful read above cannot be
  // taken for a result.
  EXPECT_EQ(out.v[0], 0);
  EXPECT_EQ(LineCommandsFrom(line_before), std::vector<std::string>{}) << "a frame, not an old-protocol command";
}

// The 231-byte record a deleted record becomes, offset by offset.
TEST_F(ListBatchExports, DeletedRecordsInTheOldBatchLayout) {
  // The low four bits of the second argument are the punch result: 0x3F gives 15, 0x2E gives 14
  // and 0x12 gives 2, one for each branch of the flag mapping below.
  StoreDeleted({LinkRecord(1, 0x3F), LinkRecord(2, 0x2E), LinkRecord(3, 0x12)});
  Out out;
  // Filling the buffer first exposes any byte the export fails to write, both inside the three
  // records and after them.
  std::memset(out.records, 0x5A, sizeof out.records);
  // The return value 1 only reports success; the number of records comes back through the first
  // output variable.
  ASSERT_EQ(BatchReadDelRecord(current_, 1, out.v, out.records), 1);
  ASSERT_EQ(out.v[0], 3);
  struct {
    uint8_t tag;
    int32_t flags;  // punch result 15 -> 0, 14 -> 4, other -> 3
  } const expected[] = {{1, 0}, {2, 4}, {3, 3}};
  const auto* bytes = reinterpret_cast<const uint8_t*>(out.records);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    // The expected record starts as all zeros and gets only the fields that carry data, so the
    // comparison also proves that the gaps between them are zero.
    Bytes want(sizeof(TOldBatchRecord), 0);
    // Thirteen zeros and a one-digit tag make the fourteen-digit card number; a tag of 10 or more
    // would need one zero fewer.
    const std::string card = "0000000000000" + std::to_string(expected[i].tag);
    std::memcpy(want.data() + 0, card.data(), card.size());
    std::memcpy(want.data() + 20, "20240102030405", 14);
    // The flag values stay below 256, so one byte at offset 54 holds them and the bytes after it
    // remain zero.
    want[54] = static_cast<uint8_t>(expected[i].flags);
    want[102] = 1;  // the clock id
    // Comparing hex text instead of raw memory makes a mismatch readable in the failure message.
    EXPECT_EQ(HexOf(ByteView(bytes + i * sizeof(TOldBatchRecord), sizeof(TOldBatchRecord))), HexOf(want));
  }
  EXPECT_TRUE(std::all_of(bytes + 3 * sizeof(TOldBatchRecord), bytes + sizeof out.records,
                          [](uint8_t b) { return b == 0; }))
      << "the rest of the 16 records is zeroed";
}

TEST_F(ListBatchExports, RecordLines) {
  StoreDeleted({LinkRecord(1, 0x12), LinkRecord(2, 0x3F)});
  Out out;
  // The fill makes the later check meaningful: everything after the text must have been
  // overwritten with zeros, not just the terminator.
  std::memset(out.text, 'x', sizeof out.text);
  ASSERT_EQ(BatchReadDelRecordAsString(current_, 1, out.v, out.text), 1);
  EXPECT_EQ(out.v[0], 2);
  EXPECT_EQ(std::string(out.text),
            "00000000000001  20240102030405  0  3,\r\n"
            "00000000000002  20240102030405  0  0,\r\n");
  EXPECT_TRUE(std::all_of(out.text + std::strlen(out.text), out.text + sizeof out.text, [](char c) { return c == 0; }));

  // Records kept on the device: their own punch result.
  With<RecordStore>([](RecordStore& s) {
    s.return_length = 15;
    s.records.push_back({LinkRecord(9, 0x3E), 0});
    return 0;
  });
  // On entry this is how many records are wanted, on return how many were found, so it has to be
  // set again before the call.
  out.v[0] = 16;
  ASSERT_EQ(BatchReadRecordNotDelAsString(current_, 0, out.v, out.text), 1);
  EXPECT_EQ(out.v[0], 1);
  // The last column is the raw result, 14 from 0x3E. The batch read below prints the same record
  // with 4, because it maps 14 to 4 as the old layout does.
  EXPECT_STREQ(out.text, "00000000000009  20240102030405  0  14,\r\n");

  // The first-generation batch read, through its own conversion.
  EXPECT_EQ(BatchReadRecordAsString(current_, out.text), 1);
  EXPECT_STREQ(out.text, "00000000000009  20240102030405  0  4,\r\n");
  // The batch read above took the record off the device, whereas the NotDel read had left it
  // there. The next call therefore finds nothing and must still replace the filler with an empty
  // text.
  std::memset(out.text, 'x', sizeof out.text);
  EXPECT_EQ(BatchReadRecordAsString(current_, out.text), 0) << "no records left";
  EXPECT_STREQ(out.text, "") << "an empty text";
}

// Sixteen name-list lines of 65 bytes do not fit 1,024 bytes: fifteen whole lines are written
// and the count says so.
TEST_F(ListBatchExports, NameListLinesStopAtTheLastWholeLineThatFits) {
  With<NameListStore>([](NameListStore& s) {
    s.format = {0x88, 0x9F, 0xAF};  // 8-byte card number, 16-byte employee number and name
    // The length has to match the format: 8 + 16 + 16 = 40 bytes per entry.
    s.record_length = 40;
    return 0;
  });
  device().Handle(0x0541, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> {
    // The braces make a two-byte vector, not sixteen copies of 40: the reply starts with the entry
    // count and the entry length.
    Bytes reply{16, 40};
    for (uint8_t i = 0; i < 16; ++i) {
      // The number is above the signed 64-bit maximum of 9223372036854775807, so it prints
      // correctly only when handled as unsigned. It also has twenty digits, which brings the line
      // to 65 bytes.
      const uint64_t card = 10000000000000000000ULL + i;
      // The card number goes out with its highest byte first.
      for (int shift = 56; shift >= 0; shift -= 8) reply.push_back(static_cast<uint8_t>(card >> shift));
      const std::string emp_no = "E00000000000000" + std::string(1, static_cast<char>('A' + i));
      const std::string name = "NAME-12345678901";
      reply.insert(reply.end(), emp_no.begin(), emp_no.end());
      reply.insert(reply.end(), name.begin(), name.end());
    }
    return reply;
  });
  Out out;
  out.v[0] = 16;
  ASSERT_EQ(ReadDeviceListCardAsString(current_, 0, out.v, out.text), 1);
  // Fifteen lines take 975 bytes; a sixteenth would need 1,040. The count drops from the sixteen
  // requested to the fifteen written.
  EXPECT_EQ(out.v[0], 15);
  std::string want;
  // The card's last two digits and the employee letter both follow the index: i = 12 gives a card
  // ending in 12 and an employee number ending in M.
  for (int i = 0; i < 15; ++i)
    want += "0   100000000000000000" + std::string(i < 10 ? "0" : "1") + std::to_string(i % 10) +
            "   E00000000000000" + std::string(1, static_cast<char>('A' + i)) + "   NAME-12345678901,\r\n";
  EXPECT_EQ(std::string(out.text), want);
  EXPECT_EQ(want.size(), 15u * 65u);
}

// An entry without a handle goes to the first link's device; the deletion keys the whole card:
// 1234567890 is deleted, 34567890 (its last eight digits) stays.
TEST_F(ListBatchExports, EntryWithoutAHandleAndTheWholeCardDeleted) {
  // In hex 1234567890 is 49 96 02 d2 and 34567890 is 02 0f 76 d2, the bytes to look for in the
  // requests. The two cards share their last eight decimal digits, so a deletion that cut the key
  // to eight digits would remove the wrong one.
  ASSERT_EQ(SetAllowedCardExt(1, "1234567890", 0, 0, 0, 0, "E1", "N1", 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(SetAllowedCardExt(1, "34567890", 0, 0, 0, 0, "E2", "N2", 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"05C4: 01 05 49 96 02 d2 00", "05C4: 01 05 02 0f 76 d2 00"}));
  int32_t counts[3] = {};
  ASSERT_EQ(ReadListCardTotal(current_, &counts[0], &counts[1], &counts[2]), 1);
  EXPECT_EQ((std::vector<int32_t>(counts, counts + 3)), (std::vector<int32_t>{10000, 0, 2}))
      << "the third to fifth counters: capacity, black list, downloaded entries";
  // Called only to empty the log, so that the check after the rejected entry sees that entry's
  // traffic alone.
  HeardRequests();
  EXPECT_EQ(SetAllowedCardExt(2, std::string(21, '1').c_str(), 0, 0, 0, 0, "", "", 0, 0, 0, 0, 0), kBadParameter)
      << "a card longer than its field is not cut";
  EXPECT_TRUE(HeardRequests().empty());

  EXPECT_EQ(DeleteAllowedCardExt(current_, "1234567890"), 0);
  EXPECT_EQ(HeardRequests(), (std::vector<std::string>{"0501", "05C1: 01 49 96 02 d2"}));
  EXPECT_EQ(NameListRecords(), std::vector<Bytes>{(Bytes{0x02, 0x0F, 0x76, 0xD2, 0x00})});
  // 99999999999 is larger than 4294967295 and cannot be held in four bytes. The device is still
  // asked for its format with 0501, but no 05C1 deletion follows.
  EXPECT_EQ(DeleteAllowedCardExt(current_, "99999999999"), -1) << "a card wider than the field is not cut";
  EXPECT_EQ(HeardRequests(), std::vector<std::string>{"0501"});

  // Entries without a handle depend on the first open link, so with the links cleared there is no
  // device to send to.
  deviceapi::Controllers().Clear();
  EXPECT_EQ(SetAllowedCardExt(1, "1", 0, 0, 0, 0, "", "", 0, 0, 0, 0, 0), -1) << "no link";
}

TEST_F(ListBatchExports, LanSearchOnTheFirstController) {
  sim::ae::Device a, b;
  for (auto* d : {&a, &b}) {
    sim::ae::InstallFamilies(*d);
    // Each device gets its own number and serial, so two answers cannot be one device counted
    // twice.
    const uint8_t number = d == &a ? 3 : 5;
    d->With<sim::ae::IdentityStore>([&](sim::ae::IdentityStore& id) {
      id.device_id = number;
      id.serial = {0x20, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, number};
    });
  }
  sim::TwoDeviceLan lan{a, b};
  ASSERT_TRUE(lan.Start());
  std::vector<uint8_t> buffer(QV_LAN_SEARCH_BUFFER_SIZE, 0xEE);
  // Starting at -1 shows whether the export wrote the count at all, even when the answer is 0.
  int32_t count = -1;
  EXPECT_EQ(SearchLanDevice(buffer.data(), &count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(device().requests().empty()) << "the search never goes through the open link";

  lan.Stop();
  // With the LAN stopped nothing answers. The buffer is refilled so that the test can prove an
  // empty search zeroes all of it instead of leaving old results behind.
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  EXPECT_EQ(SearchLanDevice(buffer.data(), &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), QV_LAN_SEARCH_BUFFER_SIZE);
  EXPECT_EQ(SearchLanDevice(nullptr, &count), 0);
}

// A host finds a simulated device on 127.0.0.1 by pointing its search at 127.255.255.255 and
// the device's broadcast port.
class LanSearchSettings {
 public:
  explicit LanSearchSettings(uint16_t port) {
    setenv("QV_TRANSPORT_BROADCASTADDRESS", "127.255.255.255", 1);
    setenv("QV_TRANSPORT_BROADCASTPORT", std::to_string(port).c_str(), 1);
  }
  ~LanSearchSettings() {
    unsetenv("QV_TRANSPORT_BROADCASTADDRESS");
    unsetenv("QV_TRANSPORT_BROADCASTPORT");
  }
};

TEST_F(ListBatchExports, LanSearchFindsADeviceOnLoopback) {
  sim::ae::Device d;
  sim::ae::InstallFamilies(d);
  sim::UdpOptions at;
  at.broadcast_port = 0;  // any free port
  sim::UdpCarrier carrier(d, at);
  ASSERT_TRUE(carrier.Start());
  // With port 0 the real number exists only once the carrier has started, so it is read after
  // Start and before the search is configured.
  ASSERT_TRUE(carrier.broadcast_port().has_value());
  // The object needs a name: a temporary would be destroyed at the end of this statement and
  // remove the variables before the search runs.
  const LanSearchSettings settings(*carrier.broadcast_port());
  std::vector<uint8_t> buffer(QV_LAN_SEARCH_BUFFER_SIZE, 0xEE);
  int32_t count = -1;
  EXPECT_EQ(SearchLanDevice(buffer.data(), &count), 1);
  EXPECT_EQ(count, 1);
  carrier.Stop();
}

// The simulator program as the README runs it: its first line names the broadcast port, and a
// search through the export with the README's settings finds it.
TEST_F(ListBatchExports, LanSearchFindsTheSimulatorProgram) {
  // Close-on-exec keeps the original pipe ends out of the child, and the copies made by dup2 do
  // not carry the flag. Otherwise the child would hold the write end of its own input and never
  // see it end.
  int from_child[2];
  ASSERT_EQ(pipe2(from_child, O_CLOEXEC), 0);
  int to_child[2];
  ASSERT_EQ(pipe2(to_child, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  // The argument vector takes pointers to non-const char, so the strings are kept in writable
  // arrays.
  char program[] = QV_SIM_PROGRAM;
  char kind[] = "aeproto-udp";
  char any_port[] = "0";
  char* argv[] = {program, kind, any_port, any_port, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends. While it held from_child[1], a child that died before
  // printing a newline would leave the read below waiting forever.
  close(to_child[0]);
  close(from_child[1]);
  std::string first;
  // Reading one byte at a time stops exactly at the newline, and also at end of input or an error,
  // so a failed start gives a short line and not a hang.
  char ch = 0;
  while (read(from_child[0], &ch, 1) == 1 && ch != '\n') first += ch;
  close(from_child[0]);

  // The %63s limit in the scan leaves the last of the 64 bytes for the terminator.
  char address[64] = {}, broadcast[64] = {};
  unsigned port = 0, broadcast_port = 0;
  const bool named = std::sscanf(first.c_str(), "udp %63s %u broadcast %63s %u", address, &port, broadcast,
                                 &broadcast_port) == 4;
  // This must not be a fatal assertion: the test still has to close the child's input and collect
  // the process further down.
  EXPECT_TRUE(named) << first;
  if (named) {
    EXPECT_STREQ(broadcast, "127.255.255.255");
    const LanSearchSettings settings(static_cast<uint16_t>(broadcast_port));
    std::vector<uint8_t> buffer(QV_LAN_SEARCH_BUFFER_SIZE, 0);
    int32_t count = -1;
    EXPECT_EQ(SearchLanDevice(buffer.data(), &count), 1);
    EXPECT_EQ(count, 1);
  }
  close(to_child[1]);  // the simulator ends when its input does
  int status = 0;
  // Waiting collects the child so that no zombie remains. It blocks until the child exits, so the
  // input must have been closed first.
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
}

}  // namespace
}  // namespace qv::testing
