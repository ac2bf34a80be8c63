/*
 * Writes the upload server's error log and reads its listen address and receive buffer size from
 * the settings.
 */
#include "uploadserver/upload_log.h"

#include "platform/log.h"
#include "platform/settings.h"

namespace qv::upload {
namespace {

constexpr const char* kErrorLogFile = "DLL_Error.txt";
constexpr int32_t kDefaultReceiveBuffer = 1 << 20;

}  // namespace

void WriteUploadLog(std::string_view text) noexcept {
  try {
    platform::AppendErrorInfo(kErrorLogFile, text);
  } catch (...) {
  }
}

std::string ListenAddressSetting() { return platform::SettingText("Upload", "BindAddress", "0.0.0.0"); }

int32_t ReceiveBufferSetting() {
  const int64_t v = platform::SettingInt("Upload", "ReceiveBuffer", kDefaultReceiveBuffer);
  // A size outside 1 to 1 << 30 bytes falls back to the default of 1 MiB.
  return v <= 0 || v > (1 << 30) ? kDefaultReceiveBuffer : static_cast<int32_t>(v);
}

}  // namespace qv::upload
