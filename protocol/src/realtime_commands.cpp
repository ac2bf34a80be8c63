// Real-time record commands of group 0x0B: the card event the device holds right now (0x0B01)
// and the host's answer to it (0x0B02), in an earlier and a later form.
#include <array>
#include <cstring>
#include <string>

#include "common/public_func.h"
#include "converters.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr Command kQuery{.code = 0x0B01, .reply = kDataReply};
// The earlier answer is judged by its own check, the later one by the device status first.
constexpr Command kAnswer{.code = 0x0B02, .reply = kDataReply};
constexpr Command kAnswerWithStatus{.code = 0x0B02, .reply = kDataReply.Status()};

constexpr size_t kCardDigits = 16;
constexpr size_t kFullRecord = 16;  // a record is present from this many reply bytes on

// Record layout in the reply to 0x0B01.
constexpr size_t kCardAt = 1;
constexpr size_t kValuesAt = 9;
constexpr size_t kValueAt = 12;

// The card number's 8 bytes, big-endian, from a decimal text.
bool CardBytesFromDecimal(std::string_view text, std::array<uint8_t, 8>& out) {
  uint64_t number = 0;
  if (!ParseUnsignedDecimal(text, number)) return false;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(number >> (8 * (out.size() - 1 - i)));
  return true;
}

}  // namespace

// Out: the record's fields; its card number points at text held by this object until the next
// query. Cleared first.
int32_t QVProtocol::NewRealtimeContranmitQry(TRealTimeQueryRecord* record) {
  return Guarded(kQuery, [&]() -> int32_t {
    if (record == nullptr) return kBadParameter;
    realtime_card_text_.fill('\0');
    *record = TRealTimeQueryRecord{};
    record->card_number = realtime_card_text_.data();
    Reply r;
    if (int32_t rc = Run(kQuery, Request{}, r)) return rc;
    const ReplyView d = r.data();
    uint8_t card[8];
    d.CopyOut(kCardAt, sizeof card, card, sizeof card);
    PublicFunc::BinToHex(card, std::span<char>(realtime_card_text_.data(), kCardDigits));
    record->first = d.U8(0);
    record->value1 = d.U8(kValuesAt);
    record->value2 = d.U8(kValuesAt + 1);
    record->value3 = d.U8(kValuesAt + 2);
    record->value = d.BE32(kValueAt);
    return kOk;
  });
}

int32_t QVProtocol::RealtimeContranmitQry(TRealTimeQueryRecord* record) { return NewRealtimeContranmitQry(record); }

// The earlier answer, card form only: card number (8 bytes from hex digits), kind byte, the
// first two values big-endian and the third lowest byte first. The device must answer 0 and
// the third value (lowest byte first).
int32_t QVProtocol::NewRealtimeBack(const char* card_number, int32_t kind, int32_t value1, int32_t value2,
                                    int32_t value3) {
  return Guarded(kFunctionFailed, [&]() -> int32_t {
    std::array<uint8_t, 8> card{};
    if (card_number == nullptr || !LeftPaddedHexBytes(card_number, card)) return kFunctionFailed;
    Request q;
    q.Bytes(card).U8(static_cast<uint32_t>(kind)).BE32(static_cast<uint32_t>(value1));
    q.BE32(static_cast<uint32_t>(value2)).LE32(static_cast<uint32_t>(value3));
    Reply r;
    if (int32_t rc = Run(kAnswer, q, r)) return rc;
    const ReplyView d = r.data();
    return d.U8(0) == 0 && d.LE32(1) == static_cast<uint32_t>(value3) ? kOk : kFunctionFailed;
  });
}

int32_t QVProtocol::RealtimeBack(const char* card_number, int32_t kind, int32_t value1, int32_t value2,
                                 int32_t value3) {
  return NewRealtimeBack(card_number, kind, value1, value2, value3);
}

// Out: whether a whole record came, and the record (146 bytes, cleared first). The card number
// is 16 upper-case hex digits with `hex_card`, else the decimal number of its 8 bytes. A reply
// of one byte fills only the first field; 2 to 15 bytes hand out nothing.
int32_t QVProtocol::NewRealReadRecord(int32_t hex_card, uint8_t* present, TRealTimeRecord* record) {
  return Guarded(kFunctionFailed, [&]() -> int32_t {
    if (present == nullptr || record == nullptr) return kBadParameter;
    *present = 0;
    std::memset(record, 0, sizeof *record);
    Reply r;
    if (int32_t rc = Run(kQuery, Request{}, r)) return rc;
    const ReplyView d = r.data();
    if (d.size() == 1) record->first = d.U8(0);
    if (d.size() < kFullRecord) return kOk;
    *present = 1;
    record->first = d.U8(0);
    if (hex_card != 0) {
      PublicFunc::BinToHex(d.Bytes(kCardAt, 8), std::span<char>(record->card_number, kCardDigits));
    } else {
      const std::string digits = FormatDecimalPadded(d.BE(kCardAt, 8), 1);
      std::memcpy(record->card_number, digits.data(), digits.size());
    }
    record->value1 = d.U8(kValuesAt);
    record->value2 = d.U8(kValuesAt + 1);
    record->value3 = d.U8(kValuesAt + 2);
    record->value = d.BE32(kValueAt);
    return kOk;
  });
}

// Kind 0 answers the card: 0, the card number (hex digits packed with `hex_card`, else the
// decimal number big-endian), three big-endian values; the device answers a status and the
// third value. Any other kind sends a text for the device to show and gets a status back.
int32_t QVProtocol::NewRealFeedBack(int32_t hex_card, int32_t kind, const char* text, const char* card_number,
                                    int32_t value1, int32_t value2, int32_t value3, int32_t /*unused*/) {
  return Guarded(kFunctionFailed, [&]() -> int32_t {
    const uint8_t kind_byte = static_cast<uint8_t>(kind);
    Request q;
    Reply r;
    if (kind_byte != 0) {
      q.U8(kind_byte).TextZ(TextArg(text));
      return Run(kAnswerWithStatus, q, r);
    }
    std::array<uint8_t, 8> card{};
    const std::string_view card_text = TextArg(card_number);
    const bool readable = hex_card != 0 ? LeftPaddedHexBytes(card_text, card) : CardBytesFromDecimal(card_text, card);
    if (card_number == nullptr || !readable) return kFunctionFailed;
    q.U8(0).Bytes(card).BE32(static_cast<uint32_t>(value1)).BE32(static_cast<uint32_t>(value2));
    q.BE32(static_cast<uint32_t>(value3));
    if (int32_t rc = Run(kAnswerWithStatus, q, r)) return rc;
    return r.data().BE32(1) == static_cast<uint32_t>(value3) ? kOk : kFunctionFailed;
  });
}

}  // namespace qv::protocol
