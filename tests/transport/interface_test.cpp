// The link record's layout and the interface's operation order are part of the binary
// interface between the libraries.
#include <gtest/gtest.h>

#include <cstring>

#include "common/icommclass.h"
#include "support/vtable_slot.h"

namespace qv {
namespace {

using testing::VtableSlot;

TEST(ICommClassInterface, OperationsFollowTheBaseInListedOrder) {
  const size_t slots[] = {
      VtableSlot(&ICommClass::SendAndReceive),   VtableSlot(&ICommClass::SendData),
      VtableSlot(&ICommClass::Open),             VtableSlot(&ICommClass::Close),
      VtableSlot(&ICommClass::BroadcastRequest), VtableSlot(&ICommClass::BroadcastRequestCallback),
      VtableSlot(&ICommClass::BroadcastSend),    VtableSlot(&ICommClass::WriteData),
      VtableSlot(&ICommClass::ReadData),         VtableSlot(&ICommClass::ReadByte),
      VtableSlot(&ICommClass::GetReserved),      VtableSlot(&ICommClass::SetPortParams),
      VtableSlot(&ICommClass::SetParity),        VtableSlot(&ICommClass::SetPortParamsEx),
      VtableSlot(&ICommClass::GetDevHandle),     VtableSlot(&ICommClass::SetDevHandle),
      VtableSlot(&ICommClass::GetUSBDevPaths),   VtableSlot(&ICommClass::TestConnection),
      VtableSlot(&ICommClass::SetParams),        VtableSlot(&ICommClass::SetCheckByte),
      VtableSlot(&ICommClass::GetUSBDevPathLines), VtableSlot(&ICommClass::BroadcastQuery),
      VtableSlot(&ICommClass::ReadDataEx),
  };
  ASSERT_EQ(std::size(slots), std::size(kICommClassOperations));
  EXPECT_EQ(VtableSlot(&ICommClass::QueryInterface), 0u);
  EXPECT_EQ(VtableSlot(&ICommClass::Release), 2u);
  for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(slots[i], i + 3) << kICommClassOperations[i];
}

TEST(ICommClassInterface, LinkRecordIsPackedLittleEndian) {
  TConnectParams p{};
  p.clock_id = -1;
  p.link_kind = kLinkUdpDatagram;
  std::strcpy(p.address, "127.0.0.1");
  uint8_t raw[136];
  static_assert(sizeof raw == sizeof p);
  std::memcpy(raw, &p, sizeof p);
  EXPECT_EQ(raw[0], 0xFF);
  EXPECT_EQ(raw[3], 0xFF);
  EXPECT_EQ(raw[12], '1');
  EXPECT_EQ(raw[132], 2);
  EXPECT_EQ(alignof(TConnectParams), 1u);
}

TEST(ICommClassInterface, FactoryHandsOutAClosedObject) {
  ICommClass* comm = nullptr;
  CreateICommClass(&comm);
  ASSERT_NE(comm, nullptr);
  ComPtr<ICommClass> owner(comm);
  void* same = nullptr;
  EXPECT_EQ(comm->QueryInterface(kIID_ICommClass, &same), kQueryOk);
  EXPECT_EQ(same, comm);
  comm->Release();
  EXPECT_EQ(comm->GetDevHandle(), 0);
  EXPECT_EQ(comm->GetReserved(), 0);
  EXPECT_EQ(comm->Close(), 0);
  CreateICommClass(nullptr);  // no crash
}

}  // namespace
}  // namespace qv
