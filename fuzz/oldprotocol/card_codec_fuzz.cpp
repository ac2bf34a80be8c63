// Any 8 device bytes decode to a card without reading past the field, under every slot
// identity; any bytes decode as a record block without reading past it; the text utilities
// take the rest of the input as a hex text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "oldprotocol/card_codec.h"
#include "oldprotocol/old_text_utils.h"
#include "oldprotocol/record_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  qv::old::CardField field{};
  for (size_t i = 0; i < 8; ++i) field[i] = data[i];
  const int pos = static_cast<int>(data[8] % 10) - 1;
  const auto d = qv::old::DecodeListCard(field, pos);
  // Every decoded card fits the 20-byte card texts of the interface.
  if (d.card.size() > 16) std::abort();
  const qv::old::CardSlotIdentity identity{static_cast<int8_t>(data[8]) / 32, (data[8] & 1) != 0,
                                           (data[8] & 2) ? 68 : 12, (data[8] & 4) ? 1.25 : 1.3};
  if (qv::old::DecodeCardNo(field, identity).card.size() > 16) std::abort();
  static constexpr int32_t kFormats[] = {32, 42, 64, 128, 256};
  const qv::old::RecordLayout layout{identity, kFormats[data[8] % 5]};
  std::vector<qv::OldRecord> records(qv::kOldRecordsPerBlock);
  const int n = qv::old::DecodeRecordBlock(qv::ByteView(data, size), layout, records.data());
  if (n < 0 || n > qv::kOldRecordsPerBlock) std::abort();
  for (int i = 0; i < n; ++i)
    if (records[static_cast<size_t>(i)].raw[100] != 0) std::abort();
  // A K09 or K56 card re-encodes to the same number.
  if (d.format == qv::old::kCardK09 || d.format == qv::old::kCardK56) {
    const auto again = qv::old::EncodeListCard(d.card, std::nullopt, {d.a, d.b}, d.format);
    if (!again || qv::old::DecodeListCard(*again).card != d.card) std::abort();
  }
  if (size >= 16) {
    qv::old::CardNameEntry entry{};
    for (size_t i = 0; i < 16; ++i) entry[i] = data[i];
    volatile size_t n = qv::old::DecodeListCardName(entry, pos + 8).name.size();
    (void)n;
  }
  const std::string_view rest(reinterpret_cast<const char*>(data + 9), size - 9);
  volatile bool ok = qv::old::CheckHexTextCRC16(rest);
  (void)ok;
  volatile auto enc = qv::old::EncodeListCard(rest, rest.substr(0, rest.size() / 2), {}, data[8] & 1 ? 68 : 1);
  (void)enc;
  return 0;
}
