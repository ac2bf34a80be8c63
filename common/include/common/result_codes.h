// Result codes shared by every library. Operations return these as plain integers.
#pragma once
#include <cstdint>

#include "platform/socket_errors.h"

namespace qv {

enum Result : int32_t {
  kOk = 0,
  kCheckError = 1,            // CRC, sum or XOR check failed
  kReadError = 2,
  kWriteError = 3,
  kReceiveInterrupted = 4,    // serial receive interrupted; also an empty UDP receive
  kCannotOpenPort = 5,
  kNoHandle = 6,
  kTimeout = 7,               // communication time-out (serial)
  kUnknownError = 8,
  kFunctionFailed = 9,
  kNoReturnedData = 10,
  kNotSupported = 11,
  kBadParameter = 12,
  kNotFinished = 13,
  kWrongSequence = 14,
  kUpgradeFileError = 15,
  kConnectFailed = 16,
  kNoUpgradeMode = 17,
  kUpgradeFailed = 18,
  kUpgradeProcessFailed = 19,
  kFontDownloadFailed1 = 20,
  kFontDownloadFailed2 = 21,
  kUpgradeVersionDiffers = 22,
  kFileMissing = 23,
  kCardNumberError = 24,
  kFlashEraseFailed = 25,
  kFlashWriteFailed = 26,
  kFlashReadBackDiffers = 27,
};

// A device status byte s other than 0 is reported as 1000 + s.
constexpr int32_t DeviceStatusResult(uint8_t status) { return status == 0 ? kOk : 1000 + status; }

// The Windows socket error numbers that callers test (kWsaTimedOut, ...): the platform layer
// maps errno onto them, so they are declared there.
using platform::SocketError;
using enum platform::SocketError;

}  // namespace qv
