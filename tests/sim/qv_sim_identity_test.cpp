// The current-protocol simulator's model and version: the option texts it reads, and the program
// started with them as a host sees it through the device API.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "deviceapi/quorvanex.h"
#include "sim/aeproto/identity.h"

// Checks the option parsers ModelTypeCode and VersionBytes directly, then starts the simulator
// program and reads its model and version back through the device API. The fixture's Start spawns
// the program with pipes as its stdin and stdout and returns its first output line, from which the
// host test takes the address and port to connect to. Stop closes the program's input, waits for
// its end and gives the exit code. Start overwrites pid_ and input_, so a second Start in the same
// test needs a Stop before it.
extern char** environ;

namespace qv::sim::ae {
namespace {

TEST(SimIdentityOptions, ModelAndVersionTexts) {
  using Type = std::array<uint8_t, 2>;
  using Edition = std::array<uint8_t, 4>;
  // The code is four decimal digits packed two to a byte: the number padded to three digits, then
  // the digit after the colon, or 0 without one. K57:9 becomes 057 and 9, hence 05 79.
  EXPECT_EQ(ModelTypeCode("K95"), (Type{0x09, 0x50}));
  EXPECT_EQ(ModelTypeCode("K57:9"), (Type{0x05, 0x79}));
  EXPECT_EQ(ModelTypeCode("k63:3"), (Type{0x06, 0x33}));
  EXPECT_EQ(ModelTypeCode("K701"), (Type{0x70, 0x10}));
  for (const char* bad : {"", "K", "95", "K0", "K1000", "K9x", "K95:", "K95:10", "K95:a", "X95"})
    EXPECT_FALSE(ModelTypeCode(bad)) << bad;

  // The part before the point is padded on the left to two digits, the part after it on the right
  // to six, so 12.3 gives 12 30 00 00, the same as 12.300000.
  EXPECT_EQ(VersionBytes("2.10"), (Edition{0x02, 0x10, 0x00, 0x00}));
  EXPECT_EQ(VersionBytes("2.100517"), (Edition{0x02, 0x10, 0x05, 0x17}));
  EXPECT_EQ(VersionBytes("12.3"), (Edition{0x12, 0x30, 0x00, 0x00}));
  // The limits are on digit counts as well as on characters: 100.1 has three digits before the
  // point, and 2.1005170 has seven after it although the last is zero.
  for (const char* bad : {"", "2", "2.", ".10", "100.1", "2.1005170", "2.1x", "-1.10"})
    EXPECT_FALSE(VersionBytes(bad)) << bad;
}

// The program with options answers as that model and version; a wrong option is refused with
// the usage text and exit code 2.
class SimProgram : public ::testing::Test {
 protected:
  // Starts qv_sim with `args`; returns its first line of output (empty when it printed none).
  std::string Start(std::vector<std::string> args) {
    int to_child[2], from_child[2];
    // Close-on-exec leaves the program only the copies made by adddup2. If it inherited the write
    // end of its own stdin, closing input_ here would never give it end of input, and Stop would
    // hang.
    EXPECT_EQ(pipe2(to_child, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(from_child, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), QV_SIM_PROGRAM);
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so the program name has to be inserted before
    // this loop and `args` left alone until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, QV_SIM_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the program's ends. With from_child[1] still open here, the read loop would
    // block forever on a program that exits without printing.
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    std::string first;
    char ch = 0;
    while (read(from_child[0], &ch, 1) == 1 && ch != '\n') first += ch;
    close(from_child[0]);
    return first;
  }
  // Closes the program's input (it ends then) and gives its exit status.
  int Stop() {
    // Closing comes before waitpid because the program runs until its input ends; the other way
    // round both sides would wait for each other.
    if (input_ >= 0) close(input_);
    input_ = -1;
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    // A program killed by a signal has no exit code; -1 can't be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Covers a test that a failed ASSERT left between Start and Stop. After a normal Stop input_ is
  // -1, so the process isn't waited for twice.
  void TearDown() override {
    if (input_ >= 0) Stop();
  }

  pid_t pid_ = 0;
  int input_ = -1;
};

TEST_F(SimProgram, AnswersAsTheModelAndVersionItWasGiven) {
  struct Case {
    std::vector<std::string> options;
    int32_t model;
    double version;
  };
  const Case cases[] = {
      {{}, 63, 2.100517},
      {{"--model", "K95", "--version", "3.05"}, 95, 3.05},
      {{"0", "0", "--model", "K57:9"}, 57, 2.100517},
      {{"--version", "1.2"}, 63, 1.2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"aeproto-udp"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Cases that don't bring their own two positional arguments get them right after the carrier
    // name, ahead of the options: the first case runs as "aeproto-udp 0 0".
    if (c.options.empty() || c.options[0] != "0") args.insert(args.begin() + 1, {"0", "0"});
    const std::string first = Start(args);
    char address[64] = {};
    unsigned port = 0;
    // The width 63 leaves room for the terminating null in the 64-byte buffer.
    ASSERT_EQ(std::sscanf(first.c_str(), "udp %63s %u", address, &port), 2) << first;
    const int32_t handle = OpenClientSocket(address, static_cast<int32_t>(port));
    ASSERT_NE(handle, 0);
    EXPECT_EQ(CallClock(handle, 1), 1);
    int32_t model = 0, value = 0;
    double version = 0;
    EXPECT_EQ(GetClockModel(handle, &model, &version, &value), 1);
    EXPECT_EQ(model, c.model) << first;
    EXPECT_NEAR(version, c.version, 1e-9);
    CloseClientSocket(handle);
    EXPECT_EQ(Stop(), 0);
  }
}

TEST_F(SimProgram, RefusesOptionsItCannotRead) {
  for (std::vector<std::string> args : {std::vector<std::string>{"aeproto-udp", "0", "--model", "K95:x"},
                                        {"aeproto-pty", "--version"},
                                        {"aeproto-udp", "--colour", "red"},
                                        {"aeproto-udp", "--upgrade-guard", "3C5AA50FF0C"},
                                        {"aeproto-udp", "--upgrade-guard", "3C5AA50FF0CZ"},
                                        {"aeproto-pty", "--memory-pattern", "256"},
                                        {"aeproto-pty", "--memory-pattern", "4x"},
                                        {"aeproto-udp", "--deleted-records", "36001"},
                                        {"aeproto-pty", "--deleted-records", "40x"}}) {
    // An empty line here means that stdout reached its end, or gave a bare newline, with no
    // address announced; Stop then collects the exit code.
    EXPECT_EQ(Start(args), "");
    EXPECT_EQ(Stop(), 2) << args[1] << " " << args.back();
  }
}

}  // namespace
}  // namespace qv::sim::ae
