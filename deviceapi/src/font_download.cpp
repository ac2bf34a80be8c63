// The font library download: the font parameter, then the file in 4,096-byte pages of 16
// blocks, each page scrambled with the firmware's byte mask and repeated when a block fails.
#include "font_download.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "common/font_file.h"
#include "common/hex.h"
#include "common/result_codes.h"
#include "driver_controller.h"
#include "library_state.h"
#include "platform/settings.h"

namespace qv::deviceapi {
namespace {

constexpr int32_t kFirstBlock = 1;
constexpr int32_t kLaterBlock = 0;
constexpr auto kBlockPause = std::chrono::milliseconds(1);
// Progress counts bytes in 32 bits and pages are addressed in 32 bits: larger files are refused.
constexpr uintmax_t kLargestFontFile = 0x7FFFF000;

std::string FontProblemText(const FontFileCheck& check) {
  switch (check.problem) {
    case FontFileProblem::kEmpty: return " is empty";
    case FontFileProblem::kNotWholeCharacters: return " is no whole number of 32-byte characters";
    case FontFileProblem::kOtherKind: return " is a " + std::string(check.other_kind) + " file, not a font library";
    case FontFileProblem::kNone: break;
  }
  return {};
}

}  // namespace

std::optional<uint8_t> FontByteMask() {
  const auto text = platform::Setting("Fonts", "ByteMask");
  if (!text || text->size() != 2) return std::nullopt;
  const int mask = HexPairValue((*text)[0], (*text)[1]);
  if (mask < 0) return std::nullopt;
  return static_cast<uint8_t>(mask);
}

void ScrambleFontPage(const uint8_t (&page)[kFontPageSize], uint8_t (&out)[kFontPageSize], uint8_t mask) {
  for (size_t i = 0; i < kFontPageSize; ++i) out[i] = static_cast<uint8_t>(page[i] ^ mask);
}

int32_t DriverController::WriteFontPage(uint32_t address, const uint8_t (&page)[kFontPageSize],
                                        FontProgress& progress) {
  if (protocol_->NewWriteWordPage(address, kFirstBlock, page) != kOk) return kFontDownloadFailed1;
  progress.Step();
  for (size_t b = 1; b < kFontBlocksPerPage; ++b) {
    std::this_thread::sleep_for(kBlockPause);
    progress.Step();
    const uint32_t block_address = address + static_cast<uint32_t>(b * kFontBlockSize);
    if (protocol_->NewWriteWordPage(block_address, kLaterBlock, page + b * kFontBlockSize) != kOk)
      return kFontDownloadFailed2;
  }
  return kOk;
}

int32_t DriverController::DownLoadFontLibrary(int32_t font_param, const char* file_name,
                                              FontProgressCallback callback) {
  const std::optional<uint8_t> mask = FontByteMask();
  if (!mask) {
    WriteErrorLog("font download refused: the font byte mask ([Fonts] ByteMask) is not set");
    return kFunctionFailed;
  }
  // A file that is there but holds no font goes nowhere, not even the font parameter: the
  // device would reorganise its font area for it.
  const bool named = file_name != nullptr && *file_name != '\0';
  std::error_code error;
  const std::filesystem::path path(named ? file_name : "");
  if (named && std::filesystem::is_regular_file(path, error)) {
    const uintmax_t size = std::filesystem::file_size(path, error);
    char head[kFontFileHeadBytes] = {};
    std::ifstream start(path, std::ios::binary);
    start.read(head, sizeof head);
    const FontFileCheck check = CheckFontFile(std::string_view(head, static_cast<size_t>(start.gcount())), size);
    if (!error && check.problem != FontFileProblem::kNone) {
      WriteErrorLog(std::string("font download refused: ") + file_name + FontProblemText(check));
      return kBadParameter;
    }
  }
  protocol_->NewWriteWordParam(font_param, 0);

  if (!named) return kFileMissing;
  if (!std::filesystem::is_regular_file(path, error)) return kFileMissing;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return kFileMissing;
  if (size > kLargestFontFile) return kBadParameter;
  std::ifstream file(path, std::ios::binary);
  if (!file) return kFileMissing;

  FontProgress progress{callback, 0};
  uint32_t address = 0;
  for (;;) {
    uint8_t page[kFontPageSize] = {};
    file.read(reinterpret_cast<char*>(page), sizeof page);
    const std::streamsize got = file.gcount();
    if (got <= 0) break;
    // A short last page goes out whole, padded with zeros before scrambling.
    uint8_t scrambled[kFontPageSize];
    ScrambleFontPage(page, scrambled, *mask);
    const int32_t page_start = progress.blocks;
    int32_t written = kFunctionFailed;
    for (int attempt = 0; attempt <= kFontPageRepeats && written != kOk; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(kBlockPause);
      // A repeated page counts its blocks again from the page's start.
      progress.blocks = page_start;
      written = WriteFontPage(address, scrambled, progress);
    }
    if (written != kOk) return kFunctionFailed;
    if (got < static_cast<std::streamsize>(sizeof page)) break;
    address += static_cast<uint32_t>(kFontPageSize);
  }
  return kOk;
}

}  // namespace qv::deviceapi
