/*
 * Runs one command as its row describes: it checks and clears the outputs, packs the inputs,
 * sends, and unpacks the reply in the callback given to Run. Arguments and row fields are matched
 * by position.
 */
#include "value_exchange.h"

namespace qv::protocol {

int32_t ExchangeValues(QVProtocol& driver, const ValueExchange& row, std::initializer_list<int32_t> in,
                       std::initializer_list<int32_t*> out) {
  return QVProtocol::Guarded(row.command, [&]() -> int32_t {
    if (row.outputs != Outputs::kOptional)
      for (int32_t* o : out)
        if (o == nullptr) return kBadParameter;
    if (row.outputs != Outputs::kRequiredSetOnSuccess)
      for (int32_t* o : out)
        if (o) *o = 0;
    Request q;
    size_t field = 0;
    for (int32_t v : in) {
      // More inputs than the row has widths are refused before anything is sent.
      if (field >= row.request.size() || row.request[field] == 0) return kBadParameter;
      q.BE(static_cast<uint32_t>(v), row.request[field++]);
    }
    return driver.Run(row.command, q, [&](ReplyView d) {
      if (row.test && !row.test(d, q)) return kFunctionFailed;
      size_t i = 0;
      for (int32_t* o : out) {
        if (i >= row.reply.size() || row.reply[i].width == 0) break;
        const ReplyField& f = row.reply[i++];
        uint32_t v = static_cast<uint32_t>(d.BE(f.offset, f.width)) >> f.shift;
        // With shift 4 and bits 3, 0xB5 becomes 0x0B and then 3. Widths of 32 and up skip the
        // mask, as that shift would be undefined.
        if (f.bits != 0 && f.bits < 32) v &= (uint32_t{1} << f.bits) - 1;
        if (o) *o = static_cast<int32_t>(v);
      }
      return kOk;
    });
  });
}

}  // namespace qv::protocol
