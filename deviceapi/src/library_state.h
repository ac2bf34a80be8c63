// Process-wide state of the device API: the one controller list, the compatibility flag read
// at load, the default link handle, and the two library-wide services (host folder, error log).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace qv::deviceapi {

class DriverControllerList;

// The host program's folder: where Pantiler50.ini and DevicePram.ini are looked for. It is the
// data folder of the settings ([Paths] DataDir, QV_PATHS_DATADIR), which defaults to the settings
// folder ($QV_SETTINGS_DIR, else the running executable's folder). A host whose executable is an
// interpreter (a ctypes host) names its own folder that way.
std::filesystem::path HostFolder();

// Appends "<timestamp> Error_Info:  <text>" to DLL_Error.txt in the configured log folder.
// Never raises; a log that cannot be written is skipped. Never pass a key or password.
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

 private:
  DriverControllerList* controllers_;
  bool is_chang_clock_id_ = false;
};

LibraryState& Library();

}  // namespace qv::deviceapi
