#include "reply_rules.h"

#include <cstring>
#include <string_view>

#include "common/qvframe.h"
#include "common/verify.h"

namespace qv::transport {
namespace {

// Requests after which the device may add one byte behind its '!' even without check bytes
// (multi-drop addressing and its end).
bool IsAddressingRequest(ByteView request) {
  const auto* nul = static_cast<const uint8_t*>(std::memchr(request.data(), 0, request.size()));
  const size_t len = nul ? static_cast<size_t>(nul - request.data()) : request.size();
  const std::string_view text = AsText(request.first(len));
  return text.starts_with("CALL") || text.starts_with("CK!") || text.starts_with("END!");
}

// '!' at r[n-2] followed by the XOR of everything up to and including it.
bool EndsWithChecked(ByteView r, size_t n) {
  return n >= 2 && r[n - 2] == '!' && r[n - 1] == Verify::XorCheck(r.data(), n - 1);
}

}  // namespace

bool ReplyComplete(ByteView r, ByteView request, bool check_byte) {
  const size_t n = r.size();
  if (n == 0) return false;
  if (r[0] == QVFrame::kStart) {
    const size_t a = ByteAt(r, 1) & 0x0F;
    return n >= a + BE16At(r, a + 3) + 7;
  }
  // A trailing NUL is not part of the text.
  const size_t text_len = r[n - 1] == 0 ? n - 1 : n;
  if (check_byte) {
    // A check byte that happens to be 0 is the text's own last byte, not a trailing NUL.
    return EndsWithChecked(r, text_len) || (text_len != n && EndsWithChecked(r, n));
  }
  if (text_len >= 1 && r[text_len - 1] == '!') return true;
  return IsAddressingRequest(request) && text_len >= 2 && r[text_len - 2] == '!';
}

}  // namespace qv::transport
