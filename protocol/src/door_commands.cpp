// Door and access commands of group 0x02: per-door settings (the door number is the first
// request byte; reads skip the first reply byte), device-wide door values, the multi-card
// opening table, and the immediate door control and state read. A failure before the exchange
// reports 9.
#include <cstring>

#include "common/public_func.h"
#include "converters.h"
#include "qvprotocol.h"
#include "table_codec.h"

namespace qv::protocol {
namespace {

constexpr Command Door(uint16_t code) { return {.code = code, .preset = kFunctionFailed, .reply = kDataReply}; }

constexpr Command kReadPassword = Door(0x020F);
constexpr Command kSetPassword = Door(0x028F);
constexpr Command kReadOpenKind = Door(0x0210);
constexpr Command kSetOpenKind = Door(0x0290);
constexpr Command kReadTimeParam = Door(0x0211);
constexpr Command kSetTimeParam = Door(0x0291);
constexpr Command kReadControl = Door(0x0212);
constexpr Command kSetControl = Door(0x0292);
constexpr Command kReadLinkage = Door(0x0215);
constexpr Command kSetLinkage = Door(0x0295);
constexpr Command kReadEnterType = Door(0x021A);
constexpr Command kSetEnterType = Door(0x029A);
constexpr Command kReadCardCount = Door(0x021B);
constexpr Command kSetCardCount = Door(0x029B);
constexpr Command kReadCards = Door(0x021C);
constexpr Command kSetCards = Door(0x029C);
constexpr Command kReadFormatDirectory = Door(0x021D);
constexpr Command kSetFormatDirectory = Door(0x029D);
constexpr Command kControlDoor = Door(0x02C2);
constexpr Command kReadDoorState = Door(0x02C3);

constexpr size_t kPasswordText = 1024;
constexpr size_t kOpenDoorCardsPadding = 120;  // the request always carries 162 bytes

// Sends a request whose reply only has to carry data.
int32_t Send(QVProtocol& driver, const Command& command, const Request& q) {
  return QVProtocol::Guarded(command, [&]() -> int32_t {
    Reply r;
    return driver.Run(command, q, r);
  });
}

// Reads reply bytes first, first + 1, ... into the given outputs (each set only on success).
template <size_t N>
int32_t ReadBytes(QVProtocol& driver, const Command& command, const Request& q, size_t first,
                  int32_t* const (&out)[N]) {
  return QVProtocol::Guarded(command, [&]() -> int32_t {
    for (int32_t* p : out)
      if (p == nullptr) return kBadParameter;
    Reply r;
    if (int32_t rc = driver.Run(command, q, r)) return rc;
    for (size_t i = 0; i < N; ++i) *out[i] = r.data().U8(first + i);
    return kOk;
  });
}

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
    Reply r;
    if (int32_t rc = Run(kReadPassword, Request{}.U8(door), r)) return rc;
    *value = r.data().U8(1);
    PublicFunc::BinToHex(r.data().Bytes(2, 3), std::span<char>(text, 6));
    return kOk;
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
    Reply r;
    return Run(kSetPassword, Request{}.U8(door).U8(value).Bytes(password, 3), r);
  });
}

int32_t QVProtocol::ReadDoorOpenKind(int32_t* kind) { return ReadBytes(*this, kReadOpenKind, Request{}, 0, {kind}); }

int32_t QVProtocol::SetDoorOpenKind(int32_t kind) { return Send(*this, kSetOpenKind, Request{}.U8(kind)); }

int32_t QVProtocol::ReadDoorTimeParam(int32_t door, int32_t* value) {
  return ReadBytes(*this, kReadTimeParam, Request{}.U8(door), 1, {value});
}

int32_t QVProtocol::SetDoorTimeParam(int32_t door, int32_t value) {
  return Send(*this, kSetTimeParam, Request{}.U8(door).U8(value));
}

int32_t QVProtocol::ReadDoorControlParam(int32_t door, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  return ReadBytes(*this, kReadControl, Request{}.U8(door), 1, {a, b, c, d});
}

int32_t QVProtocol::SetDoorControlParam(int32_t door, int32_t a, int32_t b, int32_t c, int32_t d) {
  return Send(*this, kSetControl, Request{}.U8(door).U8(a).U8(b).U8(c).U8(d));
}

// Out: the value, the count of entries placed (at most 8) and the table (96 bytes, cleared).
int32_t QVProtocol::ReadDoorLinkageParam(int32_t door, int32_t* value, int32_t* count, DoorLinkageEntry* table) {
  return Guarded(kReadLinkage, [&]() -> int32_t {
    if (value == nullptr || count == nullptr || table == nullptr) return kBadParameter;
    Reply r;
    if (int32_t rc = Run(kReadLinkage, Request{}.U8(door), r)) return rc;
    *value = r.data().U8(1);
    *count = UnpackDoorLinkage(r.data(), table);
    return kOk;
  });
}

// A count past the table's 8 entries is refused with 12.
int32_t QVProtocol::SetDoorLinkageParam(int32_t door, int32_t value, int32_t count, const DoorLinkageEntry* table) {
  return Guarded(kSetLinkage, [&]() -> int32_t {
    if (count < 0 || count > kDoorLinkageEntries || (count > 0 && table == nullptr)) return kBadParameter;
    Request q;
    q.U8(door).U8(value).U8(count);
    for (int32_t i = 0; i < count; ++i) q.U8(LinkageByte(table[i]));
    Reply r;
    return Run(kSetLinkage, q, r);
  });
}

int32_t QVProtocol::ReadDoorReaderEnterType(int32_t door, int32_t* type) {
  return ReadBytes(*this, kReadEnterType, Request{}.U8(door), 1, {type});
}

int32_t QVProtocol::SetDoorReaderEnterType(int32_t door, int32_t type) {
  return Send(*this, kSetEnterType, Request{}.U8(door).U8(type));
}

int32_t QVProtocol::ReadCardCountOfOpenDoor(int32_t* count) {
  return ReadBytes(*this, kReadCardCount, Request{}, 0, {count});
}

int32_t QVProtocol::SetCardCountOfOpenDoor(int32_t count) { return Send(*this, kSetCardCount, Request{}.U8(count)); }

// Out: the value and ten card numbers as decimal texts in 16-byte slots (160 bytes, cleared).
int32_t QVProtocol::ReadCardArrayOfOpenDoor(int32_t number, int32_t* value, char* cards) {
  return Guarded(kReadCards, [&]() -> int32_t {
    if (value == nullptr || cards == nullptr) return kBadParameter;
    Reply r;
    if (int32_t rc = Run(kReadCards, Request{}.U8(number), r)) return rc;
    *value = r.data().U8(1);
    UnpackOpenDoorCards(r.data(), cards);
    return kOk;
  });
}

int32_t QVProtocol::SetCardArrayOfOpenDoor(int32_t number, int32_t value, const char* cards) {
  return Guarded(kSetCards, [&]() -> int32_t {
    if (cards == nullptr) return kBadParameter;
    Request q;
    q.U8(number).U8(value);
    PackOpenDoorCards(cards, q);
    q.Zeros(kOpenDoorCardsPadding);
    Reply r;
    return Run(kSetCards, q, r);
  });
}

int32_t QVProtocol::ReadCardFormatDirectory(int32_t* value) {
  return ReadBytes(*this, kReadFormatDirectory, Request{}, 0, {value});
}

int32_t QVProtocol::SetCardFormatDirectory(int32_t value) {
  return Send(*this, kSetFormatDirectory, Request{}.U8(value));
}

int32_t QVProtocol::RealControlDoor(int32_t action) { return Send(*this, kControlDoor, Request{}.U8(action)); }

int32_t QVProtocol::RealReadDoorState(int32_t* state) {
  return Guarded(kReadDoorState, [&]() -> int32_t {
    if (state == nullptr) return kBadParameter;
    *state = 0;
    Reply r;
    if (int32_t rc = Run(kReadDoorState, Request{}, r)) return rc;
    *state = static_cast<int32_t>(r.data().BE32(0));
    return kOk;
  });
}

}  // namespace qv::protocol
