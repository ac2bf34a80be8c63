// ShowCardFormatSetup with nothing to show the window on returns at once and says why in the
// error log, whether the display is missing or Qt would draw into no screen at all.
#include <dlfcn.h>
#include <link.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <set>
#include <vector>

#include "support/dynamic_exports.h"

namespace {

namespace fs = std::filesystem;

bool QtLoaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (std::string(info->dlpi_name).find("libQt6") != std::string::npos) *static_cast<bool*>(data) = true;
        return 0;
      },
      &found);
  return found;
}

// Before the window is asked for, a host that loads the device API has no Qt in its process
// (each case runs in a process of its own).
TEST(CardFormatDialogLoading, TheDeviceApiLoadsNoQtUntilTheWindowIsAskedFor) {
  void* lib = dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  EXPECT_FALSE(QtLoaded());
  dlclose(lib);
}

// The dialog library exports its one entry and nothing else.
TEST(CardFormatDialogLoading, TheDialogLibraryExportsOnlyItsEntry) {
  const auto listed = qv::testing::ListedExports(QV_DIALOG_EXPORT_LIST);
  ASSERT_EQ(listed, std::vector<std::string>{"QvRunCardFormatDialog"});
  EXPECT_EQ(qv::testing::DynamicExports(QV_DIALOG_LIBRARY_PATH), std::set<std::string>(listed.begin(), listed.end()));
}

struct Case {
  const char* name;
  const char* platform;  // QT_QPA_PLATFORM, or nullptr for none
  const char* display;   // DISPLAY, or nullptr for none
  const char* logged;    // part of the logged reason
};

class NoDisplay : public ::testing::TestWithParam<Case> {};

TEST_P(NoDisplay, ReturnsAtOnceAndLogsWhy) {
  const Case& c = GetParam();
  const fs::path dir = fs::path(::testing::TempDir()) / ("qv_card_dialog_" + std::to_string(getpid()) + c.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  setenv("QV_PATHS_LOGDIR", dir.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  c.platform ? setenv("QT_QPA_PLATFORM", c.platform, 1) : unsetenv("QT_QPA_PLATFORM");
  c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");

  void* lib = dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto* show = reinterpret_cast<void (*)()>(dlsym(lib, "ShowCardFormatSetup"));
  ASSERT_NE(show, nullptr);
  const auto start = std::chrono::steady_clock::now();
  show();
  // A guard against a window that waits for a user, not a speed figure.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

  std::ifstream log(dir / "DLL_Error.txt");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("ShowCardFormatSetup: window not shown"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find(c.logged), std::string::npos) << text.str();
  dlclose(lib);
  fs::remove_all(dir);
  unsetenv("QV_PATHS_LOGDIR");
}

INSTANTIATE_TEST_SUITE_P(
    CardFormatDialog, NoDisplay,
    ::testing::Values(Case{"Unset", nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY"},
                      // A display number no X server takes.
                      Case{"DeadXServer", nullptr, ":5987", "does not answer"},
                      Case{"XcbWithoutDisplay", "xcb", nullptr, "DISPLAY is not set"},
                      Case{"Offscreen", "offscreen", nullptr, "shows no window"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
