// The firmware upgrade of a current-protocol device: the file (upgrade_file.cpp checks it), upgrade mode
// (with the USB reconnect while the device comes back under a new path), the blocks, the final
// status and the return to normal work.
#include "firmware_upgrade.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "common/result_codes.h"
#include "driver_controller.h"
#include "platform/settings.h"

namespace qv::deviceapi {
namespace {

constexpr int kModeTries = 10;
constexpr int kBlockTries = 10;
constexpr int kNormalWorkSends = 10;
constexpr auto kUsbSettle = std::chrono::milliseconds(500);
constexpr auto kBlockPause = std::chrono::milliseconds(1);
constexpr auto kNormalWorkPause = std::chrono::milliseconds(200);
// Padding bytes of the last block are drawn from 0..253.
constexpr int kHighestPadByte = 253;
// The result of an upgrade the progress callback stopped.
constexpr int32_t kStoppedByCallback = kBadParameter;
// A non-zero final status s is reported as 2000 + s.
constexpr int32_t kStatusResultBase = 2000;

// The whole file, or nothing when it is missing, unreadable or beyond the size limit.
std::optional<Bytes> ReadWholeFile(const char* name) {
  if (name == nullptr || *name == '\0') return std::nullopt;
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > kUpgradeFileLimit) return std::nullopt;
  Bytes bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

}  // namespace

int32_t DriverController::UpgradeFromFile(const TConnectParams& link, const char* file_name,
                                          const UpgradeProgress& progress) {
  link_.clock_id = link.clock_id;
  protocol_->SetClockID(link.clock_id);
  const std::optional<Bytes> file = ReadWholeFile(file_name);
  if (!file) return kUpgradeFileError;
  UpgradeFileHeader header;
  if (const int32_t checked = CheckUpgradeFile(*file, &header); checked != kOk) return checked;
  // Without the firmware's guard no device enters upgrade mode: refuse before any traffic.
  if (!platform::UpgradeModeGuard()) return kNoUpgradeMode;

  bool in_mode = false;
  for (int attempt = 0; attempt < kModeTries && !in_mode; ++attempt) {
    char* version = nullptr;
    uint8_t* info = nullptr;
    int32_t info_length = 0;
    in_mode = protocol_->CmdAutoUpgrade(&version, &info, &info_length) == kOk;
    std::free(version);
    std::free(info);
    if (in_mode || link_.link_kind != kLinkUsb) continue;
    // The device may restart into its loader and come back under another USB path; the
    // reconnect takes only the device with the same number.
    Disconnect();
    std::this_thread::sleep_for(kUsbSettle);
    Reconnect(link_);
  }
  if (!in_mode) return kNoUpgradeMode;

  const ByteView image(*file);
  const uint32_t total =
      static_cast<uint32_t>((image.size() + kUpgradeBlockSize - 1) / kUpgradeBlockSize * kUpgradeBlockSize);
  // A generator of this upgrade's own: upgrades on other links run at the same time.
  std::mt19937 random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      std::random_device{}());
  std::uniform_int_distribution<int> pad(0, kHighestPadByte);
  uint8_t block[kUpgradeBlockSize];
  uint32_t sent = 0;
  for (size_t offset = 0; offset < image.size(); offset += kUpgradeBlockSize) {
    std::this_thread::sleep_for(kBlockPause);
    for (uint8_t& b : block) b = static_cast<uint8_t>(pad(random));
    const ByteView part = image.subspan(offset, std::min(kUpgradeBlockSize, image.size() - offset));
    std::memcpy(block, part.data(), part.size());
    bool written = false;
    for (int attempt = 0; attempt < kBlockTries && !written; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(kBlockPause);
      written = protocol_->CmdWriteUpgrade(static_cast<uint32_t>(offset), total, block) == kOk;
    }
    if (!written) return kUpgradeProcessFailed;
    sent += kUpgradeBlockSize;
    if (progress && !progress(static_cast<int32_t>(total), static_cast<int32_t>(sent))) return kStoppedByCallback;
  }

  int32_t state = -1;
  if (protocol_->CmdUpgrade(&state) != kOk) return kUpgradeFailed;
  if (state != 0) return kStatusResultBase + state;
  for (int i = 0; i < kNormalWorkSends; ++i) {
    protocol_->CmdNormalWork();
    std::this_thread::sleep_for(kNormalWorkPause);
  }
  return kOk;
}

}  // namespace qv::deviceapi
