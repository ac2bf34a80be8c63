// The one-line text form of a name-list entry: bracketed key and value pairs separated by
// commas ("[DevId]=[5],[listtype]=[1],[cardno]=[123],..."). Hosts exchange name lists as such
// lines, one a line. Texts are read and written within their field widths: a value that fills its
// field has no NUL and a longer one is cut, so no text runs into the next field.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "deviceapi/device_records.h"

namespace qv::deviceapi {

// The buffer of the name-list text read (ReadNameListByString): the lines and a NUL.
inline constexpr size_t kNameListTextSize = 10240;

// The line of an entry. The six time-bitmap words and the field-82 text have no place in it.
std::string BuildNameListString(const TNameListEntry& entry);

// Fills the fields whose keys the line holds (keys compared without regard to letter case, the
// last pair of a key winning); other fields keep what they held. Numbers that do not read as
// decimal numbers become 0. DevId is never read from a line.
void ParseNameListString(std::string_view line, TNameListEntry& entry);

}  // namespace qv::deviceapi
