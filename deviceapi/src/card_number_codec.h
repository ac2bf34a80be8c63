// Card numbers in the forms a device's format texts give them: the hex card field a text is
// fitted to, and the name-list key that deletes one entry.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "protocol/iqvprotocol.h"

namespace qv::deviceapi {

// The card text fitted to the first hex card code (0x70-0x7F, w bytes) of `format`: padded in
// front with '0' to 2w characters, of a longer text the last 2w. Without such a code the text
// stays as given.
std::string EncodeCardNumber(ByteView format, std::string_view card);

// Entry kinds of DeleteListEntry.
enum class ListEntryKind : int32_t { kBlack = 0, kAllowed = 1, kAllowCharge = 2, kEmployee = 3 };

// The key that names one name-list entry under `format`: from the first card code (a number
// code: the decimal text's low bytes, most significant first; a hex code: its hex digits), or,
// without one, from the first employee code (the text's bytes, NUL-padded). 24 when the text
// does not read as the code needs; 12 when the format has neither kind of code.
int32_t NameListKey(ByteView format, std::string_view text, Bytes& key);

// Deletes the entry named by `text` from the list of `kind` on the driver's device, keyed as
// the device's name-list format says. `format_cache` holds that format as the device reported
// it (NUL-terminated) and `format_length` its entry length; an empty cache is filled from the
// device first. 12 for an unknown kind or a format without a card or employee code, 24 for a
// text the key cannot be made from: nothing is sent then. Else the deletion's answer.
int32_t DeleteListEntry(IQVProtocol& driver, std::span<char> format_cache, int32_t& format_length, int32_t kind,
                        std::string_view text);

}  // namespace qv::deviceapi
