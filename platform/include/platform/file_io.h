// Whole files the suite keeps: read with a size cap, replaced whole, locked for a change.
//
// A kept file is never rewritten in place. Its new content goes to a temporary file in the same
// folder, is flushed to the disk, and is then renamed over the old file, so a reader, a kill or a
// full disk finds either the old file or the new one, never a cut one. Files that are appended to
// by design (logs, appending exports) do not come here.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fd.h"

namespace qv::platform {

enum class FileError {
  kNone,
  kMissing,    // no such file (or folder on the way)
  kFolder,     // the path names a folder
  kNotAFile,   // the path names a device, pipe or socket
  kTooLarge,   // more bytes than the reader's cap
  kNoAccess,   // permission refused
  kRead,       // any other read failure
  kNoSpace,    // the disk (or the process's file size limit) is full
  kWrite,      // any other write failure
  kLocked,     // another holder kept the lock for the whole wait
};

// The file's bytes, at most `max_bytes` of them. Only regular files are read: a folder, a device
// or a pipe is refused before a byte is read.
FileError ReadWholeFile(const std::filesystem::path& path, size_t max_bytes, std::string& bytes);

// What identifies one version of a file: a replaced file has a new inode, an edited one a new
// size or time.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
// kNone with the stamp, kMissing, or kRead (the path cannot be looked at).
FileError StampFile(const std::filesystem::path& path, FileStamp& stamp);

// The new content of one file, built beside it and put in its place by Commit. Until then the old
// file is untouched; a replacement dropped without Commit removes its temporary file.
class FileReplacement {
 public:
  // Opens the temporary file in the folder of `target` (a symbolic link is followed: the file it
  // names is replaced). error() tells whether that worked.
  explicit FileReplacement(std::filesystem::path target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  FileError error() const { return error_; }
  // The temporary file (for writers that reopen it by name, e.g. a stream that reads back).
  const std::filesystem::path& temporary() const { return temporary_; }
  // Adds bytes at the end. False (error() set) when they could not all be written.
  bool Write(std::string_view bytes);
  // Flushes the temporary file to the disk and renames it over the target. kNone, or the first
  // error met so far; the old file is untouched on any error.
  FileError Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  UniqueFd fd_;
  FileError error_ = FileError::kNone;
  bool committed_ = false;
};

// The whole content of `path` replaced by `bytes` (see FileReplacement).
FileError ReplaceWholeFile(const std::filesystem::path& path, std::string_view bytes);

// An exclusive advisory lock (flock) on a lock file, held until destruction. Processes and
// connections that change one file take the lock of that file first, so their read-change-write
// runs one after the other.
class FileLock {
 public:
  // Takes the lock on `lock_file` (made when missing), waiting at most `wait`. nullopt with
  // `error` (when given) set: kLocked after the wait, or the reason the lock file cannot be made.
  static std::optional<FileLock> Take(const std::filesystem::path& lock_file, std::chrono::milliseconds wait,
                                      FileError* error = nullptr);

 private:
  explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;  // closing it lets the lock go
};

}  // namespace qv::platform
