/*
 * Reads whole files up to a size cap, replaces files by way of a temporary one, and takes lock
 * files. A replacement is filled by Write and gets the target's name only in Commit, so a reader
 * opening the target finds the old content or the new, not a half-written mix. An error is kept in
 * the object and makes later calls fail, and an object that was not committed deletes its
 * temporary file. System errors are translated into FileError, separately for reading and writing.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <random>
#include <thread>

namespace qv::platform {
namespace {

FileError ReadErrorOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FileError::kMissing;
    case EACCES:
    case EPERM:
      return FileError::kNoAccess;
    case EISDIR:
      return FileError::kFolder;
    default:
      return FileError::kRead;
  }
}

FileError WriteErrorOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileError::kNoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileError::kNoAccess;
    case ENOENT:
    case ENOTDIR:
      return FileError::kMissing;
    default:
      return FileError::kWrite;
  }
}

FileError KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return FileError::kFolder;
  if (!S_ISREG(mode)) return FileError::kNotAFile;
  return FileError::kNone;
}

// A name no other writer picks: the process, a counter and random bits.
std::string TemporaryName(const std::filesystem::path& target) {
  static std::atomic<uint32_t> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  const uint64_t tag = random() ^ (uint64_t{static_cast<uint32_t>(::getpid())} << 32) ^ counter.fetch_add(1);
  std::string name = "." + target.filename().string() + ".";
  for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(tag >> shift) & 15];
  return name + ".tmp";
}

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems refuse a folder sync; the rename is done either way
  ::close(fd);
}

}  // namespace

FileError ReadWholeFile(const std::filesystem::path& path, size_t max_bytes, std::string& bytes) {
  bytes.clear();
  // Not blocking: opening a pipe must not wait for a writer before it is refused.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return ReadErrorOf(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return ReadErrorOf(errno);
  // Checked on the open descriptor, so the answer belongs to the file that is then read, even if
  // the path is replaced meanwhile.
  if (const FileError kind = KindOf(st.st_mode); kind != FileError::kNone) return kind;
  // This only saves reading a file known to be too big. A file that reports size 0 but has content
  // passes here and meets the cap in the loop.
  if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > max_bytes) return FileError::kTooLarge;
  // The file may grow while it is read: never more than the cap and one byte to tell.
  const size_t limit = max_bytes == SIZE_MAX ? max_bytes : max_bytes + 1;
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  while (bytes.size() < limit) {
    const ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      bytes.clear();
      return ReadErrorOf(error);
    }
    // The end came before the limit. With max_bytes 10 the limit is 11: a 10-byte file ends here,
    // while an 11th byte ends the loop and gives kTooLarge.
    if (n == 0) return FileError::kNone;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  // True only for a max_bytes of SIZE_MAX, where the limit has no extra byte.
  if (bytes.size() <= max_bytes) return FileError::kNone;
  bytes.clear();
  return FileError::kTooLarge;
}

FileError StampFile(const std::filesystem::path& path, FileStamp& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? FileError::kMissing : FileError::kRead;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified_ns = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  return FileError::kNone;
}

FileReplacement::FileReplacement(std::filesystem::path target) : target_(std::move(target)) {
  std::error_code ec;
  // A rename onto a symbolic link would replace the link itself, so the file it points to becomes
  // the target.
  if (std::filesystem::is_symlink(target_, ec)) {
    const std::filesystem::path real = std::filesystem::weakly_canonical(target_, ec);
    if (!ec) target_ = real;
  }
  struct stat old {};
  const bool had_file = ::stat(target_.c_str(), &old) == 0;
  if (had_file && S_ISDIR(old.st_mode)) {
    error_ = FileError::kFolder;
    return;
  }
  for (int attempt = 0; attempt < 8 && !fd_.valid(); ++attempt) {
    // It lies in the target's folder because rename cannot cross file systems.
    temporary_ = target_.parent_path() / TemporaryName(target_);
    fd_.reset(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    // Only a name already taken is worth another try; O_EXCL makes sure that an existing file is
    // not opened.
    if (!fd_.valid() && errno != EEXIST) break;
  }
  if (!fd_.valid()) {
    error_ = WriteErrorOf(errno);
    temporary_.clear();
    return;
  }
  // The new file keeps the old one's permissions.
  if (had_file) ::fchmod(fd_.get(), old.st_mode & 07777);
}

FileReplacement::~FileReplacement() {
  if (committed_ || temporary_.empty()) return;
  fd_.reset();
  ::unlink(temporary_.c_str());
}

bool FileReplacement::Write(std::string_view bytes) {
  if (error_ != FileError::kNone) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? WriteErrorOf(errno) : FileError::kNoSpace;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

FileError FileReplacement::Commit() {
  if (error_ != FileError::kNone) return error_;
  if (committed_) return FileError::kNone;
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (::fsync(fd_.get()) != 0) error_ = WriteErrorOf(errno);
  // Released first so that the destructor does not close the number a second time, and closed by
  // hand because close can still report a write error.
  const int fd = fd_.release();
  if (::close(fd) != 0 && error_ == FileError::kNone) error_ = WriteErrorOf(errno);
  if (error_ == FileError::kNone && ::rename(temporary_.c_str(), target_.c_str()) != 0) error_ = WriteErrorOf(errno);
  if (error_ != FileError::kNone) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return error_;
  }
  committed_ = true;
  SyncFolder(target_.parent_path());
  return FileError::kNone;
}

FileError ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  FileReplacement file(path);
  // The result is not needed here: a failed write stays in the object and Commit returns it.
  file.Write(bytes);
  return file.Commit();
}

std::optional<FileLock> FileLock::Take(const std::filesystem::path& lock_file, std::chrono::milliseconds wait,
                                       FileError* error) {
  auto fail = [error](FileError e) -> std::optional<FileLock> {
    if (error != nullptr) *error = e;
    return std::nullopt;
  };
  UniqueFd fd(::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd.valid()) return fail(WriteErrorOf(errno));
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // The lock belongs to the open descriptor, so it also ends when the process dies; the lock
    // file itself stays in place.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return fail(FileError::kWrite);
    // Tested after an attempt, so a wait of 0 still tries once.
    if (std::chrono::steady_clock::now() >= deadline) return fail(FileError::kLocked);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (error != nullptr) *error = FileError::kNone;
  return FileLock(std::move(fd));
}

}  // namespace qv::platform
