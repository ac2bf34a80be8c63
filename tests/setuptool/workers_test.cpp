// The upgrade and memory-dump workers of the setup tool's window on the fake device API: the
// dump's blocks, memo, file and percent label, its refused inputs, the upgrade's link, result
// texts and progress (reported on the worker, shown on the UI thread), and the busy entry that
// refuses every other operation while its worker runs. The worker's device calls answer from
// hooks; the test awaits the worker's end, never a timer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fake_device_api.h"
#include "main_window.h"
#include "scriptedui/scripted_ui_services.h"
#include "window_test_support.h"
#include "workers.h"

namespace qv::setuptool {
namespace {

using testing::FakeDeviceApi;
using Calls = std::vector<std::string>;

// Holds a worker inside a device call until the test opens it.
class Gate {
 public:
  // Runs on the worker: it reports the arrival, then sleeps until Open. Waiting on a predicate
  // releases the mutex meanwhile and makes the order harmless, since an Open that came earlier is
  // seen at once. The flags are never reset, so one Gate stops a worker once and later arrivals
  // pass straight through.
  void Arrive() {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  // Runs on the test's thread and returns at once if the worker is already there. It has no time
  // limit, so a worker that never reaches the gated call would block the test for good.
  void AwaitArrival() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return arrived_; });
  }
  // The flag changes under the mutex, so a worker between testing open_ and falling asleep cannot
  // miss the wake-up.
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool open_ = false;
};

// Simulated memory: byte i is i × 7 + i / 256.
uint8_t MemoryByte(uint32_t address) { return static_cast<uint8_t>(address * 7 + address / 256); }

// One memory read as the device answers it: result, and how many of the asked bytes it delivers.
struct ReadAnswer {
  // Any value but 0 is a failed read: the hook returns it before it touches the length or the
  // block.
  int32_t result = 0;
  int32_t delivered = -1;  // -1: all asked
};

// The window under test has one ticked network entry, "0a". Tests fill in its widgets, start an
// operation and wait for the workers; hooks on the fake stand for the device and run on the
// worker's thread. What a hook writes is read after the worker has ended, so it needs no lock.
class WorkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    window_ = std::make_unique<TFrmClockMain>(fake_.api(), ui_, dir_.path().toStdString());
    entry_ = AddEntry("0a", NetworkEntry(10, "127.0.0.5", 5000));
  }
  // The window waits for a running worker when it goes, and that worker may still log into reads_.
  // Since reads_ is declared after window_, the default order would destroy it first, so the
  // window is dropped here.
  void TearDown() override { window_.reset(); }

  static TClockInfo NetworkEntry(int32_t id, const char* ip, int32_t port) {
    TClockInfo info;
    info.clock_id = id;
    info.comm_style = kStyleNetwork;
    info.ip = ip;
    info.net_port = port;
    return info;
  }
  DeviceItem* AddEntry(const QString& caption, const TClockInfo& info) {
    auto* item = new DeviceItem(window_->lvDevList);
    item->setCheckState(kColClockId, Qt::Checked);
    item->setText(kColClockId, caption);
    item->info = info;
    return item;
  }
  QString Status() const { return window_->status_panel->text(); }
  QStringList Memo() const { return window_->dump_memo->toPlainText().split('\n'); }

  // The device's memory reads answer from `answers` in turn (then in full) with the bytes of the
  // simulated memory; each read is logged as "address+asked".
  void ScriptReads(std::vector<ReadAnswer> answers) {
    // The hook keeps its own copy of the answers and its own position n, hence mutable; another
    // ScriptReads starts again from the first answer.
    fake_.hooks.PrivateReadMemory = [this, answers = std::move(answers), n = size_t{0}](
                                        int32_t, int32_t, uint32_t address, int32_t* length, uint8_t** block,
                                        uint8_t*) mutable -> int32_t {
      reads_.push_back(std::to_string(address) + "+" + std::to_string(*length));
      const ReadAnswer a = n < answers.size() ? answers[n] : ReadAnswer{};
      ++n;
      if (a.result != 0) return a.result;
      // The length goes both ways, asked on entry and delivered on return. The block that follows
      // is allocated with malloc and left to the caller, with at least one byte, because malloc(0)
      // may return null.
      if (a.delivered >= 0) *length = a.delivered;
      *block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max(*length, 1))));
      for (int32_t i = 0; i < *length; ++i) (*block)[i] = MemoryByte(address + static_cast<uint32_t>(i));
      return 0;
    };
  }
  // Takes the addresses as hexadecimal text and the block size as decimal. Refused input starts no
  // worker, and the wait then has nothing to wait for; otherwise the memo, the status and reads_
  // are complete on return.
  void Dump(const QString& start, const QString& end, const QString& chunk, bool save) {
    window_->dump_start->setText(start);
    window_->dump_end->setText(end);
    window_->dump_chunk->setText(chunk);
    window_->dump_save->setChecked(save);
    window_->StartDump();
    window_->WaitForWorkers();
  }
  // Writes the file anew at each call and closes it as the QFile goes out of scope, so it exists
  // with its content before the upgrade looks for it. EXPECT is used because ASSERT cannot return
  // from a function with a result.
  QString FirmwareFile() {
    const QString path = dir_.path() + "/k20.dwn";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("firmware");
    return path;
  }

  QTemporaryDir dir_;
  FakeDeviceApi fake_;
  std::shared_ptr<sim::ScriptedUiServices> ui_ = std::make_shared<sim::ScriptedUiServices>();
  std::unique_ptr<TFrmClockMain> window_;
  // Owned by the list: it dangles once a test deletes the entry.
  DeviceItem* entry_ = nullptr;
  std::vector<std::string> reads_;  // written by the worker, read after it ended
};

TEST(DumpText, LinesAndPercent) {
  const uint8_t bytes[18] = {0x00, 0x07, 0x0e, 0x15, 0x1c, 0x23, 0x2a, 0x31, 0x38,
                             0x3f, 0x46, 0x4d, 0x54, 0x5b, 0x62, 0x69, 0xff, 0x10};
  EXPECT_EQ(DumpLines(0x1234f0, bytes, 18),
            QStringList({"1234f0 00 07 0e 15 1c 23 2a 31 38 3f 46 4d 54 5b 62 69 ", "123500 ff 10 "}));
  EXPECT_TRUE(DumpLines(0, bytes, 0).isEmpty());
  EXPECT_EQ(ProgressPercent(0, 10), 0);
  // 100 × 100 / 4096 is 2.4 and is cut to 2. The next pair would overflow 32 bits if the product
  // were taken in int.
  EXPECT_EQ(ProgressPercent(4096, 100), 2);
  EXPECT_EQ(ProgressPercent(0x7fffffff, 0x7fffffff), 100);
  EXPECT_EQ(ParseHexAddress(" 00FfeE "), 0xffeeu);
  EXPECT_EQ(ParseHexAddress("ffffffff"), 0xffffffffu);
  for (const char* bad : {"", "1g", "0x10", "-1", "100000000"}) EXPECT_FALSE(ParseHexAddress(bad)) << bad;
}

TEST_F(WorkersTest, DumpsBlocksIntoMemoFileAndPercent) {
  struct Case {
    const char* name;
    const char* start;
    const char* end;
    const char* chunk;
    bool save;
    std::vector<ReadAnswer> answers;
    Calls reads;              // "address+asked"
    // Sixteen bytes go to a line and a part line counts whole: 100 bytes make 7 lines, 336 make
    // 21. The closing message is one more line on top.
    int dump_lines;           // memo lines of bytes
    const char* last_line;    // the memo's last line
    int file_bytes;           // -1: no file
    const char* percent;
  };
  // The end address is exclusive and a block is clipped to it: 0x150 is 336, so 256 bytes are
  // followed by 80. A short block ends the dump normally; a failed block gets one more try, and a
  // second failure ends it, keeping the blocks already read. The percentage is delivered bytes
  // over the range, cut down: 100 of 4096 gives 2, 256 of 768 gives 33.
  const Case cases[] = {
      {"16 blocks of 256", "0000", "1000", "256", true, {},
       {"0+256", "256+256", "512+256", "768+256", "1024+256", "1280+256", "1536+256", "1792+256", "2048+256",
        "2304+256", "2560+256", "2816+256", "3072+256", "3328+256", "3584+256", "3840+256"},
       256, "读取完成.总共读取4096字节.", 4096, "完成百分比: 100% ."},
      {"100 bytes end the dump", "0000", "1000", "256", true, {{0, 100}}, {"0+256"}, 7, "读取完成.总共读取100字节.",
       100, "完成百分比: 2% ."},
      {"last block clipped to the end", "0000", "0150", "256", true, {}, {"0+256", "256+80"}, 21,
       "读取完成.总共读取336字节.", 336, "完成百分比: 100% ."},
      {"unticked: no file", "10", "30", "16", false, {}, {"16+16", "32+16"}, 2, "读取完成.总共读取32字节.", -1,
       "完成百分比: 100% ."},
      {"a block size not a number is 256", "0", "200", "x", true, {}, {"0+256", "256+256"}, 32,
       "读取完成.总共读取512字节.", 512, "完成百分比: 100% ."},
      {"nothing delivered ends the dump", "0", "100", "64", true, {{0, 0}}, {"0+64"}, 0, "读取完成.总共读取0字节.", 0,
       "完成百分比: 0% ."},
      {"a failed try is tried again", "0", "40", "32", true, {{7}}, {"0+32", "0+32", "32+32"}, 4,
       "读取完成.总共读取64字节.", 64, "完成百分比: 100% ."},
      {"two failed tries end the dump", "0", "300", "256", true, {{}, {7}, {7}}, {"0+256", "256+256", "256+256"},
       16, "Flash读取失败.读取地址000100.读取数256.错误代码7.", 256, "完成百分比: 33% ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file left by the case before would otherwise make the unticked case find one.
    QFile::remove(dir_.path() + "/test.bin");
    reads_.clear();
    fake_.ClearCalls();
    // Leftover text shows whether the dump clears the memo: if it stayed, the line count below
    // would be one too high.
    window_->dump_memo->setPlainText("old");
    ScriptReads(c.answers);
    Dump(c.start, c.end, c.chunk, c.save);
    EXPECT_EQ(reads_, c.reads);
    const QStringList memo = Memo();
    EXPECT_EQ(memo.size(), c.dump_lines + 1);
    EXPECT_EQ(memo.back(), c.last_line);
    if (c.dump_lines > 0) {
      // For start "10" the first line has to begin with "000010 70 ", as byte 16 is 16 × 7 = 112 =
      // 0x70.
      EXPECT_TRUE(memo[0].startsWith(QString::asprintf("%.6x %.2x ", ParseHexAddress(c.start).value(),
                                                       MemoryByte(ParseHexAddress(c.start).value()))))
          << memo[0].toStdString();
    }
    // The default path: test.bin in the settings folder.
    const std::string file = (dir_.path() + "/test.bin").toStdString();
    std::ifstream in(file, std::ios::binary);
    if (c.file_bytes < 0) {
      EXPECT_FALSE(in.is_open());
    } else {
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      ASSERT_EQ(bytes.size(), static_cast<size_t>(c.file_bytes));
      // The quotient in MemoryByte tells the blocks apart: byte 0 is 0 and byte 256 is 1, where
      // the multiplication alone would give 0 for both and a block written twice would pass.
      const uint32_t start = ParseHexAddress(c.start).value();
      for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(bytes[i]), MemoryByte(start + static_cast<uint32_t>(i))) << i;
    }
    EXPECT_EQ(window_->dump_percent->text(), c.percent);
    const bool failed = std::string(c.last_line).starts_with("Flash");
    EXPECT_EQ(Status(), failed ? "" : "读取完成！");
    // The link was opened on the entry's copy and closed again.
    EXPECT_EQ(fake_.CallsTo("OpenClientSocket"), Calls({"OpenClientSocket(\"127.0.0.5\", 5000)"}));
    EXPECT_EQ(fake_.CallsTo("ClosePortHandle"), Calls({"ClosePortHandle(7)"}));
    EXPECT_EQ(entry_->info.handle, 0);
    EXPECT_TRUE(window_->dump_button->isEnabled());
    EXPECT_EQ(ui_->busy_depth(), 0);
    // The next case may expect an empty status, so this case's success text must not remain.
    window_->ShowStatus("", 2);
  }
}

TEST_F(WorkersTest, DumpInputsRefusedBeforeAnyDeviceCall) {
  struct Case {
    const char* start;
    const char* end;
    const char* chunk;
    QStringList shown;
  };
  const QString caption = window_->windowTitle();
  const QString chunk_text = "MessageBox: " + caption + ": 每包大小须为1到595字节";
  const QString order_text = "MessageBox: " + caption + ": 结束地址必须大于开始地址";
  // A block of 595 bytes is the largest taken, and equal addresses are refused because the range
  // would be empty. An address that does not parse is refused without a message box.
  const Case cases[] = {
      {"0000", "1000", "0", {chunk_text}},     {"0000", "1000", "-5", {chunk_text}},
      {"0000", "1000", "596", {chunk_text}},   {"1000", "1000", "256", {order_text}},
      {"2000", "1000", "256", {order_text}},   {"zz", "1000", "256", {}},
      {"0000", "10000000g", "256", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "-" + c.end + " " + c.chunk);
    ui_->ClearRecords();
    Dump(c.start, c.end, c.chunk, true);
    EXPECT_EQ(ui_->RecordTexts(), c.shown);
    EXPECT_EQ(window_->running_workers(), 0u);
    EXPECT_TRUE(window_->dump_button->isEnabled());
  }
  EXPECT_TRUE(fake_.calls().empty());
  EXPECT_FALSE(QFile::exists(dir_.path() + "/test.bin"));
  // The largest block is taken.
  ScriptReads({});
  // 0x253 is 595, so the range is exactly one block of the largest size.
  Dump("0", "253", "595", false);
  EXPECT_EQ(reads_, Calls({"0+595"}));
}

TEST_F(WorkersTest, DumpWithoutLinkShowsTheFailure) {
  // A handle of 0 counts as a link not opened. The memo keeps its text and no file appears
  // although saving was ticked, so both are touched only after the link is there.
  fake_.Return("OpenClientSocket", {0});
  window_->dump_memo->setPlainText("old");
  Dump("0", "100", "16", true);
  EXPECT_EQ(Status(), "设备连接失败！");
  EXPECT_EQ(Memo(), QStringList({"old"}));
  EXPECT_TRUE(fake_.CallsTo("PrivateReadMemory").empty());
  EXPECT_FALSE(QFile::exists(dir_.path() + "/test.bin"));
  EXPECT_TRUE(window_->dump_button->isEnabled());
  EXPECT_EQ(ui_->busy_depth(), 0);
}

TEST_F(WorkersTest, UpgradeRunsAndReports) {
  const QString firmware = FirmwareFile();
  std::string quoted = firmware.toStdString();
  quoted.insert(quoted.begin(), '"');
  quoted.push_back('"');
  struct Case {
    const char* name;
    TClockInfo entry;
    QString path;
    std::vector<int32_t> open;  // what opening the link answers
    int32_t result;             // UpgradeProgram
    bool throws;
    Calls calls;
    QString status;
    // 0 expects the short beep of a success, 1 the long one of a failure, and 2 leaves the beep
    // unchecked.
    int kind;
  };
  TClockInfo serial;
  serial.clock_id = 3;
  serial.comm_style = kStyleSerial;
  serial.com_port = 2;
  serial.baud_rate = 19200;
  TClockInfo holding = NetworkEntry(10, "127.0.0.5", 5000);
  holding.handle = 9;
  const std::string net_params = "{id 10, com 0, baud 0, \"127.0.0.5\":5000, kind 2}";
  // A link that was opened is closed in each outcome, also after a refusal or an exception. Inputs
  // that fail before the link, no file chosen or no such file, make no device call at all. The
  // path with blanks around it shows that they are trimmed before use.
  const Case cases[] = {
      {"done", NetworkEntry(10, "127.0.0.5", 5000), firmware, {}, 0, false,
       {"OpenClientSocket(\"127.0.0.5\", 5000)", "UpgradeProgram(" + net_params + ", " + quoted + ", &)",
        "ClosePortHandle(7)"},
       "升级成功！", 0},
      {"refused by the device", NetworkEntry(10, "127.0.0.5", 5000), " " + firmware + " ", {}, 22, false,
       {"OpenClientSocket(\"127.0.0.5\", 5000)", "UpgradeProgram(" + net_params + ", " + quoted + ", &)",
        "ClosePortHandle(7)"},
       "升级文件版本与设备版本不一致", 1},
      {"a code without a text", NetworkEntry(10, "127.0.0.5", 5000), firmware, {}, 2005, false,
       {"OpenClientSocket(\"127.0.0.5\", 5000)", "UpgradeProgram(" + net_params + ", " + quoted + ", &)",
        "ClosePortHandle(7)"},
       "错误代码为:2005", 1},
      {"serial line", serial, firmware, {}, 0, false,
       {"OpenCommPort(2, 19200)", "UpgradeProgram({id 3, com 2, baud 19200, \"\":0, kind 0}, " + quoted + ", &)",
        "ClosePortHandle(7)"},
       "升级成功！", 0},
      {"a held link closed first", holding, firmware, {}, 0, false,
       {"UnCallClock(9)", "ClosePortHandle(9)", "OpenClientSocket(\"127.0.0.5\", 5000)",
        "UpgradeProgram(" + net_params + ", " + quoted + ", &)", "ClosePortHandle(7)"},
       "升级成功！", 0},
      {"link not opened", NetworkEntry(10, "127.0.0.5", 5000), firmware, {0}, 0, false,
       {"OpenClientSocket(\"127.0.0.5\", 5000)"}, "设备连接失败", 1},
      {"failure inside the library", NetworkEntry(10, "127.0.0.5", 5000), firmware, {}, 0, true,
       {"OpenClientSocket(\"127.0.0.5\", 5000)", "UpgradeProgram(" + net_params + ", " + quoted + ", &)",
        "ClosePortHandle(7)"},
       "", 2},
      {"no file chosen", NetworkEntry(10, "127.0.0.5", 5000), "  ", {}, 0, false, {}, "请选择升级文件！", 1},
      {"no such file", NetworkEntry(10, "127.0.0.5", 5000), dir_.path() + "/missing.dwn", {}, 0, false, {},
       "文件不存在！", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    entry_->info = c.entry;
    fake_.ClearCalls();
    for (int32_t open : c.open) fake_.Return(c.entry.comm_style == kStyleSerial ? "OpenCommPort" : "OpenClientSocket", {open});
    const bool throws = c.throws;
    const int32_t result = c.result;
    fake_.hooks.UpgradeProgram = [throws, result](QvConnectParams, const char*, QvUpgradeProgress) -> int32_t {
      // Thrown on the worker's thread, where an exception that escaped would end the whole
      // process.
      if (throws) throw std::runtime_error("library failure");
      return result;
    };
    window_->ShowStatus("", 2);
    ui_->ClearRecords();
    window_->firmware_path->setText(c.path);
    window_->StartUpgrade();
    window_->WaitForWorkers();
    EXPECT_EQ(fake_.calls(), c.calls);
    EXPECT_EQ(Status(), c.status);
    if (c.kind < 2) {
      // value(0) gives an empty string when no beep was recorded, so the comparison fails instead
      // of reading past the list.
      EXPECT_EQ(ui_->RecordTexts().filter("Beep").value(0), QString("Beep: 2500: %1").arg(c.kind == 0 ? 150 : 450))
          << ui_->RecordTexts().join('|').toStdString();
    }
    // This is 0 also for the entry that began with handle 9: its held link is closed before the
    // upgrade opens a new one.
    EXPECT_EQ(entry_->info.handle, 0);
    EXPECT_TRUE(window_->upgrade_button->isEnabled());
    EXPECT_EQ(ui_->busy_depth(), 0);
  }
  // The path started with is kept in conf.ini.
  std::ifstream in((dir_.path() + "/conf.ini").toStdString(), std::ios::binary);
  const std::string conf((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(conf.find("UPDATEFILE="), std::string::npos);
  EXPECT_EQ(conf.find("missing.dwn"), std::string::npos) << "only a file that exists is kept";
}

TEST_F(WorkersTest, ChooseFileOffersBothKinds) {
  ui_->Answer(sim::UiAnswer::Text("/firmware/k20.xdwn"));
  window_->ChooseFirmwareFile();
  EXPECT_EQ(window_->firmware_path->text(), "/firmware/k20.xdwn");
  ASSERT_EQ(ui_->records().size(), 1u);
  EXPECT_EQ(ui_->records()[0].kind, "OpenFileName");
  EXPECT_TRUE(ui_->records()[0].text.endsWith(" *.dwn (*.dwn);;*.xdwn (*.xdwn)")) << ui_->records()[0].text.toStdString();
  // Cancelled: the path stays.
  window_->ChooseFirmwareFile();
  // No answer is queued for the second call, which the scripted services treat as a cancel.
  EXPECT_EQ(window_->firmware_path->text(), "/firmware/k20.xdwn");
}

// The library reports progress on the upgrading thread; the bar moves on the UI thread and the
// answer goes back to the library.
TEST_F(WorkersTest, UpgradeProgressReachesTheBarFromTheWorker) {
  std::vector<int> shown;
  std::vector<bool> on_ui_thread;
  QObject::connect(window_->upgrade_progress, &QProgressBar::valueChanged, window_.get(), [&](int value) {
    shown.push_back(value);
    on_ui_thread.push_back(QThread::currentThread() == window_->thread());
  });
  QThread* ui_thread = window_->thread();
  std::vector<bool> answers;
  bool on_worker = false;
  fake_.hooks.UpgradeProgram = [&](QvConnectParams, const char*, QvUpgradeProgress progress) -> int32_t {
    on_worker = QThread::currentThread() != ui_thread;
    // The pairs are total and done: 50 of 200 is 25%, and the two pairs with a total of 0 have no
    // quotient to show.
    for (auto [total, done] : {std::pair{0, 10}, {200, 50}, {200, 200}, {0, 0}}) answers.push_back(progress(total, done));
    return 0;
  };
  // valueChanged fires only on a change. Starting at 50 makes the first report, 0%, a change that
  // is seen; the 50 itself is then cleared from the lists.
  window_->upgrade_progress->setValue(50);
  shown.clear();
  on_ui_thread.clear();
  window_->firmware_path->setText(FirmwareFile());
  window_->StartUpgrade();
  // The bar moves on this thread, so the wait has to handle the worker's reports as they come.
  window_->WaitForWorkers();
  EXPECT_TRUE(on_worker);
  EXPECT_EQ(answers, std::vector<bool>({true, true, true, true}));
  // A total of 0 shows 0%.
  EXPECT_EQ(shown, std::vector<int>({0, 25, 100, 0}));
  EXPECT_EQ(on_ui_thread, std::vector<bool>(4, true));
  EXPECT_EQ(Status(), "升级成功！");
}

// While a worker runs on an entry, every operation that would reach it is refused with a status,
// and the entry is neither edited nor deleted; once the worker ends, they work again.
TEST_F(WorkersTest, BusyEntryRefusesOtherOperations) {
  Gate gate;
  // Opening the link is the worker's first device call, so the entry is held busy before a single
  // byte is read.
  fake_.hooks.OpenClientSocket = [&](const char*, int32_t) -> int32_t {
    gate.Arrive();
    return 7;
  };
  ScriptReads({});
  window_->dump_start->setText("0");
  window_->dump_end->setText("20");
  window_->dump_chunk->setText("16");
  window_->StartDump();
  gate.AwaitArrival();
  EXPECT_EQ(window_->running_workers(), 1u);
  EXPECT_FALSE(window_->dump_button->isEnabled());
  EXPECT_EQ(ui_->busy_depth(), 1);
  EXPECT_TRUE(window_->IsBusy(entry_));
  // The worker has its own copy: the entry may change under it.
  entry_->info.ip = "127.0.0.9";

  const QString refused = "设备[0a]正忙，请稍候！";
  // The upgrade is given an existing file so that the busy entry, and not a missing file, is the
  // reason for the refusal.
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"upgrade", [&] {
         window_->firmware_path->setText(FirmwareFile());
         window_->StartUpgrade();
       }},
      {"dump", [&] { window_->StartDump(); }},
      {"edit", [&] { window_->EditDevice(); }},
      {"delete", [&] { window_->DeleteDevice(); }},
      {"connection test", [&] { window_->TestConnection(); }},
      {"IP setting", [&] { window_->SetDeviceIp(); }},
      {"MAC change", [&] { window_->ChangeMac(); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    window_->ShowStatus("", 2);
    operation();
    EXPECT_EQ(Status(), refused);
    EXPECT_EQ(window_->lvDevList->topLevelItemCount(), 1);
    EXPECT_EQ(window_->running_workers(), 1u);
  }
  // A walk over the ticked entries is refused when a later one is busy.
  auto* other = new DeviceItem(nullptr);
  // Placed before the busy entry, so the walk meets a free one first and still has to refuse; the
  // status names 0a.
  window_->lvDevList->insertTopLevelItem(0, other);
  other->setCheckState(kColClockId, Qt::Checked);
  other->setText(kColClockId, "0b");
  other->info = NetworkEntry(11, "127.0.0.6", 5000);
  window_->ShowStatus("", 2);
  window_->TestConnection();
  EXPECT_EQ(Status(), refused);
  // A search would drop the busy entry.
  window_->SearchDevices();
  EXPECT_EQ(Status(), "设备正忙，请稍候！");
  EXPECT_EQ(window_->lvDevList->topLevelItemCount(), 2);
  EXPECT_TRUE(ui_->RecordTexts().filter("ExecDialog").isEmpty());

  gate.Open();
  window_->WaitForWorkers();
  EXPECT_EQ(Status(), "读取完成！");
  EXPECT_EQ(fake_.CallsTo("OpenClientSocket"), Calls({"OpenClientSocket(\"127.0.0.5\", 5000)"}));
  EXPECT_EQ(fake_.CallsTo("PrivateReadMemory").size(), 2u);
  EXPECT_FALSE(window_->IsBusy(entry_));
  EXPECT_EQ(ui_->busy_depth(), 0);
  // Free again: the entry can be deleted.
  other->setCheckState(kColClockId, Qt::Unchecked);
  window_->DeleteDevice();
  EXPECT_EQ(window_->lvDevList->topLevelItemCount(), 1);
  EXPECT_EQ(window_->lvDevList->topLevelItem(0), other);
}

// A window closed while its worker runs waits for it; the worker's reports still land.
TEST_F(WorkersTest, ClosingWindowWaitsForTheWorker) {
  Gate gate;
  bool progressed = false;
  fake_.hooks.UpgradeProgram = [&](QvConnectParams, const char*, QvUpgradeProgress progress) -> int32_t {
    gate.Arrive();
    progressed = progress(10, 5);
    return 0;
  };
  window_->firmware_path->setText(FirmwareFile());
  window_->StartUpgrade();
  gate.AwaitArrival();
  gate.Open();
  // Dropped here and not in TearDown, because the hook refers to gate and progressed, which end
  // with this body. reset() returns once the worker has ended, so progressed can then be read
  // without a lock.
  window_.reset();
  EXPECT_TRUE(progressed);
  EXPECT_EQ(ui_->busy_depth(), 0);
  EXPECT_EQ(fake_.CallsTo("ClosePortHandle"), Calls({"ClosePortHandle(7)"}));
}

}  // namespace
}  // namespace qv::setuptool
