// The device API's libraries as a host loads them: Quorvanex and the identify component it links
// (QVDriver01). Every name of each library's ABI list resolves, and the library exports nothing
// else (no C++ symbol leaks out).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/dynamic_exports.h"

namespace {

using qv::testing::DynamicExports;
using qv::testing::ListedExports;

struct AbiCase {
  const char* library;
  const char* export_list;
};

class LibraryAbi : public ::testing::TestWithParam<AbiCase> {};

TEST_P(LibraryAbi, EveryListedExportResolves) {
  void* lib = dlopen(GetParam().library, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  const auto names = ListedExports(GetParam().export_list);
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) EXPECT_NE(dlsym(lib, name.c_str()), nullptr) << name;
  dlclose(lib);
}

TEST_P(LibraryAbi, NothingElseIsExported) {
  const auto listed = ListedExports(GetParam().export_list);
  const std::set<std::string> allowed(listed.begin(), listed.end());
  const auto exported = DynamicExports(GetParam().library);
  ASSERT_FALSE(exported.empty());
  for (const auto& name : exported) {
    EXPECT_NE(name.rfind("_Z", 0), 0u) << "C++ symbol exported: " << name;
    EXPECT_TRUE(allowed.count(name)) << "export missing from the list: " << name;
  }
  EXPECT_EQ(allowed.size(), listed.size()) << "a name is listed twice";
}

INSTANTIATE_TEST_SUITE_P(DeviceApi, LibraryAbi,
                         ::testing::Values(AbiCase{QV_LIBRARY_PATH, QV_EXPORT_LIST},
                                           AbiCase{QV_IDENTIFY_LIBRARY_PATH, QV_IDENTIFY_EXPORT_LIST}),
                         [](const auto& info) { return info.index == 0 ? "Quorvanex" : "QVDriver01"; });

}  // namespace
