// The device controller's name-list and card-list operations on a current-protocol device: the
// name-list download and read through the device's own format (name_list_codec.h), and the
// card-list downloads built from a card-format text.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/export_texts.h"
#include "common/result_codes.h"
#include "common/text_fields.h"
#include "driver_controller.h"
#include "name_list_codec.h"

namespace qv::deviceapi {
namespace {

// Counts all sends, the first included.
constexpr int32_t kDownloadTries = 3;
constexpr int32_t kNoGroup = 255;  // time group of a card sent without one
// Door-pass cards are sent with this flag too; a separate option bit tells them apart.
constexpr int32_t kAllowedFlag = 1;
constexpr int32_t kBlackFlag = 0;
// A card-list frame carries its entry count and data length in one byte each.
constexpr size_t kCardFrameBytes = 0xFF;
// List 0 holds the cards, and list k + 1 belongs to the format's text[k]. This is why the text
// arrays passed to BuildCardEntry have six places.
constexpr size_t kCardLists = 7;  // cards, employee numbers, names, CustomInfo1..4

}  // namespace

int32_t DriverController::CalledModelCode() { return GetDeviceInfo(link_.clock_id).identity.model_code; }

// The out buffer must have room for kNameListBlockBytes even for one entry, since the view is made
// with that size. The cached format is used as it stands and is not read from the device here. The
// full qualification is needed because the member hides the free function of the same name.
int32_t DriverController::PackNameListEntry(const TNameListEntry& entry, uint8_t* out) {
  const TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  return ::qv::deviceapi::PackNameListEntry(entry, FormatTextOf(info.namelist_format), info.identity.model_code,
                                            MutableByteView(out, kNameListBlockBytes));
}

// The block needs room for kNameListBlockBytes. The length may be null; otherwise it is written
// even when packing fails, so only the return code tells whether the block is usable.
int32_t DriverController::PackNameListBlock(const TNameListEntry* entries, int32_t count, uint8_t* block,
                                            int32_t* length) {
  const TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  int32_t packed = 0;
  const int32_t rc = ::qv::deviceapi::PackNameListBlock(entries, count, FormatTextOf(info.namelist_format),
                                                        info.namelist_format_length, info.identity.model_code,
                                                        MutableByteView(block, kNameListBlockBytes), packed);
  if (length != nullptr) *length = packed;
  return rc;
}

// On entry count is the number of entries the reply is said to hold; on return it is the number
// unpacked, written on failure as well. The reply must be readable for kNameListBlockBytes.
int32_t DriverController::UnpackNameListBlock(const char* format, int32_t entry_length, int32_t data_length,
                                              int32_t* count, const uint8_t* reply, TNameListEntry* block) {
  if (count == nullptr || reply == nullptr || block == nullptr) return kBadParameter;
  TNameListEntry entries[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  int32_t unpacked = 0;
  const int32_t rc =
      ::qv::deviceapi::UnpackNameListBlock(FormatTextOf(format, kTextBufferSize), entry_length, data_length, *count,
                                           ByteView(reply, kNameListBlockBytes), CalledModelCode(), link_.clock_id,
                                           entries, unpacked);
  // The full array is copied whatever the count, so the caller's block must hold
  // QV_NAME_LIST_ENTRIES_PER_BLOCK entries.
  std::memcpy(block, entries, sizeof entries);
  *count = unpacked;
  return rc;
}

// Works in a fixed order: make sure a format is cached, reorder it, store it back, adjust a copy
// of the entries, pack once, then send.
int32_t DriverController::DownLoadNameList(int32_t count, const TNameListEntry* block) {
  if (count < 1 || count > QV_NAME_LIST_ENTRIES_PER_BLOCK || block == nullptr) return kBadParameter;
  TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  if (FormatTextOf(info.namelist_format).empty()) {
    int32_t length = 0;
    char text[kTextBufferSize] = {};
    // The text returned here is not used; the next step takes the format from the device info
    // again, so it counts on this call to fill it.
    if (const int32_t rc = ReadListCardSaveFormat(&length, text); rc != kOk) return rc;
  }
  // The reordered text is what the device keeps; it becomes the cache.
  const std::string ordered = OrderNameListFormat(info.identity.model_code, FormatTextOf(info.namelist_format));
  // Stored before packing because PackNameListBlock takes the format from the device info, not
  // from the local string. Clearing first removes the tail of a longer previous format.
  std::memset(info.namelist_format, 0, sizeof info.namelist_format);
  std::memcpy(info.namelist_format, ordered.data(), std::min(ordered.size(), sizeof info.namelist_format));

  TNameListEntry entries[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  // The employee numbers may be filled in below, so the work is done on a copy and the caller's
  // block stays unchanged.
  std::memcpy(entries, block, sizeof(TNameListEntry) * static_cast<size_t>(count));
  if (!HasCardField(ordered)) {
    // A device without card numbers keys its entries by the employee number.
    for (int32_t i = 0; i < count; ++i) {
      TNameListEntry& e = entries[i];
      // An employee number that was given is kept. The copy takes the width of emp_no, so cardno
      // must be at least as wide.
      if (e.emp_no[0] == 0 && e.cardno[0] != 0) std::memcpy(e.emp_no, e.cardno, sizeof e.emp_no);
    }
  }
  uint8_t packed[kNameListBlockBytes];
  int32_t length = 0;
  // Packed once ahead of the tries: each attempt sends the same bytes, and an entry that cannot be
  // packed is reported with no download sent.
  if (const int32_t rc = PackNameListBlock(entries, count, packed, &length); rc != kOk) return rc;
  int32_t result = kOk;
  for (int32_t attempt = 0; attempt < kDownloadTries; ++attempt) {
    result = protocol_->DownLoadNameList(count, info.namelist_format_length, packed, length);
    if (result == kOk) break;
  }
  // After three failed tries this is the code of the last one.
  return result;
}

int32_t DriverController::ReadDeviceListCard(int32_t* count, int32_t start, TNameListEntry* block) {
  if (count == nullptr || block == nullptr) return kBadParameter;
  // A count outside the block's range asks for a full block instead of being refused.
  int32_t wanted = *count < 1 || *count > QV_NAME_LIST_ENTRIES_PER_BLOCK ? QV_NAME_LIST_ENTRIES_PER_BLOCK : *count;
  const TDeviceInfo& info = GetDeviceInfo(link_.clock_id);
  char format[kTextBufferSize] = {};
  // Copies the whole cached field, so kTextBufferSize must not be smaller than it.
  std::memcpy(format, info.namelist_format, sizeof info.namelist_format);
  // Either a missing length or a missing text makes the cached format unusable, and the device is
  // asked for it.
  if (info.namelist_format_length == 0 || format[0] == 0) {
    // Read for this call only: the cache keeps what the format adapters put there.
    int32_t length = 0;
    // Without this, the rest of a cached text could trail a shorter one read from the device.
    std::memset(format, 0, sizeof format);
    if (const int32_t rc = protocol_->ReadNameListFormatEx(&length, format); rc != kOk) return rc;
  }
  uint8_t reply[kNameListBlockBytes] = {};
  int32_t entry_length = 0;
  int32_t data_length = 0;
  // The protocol receives the address of wanted and may change it. The caller's count is touched
  // only after the read succeeds; it then serves as input to UnpackNameListBlock, which replaces
  // it with the number unpacked.
  if (const int32_t rc = protocol_->ReadDeviceListCard(&wanted, start, &entry_length, reply, &data_length); rc != kOk)
    return rc;
  *count = wanted;
  return UnpackNameListBlock(format, entry_length, data_length, count, reply, block);
}

// ---- card lists -------------------------------------------------------------------------------

int32_t DriverController::SendCardEntries(int32_t list_flag, uint8_t options, int32_t time_group,
                                          const uint8_t* bitmap, int32_t width, const Bytes& entries) {
  // The width must be 1 to 255 and divide the size of entries. Zero would divide by zero, and more
  // than 255 would make per_frame 0, so the loop would never advance; the callers refuse oversized
  // entries beforehand.
  const auto stride = static_cast<size_t>(width);
  const size_t count = entries.size() / stride;
  // Whole entries only: at width 20 a frame takes 255 / 20 = 12, so 30 entries go out as 12, 12
  // and 6, with 240, 240 and 120 data bytes.
  const size_t per_frame = std::min(kCardFrameBytes / stride, kCardFrameBytes);
  for (size_t first = 0; first < count; first += per_frame) {
    const size_t n = std::min(per_frame, count - first);
    const int32_t rc = protocol_->DownLoadCardList(list_flag, options, time_group, bitmap, static_cast<int32_t>(n),
                                                   static_cast<int32_t>(n * stride), entries.data() + first * stride);
    // The first failure ends the sending; frames already accepted are not taken back.
    if (rc != kOk) return rc;
  }
  return kOk;
}

int32_t DriverController::SendOneCard(const char* card_format, int32_t list_flag, bool door_pass, int32_t time_group,
                                      const uint8_t* bitmap, const char* card, const char* emp_no,
                                      const char* emp_name) {
  const CardFormat format = ParseCardFormat(TextOf(card_format), false);
  // Only the first two texts are given; the four custom ones stay empty, matching the format
  // parsed without custom fields.
  const std::string_view texts[6] = {TextOf(emp_no), TextOf(emp_name)};
  Bytes entry;
  if (const int32_t rc = BuildCardEntry(format, TextOf(card), texts, entry); rc != kOk) return rc;
  if (entry.size() > kCardFrameBytes) return kBadParameter;
  // The time-entry bit is set only for SetDoorPassCard; the other single-card calls send the
  // format's own options.
  const uint8_t options = format.Options() | (door_pass ? card_option::kTimeEntry : 0);
  // The entry's own size is the width, so SendCardEntries finds one entry and sends a single
  // frame.
  return SendCardEntries(list_flag, options, time_group, bitmap, static_cast<int32_t>(entry.size()), entry);
}

int32_t DriverController::SetAllowedCard(const char* card_format, const char* card, const char* emp_no,
                                         const char* emp_name) {
  // No time limit goes along: the group is the no-group value and the bitmap is null.
  return SendOneCard(card_format, kAllowedFlag, false, kNoGroup, nullptr, card, emp_no, emp_name);
}

int32_t DriverController::SetBlackCard(const char* card_format, const char* card, const char* emp_no,
                                       const char* emp_name) {
  return SendOneCard(card_format, kBlackFlag, false, kNoGroup, nullptr, card, emp_no, emp_name);
}

namespace {
// The caller's period texts as a bitmap; false when they do not read.
bool Bitmap(const char* start, const char* end, TimeBitmap& bits) {
  return PeriodTextsToTimeBits(TextOf(start), TextOf(end), bits);
}
}  // namespace

int32_t DriverController::SetDoorPassCard(const char* card_format, int32_t time_group, const char* start,
                                          const char* end, const char* card, const char* emp_no,
                                          const char* emp_name) {
  TimeBitmap bits{};
  // Period texts that do not read are refused before the card entry is built.
  if (!Bitmap(start, end, bits)) return kBadParameter;
  return SendOneCard(card_format, kAllowedFlag, true, time_group, bits.data(), card, emp_no, emp_name);
}

int32_t DriverController::SetAllowedCardEx(const char* card_format, int32_t time_group, const char* start,
                                           const char* end, const char* card, const char* emp_no,
                                           const char* emp_name) {
  TimeBitmap bits{};
  if (!Bitmap(start, end, bits)) return kBadParameter;
  // Carries the group and the bitmap like SetDoorPassCard, but without the time-entry option.
  return SendOneCard(card_format, kAllowedFlag, false, time_group, bits.data(), card, emp_no, emp_name);
}

int32_t DriverController::SetBlackCardEx(const char* card_format, int32_t time_group, const char* start,
                                         const char* end, const char* card, const char* emp_no,
                                         const char* emp_name) {
  TimeBitmap bits{};
  if (!Bitmap(start, end, bits)) return kBadParameter;
  return SendOneCard(card_format, kBlackFlag, false, time_group, bits.data(), card, emp_no, emp_name);
}

// The lists argument must have kCardLists pointers. The card list may not be null; the others are
// looked at only if the format includes their field. All entries are built before the first frame
// goes out, so a bad line late in the list leaves nothing half sent.
int32_t DriverController::DownLoadCards(const char* card_format, bool custom, int32_t list_flag, int32_t time_group,
                                        const char* start, const char* end, const char* const* lists) {
  TimeBitmap bits{};
  if (lists[0] == nullptr || !Bitmap(start, end, bits)) return kBadParameter;
  const CardFormat format = ParseCardFormat(TextOf(card_format), custom);
  // These are views, not copies, so the texts they refer to must stay unchanged until the block is
  // built.
  std::vector<std::string_view> lines[kCardLists];
  lines[0] = SplitLines(lists[0]);
  const size_t count = lines[0].size();
  if (count == 0) return kBadParameter;
  for (size_t kind = 0; kind + 1 < kCardLists; ++kind) {
    // A text the format leaves out is ignored, whatever its list holds.
    if (format.text[kind] == 0) continue;
    lines[kind + 1] = SplitLines(TextOf(lists[kind + 1]));
    // Lines are matched by position, so 3 cards with 2 names are refused rather than paired
    // wrongly.
    if (lines[kind + 1].size() != count) return kBadParameter;
  }
  // One width serves the whole batch. Each built entry must be exactly this long, because
  // SendCardEntries finds entry boundaries by multiples of it.
  const int32_t width = format.EntryWidth();
  // What cannot fit one frame is refused before anything is sent.
  if (width < 1 || static_cast<size_t>(width) > kCardFrameBytes) return kBadParameter;
  Bytes block;
  block.reserve(count * static_cast<size_t>(width));
  for (size_t i = 0; i < count; ++i) {
    // Made anew for each card, so a text missing from the format reaches BuildCardEntry as an
    // empty view.
    std::string_view texts[6];
    for (size_t kind = 0; kind + 1 < kCardLists; ++kind)
      if (format.text[kind] > 0) texts[kind] = lines[kind + 1][i];
    Bytes entry;
    if (const int32_t rc = BuildCardEntry(format, lines[0][i], texts, entry); rc != kOk) return rc;
    block.insert(block.end(), entry.begin(), entry.end());
  }
  return SendCardEntries(list_flag, format.Options(), time_group, bits.data(), width, block);
}

int32_t DriverController::DownLoadCardList(const char* card_format, int32_t list_flag, int32_t time_group,
                                           const char* start, const char* end, const char* cards,
                                           const char* emp_nos, const char* emp_names) {
  // The four custom lists not named here become null; with custom passed as false they belong to
  // no field of the format.
  const char* const lists[kCardLists] = {cards, emp_nos, emp_names};
  return DownLoadCards(card_format, false, list_flag, time_group, start, end, lists);
}

int32_t DriverController::DownLoadCardListOfCustom(const char* card_format, int32_t list_flag, int32_t time_group,
                                                   const char* start, const char* end, const char* cards,
                                                   const char* emp_nos, const char* emp_names, const char* custom1,
                                                   const char* custom2, const char* custom3, const char* custom4) {
  // The order is fixed by the format's text indexes; swapping two lists would put their texts in
  // each other's fields.
  const char* const lists[kCardLists] = {cards, emp_nos, emp_names, custom1, custom2, custom3, custom4};
  return DownLoadCards(card_format, true, list_flag, time_group, start, end, lists);
}

}  // namespace qv::deviceapi
