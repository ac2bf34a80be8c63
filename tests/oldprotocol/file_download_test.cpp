// The record download into a text file against the simulated clock: the turn-by-turn fetch of
// first-generation clocks, the whole-memory download of newer ones, the exact file lines, the
// progress view with its stop question, event 7 copies, and downloads that must not meet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clock_link.h"
#include "oldprotocol/download_record.h"
#include "oldprotocol/old_progress.h"
#include "oldprotocol/progress_texts.h"

namespace qv::testing {
namespace {

namespace fs = std::filesystem;

// The data folder of one test, where relative file names go.
class DataFolder {
 public:
  // The process id in the name keeps test processes running side by side apart. The folder is
  // emptied first, since an earlier process with the same id may have left one behind. Two objects
  // alive in one process would share the path, and the second would delete the first one's files.
  DataFolder() : path_(fs::temp_directory_path() / ("qv_file_download_" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
    setenv("QV_PATHS_DATADIR", path_.c_str(), 1);
  }
  ~DataFolder() {
    unsetenv("QV_PATHS_DATADIR");
    fs::remove_all(path_);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::string> Lines(const fs::path& file) {
  // Binary mode keeps the carriage returns on every platform, so the test can insist on them. A
  // line without one fails the test but is still returned, and a file that cannot be opened gives
  // an empty list.
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r');
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct Handed {
  int32_t ordinal, total;
  std::string card, time;
  int32_t status;
};
// The callback has no parameter for a context, so its results go through globals. A test clears
// the list before its download and reads it without the lock after the download has returned.
std::mutex g_mu;
std::vector<Handed> g_handed;
void QV_STDCALL OnRecord(int32_t ordinal, int32_t total, const void* record, int32_t zero) {
  EXPECT_EQ(zero, 0);
  const auto* r = static_cast<const TOldDownloadRecord*>(record);
  std::lock_guard lock(g_mu);
  g_handed.push_back({ordinal, total, r->CardNo, r->TimeText, r->StatusByte});
}

// Replies of "CB" in turn; the last one stays.
void AnswerInTurn(ClockLink& link, const std::string& command, std::vector<std::string> replies) {
  // The counter is shared by pointer, so copies of the handler continue one count.
  auto next = std::make_shared<size_t>(0);
  link.device.Handle(command, [replies, next](const sim::ascii::Command&, sim::ascii::Device&) {
    // With three replies, calls 1 to 5 use indexes 0, 1, 2, 2, 2. The list must hold at least one
    // reply, because its size minus one is the upper bound.
    const size_t i = std::min(*next, replies.size() - 1);
    ++*next;
    return std::optional<std::string>(replies[i]);
  });
}

std::vector<std::string> Tail(const std::vector<std::string>& all, size_t n) {
  return std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end());
}

TEST(FileDownload, FirstGenerationClockRecordByRecord) {
  DataFolder folder;
  ClockLink link(Wire::kUdp);  // "Quorvanex008C1.20": class 1
  ASSERT_TRUE(link.ready());
  // The clock announces three records, yet a fourth CB follows: the loop ends on the reply OVER,
  // not when the count is reached.
  link.Answer("CI01", "3");
  AnswerInTurn(link, "CB",
               {"20240614083012" "1" "0" "," "12345",                // time, flag, card
                "2406140831" "000000000000098765",                   // twelve time digits, no flag
                "20240614083300" "2" "0" "," "777", "OVER"});
  g_handed.clear();
  EXPECT_EQ(link.driver->ReadAllRecordAsFile(link.handle, 0x2A, "records.txt", nullptr, false, OnRecord), 3);
  // The second argument, 0x2A, shows as two hex digits. In the second reply the time has ten
  // digits, 2406140831; the century makes it 202406140831, and two blanks fill it to the fourteen
  // places of a full time. The missing flag becomes a blank, and the card keeps its leading zeros.
  EXPECT_EQ(Lines(folder.path() / "records.txt"), (std::vector<std::string>{
                                                       "12345\t20240614083012\t2A\t1\t0\t0",
                                                       "000000000000098765\t  202406140831\t2A\t \t0\t0",
                                                       "777\t20240614083300\t2A\t2\t0\t0",
                                                   }));
  ASSERT_EQ(g_handed.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g_handed[i].ordinal, i + 1);
    EXPECT_EQ(g_handed[i].total, 3);
  }
  EXPECT_EQ(g_handed[2].card, "777");
  EXPECT_EQ(Tail(Texts(link.device), 5), (std::vector<std::string>{"CI01", "CB", "CB", "CB", "CB"}));
}

TEST(FileDownload, FourFailedFetchesEndTheLoop) {
  DataFolder folder;
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  link.Answer("CI01", "9");
  AnswerInTurn(link, "CB", {"20240614083012" "1" "0" "," "1", "20240614083013" "1" "0" "," "2", "ERROR"});
  link.Answer("CA", "ERROR");
  g_handed.clear();
  // The clock announces nine records and delivers two. The third CB fails, then three CA requests
  // fail, which makes four failures in a row; the result is still the two records received, not an
  // error code.
  EXPECT_EQ(link.driver->ReadAllRecordAsFile(link.handle, 1, nullptr, nullptr, false, OnRecord), 2);
  EXPECT_EQ(g_handed.size(), 2u);
  // A failed fetch asks for the same record again.
  EXPECT_EQ(Tail(Texts(link.device), 6), (std::vector<std::string>{"CB", "CB", "CB", "CA", "CA", "CA"}));
  EXPECT_TRUE(fs::is_empty(folder.path()));  // no file name, no file
}

TEST(FileDownload, WithoutCallbackEachRecordIsPostedAsItsOwnCopy) {
  DataFolder folder;
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  link.Answer("CI01", "2");
  AnswerInTurn(link, "CB", {"20240614083012" "1" "0" "," "11", "20240614083013" "1" "0" "," "22", "OVER"});
  std::vector<TOldDownloadRecord> posted;
  OldEventWindow window([&](const OldAsyncEvent& e) {
    EXPECT_EQ(e.data.size(), sizeof(TOldDownloadRecord));
    EXPECT_EQ(e.wparam, reinterpret_cast<uintptr_t>(e.data.data()));
    TOldDownloadRecord r;
    std::memcpy(&r, e.data.data(), sizeof r);
    posted.push_back(r);
    return intptr_t{1};
  });
  ASSERT_TRUE(link.driver->QVAsyncSelect(link.handle, &window, 0x401, 7));
  EXPECT_EQ(link.driver->ReadAllRecordAsFile(link.handle, 1, nullptr, nullptr, false, nullptr), 2);
  // The queue is emptied after the download has returned. Had both events shared one record
  // buffer, card 22 would appear twice here.
  window.Pump();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_STREQ(posted[0].CardNo, "11");
  EXPECT_STREQ(posted[1].CardNo, "22");
  // Unary plus makes a plain value of the field, so the macro does not bind a reference to a
  // member of the record.
  EXPECT_EQ(+posted[1].Ordinal, 2);
}

TEST(FileDownload, UnwritableFileStopsTheDownload) {
  DataFolder folder;
  ClockLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  link.Answer("CI01", "1");
  AnswerInTurn(link, "CB", {"20240614083012" "1" "0" "," "11", "OVER"});
  fs::create_directories(folder.path() / "taken");  // a folder where the file would be
  g_handed.clear();
  EXPECT_EQ(link.driver->ReadAllRecordAsFile(link.handle, 1, "taken", nullptr, false, OnRecord),
            old::kDownloadFileWriteFailed);
  // The record goes to the file before it goes to the callback, so a failed write leaves nothing
  // handed out.
  EXPECT_TRUE(g_handed.empty());
}

// --- Whole-memory download of a newer clock ---

Bytes ClockRecord(size_t i) {
  // The card bytes come low byte first: record 1 starts 01 00 34 12, hex 12340001, of which the
  // file shows the last seven digits, 2340001. After four zero bytes follow the packed digits of
  // the time from the second up to the year, so 00 30 12 14 06 18 reads 20180614123000, and then
  // 0x41, listed as 65.
  Bytes r = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0x34, 0x12, 0, 0, 0, 0,
             0x00, 0x30, 0x12, 0x14, 0x06, 0x18, 0x41, 0};
  uint8_t x = 0;
  // The last byte is the XOR of the fifteen before it; for record 0 that is 0x4F.
  for (size_t k = 0; k < 15; ++k) x ^= r[k];
  r[15] = x;
  return r;
}

struct NewerClock : ClockLink {
  explicit NewerClock(size_t records) : ClockLink(Wire::kUdp) {
    device.SetIdentity("QV,K56C,Ver 3.0,x");  // class 3, record format 32
    for (size_t i = 0; i < records; ++i) device.AddRecord(ClockRecord(i));
  }
};

TEST(FileDownload, WholeMemoryDownloadWithProgressAndTheStopQuestion) {
  DataFolder folder;
  const old::ProgressTexts& texts = old::LibraryProgressTexts();
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop confirmed" : "stop declined");
    NewerClock link(40);
    ASSERT_TRUE(link.ready());
    OldHeadlessProgress progress;
    progress.RequestStop();  // the user pressed stop before the first records arrived
    // Both answers expect exactly one question, so a declined stop clears the request and is not
    // raised again during the remaining 24 records.
    progress.SetAnswer(stop);
    const fs::path file = folder.path() / (stop ? "stopped.txt" : "all.txt");
    g_handed.clear();
    const int32_t result = link.driver->ReadAllRecordAsFile(link.handle, 5, file.c_str(), &progress, true, OnRecord);
    // The question comes with the sixteenth record.
    ASSERT_EQ(progress.questions().size(), 1u);
    EXPECT_EQ(progress.questions()[0].caption, texts.confirm_caption);
    EXPECT_EQ(progress.questions()[0].text, texts.stop_question);
    EXPECT_TRUE(progress.shown());
    EXPECT_TRUE(progress.closed());
    const auto lines = Lines(file);
    if (stop) {
      EXPECT_EQ(result, old::kDownloadStopped);
      EXPECT_EQ(lines.size(), 16u);
      // The question falls between the file and the callback: the sixteenth record is already
      // written and counted in the progress, but a confirmed stop ends the download before it is
      // handed out.
      EXPECT_EQ(g_handed.size(), 15u);
      EXPECT_EQ(progress.position(), 16);
    } else {
      EXPECT_EQ(result, 40);
      EXPECT_EQ(lines.size(), 40u);
      EXPECT_EQ(g_handed.size(), 40u);
      EXPECT_EQ(progress.high(), 40);
      EXPECT_EQ(progress.position(), 40);
      EXPECT_EQ(progress.texts().back(), old::SavingText(texts, 40, 40));
    }
    // 40 times 40 ms is 1600 ms; the expected 1 is that time in whole seconds with the rest cut
    // off.
    EXPECT_EQ(progress.texts().front(), old::StartText(texts, 1));  // 40 records of 40 ms
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2340000\t20180614123000\t05\t0\t65\t0\t000\t00000\t00000");
    EXPECT_EQ(lines[1], "2340001\t20180614123000\t05\t0\t65\t0\t000\t00000\t00000");
    EXPECT_EQ(g_handed[0].card, "2340000");
    EXPECT_EQ(g_handed[1].ordinal, 2);
    EXPECT_EQ(g_handed[1].total, 40);
  }
}

OldQVProtocol* g_driver = nullptr;
OldHandle g_handle = 0;
std::atomic<int32_t> g_nested{0};
void QV_STDCALL StartAnotherDownload(int32_t, int32_t, const void*, int32_t) {
  // This runs inside the first download, once for each of its records. A refusal has to come back
  // at once: a call that waited for the first download to end would wait for its own caller.
  g_nested = g_driver->ReadAllRecordAsFile(g_handle, 1, nullptr, nullptr, false, nullptr);
}

TEST(FileDownload, ASecondDownloadOnTheSameObjectIsRefused) {
  DataFolder folder;
  NewerClock link(3);
  ASSERT_TRUE(link.ready());
  g_driver = link.driver.get();
  g_handle = link.handle;
  g_nested = 0;
  EXPECT_EQ(link.driver->ReadAllRecordAsFile(link.handle, 1, nullptr, nullptr, false, StartAnotherDownload), 3);
  EXPECT_EQ(g_nested.load(), old::kDownloadAlreadyRunning);
  // Once the first has ended the object takes the next one.
  EXPECT_EQ(link.driver->ReadAllRecordAsFile(link.handle, 1, nullptr, nullptr, false, nullptr), 3);
}

TEST(FileDownload, DownloadsOnTwoObjectsKeepTheirOwnState) {
  DataFolder folder;
  // The record counts and the second arguments differ, so a count or line that strays from one
  // download into the other shows up.
  NewerClock first(450), second(430);
  ASSERT_TRUE(first.ready() && second.ready());
  int32_t results[2] = {};
  // Each thread writes its own array element, and the values are read after both joins, so no lock
  // is needed.
  std::thread a([&] { results[0] = first.driver->ReadAllRecordAsFile(first.handle, 0x11, "a.txt", nullptr, true, nullptr); });
  std::thread b([&] { results[1] = second.driver->ReadAllRecordAsFile(second.handle, 0x22, "b.txt", nullptr, true, nullptr); });
  a.join();
  b.join();
  EXPECT_EQ(results[0], 450);
  EXPECT_EQ(results[1], 430);
  const auto lines_a = Lines(folder.path() / "a.txt");
  const auto lines_b = Lines(folder.path() / "b.txt");
  ASSERT_EQ(lines_a.size(), 450u);
  ASSERT_EQ(lines_b.size(), 430u);
  // No other column of these records can read 11 or 22, so a match comes from the third column
  // alone.
  for (const auto& line : lines_a) ASSERT_NE(line.find("\t11\t"), std::string::npos) << line;
  for (const auto& line : lines_b) ASSERT_NE(line.find("\t22\t"), std::string::npos) << line;
}

}  // namespace
}  // namespace qv::testing
