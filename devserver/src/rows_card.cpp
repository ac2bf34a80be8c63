// The rows of the card interface (ICardControl). How a row is written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

// The card page exchanges block sets (sector, key kind, key A/B, key index and area kind per
// item); the device API's block parameters are three bytes of another setting (the client code).
QV_ROW(ICardControl, ReadBlockParam, (int32_t, int32_t, QByteArray&)) {
  return NoCounterpart("the device API has no card block sets, only the three-byte block parameters");
}

// The card control flag (bit 7: read the serial) and the value beside it: the first two values
// of the card control parameters (selector 0).
QV_ROW(ICardControl, ReadCardContrParam, (int32_t Dev_id, int32_t& out_flag, int32_t& out_value)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    int32_t v[7] = {};
    const int32_t rc = ::ReadCardContrParam(d.handle, 0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
    if (rc == 0) {
      out_flag = v[0];
      out_value = v[1];
    }
    return Code(rc);
  });
}

QV_ROW(ICardControl, SetBlockParam, (int32_t, int32_t, const QByteArray&)) {
  return NoCounterpart("the device API has no card block sets, only the three-byte block parameters");
}

QV_ROW(ICardControl, SetReadCardKey, (int32_t, int32_t, const QString&)) {
  return NoCounterpart("the device API has no command that sets a card-reading key by index");
}

}  // namespace qv::devserver
