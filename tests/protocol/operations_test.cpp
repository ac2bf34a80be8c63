/*
 * Holds the operations of IQVProtocol to their published order from two sides. The name table is
 * compared entry by entry with the published list, and the vtable slot of each method is compared
 * with its place in the operations macro. A name or a method that moves fails at its own index.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "protocol/iqvprotocol.h"
#include "published_order.h"
#include "support/vtable_slot.h"

namespace qv {
namespace {

using testing::VtableSlot;

TEST(IQVProtocolOperations, NamesAndOrderAreThePublishedOnes) {
  constexpr size_t count = sizeof(kIQVProtocolOperations) / sizeof(kIQVProtocolOperations[0]);
  static_assert(count == protocol::testing::kPublishedOperationOrder.size());
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(std::string_view(kIQVProtocolOperations[i]), protocol::testing::kPublishedOperationOrder[i])
        << "operation " << i + 1;
  }
}

TEST(IQVProtocolOperations, EachSitsInItsVtableSlot) {
#define QV_SLOT_BUILT(name, params) VtableSlot(&IQVProtocol::name),
#define QV_SLOT_ALIAS(name, params, target, args) VtableSlot(&IQVProtocol::name),
  const size_t slots[] = {QV_IQVPROTOCOL_OPERATIONS(QV_SLOT_BUILT, QV_SLOT_ALIAS)};
#undef QV_SLOT_BUILT
#undef QV_SLOT_ALIAS
  // QueryInterface, AddRef and Release hold slots 0..2.
  EXPECT_EQ(VtableSlot(&IQVUnknown::Release), 2u);
  for (size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i) {
    // The first operation (i = 0) belongs in slot 3, directly behind Release in slot 2.
    EXPECT_EQ(slots[i], i + 3) << kIQVProtocolOperations[i];
  }
}

}  // namespace
}  // namespace qv
