/*
 * Decodes card lists stored as chains of flash pages, one chain per bucket, where page number 0
 * ends a chain. The index yields the chain heads, the walk follows the link in each page's last
 * two bytes and gathers the pages through the caller's reader, and the unpacking turns their
 * entries into fixed-size records. Two text helpers prepare cards for sending: one picks the
 * bucket, the other builds the half-hour mask. Nothing is kept between calls.
 */
#include "oldprotocol/list_memory.h"

#include <bitset>
#include <cstring>

#include "common/hex.h"
#include "oldprotocol/old_text_utils.h"

namespace qv::old {
namespace {

constexpr size_t kEmptyMarkByte = 7;
constexpr uint8_t kEmptyMark = 0xFF;
constexpr size_t kEntryDataOffset = 8;
constexpr int kSlotsPerDay = 48;
constexpr int kMinutesPerSlot = 30;

uint16_t LittleEndian16(ByteView v, size_t at) {
  return static_cast<uint16_t>(ByteAt(v, at) | ByteAt(v, at + 1) << 8);
}

// Anything past the last list page counts as the end of the chain, which also keeps page numbers
// inside the `seen` set of WalkListChains.
uint16_t PageOrNone(uint16_t page) { return page > kLastListPage ? 0 : page; }

// Minutes after midnight of "hhmm"; nullopt when it is not a time of the day.
std::optional<int> MinuteOfDay(std::string_view hhmm) {
  // Needs four characters, since they are indexed below; DoorPeriodMask ensures it by taking only
  // lengths that are multiples of eight.
  for (char c : hhmm)
    if (c < '0' || c > '9') return std::nullopt;
  const int hour = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
  const int minute = (hhmm[2] - '0') * 10 + (hhmm[3] - '0');
  if (hour > 23 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

// Fills the field with the text; a shorter text is closed by a zero (the record is zeroed).
void PutField(uint8_t* field, size_t size, std::string_view text) {
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

}  // namespace

ListChainHeads ReadListChainHeads(ByteView index) {
  ListChainHeads heads{};
  for (size_t r = 0; r < kListBuckets; ++r) heads[r] = PageOrNone(LittleEndian16(index, 2 * r));
  return heads;
}

uint16_t NextListPage(ByteView page) { return PageOrNone(LittleEndian16(page, kListPageBytes - 2)); }

ChainWalk WalkListChains(const ListChainHeads& heads, const std::function<bool(uint16_t, MutableByteView)>& read,
                         const std::function<void(size_t, uint16_t)>& before_read, std::vector<Bytes>& pages) {
  // Shared by all buckets, so a page reached from two chains counts as a loop too, and no page is
  // read twice.
  std::bitset<kLastListPage + 1> seen;
  for (size_t bucket = 0; bucket < kListBuckets; ++bucket) {
    for (uint16_t page = heads[bucket]; page != 0;) {
      if (seen.test(page)) return ChainWalk::kLoop;
      seen.set(page);
      if (before_read) before_read(bucket, page);
      Bytes bytes(kListPageBytes);
      if (!read(page, bytes)) return ChainWalk::kReadFailed;
      page = NextListPage(bytes);
      pages.push_back(std::move(bytes));
    }
  }
  return ChainWalk::kDone;
}

size_t UnpackListPages(const std::vector<Bytes>& pages, const CardSlotIdentity& identity, bool with_data, uint8_t* out,
                       size_t capacity) {
  if (out == nullptr) return 0;
  size_t written = 0;
  for (const Bytes& page : pages) {
    for (size_t at = 0; at + kListEntryBytes <= page.size() && at < kListPageBytes; at += kListEntryBytes) {
      // A full output ends the unpacking without an error; the entries left over are dropped.
      if (written == capacity) return written;
      const ByteView entry(page.data() + at, kListEntryBytes);
      if (entry[kEmptyMarkByte] == kEmptyMark) continue;
      CardField field{};
      std::memcpy(field.data(), entry.data(), field.size());
      const DecodedCard card = DecodeCardNo(field, identity);
      uint8_t* record = out + written * kListRecordSize;
      // Zeroing closes short texts and leaves the data bytes at zero when `with_data` is off.
      std::memset(record, 0, kListRecordSize);
      PutField(record + kListRecordCard, kListRecordPrefix - kListRecordCard, card.card);
      PutField(record + kListRecordPrefix, kListRecordData - kListRecordPrefix, card.prefix);
      if (with_data) std::memcpy(record + kListRecordData, entry.data() + kEntryDataOffset, kListEntryDataBytes);
      ++written;
    }
  }
  return written;
}

std::optional<uint8_t> CardBucket(std::string_view card) {
  if (card.empty()) return std::nullopt;
  unsigned sum = 0;
  // An odd count reads as if a "0" stood in front: the first pair is the first digit alone.
  size_t i = 0;
  if (card.size() % 2 != 0) {
    if (card[0] < '0' || card[0] > '9') return std::nullopt;
    sum = static_cast<unsigned>(card[0] - '0');
    i = 1;
  }
  // The pairs are added up modulo 256: "12345" gives 1 + 23 + 45 = 69, and "99999999" gives 396 -
  // 256 = 140.
  for (; i < card.size(); i += 2) {
    const char high = card[i], low = card[i + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return std::nullopt;
    sum += static_cast<unsigned>((high - '0') * 10 + (low - '0'));
  }
  return static_cast<uint8_t>(sum % 256);
}

std::optional<std::string> DoorPeriodMask(std::string_view periods) {
  if (periods.empty() || periods.size() % 8 != 0) return std::nullopt;
  std::bitset<kSlotsPerDay> slots;
  for (size_t at = 0; at < periods.size(); at += 8) {
    int minutes[2] = {};
    for (int half = 0; half < 2; ++half) {
      std::string_view group = periods.substr(at + 4 * static_cast<size_t>(half), 4);
      // Hour 24 would fail in MinuteOfDay; 2359 stands in for it and falls in the last slot, 47.
      if (group.starts_with("24")) group = "2359";
      const auto minute = MinuteOfDay(group);
      if (!minute) return std::nullopt;
      minutes[half] = *minute;
    }
    // Slots are set through to the day's end, then cleared behind the end slot, which stays
    // included: "08001200" leaves slots 16 to 24. The clearing also reaches slots of earlier
    // periods, so periods have to come in ascending order.
    for (int q = minutes[0] / kMinutesPerSlot; q < kSlotsPerDay; ++q) slots.set(static_cast<size_t>(q));
    for (int q = minutes[1] / kMinutesPerSlot + 1; q < kSlotsPerDay; ++q) slots.reset(static_cast<size_t>(q));
  }
  std::string mask;
  // The earliest slot of a byte is its lowest bit: slots 16 to 24 give the bytes 0, 0, 0xFF, 0x01,
  // 0, 0.
  for (int byte = 0; byte < kSlotsPerDay / 8; ++byte) {
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (slots.test(static_cast<size_t>(byte * 8 + bit))) value |= static_cast<uint8_t>(1u << bit);
    AppendHex2(mask, value);
  }
  return mask;
}

}  // namespace qv::old
