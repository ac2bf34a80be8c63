/*
 * Loads the device library and fills a table of function pointers from it by name. Bind works on a
 * local binding and returns it only once the library is loaded and the requested exports are
 * found, so the caller gets a complete set or nullopt.
 */
#include "device_api_binding.h"

#include <type_traits>

#include "platform/settings.h"

namespace qv::setuptool {

std::optional<DeviceApiBinding> DeviceApiBinding::Bind(const std::string& library_path, size_t export_count,
                                                       QString* error) {
  std::string load_error;
  DeviceApiBinding binding;
  binding.library_ = platform::SharedLibrary::Open(library_path, &load_error);
  if (!binding.library_.loaded()) {
    if (error)
      *error = QStringLiteral("无法加载设备库 %1：%2")
                   .arg(QString::fromStdString(library_path), QString::fromStdString(load_error));
    return std::nullopt;
  }
  size_t index = 0;
  QString missing;
  // After the first missing name the remaining calls do nothing, so the error names that one.
  // Exports past export_count keep a null pointer: with 18, InitK20 and the two after it must not
  // be called.
  const auto resolve = [&](auto& pointer, const char* name) {
    if (index++ >= export_count || !missing.isEmpty()) return;
    void* address = binding.library_.Function(name);
    if (!address) {
      missing = QString::fromLatin1(name);
      return;
    }
    pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(address);
  };
#define QV_TICKBENCH_RESOLVE(name) resolve(binding.api_.name, #name);
  // Expands to one resolve call per export in list order, which the running index relies on.
  QV_TICKBENCH_EXPORTS(QV_TICKBENCH_RESOLVE)
#undef QV_TICKBENCH_RESOLVE
  if (!missing.isEmpty()) {
    if (error)
      *error = QStringLiteral("设备库 %1 缺少函数 %2").arg(QString::fromStdString(library_path), missing);
    return std::nullopt;
  }
  return binding;
}

std::string DeviceApiLibraryPath() {
  return platform::SettingText("Tickbench", "DeviceApi", "libQuorvanex.so");
}

}  // namespace qv::setuptool
