// Which USB HID devices are the suite's own: their product string names the maker or the
// reader model, in any case.
#pragma once
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace qv {

inline bool IsSuiteUsbProduct(std::string_view product) {
  std::string upper(product);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper.find("QUORVANEX") != std::string::npos || upper.find("QVK21") != std::string::npos;
}

}  // namespace qv
