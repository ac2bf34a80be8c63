// The Quorvanex library as a host loads it: every name of the ABI list resolves, and the library
// exports nothing else (no C++ symbol leaks out).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/dynamic_exports.h"

namespace {

using qv::testing::DynamicExports;

std::vector<std::string> ListedExports() { return qv::testing::ListedExports(QV_EXPORT_LIST); }

TEST(QuorvanexAbi, EveryListedExportResolves) {
  void* lib = dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  const auto names = ListedExports();
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) EXPECT_NE(dlsym(lib, name.c_str()), nullptr) << name;
  dlclose(lib);
}

TEST(QuorvanexAbi, NothingElseIsExported) {
  const auto listed = ListedExports();
  const std::set<std::string> allowed(listed.begin(), listed.end());
  const auto exported = DynamicExports(QV_LIBRARY_PATH);
  ASSERT_FALSE(exported.empty());
  for (const auto& name : exported) {
    EXPECT_NE(name.rfind("_Z", 0), 0u) << "C++ symbol exported: " << name;
    EXPECT_TRUE(allowed.count(name)) << "export missing from the list: " << name;
  }
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size()) << "a name is listed twice";
}

}  // namespace
