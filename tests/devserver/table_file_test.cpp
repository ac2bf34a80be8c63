// The device table on disk: files that do not load are named with their line and never saved
// over; a byte-order mark is read as one; folders, devices and huge files are refused; a save
// killed half-way or stopped by a full disk leaves the old table whole; two processes changing one
// table at once both land every change, and a reader meanwhile always finds a whole table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/test_folder.h"
#include "controls/device_server.h"
#include "devserver/device_server.h"
#include "text/gbk_text.h"

namespace qv::devserver {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process; its result becomes the child's exit status. The wait status.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// The process may write files of at most `bytes` bytes from now on.
void LimitFileSize(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

DeviceEntry Device(int32_t id, const char* name = "Door") {
  return {id, QString::fromUtf8(name), *DeviceLink::Parse("udp 127.0.0.1 " + std::to_string(5000 + id)), 1};
}

class TableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTestFolder("qv_table_");
    file_ = dir_ / "devices.txt";
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  // A table of `count` devices saved as the table file, which the server then uses.
  void SaveTable(int count) {
    DeviceList list;
    for (int32_t id = 1; id <= count; ++id) ASSERT_EQ(list.Add(Device(id, "Canteen line")), DeviceListError::kNone);
    ASSERT_EQ(list.Save(file_), DeviceListError::kNone);
    ASSERT_EQ(UseDeviceTable(file_), DeviceListError::kNone);
  }
  size_t EntriesOnDisk() {
    DeviceList list;
    EXPECT_EQ(list.Load(file_), DeviceListError::kNone);
    return list.Entries().size();
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(TableFile, AByteOrderMarkIsReadAsOneAndKeptOnSave) {
  Put(file_, "\xEF\xBB\xBF# Dev_id|name|link|clock id\r\n1|前门|udp 127.0.0.1 5005|1\r\n");
  ASSERT_EQ(UseDeviceTable(file_), DeviceListError::kNone);
  ASSERT_EQ(Devices().size(), 1u);
  EXPECT_EQ(Devices()[0].name, QString::fromUtf8("前门"));
  ASSERT_EQ(AddDevice(Device(2, "食堂")), DeviceListError::kNone);
  EXPECT_EQ(Bytes(file_), "\xEF\xBB\xBF# Dev_id|name|link|clock id\r\n1|前门|udp 127.0.0.1 5005|1\r\n"
                          "2|食堂|udp 127.0.0.1 5002|1\r\n");

  // A file without the mark is GBK, and is saved as GBK.
  Put(file_, text::ToGbk("1|前门|udp 127.0.0.1 5005|1\r\n"));
  ASSERT_EQ(AddDevice(Device(2, "食堂")), DeviceListError::kNone);
  EXPECT_EQ(Bytes(file_), text::ToGbk("# Dev_id|name|link|clock id\r\n1|前门|udp 127.0.0.1 5005|1\r\n"
                                      "2|食堂|udp 127.0.0.1 5002|1\r\n"));
}

TEST_F(TableFile, AFileThatDoesNotLoadIsNamedWithItsLineAndNeverSavedOver) {
  struct Case {
    const char* why;
    std::string bytes;
    DeviceListError error;
    int line;
  };
  const Case cases[] = {
      {"a bad clock id", "1|a|udp 127.0.0.1 5005|1\r\n# note\r\n2|b|udp 127.0.0.1 5006|70000\r\n",
       DeviceListError::kBadClockId, 3},
      {"bytes that are not GBK", "1|a|udp 127.0.0.1 5005|1\r\n2|b\xFF|udp 127.0.0.1 5006|1\r\n",
       DeviceListError::kNotText, 2},
      {"UTF-8 that is not", "\xEF\xBB\xBF" "1|\xE9\x97|udp 127.0.0.1 5005|1\r\n", DeviceListError::kNotText, 1},
      {"UTF-16", std::string("\xFF\xFE" "1\0|\0", 6), DeviceListError::kUtf16, 1},
      {"a line of three fields", "1|a|udp 127.0.0.1 5005\r\n", DeviceListError::kBadLine, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Put(file_, "1|Door|udp 127.0.0.1 5005|1\r\n");
    ASSERT_EQ(UseDeviceTable(file_), DeviceListError::kNone);
    Put(file_, c.bytes);
    int line = -1;
    EXPECT_EQ(DeviceTableProblem(&line), c.error);
    EXPECT_EQ(line, c.line);
    ASSERT_EQ(Devices().size(), 1u) << "the version that loaded stays in use";

    // The list a control asks for fails rather than showing the table as empty.
    QString error;
    const auto server = Connect(error);
    QByteArray table;
    int32_t count = -1;
    EXPECT_EQ(server->DevControl().GetDeviceList(table, count).code(), kTableNotLoaded);

    EXPECT_EQ(AddDevice(Device(9)), c.error);
    EXPECT_EQ(RemoveDevice(1), c.error);
    EXPECT_EQ(Bytes(file_), c.bytes) << "the file is left as it is";

    int refused_line = -1;
    EXPECT_EQ(UseDeviceTable(file_, &refused_line), c.error);
    EXPECT_EQ(refused_line, c.line);
  }
  // Mended, the file loads again and takes changes.
  Put(file_, "1|Door|udp 127.0.0.1 5005|1\r\n");
  EXPECT_EQ(DeviceTableProblem(), DeviceListError::kNone);
  EXPECT_EQ(AddDevice(Device(9)), DeviceListError::kNone);
  EXPECT_EQ(EntriesOnDisk(), 2u);
}

TEST_F(TableFile, FoldersDevicesAndHugeFilesAreRefusedWithAClearError) {
  Put(dir_ / "huge.txt", "# " + std::string(DeviceList::kMaxFileBytes, 'x') + "\r\n");
  Put(dir_ / "long_name.txt", "1|" + std::string(100 << 20, 'n') + "|usb 1|0\r\n");
  struct Case {
    fs::path path;
    DeviceListError error;
  };
  const Case cases[] = {
      {dir_, DeviceListError::kFolder},
      {"/dev/zero", DeviceListError::kNotAFile},
      {dir_ / "huge.txt", DeviceListError::kTooLarge},
      {dir_ / "long_name.txt", DeviceListError::kTooLarge},
      {dir_ / "missing.txt", DeviceListError::kUnreadable},
  };
  for (const Case& c : cases) {
    int line = -1;
    EXPECT_EQ(UseDeviceTable(c.path, &line), c.error) << c.path;
    EXPECT_EQ(line, 0) << c.path;
    EXPECT_STRNE(DeviceListErrorText(c.error), "") << c.path;
  }
  // A name that fits the file but not the device record: the line is named.
  Put(file_, "1|" + std::string(1000, 'n') + "|usb 1|0\r\n");
  int line = -1;
  EXPECT_EQ(UseDeviceTable(file_, &line), DeviceListError::kNameTooLong);
  EXPECT_EQ(line, 1);
}

TEST_F(TableFile, ASaveKilledHalfWayLeavesTheOldTableWhole) {
  ASSERT_NO_FATAL_FAILURE(SaveTable(100));
  const std::string before = Bytes(file_);
  // The child is killed (SIGXFSZ) by its first write past 200 bytes, in the middle of its save.
  const int status = InChild([&] {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    LimitFileSize(200);
    DeviceList list;
    for (int32_t id = 1; id <= 100; ++id) list.Add(Device(id, "Another name"));
    list.Save(file_);
    return 0;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(Bytes(file_), before);
  EXPECT_EQ(EntriesOnDisk(), 100u);
}

TEST_F(TableFile, AFullDiskLeavesTheOldTableWholeAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(SaveTable(100));
  const std::string before = Bytes(file_);
  // Past the limit a write fails as it does on a full disk.
  const int status = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    LimitFileSize(200);
    return AddDevice(Device(101)) == DeviceListError::kDiskFull ? 0 : 1;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the change is refused as a full disk";
  EXPECT_EQ(Bytes(file_), before);
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_TRUE(entry.path() == file_ || entry.path().extension() == ".lock") << entry.path() << " left behind";
}

TEST_F(TableFile, TwoProcessesChangingOneTableLandEveryChange) {
  ASSERT_NO_FATAL_FAILURE(SaveTable(1));
  constexpr int kChanges = 40;
  auto host = [&](int32_t first_id) {
    return [this, first_id] {
      if (UseDeviceTable(file_) != DeviceListError::kNone) return 1;
      for (int32_t id = first_id; id < first_id + kChanges; ++id)
        if (AddDevice(Device(id)) != DeviceListError::kNone) return 2;
      return 0;
    };
  };
  const int32_t first_ids[2] = {100, 200};
  pid_t hosts[2];
  for (int i = 0; i < 2; ++i) {
    hosts[i] = ::fork();
    if (hosts[i] == 0) ::_exit(host(first_ids[i])());
  }
  // Meanwhile a reader finds a whole table every time.
  int statuses[2] = {-1, -1};
  int broken_reads = 0;
  for (int reads = 0; statuses[0] == -1 || statuses[1] == -1; ++reads) {
    DeviceList list;
    if (list.Load(file_) != DeviceListError::kNone || list.Entries().empty()) ++broken_reads;
    for (int i = 0; i < 2; ++i) {
      int status = 0;
      if (statuses[i] == -1 && ::waitpid(hosts[i], &status, WNOHANG) == hosts[i]) statuses[i] = status;
    }
  }
  EXPECT_EQ(broken_reads, 0) << "reads that found no whole table";
  for (int status : statuses) {
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  // Both hosts' changes, and this process sees them without being told.
  EXPECT_EQ(EntriesOnDisk(), 1u + 2 * kChanges);
  const std::vector<DeviceEntry> devices = Devices();
  ASSERT_EQ(devices.size(), 1u + 2 * kChanges);
  for (int32_t first : first_ids)
    for (int32_t id = first; id < first + kChanges; ++id)
      EXPECT_TRUE(std::ranges::any_of(devices, [id](const DeviceEntry& e) { return e.dev_id == id; })) << id;
}

}  // namespace
}  // namespace qv::devserver
