#include "library_state.h"

#include <string>

#include "controller_list.h"
#include "platform/ini_file.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace qv::deviceapi {
namespace {

constexpr const char* kErrorLogFile = "DLL_Error.txt";
constexpr const char* kCompatibilityIni = "Pantiler50.ini";
// "IsPantile50错误" in GBK.
constexpr std::string_view kCompatibilityReadFailed = "IsPantile50\xB4\xED\xCE\xF3";

}  // namespace

std::filesystem::path HostFolder() { return platform::DataDir(); }

void WriteErrorLog(std::string_view text) noexcept {
  try {
    std::string line;
    line.reserve(text.size());
    for (const char ch : text) {
      if (ch == '\r') {
        line += "\\r";
      } else if (ch == '\n') {
        line += "\\n";
      } else {
        line += ch;
      }
    }
    platform::AppendErrorInfo(kErrorLogFile, line);
  } catch (...) {
  }
}

bool ReadIsChangClockId(const std::filesystem::path& folder) noexcept {
  try {
    platform::IniFile ini(folder / kCompatibilityIni);
    if (!ini.Load()) return false;
    return ini.GetBool("Options", "IsChangClockId", false);
  } catch (...) {
    WriteErrorLog(kCompatibilityReadFailed);
    return false;
  }
}

// The settings are read while the state is made, so the settings' own state is complete before
// this object is and is torn down after it: the links close at unload with the settings intact.
LibraryState::LibraryState() : controllers_(new DriverControllerList) {
  is_chang_clock_id_ = ReadIsChangClockId(HostFolder());
  controllers_->set_compatibility(is_chang_clock_id_);
}

LibraryState::~LibraryState() {
  set_current_controller(nullptr);
  controllers_->Clear();
  delete controllers_;
}

std::shared_ptr<DriverController> LibraryState::current_controller() const {
  std::lock_guard lock(current_mu_);
  return current_;
}

void LibraryState::set_current_controller(std::shared_ptr<DriverController> controller) {
  std::shared_ptr<DriverController> previous;  // released after the lock
  std::lock_guard lock(current_mu_);
  previous.swap(current_);
  current_ = std::move(controller);
}

namespace {
// Made when the library is loaded, destroyed when it is unloaded (dlclose or process end).
LibraryState g_library;
}  // namespace

LibraryState& Library() { return g_library; }

}  // namespace qv::deviceapi
