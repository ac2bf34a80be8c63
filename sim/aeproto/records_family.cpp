/*
 * Serves stored records and photos from one RecordStore. Reading new records takes two steps:
 * 0x0441 mode 1 sends a batch and notes its size in pending, then mode 2 confirms it and moves
 * read_pointer. 0x04C1 moves records from the live list to the deleted list, where modes 17 to 19
 * can still read them, and corrects the pointer to match. Photos are read by number, with 0x0444
 * giving the size and 0x0445 one chunk at a time.
 */
#include <algorithm>
#include <utility>

#include "sim/aeproto/clock.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/records.h"

namespace qv::sim::ae {
namespace {

constexpr size_t kPhotoChunk = 512;

void PutBE32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

Bytes FormatReply(uint8_t length, const Bytes& format) {
  Bytes reply{length};
  reply.insert(reply.end(), format.begin(), format.end());
  return reply;
}

// The text up to its NUL; the reply echoes what was sent.
Bytes TextOf(const Bytes& data) { return Bytes(data.begin(), std::find(data.begin(), data.end(), 0)); }

// Sends the smallest of what was asked for, what is left from first on, and what fits in
// reply_record_bytes. With 100 reply bytes and a length of 20, at most 5 go out. A start past the
// end or a zero length gives a count of 0. The caller may pass null for sent.
Bytes RecordsReply(const RecordStore& s, const std::vector<StoredRecord>& from, size_t first, size_t wanted,
                   size_t* sent) {
  const size_t fit = s.return_length == 0 ? 0 : s.reply_record_bytes / s.return_length;
  const size_t available = first < from.size() ? from.size() - first : 0;
  const size_t n = std::min({wanted, available, fit});
  Bytes reply{static_cast<uint8_t>(n), s.return_length};
  for (size_t i = 0; i < n; ++i) reply.insert(reply.end(), from[first + i].raw.begin(), from[first + i].raw.end());
  if (sent) *sent = n;
  return reply;
}

// Clears the preset status as it is read, so one delete is refused and the next goes through.
uint8_t TakeRefusal(RecordStore& s) { return std::exchange(s.refuse_status, 0); }

}  // namespace

// Makes a zero-filled record of the current return length with the tag in front; a zero length
// gives an empty record. The time is kept beside the bytes, for deletion by date.
void RecordStore::Add(uint8_t tag, int64_t when_seconds) {
  Bytes raw(return_length, 0);
  if (!raw.empty()) raw[0] = tag;
  records.push_back({std::move(raw), when_seconds});
}

void InstallRecordFamily(Device& device) {
  device.Handle(0x0401, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<RecordStore>();
    return FormatReply(s.storage_length, s.storage_format);
  });
  device.Handle(0x0402, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<RecordStore>();
    return FormatReply(s.return_length, s.return_format);
  });
  device.Handle(0x0481, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<RecordStore>().storage_format = TextOf(r.data);
    return r.data;
  });
  device.Handle(0x0482, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<RecordStore>().return_format = TextOf(r.data);
    return r.data;
  });

  device.Handle(0x0441, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<RecordStore>();
    const uint8_t mode = ByteAt(r.data, 0);
    const size_t count = ByteAt(r.data, 1);
    const size_t position = BE32At(r.data, 2);
    // Tested before the mode, so a failed read leaves read_pointer and pending alone and the same
    // request can be repeated.
    if (s.failing_reads > 0) {
      --s.failing_reads;
      return Bytes{};
    }
    switch (mode) {
      case 1:
        // The pointer does not move here, so repeating mode 1 without a confirmation sends the
        // same records again.
        return RecordsReply(s, s.records, s.read_pointer, count, &s.pending);
      case 2:
        // With the pointer at 10 and 5 pending it moves to 15. Pending is then zeroed, so a second
        // confirmation does not skip records.
        s.read_pointer = std::min(s.records.size(), s.read_pointer + s.pending);
        s.pending = 0;
        return Bytes{0, s.return_length};
      case 3:
        // Reading by position passes no counter, so it does not disturb a batch waiting for
        // confirmation.
        return RecordsReply(s, s.records, position, count, nullptr);
      case 17:
      case 18: {
        size_t sent = 0;
        // Mode 17 starts at the given position and mode 18 goes on where the last of these two
        // stopped: after 17 sends 5 from position 0, 18 starts at 5.
        const size_t first = mode == 17 ? position : s.deleted_next;
        Bytes reply = RecordsReply(s, s.deleted, first, count, &sent);
        s.deleted_next = first + sent;
        return reply;
      }
      case 19:
        return RecordsReply(s, s.deleted, position, count, nullptr);
      default:
        return Bytes{0, s.return_length};
    }
  });
  device.Handle(0x0442, [](const Request&, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<RecordStore>();
    Bytes reply;
    PutBE32(reply, static_cast<uint32_t>(s.read_pointer));
    PutBE32(reply, static_cast<uint32_t>(s.records.size()));
    // Added after the totals are written, so this reply does not count them but later reads find
    // them.
    s.records.insert(s.records.end(), s.arriving_after_totals.begin(), s.arriving_after_totals.end());
    s.arriving_after_totals.clear();
    return reply;
  });

  // Type 1 all records, type 2 the oldest `count`, type 3 those before a date (year, month, day).
  device.Handle(0x04C1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<RecordStore>();
    // Taken before the type is looked at, so a request of any type uses it up.
    const uint8_t refusal = TakeRefusal(s);
    const uint8_t type = ByteAt(r.data, 0);
    if (refusal != 0) return type == 3 ? Bytes{refusal, 0, 0, 0, 0} : Bytes{refusal};
    size_t n = 0;
    if (type == 1) {
      n = s.records.size();
    } else if (type == 2) {
      n = std::min<size_t>(BE32At(r.data, 1), s.records.size());
    } else if (type == 3) {
      const int64_t before = ClockSeconds(BE16At(r.data, 1), ByteAt(r.data, 3), ByteAt(r.data, 4), 0, 0, 0);
      // Gathers the older records at the front without changing the order within either group, so
      // all three types can remove the first n. A record timed exactly at the start of the given
      // date stays.
      auto keep = std::stable_partition(s.records.begin(), s.records.end(),
                                        [before](const StoredRecord& rec) { return rec.when < before; });
      n = static_cast<size_t>(keep - s.records.begin());
    } else {
      return Bytes{1};
    }
    // Copied before the erase below. They go to the end of the deleted list, so positions already
    // in use there remain valid.
    s.deleted.insert(s.deleted.end(), s.records.begin(), s.records.begin() + static_cast<std::ptrdiff_t>(n));
    s.records.erase(s.records.begin(), s.records.begin() + static_cast<std::ptrdiff_t>(n));
    // Keeps the pointer on the same next record: 8 with 5 removed becomes 3. Removing 10 gives 0,
    // as the subtraction is capped and cannot wrap.
    s.read_pointer -= std::min(s.read_pointer, n);
    // An unconfirmed batch may have been removed, and confirming it later would skip records not
    // yet read.
    s.pending = 0;
    if (type != 3) return Bytes{0};
    Bytes reply{0};
    PutBE32(reply, static_cast<uint32_t>(n));
    return reply;
  });

  device.Handle(0x0403, [](const Request&, Device& d) -> std::optional<Bytes> {
    return Bytes{d.Store<RecordStore>().warning};
  });
  device.Handle(0x0483, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<RecordStore>().warning = ByteAt(r.data, 0);
    return r.data;
  });

  device.Handle(0x0443, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<RecordStore>();
    Bytes reply;
    PutBE32(reply, s.photo_max);
    PutBE32(reply, static_cast<uint32_t>(s.photos.size()));
    // The last key in photos, or 0 when there are none.
    PutBE32(reply, s.photos.empty() ? 0 : s.photos.rbegin()->first);
    reply.push_back(s.photo_type);
    return reply;
  });
  // The photo's size after the repeated number.
  device.Handle(0x0444, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const auto& photos = d.Store<RecordStore>().photos;
    auto it = photos.find(BE32At(r.data, 0));
    Bytes reply(r.data.begin(), r.data.begin() + std::min<size_t>(4, r.data.size()));
    // A short request is filled up with zeros, so the size is found at byte 4 of the reply in
    // every case.
    reply.resize(4, 0);
    PutBE32(reply, it == photos.end() ? 0 : static_cast<uint32_t>(it->second.size()));
    return reply;
  });
  // Values: photo number, offset, length; the chunk follows the repeated request.
  device.Handle(0x0445, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const auto& photos = d.Store<RecordStore>().photos;
    Bytes reply(r.data.begin(), r.data.begin() + std::min<size_t>(12, r.data.size()));
    reply.resize(12, 0);
    auto it = photos.find(BE32At(r.data, 0));
    // An unknown photo gets the 12 header bytes and no chunk.
    if (it == photos.end()) return reply;
    // The offset is limited to the photo's size first, so the subtraction below cannot wrap; an
    // offset at or past the end gives an empty chunk.
    const size_t offset = std::min<size_t>(BE32At(r.data, 4), it->second.size());
    // A 1200-byte photo needs three requests, at offsets 0, 512 and 1024, which return 512, 512
    // and 176 bytes.
    const size_t length = std::min<size_t>({BE32At(r.data, 8), it->second.size() - offset, kPhotoChunk});
    reply.insert(reply.end(), it->second.begin() + static_cast<std::ptrdiff_t>(offset),
                 it->second.begin() + static_cast<std::ptrdiff_t>(offset + length));
    return reply;
  });
}

}  // namespace qv::sim::ae
