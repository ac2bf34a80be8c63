#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/ini_file.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace qv::platform {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_settings_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetSettingsDirOverride(dir_);
  }
  void TearDown() override {
    SetSettingsDirOverride({});
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(SettingsTest, FileThenEnvironmentThenDefault) {
  std::ofstream(dir_ / "qvsuite.ini") << "[Serial]\r\nCom3=/dev/pts/7\r\n[Paths]\nLogDir=" << (dir_ / "logs").string()
                                      << "\n";
  EXPECT_EQ(SettingText("serial", "COM3", "x"), "/dev/pts/7");
  EXPECT_EQ(SettingText("Serial", "Com4", "dflt"), "dflt");
  EXPECT_EQ(LogDir(), dir_ / "logs");
  ::setenv("QV_SERIAL_COM3", "/dev/pts/9", 1);
  EXPECT_EQ(SettingText("Serial", "Com3", "x"), "/dev/pts/9");
  ::unsetenv("QV_SERIAL_COM3");
  EXPECT_EQ(SettingInt("Serial", "Com3", 5), 5) << "not a number falls back to the default";
}

TEST_F(SettingsTest, ErrorInfoLineGoesToLogDir) {
  ASSERT_TRUE(AppendErrorInfo("COMM_Error.txt", "hello"));
  std::ifstream in(dir_ / "COMM_Error.txt", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(all.size(), 19 + 14 + 5 + 2);
  EXPECT_EQ(all.substr(19), " Error_Info:  hello\r\n");
}

TEST(IniFile, ParseRenderAndCaseInsensitiveNames) {
  IniFile f;
  f.Parse("; comment\n[COM1-1]\nModel=K20\nREADER = 1 \n[Other]\nx=\n");
  EXPECT_EQ(f.GetText("com1-1", "model", ""), "K20");
  EXPECT_EQ(f.GetInt("COM1-1", "READER", 0), 1);
  EXPECT_EQ(f.GetText("Other", "x", "d"), "");
  f.Set("COM1-1", "Model", "K21");
  EXPECT_EQ(f.Render(), "[COM1-1]\r\nModel=K21\r\nREADER=1\r\n\r\n[Other]\r\nx=\r\n\r\n");
  EXPECT_FALSE(ParseInt("12x").has_value());
  EXPECT_EQ(ParseInt(" -7 "), -7);
}

}  // namespace
}  // namespace qv::platform
