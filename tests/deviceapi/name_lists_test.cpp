// Name lists and card lists through the exports and the device controller: the simulated
// current-protocol device on UDP loopback reads what arrives by its own layout and model, and
// the old-protocol line on a pseudo-terminal logs the card commands.
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/result_codes.h"
#include "common/text_fields.h"
#include "device_api_fixture.h"
#include "name_list_codec.h"
#include "sim/aeproto/namelist.h"

namespace qv::testing {
namespace {

using deviceapi::DriverController;
using sim::ae::NameListFields;
using sim::ae::NameListStore;

// Request codes as the simulated device logs them. Tests filter its log by these codes or replace
// a reply with Handle.
constexpr uint16_t kReadFormat = 0x0501;
constexpr uint16_t kDeleteList = 0x05C1;
constexpr uint16_t kCardList = 0x05C2;
constexpr uint16_t kDownload = 0x05C4;
constexpr uint16_t kReadEntries = 0x0541;

// Gives bytes, the form the simulated device takes. Exports want the same format as text, which
// Text below converts.
Bytes Codes(std::initializer_list<int> codes) {
  Bytes b;
  for (int c : codes) b.push_back(static_cast<uint8_t>(c));
  return b;
}
// Callers pass the c_str of this temporary, which lives until the end of the call. A zero code
// would end the format early there.
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The bitmap starts with all half-hours open, so period texts set later have no effect until
// TimeBits is cleared.
TNameListEntry Entry(int32_t kind, const std::string& card, const std::string& emp_no = "") {
  TNameListEntry e{};
  e.listtype = kind;
  PutFieldText(e.cardno, card);
  PutFieldText(e.emp_no, emp_no);
  for (int32_t& w : e.TimeBits) w = 0xFF;
  return e;
}

class NameLists : public DeviceApiTest {
 protected:
  // Opens the first simulated device as `model` keeping entries of `format`.
  void Open(int32_t model, const Bytes& format) {
    // Model and format go in before the device is opened and called, so that the controller's
    // cached format is already filled when a test begins.
    KeepNameLists(0, model, format);
    handle_ = OpenDevice(0);
    ASSERT_NE(handle_, 0);
    ASSERT_EQ(CallClock(handle_, 1), 1);
    // Drops the requests made by opening and calling, so that a test counts just its own.
    device().ClearRequests();
  }
  sim::ae::Device& device() { return devices_[0]; }
  DriverController& c() { return ControllerOf(handle_); }
  // Returns a copy of the records, so later downloads do not change a result already taken.
  std::vector<Bytes> Stored() {
    return device().With<NameListStore>([](NameListStore& s) { return s.records; });
  }
  // A stored record read by the device's own layout for `model`.
  NameListFields StoredEntry(size_t i, const Bytes& format, int32_t model) {
    // Reads the record with the simulator's own layout code and not the driver's codec. A mistake
    // in the codec therefore can't cancel itself out by packing and unpacking the same wrong way.
    const auto records = Stored();
    // EXPECT does not stop the function, and ASSERT can't be used in one that returns a value, so
    // the index is tested again before it is used.
    EXPECT_LT(i, records.size());
    return i < records.size() ? sim::ae::ReadNameListRecord(sim::ae::StoredLayout(format, model), records[i])
                              : NameListFields{};
  }
  size_t Heard(uint16_t command) const { return Requests(0, command); }
  std::vector<sim::ae::Request> HeardOf(uint16_t command) const {
    std::vector<sim::ae::Request> out;
    for (const auto& r : devices_[0].requests())
      if (r.command == command) out.push_back(r);
    return out;
  }

  int32_t handle_ = 0;
  sim::ascii::OldClock k68_{"QV,K68C,Ver 1.30"};  // outlives the line's carrier
};

// K21 keeps its fields in a fixed order: the host sends them so, and reads them back so.
TEST_F(NameLists, FixedOrderModelGetsItsOrderAndReadsBack) {
  // Deliberately not in the model's order: card, employee number, type.
  const Bytes format = Codes({132, 148, 16});
  Open(kModelK21, format);
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK] = {};
  block[0] = Entry(0, "300000", "E7");
  block[1] = Entry(1, "12", "E8");
  ASSERT_EQ(DownLoadNameList(handle_, 2, block), 0);
  const auto sent = HeardOf(kDownload);
  ASSERT_EQ(sent.size(), 1u);
  // The frame starts with the count 2 and the entry length 12, from widths 3, 4 and 5. Each entry
  // then begins with its type, with 300000 as 00 04 93 E0 and the employee number filled up to
  // five bytes.
  EXPECT_EQ(sent[0].data, (Bytes{2, 12, 0x0E, 0xFF, 0xFF, 0x00, 0x04, 0x93, 0xE0, 'E', '7', 0, 0, 0,  //
                                 0x0D, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x0C, 'E', '8', 0, 0, 0}));
  const NameListFields first = StoredEntry(0, format, kModelK21);
  EXPECT_EQ(first.type, 0x0E);
  EXPECT_EQ(first.card, 300000u);
  EXPECT_EQ(first.texts[0], "E7");
  // the reordered format is what the controller keeps
  EXPECT_EQ(std::string(c().GetDeviceInfo(1).namelist_format), Text(Codes({16, 132, 148})));

  TNameListEntry read[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  // Goes in as the number wanted and comes back as the number of entries the device had.
  int32_t count = 16;
  ASSERT_EQ(c().ReadDeviceListCard(&count, 0, read), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(read[0].listtype, 0);
  EXPECT_EQ(FieldText(read[0].cardno), "0000300000");
  EXPECT_EQ(FieldText(read[0].emp_no), "E7");
  // DevId is not part of the stored record. It is the number the clock was called by.
  EXPECT_EQ(read[0].DevId, 1);
  EXPECT_EQ(read[1].listtype, 1);
  EXPECT_EQ(FieldText(read[1].cardno), "0000000012");
}

// Another model keeps the format's order; K95 marks allowed cards 0x09.
TEST_F(NameLists, OtherModelsKeepTheFormatOrder) {
  const Bytes format = Codes({132, 148, 16});
  Open(kModelK95, format);
  const TNameListEntry entry = Entry(1, "300000", "E7");
  ASSERT_EQ(DownLoadOneNameList(handle_, entry), 0);
  // The same 12 bytes as on the fixed-order model, but with the type at the end where the format
  // puts it. If nothing was sent, at(0) throws and fails the test instead of reading past the
  // vector.
  EXPECT_EQ(HeardOf(kDownload).at(0).data,
            (Bytes{1, 12, 0x00, 0x04, 0x93, 0xE0, 'E', '7', 0, 0, 0, 0x09, 0xFF, 0xFF}));
  EXPECT_EQ(StoredEntry(0, format, kModelK95).type, 0x09);
}

// An empty format cache is filled from the device before anything is sent.
TEST_F(NameLists, FormatIsReadWhenNoneIsCached) {
  Open(kModelK63, Codes({16, 131}));
  // Empties the format that opening had cached, which forces the next download to ask the device.
  std::memset(c().GetDeviceInfo(1).namelist_format, 0, deviceapi::kFormatTextSize);
  const TNameListEntry entry = Entry(12, "5");
  ASSERT_EQ(DownLoadOneNameList(handle_, entry), 0);
  const auto requests = device().requests();
  // Exactly two requests: the format read has to come first, because the layout of the entry
  // depends on it. The entry length 6 is three bytes of type and three of card.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].command, kReadFormat);
  EXPECT_EQ(requests[1].data, (Bytes{1, 6, 0x0C, 0xFF, 0xFF, 0, 0, 5}));
}

TEST_F(NameLists, RefusedDownloadsAreTriedThreeTimes) {
  Open(kModelK68, Codes({16, 131}));
  const TNameListEntry entry = Entry(0, "5");
  // Two refusals leave the third attempt to succeed, so three frames are heard but a single record
  // is stored.
  device().With<NameListStore>([](NameListStore& s) { return s.refused_downloads = 2; });
  EXPECT_EQ(DownLoadOneNameList(handle_, entry), 0);
  EXPECT_EQ(Heard(kDownload), 3u);
  EXPECT_EQ(Stored().size(), 1u);

  device().ClearRequests();
  // More refusals than there are attempts. The driver gives up after the third frame and returns
  // the device's status as the result.
  device().With<NameListStore>([](NameListStore& s) { return s.refused_downloads = 5; });
  EXPECT_EQ(DownLoadOneNameList(handle_, entry), DeviceStatusResult(5));
  EXPECT_EQ(Heard(kDownload), 3u);
}

// Entries that cannot be sent whole are refused before any frame.
TEST_F(NameLists, RefusedBeforeAnyFrame) {
  Open(kModelK68, Codes({16, 131, 17}));
  // One entry more than a block takes, so that a count of 17 is backed by real entries and is
  // refused for the number alone.
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK + 1] = {};
  for (auto& e : block) e = Entry(0, "5");
  EXPECT_EQ(DownLoadNameList(handle_, 17, block), kBadParameter);
  EXPECT_EQ(DownLoadNameList(handle_, -1, block), kBadParameter);
  EXPECT_EQ(DownLoadNameList(handle_, 0, block), kBadParameter);
  EXPECT_EQ(DownLoadNameList(handle_, 1, nullptr), kBadParameter);
  TNameListEntry periods = Entry(2, "5");
  std::memset(periods.TimeBits, 0, sizeof periods.TimeBits);
  PutFieldText(periods.BeginPass, "0800");
  // 08:45 is not on a half-hour, and the cleared bitmap makes the driver use these texts.
  PutFieldText(periods.EndPass, "0845");
  EXPECT_EQ(DownLoadOneNameList(handle_, periods), kBadParameter);
  // The format has a number card, where hex letters do not read.
  EXPECT_EQ(DownLoadOneNameList(handle_, Entry(0, "12ab")), kBadParameter);
  // 16 entries of 20 bytes are more than one 1,024-byte block
  c().GetDeviceInfo(1).namelist_format_length = 70;
  EXPECT_EQ(DownLoadNameList(handle_, 16, block), kBadParameter);
  // Handle 0 gives -1 here, unlike the argument errors above.
  EXPECT_EQ(DownLoadNameList(0, 1, block), -1);
  EXPECT_TRUE(device().requests().empty());
}

// A device without card numbers keys its entries by the employee number.
TEST_F(NameLists, EmployeeKeyedDevice) {
  // Type and an employee number of eight bytes, with no card code at all.
  const Bytes format = Codes({16, 151});
  Open(kModelK68, format);
  // The first entry has no employee number, so its card is stored in that place. The second has
  // both, and its own employee number wins.
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK] = {Entry(1, "77001"), Entry(1, "77002", "OWN")};
  ASSERT_EQ(DownLoadNameList(handle_, 2, block), 0);
  EXPECT_EQ(StoredEntry(0, format, kModelK68).texts[0], "77001");
  EXPECT_EQ(StoredEntry(1, format, kModelK68).texts[0], "OWN");
  TNameListEntry read[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  int32_t count = 0;  // outside 1..16: reads 16
  ASSERT_EQ(c().ReadDeviceListCard(&count, 0, read), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(FieldText(read[0].cardno), "77001");
  // The card 77002 was never stored, so the employee number comes back in its place. On such a
  // device the card read may differ from the card sent.
  EXPECT_EQ(FieldText(read[1].cardno), "OWN");
}

// A device that claims 40 entries of 100 bytes: only what the reply holds is unpacked.
TEST_F(NameLists, ClaimedEntriesBeyondTheReplyAreNotRead) {
  Open(kModelK68, Codes({16, 131}));
  // The reply opens with the count and the entry length. Five entries of 100 bytes follow, so the
  // claim of 40 goes far beyond the data.
  Bytes reply = {40, 100};
  for (int i = 0; i < 5; ++i) {
    Bytes entry(100, 0x41);
    entry[0] = 0x0E;
    entry[1] = entry[2] = 0xFF;
    reply.insert(reply.end(), entry.begin(), entry.end());
  }
  // The reply is captured by value, as the device keeps the handler and calls it later.
  device().Handle(kReadEntries, [reply](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> {
    return reply;
  });
  TNameListEntry read[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  int32_t count = 16;
  ASSERT_EQ(c().ReadDeviceListCard(&count, 0, read), 0);
  EXPECT_EQ(count, 5);
  // The card bytes are 0x41 three times, and 0x414141 is 4276545. This shows that the fifth entry
  // was read from its own place, 400 bytes into the entries.
  EXPECT_EQ(FieldText(read[4].cardno), "0004276545");
  // The array has no initialiser, so the zeros behind the fifth entry are written by the call.
  EXPECT_EQ(read[5].listtype, 0);
  EXPECT_EQ(read[5].DevId, 0);
}

// 300 cards of 3 bytes: 85 a frame, each count and length within one byte.
TEST_F(NameLists, LongCardListArrivesWholeInSeveralFrames) {
  Open(kModelK68, Codes({16, 131}));
  std::string cards;
  // Cards 100001 to 100300 are all different and in order, so a card lost or repeated between two
  // frames would show.
  for (int i = 1; i <= 300; ++i) cards += std::to_string(100000 + i) + "\r\n";
  ASSERT_EQ(c().DownLoadCardList(Text(Codes({131})).c_str(), 1, 255, "", "", cards.c_str(), nullptr, nullptr), 0);
  const auto frames = HeardOf(kCardList);
  ASSERT_EQ(frames.size(), 4u);
  // The length byte can hold 255, which is 85 cards of three bytes. Three full frames carry 255
  // cards and the fourth the other 45.
  const uint8_t counts[] = {85, 85, 85, 45};
  for (size_t i = 0; i < frames.size(); ++i) {
    // With no time part in the frame, the count follows the list and option bytes directly, and
    // the length of all the entries comes next.
    EXPECT_EQ(frames[i].data.at(2), counts[i]);
    EXPECT_EQ(frames[i].data.at(3), counts[i] * 3);
  }
  const auto stored = device().With<NameListStore>([](NameListStore& s) { return s.cards; });
  ASSERT_EQ(stored.size(), 300u);
  // The first record is 100001 (0x0186A1) and the last 100300 (0x0187CC), which together with the
  // count shows that the order was kept.
  EXPECT_EQ(stored.front().record, (Bytes{0x01, 0x86, 0xA1}));
  EXPECT_EQ(stored.back().record, (Bytes{0x01, 0x87, 0xCC}));
}

TEST_F(NameLists, CardListsThatCannotBeSentSendNothing) {
  Open(kModelK68, Codes({16, 131}));
  // The format includes the employee number, so one line of it is needed for each card.
  const std::string format = Text(Codes({131, 145}));
  // The failures are missing or empty cards, fewer employee numbers than cards, a start time
  // without an end, and a card above 16777215, the most three bytes hold. In that last case the
  // first card is fine, but the whole list is still refused.
  const struct {
    const char* cards;
    const char* emp_nos;
    const char* start;
    int32_t result;
  } cases[] = {
      {nullptr, "E1", "", kBadParameter},         {"", "", "", kBadParameter},
      {"1\r\n2", "E1", "", kBadParameter},        {"1\r\n2", nullptr, "", kBadParameter},
      {"1\r\n2", "E1\r\nE2", "0800", kBadParameter}, {"1\r\n20000000", "E1\r\nE2", "", kCardNumberError},
  };
  for (const auto& k : cases)
    EXPECT_EQ(c().DownLoadCardList(format.c_str(), 0, 255, k.start, "", k.cards, k.emp_nos, nullptr), k.result)
        << k.cards;
  EXPECT_TRUE(device().requests().empty());
}

// The single-card builders: list, options, time group and bitmap as the device hears them.
TEST_F(NameLists, SingleCardBuilders) {
  Open(kModelK68, Codes({16, 131}));
  const std::string format = Text(Codes({131, 145}));
  EXPECT_EQ(c().SetBlackCard(format.c_str(), "300000", "E7", nullptr), 0);
  EXPECT_EQ(c().SetDoorPassCard(format.c_str(), 3, "08001330", "10001400", "300000", "E7", nullptr), 0);
  EXPECT_EQ(c().SetAllowedCardEx(Text(Codes({131, 17})).c_str(), 4, "0000", "2400", "5", nullptr, nullptr), 0);
  // This call and the next are refused, the first for its card and the second for a time off the
  // half-hour, which is why five calls leave three frames.
  EXPECT_EQ(c().SetAllowedCard(format.c_str(), "x", "E7", nullptr), kCardNumberError);
  EXPECT_EQ(c().SetBlackCardEx(format.c_str(), 4, "0815", "0900", "5", nullptr, nullptr), kBadParameter);
  const auto frames = HeardOf(kCardList);
  ASSERT_EQ(frames.size(), 3u);
  // The bytes are the list, the options, the count and the length, then the entry. Option 0x02
  // marks the employee number.
  EXPECT_EQ(frames[0].data, (Bytes{14, 0x02, 1, 5, 0x04, 0x93, 0xE0, 'E', '7'}));
  // Option 0x01 is added for the time, and the group and the six bitmap bytes move in before the
  // count. 08:00 to 10:00 gives 0x0F in the third bitmap byte and 13:30 to 14:00 gives 0x08 in the
  // fourth.
  EXPECT_EQ(frames[1].data, (Bytes{13, 0x03, 3, 0, 0, 0x0F, 0x08, 0, 0, 1, 5, 0x04, 0x93, 0xE0, 'E', '7'}));
  EXPECT_EQ(frames[2].data, (Bytes{13, 0x01, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 3, 0, 0, 5}));
}

TEST_F(NameLists, BatchDownloadLaidOutByTheDriver) {
  // A four-byte card and a one-byte counter, which add up to the length of 5 passed below.
  Open(kModelK68, Codes({0x84, 0xF1}));
  const char* card = "12345678";
  TNameListItem items[2] = {};
  items[0].CardNo = card;
  items[0].BlackTimes = 3;
  const std::string format = Text(Codes({0x84, 0xF1}));
  EXPECT_EQ(NameListDownLoad(handle_, 0, 5, 1, format.c_str(), items, 1), kBadParameter);
  EXPECT_EQ(NameListDownLoad(handle_, 3, 15, 1, format.c_str(), items, 1), kBadParameter);
  EXPECT_EQ(NameListDownLoad(handle_, 1, 5, 1, nullptr, items, 1), kBadParameter);
  EXPECT_EQ(NameListDownLoad(0, 1, 5, 1, format.c_str(), items, 0), -1);
  EXPECT_TRUE(device().requests().empty());
  ASSERT_EQ(NameListDownLoad(handle_, 1, 5, 1, format.c_str(), items, 0), 0);
  // This path reads the card's digits as hex pairs and sends the last pair first, so 12345678
  // arrives as 78 56 34 12. The other downloads would read the same text as a decimal number and
  // send it high byte first.
  EXPECT_EQ(HeardOf(kDownload).at(0).data, (Bytes{1, 5, 0x78, 0x56, 0x34, 0x12, 3}));
}

TEST_F(NameLists, DeletionByListType) {
  Open(kModelK68, Codes({16, 131}));
  // These calls return 1 for success and 0 for failure, the reverse of the download functions,
  // where 0 is success.
  EXPECT_EQ(DeleteNameList(handle_, 2, 0, "300000"), 1);
  EXPECT_EQ(DeleteNameList(handle_, 12, 1, nullptr), 1);
  EXPECT_EQ(DeleteNameList(handle_, 0, 1, nullptr), 1);
  // Another list type is a failure (0, never a non-zero code a host reads as success), sent nowhere.
  for (const int32_t kind : {5, -1, 3, 13})
    for (const int32_t all : {0, 1}) EXPECT_EQ(DeleteNameList(handle_, kind, all, "300000"), 0) << kind << " " << all;
  EXPECT_EQ(DeleteNameList(0, 0, 1, nullptr), 0);
  const auto deletions = HeardOf(kDeleteList);
  ASSERT_EQ(deletions.size(), 3u);
  // The card is laid out by the device's own format, three bytes for code 131. Deleting a whole
  // list sends one byte and no card, as the two requests after it show.
  EXPECT_EQ(deletions[0].data, (Bytes{1, 0x04, 0x93, 0xE0}));  // door pass: the allowed list
  EXPECT_EQ(deletions[1].data, (Bytes{18}));
  EXPECT_EQ(deletions[2].data, (Bytes{20}));
}

TEST_F(NameLists, BatchDownloadIsNotForOldDevices) {
  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_EQ(CallClock(h, 1), 1);
  TNameListItem item{};
  EXPECT_EQ(NameListDownLoad(h, 1, 5, 1, "\x84", &item, 0), kNotSupported);
}

// The old protocol takes one card command per entry; a kind it has no command for fails.
TEST_F(NameLists, OldProtocolEntriesOneCommandEach) {
  // Attached under number 3 before the call, because CallClock has to find a clock answering to
  // that number.
  line_.Attach(3, k68_);
  const int32_t h = OpenCommPort(kLineCom, 9600);
  ASSERT_EQ(CallClock(h, 3), 1);
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK] = {};
  block[0] = Entry(0, "1001");
  block[1] = Entry(1, "1002", "E2");
  block[2] = Entry(2, "1003", "E3");
  // The bitmap is zero and both period texts are empty. The old protocol then gets 0000 to 2400
  // and not a card that never opens.
  std::memset(block[2].TimeBits, 0, sizeof block[2].TimeBits);  // no periods: the whole day
  block[3] = Entry(12, "1004");
  block[3].allowance = 250;
  block[4] = Entry(7, "1005");
  block[5] = Entry(2, "1006");
  std::memset(block[5].TimeBits, 0, sizeof block[5].TimeBits);
  PutFieldText(block[5].BeginPass, "08001330");
  PutFieldText(block[5].EndPass, "10001400");
  // Commands already on the line from opening and calling are skipped by starting from this count.
  const size_t before = LineCommands().size();
  // One entry without a command makes the whole call return -1, but the others are still sent,
  // including the one behind it in the block.
  EXPECT_EQ(DownLoadNameList(h, 6, block), -1);
  std::vector<std::string> sent;
  const auto all = LineCommands();
  for (size_t i = before; i < all.size(); ++i)
    if (all[i].rfind("CALL", 0) != 0 && all[i] != "END") sent.push_back(all[i]);
  for (const auto& s : sent) EXPECT_EQ(s.find("1005"), std::string::npos) << s;
  // The command has to start with the prefix, while the card may stand anywhere in it, so the
  // checks do not depend on the order of the other parts.
  const auto has = [&](const std::string& prefix, const std::string& card) {
    return std::any_of(sent.begin(), sent.end(),
                       [&](const std::string& s) { return s.rfind(prefix, 0) == 0 && s.find(card) != std::string::npos; });
  };
  EXPECT_TRUE(has("CHC", "1001")) << ::testing::PrintToString(sent);
  EXPECT_TRUE(has("CHA", "1002")) << ::testing::PrintToString(sent);
  EXPECT_TRUE(has("CQ00002400", "1003")) << ::testing::PrintToString(sent);
  // Kind 12 goes out with the allowance as five digits before the comma, so 250 is written as
  // 00250.
  EXPECT_TRUE(has("CHA00250,", "1004")) << ::testing::PrintToString(sent);
  EXPECT_TRUE(has("CQ08001000", "1006")) << ::testing::PrintToString(sent);
  // Both kind 2 entries reached the clock's door list, the whole-day one and the one with periods.
  EXPECT_EQ(k68_.List("door").size(), 2u);

  const size_t after = LineCommands().size();
  // The block holds 16 entries, so the count must be refused before any entry is read.
  EXPECT_EQ(DownLoadNameList(h, 17, block), kBadParameter);
  EXPECT_EQ(LineCommands().size(), after);
  // On this protocol kind 2 has a list of its own, which this call empties. The newer protocol
  // removes such cards from the allowed list instead.
  EXPECT_EQ(DeleteNameList(h, 2, 1, nullptr), 1);
  EXPECT_TRUE(k68_.List("door").empty());
}

}  // namespace
}  // namespace qv::testing
