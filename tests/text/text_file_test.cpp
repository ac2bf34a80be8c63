// GBK text files with CR LF line ends, and INI texts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/gbk_text.h"
#include "text/text_file.h"

namespace qv::text {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own. The helpers go past the code under test: Put and
// Bytes handle raw bytes, so line ends and GBK are compared exactly as they lie on disk.
class TextFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qv_text_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed earlier run whose process number has come round again may have left files here.
    // The failed-write test counts the folder's entries, so leftovers would break it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A missing file and an empty one both come back as an empty string.
  std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next line reads it.
  void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  fs::path dir_;
};

TEST_F(TextFileTest, GbkLinesRoundTripWithCrLf) {
  const fs::path file = dir_ / "list.txt";
  const std::vector<std::string> lines = {"卡号,姓名", "", "12345,张三", "plain ASCII"};
  ASSERT_TRUE(WriteGbkLines(file, lines));
  // The last line gets its CR LF too, and the empty second line shows as two line ends in a row.
  // The append below relies on this: it can start a new line without adding a separator.
  EXPECT_EQ(Bytes(file), ToGbk("卡号,姓名") + "\r\n\r\n" + ToGbk("12345,张三") + "\r\nplain ASCII\r\n");
  EXPECT_EQ(ReadGbkLines(file), lines);

  ASSERT_TRUE(AppendGbkLines(file, {"67890,李四"}));
  auto more = lines;
  more.push_back("67890,李四");
  EXPECT_EQ(ReadGbkLines(file), more);

  ASSERT_TRUE(WriteGbkLines(file, {"一"}));
  EXPECT_EQ(ReadGbkLines(file), std::vector<std::string>{"一"}) << "a write replaces the content";
  ASSERT_TRUE(AppendGbkLines(dir_ / "new.txt", {"x"}));
  EXPECT_EQ(Bytes(dir_ / "new.txt"), "x\r\n") << "an append makes a missing file";
}

TEST_F(TextFileTest, ReadsEveryLineEnd) {
  struct Row {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line end closes a line and does not open another: "\r\n" is one empty line, no bytes are no
  // lines. CR LF counts once, so "a\r\n\r\n" gives "a" and one empty line.
  const Row rows[] = {
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},  // LF, lone CR, CR LF, no end
      {"a\r\n\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"", {}},
      {ToGbk("中") + "\r", {"中"}},
  };
  for (const Row& r : rows) {
    Put(dir_ / "f.txt", r.bytes);
    EXPECT_EQ(ReadGbkLines(dir_ / "f.txt"), r.lines) << r.bytes;
  }
  // No value here, unlike the empty file above, which gives an empty list.
  EXPECT_FALSE(ReadGbkLines(dir_ / "missing.txt"));
  EXPECT_FALSE(ReadGbkLines(dir_)) << "a folder is no file";
  EXPECT_FALSE(WriteGbkLines(dir_ / "no" / "such" / "folder.txt", {"x"}));
}

// A write that fails half-way (here: past the process's file size limit, as on a full disk)
// reports the failure and leaves the old file as it was.
TEST_F(TextFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const std::string old_lines = "[Options]\r\nIsChangClockId=1\r\n";
  const std::string long_text(4096, 'x');
  struct Writer {
    const char* name;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    bool (*write)(const fs::path&, const std::string&);
  };
  const Writer writers[] = {
      {"lines", [](const fs::path& f, const std::string& t) { return WriteGbkLines(f, {t}); }},
      {"ini", [](const fs::path& f, const std::string& t) { return WriteIniText(f, "Options", "Text", t); }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    const fs::path file = dir_ / "kept.ini";
    Put(file, old_lines);
    // The size limit holds for a whole process, so only a child takes it on. It ends with _exit,
    // which skips the test program's own clean-up, and reports 0 when the write returned false.
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      // The limit lies between the short old file and the 4096 characters to write, so the write
      // starts and then breaks off. With SIGXFSZ ignored it fails with an error; the signal's
      // default action would kill the child.
      const rlimit limit{1024, 1024};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::_exit(w.write(file, long_text) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so WIFEXITED is asked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write says it failed";
    EXPECT_EQ(Bytes(file), old_lines);
    // The one entry is kept.ini, which both writers use; a temporary file left behind would make
    // it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "nothing left beside it";
  }
}

TEST_F(TextFileTest, IniTextsAreGbkOnDisk) {
  const fs::path ini = dir_ / "TimeClock.ini";
  EXPECT_EQ(ReadIniText(ini, "Settings", "Language", "CHS"), "CHS") << "no file: the fallback";
  ASSERT_TRUE(WriteIniText(ini, "FListCardMgr", "Company", "深圳"));
  // A new section is followed by an empty line.
  EXPECT_EQ(Bytes(ini), "[FListCardMgr]\r\nCompany=" + ToGbk("深圳") + "\r\n\r\n");
  EXPECT_EQ(ReadIniText(ini, "flistcardmgr", "COMPANY", ""), "深圳") << "names without regard to case";
  EXPECT_EQ(ReadIniText(ini, "FListCardMgr", "Other", "x"), "x");
  // A path that runs through a regular file fails for every user, root included, which a test by
  // permissions would not.
  Put(dir_ / "a file", "x");
  EXPECT_FALSE(WriteIniText(dir_ / "a file" / "TimeClock.ini", "S", "K", "V"));
}

TEST_F(TextFileTest, ReplaceAndRemoveFiles) {
  const fs::path built = dir_ / "list.new";
  const fs::path file = dir_ / "list.dat";
  Put(file, "old");
  Put(built, "new");
  ASSERT_TRUE(ReplaceFile(built, file));
  EXPECT_EQ(Bytes(file), "new");
  // The new file is moved, not copied: its old name is gone. The second call therefore has no
  // source, and must fail without touching the target.
  EXPECT_FALSE(FileExists(built));
  EXPECT_FALSE(ReplaceFile(built, file)) << "nothing to put in place";
  EXPECT_EQ(Bytes(file), "new");
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(RemoveFile(file)) << "a missing file is gone already";
  fs::create_directories(dir_ / "folder" / "inside");
  EXPECT_FALSE(RemoveFile(dir_ / "folder")) << "a folder that is not empty stays";
}

}  // namespace
}  // namespace qv::text
