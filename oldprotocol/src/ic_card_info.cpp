// The card records of one card sector (record types 0 to 5) read and written through the
// block texts of the card on a clock's reader.
#include <cstring>

#include "old_protocol.h"
#include "oldprotocol/card_info.h"
#include "oldprotocol/old_text_utils.h"

namespace qv {
namespace {

constexpr int32_t kMaxSector = 31;  // blocks 0..127
constexpr size_t kBlockTextSize = 33;

int32_t BlockZ(int32_t sector) { return 4 * sector; }
int32_t BlockA(int32_t sector) { return 4 * sector + 1; }
int32_t BlockB(int32_t sector) { return 4 * sector + 2; }

}  // namespace

bool OldQVProtocol::ReadICCardInfo(OldHandle handle, int32_t type, char* out, int32_t sector) {
  if (out == nullptr || sector < 0 || sector > kMaxSector) return false;
  char a[kBlockTextSize] = {}, b[kBlockTextSize] = {};
  if (old::CardInfoUsesBlockA(type) && !ReadCardMessageString(handle, a, BlockA(sector))) return false;
  if (!ReadCardMessageString(handle, b, BlockB(sector))) return false;
  const auto text = old::DecodeCardInfo(type, a, b);
  if (!text) return false;
  return old::PutText(out, old::kCardInfoTextSize, *text);
}

bool OldQVProtocol::WriteICCardInfo(OldHandle handle, int32_t type, const char* text, int32_t sector) {
  if (text == nullptr || sector < 0 || sector > kMaxSector || !IsValidHandle(handle)) return false;
  const auto blocks = old::EncodeCardInfo(type, text);
  if (!blocks) return false;
  if (!old::CardInfoUsesBlockA(type)) return WriteCardMessageString(handle, blocks->b.c_str(), BlockB(sector));
  // Type 5 keeps a copy of block A in the sector's first block, except in sector 0, whose first
  // block is the maker's.
  if (type == 5 && sector > 0 && !WriteCardMessageString(handle, blocks->a.c_str(), BlockZ(sector))) return false;
  return WriteCardMessageString(handle, blocks->a.c_str(), BlockA(sector)) &&
         WriteCardMessageString(handle, blocks->b.c_str(), BlockB(sector));
}

}  // namespace qv
