// Whole files: reads refuse what is no file or too large, without blocking on a pipe; a
// replacement keeps the old file's permissions, writes through a link, and leaves nothing behind
// when dropped; a lock taken by another holder is reported after the wait.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_folder.h"
#include "platform/file_io.h"

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and removes it afterwards. Bytes reads through a plain
// stream, not through the code under test, and FilesInDir counts entries so that a forgotten
// temporary file shows up.
class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTestFolder("qv_file_io_");
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  size_t FilesInDir() { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
  fs::path dir_;
};

// The cap is inclusive: ten bytes are read with a cap of 10 and refused with a cap of 9.
TEST_F(FileIo, ReadsOnlyRegularFilesUpToTheCap) {
  std::ofstream(dir_ / "ten.txt", std::ios::binary) << "0123456789";
  // Nobody writes to this pipe. An ordinary blocking open for reading would wait here for ever,
  // and the test would hang.
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    size_t cap;
    FileError error;
  };
  const Case cases[] = {
      {dir_ / "ten.txt", 10, FileError::kNone},
      {dir_ / "ten.txt", 9, FileError::kTooLarge},
      {dir_ / "missing.txt", 10, FileError::kMissing},
      {dir_, 10, FileError::kFolder},
      {"/dev/zero", 10, FileError::kNotAFile},
      {dir_ / "pipe", 10, FileError::kNotAFile},  // refused without waiting for a writer
  };
  for (const Case& c : cases) {
    // Starts with old content, so a refused read has to clear the string and not just leave it
    // alone.
    std::string bytes = "old";
    EXPECT_EQ(ReadWholeFile(c.path, c.cap, bytes), c.error) << c.path << " cap " << c.cap;
    EXPECT_EQ(bytes, c.error == FileError::kNone ? "0123456789" : "") << c.path;
  }
}

TEST_F(FileIo, AReplacementKeepsPermissionsFollowsLinksAndLeavesNothingWhenDropped) {
  const fs::path file = dir_ / "options.ini";
  std::ofstream(file, std::ios::binary) << "old";
  // A mode set on purpose, so that a replacement created with default permissions would be
  // noticed.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  FileStamp before;
  ASSERT_EQ(StampFile(file, before), FileError::kNone);
  ASSERT_EQ(ReplaceWholeFile(file, "new"), FileError::kNone);
  EXPECT_EQ(Bytes(file), "new");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
  FileStamp after;
  ASSERT_EQ(StampFile(file, after), FileError::kNone);
  EXPECT_NE(after, before) << "a replaced file is another version";
  EXPECT_EQ(FilesInDir(), 1u);

  // Through a link the file it names is replaced; the link stays.
  const fs::path link = dir_ / "link.ini";
  fs::create_symlink(file, link);
  ASSERT_EQ(ReplaceWholeFile(link, "through the link"), FileError::kNone);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Bytes(file), "through the link");

  {
    // The temporary file exists while the object lives. Leaving the block without a commit has to
    // remove it and keep the target as it was.
    FileReplacement dropped(file);
    ASSERT_EQ(dropped.error(), FileError::kNone);
    ASSERT_TRUE(dropped.Write("never committed"));
    EXPECT_TRUE(fs::exists(dropped.temporary()));
  }
  EXPECT_EQ(Bytes(file), "through the link");
  // The two entries are options.ini and link.ini; a third would be the dropped temporary file.
  EXPECT_EQ(FilesInDir(), 2u);

  EXPECT_EQ(ReplaceWholeFile(dir_, "x"), FileError::kFolder);
  EXPECT_EQ(ReplaceWholeFile(dir_ / "no" / "folder.txt", "x"), FileError::kMissing);
}

// Both holders are in this process, so the lock has to conflict between two takes of one process
// as well. Classic POSIX record locks, which belong to the process, would let the second take
// succeed.
TEST_F(FileIo, ALockHeldElsewhereIsReportedAfterTheWait) {
  const fs::path lock_file = dir_ / "devices.txt.lock";
  auto first = FileLock::Take(lock_file, std::chrono::milliseconds(0));
  ASSERT_TRUE(first.has_value());
  FileError error = FileError::kNone;
  EXPECT_FALSE(FileLock::Take(lock_file, std::chrono::milliseconds(50), &error).has_value());
  EXPECT_EQ(error, FileError::kLocked);
  // Ends the first hold, so the next take succeeds without waiting. That take's result is a
  // temporary and is released again at the end of its statement.
  first.reset();
  EXPECT_TRUE(FileLock::Take(lock_file, std::chrono::milliseconds(0), &error).has_value());
  // The variable still held kLocked, so a successful take has to write kNone to it.
  EXPECT_EQ(error, FileError::kNone);
  EXPECT_FALSE(FileLock::Take(dir_ / "no" / "x.lock", std::chrono::milliseconds(0), &error).has_value());
  EXPECT_EQ(error, FileError::kMissing);
}

}  // namespace
}  // namespace qv::platform
