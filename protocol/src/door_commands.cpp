// Door and access commands of group 0x02: per-door settings (the door number is the first
// request byte; reads skip the first reply byte), device-wide door values, the multi-card
// opening table, and the immediate door control and state read. A failure before the exchange
// reports 9.
#include <cstring>

#include "common/public_func.h"
#include "converters.h"
#include "qvprotocol.h"
#include "table_codec.h"
#include "value_exchange.h"

namespace qv::protocol {
namespace {

constexpr Command Door(uint16_t code) { return {.code = code, .preset = kFunctionFailed, .reply = kDataReply}; }

constexpr Command kReadPassword = Door(0x020F);
constexpr Command kSetPassword = Door(0x028F);
// The value reads leave their outputs alone unless the exchange succeeds.
constexpr auto kSetOnSuccess = Outputs::kRequiredSetOnSuccess;
constexpr ValueExchange kReadOpenKind{.command = Door(0x0210), .reply = {ReplyField{0}}, .outputs = kSetOnSuccess};
constexpr ValueExchange kSetOpenKind{.command = Door(0x0290), .request = {1}};
constexpr ValueExchange kReadTimeParam{
    .command = Door(0x0211), .request = {1}, .reply = {ReplyField{1}}, .outputs = kSetOnSuccess};
constexpr ValueExchange kSetTimeParam{.command = Door(0x0291), .request = {1, 1}};
constexpr ValueExchange kReadControl{.command = Door(0x0212),
                                     .request = {1},
                                     .reply = {ReplyField{1}, ReplyField{2}, ReplyField{3}, ReplyField{4}},
                                     .outputs = kSetOnSuccess};
constexpr ValueExchange kSetControl{.command = Door(0x0292), .request = {1, 1, 1, 1, 1}};
constexpr Command kReadLinkage = Door(0x0215);
constexpr Command kSetLinkage = Door(0x0295);
constexpr ValueExchange kReadEnterType{
    .command = Door(0x021A), .request = {1}, .reply = {ReplyField{1}}, .outputs = kSetOnSuccess};
constexpr ValueExchange kSetEnterType{.command = Door(0x029A), .request = {1, 1}};
constexpr ValueExchange kReadCardCount{.command = Door(0x021B), .reply = {ReplyField{0}}, .outputs = kSetOnSuccess};
constexpr ValueExchange kSetCardCount{.command = Door(0x029B), .request = {1}};
constexpr Command kReadCards = Door(0x021C);
constexpr Command kSetCards = Door(0x029C);
constexpr ValueExchange kReadFormatDirectory{
    .command = Door(0x021D), .reply = {ReplyField{0}}, .outputs = kSetOnSuccess};
constexpr ValueExchange kSetFormatDirectory{.command = Door(0x029D), .request = {1}};
constexpr ValueExchange kControlDoor{.command = Door(0x02C2), .request = {1}};
constexpr ValueExchange kReadDoorState{
    .command = Door(0x02C3), .reply = {ReplyField{0, 4}}, .outputs = Outputs::kRequired};

constexpr size_t kPasswordText = 1024;
constexpr size_t kOpenDoorCardsPadding = 120;  // the request always carries 162 bytes

// A password pair: "FF" in either case, or two decimal digits read as hex (packed decimal).
bool PasswordByte(const char* pair, uint8_t& out) {
  const bool ff = (pair[0] == 'F' || pair[0] == 'f') && (pair[1] == 'F' || pair[1] == 'f');
  const bool digits = pair[0] >= '0' && pair[0] <= '9' && pair[1] >= '0' && pair[1] <= '9';
  if (!ff && !digits) return false;
  return ParseHexPair(std::string_view(pair, 2), out);
}

}  // namespace

// Out: the value and the three password bytes as six hex digits (1024 bytes, cleared first).
int32_t QVProtocol::ReadDoorPassword(int32_t door, int32_t* value, char* text) {
  return Guarded(kReadPassword, [&]() -> int32_t {
    if (value == nullptr || text == nullptr) return kBadParameter;
    std::memset(text, 0, kPasswordText);
    return Run(kReadPassword, Request{}.U8(door), [&](ReplyView d) {
      *value = d.U8(1);
      PublicFunc::BinToHex(d.Bytes(2, 3), std::span<char>(text, 6));
      return kOk;
    });
  });
}

// The text is three pairs (characters 1-2, 3-4, 5-6) of decimal digits or "FF"; any other pair
// gives 9 before anything is sent. The caller's text is only read.
int32_t QVProtocol::SetDoorPassword(int32_t door, int32_t value, const char* text) {
  return Guarded(kSetPassword, [&]() -> int32_t {
    if (text == nullptr) return kFunctionFailed;
    const size_t length = strnlen(text, 6);
    uint8_t password[3] = {};
    for (size_t i = 0; i < 3; ++i)
      if (2 * i + 2 > length || !PasswordByte(text + 2 * i, password[i])) return kFunctionFailed;
    return Run(kSetPassword, Request{}.U8(door).U8(value).Bytes(password, 3));
  });
}

int32_t QVProtocol::ReadDoorOpenKind(int32_t* kind) { return ExchangeValues(*this, kReadOpenKind, {}, {kind}); }

int32_t QVProtocol::SetDoorOpenKind(int32_t kind) { return ExchangeValues(*this, kSetOpenKind, {kind}, {}); }

int32_t QVProtocol::ReadDoorTimeParam(int32_t door, int32_t* value) {
  return ExchangeValues(*this, kReadTimeParam, {door}, {value});
}

int32_t QVProtocol::SetDoorTimeParam(int32_t door, int32_t value) {
  return ExchangeValues(*this, kSetTimeParam, {door, value}, {});
}

int32_t QVProtocol::ReadDoorControlParam(int32_t door, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  return ExchangeValues(*this, kReadControl, {door}, {a, b, c, d});
}

int32_t QVProtocol::SetDoorControlParam(int32_t door, int32_t a, int32_t b, int32_t c, int32_t d) {
  return ExchangeValues(*this, kSetControl, {door, a, b, c, d}, {});
}

// Out: the value, the count of entries placed (at most 8) and the table (96 bytes, cleared).
int32_t QVProtocol::ReadDoorLinkageParam(int32_t door, int32_t* value, int32_t* count, DoorLinkageEntry* table) {
  return Guarded(kReadLinkage, [&]() -> int32_t {
    if (value == nullptr || count == nullptr || table == nullptr) return kBadParameter;
    return Run(kReadLinkage, Request{}.U8(door), [&](ReplyView d) {
      *value = d.U8(1);
      *count = UnpackDoorLinkage(d, table);
      return kOk;
    });
  });
}

// A count past the table's 8 entries is refused with 12.
int32_t QVProtocol::SetDoorLinkageParam(int32_t door, int32_t value, int32_t count, const DoorLinkageEntry* table) {
  return Guarded(kSetLinkage, [&]() -> int32_t {
    if (count < 0 || count > kDoorLinkageEntries || (count > 0 && table == nullptr)) return kBadParameter;
    Request q;
    q.U8(door).U8(value).U8(count);
    for (int32_t i = 0; i < count; ++i) q.U8(LinkageByte(table[i]));
    return Run(kSetLinkage, q);
  });
}

int32_t QVProtocol::ReadDoorReaderEnterType(int32_t door, int32_t* type) {
  return ExchangeValues(*this, kReadEnterType, {door}, {type});
}

int32_t QVProtocol::SetDoorReaderEnterType(int32_t door, int32_t type) {
  return ExchangeValues(*this, kSetEnterType, {door, type}, {});
}

int32_t QVProtocol::ReadCardCountOfOpenDoor(int32_t* count) {
  return ExchangeValues(*this, kReadCardCount, {}, {count});
}

int32_t QVProtocol::SetCardCountOfOpenDoor(int32_t count) { return ExchangeValues(*this, kSetCardCount, {count}, {}); }

// Out: the value and ten card numbers as decimal texts in 16-byte slots (160 bytes, cleared).
int32_t QVProtocol::ReadCardArrayOfOpenDoor(int32_t number, int32_t* value, char* cards) {
  return Guarded(kReadCards, [&]() -> int32_t {
    if (value == nullptr || cards == nullptr) return kBadParameter;
    return Run(kReadCards, Request{}.U8(number), [&](ReplyView d) {
      *value = d.U8(1);
      UnpackOpenDoorCards(d, cards);
      return kOk;
    });
  });
}

int32_t QVProtocol::SetCardArrayOfOpenDoor(int32_t number, int32_t value, const char* cards) {
  return Guarded(kSetCards, [&]() -> int32_t {
    if (cards == nullptr) return kBadParameter;
    Request q;
    q.U8(number).U8(value);
    PackOpenDoorCards(cards, q);
    q.Zeros(kOpenDoorCardsPadding);
    return Run(kSetCards, q);
  });
}

int32_t QVProtocol::ReadCardFormatDirectory(int32_t* value) {
  return ExchangeValues(*this, kReadFormatDirectory, {}, {value});
}

int32_t QVProtocol::SetCardFormatDirectory(int32_t value) {
  return ExchangeValues(*this, kSetFormatDirectory, {value}, {});
}

int32_t QVProtocol::RealControlDoor(int32_t action) { return ExchangeValues(*this, kControlDoor, {action}, {}); }

int32_t QVProtocol::RealReadDoorState(int32_t* state) { return ExchangeValues(*this, kReadDoorState, {}, {state}); }

}  // namespace qv::protocol
