// The rows of the server's name-list array (INameListArray). How a row is written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(INameListArray, Add, (const TNameList& entry)) {
  return NotMapped();
}

QV_ROW(INameListArray, Clear, ()) {
  return NotMapped();
}

QV_ROW(INameListArray, Count, (int32_t & out_count)) {
  return NotMapped();
}

QV_ROW(INameListArray, GetItem, (int32_t index, TNameList& out_entry)) {
  return NotMapped();
}

}  // namespace qv::devserver
