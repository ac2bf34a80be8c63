// The upload server writes to the device API's error log (DLL_Error.txt in the log folder),
// and takes its listener settings from the suite's settings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::upload {

// Appends "<timestamp> Error_Info:  <text>" to DLL_Error.txt. Never raises.
void WriteUploadLog(std::string_view text) noexcept;

// [Upload] BindAddress: the local IPv4 address both listeners bind to ("0.0.0.0", any
// address, by default).
std::string ListenAddressSetting();
// [Upload] ReceiveBuffer: the UDP socket's kernel receive buffer in bytes (1 MiB by default;
// the kernel caps it at net.core.rmem_max).
int32_t ReceiveBufferSetting();

}  // namespace qv::upload
