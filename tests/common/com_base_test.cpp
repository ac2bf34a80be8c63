/*
 * Follows one reference-counted object through its life: it starts with one reference, a granted
 * query adds a second, and two Release calls count down to 0, where the destructor runs.
 */
#include <gtest/gtest.h>

#include "common/com_base.h"

namespace qv {
namespace {

struct ITest : IQVUnknown {
  virtual int32_t QV_STDCALL Answer() = 0;
};
constexpr Guid kIID_ITest{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

int g_destroyed = 0;
class Counted final : public ComObject<Counted, ITest, kIID_ITest> {
 public:
  int32_t QV_STDCALL Answer() override { return 42; }
  ~Counted() override { ++g_destroyed; }
};

TEST(ComBase, QueryAddRefRelease) {
  g_destroyed = 0;
  ITest* t = new Counted;
  void* out = nullptr;
  EXPECT_EQ(t->QueryInterface(kIID_ITest, &out), kQueryOk);
  EXPECT_EQ(out, t);
  // A refused query also clears the out pointer, which still held t.
  EXPECT_EQ(t->QueryInterface(kIID_ICommClass, &out), kNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(t->QueryInterface(kIID_ITest, nullptr), kInvalidPointer);
  EXPECT_EQ(t->Release(), 1u);
  EXPECT_EQ(t->Answer(), 42);
  EXPECT_EQ(t->Release(), 0u);
  EXPECT_EQ(g_destroyed, 1);
}

}  // namespace
}  // namespace qv
