// Running another program and collecting what it writes: no shell, its standard input is
// /dev/null, its standard output comes back (up to a byte cap), its standard error is the
// caller's. The run is bounded in time; a child that outlives the time-out or writes past the cap
// is killed and reaped, so no run leaves a process behind.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::platform {

struct ProcessRun {
  enum class End {
    kExited,       // exit_code holds the child's exit status
    kSignalled,    // signal holds the signal that ended it (SIGKILL with `error` set when the
                   // wait for it failed and it was killed)
    kTimedOut,     // killed at the time-out
    kOutputOverCap,  // killed when its output passed the cap; `output` holds the first cap bytes
    kNotStarted,   // the program could not be started; `error` says why
  };
  End end = End::kNotStarted;
  int exit_code = -1;
  int signal = 0;
  std::string output;
  std::string error;

  bool ExitedWith(int code) const { return end == End::kExited && exit_code == code; }
};

// Runs `program` (a path, not searched for in PATH) with `arguments` (argv[1]...) and waits at
// most `timeout_ms` milliseconds for it to end (and close its output).
ProcessRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      size_t output_cap, int timeout_ms);

// The file of the executable or shared library that holds `address` (a function of the caller's),
// empty when it cannot be told.
std::filesystem::path ModuleFileOf(const void* address);

}  // namespace qv::platform
