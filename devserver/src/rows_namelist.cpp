// The rows of the server's name-list array (INameListArray): entries kept in the object, safe
// to use from more than one thread. How a row is written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(INameListArray, Add, (const TNameList& entry)) {
  std::lock_guard lock(mutex_);
  entries_.push_back(entry);
  return Code(0);
}

QV_ROW(INameListArray, Clear, ()) {
  std::lock_guard lock(mutex_);
  entries_.clear();
  return Code(0);
}

QV_ROW(INameListArray, Count, (int32_t & out_count)) {
  std::lock_guard lock(mutex_);
  out_count = static_cast<int32_t>(entries_.size());
  return Code(0);
}

// An index outside the array gives 12 and leaves out_entry alone.
QV_ROW(INameListArray, GetItem, (int32_t index, TNameList& out_entry)) {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return BadArgument();
  out_entry = entries_[static_cast<size_t>(index)];
  return Code(0);
}

}  // namespace qv::devserver
