// The name-list exports of the handle family: entry blocks to either protocol, deletion by list
// type, and the batch download laid out by the driver.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "common/result_codes.h"
#include "export_rows.h"
#include "name_list_codec.h"
#include "protocol/access_records.h"

namespace qv::deviceapi {
namespace {

// The two batch downloads hand this to WithController, while DeleteNameList hands it 0, because 0
// is already a success code for the downloads.
constexpr int32_t kUnknownHandle = -1;
constexpr uint8_t kAllowChargeForm = 128;

// NameListDownLoad copies the host's items into driver entries byte for byte, so a differing size
// or a moved field has to stop the build here. Fields between the compared ones are not checked; a
// change to one struct must be made in the other as well.
static_assert(sizeof(TNameListItem) == sizeof(NameListEntry) &&
                  offsetof(TNameListItem, CardNo) == offsetof(NameListEntry, card_number) &&
                  offsetof(TNameListItem, Allowance) == offsetof(NameListEntry, first_number) &&
                  offsetof(TNameListItem, BlackTimes) == offsetof(NameListEntry, fourth_value) &&
                  offsetof(TNameListItem, EmpNo) == offsetof(NameListEntry, blocks) &&
                  offsetof(TNameListItem, TimeField) == offsetof(NameListEntry, time_block),
              "the host's batch item is the driver's entry");

// The array reference gives the width, and strnlen stops there, so a field filled to its last byte
// without a NUL is still read correctly.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// One entry through the old protocol's card commands; false when it was not taken.
bool OldEntry(IOldQVProtocol& old, int32_t handle, int32_t model_code, TNameListEntry e) {
  // The entry is a by-value parameter, so time bits filled in here never reach the caller's block.
  // A refusal ends the entry before any command is sent for it.
  if (!FillPassTimeBits(e)) return false;
  const std::string card = Text(e.cardno), emp_no = Text(e.emp_no), emp_name = Text(e.emp_name);
  switch (e.listtype) {
    case list_kind::kBlack: return old.SetBlackCard(handle, card.c_str());
    case list_kind::kAllowed:
      if (model_code == kModelK68) return old.SetAllowedCard(handle, card.c_str(), emp_no.c_str(), emp_name.c_str());
      return old.SetAllowedCardDE(handle, 0, card.c_str(), emp_no.c_str(), emp_name.c_str());
    case list_kind::kDoorPass: {
      TimeBitmap bits = TimeBitsOf(e);
      // The texts must be empty too: a zero bitmap beside a given begin or end text stays zero and
      // is not widened to the whole day.
      const bool none = bits == TimeBitmap{} && e.BeginPass[0] == 0 && e.EndPass[0] == 0;
      if (none) bits.fill(0xFF);  // no restriction given: the whole day
      std::string start, end;
      // The old door-pass command takes period texts rather than a bitmap, so the bits are turned
      // back into a start and an end text.
      TimeBitsToPeriods(bits, start, end);
      return old.SetDoorPassCard(handle, start.c_str(), end.c_str(), card.c_str(), emp_no.c_str());
    }
    case list_kind::kAllowCharge: return old.SetAllowCharge(handle, kAllowChargeForm, card.c_str(), e.allowance);
    default: return false;  // a kind the old protocol has no command for is not taken
  }
}

// The result means different things by protocol. The new one returns the controller's result code;
// the old one returns 0 or minus the number of entries not taken, so 5 entries with 2 refused give
// -2. A refused entry does not stop the ones after it.
int32_t DownLoadEntries(int32_t handle, int32_t count, const TNameListEntry* block) {
  return WithController(handle, kUnknownHandle, [&](DriverController& c) -> int32_t {
    if (count < 1 || count > QV_NAME_LIST_ENTRIES_PER_BLOCK || block == nullptr) return kBadParameter;
    std::vector<TNameListEntry> entries(block, block + count);
    if (c.IsNewProtocol()) return c.DownLoadNameList(count, entries.data());
    const int32_t model_code = c.CalledModelCode();
    int32_t result = 0;
    for (const TNameListEntry& e : entries)
      if (!OldEntry(c.old_protocol(), handle, model_code, e)) --result;
    return result;
  });
}

// The result starts as kBadParameter, so a kind without a case ends as false. The card text is
// used only when a single entry is deleted.
bool DeleteCurrent(DriverController& c, int32_t kind, bool all, const char* card) {
  int32_t rc = kBadParameter;
  switch (kind) {
    case list_kind::kBlack: rc = all ? c.DeleteAllBlackCard() : c.DeleteBlackCard(card); break;
    // door-pass cards are allowed-list entries with a bitmap
    case list_kind::kAllowed:
    case list_kind::kDoorPass: rc = all ? c.DeleteAllAllowedCard() : c.DeleteAllowedCard(card); break;
    case list_kind::kAllowCharge: rc = all ? c.DeleteAllAllowCharge() : c.DeleteAllowCharge(card); break;
  }
  return rc == kOk;
}

// Unlike DeleteCurrent, this keeps door-pass cards apart from the allowed list. Deleting all
// allow-charge entries issues the same command as deleting all allowed ones.
bool DeleteOld(IOldQVProtocol& old, int32_t handle, int32_t kind, bool all, const char* card) {
  switch (kind) {
    case list_kind::kBlack: return all ? old.DeleteAllBlackCard(handle) : old.DeleteBlackCard(handle, card);
    case list_kind::kAllowed: return all ? old.DeleteAllAllowedCard(handle) : old.DeleteAllowedCard(handle, card);
    case list_kind::kDoorPass: return all ? old.DeleteAllDoorPassCard(handle) : old.DeleteDoorPassCard(handle, card);
    // the old protocol keeps allow-charge entries in the allowed list
    case list_kind::kAllowCharge: return all ? old.DeleteAllAllowedCard(handle) : old.DeleteAllowedCard(handle, card);
  }
  return false;
}

// Checked before a protocol is chosen. A new kind has to be added here and in both delete
// switches.
bool IsListKind(int32_t kind) {
  return kind == list_kind::kBlack || kind == list_kind::kAllowed || kind == list_kind::kDoorPass ||
         kind == list_kind::kAllowCharge;
}

}  // namespace
}  // namespace qv::deviceapi

using namespace qv::deviceapi;

QUORVANEX_API(int32_t) DownLoadNameList(int32_t handle, int32_t count, const TNameListEntry* block) {
  return DownLoadEntries(handle, count, block);
}

QUORVANEX_API(int32_t) DownLoadOneNameList(int32_t handle, TNameListEntry entry) {
  return DownLoadEntries(handle, 1, &entry);
}

// Any nonzero allFlag deletes the whole list and leaves cardNo unused.
QUORVANEX_API(int32_t) DeleteNameList(int32_t handle, int32_t listType, int32_t allFlag, const char* cardNo) {
  return WithController(handle, 0, [&](DriverController& c) -> int32_t {
    if (!IsListKind(listType)) return 0;  // the export's failure value: a host tests for 1
    const bool all = allFlag != 0;
    if (c.IsNewProtocol()) return AsBool(DeleteCurrent(c, listType, all, cardNo));
    return AsBool(DeleteOld(c.old_protocol(), handle, listType, all, cardNo));
  });
}

QUORVANEX_API(int32_t) NameListDownLoad(int32_t handle, int32_t count, int32_t totalLength, int32_t listValue,
                                        const char* format, const TNameListItem* items, int32_t highestIndex) {
  return WithController(handle, kUnknownHandle, [&](DriverController& c) -> int32_t {
    if (!c.IsNewProtocol()) return qv::kNotSupported;
    // The sum is done in 64 bits, so the largest int32 highestIndex does not overflow. With
    // highestIndex 9, a count of up to 10 passes.
    if (count < 1 || highestIndex < 0 || count > int64_t{highestIndex} + 1 || format == nullptr || items == nullptr)
      return qv::kBadParameter;
    // Only the items sent are copied: the count is within the caller's array.
    std::vector<qv::NameListEntry> entries(static_cast<size_t>(count));
    std::memcpy(entries.data(), items, sizeof(qv::NameListEntry) * entries.size());
    // The last argument is the highest index of the copy, not the caller's: 3 items out of an
    // array with highestIndex 9 pass 2.
    return c.protocol().NameListDownLoad(count, totalLength, listValue, format, entries.data(), count - 1);
  });
}
