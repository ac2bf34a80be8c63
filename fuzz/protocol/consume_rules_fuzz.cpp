// The consumption-rule codec on outside input: rule texts as a host hands them over (parsed
// into write blocks, keywords translated both ways on GBK bytes) and rule blocks as a terminal
// sends them (rendered), with every parsed text rendered again from its blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "consume_rule_codec.h"

using namespace qv::protocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t count = data[0];
  const qv::ByteView rest(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());

  qv::Bytes request;
  if (rules::ParseRules(text, request)) {
    // A parsed block without its operation byte is a block as the terminal keeps it.
    if (request.size() >= 5 && request[0] == 1 && request[1] != 2) {
      std::string again;
      if (!rules::RenderRules(qv::ByteView(request).subspan(2), 1, again)) __builtin_trap();
    }
  }
  std::string rendered;
  rules::RenderRules(rest, count, rendered);
  volatile size_t keep = rules::TranslateKeywords(text, true).size() + rules::TranslateKeywords(text, false).size();
  (void)keep;
  return 0;
}
