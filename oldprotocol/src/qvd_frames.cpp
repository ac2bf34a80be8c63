#include "oldprotocol/qvd_frames.h"

#include <cstdio>

namespace qv::qvd {
namespace {

constexpr uint8_t kMark[] = {0xA5, 0x5A, 0x5A};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Bytes TextCommand(std::string_view text) {
  Bytes out(text.begin(), text.end());
  uint8_t check = 0;
  for (const char c : text) check ^= static_cast<uint8_t>(c);
  out.push_back(check);
  return out;
}

ReplyScan ScanReply(ByteView received) {
  ReplyScan scan;
  if (received.size() >= 4) {
    for (size_t i = 0; i < sizeof kMark; ++i) {
      if (received[1 + i] != kMark[i]) {
        scan.result = kBadMark;
        return scan;
      }
    }
  }
  if (received.size() < kReplyHeaderSize + 1) return scan;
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
  if (check != received[kReplyHeaderSize + n]) {
    scan.data_hex.clear();
    scan.result = kBadCheck;
    return scan;
  }
  scan.result = kOk;
  return scan;
}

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

}  // namespace qv::qvd
