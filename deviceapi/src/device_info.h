// What the device API keeps per clock id on a link: the identity the identify component
// reported, the formats a current-protocol device gave, the language, and the old protocol's
// line settings for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "identify/iqvidentify.h"

namespace qv::deviceapi {

// Protocol kinds in the identity; a kind above kHighestOldProtocolKind speaks the current protocol.
constexpr int32_t kUnknownProtocolKind = 0;
constexpr int32_t kOldProtocolKind = 1;
constexpr int32_t kHighestOldProtocolKind = 3;
constexpr int32_t kCurrentProtocolKind = 4;

// How a clock id answers in compatibility mode.
enum class ProbeMode : int32_t {
  kNotProbed = 0,
  kAsGiven = 1,   // under the clock id itself
  kHexDigits = 2, // under its hexadecimal digits read as a decimal number (18 -> 12)
};

constexpr size_t kFormatTextSize = 50;

struct TDeviceInfo {
  int32_t clock_id = 0;
  TClockIdentity identity{};
  char record_format[kFormatTextSize]{};
  int32_t record_format_length = 0;
  char namelist_format[kFormatTextSize]{};
  int32_t namelist_format_length = 0;
  int32_t language = 0;
  int32_t card_length = 0;  // nothing writes it: it reads 0
  uint8_t check_byte = 0;
  uint8_t parity = 0;
  // Per clock id rather than tables over every possible id: called once successfully, and the
  // form it answers under in compatibility mode.
  bool called_before = false;
  ProbeMode probe_mode = ProbeMode::kNotProbed;
};

#pragma pack(push, 1)
// The formats of the current clock id as one block.
struct TFormatBlock {
  uint8_t zero_head[9];
  char record_format[kFormatTextSize];
  int32_t record_format_length;
  char namelist_format[kFormatTextSize];
  int32_t namelist_format_length;
  uint8_t zero_mid[4];
  int32_t language;
  int32_t card_length;
  uint8_t zero_tail[3];
  uint8_t check_byte;
};
#pragma pack(pop)
static_assert(sizeof(TFormatBlock) == 133);
static_assert(offsetof(TFormatBlock, record_format) == 9);
static_assert(offsetof(TFormatBlock, record_format_length) == 59);
static_assert(offsetof(TFormatBlock, namelist_format) == 63);
static_assert(offsetof(TFormatBlock, namelist_format_length) == 113);
static_assert(offsetof(TFormatBlock, language) == 121);
static_assert(offsetof(TFormatBlock, card_length) == 125);
static_assert(offsetof(TFormatBlock, check_byte) == 132);

// The entries of one link, by clock id. Entries are made on first use and live as long as the
// list; references to them stay valid (map nodes do not move). The lock covers lookups and
// inserts only: one link's calls do not overlap, so an entry is used by one thread at a time.
class TDeviceInfoList {
 public:
  TDeviceInfo& Get(int32_t clock_id) {
    std::lock_guard lock(mu_);
    auto [it, made] = entries_.try_emplace(clock_id);
    if (made) it->second.clock_id = clock_id;
    return it->second;
  }
  size_t size() const {
    std::lock_guard lock(mu_);
    return entries_.size();
  }

 private:
  mutable std::mutex mu_;
  std::map<int32_t, TDeviceInfo> entries_;
};

}  // namespace qv::deviceapi
