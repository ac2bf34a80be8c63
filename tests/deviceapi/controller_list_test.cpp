// The controller list's keys and lookups, the library's settings and error log, and what the
// link exports answer for links that do not exist or cannot be opened.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "controller_list.h"
#include "deviceapi/quorvanex.h"
#include "export_rows.h"
#include "library_state.h"

namespace qv::deviceapi {
namespace {

namespace fs = std::filesystem;

// The clock id is -1 here, so Usb(-1) and Serial(0) are equal in all fields but the link kind,
// which is what their case in the table below needs.
TConnectParams Serial(int32_t port) {
  TConnectParams p{};
  p.clock_id = -1;
  p.com_port = port;
  p.link_kind = kLinkSerial;
  return p;
}
// The record starts zeroed and the copy stops one character short of the array, so the address
// keeps a terminating zero even when the text is too long; the rest is then cut off without
// notice.
TConnectParams Network(const char* address, int32_t port, int32_t kind = kLinkUdpDatagram) {
  TConnectParams p{};
  std::strncpy(p.address, address, sizeof p.address - 1);
  p.net_port = port;
  p.link_kind = kind;
  return p;
}
// A USB link has its device number in clock_id, so two USB records with different numbers are
// different links.
TConnectParams Usb(int32_t number) {
  TConnectParams p{};
  p.clock_id = number;
  p.link_kind = kLinkUsb;
  return p;
}
// The other fields stay zero, which makes the COM port equal to that of Serial(0): with
// kNoLinkKind the kind itself has to prevent the match.
TConnectParams OfKind(int32_t kind) {
  TConnectParams p{};
  p.link_kind = kind;
  return p;
}

// A fresh folder under the test's temporary folder.
fs::path TempFolder(const std::string& name) {
  // The process id keeps test programs that run side by side apart. Within one process a repeated
  // name gives the same path, so the old folder is removed first and no earlier file can leak into
  // the test.
  const fs::path dir = fs::path(::testing::TempDir()) / ("qv_deviceapi_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(SameLink, ComparesKindAndKeyFields) {
  struct Case {
    const char* what;
    TConnectParams stored, key;
    bool same;
  };
  // Each row gives the stored record first and the searched key second. The addresses ending in .1
  // and .10 stand in both orders, since a comparison over the length of one text alone would catch
  // just one of them.
  const Case cases[] = {
      {"same COM port", Serial(3), Serial(3), true},
      {"other COM port", Serial(3), Serial(4), false},
      {"COM port number equal to a network port", Serial(3), Network("127.0.0.1", 3), false},
      {"same address and port", Network("127.0.0.1", 5005), Network("127.0.0.1", 5005), true},
      {"both network kinds are one", Network("127.0.0.1", 5005, kLinkUdpLoop), Network("127.0.0.1", 5005), true},
      {"x.x.x.1 and x.x.x.10", Network("127.0.0.1", 5005), Network("127.0.0.10", 5005), false},
      {"x.x.x.10 and x.x.x.1", Network("127.0.0.10", 5005), Network("127.0.0.1", 5005), false},
      {"other port", Network("127.0.0.1", 5005), Network("127.0.0.1", 5006), false},
      {"same USB device number", Usb(5), Usb(5), true},
      {"other USB device number", Usb(5), Usb(3), false},
      {"USB does not capture a network key", Usb(0), Network("127.0.0.1", 0), false},
      {"USB does not capture a serial key", Usb(-1), Serial(0), false},
      {"a serial link does not capture USB", Serial(5), Usb(5), false},
      {"no kind matches nothing", OfKind(kNoLinkKind), Serial(0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameLink(c.stored, c.key), c.same) << c.what;
}

TEST(NamesUsbDevice, FirstThreeCharactersInAnyCase) {
  // A blank before or among the first three characters spoils the match, while whatever follows
  // them is ignored. Two characters, an empty text and a null pointer all answer false.
  const std::pair<const char*, bool> cases[] = {
      {"USB", true},  {"usb", true},  {"uSb#7", true}, {"usb-anything", true}, {"US", false},
      {"u sb", false}, {" usb", false}, {"", false},   {"127.0.0.1", false},  {nullptr, false},
  };
  for (const auto& [text, usb] : cases) EXPECT_EQ(NamesUsbDevice(text), usb) << (text ? text : "null");
}

TEST(LibraryState, CompatibilityFlagFromPantiler50) {
  const std::pair<const char*, bool> cases[] = {
      {"[Options]\r\nIsChangClockId=1\r\n", true},
      {"[Options]\r\nIsChangClockId=0\r\n", false},
      {"[Options]\r\nOther=1\r\n", false},
      {"[Elsewhere]\r\nIsChangClockId=1\r\n", false},
      {nullptr, false},  // no file
  };
  int n = 0;
  for (const auto& [text, on] : cases) {
    const fs::path dir = TempFolder("flag" + std::to_string(n++));
    // Binary mode keeps the line ends as written. The stream is a temporary that closes at the end
    // of this statement, so the file is complete before ReadIsChangClockId opens it.
    if (text != nullptr) std::ofstream(dir / "Pantiler50.ini", std::ios::binary) << text;
    EXPECT_EQ(ReadIsChangClockId(dir), on) << (text ? text : "no file");
  }
}

TEST(LibraryState, ErrorLogLineIsTimestampMarkerText) {
  const fs::path dir = TempFolder("log");
  setenv("QV_PATHS_LOGDIR", dir.c_str(), 1);
  WriteErrorLog("first");
  WriteErrorLog("second");
  std::stringstream text;
  text << std::ifstream(dir / "DLL_Error.txt", std::ios::binary).rdbuf();
  // The expression has to cover the whole text, so the second call must append to the first one's
  // line, and nothing else may stand in the file.
  EXPECT_TRUE(std::regex_match(text.str(), std::regex("(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Error_Info:  "
                                                      "(first|second)\r\n){2}")))
      << text.str();
  // A log folder that cannot exist (a file is in its way): the line is skipped, nothing raises.
  std::ofstream(dir / "blocker") << "x";
  setenv("QV_PATHS_LOGDIR", (dir / "blocker" / "logs").c_str(), 1);
  WriteErrorLog("lost");
  unsetenv("QV_PATHS_LOGDIR");
}

// Handles no open link holds answer the export's unknown-handle value and touch nothing.
TEST(LinkExports, UnknownHandlesAnswerTheirValue) {
  auto& list = Controllers();
  const size_t before = list.size();
  for (const int32_t h : {0, -1, 16, 4711}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(list.FindByHandle(h), nullptr);
    char buffer[QV_SERIAL_TEXT_SIZE];
    // Known contents in the buffer and in the time variable reveal a write that a result of 0
    // alone would not show.
    std::memset(buffer, 'x', sizeof buffer);
    double when = 2.5;
    EXPECT_EQ(CallClock(h, 1), 0);
    EXPECT_EQ(CheckConnectClock(h, 0), 0);
    EXPECT_EQ(ReadSerial(buffer, h), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(SetSerial(h, reinterpret_cast<intptr_t>(buffer)), 0);
    EXPECT_EQ(InitCommPort(h, 9600, 0), 0);
    EXPECT_EQ(SetPortPara(h, 9600, 8, 0, 0, 0), 0);
    EXPECT_EQ(ClosePortHandle(h), 0);
    EXPECT_EQ(CloseClientSocket(h), 0);
    EXPECT_EQ(DisConnectClock(h), 0);
    EXPECT_EQ(ReadClockTime(h, &when), 0);
    EXPECT_EQ(when, 2.5);
    EXPECT_EQ(SetClockTime(h, 45000.0), 0);
    UnCallClock(h);
  }
  EXPECT_EQ(SetPortParity(0, 4), 3);
  EXPECT_EQ(SelectCommStyle(99), 1);
  EXPECT_EQ(CloseCommPort(0), 0);
  EXPECT_EQ(CloseCommPort(-2), 0);
  EXPECT_EQ(list.size(), before);
}

// A port that was never opened is closed on a controller of its own, which is not kept.
TEST(LinkExports, ClosingAPortNeverOpenedKeepsNoController) {
  const size_t before = Controllers().size();
  CloseCommPort(37);
  EXPECT_EQ(Controllers().size(), before);
}

// Failed opens give 0 and leave no controller behind, however many there are.
TEST(LinkExports, FailedOpensLeaveNoController) {
  const fs::path dir = TempFolder("noport");
  // Port 41 is pointed at a path in a folder just created empty, so the open fails whatever serial
  // hardware the host has.
  setenv("QV_SERIAL_COM41", (dir / "no-such-tty").c_str(), 1);
  const size_t before = Controllers().size();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(OpenCommPort(41, 9600), 0) << i;
  EXPECT_EQ(Controllers().default_handle(), 0);
  // The first address has 16 characters, one more than fits, and the second has 18.
  for (const char* address : {"127.000.000.0001", "0123456789abcdefgh"})
    EXPECT_EQ(OpenClientSocket(address, 5005), 0) << address;  // longer than the record's 15 characters
  EXPECT_EQ(OpenClientSocket(nullptr, 5005), 0);
  EXPECT_EQ(Controllers().size(), before);
}

}  // namespace
}  // namespace qv::deviceapi
