// Replies of the time-table, door and name-list commands as the driver unpacks them into the
// caller's tables (each allocated at exactly its documented size, so any overrun is caught),
// the format inclusion check, and the name-list layout driven by a format text from the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "format_text.h"
#include "namelist_layout.h"
#include "table_codec.h"

using namespace qv;
using namespace qv::protocol;

namespace {

template <class T>
std::unique_ptr<T[]> Table(size_t n) {
  return std::make_unique<T[]>(n);
}

void UnpackAll(const ReplyView& d) {
  UnpackWeekProperty(d, Table<WeekPropertyEntry>(kWeekPropertyEntries).get());
  UnpackDayProperty(d, Table<DayPropertyEntry>(kDayPropertyEntries).get());
  UnpackTimeGroups(d, Table<TimeGroupEntry>(kTimeGroupCount * kTimeGroupEntries).get());
  UnpackTimePeriods(d, Table<TimePeriodEntry>(kTimePeriodEntries).get());
  UnpackPriceSpans(d, Table<PriceSpanEntry>(kPriceSpanEntries).get());
  UnpackDoorLinkage(d, Table<DoorLinkageEntry>(kDoorLinkageEntries).get());
  UnpackOpenDoorCards(d, Table<char>(kOpenDoorCardSlots * kOpenDoorCardSlotSize).get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const ByteView input(data + 1, size - 1);
  const ReplyView reply(input);
  UnpackAll(reply);

  // Byte 0 splits the input into a sent format text and a reply for the inclusion check.
  const size_t split = data[0] < input.size() ? data[0] : input.size();
  volatile bool included = ReplyIncludesRequest(input.first(split), ReplyView(input.subspan(split)));
  (void)included;
  volatile int32_t held = RecordsHeld(reply.U8(0), reply.U8(1), reply.size());
  (void)held;

  // The input as a format text laid out for up to four entries whose blocks are all given.
  static const uint8_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  NameListEntry entries[4] = {};
  for (auto& e : entries) {
    e.card_number = "1234567890123456";
    for (auto& b : e.blocks) b = block;
    e.time_block = block;
  }
  const std::string_view format(reinterpret_cast<const char*>(input.data()), input.size());
  size_t record = 0;
  for (const NameListField& f : NameListFields(format)) record = f.offset + f.width;
  const int32_t count = 1 + data[0] % 4;
  Request out;
  volatile int32_t laid = LayOutNameList(count, count * static_cast<int32_t>(record), data[0], format, entries, out);
  (void)laid;
  return 0;
}
