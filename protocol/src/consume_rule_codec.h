// The consumption-rule text: one rule per line, each a run of tags such as
//   <CustomCode 3><UseRange 1><Discount 90><Finish>
// optionally led by <add>, <edit> or <deleteall>. The codec turns the rule blocks a terminal
// sends (custom code, L, use range, L - 1 bytes of items) into that text, turns text into the
// blocks of a write request (operation, custom code, L, use range, items), and translates the
// keywords between English and Chinese. Texts are GBK.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "common/bytes.h"

namespace qv::protocol::rules {

// Appends the text of `count` blocks read from the front of `blocks`, lines joined by CR LF.
// False when a block or one of its items runs past the data (the text is then incomplete).
bool RenderRules(ByteView blocks, size_t count, std::string& text);

// The request data of a rule write: the number of rule lines, then one block per line. Blank
// lines are skipped. False for a tag that is not known, a missing '>', a value that is not a
// number of its field's range, a blank between tags, or more than 255 lines or a rule longer
// than 255 bytes.
bool ParseRules(std::string_view text, Bytes& request);

// Replaces every keyword (any case, on character boundaries) with its English or Chinese form.
std::string TranslateKeywords(std::string_view text, bool to_english);

}  // namespace qv::protocol::rules
