// The name lists read whole from device memory, and the broadcast card download: cards are
// collected in 256 buckets inside the driver, then the device's list is cleared and the cards
// go out bucket by bucket, each bucket closed by a marker command.
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "old_command_ops.h"
#include "oldprotocol/list_memory.h"
#include "oldprotocol/old_command_text.h"
#include "oldprotocol/old_text_utils.h"

namespace qv {
namespace {

constexpr int kEventProgress = 7;
// Whole 16-byte units only: ReadList fetches the index unit by unit, so an index size that is not
// a multiple of 16 would leave its tail unread.
constexpr size_t kIndexUnits = old::kListIndexBytes / 16;
constexpr uint32_t kCardSentMessage = 0x600;
// SendCollected drops the write gap to this while cards go out and sets kWriteGapMs on its way
// out, after a failure too.
constexpr int32_t kNoGapMs = 0;
constexpr int32_t kWriteGapMs = 25;
constexpr uint8_t kSpaceParity = 4;
constexpr char kField = '\t';

enum ListType : int32_t { kAllTypes = 0, kDoorPass = 1, kAllowed = 2, kBlack = 3 };
enum Action : int32_t { kCollect = 0, kSendSpace = 1, kSendMarkPaced = 2 };

std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

// On entry `count` holds the room in `records`, counted in records; on success it holds the number
// written. A failure leaves both untouched, because unpacking starts only once the index and all
// chained pages are in.
bool ReadList(OldQVProtocol& d, OldHandle handle, int32_t index_address, bool with_data, void* records, int32_t* count,
              OldProgressCallback progress) {
  if (count == nullptr || *count <= 0 || records == nullptr) return false;
  if (!d.IsValidHandle(handle)) return false;
  const int slot = d.FindSessionSlot(handle);

  uint8_t index[old::kListIndexBytes];
  for (size_t unit = 0; unit < kIndexUnits; ++unit)
    if (!d.ReadEEPROMData(handle, index_address + static_cast<int32_t>(16 * unit), index + 16 * unit)) return false;

  auto report = [&](size_t bucket, uint16_t page) {
    // Progress follows the bucket number, not the pages read: with 256 buckets, bucket 51 reports
    // 5100 / 255 = 20. Pages of one chain repeat the same value, and empty buckets report nothing.
    const auto percent = static_cast<int32_t>(bucket * 100 / (old::kListBuckets - 1));
    if (progress != nullptr)
      progress(0, page, percent);
    else
      d.Notify(slot, kEventProgress, static_cast<uintptr_t>(percent), false);
  };
  auto read_page = [&](uint16_t page, MutableByteView out) { return d.ReadFlashPageData(handle, page, out.data()); };
  std::vector<Bytes> pages;
  if (old::WalkListChains(old::ReadListChainHeads(index), read_page, report, pages) != old::ChainWalk::kDone)
    return false;
  *count = static_cast<int32_t>(old::UnpackListPages(pages, d.CardIdentity(slot), with_data,
                                                    static_cast<uint8_t*>(records), static_cast<size_t>(*count)));
  return true;
}

// Empty fields are kept, so "a", tab, tab, "b" gives three. Even an empty line gives one empty
// field, which lets SendLine use f[0] unchecked. The views point into `line`, so its text must
// outlive them.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t at = 0;;) {
    const size_t tab = line.find(kField, at);
    fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) return fields;
    at = tab + 1;
  }
}

// The bucket line of a card; nullopt when the card cannot be collected.
std::optional<std::string> BucketLine(int32_t type, std::string_view card, std::string_view prefix,
                                      std::string_view extra, const char* periods) {
  // A tab inside a field would move the fields behind it when the line is sent.
  for (std::string_view field : {card, prefix, extra})
    if (field.find(kField) != std::string_view::npos) return std::nullopt;
  switch (type) {
    case kDoorPass: {
      const auto mask = old::DoorPeriodMask(TextOf(periods));
      if (!mask) return std::nullopt;
      // The 12 hex digits of the mask cover 48 half-hours, so the first six are the morning and
      // the last six the afternoon. SendLine picks the halves up as fields 2 and 3, which ties it
      // to this order.
      return std::string(card) + kField + std::string(prefix) + kField + mask->substr(0, 6) + kField +
             mask->substr(6, 6);
    }
    case kAllowed: return std::string(card) + kField + std::string(prefix) + kField + std::string(extra);
    case kBlack: return std::string(card);
    default: return std::string();
  }
}

// One collected card sent as its list's add command.
bool SendLine(OldQVProtocol& d, OldHandle handle, int32_t type, std::string_view line) {
  const auto f = Fields(line);
  auto field = [&](size_t i) { return i < f.size() ? std::string(f[i]) : std::string(); };
  // A collected line does not record its list type, so the type given at sending must be the one
  // the cards were collected under; otherwise the fields are taken for something else.
  switch (type) {
    case kDoorPass: {
      const auto card = d.EncodeCardNo(f[0], {}, 0, 0);
      if (!card || card->empty()) return false;
      const std::string command = OldCommandText("CQ").Text(field(2), 6).Text(field(3), 6).Text(*card).str();
      return oldops::Set(d, handle, command);
    }
    case kAllowed: return d.SetAllowedCard(handle, field(0).c_str(), field(1).c_str(), field(2).c_str());
    case kBlack: return d.SetBlackCard(handle, field(0).c_str());
    default: return true;
  }
}

bool ClearDeviceList(OldQVProtocol& d, OldHandle handle, int32_t type) {
  switch (type) {
    case kDoorPass: return d.DeleteAllDoorPassCard(handle);
    case kAllowed: return d.DeleteAllAllowedCard(handle);
    case kBlack: return d.DeleteAllBlackCard(handle);
    default: return true;
  }
}

void EmptyBuckets(OldQVProtocol& d) {
  for (auto& bucket : d.card_buckets()) bucket.clear();
}

bool SendCollected(OldQVProtocol& d, OldHandle handle, IOldEventSink* window, int32_t type, int32_t action,
                   int32_t* count, int32_t delay_ms) {
  int32_t sent = 0;
  std::string start;
  if (action == kSendSpace) {
    start = "ESP4";
    d.SetPortParity(handle, kSpaceParity);
  } else {
    d.SetPortParity(handle, old::kMarkParity);
    start = "ESP0";
  }
  // A refused start command leaves the device's list uncleared, since && stops there. Once the
  // list is cleared, a later failure leaves the device with only the cards sent so far.
  bool result = oldops::Set(d, handle, start) && ClearDeviceList(d, handle, type);
  if (result) {
    d.set_write_gap_ms(kNoGapMs);
    const std::string marker = OldCommandText("ESP").Dec(type).str();
    for (auto& bucket : d.card_buckets()) {
      if (bucket.empty()) continue;
      for (const std::string& line : bucket) {
        result = SendLine(d, handle, type, line);
        if (!result) break;
        // Only this action uses the caller's delay, a negative one counting as zero; it adds to
        // the fixed millisecond below.
        if (action == kSendMarkPaced) std::this_thread::sleep_for(std::chrono::milliseconds(std::max(delay_ms, 0)));
        // Updated after each card, so a caller whose send fails can still see how many cards went
        // through.
        old::PutValue(count, ++sent);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (window != nullptr) window->Send(OldAsyncEvent{kCardSentMessage, static_cast<uintptr_t>(sent), 0, {}});
      }
      // The marker closes a bucket only when all its cards went through; a failed card or marker
      // then ends the outer loop as well.
      if (result) result = oldops::Set(d, handle, marker);
      if (!result) break;
    }
  }
  // Reached on success and failure alike, so a retry has to collect the cards again.
  EmptyBuckets(d);
  d.set_write_gap_ms(kWriteGapMs);
  return result;
}

}  // namespace

bool OldQVProtocol::BatchReadDoorPassCard(OldHandle handle, void* records, int32_t /*unused*/, int32_t* count,
                                          OldProgressCallback progress) {
  return ReadList(*this, handle, old::kDoorPassListIndex, true, records, count, progress);
}

bool OldQVProtocol::BatchReadAllowedCard(OldHandle handle, void* records, int32_t /*unused*/, int32_t* count,
                                         OldProgressCallback progress) {
  return ReadList(*this, handle, old::kAllowedListIndex, true, records, count, progress);
}

bool OldQVProtocol::BatchReadBlackCard(OldHandle handle, void* records, int32_t /*unused*/, int32_t* count,
                                       OldProgressCallback progress) {
  // Read without data: the data bytes of these records stay zero.
  return ReadList(*this, handle, old::kBlackListIndex, false, records, count, progress);
}

// Serves two phases. Collect calls put one card each into the buckets, or empty them all when the
// type is 0; a later send call transmits what has gathered and ignores the card arguments. The
// buckets belong to the object, so two downloads must not be collected side by side.
bool OldQVProtocol::BroadCastAllCard(OldHandle handle, IOldEventSink* window, int32_t list_type, int32_t action,
                                     const char* card, const char* prefix, const char* extra, const char* periods,
                                     int32_t* count, int32_t delay_ms) {
  old::PutValue(count, 0);
  if (list_type < 0) return false;
  if (action == kCollect) {
    if (list_type == kAllTypes) {
      EmptyBuckets(*this);
      return true;
    }
    // Both the bucket and the line are settled before the insertion, so a refused card leaves the
    // buckets unchanged.
    const auto bucket = old::CardBucket(TextOf(card));
    if (!bucket) return false;
    auto line = BucketLine(list_type, TextOf(card), TextOf(prefix), TextOf(extra), periods);
    if (!line) return false;
    card_buckets_[*bucket].push_back(std::move(*line));
    old::PutValue(count, 1);
    return true;
  }
  if (action != kSendSpace && action != kSendMarkPaced) return false;
  if (!IsValidHandle(handle)) {
    EmptyBuckets(*this);  // a send always ends with empty buckets
    return false;
  }
  return SendCollected(*this, handle, window, list_type, action, count, delay_ms);
}

}  // namespace qv
