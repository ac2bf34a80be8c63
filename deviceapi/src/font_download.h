// A font library file sent to a current-protocol device page by page: the byte mask the
// devices' font format is scrambled with (a setting), the page scrambling and the progress the
// download reports. The download itself is DriverController::DownLoadFontLibrary
// (font_download.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/abi.h"

namespace qv::deviceapi {

inline constexpr size_t kFontPageSize = 4096;
inline constexpr size_t kFontBlockSize = 256;
inline constexpr size_t kFontBlocksPerPage = kFontPageSize / kFontBlockSize;
// A page write that fails is repeated up to this many more times.
inline constexpr int kFontPageRepeats = 3;

// Progress of a font download: 0 and the bytes counted so far (blocks x 256).
using FontProgressCallback = void(QV_STDCALL*)(int32_t zero, int32_t bytes_done);

// What a page write reports progress through: the callback (may be absent) and the blocks
// counted so far.
struct FontProgress {
  FontProgressCallback callback = nullptr;
  int32_t blocks = 0;
  void Step() {
    ++blocks;
    if (callback != nullptr) callback(0, blocks * static_cast<int32_t>(kFontBlockSize));
  }
};

// The byte every font byte is XORed with, as the device firmware expects it: the setting
// [Fonts] ByteMask (two hex digits). It has no built-in value; nullopt while it is not set or
// is not one hex byte, and a font download then sends nothing.
std::optional<uint8_t> FontByteMask();

// `page` as the devices take it: every byte XORed with `mask`.
void ScrambleFontPage(const uint8_t (&page)[kFontPageSize], uint8_t (&out)[kFontPageSize], uint8_t mask);

}  // namespace qv::deviceapi
