/*
 * Builds the byte frames sent to a device and turns its replies into hex text, parsed fields and a
 * printable line, without any I/O or state kept between calls. ScanReply handles replies that
 * carry a mark, a length and an XOR check. Real records take their own path: ScanRealReply cuts
 * one reply out of the received bytes, ParseRealReply splits its text into fields, and
 * RealRecordLine formats them. Both scanners expect the reply to start at the first byte, so a
 * caller can scan again once more bytes have come in.
 */
#include "oldprotocol/qvd_frames.h"

#include <algorithm>
#include <cstdio>

#include "oldprotocol/old_text_utils.h"

namespace qv::qvd {
namespace {

constexpr uint8_t kMark[] = {0xA5, 0x5A, 0x5A};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendHex(std::string& text, uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  text.push_back(kDigits[b >> 4]);
  text.push_back(kDigits[b & 0x0F]);
}

// Characters of a complete record reply of this kind letter; 0 for no record kind.
size_t RecordTextLength(char kind) {
  switch (kind) {
    case 'a': case 'e': return 13;
    case 'b': return 19;
    case 'd': return 25;
    default: return 0;
  }
}

int32_t RecordKindNumber(char kind) {
  switch (kind) {
    case 'b': return 1;
    case 'd': return 2;
    case 'e': return 3;
    default: return 0;
  }
}

bool IsNoRecordKind(char kind) { return kind == 'O' || kind == 'K'; }

}  // namespace

Bytes WithXor(Bytes frame) {
  uint8_t check = 0;
  for (const uint8_t b : frame) check ^= b;
  frame.push_back(check);
  return frame;
}

Bytes TextCommand(std::string_view text) { return WithXor(Bytes(text.begin(), text.end())); }

ReplyScan ScanReply(ByteView received) {
  ReplyScan scan;
  if (received.size() >= 4) {
    // The mark sits at offsets 1 to 3, so a wrong one is reported after four bytes, without
    // waiting for the length.
    for (size_t i = 0; i < sizeof kMark; ++i) {
      if (received[1 + i] != kMark[i]) {
        scan.result = kBadMark;
        return scan;
      }
    }
  }
  if (received.size() < kReplyHeaderSize + 1) return scan;
  // The length is big-endian and counts data bytes only: 0x01 0x02 means 258, followed by one
  // check byte.
  const size_t n = static_cast<size_t>(received[4]) << 8 | received[5];
  if (received.size() < kReplyHeaderSize + n + 1) return scan;
  uint8_t check = 0;
  scan.data_hex.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = received[kReplyHeaderSize + i];
    check ^= b;
    char digits[3];
    std::snprintf(digits, sizeof digits, "%.2X", b);
    scan.data_hex += digits;
  }
  // The check covers the data alone, not the header as WithXor does for a whole frame.
  if (check != received[kReplyHeaderSize + n]) {
    scan.data_hex.clear();
    scan.result = kBadCheck;
    return scan;
  }
  scan.result = kOk;
  return scan;
}

// The last pair must equal the XOR of the pairs before it: "123426" passes since 0x12 ^ 0x34 is
// 0x26. That pair is compared as text, so its letters must be upper case, while earlier pairs may
// use either case.
bool VerifyRecordText(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return false;
  uint8_t check = 0;
  for (size_t i = 0; i + 2 < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    check ^= static_cast<uint8_t>(high << 4 | low);
  }
  char digits[3];
  std::snprintf(digits, sizeof digits, "%.2X", check);
  return hex.substr(hex.size() - 2) == digits;
}

Bytes RealPollFrame(uint8_t address) { return {'G', address, static_cast<uint8_t>(~address)}; }

bool IsRealRecordKind(char kind) { return RecordTextLength(kind) != 0; }

RealScan ScanRealReply(ByteView received) {
  RealScan scan;
  if (received.empty()) return scan;
  const uint8_t first = received[0];
  const char kind = static_cast<char>(first);
  if (first > 0x20 && first < 0x7F) scan.text.push_back(kind);
  else AppendHex(scan.text, first);
  size_t take = received.size();
  if (const size_t length = RecordTextLength(kind); length != 0) {
    // The letter takes one byte and each later pair of characters one more: the 19 characters of
    // 'b' need 1 + 18 / 2 = 10 bytes. Bytes past that are not counted in used.
    const size_t needed = 1 + (length - 1) / 2;
    scan.complete = received.size() >= needed;
    take = std::min(take, needed);
  } else {
    scan.complete = IsNoRecordKind(kind);
  }
  for (size_t i = 1; i < take; ++i) AppendHex(scan.text, received[i]);
  scan.used = take;
  return scan;
}

RealReply ParseRealReply(std::string_view text) {
  RealReply reply;
  if (text.empty()) return reply;
  reply.letter = text[0];
  if (IsNoRecordKind(reply.letter)) {
    reply.form = RealForm::kNoRecord;
    return reply;
  }
  const size_t length = RecordTextLength(reply.letter);
  if (length == 0 || text.size() != length) return reply;
  uint32_t value = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return reply;
    // Characters 11 to 16 form a 24-bit value. For 'a' and 'e' only 11 and 12 exist, and the
    // result is not stored.
    if (i >= 11 && i < 17) value = value << 4 | static_cast<uint32_t>(digit);
  }
  reply.form = RealForm::kRecord;
  reply.kind = RecordKindNumber(reply.letter);
  reply.card = std::string(text.substr(1, 10));
  if (reply.letter == 'b' || reply.letter == 'd') reply.value = value;
  if (reply.letter == 'd') reply.text = std::string(old::TrimText(text.substr(17, 6)));
  return reply;
}

std::optional<std::string> RealRecordLine(const RealReply& reply) {
  if (reply.form == RealForm::kNoRecord) return std::string("0");
  if (reply.form != RealForm::kRecord) return std::nullopt;
  char line[kRealLineSize];
  switch (reply.letter) {
    case 'b':
      // The precision sets a minimum of five digits, not a maximum: 123 prints as 00123, and
      // 16777215 keeps all eight.
      std::snprintf(line, sizeof line, "1%.10s%.5u", reply.card.c_str(), reply.value);
      break;
    case 'd':
      std::snprintf(line, sizeof line, "1%.10s%.5u%.6s", reply.card.c_str(), reply.value, reply.text.c_str());
      break;
    case 'e':
      std::snprintf(line, sizeof line, "1%.10s0", reply.card.c_str());
      break;
    default:
      std::snprintf(line, sizeof line, "1%.10s", reply.card.c_str());
      break;
  }
  return std::string(line);
}

}  // namespace qv::qvd
