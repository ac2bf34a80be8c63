// The interface's operation order, its records' layout and the library's export, as a host
// loads them: through the shared library QVDriver01.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <set>
#include <string>

#include "identify/iqvidentify.h"
#include "support/dynamic_exports.h"
#include "support/vtable_slot.h"

namespace qv {
namespace {

using testing::VtableSlot;

// The base operations take slots 0 to 2, so entry i of this list must sit at slot i + 3:
// IdentifyClock at 3 and ProbeClockId, the seventeenth, at 19. A host calls by slot number, so
// inserting or moving an operation breaks callers that were built earlier.
TEST(IQVIdentifyInterface, OperationsFollowTheBaseInListedOrder) {
  const size_t slots[] = {
      VtableSlot(&IQVIdentify::IdentifyClock),  VtableSlot(&IQVIdentify::CallClock),
      VtableSlot(&IQVIdentify::UnCallClock),    VtableSlot(&IQVIdentify::ReadSerial),
      VtableSlot(&IQVIdentify::SetSerial),      VtableSlot(&IQVIdentify::SearchLanDevice),
      VtableSlot(&IQVIdentify::OpenLink),       VtableSlot(&IQVIdentify::CloseLink),
      VtableSlot(&IQVIdentify::GetCommClass),   VtableSlot(&IQVIdentify::InitCommPort),
      VtableSlot(&IQVIdentify::SetPortPara),    VtableSlot(&IQVIdentify::SetPortParity),
      VtableSlot(&IQVIdentify::GetPortParity),  VtableSlot(&IQVIdentify::Reserved14),
      VtableSlot(&IQVIdentify::GetCmdVerify),   VtableSlot(&IQVIdentify::GetUSBDevPathLines),
      VtableSlot(&IQVIdentify::ProbeClockId),
  };
  // This check has to stop the test, because the loop below uses one index for both arrays.
  ASSERT_EQ(std::size(slots), std::size(kIQVIdentifyOperations));
  EXPECT_EQ(VtableSlot(&IQVIdentify::QueryInterface), 0u);
  EXPECT_EQ(VtableSlot(&IQVIdentify::Release), 2u);
  for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(slots[i], i + 3) << kIQVIdentifyOperations[i];
}

TEST(IQVIdentifyInterface, RecordsArePackedLittleEndian) {
  TClockIdentity id{};
  id.protocol_kind = kIdentityCurrentProtocol;
  id.sub_kind = 0x01020304;
  // Copying to raw bytes checks offsets rather than member names: 0x01020304 at offset 118 is
  // stored as 04 03 02 01, which puts 0x04 at 118 and 0x01 at 121.
  uint8_t raw[123];
  std::memcpy(raw, &id, sizeof raw);
  EXPECT_EQ(raw[8], 4);
  EXPECT_EQ(raw[118], 0x04);
  EXPECT_EQ(raw[121], 0x01);
  EXPECT_EQ(alignof(TClockIdentity), 1u);
  EXPECT_EQ(alignof(TLanDeviceInfo), 1u);
  TLanDeviceInfo lan{};
  // 0x1388 is 5000; its low byte 0x88 comes first, at offset 151.
  lan.link.net_port = 0x1388;
  uint8_t rec[259];
  std::memcpy(rec, &lan, sizeof rec);
  EXPECT_EQ(rec[151], 0x88);
  EXPECT_EQ(rec[152], 0x13);
}

TEST(IQVIdentifyInterface, FactoryHandsOutOneReferenceAnsweringItsIdentifier) {
  CreateIQVIdentify(nullptr);  // ignored
  IQVIdentify* identify = nullptr;
  CreateIQVIdentify(&identify);
  ASSERT_NE(identify, nullptr);
  void* same = nullptr;
  EXPECT_EQ(identify->QueryInterface(kIID_IQVIdentify, &same), kQueryOk);
  EXPECT_EQ(same, identify);
  // The successful query added a reference to the factory's one, so this release leaves one and
  // the last release returns 0.
  EXPECT_EQ(identify->Release(), 1u);
  // Starts non-null so that the check after the query proves a refused identifier clears the
  // pointer.
  void* other = &same;
  EXPECT_EQ(identify->QueryInterface(kIID_ICommClass, &other), kNoInterface);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(identify->Reserved14(), 0);
  EXPECT_EQ(identify->Release(), 0u);
}

TEST(IQVIdentifyInterface, LibraryExportsExactlyItsList) {
  const auto listed = testing::ListedExports(QV_EXPORT_LIST);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), testing::DynamicExports(QV_LIBRARY_PATH));
  // RTLD_NOW resolves undefined functions during the load, so a missing one fails here and not at
  // a later call.
  void* lib = dlopen(QV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  EXPECT_NE(dlsym(lib, "CreateIQVIdentify"), nullptr);
  dlclose(lib);
}

}  // namespace
}  // namespace qv
