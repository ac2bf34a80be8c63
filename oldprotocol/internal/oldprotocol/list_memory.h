// The name lists as a device keeps them in memory, and the card buckets of the broadcast
// download.
//
// A list has an index of 256 little-endian 16-bit page numbers (one chain head per bucket) and
// chains of 256-byte flash pages: 16 entries of 16 bytes, the page's last two bytes (little
// endian) naming the next page of the bucket. Page numbers run from 1 to 4095; 0 and anything
// above 4095 end a chain. An entry holds the 8-byte list card field (byte 7 = 0xFF: empty) and
// six data bytes. Everything here works on bounded views.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "oldprotocol/card_codec.h"

namespace qv::old {

inline constexpr size_t kListIndexBytes = 512;
inline constexpr size_t kListPageBytes = 256;
inline constexpr size_t kListEntryBytes = 16;
inline constexpr uint16_t kLastListPage = 4095;
inline constexpr size_t kListBuckets = 256;

// Index addresses of the three lists.
inline constexpr int32_t kDoorPassListIndex = 512;
inline constexpr int32_t kAllowedListIndex = 1024;
inline constexpr int32_t kBlackListIndex = 1536;

// The record a batch read hands the host per entry (39 bytes, zeroed first): the card text in
// bytes 0..15, the prefix text in 16..26 (each closed by a zero when shorter than its field),
// the entry's data bytes in 27..32 (lists with data), 0 behind.
inline constexpr size_t kListRecordSize = 39;
inline constexpr size_t kListRecordCard = 0;
inline constexpr size_t kListRecordPrefix = 16;
inline constexpr size_t kListRecordData = 27;
inline constexpr size_t kListEntryDataBytes = 6;

using ListChainHeads = std::array<uint16_t, kListBuckets>;

// The chain head of every bucket from the index; numbers above 4095 read as 0 (none).
ListChainHeads ReadListChainHeads(ByteView index);
// The page after this one in its chain (0 when the chain ends there).
uint16_t NextListPage(ByteView page);

enum class ChainWalk {
  kDone,
  kReadFailed,
  kLoop,  // a chain led back to a page already read: the list memory is corrupt
};
// Reads every bucket's chain, bucket 0 first, into `pages` in the order read. `before_read`
// (when given) is told the bucket and page before each read; `read` fills the 256 bytes of a
// page and answers false when it could not. Each page is read at most once.
ChainWalk WalkListChains(const ListChainHeads& heads, const std::function<bool(uint16_t, MutableByteView)>& read,
                         const std::function<void(size_t, uint16_t)>& before_read, std::vector<Bytes>& pages);

// Fills up to `capacity` records of kListRecordSize bytes at `out` from the occupied entries of
// the pages, in order; the card reads as the slot's device writes it. Returns the records written.
size_t UnpackListPages(const std::vector<Bytes>& pages, const CardSlotIdentity& identity, bool with_data, uint8_t* out,
                       size_t capacity);

// The bucket of a card: its decimal digits (a "0" put in front of an odd count) taken in pairs,
// summed modulo 256. nullopt for an empty card or one with other characters.
std::optional<uint8_t> CardBucket(std::string_view card);

// The door-pass period mask of a run of 8-digit periods (hhmm start, hhmm end; a group of four
// starting with "24" stands for 2359) as 12 upper-case hex digits: 48 half-hour slots, slot q in
// byte q / 8, bit q % 8. Each period sets its start slot and every later one, then clears every
// slot after its end slot. nullopt for an empty run, a length that is not a multiple of 8, or a
// time that is not one of the day.
std::optional<std::string> DoorPeriodMask(std::string_view periods);

}  // namespace qv::old
