// The link record's layout and the interface's operation order are part of the binary
// interface between the libraries.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/icommclass.h"
#include "common/result_codes.h"
#include "support/vtable_slot.h"

namespace qv {
namespace {

using testing::VtableSlot;

// Slots 0 to 2 belong to the base, so the 23 listed operations must fill slots 3 to 25 without a
// gap. A caller built separately reaches a method by its slot number, so swapping or inserting
// declarations would make it call the wrong one.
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
  // Must stop the test on a mismatch: the loop below indexes both arrays with the same i, so a
  // shorter name list would be read past its end.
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
  // The kind is 2 and its lowest byte sits at offset 132, which shows that the low byte comes
  // first. The 0xFF checks above cannot show that, since the bytes of -1 are all the same.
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
  // Gives back the reference that QueryInterface took. The owner still holds the factory's, so the
  // calls below run on a live object.
  comm->Release();
  EXPECT_EQ(comm->GetDevHandle(), 0);
  EXPECT_EQ(comm->GetReserved(), 0);
  EXPECT_EQ(comm->Close(), 0);
  CreateICommClass(nullptr);  // no crash
}

// Descriptor 0 is swapped for one end of a socket pair with a byte waiting, so a call that
// touched it would either take that byte or put bytes on the other end.
class StandInForDescriptorZero {
 public:
  StandInForDescriptorZero() {
    saved_ = dup(0);
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
    dup2(ends[0], 0);
    // Descriptor 0 now refers to the same socket, so the first number is spare and would leak once
    // per case if left open.
    close(ends[0]);
    peer_ = ends[1];
    const uint8_t waiting = 0x5A;
    ready_ = send(peer_, &waiting, 1, 0) == 1;
  }
  ~StandInForDescriptorZero() {
    if (saved_ >= 0) dup2(saved_, 0), close(saved_);
    if (peer_ >= 0) close(peer_);
  }
  bool ready() const { return ready_ && saved_ >= 0; }
  bool Untouched() const {
    uint8_t b = 0;
    // MSG_PEEK leaves the byte in the queue, and MSG_DONTWAIT turns a missing byte into a failed
    // check instead of a hang.
    const bool byte_still_waiting = recv(0, &b, 1, MSG_PEEK | MSG_DONTWAIT) == 1 && b == 0x5A;
    // EAGAIN means the other end is still connected but silent. A result of 0 would mean it was
    // closed, and 1 that something was written; both fail.
    const bool nothing_written = recv(peer_, &b, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    return byte_still_waiting && nothing_written;
  }

 private:
  int saved_ = -1;
  int peer_ = -1;
  bool ready_ = false;
};

// An object without a link reports handle 0, which is also a valid descriptor number, so the raw
// calls must check for a link before they use the handle.
TEST(ICommClassInterface, RawCallsWithoutALinkFailAndNeverTouchDescriptorZero) {
  constexpr int32_t kUnknownKind = 9;
  const struct {
    const char* name;
    bool open_unknown_kind;
  } cases[] = {{"never opened", false}, {"record of an unknown kind", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInForDescriptorZero zero;
    ASSERT_TRUE(zero.ready());
    ICommClass* raw = nullptr;
    CreateICommClass(&raw);
    ComPtr<ICommClass> comm(raw);
    if (c.open_unknown_kind) {
      TConnectParams p{};
      p.link_kind = kUnknownKind;
      EXPECT_NE(comm->Open(p), kOk);
    }
    ASSERT_EQ(comm->GetDevHandle(), 0);

    const uint8_t out[] = {'E', 'O', '\r'};
    EXPECT_FALSE(comm->WriteData(out, sizeof out, 0));
    uint8_t byte = 0;
    EXPECT_FALSE(comm->ReadByte(&byte, 0, 0));
    uint8_t buffer[kCommRawReadSize];
    for (const bool extended : {false, true}) {
      // Both start at values the call must replace: a failed read still writes length 0 and an
      // error code.
      int32_t length = -1;
      int32_t error = 0;
      const bool read = extended ? comm->ReadDataEx(buffer, 8, &length, &error, 20)
                                 : comm->ReadData(buffer, 8, &length, &error, 20);
      EXPECT_FALSE(read);
      EXPECT_EQ(length, 0);
      EXPECT_EQ(error, kNoHandle);
    }
    EXPECT_EQ(comm->SetParity(2), 255);
    comm->SetPortParams(9600, 8, 0, 0);
    EXPECT_TRUE(zero.Untouched());
  }
}

}  // namespace
}  // namespace qv
