// File descriptors of the platform layer. Every descriptor the layer opens is moved to
// 16 or above and made close-on-exec, so 0 ("no link") and small reserved handle values
// (9 means "the USB reader" to some callers) never collide with a real link. New numbers
// come from a rotating hint, so a number just closed is not handed out again at once.
#pragma once

namespace qv::platform {

constexpr int kFirstLinkFd = 16;

// Moves `fd` to a number >= 16 chosen from the rotating hint; closes the original.
// Returns the new descriptor, or -1 (errno set) when `fd` was invalid or the move failed
// (the original is closed in every case).
int AdoptFd(int fd);

// Closes a descriptor the layer handed out; negative values are ignored.
void CloseFd(int fd);

// The process's descriptor limit (the soft RLIMIT_NOFILE; 65536 when higher or unlimited).
int DescriptorLimit();
// Raises the soft limit to `wanted` (at most the hard limit). The limit afterwards.
int RaiseDescriptorLimit(int wanted);

// Owns one descriptor; closes it on destruction.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) CloseFd(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace qv::platform
