// ShowCardFormatSetup through the device API as a host loads it, in a host that has its own
// application object: the window runs modally on the host's thread and the call returns when it
// is closed; from another thread it is not shown and the log says why.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class ShowDialogExport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("qv_show_dialog_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    setenv("QV_PATHS_LOGDIR", dir_.c_str(), 1);
    lib_ = dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    show_ = reinterpret_cast<void (*)()>(dlsym(lib_, "ShowCardFormatSetup"));
    ASSERT_NE(show_, nullptr);
  }
  void TearDown() override {
    if (lib_ != nullptr) dlclose(lib_);
    unsetenv("QV_PATHS_LOGDIR");
    fs::remove_all(dir_);
  }
  std::string Log() const {
    std::ifstream log(dir_ / "DLL_Error.txt");
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
  }

  fs::path dir_;
  void* lib_ = nullptr;
  void (*show_)() = nullptr;
};

TEST_F(ShowDialogExport, RunsModallyOnTheHostsApplicationUntilClosed) {
  QWidget main_window;
  main_window.show();
  QApplication::setActiveWindow(&main_window);
  QString title;
  bool modal = false;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* window = QApplication::activeModalWidget()) {
      title = window->windowTitle();
      modal = window->isModal();
      window->close();
    }
  });
  closer.start(20);
  show_();
  EXPECT_EQ(title, QStringLiteral("卡格式设置"));
  EXPECT_TRUE(modal);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window is freed on return";
  EXPECT_EQ(Log().find("ShowCardFormatSetup"), std::string::npos) << Log();
}

TEST_F(ShowDialogExport, FromAnotherThreadItIsNotShown) {
  std::thread([this] { show_(); }).join();
  EXPECT_NE(Log().find("other than the host's UI thread"), std::string::npos) << Log();
}

}  // namespace
