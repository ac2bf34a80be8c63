// Running other programs: exit codes and signals, the output and its cap, arguments passed as they
// are (no shell), a closed standard input, and children killed at the time-out.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/settings.h"

namespace qv::platform {
namespace {

using End = ProcessRun::End;

ProcessRun Shell(const std::string& script, std::vector<std::string> extra = {}, size_t cap = 4096,
                 int timeout_ms = 20000) {
  std::vector<std::string> arguments = {"-c", script, "sh"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return RunProgram("/bin/sh", arguments, cap, timeout_ms);
}

TEST(RunProgram, EndsAndOutput) {
  const ProcessRun plain = RunProgram("/bin/true", {}, 16, 20000);
  EXPECT_TRUE(plain.ExitedWith(0));
  EXPECT_TRUE(plain.output.empty());

  const ProcessRun code = Shell("printf 'a\\000b'; exit 3");
  EXPECT_TRUE(code.ExitedWith(3));
  EXPECT_EQ(code.output, std::string("a\0b", 3));

  const ProcessRun killed = Shell("printf partial; kill -SEGV $$");
  EXPECT_EQ(killed.end, End::kSignalled);
  EXPECT_EQ(killed.signal, SIGSEGV);
  EXPECT_EQ(killed.output, "partial");

  // Arguments reach the program as they are: no shell expands them.
  const ProcessRun words = Shell("printf '%s|' \"$@\"", {"a b", "$HOME", "*", ""});
  EXPECT_TRUE(words.ExitedWith(0));
  EXPECT_EQ(words.output, "a b|$HOME|*||");

  // Standard input is empty: a read ends at once.
  const ProcessRun input = Shell("if read line; then echo got; else echo none; fi");
  EXPECT_EQ(input.output, "none\n");
}

TEST(RunProgram, OutputPastTheCapKillsTheChild) {
  const ProcessRun run = Shell("head -c 100000 /dev/zero; sleep 30", {}, 1000);
  EXPECT_EQ(run.end, End::kOutputOverCap);
  EXPECT_EQ(run.output, std::string(1000, '\0'));
  // Exactly the cap is still a whole output.
  const ProcessRun exact = Shell("head -c 1000 /dev/zero", {}, 1000);
  EXPECT_TRUE(exact.ExitedWith(0));
  EXPECT_EQ(exact.output.size(), 1000u);
}

TEST(RunProgram, TimeOutKillsTheChild) {
  // A child that keeps its output open, and one that closes it and lives on.
  for (const char* script : {"printf early; exec sleep 30", "exec >&-; exec sleep 30"}) {
    const auto started = std::chrono::steady_clock::now();
    const ProcessRun run = Shell(script, {}, 4096, 300);
    EXPECT_EQ(run.end, End::kTimedOut) << script;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << script;
  }
}

TEST(RunProgram, MissingProgramIsNotStarted) {
  const ProcessRun run = RunProgram("/nonexistent/qv_no_such_program", {"x"}, 16, 20000);
  EXPECT_EQ(run.end, End::kNotStarted);
  EXPECT_NE(run.error.find("qv_no_such_program"), std::string::npos) << run.error;
}

TEST(ModuleFileOf, TheRunningProgramHoldsItsOwnFunctions) {
  const std::filesystem::path file = ModuleFileOf(reinterpret_cast<const void*>(&Shell));
  EXPECT_EQ(file.parent_path(), HostProgramDir());
  EXPECT_TRUE(ModuleFileOf(nullptr).empty());
}

}  // namespace
}  // namespace qv::platform
