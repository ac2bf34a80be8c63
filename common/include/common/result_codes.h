// Result codes shared by every library. Operations return these as plain integers.
#pragma once
#include <cstdint>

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

// Windows socket error numbers that callers test; the platform layer maps errno onto them.
enum SocketError : int32_t {
  kWsaInterrupted = 10004,
  kWsaBadFile = 10009,
  kWsaAccess = 10013,
  kWsaFault = 10014,
  kWsaInvalid = 10022,
  kWsaTooManyOpen = 10024,
  kWsaWouldBlock = 10035,
  kWsaInProgress = 10036,
  kWsaNotSocket = 10038,
  kWsaMessageSize = 10040,
  kWsaAddressInUse = 10048,
  kWsaAddressNotAvailable = 10049,
  kWsaNetworkDown = 10050,
  kWsaNetworkUnreachable = 10051,
  kWsaConnectionAborted = 10053,
  kWsaConnectionReset = 10054,
  kWsaNoBuffers = 10055,
  kWsaNotConnected = 10057,
  kWsaTimedOut = 10060,
  kWsaConnectionRefused = 10061,
  kWsaHostUnreachable = 10065,
};

}  // namespace qv
