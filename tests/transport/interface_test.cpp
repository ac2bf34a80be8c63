// The link record's layout and the interface's operation order are part of the binary
// interface between the libraries.
#include <gtest/gtest.h>

#include <cstring>

#include "common/icommclass.h"

namespace qv {
namespace {

// Slot of a virtual member function in the vtable (Itanium C++ ABI: the pointer part of a
// member-function pointer holds 1 + the byte offset of the slot).
template <class F>
size_t SlotOf(F f) {
  struct Raw {
    uintptr_t ptr;
    ptrdiff_t adj;
  } raw;
  static_assert(sizeof(F) == sizeof(Raw));
  std::memcpy(&raw, &f, sizeof raw);
  return (raw.ptr - 1) / sizeof(void*);
}

TEST(ICommClassInterface, OperationsFollowTheBaseInListedOrder) {
  const size_t slots[] = {
      SlotOf(&ICommClass::SendAndReceive),   SlotOf(&ICommClass::SendData),
      SlotOf(&ICommClass::Open),             SlotOf(&ICommClass::Close),
      SlotOf(&ICommClass::BroadcastRequest), SlotOf(&ICommClass::BroadcastRequestCallback),
      SlotOf(&ICommClass::BroadcastSend),    SlotOf(&ICommClass::WriteData),
      SlotOf(&ICommClass::ReadData),         SlotOf(&ICommClass::ReadByte),
      SlotOf(&ICommClass::GetReserved),      SlotOf(&ICommClass::SetPortParams),
      SlotOf(&ICommClass::SetParity),        SlotOf(&ICommClass::SetPortParamsEx),
      SlotOf(&ICommClass::GetDevHandle),     SlotOf(&ICommClass::SetDevHandle),
      SlotOf(&ICommClass::GetUSBDevPaths),   SlotOf(&ICommClass::TestConnection),
      SlotOf(&ICommClass::SetParams),        SlotOf(&ICommClass::SetCheckByte),
      SlotOf(&ICommClass::GetUSBDevPathLines), SlotOf(&ICommClass::BroadcastQuery),
      SlotOf(&ICommClass::ReadDataEx),
  };
  ASSERT_EQ(std::size(slots), std::size(kICommClassOperations));
  EXPECT_EQ(SlotOf(&ICommClass::QueryInterface), 0u);
  EXPECT_EQ(SlotOf(&ICommClass::Release), 2u);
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
