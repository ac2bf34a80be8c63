/*
 * Turns reply words into their texts and tests received replies against them, ignoring the case of
 * ASCII letters.
 */
#include "oldprotocol/old_session.h"

namespace qv {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

}  // namespace

std::string_view ReplyWordText(TOldReplyWord word) {
  switch (word) {
    case TOldReplyWord::kOk: return "#OK";
    case TOldReplyWord::kDone: return "DONE";
    case TOldReplyWord::kError: return "ERROR";
    case TOldReplyWord::kErrKey: return "ERRKEY";
    case TOldReplyWord::kNotSupported: return "NSPT";
    case TOldReplyWord::kOver: return "OVER";
  }
  // A value outside the enumeration gives an empty text, which matches only an empty reply.
  return {};
}

bool IsReplyWord(std::string_view reply, TOldReplyWord word) { return SameWord(reply, ReplyWordText(word)); }

bool IsSuccessReply(std::string_view reply) {
  // DONE must be the whole reply, while #OK need only begin it: "#ok12" succeeds, "DONE1" does
  // not.
  return IsReplyWord(reply, TOldReplyWord::kDone) || SameWord(reply.substr(0, 3), ReplyWordText(TOldReplyWord::kOk));
}

}  // namespace qv
