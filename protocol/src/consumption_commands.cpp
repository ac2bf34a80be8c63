// Consumption settings of command group 0x02: prices, limits, time spans, ids and modes of
// canteen terminals. Most are one exchange of a few whole numbers and are written as rows over
// ExchangeValues; the table-shaped ones (menu prices, enterprise ids, AID entries, time spans,
// dinner table) pack and unpack their records here. Their facades are alias rows of the
// operation list.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/hex.h"
#include "converters.h"
#include "gbk_text.h"
#include "platform/codepage.h"
#include "qvprotocol.h"
#include "value_exchange.h"

namespace qv::protocol {
namespace {

// Consumption commands report an unexpected failure as 9.
constexpr Command Consume(uint16_t code, ReplyRule rule = kAnyReply) {
  return {.code = code, .preset = kFunctionFailed, .reply = rule};
}

// "When data is present, it must repeat the first 4 request bytes": an empty reply passes.
bool EchoesFour(const ReplyView& d, const Request& sent) { return d.empty() || d.Echoes(sent.view(), 4); }
// The card control write answers status 0 in byte 0 and repeats value 4 in byte 5.
bool CardControlAccepted(const ReplyView& d, const Request& sent) { return d.U8(0) == 0 && d.U8(5) == sent[5]; }

// ---- rows: one exchange of whole numbers each ----------------------------------------------
constexpr ValueExchange kReadFixPrice{.command = Consume(0x0204, kDataReply), .reply = {ReplyField{0, 4}}};
constexpr ValueExchange kSetFixPrice{.command = Consume(0x0284, kDataReply.Echoes(4)), .request = {4}};
constexpr ValueExchange kReadConsumeTimes{.command = Consume(0x020C, kDataReply), .reply = {ReplyField{0}}};
constexpr ValueExchange kSetConsumeTimes{.command = Consume(0x028C, kAnyReply.Echoes(1)), .request = {1}};
constexpr ValueExchange kReadPerLimit{.command = Consume(0x020D, kDataReply), .reply = {ReplyField{0, 4}}};
constexpr ValueExchange kSetPerLimit{.command = Consume(0x028D, kDataReply.Echoes(4)), .request = {4}};
constexpr ValueExchange kReadDayLimit{.command = Consume(0x020E, kDataReply), .reply = {ReplyField{0, 4}}};
constexpr ValueExchange kSetDayLimit{.command = Consume(0x028E), .request = {4}, .test = EchoesFour};
// The work-model pair travels b first: reads hand out (d1, d0), writes send (b, a).
constexpr ValueExchange kGetWorkModel{.command = Consume(0x0216, kDataReply),
                                      .reply = {ReplyField{1}, ReplyField{0}}};
constexpr ValueExchange kSetWorkModel{.command = Consume(0x0296, kAnyReply.Echoes(2)), .request = {1, 1}};
// The current state packs a in the low nibble and b in the top three bits.
constexpr ValueExchange kGetCurrentWorkModel{.command = Consume(0x0217, kDataReply),
                                             .reply = {ReplyField{0, 1, 0, 4}, ReplyField{0, 1, 5, 3}}};
constexpr ValueExchange kGetConsumeTimeParam{.command = Consume(0x0218, kDataReply),
                                             .reply = {ReplyField{0}, ReplyField{1}}};
constexpr ValueExchange kSetConsumeTimeParam{.command = Consume(0x0298, kAnyReply.Echoes(2)), .request = {1, 1}};
constexpr ValueExchange kReadCardControl{
    .command = Consume(0x0219, kDataReply),
    .request = {1},
    .reply = {ReplyField{0}, ReplyField{1, 2}, ReplyField{3, 2}, ReplyField{5}, ReplyField{6}, ReplyField{7},
              ReplyField{8}}};
constexpr ValueExchange kSetCardControl{
    .command = Consume(0x0299), .request = {1, 2, 2, 1, 1, 1, 1}, .test = CardControlAccepted};
constexpr ValueExchange kDeductMoney{.command = Consume(0x02C1, kDataReply), .request = {4}, .reply = {ReplyField{0}}};
constexpr ValueExchange kSetTimeSpan{.command = Consume(0x028B, kDataReply), .request = {1, 1, 1, 1, 1}};
constexpr ValueExchange kReadReserveMode{.command = Consume(0x0220),
                                         .reply = {ReplyField{0}, ReplyField{1}, ReplyField{2}, ReplyField{3}}};
constexpr ValueExchange kWriteReserveMode{.command = Consume(0x02A0), .request = {1, 1, 1, 1}};
constexpr ValueExchange kReadVerifyMode{.command = Consume(0x0221),
                                        .reply = {ReplyField{0}, ReplyField{1}, ReplyField{2}}};
constexpr ValueExchange kWriteVerifyMode{.command = Consume(0x02A1), .request = {1, 1, 1}};
constexpr ValueExchange kSetWhiteCard{.command = Consume(0x02A2), .request = {1, 1, 1, 1}};

// ---- table-shaped commands -----------------------------------------------------------------
constexpr Command kReadMenuPrices = Consume(0x0205, kDataReply);
constexpr Command kSetMenuPrices = Consume(0x0285);
constexpr Command kReadEnterpriseIds = Consume(0x0207, kDataReply);
constexpr Command kSetEnterpriseIds = Consume(0x0287, kDataReply);
constexpr Command kReadAID = Consume(0x0208, kDataReply);
constexpr Command kSetAID = Consume(0x0288, kDataReply);
constexpr Command kReadTimeSpans = Consume(0x020B, kDataReply);
constexpr Command kReadDinner = Consume(0x021F);
constexpr Command kSetDinner = Consume(0x029F);
constexpr Command kReadWhiteCard = Consume(0x0222);

constexpr int kMenuPrices = 10;
constexpr size_t kAIDText1Bytes = 16;
constexpr size_t kAIDText2ReadBytes = 16;
constexpr int kAIDFixedBytes = 18;  // byte 1, byte 2 and text 1 inside an entry's length
constexpr uint8_t kWhiteCardMark = 16;

// GBK bytes to a NUL-terminated UTF-16 array of `units` code units (cut to fit).
void PutWide(std::string_view gbk, char16_t* out, size_t units) {
  std::memset(out, 0, units * sizeof(char16_t));
  const std::u16string wide = platform::MultiByteToWide(platform::kCodePageGbk, gbk);
  std::copy_n(wide.begin(), std::min(wide.size(), units - 1), out);
}

// A UTF-16 text of at most `units` code units (up to its NUL) as GBK.
std::string GbkOf(const char16_t* text, size_t units) {
  if (text == nullptr) return {};
  size_t n = 0;
  while (n < units && text[n] != 0) ++n;
  return platform::WideToMultiByte(platform::kCodePageGbk, std::u16string_view(text, n));
}

// The AID write of one entry: index, L, byte 1, byte 2, text 1 in 16 bytes, the first L - 18
// bytes of text 2. A length that cannot hold the fixed part, does not fit its byte, or asks for
// more of text 2 than there is, is refused.
int32_t SetAIDEntry(QVProtocol& driver, int32_t index, int32_t length, int32_t byte1, int32_t byte2,
                    const std::string& text1, const std::string& text2) {
  if (length < kAIDFixedBytes || length > 0xFF) return kBadParameter;
  const size_t text2_bytes = static_cast<size_t>(length - kAIDFixedBytes);
  if (text2_bytes > text2.size()) return kBadParameter;
  const std::string_view t1 = GbkPrefix(text1, kAIDText1Bytes);
  Request q;
  q.U8(static_cast<uint32_t>(index)).U8(static_cast<uint32_t>(length));
  q.U8(static_cast<uint32_t>(byte1)).U8(static_cast<uint32_t>(byte2));
  q.Text(t1).Zeros(kAIDText1Bytes - t1.size());
  q.Text(std::string_view(text2).substr(0, text2_bytes));
  return driver.Run(kSetAID, q);
}

}  // namespace

// ---- one-value settings ----------------------------------------------------------------------
int32_t QVProtocol::CmdReadConsumeFixPrice(int32_t* price) { return ExchangeValues(*this, kReadFixPrice, {}, {price}); }
int32_t QVProtocol::CmdSetConsumeFixPrice(int32_t price) { return ExchangeValues(*this, kSetFixPrice, {price}, {}); }
int32_t QVProtocol::NewReadConsumeTimes(int32_t* times) { return ExchangeValues(*this, kReadConsumeTimes, {}, {times}); }
int32_t QVProtocol::NewSetConsumeTimes(int32_t times) { return ExchangeValues(*this, kSetConsumeTimes, {times}, {}); }
int32_t QVProtocol::NewReadperConsumelimit(int32_t* limit) { return ExchangeValues(*this, kReadPerLimit, {}, {limit}); }
int32_t QVProtocol::NewSetperConsumelimit(int32_t limit) { return ExchangeValues(*this, kSetPerLimit, {limit}, {}); }
int32_t QVProtocol::NewReadDayConsumelimit(int32_t* limit) { return ExchangeValues(*this, kReadDayLimit, {}, {limit}); }
int32_t QVProtocol::NewSetDayConsumelimit(int32_t limit) { return ExchangeValues(*this, kSetDayLimit, {limit}, {}); }
int32_t QVProtocol::NewGetWorkModelSta(int32_t* a, int32_t* b) { return ExchangeValues(*this, kGetWorkModel, {}, {a, b}); }
int32_t QVProtocol::NewSetWorkModelSta(int32_t a, int32_t b) { return ExchangeValues(*this, kSetWorkModel, {b, a}, {}); }
int32_t QVProtocol::NewGetCurrentWorkModelSta(int32_t* a, int32_t* b) {
  return ExchangeValues(*this, kGetCurrentWorkModel, {}, {a, b});
}
int32_t QVProtocol::NewGetConsumetimeParam(int32_t* a, int32_t* b) {
  return ExchangeValues(*this, kGetConsumeTimeParam, {}, {a, b});
}
int32_t QVProtocol::NewSetConsumetimeParam(int32_t a, int32_t b) {
  return ExchangeValues(*this, kSetConsumeTimeParam, {a, b}, {});
}
int32_t QVProtocol::NewReadCardContrParam(int32_t index, int32_t* v) {
  if (v == nullptr) return kBadParameter;
  return ExchangeValues(*this, kReadCardControl, {index}, {v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6});
}
int32_t QVProtocol::NewSetCardContrParam(const int32_t* v) {
  if (v == nullptr) return kBadParameter;
  return ExchangeValues(*this, kSetCardControl, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}, {});
}
int32_t QVProtocol::ConsumeMachineDeductMoney(int32_t amount, int32_t* status) {
  return ExchangeValues(*this, kDeductMoney, {amount}, {status});
}
int32_t QVProtocol::NewSetConsumeTimeSpan(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return ExchangeValues(*this, kSetTimeSpan, {a, b, c, d, e}, {});
}
int32_t QVProtocol::ReadReserveMode(int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  return ExchangeValues(*this, kReadReserveMode, {}, {a, b, c, d});
}
int32_t QVProtocol::WriteReserveMode(int32_t a, int32_t b, int32_t c, int32_t d) {
  return ExchangeValues(*this, kWriteReserveMode, {a, b, c, d}, {});
}
int32_t QVProtocol::ReadVerifyMode(int32_t* a, int32_t* b, int32_t* c) {
  return ExchangeValues(*this, kReadVerifyMode, {}, {a, b, c});
}
int32_t QVProtocol::WriteVerifyMode(int32_t a, int32_t b, int32_t c) {
  return ExchangeValues(*this, kWriteVerifyMode, {a, b, c}, {});
}

// The three white-card switches are one bit each: any non-zero value sets its own bit only.
int32_t QVProtocol::SetWhiteCardControl(int32_t a, int32_t b, int32_t c) {
  const int32_t bits = (a != 0 ? 1 : 0) | (b != 0 ? 2 : 0) | (c != 0 ? 4 : 0);
  return ExchangeValues(*this, kSetWhiteCard, {kWhiteCardMark, bits, 0, 0}, {});
}

// -1 with all three 0 when the reply does not carry the white-card mark.
int32_t QVProtocol::ReadWhiteCardControl(int32_t* a, int32_t* b, int32_t* c) {
  return Guarded(kReadWhiteCard, [&]() -> int32_t {
    for (int32_t* o : {a, b, c})
      if (o) *o = 0;
    return Run(kReadWhiteCard, Request{}, [&](ReplyView d) -> int32_t {
      if (d.U8(0) != kWhiteCardMark) return -1;
      const uint8_t bits = d.U8(1);
      if (a) *a = bits & 1;
      if (b) *b = bits >> 1 & 1;
      if (c) *c = bits >> 2 & 1;
      return kOk;
    });
  });
}

// ---- menu prices -----------------------------------------------------------------------------
int32_t QVProtocol::CmdReadPriceOfmenu(int32_t* prices) {
  return Guarded(kReadMenuPrices, [&]() -> int32_t {
    if (prices == nullptr) return kBadParameter;
    std::fill_n(prices, kMenuPrices, 0);
    return Run(kReadMenuPrices, Request{}, [&](ReplyView d) {
      for (int i = 0; i < kMenuPrices; ++i) prices[i] = static_cast<int32_t>(d.BE32(4 * size_t(i)));
      return kOk;
    });
  });
}

// Sends the prices up to the first negative one; a reply with data must repeat the first price.
int32_t QVProtocol::CmdSetPriceOfmenu(const int32_t* prices) {
  return Guarded(kSetMenuPrices, [&]() -> int32_t {
    if (prices == nullptr) return kBadParameter;
    Request q;
    for (int i = 0; i < kMenuPrices && prices[i] >= 0; ++i) q.BE32(static_cast<uint32_t>(prices[i]));
    return Run(kSetMenuPrices, q, [&](ReplyView d) {
      if (!d.empty() && d.BE32(0) != static_cast<uint32_t>(prices[0])) return kFunctionFailed;
      return kOk;
    });
  });
}

// ---- enterprise clock ids --------------------------------------------------------------------
// Each entry is a length byte and that many id bytes; an entry longer than the record's 8 bytes
// keeps its first 8 and the walk still moves past all of it.
int32_t QVProtocol::CmdReadEnterpriseClockId(EnterpriseClockId* ids) {
  return Guarded(kReadEnterpriseIds, [&]() -> int32_t {
    if (ids == nullptr) return kBadParameter;
    std::memset(ids, 0, sizeof(EnterpriseClockId) * kEnterpriseClockIds);
    return Run(kReadEnterpriseIds, Request{}, [&](ReplyView d) {
      size_t at = 0;
      for (int i = 0; i < kEnterpriseClockIds; ++i) {
        const size_t length = d.U8(at);
        const ByteView id = d.Bytes(at + 1, std::min(length, sizeof ids[i].id));
        ids[i].length = static_cast<int32_t>(std::min(length, sizeof ids[i].id));
        std::copy(id.begin(), id.end(), ids[i].id);
        at += 1 + length;
      }
      return kOk;
    });
  });
}

// Entries with a negative length are left out; a length above the 8 id bytes is refused.
int32_t QVProtocol::CmdSetEnterpriseClockId(const EnterpriseClockId* ids) {
  return Guarded(kSetEnterpriseIds, [&]() -> int32_t {
    if (ids == nullptr) return kBadParameter;
    Request q;
    for (int i = 0; i < kEnterpriseClockIds; ++i) {
      const int32_t length = ids[i].length;
      if (length < 0) continue;
      if (length > static_cast<int32_t>(sizeof ids[i].id)) return kBadParameter;
      q.U8(static_cast<uint32_t>(length)).Bytes(ids[i].id, static_cast<size_t>(length));
    }
    q.U8(0);
    return Run(kSetEnterpriseIds, q);
  });
}

// ---- AID entries -----------------------------------------------------------------------------
// Entry i starts i bytes plus the lengths of the entries before it into the data.
int32_t QVProtocol::NewReadClockAIDData(AIDDataRec* records) {
  return Guarded(kReadAID, [&]() -> int32_t {
    if (records == nullptr) return kBadParameter;
    std::memset(records, 0, sizeof(AIDDataRec) * kAIDRecords);
    return Run(kReadAID, Request{}, [&](ReplyView d) {
      size_t at = 0;
      for (int i = 0; i < kAIDRecords; ++i) {
        AIDDataRec& rec = records[i];
        const int32_t length = d.U8(at);
        rec.index = i;
        rec.length = length;
        rec.byte1 = d.U8(at + 1);
        rec.byte2 = d.U8(at + 2);
        PutWide(d.TextZ(at + 3, kAIDText1Bytes), rec.text1, AIDDataRec::kText1Units);
        if (length > kAIDFixedBytes) {
          const size_t text2 = std::min<size_t>(size_t(length - kAIDFixedBytes), kAIDText2ReadBytes);
          PutWide(d.TextZ(at + 3 + kAIDText1Bytes, text2), rec.text2, AIDDataRec::kText2Units);
        }
        at += 1 + size_t(length);
      }
      return kOk;
    });
  });
}

int32_t QVProtocol::NewSetClockAIDData(const AIDDataRec* record) {
  return Guarded(kSetAID, [&]() -> int32_t {
    if (record == nullptr) return kBadParameter;
    return SetAIDEntry(*this, record->index, record->length, record->byte1, record->byte2,
                       GbkOf(record->text1, AIDDataRec::kText1Units), GbkOf(record->text2, AIDDataRec::kText2Units));
  });
}

int32_t QVProtocol::SetClockAIDData(int32_t index, int32_t length, int32_t byte1, int32_t byte2, const char16_t* text1,
                                    const char16_t* text2) {
  return Guarded(kSetAID, [&]() -> int32_t {
    return SetAIDEntry(*this, index, length, byte1, byte2, GbkOf(text1, SIZE_MAX), GbkOf(text2, SIZE_MAX));
  });
}

// ---- consume time spans ----------------------------------------------------------------------
int32_t QVProtocol::NewReadConsumeTimeSpan(ConsumeTimeSpan* spans) {
  return Guarded(kReadTimeSpans, [&]() -> int32_t {
    if (spans == nullptr) return kBadParameter;
    std::memset(spans, 0, sizeof(ConsumeTimeSpan) * kConsumeTimeSpans);
    return Run(kReadTimeSpans, Request{}, [&](ReplyView d) {
      const int n = std::min<int>(d.U8(0), kConsumeTimeSpans);
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k) spans[i].values[k] = d.U8(1 + 4 * size_t(i) + size_t(k));
      return kOk;
    });
  });
}

// ---- dinner table ----------------------------------------------------------------------------
// Times travel as two bytes each, written as four hex digits; the amounts follow the 16 time bytes.
// The table is filled from whatever data came back, so a failed exchange leaves zero times.
int32_t QVProtocol::ReadDinnerParam(DinnerEntry* table) {
  return Guarded(kReadDinner, [&]() -> int32_t {
    if (table == nullptr) return kBadParameter;
    std::memset(table, 0, sizeof(DinnerEntry) * kDinnerEntries);
    Reply r;
    const int32_t rc = Run(kReadDinner, Request{}, r);
    const ReplyView d = rc == kOk ? r.data() : ReplyView{};
    for (int i = 0; i < kDinnerEntries; ++i) {
      const size_t at = 4 * size_t(i);
      const uint8_t times[4] = {d.U8(at), d.U8(at + 1), d.U8(at + 2), d.U8(at + 3)};
      table[i].index = i;
      PutHex2(table[i].begin, times[0]);
      PutHex2(table[i].begin + 2, times[1]);
      PutHex2(table[i].end, times[2]);
      PutHex2(table[i].end + 2, times[3]);
      table[i].amount = static_cast<int32_t>(d.BE32(16 + at));
    }
    return rc;
  });
}

int32_t QVProtocol::SetDinnerParam(const DinnerEntry* table) {
  return Guarded(kSetDinner, [&]() -> int32_t {
    if (table == nullptr) return kBadParameter;
    std::array<uint8_t, 32> data{};
    for (int i = 0; i < kDinnerEntries; ++i) {
      const size_t at = 4 * size_t(i);
      const std::string_view begin(table[i].begin, 4), end(table[i].end, 4);
      // A pair that is not hex gives 0.
      const std::string_view pairs[4] = {begin.substr(0, 2), begin.substr(2), end.substr(0, 2), end.substr(2)};
      for (size_t k = 0; k < 4; ++k)
        if (!ParseHexPair(pairs[k], data[at + k])) data[at + k] = 0;
      const uint32_t amount = static_cast<uint32_t>(table[i].amount);
      for (size_t k = 0; k < 4; ++k) data[16 + at + k] = static_cast<uint8_t>(amount >> (8 * (3 - k)));
    }
    Request q;
    q.Bytes(data);
    return Run(kSetDinner, q);
  });
}

}  // namespace qv::protocol
