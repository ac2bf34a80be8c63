// Record blocks: the next (or the previous) block of up to 16 stored records, decoded into the
// device API's first-generation record.
#include <cstring>

#include "old_protocol.h"
#include "oldprotocol/old_replies.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/record_decode.h"

#include "common/hex.h"

namespace qv {
namespace old {
namespace {

uint32_t LE16(ByteView v, size_t i) { return uint32_t{ByteAt(v, i)} | uint32_t{ByteAt(v, i + 1)} << 8; }

// Byte 7 of a consumption terminal's record is a marker only in these values.
bool IsConsumptionMarker(uint8_t b) { return (b >= 236 && b <= 239) || (b >= 250 && b <= 253) || b == 255; }

constexpr size_t kRawTextDigits = sizeof(OldRecord::raw) - 1;

void FillConsumptionRecord(ByteView r, const RecordLayout& layout, OldRecord& out) {
  if (layout.slot.reader <= 0) {
    const RecordCard c = DecodeBcdCard(r);
    PutText(out.card, sizeof out.card, c.card);
    out.value2 = static_cast<int32_t>(c.value1);
  } else {
    const RecordCard c = DecodeShortRecord(r);
    PutText(out.card, sizeof out.card, c.card);
    out.value1 = static_cast<int32_t>((ByteAt(r, 2) >> 4) * 256u + ByteAt(r, 3));
    if (layout.record_format == 42) {
      // Byte 15 above bytes 5 and 4: the hex digits of the raw text in that order.
      out.value3 = static_cast<int32_t>(uint32_t{ByteAt(r, 15)} << 16 | uint32_t{ByteAt(r, 5)} << 8 | ByteAt(r, 4));
      out.value2 = static_cast<int32_t>((ByteAt(r, 16) & 0x0Fu) * 65536u + LE16(r, 6));
      out.value4 = static_cast<int32_t>(LE16(r, 18));
      out.value5 = ByteAt(r, 17);
    } else {
      out.value3 = static_cast<int32_t>(LE16(r, 4));
      out.value2 = static_cast<int32_t>(LE16(r, 6));
    }
  }
  const uint8_t marker = ByteAt(r, 7);
  out.marker = IsConsumptionMarker(marker) ? marker : 0;
}

void FillClockRecord(ByteView r, const RecordLayout& layout, OldRecord& out) {
  CardField field{};
  for (size_t i = 0; i < field.size(); ++i) field[i] = ByteAt(r, i);
  const DecodedCard c = DecodeCardNo(field, layout.slot);
  PutText(out.card, sizeof out.card, c.card);
  PutText(out.prefix, sizeof out.prefix, c.prefix);
  out.value1 = static_cast<int32_t>(c.b);
  const uint8_t flag = ByteAt(r, 14);
  if (layout.slot.model == kModelK61) {
    out.state = '0' + flag / 64;
  } else {
    const int n = flag >> 4;
    out.state = n == 4 ? 0 : '0' + n;
  }
  out.marker = ByteAt(r, 7);
}

}  // namespace

void DecodeOldRecord(ByteView r, const RecordLayout& layout, OldRecord& out) {
  // Every field but the reserved bytes is written, so nothing of an earlier block remains.
  uint8_t reserved[sizeof out.reserved];
  std::memcpy(reserved, out.reserved, sizeof reserved);
  std::memset(&out, 0, sizeof out);
  std::memcpy(out.reserved, reserved, sizeof reserved);

  std::string raw;
  for (uint8_t b : r) AppendHex2(raw, b);
  if (raw.size() > kRawTextDigits) raw.resize(kRawTextDigits);
  PutText(out.raw, sizeof out.raw, raw);

  if (IsConsumptionModel(layout.slot.model))
    FillConsumptionRecord(r, layout, out);
  else
    FillClockRecord(r, layout, out);
  out.flag = ByteAt(r, 14);

  std::string time = "20";
  for (size_t i = 13; i >= 8; --i) AppendHex2(time, ByteAt(r, i));
  PutText(out.time, sizeof out.time, time);
}

int DecodeRecordBlock(ByteView block, const RecordLayout& layout, OldRecord* out) {
  const size_t size = static_cast<size_t>(BlockRecordSize(layout.record_format));
  const size_t count = ByteAt(block, 0);
  if (out == nullptr || size == 0 || count == 0 || count > kOldRecordsPerBlock) return 0;
  if (block.size() < 1 + count * size) return 0;
  for (size_t i = 0; i < count; ++i) DecodeOldRecord(block.subspan(1 + i * size, size), layout, out[i]);
  return static_cast<int>(count);
}

}  // namespace old

int32_t OldQVProtocol::ReadRecordBlock(OldHandle handle, OldRecord* records, bool repeat) {
  if (!IsValidHandle(handle) || records == nullptr) return -1;
  TOldSessionSlot& slot = UseSlot(handle);
  const int size = BlockRecordSize(record_format_);
  // A format without a known record size would be misread: refused before asking the device.
  if (size == 0) return -1;
  if (!SendReadBlock(handle, repeat ? "CA3" : "CA2", slot.reply)) return -1;
  // A block read in full holds its count byte and that many records; the view ends there.
  const size_t length = std::min<size_t>(1 + size_t{slot.reply[0]} * static_cast<size_t>(size), kOldSlotBufferSize);
  const old::RecordLayout layout{CardIdentity(current_slot_), record_format_};
  return old::DecodeRecordBlock(ByteView(slot.reply, length), layout, records);
}

int32_t OldQVProtocol::BatchReadRecord(OldHandle handle, OldRecord* records, int32_t /*unused*/) {
  return ReadRecordBlock(handle, records, false);
}

}  // namespace qv
