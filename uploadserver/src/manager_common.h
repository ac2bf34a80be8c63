// Helpers the manager's parts share: the guard around host callbacks and steps on device bytes,
// and small text and format tests.
#pragma once
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "uploadserver/upload_log.h"
#include "uploadserver/upload_types.h"

namespace qv::upload::detail {

// Runs `body` (a host callback or a step on bytes from a device); what it throws is logged with
// `prefix`, rate-limited by `log` (any device can make the host's code throw), and the work goes on.
template <class Body>
void Guarded(LogThrottle& log, std::string_view prefix, Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    const std::string what = e.what();
    log.Write([&] { return std::string(prefix) + what; });
  } catch (...) {
    log.Write([&] { return std::string(prefix); });
  }
}

// The 17-byte zero-terminated copy of a text a callback receives.
inline SerialText Text17(const char* text, size_t max) {
  SerialText out{};
  const size_t n = strnlen(text, std::min(max, out.size() - 1));
  std::memcpy(out.data(), text, n);
  return out;
}

inline bool Empty(const FormatText& text) { return text[0] == '\0'; }

}  // namespace qv::upload::detail
