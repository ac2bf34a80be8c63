// The code-page exports: each converts one NUL-terminated text into the caller's 1,024-byte
// buffer.
#include <span>
#include <string_view>

#include "common/guard.h"
#include "deviceapi/quorvanex.h"
#include "gbbig5/gbk2big5.h"

namespace {

// A null source converts as empty text, while a null output ends the call before any work. The
// span states a fixed size that cannot be checked here, so the caller's buffer must really have
// kCodePageTextSize bytes.
void Transform(int32_t from, int32_t to, const char* source, char* output) {
  if (output == nullptr) return;
  qv::Guarded([&] {
    qv::TransformCodePageText(from, to, source == nullptr ? std::string_view() : std::string_view(source),
                              std::span<char, qv::kCodePageTextSize>(output, qv::kCodePageTextSize));
  });
}

}  // namespace

QUORVANEX_API(void) TransformCodePage(int32_t fromKind, int32_t toKind, const char* source, char* output) {
  Transform(fromKind, toKind, source, output);
}

// The source kind is fixed at kBig5Text; the caller picks the target.
QUORVANEX_API(void) TransformGB(int32_t toKind, const char* source, char* output) {
  Transform(qv::kBig5Text, toKind, source, output);
}

// The mirror case: the target is fixed at kBig5Text and the caller picks the source.
QUORVANEX_API(void) TarnsformBig5(int32_t fromKind, const char* source, char* output) {
  Transform(fromKind, qv::kBig5Text, source, output);
}
