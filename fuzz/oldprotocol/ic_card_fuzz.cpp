// Card bytes and texts from outside: the record decoders of one sector (types 0 to 5) take any
// two block texts, the two-sector layout and the purse any blocks, the group-list parser any
// text. Decoded texts fit their caller buffers, whatever the encoder takes decodes again, and
// a group set survives its list text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "oldprotocol/card_info.h"
#include "oldprotocol/ic_card_codec.h"
#include "oldprotocol/new_ic_card.h"

namespace {

qv::old::CardBlock BlockAt(const uint8_t* data, size_t size, size_t from) {
  qv::old::CardBlock b{};
  for (size_t i = 0; i < b.size() && from + i < size; ++i) b[i] = data[from + i];
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t type = static_cast<int32_t>(data[0] % 8) - 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

  // Raw text as blocks, and the same bytes as hex blocks that always pass the form check.
  const std::string_view a = rest.substr(0, std::min<size_t>(32, rest.size()));
  const std::string_view b = rest.size() > 32 ? rest.substr(32, 32) : std::string_view();
  const auto raw = qv::old::DecodeCardInfo(type, a, b);
  if (raw && raw->size() >= qv::old::kCardInfoTextSize) std::abort();
  const std::string hex_a = qv::old::CardBlockHex(BlockAt(data, size, 1));
  const std::string hex_b = qv::old::CardBlockHex(BlockAt(data, size, 17));
  if (const auto text = qv::old::DecodeCardInfo(type, hex_a, hex_b)) {
    if (text->size() >= qv::old::kCardInfoTextSize) std::abort();
    if (const auto blocks = qv::old::EncodeCardInfo(type, *text)) {
      if (!qv::old::DecodeCardInfo(type, blocks->a, blocks->b)) std::abort();
    }
  }
  if (const auto blocks = qv::old::EncodeCardInfo(type, rest)) {
    if (!qv::old::DecodeCardInfo(type, blocks->a, blocks->b)) std::abort();
  }

  qv::old::NewCardBlocks card;
  card.s0 = BlockAt(data, size, 1);
  card.s1 = BlockAt(data, size, 17);
  card.s2 = BlockAt(data, size, 33);
  card.d0 = BlockAt(data, size, 49);
  card.d2 = BlockAt(data, size, 65);
  qv::old::NewCardFields fields;
  volatile int checked = qv::old::CheckDirectoryBlock(card.s1);
  (void)checked;
  if (qv::old::DecodeNewCard(card, &fields) == qv::old::kNewCardOk) {
    if (fields.card.size() >= qv::old::kNewCardNumberSize || fields.key.size() >= qv::old::kNewCardKeySize ||
        fields.name.size() >= qv::old::kNewCardNameSize)
      std::abort();
  }
  volatile bool purse = qv::old::DecodePurseBlock(card.s0, card.s1).has_value();
  (void)purse;

  if (const auto groups = qv::old::ParseGroupList(rest)) {
    const std::string text = qv::old::FormatGroupSet(qv::old::GroupSetOf(*groups));
    if (text.size() >= qv::old::kGroupListTextSize) std::abort();
    // No group gives no text, which the writers take as "clear every group".
    if (!text.empty() && qv::old::GroupSetOf(*qv::old::ParseGroupList(text)) != qv::old::GroupSetOf(*groups))
      std::abort();
  }
  return 0;
}
