// Consumption rules (strategies) of a terminal: read as blocks with 0x021E and rendered as
// text, parsed from text and written with 0x029E, and the keyword translation of such a text.
#include <cstring>
#include <string>

#include "consume_rule_codec.h"
#include "gbk_text.h"
#include "qvprotocol.h"

namespace qv::protocol {
namespace {

constexpr size_t kRuleText = 10240;  // the text buffers of the rule operations

constexpr Command kReadRules{.code = 0x021E, .preset = kBadParameter};
constexpr Command kWriteRules{.code = 0x029E, .preset = kBadParameter};

// Writes a GBK text into a caller buffer of kRuleText bytes (cleared first), cut on a character
// boundary so that a NUL always follows.
void PutRuleText(std::string_view text, char* out) {
  std::memset(out, 0, kRuleText);
  const std::string_view fits = GbkPrefix(text, kRuleText - 1);
  std::memcpy(out, fits.data(), fits.size());
}

}  // namespace

// Request: selector, start (big-endian), amount. Out: d0 as the block count, d1 as the value,
// and the text of the blocks after them (10240 bytes, cleared first). A reply whose blocks run
// past its data is refused (9).
int32_t QVProtocol::ReadConsumeStrategy(int32_t selector, int32_t start, int32_t amount, int32_t* count, int32_t* value,
                                        char* text) {
  return Guarded(kReadRules, [&]() -> int32_t {
    if (count) *count = 0;
    if (value) *value = 0;
    if (text) std::memset(text, 0, kRuleText);
    Request q;
    q.U8(static_cast<uint32_t>(selector)).BE16(static_cast<uint32_t>(start)).U8(static_cast<uint32_t>(amount));
    return Run(kReadRules, q, [&](ReplyView d) {
      std::string rendered;
      if (!rules::RenderRules(d.From(2), d.U8(0), rendered)) return kFunctionFailed;
      if (count) *count = d.U8(0);
      if (value) *value = d.U8(1);
      if (text) PutRuleText(rendered, text);
      return kOk;
    });
  });
}

// A text that does not parse is refused (12) and nothing is sent. Out: d0 and d1 of the reply.
int32_t QVProtocol::SetConsumeStrategy(const char* text, int32_t* count, int32_t* value) {
  return Guarded(kWriteRules, [&]() -> int32_t {
    if (count) *count = 0;
    if (value) *value = 0;
    Bytes data;
    if (text == nullptr || !rules::ParseRules(text, data)) return kBadParameter;
    Request q;
    q.Bytes(data);
    return Run(kWriteRules, q, [&](ReplyView d) {
      if (count) *count = d.U8(0);
      if (value) *value = d.U8(1);
      return kOk;
    });
  });
}

// Reads the text up to its NUL or 10240 bytes; a non-zero direction translates Chinese keywords
// to English, zero English to Chinese. Out: the translated text (10240 bytes, cleared first).
int32_t QVProtocol::ChangeStrategyCHSorEn(const char* text, char* result, int32_t to_english) {
  return Guarded(kUnknownError, [&]() -> int32_t {
    if (result == nullptr) return kBadParameter;
    std::memset(result, 0, kRuleText);
    if (text == nullptr) return kOk;
    const std::string_view source(text, strnlen(text, kRuleText));
    PutRuleText(rules::TranslateKeywords(source, to_english != 0), result);
    return kOk;
  });
}

}  // namespace qv::protocol
