// The device controller's name lists as text lines: lines parsed into the entries of one
// download, and the entries of one read built into lines.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/result_codes.h"
#include "driver_controller.h"
#include "deviceapi/list_texts.h"
#include "name_list_strings.h"

namespace qv::deviceapi {

int32_t DriverController::DownLoadNameListByString(int32_t count, const char* text) {
  if (count < 1 || count > QV_NAME_LIST_ENTRIES_PER_BLOCK || text == nullptr) return kBadParameter;
  const std::vector<std::string> lines = TextToLines(text);
  // More entries than lines would send entries nobody gave.
  if (static_cast<size_t>(count) > lines.size()) return kBadParameter;
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  std::memset(block, 0, sizeof block);
  for (int32_t i = 0; i < count; ++i) ParseNameListString(lines[static_cast<size_t>(i)], block[i]);
  return DownLoadNameList(count, block);
}

int32_t DriverController::ReadNameListByString(int32_t start, int32_t* count, char* text) {
  if (text != nullptr) std::memset(text, 0, kNameListTextSize);
  int32_t n = count != nullptr ? *count : QV_NAME_LIST_ENTRIES_PER_BLOCK;
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  std::memset(block, 0, sizeof block);
  const int32_t result = ReadDeviceListCard(&n, start, block);
  if (count != nullptr) *count = n;
  if (result != kOk || text == nullptr) return result;
  std::string joined;
  for (int32_t i = 0; i < std::clamp<int32_t>(n, 0, QV_NAME_LIST_ENTRIES_PER_BLOCK); ++i) {
    std::string line = BuildNameListString(block[i]) + "\r\n";
    if (joined.size() + line.size() >= kNameListTextSize) break;
    joined += line;
  }
  std::memcpy(text, joined.data(), joined.size());
  return result;
}

}  // namespace qv::deviceapi
