// The link helpers over the fake device API: what each open and close calls, in order, and the
// handle the entry keeps; the result texts; the appended text file; the edition's model list.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "editions.h"
#include "fake_device_api.h"
#include "link_helpers.h"

namespace qv::setuptool {
namespace {

using testing::FakeDeviceApi;
using Calls = std::vector<std::string>;

// The handle keeps its default, which CloseDeviceLink has to take as no open link: the close test
// starts from this entry and expects no call at all. The id 10 comes back as the second argument
// of "CallClock(7, 10)".
TClockInfo NetworkEntry() {
  TClockInfo info;
  info.clock_id = 10;
  info.comm_style = kStyleNetwork;
  info.ip = "127.0.0.1";
  info.net_port = 4001;
  return info;
}

TClockInfo SerialEntry() {
  TClockInfo info;
  info.clock_id = 3;
  info.comm_style = kStyleSerial;
  info.com_port = 2;
  info.baud_rate = 19200;
  return info;
}

// `script` is a plain function pointer, so its lambdas capture nothing and do their scripting
// through the fake they are given. `calls` is compared whole: an extra call or a changed order
// fails a case as surely as a lacking one.
struct OpenCase {
  const char* name;
  TClockInfo info;
  void (*script)(FakeDeviceApi&);
  bool opened;
  int32_t handle_after;
  Calls calls;
};

TEST(LinkHelpersTest, OpenDeviceLinkCallsTheDeviceAndClosesALinkThatDidNotAnswer) {
  const OpenCase cases[] = {
      {"network device answers", NetworkEntry(), [](FakeDeviceApi&) {}, true, 7,
       {"OpenClientSocket(\"127.0.0.1\", 4001)", "SelectCommStyle(2)", "CallClock(7, 10)", "ReadClockTime(7, &)"}},
      {"serial device answers", SerialEntry(), [](FakeDeviceApi&) {}, true, 7,
       {"OpenCommPort(2, 19200)", "SelectCommStyle(0)", "CallClock(7, 3)", "ReadClockTime(7, &)"}},
      {"no link", NetworkEntry(), [](FakeDeviceApi& f) { f.Return("OpenClientSocket", {0}); }, false, 0,
       {"OpenClientSocket(\"127.0.0.1\", 4001)"}},
      {"device not called", SerialEntry(), [](FakeDeviceApi& f) { f.Return("CallClock", {0}); }, false, 0,
       {"OpenCommPort(2, 19200)", "SelectCommStyle(0)", "CallClock(7, 3)", "UnCallClock(7)", "ClosePortHandle(7)"}},
      // A network device switched off: the socket opens, the clock never answers.
      {"device switched off", NetworkEntry(), [](FakeDeviceApi& f) { f.Return("ReadClockTime", {0}); }, false, 0,
       {"OpenClientSocket(\"127.0.0.1\", 4001)", "SelectCommStyle(2)", "CallClock(7, 10)", "ReadClockTime(7, &)",
        "UnCallClock(7)", "ClosePortHandle(7)"}},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each case starts with an empty log and no leftover scripted results, and it
    // is destroyed before the next one is made. The entry is copied below because the open writes
    // its handle and the cases are const.
    FakeDeviceApi fake;
    c.script(fake);
    TClockInfo info = c.info;
    EXPECT_EQ(OpenDeviceLink(fake.api(), info), c.opened);
    EXPECT_EQ(info.handle, c.handle_after);
    EXPECT_EQ(fake.calls(), c.calls);
  }
}

TEST(LinkHelpersTest, CloseDeviceLinkReleasesAnOpenLinkOnlyAndReportsAFailedClose) {
  FakeDeviceApi fake;
  TClockInfo info = NetworkEntry();
  EXPECT_TRUE(CloseDeviceLink(fake.api(), info));
  EXPECT_TRUE(fake.calls().empty());

  info.handle = 9;
  EXPECT_TRUE(CloseDeviceLink(fake.api(), info));
  EXPECT_EQ(info.handle, 0);
  EXPECT_EQ(fake.calls(), (Calls{"UnCallClock(9)", "ClosePortHandle(9)"}));

  fake.ClearCalls();
  // The hook runs after the call is logged, so "ClosePortHandle(9)" still shows up below although
  // the export throws. The helper has to catch the exception and turn it into false.
  fake.hooks.ClosePortHandle = [](int32_t) -> int32_t { throw std::runtime_error("close failed"); };
  info.handle = 9;
  EXPECT_FALSE(CloseDeviceLink(fake.api(), info));
  EXPECT_EQ(fake.calls(), (Calls{"UnCallClock(9)", "ClosePortHandle(9)"}));
}

TEST(LinkHelpersTest, ErrorCodeTextKnowsCodesZeroToTwentySevenOnly) {
  EXPECT_EQ(ErrorCodeText(0), "OK");
  EXPECT_EQ(ErrorCodeText(22), "升级文件版本与设备版本不一致");
  EXPECT_EQ(ErrorCodeText(27), "读写Flash不一致");
  EXPECT_EQ(ErrorCodeText(28), "错误代码为:28");
  EXPECT_EQ(ErrorCodeText(-1), "错误代码为:-1");
}

std::string FileBytes(const std::string& path) {
  // Binary mode keeps CR and LF as the two bytes they are on disk. A file that can't be opened
  // reads as an empty text.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(LinkHelpersTest, AppendLineToFileMakesTheFileAndAddsGbkLinesWithCrLf) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("Serialback.txt").toStdString();
  AppendLineToFile("2024-01-01 08:00:00.000  序列号1", path);
  // The literal is split before the "1" because a hex escape takes every hex digit after it:
  // "\xC51" would be one escape, not the byte C5 followed by the digit 1.
  EXPECT_EQ(FileBytes(path), "2024-01-01 08:00:00.000  \xD0\xF2\xC1\xD0\xBA\xC5"
                             "1\r\n");
  AppendLineToFile("AB", path);
  EXPECT_EQ(FileBytes(path), "2024-01-01 08:00:00.000  \xD0\xF2\xC1\xD0\xBA\xC5"
                             "1\r\nAB\r\n");
  // A folder that does not exist: nothing is written and nothing fails.
  AppendLineToFile("AB", dir.filePath("missing/x.txt").toStdString());
}

TEST(EditionTest, EditionAOffersTenModelsAndAModelTextGivesItsNumber) {
  EXPECT_EQ(EditionModels(), AllModels());
  EXPECT_EQ(EditionModels().size(), 10);
  // "K09" loses its leading zero, a text of digits gives its own value, and "Z99" falls back to
  // the number of K20.
  EXPECT_EQ(ModelNumber("K09"), 9);
  EXPECT_EQ(ModelNumber("K64"), 64);
  EXPECT_EQ(ModelNumber("123"), 123);
  EXPECT_EQ(ModelNumber("Z99"), ModelNumber("K20"));
}

}  // namespace
}  // namespace qv::setuptool
