// A fresh folder of the test's own under the system's temporary folder, named after the process
// and the running test so parallel runs never share one; removed with everything in it at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace qv::test {

inline std::filesystem::path MakeTestFolder(const std::string& prefix) {
  const auto folder = std::filesystem::temp_directory_path() /
                      (prefix + std::to_string(::getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace qv::test
