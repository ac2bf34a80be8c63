// The rows of the card interface (ICardControl). How a row is written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(ICardControl, ReadBlockParam, (int32_t Dev_id, int32_t kind, QByteArray& out_block)) {
  return NotMapped();
}

QV_ROW(ICardControl, ReadCardContrParam, (int32_t Dev_id, int32_t& out_flag, int32_t& out_value)) {
  return NotMapped();
}

QV_ROW(ICardControl, SetBlockParam, (int32_t Dev_id, int32_t kind, const QByteArray& block)) {
  return NotMapped();
}

QV_ROW(ICardControl, SetReadCardKey, (int32_t Dev_id, int32_t index, const QString& key)) {
  return NotMapped();
}

}  // namespace qv::devserver
