/*
 * Answers the name-list commands from one NameListStore, which holds two collections: cards, whose
 * entries carry their own list type, and records, cut and decoded by the current format. 0x0581
 * sets the format and record length that 0x05C4 must match when it appends records and that 0x0541
 * uses to page through them. 0x05C2 appends to cards instead. Lookup 0x05C3 and delete 0x05C1 go
 * through both collections, while the counts reply reports them apart. Preset one-shot values in
 * the store can make the next delete, add or download answer with a refusal.
 */
#include <algorithm>
#include <utility>

#include "sim/aeproto/device.h"
#include "sim/aeproto/namelist.h"

namespace qv::sim::ae {
namespace {

constexpr uint8_t kAllowed = 13;
constexpr uint8_t kBlack = 14;
constexpr size_t kReplyEntryBytes = 512;

void PutBE32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// How many record bytes the device gives a field code.
size_t FieldBytes(uint8_t code) {
  switch (code >> 4) {
    case 0x1: return code == 0x10 ? 3 : code == 0x11 ? 7 : 0;
    // The low nibble is the width: 0x84 takes 4 bytes and 0x88 takes 8, while other 0x8_ codes
    // take none.
    case 0x8: return (code >= 0x82 && code <= 0x85) || code == 0x88 ? code & 0x0F : 0;
    // From here to 0xE_ the low nibble is the width less one, so 0x90 takes 1 byte and 0x9F takes
    // 16.
    case 0x9: return (code & 0x0F) + 1u;
    case 0xA: case 0xB: case 0xC: case 0xD: case 0xE: return (code & 0x0F) + 1u;
    case 0xF: return code == 0xF0 ? 9 : code == 0xF1 ? 1 : 0;
    default: return 0;
  }
}

bool IsCardCode(uint8_t code) { return (code >= 0x82 && code <= 0x85) || code == 0x88; }

// The reply is 17 bytes, or 25 with long_counts. Entries in cards whose type is neither 13 nor 14
// appear in no count, and the records total stands apart from the allowed count.
Bytes CountsReply(const NameListStore& s) {
  const auto in = [&](uint8_t type) {
    return static_cast<uint32_t>(
        std::count_if(s.cards.begin(), s.cards.end(), [type](const CardListEntry& e) { return e.list_type == type; }));
  };
  Bytes reply{0x23};
  PutBE32(reply, in(kAllowed));
  PutBE32(reply, s.maximum);
  PutBE32(reply, in(kBlack));
  PutBE32(reply, static_cast<uint32_t>(s.records.size()));
  if (s.long_counts) {
    PutBE32(reply, 0);
    PutBE32(reply, 0);
  }
  return reply;
}

// Returns the preset value and zeroes it, so that it affects one request and the following one
// runs normally.
uint8_t Take(uint8_t& one_shot) { return std::exchange(one_shot, 0); }

// std::search finds an empty block at the start of a record, so without the first test a delete
// with no block would remove every non-empty entry.
bool Contains(const Bytes& record, const Bytes& block) {
  return !block.empty() && std::search(record.begin(), record.end(), block.begin(), block.end()) != record.end();
}

}  // namespace

// Adds up field widths until the first card code in the format, then reads packed decimal digits
// from the last byte back to the first. With code 0x84 the bytes 78 56 34 12 give 12345678. A
// format without a card code gives 0.
uint64_t NameListStore::CardOf(const Bytes& record) const {
  size_t offset = 0;
  for (uint8_t code : format) {
    const size_t width = FieldBytes(code);
    if (IsCardCode(code)) {
      uint64_t card = 0;
      for (size_t j = width; j-- > 0;) {  // the last digit pair is in the first byte
        const uint8_t b = ByteAt(record, offset + j);
        card = card * 100 + (b >> 4) * 10 + (b & 0x0F);
      }
      return card;
    }
    offset += width;
  }
  return 0;
}

void InstallNameListFamily(Device& device) {
  device.Handle(0x0501, [](const Request&, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<NameListStore>();
    Bytes reply{s.record_length};
    reply.insert(reply.end(), s.format.begin(), s.format.end());
    return reply;
  });
  device.Handle(0x0581, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<NameListStore>();
    // The format ends at the first zero byte, or at the end of the data if there is none; the
    // reply still repeats everything sent.
    s.format.assign(r.data.begin(), std::find(r.data.begin(), r.data.end(), 0));
    size_t length = 0;
    for (uint8_t code : s.format) length += FieldBytes(code);
    s.record_length = static_cast<uint8_t>(length);
    // CardOf decodes records by the current format, so records laid out by the old one would be
    // misread. The entries in cards do not depend on it and stay.
    s.records.clear();  // a new format empties the list
    return r.data;
  });
  device.Handle(0x0502, [](const Request&, Device& d) -> std::optional<Bytes> {
    return CountsReply(d.Store<NameListStore>());
  });
  device.Handle(0x0582, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<NameListStore>();
    // The reply carries the maximum that took effect, which may be lower than the one asked for.
    s.maximum = std::min(BE32At(r.data, 0), s.hardware_maximum);
    return CountsReply(s);
  });

  // List codes: 1 allowed, 2 allow-charge, 4 black, 7 by employee number (entries holding the
  // block); 16 added: every entry of the list (23: every list).
  device.Handle(0x05C1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<NameListStore>();
    // Kept before the refusal test, so a refused delete is recorded too.
    s.last_delete = r.data;
    if (uint8_t refusal = Take(s.refuse_status)) return Bytes{refusal};
    const uint8_t code = ByteAt(r.data, 0);
    const Bytes block(r.data.begin() + std::min<size_t>(1, r.data.size()), r.data.end());
    // Only the low nibble picks the list: 20 is 0x14 and means black, 17 is 0x11 and means
    // allowed.
    const auto list_of = [](uint8_t c) { return (c & 0x0F) == 4 ? kBlack : kAllowed; };
    if (code & 0x10) {
      if (code == 23) {
        s.cards.clear();
        s.records.clear();
      } else {
        std::erase_if(s.cards, [&](const CardListEntry& e) { return e.list_type == list_of(code); });
        // Records count as allowed, as in the 0x05C3 lookup, so they go with the allowed list.
        if (list_of(code) == kAllowed) s.records.clear();
      }
    } else {
      std::erase_if(s.cards, [&](const CardListEntry& e) { return Contains(e.record, block); });
      std::erase_if(s.records, [&](const Bytes& rec) { return Contains(rec, block); });
    }
    return Bytes{0};
  });

  // Takes list type, flags, a 7-byte time entry if flag bit 0 is set, the record count, the total
  // length of all records, then the records. The count is thus at byte 2 or byte 9. All entries of
  // one request share the type, flags and time entry.
  device.Handle(0x05C2, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<NameListStore>();
    if (uint8_t refusal = Take(s.refuse_status)) return Bytes{refusal};
    CardListEntry head;
    head.list_type = ByteAt(r.data, 0);
    head.flags = ByteAt(r.data, 1);
    size_t at = 2;
    if (head.flags & 0x01) {
      head.time_entry.assign(r.data.begin() + std::min<size_t>(2, r.data.size()),
                             r.data.begin() + std::min<size_t>(9, r.data.size()));
      at = 9;
    }
    const size_t count = ByteAt(r.data, at);
    const size_t length = ByteAt(r.data, at + 1);
    at += 2;
    // A zero count must be turned away before the division below, and the length test keeps the
    // copies inside the request. With count 2 and length 8, each record gets 4 bytes.
    if (count == 0 || at + length > r.data.size()) return Bytes{2};
    const size_t each = length / count;
    for (size_t i = 0; i < count; ++i) {
      CardListEntry e = head;
      e.record.assign(r.data.begin() + static_cast<std::ptrdiff_t>(at + i * each),
                      r.data.begin() + static_cast<std::ptrdiff_t>(at + (i + 1) * each));
      s.cards.push_back(std::move(e));
    }
    return Bytes{0};
  });

  // Byte 0: list state bits (allowed 0x0D, black 0x0E, both 0x0C, none 0x0F), byte 1 the number
  // of lists holding the card, byte 2 reserved, then the matching record's bytes.
  device.Handle(0x05C3, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<NameListStore>();
    const uint32_t card = BE32At(r.data, 0);
    bool allowed = false, black = false;
    Bytes found;
    for (const auto& e : s.cards) {
      // Entries in cards hold the number as four big-endian bytes at the front, unlike records,
      // where CardOf finds and decodes it.
      if (BE32At(e.record, 0) != card) continue;
      (e.list_type == kBlack ? black : allowed) = true;
      // The first match supplies the record bytes, and cards are searched before records.
      if (found.empty()) found = e.record;
    }
    for (const auto& rec : s.records) {
      if (s.CardOf(rec) != card) continue;
      allowed = true;
      if (found.empty()) found = rec;
    }
    // A bit is set for each list that does not hold the card: on the allowed list alone, 0x0C |
    // 0x01 gives 0x0D.
    const uint8_t state = static_cast<uint8_t>(0x0C | (allowed ? 0 : 0x02) | (black ? 0 : 0x01));
    Bytes reply{state, static_cast<uint8_t>(allowed + black), 0};
    reply.insert(reply.end(), found.begin(), found.end());
    return reply;
  });

  device.Handle(0x0541, [](const Request& r, Device& d) -> std::optional<Bytes> {
    const auto& s = d.Store<NameListStore>();
    const size_t wanted = ByteAt(r.data, 0);
    const size_t first = BE32At(r.data, 1);
    // The zero test avoids a division by zero before any format is set. At a record length of 20,
    // 25 records fit, so asking for 50 with 30 left returns 25.
    const size_t fit = s.record_length == 0 ? 0 : kReplyEntryBytes / s.record_length;
    const size_t available = first < s.records.size() ? s.records.size() - first : 0;
    const size_t n = std::min({wanted, available, fit});
    Bytes reply{static_cast<uint8_t>(n), s.record_length};
    for (size_t i = 0; i < n; ++i) reply.insert(reply.end(), s.records[first + i].begin(), s.records[first + i].end());
    return reply;
  });

  // Status, the count and record length taken, and the verdict byte.
  device.Handle(0x05C4, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<NameListStore>();
    const uint8_t count = ByteAt(r.data, 0);
    const uint8_t length = ByteAt(r.data, 1);
    // The preset outcomes are tried in a fixed order before the data is checked, and one request
    // uses up at most one of them. In each case no record is stored.
    if (uint8_t refusal = Take(s.refuse_status)) return Bytes{refusal, count, length, 1};
    if (s.refused_downloads > 0) {
      --s.refused_downloads;
      return Bytes{5, count, length, 1};
    }
    if (uint8_t verdict = Take(s.download_verdict)) return Bytes{0, count, length, verdict};
    // The exact size lets the loop below slice without further checks: 3 records of 20 bytes need
    // 62 bytes of data.
    if (length != s.record_length || r.data.size() != 2 + size_t{count} * length) return Bytes{3, count, length, 1};
    for (size_t i = 0; i < count; ++i) {
      const auto begin = r.data.begin() + static_cast<std::ptrdiff_t>(2 + i * length);
      s.records.emplace_back(begin, begin + length);
    }
    return Bytes{0, count, length, 0};
  });
}

}  // namespace qv::sim::ae
