/*
 * Checks how settings are looked up, where error lines are logged, and that an INI file survives
 * being parsed, changed and rendered. The fixture points the settings directory at a scratch
 * directory, so lookups read the qvsuite.ini a test writes there. The IniFile tests need no
 * directory: they parse text in memory and compare the rendered bytes.
 */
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
    // A directory left by an earlier process with the same id would bring old files into the test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetSettingsDirOverride(dir_);
  }
  void TearDown() override {
    // The override outlives the fixture, so it is cleared before its directory goes.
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
  // While the variable is set it wins over the file's /dev/pts/7; its name is QV_, section and key
  // in upper case.
  EXPECT_EQ(SettingText("Serial", "Com3", "x"), "/dev/pts/9");
  ::unsetenv("QV_SERIAL_COM3");
  EXPECT_EQ(SettingInt("Serial", "Com3", 5), 5) << "not a number falls back to the default";
}

TEST_F(SettingsTest, ErrorInfoLineGoesToLogDir) {
  ASSERT_TRUE(AppendErrorInfo("COMM_Error.txt", "hello"));
  std::ifstream in(dir_ / "COMM_Error.txt", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // 19 characters of leading text, 14 for " Error_Info:  ", 5 for "hello" and 2 for CR LF make 40.
  // Only the length of the leading text is checked.
  ASSERT_EQ(all.size(), 19 + 14 + 5 + 2);
  EXPECT_EQ(all.substr(19), " Error_Info:  hello\r\n");
}

TEST(IniFile, ParseRenderAndCaseInsensitiveNames) {
  IniFile f;
  f.Parse("; comment\n[COM1-1]\nModel=K20\nREADER = 1 \n[Other]\nx=\n");
  EXPECT_EQ(f.GetText("com1-1", "model", ""), "K20");
  EXPECT_EQ(f.GetInt("COM1-1", "READER", 0), 1);
  // A key that is present with an empty value yields that value, not the default.
  EXPECT_EQ(f.GetText("Other", "x", "d"), "");
  f.Set("COM1-1", "Model", "K21");
  EXPECT_EQ(f.Render(), "; comment\n[COM1-1]\nModel=K21\nREADER = 1 \n[Other]\nx=\n")
      << "only the line of the key set changes";
  EXPECT_FALSE(ParseInt("12x").has_value());
  EXPECT_EQ(ParseInt(" -7 "), -7);
}

// A file another program wrote: GBK bytes, CR LF, a comment, a line that is no entry, a
// duplicate key and a last line without an end. Setting keys changes their lines only.
TEST(IniFile, RewriteKeepsEveryOtherByte) {
  const std::string original =
      "; \xca\xb1\xd6\xd3 settings\r\n"           // GBK text in a comment
      "[Settings]\r\n"
      "Language=CHS\r\n"
      "Title = \xbf\xbc\xc7\xda\xbb\xfa \r\n"   // GBK value with blanks around
      "not an entry\r\n"
      "Language=CHT\r\n"                             // a duplicate: the first one counts
      "\r\n"
      "[Other]\n"                                     // a line with LF only
      "Flag=1";                                        // no end
  IniFile f;
  f.Parse(original);
  EXPECT_EQ(f.GetText("settings", "language", ""), "CHS");
  EXPECT_EQ(f.GetText("Settings", "Title", ""), "\xbf\xbc\xc7\xda\xbb\xfa");
  EXPECT_TRUE(f.GetBool("Other", "Flag", false));

  f.Set("Settings", "Language", "CHS");
  EXPECT_EQ(f.Render(), original) << "setting a key to its value rewrites nothing";

  // Names match whatever their case, but the file's own spelling "Language" stays. The first
  // duplicate changes, the one a read returns, and the CHT line is left alone.
  f.Set("SETTINGS", "language", "AUTO");
  f.SetBool("Other", "Flag", false);
  // A new key goes after the section's last filled line, ahead of the blank line that separates
  // the sections.
  f.Set("Settings", "New", "\xd6\xd0");
  // A new section needs a line of its own, so the last line, which had no end, gains CR LF.
  f.Set("Added", "Key", "v");
  EXPECT_EQ(f.Render(),
            "; \xca\xb1\xd6\xd3 settings\r\n"
            "[Settings]\r\n"
            "Language=AUTO\r\n"
            "Title = \xbf\xbc\xc7\xda\xbb\xfa \r\n"
            "not an entry\r\n"
            "Language=CHT\r\n"
            "New=\xd6\xd0\r\n"
            "\r\n"
            "[Other]\n"
            "Flag=0\r\n"
            "[Added]\r\n"
            "Key=v\r\n"
            "\r\n");
  EXPECT_FALSE(f.GetBool("Other", "Flag", true));
}

}  // namespace
}  // namespace qv::platform
