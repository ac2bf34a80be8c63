// Process-wide state of the device API: the one controller list, the compatibility flag read
// at load, the default link handle, and the two library-wide services (host folder, error log).
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

namespace qv::deviceapi {

class DriverControllerList;
class DriverController;

// The host program's folder: where Pantiler50.ini and DevicePram.ini are looked for. It is the
// data folder of the settings ([Paths] DataDir, QV_PATHS_DATADIR), which defaults to the settings
// folder ($QV_SETTINGS_DIR, else the running executable's folder). A host whose executable is an
// interpreter (a ctypes host) names its own folder that way.
std::filesystem::path HostFolder();

// Appends "<timestamp> Error_Info:  <text>" to DLL_Error.txt in the configured log folder, one
// line per entry: CR and LF in the text are written as "\r" and "\n". Never raises; a log that
// cannot be written is skipped. Never pass a key or password.
void WriteErrorLog(std::string_view text) noexcept;

// Reads [Options] IsChangClockId of Pantiler50.ini in `folder`: false when the file or key is
// missing or unreadable.
bool ReadIsChangClockId(const std::filesystem::path& folder) noexcept;

// The library's state, made when the library is loaded and torn down when it is unloaded
// (every link is closed before the drivers go).
class LibraryState {
 public:
  LibraryState();
  ~LibraryState();
  LibraryState(const LibraryState&) = delete;
  LibraryState& operator=(const LibraryState&) = delete;

  DriverControllerList& controllers() { return *controllers_; }
  bool is_chang_clock_id() const { return is_chang_clock_id_; }
  // Tests switch the flag the exports read; controllers keep the flag they were made with.
  void SetChangClockIdForTests(bool on) { is_chang_clock_id_ = on; }

  // The current-device family's one controller, empty at load. It is shared with the list,
  // which may drop a closed controller while a call of the family still uses it; it is read and
  // replaced under its own lock (an upgrade worker and a window thread use it at once).
  std::shared_ptr<DriverController> current_controller() const;
  void set_current_controller(std::shared_ptr<DriverController> controller);
  // The current controller; when none is set, `make()` becomes it (made under the lock, so two
  // callers agree on one).
  template <class Make>
  std::shared_ptr<DriverController> current_controller_or(Make&& make) {
    std::lock_guard lock(current_mu_);
    if (!current_) current_ = make();
    return current_;
  }

 private:
  DriverControllerList* controllers_;
  bool is_chang_clock_id_ = false;
  mutable std::mutex current_mu_;
  std::shared_ptr<DriverController> current_;
};

LibraryState& Library();

}  // namespace qv::deviceapi
