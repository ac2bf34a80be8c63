// Quorvanex loaded and unloaded as a host does it (dlopen, dlclose): the compatibility flag is
// read from Pantiler50.ini in the host folder at load, and unloading closes every open link.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"
#include "support/link_params.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLineCom = 31;

class LoadedLibrary {
 public:
  LoadedLibrary() : lib_(dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~LoadedLibrary() { Unload(); }
  bool loaded() const { return lib_ != nullptr; }
  template <class F>
  F* Export(const char* name) const {
    return reinterpret_cast<F*>(dlsym(lib_, name));
  }
  void Unload() {
    if (lib_ != nullptr) dlclose(lib_);
    lib_ = nullptr;
  }

 private:
  void* lib_;
};

using OpenCommPortFn = int32_t(int32_t, int32_t);
using CallClockFn = int32_t(int32_t, int32_t);

class LoadUnload : public ::testing::Test {
 protected:
  void SetUp() override {
    line_.Attach(1, clock_);
    ASSERT_TRUE(carrier_.Start());
    qv::testing::MapComPort(kLineCom, carrier_.slave_path());
    dir_ = fs::path(::testing::TempDir()) / ("qv_load_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("QV_PATHS_DATADIR", dir_.c_str(), 1);
    setenv("QV_PATHS_LOGDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    carrier_.Stop();
    unsetenv("QV_PATHS_DATADIR");
    unsetenv("QV_PATHS_LOGDIR");
  }

  qv::sim::ascii::OldClock clock_{"QV,K56C,Ver 1.30"};
  qv::sim::ascii::MultiDropLine line_;
  qv::sim::PtyCarrier carrier_{line_};
  fs::path dir_;
};

}  // namespace



// In compatibility mode a second open of an open serial line opens it again (a new handle);
// otherwise the open link's handle comes back.
TEST_F(LoadUnload, CompatibilityFlagIsReadFromTheHostFolderAtLoad) {
  const struct {
    const char* ini;
    bool on;
  } cases[] = {
      {"[Options]\r\nIsChangClockId=1\r\n", true},
      {"[Options]\r\nIsChangClockId=0\r\n", false},
      {"[Options]\r\nSomethingElse=1\r\n", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "no file");
    fs::remove(dir_ / "Pantiler50.ini");
    if (c.ini) std::ofstream(dir_ / "Pantiler50.ini", std::ios::binary) << c.ini;
    LoadedLibrary lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    auto* open = lib.Export<OpenCommPortFn>("OpenCommPort");
    const int32_t first = open(kLineCom, 9600);
    ASSERT_NE(first, 0);
    const int32_t second = open(kLineCom, 9600);
    ASSERT_NE(second, 0);
    EXPECT_EQ(second != first, c.on);
  }
}

TEST_F(LoadUnload, UnloadingClosesEveryLink) {
  LoadedLibrary lib;
  ASSERT_TRUE(lib.loaded()) << dlerror();
  const int32_t h = lib.Export<OpenCommPortFn>("OpenCommPort")(kLineCom, 9600);
  ASSERT_NE(h, 0);
  ASSERT_EQ(lib.Export<CallClockFn>("CallClock")(h, 1), 1);
  ASSERT_EQ(line_.selected(), std::optional<uint16_t>(1));
  lib.Unload();
  EXPECT_EQ(dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
  EXPECT_EQ(line_.selected(), std::nullopt) << "the call was ended";
  ASSERT_FALSE(line_.commands().empty());
  EXPECT_EQ(line_.commands().back().text, "END");
  // The line is free: the device path opens again at once.
  LoadedLibrary again;
  EXPECT_NE(again.Export<OpenCommPortFn>("OpenCommPort")(kLineCom, 9600), 0);
}

namespace {

// The card-reader members that share their names with the driver library's functions reach
// those functions, not themselves: without a reader they answer the library's failures.
TEST_F(LoadUnload, ReaderMembersReachTheDriverLibrary) {
  LoadedLibrary lib;
  ASSERT_TRUE(lib.loaded()) << dlerror();
  using VersionFn = int32_t(char*);
  // The card-reader Booleans are 32-bit QvBool: the whole value is 0 or 1.
  using CheckFn = int32_t(const char*);
  using CloseFn = int32_t();
  auto* version = lib.Export<VersionFn>("USBGetVersion");
  ASSERT_NE(version, nullptr);
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(version), &info), 0);
  EXPECT_NE(std::string(info.dli_fname).find("Quorvanex"), std::string::npos) << info.dli_fname;
  char text[256] = {};
  EXPECT_EQ(version(text), -1);
  EXPECT_EQ(lib.Export<CloseFn>("CloseUSBDevice")(), 1);
  EXPECT_EQ(lib.Export<CheckFn>("CheckCRC16")("31323334353637383931C3"), 1);
  EXPECT_EQ(lib.Export<CheckFn>("CheckCRC16")("31323334353637383931c3"), 0);
  EXPECT_EQ(lib.Export<CheckFn>("CheckCRC16")("31C2"), 0);
}

// With IsChangClockId on, an old K63 clock reports model 20.
TEST_F(LoadUnload, CompatibilityModeFoldsModels) {
  clock_.SetIdentity("QV,K63C,Ver 1.30");
  for (const bool on : {false, true}) {
    std::ofstream(dir_ / "Pantiler50.ini", std::ios::binary) << (on ? "[Options]\r\nIsChangClockId=1\r\n" : "");
    LoadedLibrary lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    const int32_t h = lib.Export<OpenCommPortFn>("OpenCommPort")(kLineCom, 9600);
    ASSERT_NE(h, 0);
    ASSERT_EQ(lib.Export<CallClockFn>("CallClock")(h, 1), 1);
    using ModelFn = int32_t(int32_t, int32_t*, double*, int32_t*);
    int32_t model = 0, value = 0;
    double version = 0;
    ASSERT_EQ(lib.Export<ModelFn>("GetClockModel")(h, &model, &version, &value), 1);
    EXPECT_EQ(model, on ? 20 : 63);
  }
}

}  // namespace
