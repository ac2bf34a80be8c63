#include "oldprotocol/record_replies.h"

#include "common/hex.h"
#include "common/public_func.h"
#include "hex_fields.h"
#include "oldprotocol/real_record.h"

namespace qv::old {
namespace {

using PublicFunc::ReverseHexBytes;

constexpr std::string_view kNoRecord = "OVER";

// Longer than 17 characters with ',' at 17: the time digits in front, the card behind.
bool HasCommaShape(std::string_view reply) { return reply.size() > 17 && reply[16] == ','; }

char CharAt(std::string_view text, size_t position) { return position <= text.size() ? text[position - 1] : 0; }

std::optional<double> DateTimeOf(std::string_view twelve_or_fourteen) {
  const double value = RecordTimeToDateTime(twelve_or_fourteen);
  return value;
}

// The shapes the clock-data and record reads share, the time as a text: "OVER"; the time digits
// (yyyymmddhhnnss) with ',' at 17, the flag at 15 and the card behind; the plain form of a length
// within [plain_min, plain_max] (yymmddhhnn, the card); the flagged form (yymmddhhnn, the flag,
// a card field).
RecordReply SplitRecordReply(std::string_view reply, size_t plain_min, size_t plain_max) {
  RecordReply r;
  if (reply == kNoRecord) {
    r.card = std::string(kNoRecord);
  } else if (HasCommaShape(reply)) {
    r.card = std::string(reply.substr(17));
    r.flag = reply[14];
    r.time = std::string(reply.substr(0, 14));
  } else if (reply.size() >= plain_min && reply.size() <= plain_max) {
    r.card = std::string(reply.substr(10));
    r.time = "20" + std::string(reply.substr(0, 10));
    r.flag = 0;
  } else if (reply.size() > 12) {
    r.card = std::string(reply.substr(11));
    r.card_is_field = true;
    r.time = "20" + std::string(reply.substr(0, 10));
    r.flag = reply[10];
  }
  return r;
}

}  // namespace

// The record shapes with the plain form at 28 characters only; the time, to the minute, as a
// date-time, and the card as it stands.
RecordReply ParseClockDataReply(std::string_view reply) {
  RecordReply r = SplitRecordReply(reply, 28, 28);
  if (r.time) r.date_time = DateTimeOf(r.time->substr(0, 12) + "00");
  r.time.reset();
  r.card_is_field = false;
  return r;
}

RecordReply ParseRecordReply(std::string_view reply) { return SplitRecordReply(reply, 28, 30); }

RecordReply ParseStandardRecordReply(std::string_view reply) {
  RecordReply r;
  if (reply == kNoRecord) {
    r.card = std::string(kNoRecord);
    return r;
  }
  r.card = reply.size() > 17 ? std::string(reply.substr(17)) : std::string();
  r.card_is_field = true;
  r.time = std::string(reply.substr(0, 14));
  r.flag = CharAt(reply, 15);
  const int kind = reply.size() >= 16 ? HexDigitValue(reply[15]) : -1;
  r.kind = kind < 0 ? 0 : kind;
  return r;
}

std::string BlockRecordLines(ByteView records, std::string_view century) {
  std::string hex;
  for (uint8_t b : records) AppendHex2(hex, b);
  std::string text;
  for (size_t at = 0; at < hex.size(); at += 32) {
    HexFields p(std::string_view(hex).substr(at, 32));
    const int c = HexPairValue(CharAt(p.text(), 15), CharAt(p.text(), 16));
    const int mark = c < 0 ? 239 : c;
    std::string card;
    if (mark == 0 || mark == 239 || mark == 252)
      card = ReverseHexBytes(p.Chars(1, 10));
    else if (mark == 236 || mark == 237 || mark == 238 || mark == 250 || mark == 251 || mark == 253)
      card = p.Chars(1, 10);
    else
      card = DecodeLetterCardField(p.Chars(1, 16));
    // Byte 15, byte 14, then the time digits yymmddhhnnss.
    const std::string tail = ReverseHexBytes(p.Chars(17, 32));
    const std::string_view t(tail);
    std::string time(t.substr(std::min<size_t>(4, t.size())));
    if (time.size() < 14) time = std::string(century) + time;
    text += card + '\t' + time + '\t' + std::string(t.substr(std::min<size_t>(2, t.size()), 2)) + '\t' +
            std::string(t.substr(0, 2)) + ',';
  }
  if (!text.empty()) text.pop_back();
  return text;
}

std::string BlockRawLines(ByteView records) {
  std::string hex;
  for (uint8_t b : records) AppendHex2(hex, b);
  std::string text;
  for (size_t at = 0; at < hex.size(); at += 32) {
    if (at > 0) text.push_back(',');
    text += std::string_view(hex).substr(at, 32);
  }
  return text;
}

}  // namespace qv::old
