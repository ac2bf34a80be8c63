#include "common/font_file.h"

namespace qv {
namespace {

struct Signature {
  std::string_view start;
  std::string_view kind;
};

// Files users pick by mistake, each known by a start no run of character bitmaps has in practice.
constexpr Signature kOtherKinds[] = {
    {std::string_view("\x89PNG\r\n\x1A\n", 8), "PNG"},
    {"\xFF\xD8\xFF", "JPEG"},
    {"GIF87a", "GIF"},
    {"GIF89a", "GIF"},
    {"PK\x03\x04", "ZIP"},
    {"%PDF-", "PDF"},
    {"\x7F" "ELF", "ELF"},
    {"\x1F\x8B\x08", "gzip"},
    {"Rar!\x1A\x07", "RAR"},
    {"7z\xBC\xAF\x27\x1C", "7z"},
    {"OTTO", "OpenType"},
    {"ttcf", "TrueType"},
    {"wOFF", "WOFF"},
    {"wOF2", "WOFF2"},
};

}  // namespace

FontFileCheck CheckFontFile(std::string_view head, uintmax_t size) {
  if (size == 0) return {FontFileProblem::kEmpty, {}};
  for (const Signature& s : kOtherKinds)
    if (head.starts_with(s.start)) return {FontFileProblem::kOtherKind, s.kind};
  if (size % kFontCharacterBytes != 0) return {FontFileProblem::kNotWholeCharacters, {}};
  return {};
}

}  // namespace qv
