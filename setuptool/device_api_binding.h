// Binds the device API at start: the library is loaded and each export the edition imports is
// found by name. The library stays loaded while the binding lives.
#pragma once
#include <QString>
#include <optional>
#include <string>

#include "device_api.h"
#include "platform/shared_library.h"

namespace qv::setuptool {

class DeviceApiBinding {
 public:
  // Loads `library_path` and resolves the first `export_count` exports of kDeviceApiExports.
  // nullopt when the library cannot be loaded or an export is missing, with the reason in `error`.
  static std::optional<DeviceApiBinding> Bind(const std::string& library_path, size_t export_count, QString* error);

  const DeviceApi& api() const { return api_; }

 private:
  platform::SharedLibrary library_;
  DeviceApi api_;
};

// The device API library the program loads: the setting [Tickbench] DeviceApi when there is one
// (QV_TICKBENCH_DEVICEAPI in the environment), else libQuorvanex.so as the loader finds it: the
// programs' run path starts with their own folder.
std::string DeviceApiLibraryPath();

}  // namespace qv::setuptool
