// Consumption settings against the simulated device: one table of the value exchanges (request
// bytes, reply, result, outputs), then the table-shaped settings.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "sim/aeproto/settings.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using Consumption = DriverOnUdpSimDevice;
using Outs = std::vector<int32_t>;

TEST_F(Consumption, ValueExchanges) {
  // The call sizes outs itself, so a set without outputs leaves the vector empty. An empty Bytes
  // as reply is a real answer with no data, which is not the same as giving no reply.
  struct Case {
    const char* what;
    uint16_t command;
    std::function<int32_t(IQVProtocol&, Outs&)> call;
    std::optional<Bytes> reply;  // none: the simulated device's own answer
    Bytes sent;
    int32_t result;
    Outs outs;
  };
  // Turns a pointer to a one-output read into a table call. Starting at -1 makes the 0 expected
  // after an empty reply proof that the driver cleared the output although it returned 9.
  auto one = [](auto op) {
    return [op](IQVProtocol& d, Outs& o) {
      o.assign(1, -1);
      return (d.*op)(&o[0]);
    };
  };
  auto two = [](auto op) {
    return [op](IQVProtocol& d, Outs& o) {
      o.assign(2, -1);
      return (d.*op)(&o[0], &o[1]);
    };
  };
  // Several sets compare the reply with what they sent: price 300 goes out as 00 00 01 2C, and a
  // reply ending in 2D gives 9. An empty reply also gives 9 for the price, the limit per
  // consumption, the times a day and the time span, but passes for the day limit, reserve mode,
  // verify mode and white card. One-byte values keep their low byte, so 0x103 is sent as 03. The
  // current work model splits one byte: 0x4B = 2 * 32 + 11 gives 11 and 2.
  const Case cases[] = {
      {"fix price set", 0x0284, [](IQVProtocol& d, Outs&) { return d.SetConsumeFixPrice(300); }, std::nullopt,
       {0x00, 0x00, 0x01, 0x2C}, 0, {}},
      {"fix price set, empty reply", 0x0284, [](IQVProtocol& d, Outs&) { return d.SetConsumeFixPrice(300); }, Bytes{},
       {0x00, 0x00, 0x01, 0x2C}, 9, {}},
      {"fix price set, other price", 0x0284, [](IQVProtocol& d, Outs&) { return d.SetConsumeFixPrice(300); },
       Bytes{0x00, 0x00, 0x01, 0x2D}, {0x00, 0x00, 0x01, 0x2C}, 9, {}},
      {"fix price read", 0x0204, one(&IQVProtocol::ReadConsumeFixPrice), Bytes{0x00, 0x00, 0x01, 0x2C}, {}, 0, {300}},
      {"fix price read, empty reply", 0x0204, one(&IQVProtocol::ReadConsumeFixPrice), Bytes{}, {}, 9, {0}},
      {"limit per consumption, negative", 0x028D, [](IQVProtocol& d, Outs&) { return d.SetperConsumelimit(-5); },
       std::nullopt, {0xFF, 0xFF, 0xFF, 0xFB}, 0, {}},
      {"limit per consumption, empty reply", 0x028D, [](IQVProtocol& d, Outs&) { return d.SetperConsumelimit(7); },
       Bytes{}, {0x00, 0x00, 0x00, 0x07}, 9, {}},
      {"limit per consumption read", 0x020D, one(&IQVProtocol::ReadperConsumelimit), Bytes{0xFF, 0xFF, 0xFF, 0xFB}, {},
       0, {-5}},
      {"day limit, empty reply passes", 0x028E, [](IQVProtocol& d, Outs&) { return d.SetDayConsumelimit(7); }, Bytes{},
       {0x00, 0x00, 0x00, 0x07}, 0, {}},
      {"day limit, other limit", 0x028E, [](IQVProtocol& d, Outs&) { return d.SetDayConsumelimit(7); },
       Bytes{0x00, 0x00, 0x00, 0x08}, {0x00, 0x00, 0x00, 0x07}, 9, {}},
      {"day limit read, empty reply", 0x020E, one(&IQVProtocol::ReadDayConsumelimit), Bytes{}, {}, 9, {0}},
      {"times a day set", 0x028C, [](IQVProtocol& d, Outs&) { return d.SetDayConsumeTimes(0x103); }, std::nullopt,
       {0x03}, 0, {}},
      {"times a day set, other value", 0x028C, [](IQVProtocol& d, Outs&) { return d.SetDayConsumeTimes(3); },
       Bytes{0x04}, {0x03}, 9, {}},
      {"times a day set, empty reply", 0x028C, [](IQVProtocol& d, Outs&) { return d.SetDayConsumeTimes(3); }, Bytes{},
       {0x03}, 9, {}},
      {"times a day read", 0x020C, one(&IQVProtocol::ReadDayConsumeTimes), Bytes{0x05}, {}, 0, {5}},
      {"times a day read, empty reply", 0x020C, one(&IQVProtocol::ReadDayConsumeTimes), Bytes{}, {}, 9, {0}},
      {"work model set sends b, a", 0x0296, [](IQVProtocol& d, Outs&) { return d.SetWorkModelSta(1, 2); },
       std::nullopt, {0x02, 0x01}, 0, {}},
      {"work model set, echo reversed", 0x0296, [](IQVProtocol& d, Outs&) { return d.SetWorkModelSta(1, 2); },
       Bytes{0x01, 0x02}, {0x02, 0x01}, 9, {}},
      {"work model read", 0x0216, two(&IQVProtocol::GetWorkModelSta), Bytes{0x02, 0x01}, {}, 0, {1, 2}},
      {"current work model", 0x0217, two(&IQVProtocol::GetCurrentWorkModelSta), Bytes{0x4B}, {}, 0, {11, 2}},
      {"current work model, empty reply", 0x0217, two(&IQVProtocol::GetCurrentWorkModelSta), Bytes{}, {}, 9, {0, 0}},
      {"consume time parameter read", 0x0218, two(&IQVProtocol::GetConsumetimeParam), Bytes{0x07, 0x08}, {}, 0,
       {7, 8}},
      {"consume time parameter set", 0x0298, [](IQVProtocol& d, Outs&) { return d.SetConsumetimeParam(7, 8); },
       std::nullopt, {0x07, 0x08}, 0, {}},
      {"card control read", 0x0219,
       [](IQVProtocol& d, Outs& o) {
         // Seven values come from nine bytes: the second and third are two bytes wide, high byte
         // first, the others one. The set below packs its array the same way.
         o.assign(7, -1);
         return d.ReadCardContrParam(3, o.data());
       },
       Bytes{0x03, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, {0x03}, 0, {3, 0x0102, 0x0304, 5, 6, 7, 8}},
      {"card control set", 0x0299,
       [](IQVProtocol& d, Outs&) {
         const int32_t v[7] = {1, 0x0203, 0x0405, 6, 7, 8, 9};
         return d.SetCardContrParam(v);
       },
       std::nullopt, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}, 0, {}},
      {"card control set, value 4 not repeated", 0x0299,
       [](IQVProtocol& d, Outs&) {
         // The scripted reply has 07 in the place where 06, the fourth value, was sent.
         const int32_t v[7] = {1, 0x0203, 0x0405, 6, 7, 8, 9};
         return d.SetCardContrParam(v);
       },
       Bytes{0x00, 0x02, 0x03, 0x04, 0x05, 0x07}, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}, 9, {}},
      {"deduct money", 0x02C1,
       [](IQVProtocol& d, Outs& o) {
         o.assign(1, -1);
         return d.ConsumeMachineDeductMoney(1000, &o[0]);
       },
       Bytes{0x02}, {0x00, 0x00, 0x03, 0xE8}, 0, {2}},
      {"deduct money, empty reply", 0x02C1,
       [](IQVProtocol& d, Outs& o) {
         o.assign(1, -1);
         return d.ConsumeMachineDeductMoney(1000, &o[0]);
       },
       Bytes{}, {0x00, 0x00, 0x03, 0xE8}, 9, {0}},
      {"time span set", 0x028B, [](IQVProtocol& d, Outs&) { return d.SetConsumeTimeSpan(1, 2, 3, 4, 5); },
       std::nullopt, {1, 2, 3, 4, 5}, 0, {}},
      {"time span set, empty reply", 0x028B, [](IQVProtocol& d, Outs&) { return d.SetConsumeTimeSpan(1, 2, 3, 4, 5); },
       Bytes{}, {1, 2, 3, 4, 5}, 9, {}},
      {"reserve mode read", 0x0220,
       [](IQVProtocol& d, Outs& o) {
         o.assign(4, -1);
         return d.ReadReserveMode(&o[0], &o[1], &o[2], &o[3]);
       },
       Bytes{1, 2, 3, 4}, {}, 0, {1, 2, 3, 4}},
      {"reserve mode read, empty reply", 0x0220,
       [](IQVProtocol& d, Outs& o) {
         // An empty reply is a success for this read, with zeros in the outputs, where the reads
         // above give 9.
         o.assign(4, -1);
         return d.ReadReserveMode(&o[0], &o[1], &o[2], &o[3]);
       },
       Bytes{}, {}, 0, {0, 0, 0, 0}},
      {"reserve mode write, empty reply", 0x02A0, [](IQVProtocol& d, Outs&) { return d.WriteReserveMode(1, 2, 3, 4); },
       Bytes{}, {1, 2, 3, 4}, 0, {}},
      {"verify mode read", 0x0221,
       [](IQVProtocol& d, Outs& o) {
         o.assign(3, -1);
         return d.ReadVerifyMode(&o[0], &o[1], &o[2]);
       },
       Bytes{7, 8, 9}, {}, 0, {7, 8, 9}},
      {"verify mode write", 0x02A1, [](IQVProtocol& d, Outs&) { return d.WriteVerifyMode(7, 8, 0x109); }, Bytes{},
       {7, 8, 9}, 0, {}},
      {"white card read", 0x0222,
       [](IQVProtocol& d, Outs& o) {
         // The flags are bits of the second byte: 0x05 is binary 101 and gives 1, 0, 1. In the
         // set, a nonzero value sets its own bit and no other, so 2 and 6 still send 0x05.
         o.assign(3, -1);
         return d.ReadWhiteCardControl(&o[0], &o[1], &o[2]);
       },
       Bytes{0x10, 0x05}, {}, 0, {1, 0, 1}},
      {"white card read, no mark", 0x0222,
       [](IQVProtocol& d, Outs& o) {
         // The first byte is not the mark 0x10, so the 0x05 after it is ignored and the result is
         // -1 instead of 9.
         o.assign(3, -1);
         return d.ReadWhiteCardControl(&o[0], &o[1], &o[2]);
       },
       Bytes{0x0F, 0x05}, {}, -1, {0, 0, 0}},
      {"white card set", 0x02A2, [](IQVProtocol& d, Outs&) { return d.SetWhiteCardControl(1, 0, 1); }, Bytes{},
       {0x10, 0x05, 0x00, 0x00}, 0, {}},
      {"white card set, a value above 1 keeps to its bit", 0x02A2,
       [](IQVProtocol& d, Outs&) { return d.SetWhiteCardControl(2, 0, 6); }, Bytes{}, {0x10, 0x05, 0x00, 0x00}, 0, {}},
  };
  for (const auto& c : cases) {
    if (c.reply) Answer(c.command, *c.reply);
    Outs outs;
    EXPECT_EQ(c.call(*driver_.get(), outs), c.result) << c.what;
    EXPECT_EQ(LastCommand(), c.command) << c.what;
    EXPECT_EQ(LastSent(), c.sent) << c.what;
    EXPECT_EQ(outs, c.outs) << c.what;
    // This comes after the checks, which look at the recorded requests. Without the reinstall a
    // scripted reply would stay in force for later rows with the same command.
    device_.ClearRequests();
    sim::ae::InstallConsumptionFamily(device_);  // the device's own answers again
  }
}

TEST_F(Consumption, MenuPricesUpToTheFirstNegative) {
  // The first negative price ends the list, so the 7s are not sent: two prices make eight bytes.
  // On the read, a place without a price comes back as 0.
  int32_t prices[10] = {300, 250, -1, 7, 7, 7, 7, 7, 7, 7};
  ASSERT_EQ(driver_->SetPriceOfmenu(prices), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x00, 0x00, 0x01, 0x2C, 0x00, 0x00, 0x00, 0xFA}));
  int32_t read[10];
  ASSERT_EQ(driver_->ReadPriceOfmenu(read), 0);
  EXPECT_EQ(std::vector<int32_t>(read, read + 3), (std::vector<int32_t>{300, 250, 0}));

  // With a negative first price the payload is empty, and an empty reply then repeats it exactly,
  // so the call succeeds.
  prices[0] = -1;
  Answer(0x0285, {});
  ASSERT_EQ(driver_->SetPriceOfmenu(prices), 0);
  EXPECT_EQ(LastSent(), Bytes{});
  Answer(0x0285, {0x00, 0x00, 0x01, 0x2D});
  prices[0] = 300;
  EXPECT_EQ(driver_->SetPriceOfmenu(prices), 9);
  Answer(0x0205, {});
  EXPECT_EQ(driver_->ReadPriceOfmenu(read), 9);
}

TEST_F(Consumption, EnterpriseIdsAreLengthPrefixedAndBounded) {
  // An entry is a length byte and that many id bytes, so this splits into 00, 02 41 42, 00 and 00.
  Answer(0x0207, {0x00, 0x02, 0x41, 0x42, 0x00, 0x00});
  EnterpriseClockId ids[4];
  ASSERT_EQ(driver_->ReadEnterpriseClockId(ids), 0);
  EXPECT_EQ(ids[0].length, 0);
  EXPECT_EQ(ids[1].length, 2);
  EXPECT_EQ(Bytes(ids[1].id, ids[1].id + 2), (Bytes{0x41, 0x42}));
  EXPECT_EQ(ids[2].length, 0);

  // An entry longer than the record keeps its first 8 bytes; the next entry is still found.
  Answer(0x0207, {0x0A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x01, 0x33});
  ASSERT_EQ(driver_->ReadEnterpriseClockId(ids), 0);
  // The driver steps over all ten announced bytes, not just the eight it keeps; otherwise the 9
  // would be taken as the next length.
  EXPECT_EQ(ids[0].length, 8);
  EXPECT_EQ(Bytes(ids[0].id, ids[0].id + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ids[1].length, 1);
  EXPECT_EQ(ids[1].id[0], 0x33);

  sim::ae::InstallConsumptionFamily(device_);
  // Length -1 leaves an entry out, while length 0 sends an empty one. The payload still carries
  // four length bytes: 02, 00, 08 and a closing 00.
  EnterpriseClockId out[4] = {{2, {0x41, 0x42}}, {-1, {}}, {0, {}}, {8, {1, 2, 3, 4, 5, 6, 7, 8}}};
  ASSERT_EQ(driver_->SetEnterpriseClockId(out), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x02, 0x41, 0x42, 0x00, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x00}));
  ASSERT_EQ(driver_->ReadEnterpriseClockId(ids), 0);
  EXPECT_EQ(ids[3].length, 0);  // the left-out entry shifts the rest forward
  EXPECT_EQ(ids[2].length, 8);

  device_.ClearRequests();
  // A read cuts a long entry, but a write refuses it before any request goes out.
  out[1].length = 9;  // more than the 8 id bytes the record holds
  EXPECT_EQ(driver_->SetEnterpriseClockId(out), 12);
  EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(Consumption, AIDEntriesRoundTripInGbk) {
  const std::u16string canteen = platform::Utf8ToWide("餐厅");
  // The length argument counts what follows the length byte: two single bytes, a fixed 16 for text
  // 1, zero-padded, and the rest for text 2, so 20 = 2 + 16 + 2 for "AB". The texts come in as
  // UTF-16 and travel as GBK.
  ASSERT_EQ(driver_->SetClockAIDData(1, 20, 7, 8, canteen.c_str(), u"AB"), 0);
  Bytes expected{0x01, 20, 7, 8};
  const std::string gbk = platform::Utf8ToGbk("餐厅");
  expected.insert(expected.end(), gbk.begin(), gbk.end());
  expected.resize(4 + 16, 0);
  expected.push_back('A');
  expected.push_back('B');
  EXPECT_EQ(LastSent(), expected);

  AIDDataRec records[8];
  ASSERT_EQ(driver_->ReadClockAIDData(records), 0);
  // The index is filled in by position, even for an entry that was not written.
  EXPECT_EQ(records[0].index, 0);
  EXPECT_EQ(records[0].length, 0);
  EXPECT_EQ(records[1].index, 1);
  EXPECT_EQ(records[1].length, 20);
  EXPECT_EQ(records[1].byte1, 7);
  EXPECT_EQ(records[1].byte2, 8);
  EXPECT_EQ(std::u16string(records[1].text1), canteen);
  EXPECT_EQ(std::u16string(records[1].text2), u"AB");
  EXPECT_EQ(records[7].index, 7);

  // The record form: text 1 longer than 16 bytes is cut on a character boundary.
  AIDDataRec rec{};
  rec.index = 2;
  // 18 = 2 + 16 leaves no bytes for text 2. Nine characters are 18 GBK bytes, so the ninth is
  // dropped and the other eight fill the field.
  rec.length = 18;
  const std::u16string nine = platform::Utf8ToWide("一二三四五六七八九");
  std::copy(nine.begin(), nine.end(), rec.text1);
  ASSERT_EQ(driver_->NewSetClockAIDData(&rec), 0);
  const std::string eight = platform::Utf8ToGbk("一二三四五六七八");
  const Bytes sent = LastSent();
  ASSERT_EQ(sent.size(), 20u);
  EXPECT_EQ(std::string(sent.begin() + 4, sent.end()), eight);

  // The length must cover the 18 fixed bytes and may not ask for more than text 2 has.
  device_.ClearRequests();
  EXPECT_EQ(driver_->SetClockAIDData(1, 21, 7, 8, u"x", u"AB"), 12);  // asks for 3 bytes of a 2-byte text
  EXPECT_EQ(driver_->SetClockAIDData(1, 17, 7, 8, u"x", u""), 12);    // cannot hold the fixed part
  EXPECT_EQ(driver_->SetClockAIDData(1, 256, 7, 8, u"x", u""), 12);
  EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(Consumption, TimeSpansAndDinnerTable) {
  Answer(0x020B, {0x09, 1, 2, 3, 4, 5, 6, 7, 8});  // announces more spans than the table holds
  // The eight bytes after the count fill two spans of four values; the spans without data are
  // zeroed, and the call still succeeds.
  ConsumeTimeSpan spans[4];
  ASSERT_EQ(driver_->ReadConsumeTimeSpan(spans), 0);
  EXPECT_EQ(std::vector<int32_t>(spans[1].values, spans[1].values + 4), (std::vector<int32_t>{5, 6, 7, 8}));
  EXPECT_EQ(spans[3].values[0], 0);

  DinnerEntry table[4] = {};
  std::memcpy(table[0].begin, "0730", 4);
  std::memcpy(table[0].end, "0900", 4);
  table[0].amount = 500;
  // Digits are packed in pairs: "11" gives 0x11 and "G0" gives 0x00, so the time reads back as
  // "1100" and the call does not fail.
  std::memcpy(table[1].begin, "11G0", 4);  // a pair that is not hex gives 0
  std::memcpy(table[1].end, "1330", 4);
  table[1].amount = -1;
  ASSERT_EQ(driver_->SetDinnerParam(table), 0);
  // Times and amounts are two separate runs: four entries with a two-byte begin and end, then four
  // amounts from offset 16. Entries 2 and 3 were not set and stay zero.
  Bytes expected(32, 0);
  const Bytes times = {0x07, 0x30, 0x09, 0x00, 0x11, 0x00, 0x13, 0x30};
  std::copy(times.begin(), times.end(), expected.begin());
  const Bytes amounts = {0x00, 0x00, 0x01, 0xF4, 0xFF, 0xFF, 0xFF, 0xFF};
  std::copy(amounts.begin(), amounts.end(), expected.begin() + 16);
  EXPECT_EQ(LastSent(), expected);

  DinnerEntry read[4];
  ASSERT_EQ(driver_->ReadDinnerParam(read), 0);
  EXPECT_EQ(std::string(read[0].begin, 4), "0730");
  EXPECT_EQ(std::string(read[1].begin, 4), "1100");
  EXPECT_EQ(std::string(read[1].end, 4), "1330");
  EXPECT_EQ(read[0].amount, 500);
  EXPECT_EQ(read[1].amount, -1);
  // The index is not among the 32 bytes sent; it comes from the position in the table.
  EXPECT_EQ(read[3].index, 3);
}

}  // namespace
}  // namespace qv::testing
