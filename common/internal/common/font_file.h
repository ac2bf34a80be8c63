// What a font library file holds: the display's character bitmaps of 16 x 16 dots, 32 bytes each,
// one after the other. A file that cannot be that is refused before anything goes to a device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

inline constexpr size_t kFontCharacterBytes = 32;
// The bytes of a file's start CheckFontFile looks at.
inline constexpr size_t kFontFileHeadBytes = 8;

enum class FontFileProblem {
  kNone,
  kEmpty,                // no character at all
  kNotWholeCharacters,   // the length is no whole number of 32-byte characters
  kOtherKind,            // it starts like a file of another kind (a picture, an archive, ...)
};

struct FontFileCheck {
  FontFileProblem problem = FontFileProblem::kNone;
  std::string_view other_kind;  // for kOtherKind: the kind's name ("PNG", ...)
};

// `head`: the file's first bytes (up to kFontFileHeadBytes), `size`: its length in bytes.
FontFileCheck CheckFontFile(std::string_view head, uintmax_t size);

}  // namespace qv
