#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "protocol/iqvprotocol.h"
#include "published_order.h"

namespace qv {
namespace {

// The vtable slot a pointer to a virtual member names (Itanium C++ ABI: 1 + byte offset).
template <class Member>
size_t SlotOf(Member member) {
  struct Raw {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  static_assert(sizeof(Member) == sizeof(Raw));
  std::memcpy(&raw, &member, sizeof raw);
  return (raw.ptr - 1) / sizeof(void*);
}

TEST(IQVProtocolOperations, NamesAndOrderAreThePublishedOnes) {
  constexpr size_t count = sizeof(kIQVProtocolOperations) / sizeof(kIQVProtocolOperations[0]);
  static_assert(count == protocol::testing::kPublishedOperationOrder.size());
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(std::string_view(kIQVProtocolOperations[i]), protocol::testing::kPublishedOperationOrder[i])
        << "operation " << i + 1;
  }
}

TEST(IQVProtocolOperations, EachSitsInItsVtableSlot) {
#define QV_SLOT_BUILT(name, params) SlotOf(&IQVProtocol::name),
#define QV_SLOT_PENDING(name) SlotOf(&IQVProtocol::name),
  const size_t slots[] = {QV_IQVPROTOCOL_OPERATIONS(QV_SLOT_BUILT, QV_SLOT_PENDING)};
#undef QV_SLOT_BUILT
#undef QV_SLOT_PENDING
  // QueryInterface, AddRef and Release hold slots 0..2.
  EXPECT_EQ(SlotOf(&IQVUnknown::Release), 2u);
  for (size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i) {
    EXPECT_EQ(slots[i], i + 3) << kIQVProtocolOperations[i];
  }
}

}  // namespace
}  // namespace qv
