// Scheduling (0x0201/0x0281), device work time (0x0202/0x0282) and the group setup
// (0x0203/0x0283): a bitmap of 256 groups, group n being bit n mod 8 of byte n div 8. The host
// sees the bitmap raw, as 256 characters of '1'/'0', or as a range list such as "0-2,5,".
#include <cstring>
#include <string>
#include <string_view>

#include "converters.h"
#include "qvprotocol.h"
#include "value_exchange.h"

namespace qv::protocol {
namespace {

constexpr size_t kOutBuffer = 1024;  // the out buffers of the reads
constexpr size_t kGroups = 256;
constexpr size_t kGroupBytes = kGroups / 8;

constexpr Command kReadScheduling{.code = 0x0201};
constexpr Command kSetScheduling{.code = 0x0281};
constexpr ValueExchange kReadWorkTime{
    .command = {.code = 0x0202},
    .reply = {ReplyField{0}, ReplyField{1}, ReplyField{2}, ReplyField{3}, ReplyField{4}, ReplyField{5}}};
constexpr ValueExchange kWriteWorkTime{.command = {.code = 0x0282}, .request = {1, 1, 1, 1, 1, 1}};
constexpr Command kReadGroups{.code = 0x0203};
constexpr Command kSetGroups{.code = 0x0283, .reply = kAnyReply.EchoesOverReply()};

using GroupBitmap = std::array<uint8_t, kGroupBytes>;

bool GroupSet(const GroupBitmap& bitmap, size_t group) { return bitmap[group / 8] >> (group % 8) & 1; }
void SetGroup(GroupBitmap& bitmap, size_t group) { bitmap[group / 8] |= static_cast<uint8_t>(1u << (group % 8)); }

// A group number of a range list: decimal 0..255, blanks around it allowed.
bool ParseGroup(std::string_view text, size_t& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  int64_t value = 0;
  if (!ParseDecimal(text, value) || value < 0 || value >= static_cast<int64_t>(kGroups)) return false;
  out = static_cast<size_t>(value);
  return true;
}

// Items separated by ','; an item with '-' after its first character is a closed range (an end
// below the start sets nothing). False for any item that is not a group number.
bool ParseRangeList(std::string_view text, GroupBitmap& bitmap) {
  bitmap.fill(0);
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    text = comma == text.npos ? std::string_view{} : text.substr(comma + 1);
    if (item.empty()) continue;
    const size_t dash = item.find('-', 1);
    size_t first = 0, last = 0;
    if (dash == item.npos) {
      if (!ParseGroup(item, first)) return false;
      last = first;
    } else if (!ParseGroup(item.substr(0, dash), first) || !ParseGroup(item.substr(dash + 1), last)) {
      return false;
    }
    for (size_t g = first; g <= last; ++g) SetGroup(bitmap, g);
  }
  return true;
}

// Runs of set groups as "a-b," or "a,"; a run still open at group 255 always reads "a-255,".
std::string FormatRangeList(const GroupBitmap& bitmap) {
  std::string out;
  size_t g = 0;
  while (g < kGroups) {
    if (!GroupSet(bitmap, g)) {
      ++g;
      continue;
    }
    const size_t first = g;
    while (g < kGroups && GroupSet(bitmap, g)) ++g;
    const size_t last = g - 1;
    out += FormatDecimal(static_cast<int64_t>(first));
    if (last > first || last == kGroups - 1) {
      out += '-';
      out += FormatDecimal(static_cast<int64_t>(last));
    }
    out += ',';
  }
  return out;
}

int32_t ReadBitmap(QVProtocol& driver, GroupBitmap& bitmap) {
  bitmap.fill(0);
  return driver.Run(kReadGroups, Request{}, [&](ReplyView d) {
    d.CopyOut(0, kGroupBytes, bitmap.data(), bitmap.size());
    return kOk;
  });
}

// Writes `text` into a caller buffer of kOutBuffer bytes (cleared first).
void PutText(const std::string& text, char* out) {
  std::memset(out, 0, kOutBuffer);
  std::memcpy(out, text.data(), std::min(text.size(), kOutBuffer - 1));
}

}  // namespace

// Out: d0, and the data after it in `block` (1024 bytes, cleared first).
int32_t QVProtocol::CmdReadDeviceScheduling(int32_t* first, uint8_t* block) {
  return Guarded(kReadScheduling, [&]() -> int32_t {
    if (first) *first = 0;
    if (block) std::memset(block, 0, kOutBuffer);
    return Run(kReadScheduling, Request{}, [&](ReplyView d) {
      if (first) *first = d.U8(0);
      if (block) d.CopyOut(1, d.size(), block, kOutBuffer);
      return kOk;
    });
  });
}

int32_t QVProtocol::CmdSetDeviceScheduling(int32_t value) {
  return Guarded(kSetScheduling, [&]() -> int32_t {
    return Run(kSetScheduling, Request{}.U8(static_cast<uint32_t>(value)));
  });
}

int32_t QVProtocol::ReadDeviceWorkTime(int32_t* v) {
  if (v == nullptr) return kBadParameter;
  return ExchangeValues(*this, kReadWorkTime, {}, {v, v + 1, v + 2, v + 3, v + 4, v + 5});
}

int32_t QVProtocol::WriteDeviceWorkTime(const int32_t* v) {
  if (v == nullptr) return kBadParameter;
  return ExchangeValues(*this, kWriteWorkTime, {v[0], v[1], v[2], v[3], v[4], v[5]}, {});
}

// Out: every data byte of the reply (1024 bytes, cleared first).
int32_t QVProtocol::CmdReadDeviceGroupSetup(uint8_t* bitmap) {
  return Guarded(kReadGroups, [&]() -> int32_t {
    if (bitmap) std::memset(bitmap, 0, kOutBuffer);
    return Run(kReadGroups, Request{}, [&](ReplyView d) {
      if (bitmap) d.CopyOut(0, d.size(), bitmap, kOutBuffer);
      return kOk;
    });
  });
}

int32_t QVProtocol::CmdSetDeviceGroupSetup(const uint8_t* bitmap) {
  return Guarded(kSetGroups, [&]() -> int32_t {
    if (bitmap == nullptr) return kBadParameter;
    return Run(kSetGroups, Request{}.Bytes(bitmap, kGroupBytes));
  });
}

// Out: 256 characters, '1' for each set group (1024 bytes, cleared first; empty on failure).
int32_t QVProtocol::NewReadDeviceGroupSetup(char* group_text) {
  return Guarded(kReadGroups, [&]() -> int32_t {
    if (group_text) std::memset(group_text, 0, kOutBuffer);
    GroupBitmap bitmap;
    if (int32_t rc = ReadBitmap(*this, bitmap)) return rc;
    if (group_text)
      for (size_t g = 0; g < kGroups; ++g) group_text[g] = GroupSet(bitmap, g) ? '1' : '0';
    return kOk;
  });
}

// Character n sets group n when it is '1'; a text shorter than 256 characters is refused and
// characters after the 256th are not read.
int32_t QVProtocol::NewSetDeviceGroupSetup(const char* group_text) {
  return Guarded(kSetGroups, [&]() -> int32_t {
    if (group_text == nullptr || strnlen(group_text, kGroups) < kGroups) return kBadParameter;
    GroupBitmap bitmap{};
    for (size_t g = 0; g < kGroups; ++g)
      if (group_text[g] == '1') SetGroup(bitmap, g);
    return CmdSetDeviceGroupSetup(bitmap.data());
  });
}

// Out: the range list (1024 bytes, cleared first).
int32_t QVProtocol::ReadGroupByteChecks(char* range_text) {
  return Guarded(kReadGroups, [&]() -> int32_t {
    if (range_text) std::memset(range_text, 0, kOutBuffer);
    GroupBitmap bitmap;
    if (int32_t rc = ReadBitmap(*this, bitmap)) return rc;
    if (range_text) PutText(FormatRangeList(bitmap), range_text);
    return kOk;
  });
}

// A text with an item that is not a group number 0..255 is refused before anything is sent; an
// empty text clears every group.
int32_t QVProtocol::WriteGroupByteChecks(const char* range_text) {
  return Guarded(kSetGroups, [&]() -> int32_t {
    GroupBitmap bitmap{};
    if (range_text != nullptr && !ParseRangeList(range_text, bitmap)) return kBadParameter;
    return CmdSetDeviceGroupSetup(bitmap.data());
  });
}

}  // namespace qv::protocol
