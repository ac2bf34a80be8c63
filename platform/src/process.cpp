/*
 * Runs a child program while capturing its standard output, limited in size and time, and finds
 * the file that a code or data address was loaded from. RunProgram spawns the child with a pipe as
 * its output, closes its own write end, and then loops over poll, read and waitpid until the
 * output has ended and the child has been reaped. Running out of time, exceeding the cap or a
 * failing poll kills the child and ends the loop early.
 */
#include "platform/process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/fd.h"
#include "platform/io_wait.h"

extern char** environ;

namespace qv::platform {
namespace {

// Owns the spawn action list and destroys it only if init succeeded. Copying is disabled because
// two owners would destroy the same list.
class SpawnActions {
 public:
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

// Goes through syscall(), so no libc wrapper is needed; a kernel without the call gives -1, which
// RunProgram handles by polling.
int OpenPidFd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

void Reap(pid_t pid, int* status) {
  while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

// SIGKILL cannot be caught or ignored, so the blocking wait in Reap does not depend on the child's
// cooperation.
void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  Reap(pid, &status);
}

}  // namespace

ProcessRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      size_t output_cap, int timeout_ms) {
  ProcessRun run;
  // A negative timeout counts as 0 here, not as endless, so the first turn of the loop already
  // ends in kTimedOut.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    run.error = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  UniqueFd read_end(AdoptFd(ends[0]));
  UniqueFd write_end(AdoptFd(ends[1]));
  if (!read_end.valid() || !write_end.valid()) {
    run.error = std::string("pipe: ") + std::strerror(errno);
    return run;
  }

  SpawnActions actions;
  // The actions run in the child in this order. Closing from 3 up must come last, since the pipe's
  // write end has to be open for the dup2 onto 1. Standard error is inherited from the parent.
  if (!actions.ok() || posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0) != 0 ||
      posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 1) != 0 ||
      posix_spawn_file_actions_addclosefrom_np(actions.get(), 3) != 0) {
    run.error = "cannot prepare the child's descriptors";
    return run;
  }
  const std::string path = program.string();
  std::vector<char*> argv;
  // Two extra slots hold the program path as argv[0] and the closing null pointer. The pointers
  // refer to path and arguments, which stay alive through the spawn.
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn returns the error number itself, so strerror takes rc and not errno.
  if (const int rc = posix_spawn(&pid, path.c_str(), actions.get(), nullptr, argv.data(), environ); rc != 0) {
    run.error = path + ": " + std::strerror(rc);
    return run;
  }
  // While the parent held a write end of its own, read() would never report the end of the output.
  write_end.reset();
  // The child's end is watched through a pidfd, so a child that closes its output early and lives
  // on is still caught by the time-out.
  const int pidfd = OpenPidFd(pid);
  UniqueFd child(pidfd >= 0 ? AdoptFd(pidfd) : -1);

  bool output_open = true;
  bool exited = false;
  int status = 0;
  char buffer[16384];
  // Both conditions are needed: a child can exit with output still in the pipe, or close its
  // output and keep running.
  while (output_open || !exited) {
    const int left = MillisecondsLeft(deadline);
    if (left <= 0) {
      KillAndReap(pid);
      run.end = ProcessRun::End::kTimedOut;
      return run;
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (output_open) fds[count++] = {read_end.get(), POLLIN, 0};
    const bool watch_child = !exited && child.valid();
    if (watch_child) fds[count++] = {child.get(), POLLIN, 0};
    // Without a pidfd (an old kernel) the child's end is looked for every few milliseconds.
    const int wait_ms = (!exited && !child.valid()) ? (left < 10 ? left : 10) : left;
    const int ready = poll(fds, count, wait_ms);
    if (ready < 0 && errno != EINTR) {
      // The wait itself failed: the child is not left running unwatched.
      run.error = std::string("poll: ") + std::strerror(errno);
      KillAndReap(pid);
      run.end = ProcessRun::End::kSignalled;
      run.signal = SIGKILL;
      return run;
    }
    // fds[0] is the pipe only while output_open holds; otherwise that slot belongs to the child.
    if (output_open && ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t got = read(read_end.get(), buffer, sizeof buffer);
      if (got > 0) {
        // The stored output does not exceed the cap, so this cannot wrap. With a cap of 100 and 90
        // bytes held, a read of 20 keeps 10 and kills the child; reaching exactly 100 is allowed.
        const size_t room = output_cap - run.output.size();
        if (static_cast<size_t>(got) > room) {
          run.output.append(buffer, room);
          KillAndReap(pid);
          run.end = ProcessRun::End::kOutputOverCap;
          return run;
        }
        run.output.append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The output has ended or cannot be read; the loop goes on until the child exits.
        output_open = false;
      }
    }
    if (!exited) {
      // Asked on each turn, whatever woke poll, so the exit is noticed with or without a pidfd.
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) exited = true;
    }
  }
  if (WIFEXITED(status)) {
    run.end = ProcessRun::End::kExited;
    run.exit_code = WEXITSTATUS(status);
  } else {
    run.end = ProcessRun::End::kSignalled;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return run;
}

std::filesystem::path ModuleFileOf(const void* address) {
  Dl_info info{};
  // An address outside all loaded objects gives an empty path.
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') return {};
  std::filesystem::path file(info.dli_fname);
  // The main program may be named as it was started (relative to a working directory since left).
  if (!file.is_absolute()) return {};
  return file;
}

}  // namespace qv::platform
