// Any identification text a device sends parses (or is refused) without reading outside it,
// what it yields stays within the forms the driver knows, and a record's card field decodes
// under that identity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "oldprotocol/card_codec.h"
#include "oldprotocol/clock_identity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto id = qv::old::ParseIdentReply(text)) {
    if (id->device_class < qv::old::kOldClass1 || id->device_class > qv::old::kOldClass3) std::abort();
    if (id->reader < 0 || id->reader > 3) std::abort();
    if (id->reader_suffix && id->reader != 3) std::abort();
    volatile int32_t format = qv::old::RecordFormatOfIdentity(id->model, id->version, id->reader, id->sub_kind);
    volatile bool flag = qv::old::HasVersionDigitFlag(id->model, id->version);
    (void)format;
    (void)flag;
    // The card field of a record as the identified clock writes it: the first 8 input bytes.
    if (size >= 8) {
      qv::old::CardField field{};
      for (size_t i = 0; i < field.size(); ++i) field[i] = data[i];
      const auto card = qv::old::DecodeCardNo(field, {id->reader, id->reader_suffix, id->model, id->version});
      if (card.card.size() > 16 + 7) std::abort();
    }
  }
  if (qv::old::ClockModelName(text).size() > text.size() + 3) std::abort();
  const auto list = qv::old::ParseCallWaitReply(text, '!');
  if (list.text.size() > text.size() || list.count < 0) std::abort();
  return 0;
}
