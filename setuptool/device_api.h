// The device API exports the setup tool calls, bound by name when the program starts. The table
// holds one pointer per export, typed from the library's own header, so a call through it is
// checked by the compiler as a direct call would be. Tests fill it with a fake.
#pragma once
#include <array>
#include <string_view>

#include "deviceapi/quorvanex.h"

namespace qv::setuptool {

// One row per export, in import order: the first 18 every edition imports, the last three only
// the edition with the device-type and initialise functions.
#define QV_TICKBENCH_EXPORTS(X) \
  X(OpenCommPort)               \
  X(OpenClientSocket)           \
  X(SelectCommStyle)            \
  X(CallClock)                  \
  X(UnCallClock)                \
  X(ClosePortHandle)            \
  X(ReadClockTime)              \
  X(SearchLanDevice)            \
  X(ReadLanIPAndMac_4G)         \
  X(SetK20StaticIP)             \
  X(UpgradeProgram)             \
  X(ReadRecordReturnFormat)     \
  X(BatchReadDelRecordEx)       \
  X(PrivateReadMemory)          \
  X(ReadSerial)                 \
  X(SetSerial)                  \
  X(ClearAllReadCard)           \
  X(ClearAllNamelist)           \
  X(InitK20)                    \
  X(GetTypeAndMode)             \
  X(SetTypeAndMode)

struct DeviceApi {
#define QV_TICKBENCH_EXPORT_POINTER(name) decltype(&::name) name = nullptr;
  QV_TICKBENCH_EXPORTS(QV_TICKBENCH_EXPORT_POINTER)
#undef QV_TICKBENCH_EXPORT_POINTER
};

inline constexpr std::array<std::string_view, 21> kDeviceApiExports = {
#define QV_TICKBENCH_EXPORT_NAME(name) #name,
    QV_TICKBENCH_EXPORTS(QV_TICKBENCH_EXPORT_NAME)
#undef QV_TICKBENCH_EXPORT_NAME
};
// How many of kDeviceApiExports the edition without the device-type functions imports.
inline constexpr size_t kBasicExportCount = 18;

}  // namespace qv::setuptool
