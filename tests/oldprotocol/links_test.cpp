// Binding, opening and closing links, and the raw reads, against the simulated ASCII device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "old_link_fixture.h"
#include "oldprotocol/old_events.h"

namespace qv::testing {
namespace {

using sim::ascii::CheckMode;

// Checks how the driver ties links to its numbered slots and how the raw reads consume input. A
// link gets a slot either by SetCommClass, which binds a link already opened, or by OpenPortSlot
// and OpenSocket, which open one through the transport handed over earlier. Later calls find the
// slot again by the link's handle, and the slot holds the error code, speed and check flag that
// the tests look at. Closing has to empty the slot so that the next link can use it.
TEST(OldNetworkSlots, BothUdpKindsTakeTheLowestFreeSlot) {
  sim::ascii::Device device;
  sim::UdpCarrier carrier(device);
  ASSERT_TRUE(carrier.Start());
  ComPtr<OldQVProtocol> driver(new GuardedOldQVProtocol());
  std::vector<ComPtr<ICommClass>> links;
  std::vector<OldHandle> handles;
  // Opens one more link, binds it and returns the slot found by its handle, 0 if it got none. The
  // link and its handle stay in the vectors, so index n belongs to the link bound as number n + 1.
  auto bind = [&](int32_t kind) {
    const TConnectParams params = UdpParams(carrier.port(), kind);
    links.push_back(NewComm());
    EXPECT_EQ(links.back()->Open(params), 0);
    handles.push_back(links.back()->GetDevHandle());
    driver->SetCommClass(links.back().get(), params);
    return driver->FindSessionSlot(handles.back());
  };
  // Even rounds bind a datagram link and odd ones a loop link, so five of each fill slots 1 to 10
  // from one shared range.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(bind(i % 2 ? kLinkUdpLoop : kLinkUdpDatagram), i + 1);
    EXPECT_EQ(driver->current_slot(), i + 1);
    EXPECT_EQ(driver->Slot(i + 1).command_verify, 1);
  }
  // The link itself opens without error; only the binding finds no room, and the lookup then gives
  // 0.
  EXPECT_EQ(bind(kLinkUdpDatagram), 0) << "an eleventh network link gets no slot";

  // The link of slot 3 is closed through its transport, behind the driver's back: the next
  // link takes slot 3, between the links of slots 2 and 4.
  links[2]->Close();
  // links[2] was the third link bound, hence slot 3. The neighbours are looked up afterwards to
  // show that reusing the gap did not move them.
  EXPECT_EQ(bind(kLinkUdpDatagram), 3);
  EXPECT_EQ(driver->FindSessionSlot(handles[1]), 2);
  EXPECT_EQ(driver->FindSessionSlot(handles[3]), 4);
  for (auto& l : links) l->Close();
  carrier.Stop();
}

TEST(OldNetworkSlots, ClosingASocketClearsItsSlot) {
  OldLink link(Wire::kUdp);
  ASSERT_TRUE(link.ready());
  ASSERT_EQ(link.slot(), 1);
  // An error is planted first, since a slot without one could not show that closing clears it.
  link.driver->SetSlotErrCode(1, kOldNoReply);
  EXPECT_TRUE(link.driver->CloseSocket(link.handle));
  EXPECT_EQ(link.driver->Slot(1).handle, 0);
  EXPECT_EQ(link.driver->GetSlotErrCode(1), 0) << "a later link on that slot starts clean";
  // Reconnecting, as the device API does after closing a link, binds slot 1 again.
  ASSERT_EQ(link.comm->Open(link.params), 0);
  link.driver->SetCommClass(link.comm.get(), link.params);
  EXPECT_EQ(link.driver->FindSessionSlot(link.comm->GetDevHandle()), 1);
  // Binding the same link again starts its slot over.
  link.driver->SetSlotErrCode(1, kOldNoReply);
  link.driver->SetCommClass(link.comm.get(), link.params);
  EXPECT_EQ(link.driver->GetSlotErrCode(1), 0);
}

// Port numbers double as slot numbers here: port 3 lands in slot 3 and port 4 in slot 4, unlike
// network links, which take the lowest free slot.
TEST(OldSerialSlots, BindingOpeningAndClosingPorts) {
  OldLink link(Wire::kPty, 3);
  ASSERT_TRUE(link.ready());
  EXPECT_EQ(link.slot(), 3);
  EXPECT_EQ(link.driver->Slot(3).com_port, 3);
  EXPECT_EQ(link.driver->Slot(3).baud, 9600);
  EXPECT_EQ(link.driver->Slot(3).command_verify, 1);

  sim::ascii::Device second;
  sim::PtyCarrier carrier(second);
  ASSERT_TRUE(carrier.Start());
  SerialParamsAt(4, carrier.slave_path());
  // Opening by number returns the new handle and makes the slot current. The binding above set the
  // check flag to 1, while this way of opening leaves the flag alone.
  const OldHandle h4 = link.driver->OpenPortSlot(4, 19200);
  ASSERT_GT(h4, 0);
  EXPECT_EQ(link.driver->current_slot(), 4);
  EXPECT_EQ(link.driver->Slot(4).baud, 19200);
  EXPECT_EQ(link.driver->Slot(4).command_verify, 0) << "the flag the slot had";

  // A failed open returns 0 and leaves its reason in the slot of the port that was asked for.
  SerialParamsAt(5, "/nonexistent/tty");
  EXPECT_EQ(link.driver->OpenPortSlot(5, 9600), 0);
  EXPECT_EQ(link.driver->GetSlotErrCode(5), kOldPortOpenFailed);
  EXPECT_EQ(link.driver->OpenPortSlot(11, 9600), 0) << "there is no slot 11";

  // Closing notifies the link's event 6 first.
  std::vector<intptr_t> events;
  OldEventWindow window([&](const OldAsyncEvent& e) -> intptr_t {
    events.push_back(e.lparam);
    return 0;
  });
  // The window is registered for event 6 on this handle, so ClosePort must deliver exactly one
  // event whose lparam is 6. It has to be registered before the close, while slot 4 still knows
  // the handle.
  ASSERT_TRUE(link.driver->QVAsyncSelect(h4, &window, 0x500, 6));
  EXPECT_TRUE(link.driver->ClosePort(h4));
  EXPECT_EQ(events, std::vector<intptr_t>{6});
  EXPECT_EQ(link.driver->Slot(4).handle, 0);
  // Handle 0 stands for no link, the same value that a failed open returns and an emptied slot
  // holds.
  EXPECT_FALSE(link.driver->ClosePort(0));
  EXPECT_FALSE(link.driver->ClosePortSlot(4)) << "nothing left on slot 4";
  carrier.Stop();
}

// SetCommClass is never called, so the driver has nothing to open a port or socket with. The calls
// must fail with their empty results: handle 0, an empty reply or false.
TEST(OldSerialSlots, NoTransportNoPort) {
  ComPtr<OldQVProtocol> driver(new GuardedOldQVProtocol());
  EXPECT_EQ(driver->OpenPortSlot(2, 9600), 0);
  EXPECT_EQ(driver->GetLastErrCode(), kOldPortOpenFailed);
  EXPECT_EQ(driver->OpenSocket("127.0.0.1", 9), 0);
  EXPECT_EQ(driver->SendCommand(0, "CK", 10), "");
  EXPECT_FALSE(driver->WriteText(0, "CK", 0));
}

TEST(OldSocketLinks, OpenSocketBindsANetworkSlot) {
  sim::ascii::Device device;
  // The device must work without check bytes too, since the slot of an opened socket starts with
  // its check flag at 0.
  device.SetCheckMode(CheckMode::kNever);
  device.Handle("CK", [](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>("1"); });
  sim::UdpCarrier carrier(device);
  ASSERT_TRUE(carrier.Start());
  ComPtr<ICommClass> comm = NewComm();
  ComPtr<OldQVProtocol> driver(new GuardedOldQVProtocol());
  // The transport is handed over unopened and with empty parameters. OpenSocket makes the
  // connection itself but needs this transport, as the test above shows.
  driver->SetCommClass(comm.get(), TConnectParams{});
  const OldHandle h = driver->OpenSocket("127.0.0.1", carrier.port());
  ASSERT_GT(h, 0);
  EXPECT_EQ(driver->FindSessionSlot(h), 1);
  EXPECT_EQ(driver->Slot(1).command_verify, 0) << "an opened socket starts without check bytes";
  EXPECT_EQ(driver->SendCommand(h, "CK", 1000), "1");
  EXPECT_TRUE(driver->CloseSocket(h));
  carrier.Stop();
}

class OldRawReads : public ::testing::TestWithParam<Wire> {};

INSTANTIATE_TEST_SUITE_P(Links, OldRawReads, ::testing::Values(Wire::kPty, Wire::kUdp),
                         [](const auto& info) { return std::string(WireName(info.param)); });

// The ten bytes are taken in pieces of 1, 4 and 5 by three different calls, which must share one
// input buffer: '0', then "1234", then "56789". Waiting for all ten first keeps the later counts
// independent of how the bytes arrive.
TEST_P(OldRawReads, ExactCountsWaitingBytesAndText) {
  TimeoutScale fast(0.5);
  OldLink link(GetParam());
  ASSERT_TRUE(link.ready());
  link.AnswerRaw("RB", Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  ASSERT_TRUE(link.driver->WriteText(link.handle, "RB", 0));
  ASSERT_TRUE(link.driver->WaitForInput(link.handle, 10, 1000));
  EXPECT_GE(link.driver->GetInputCount(link.handle), 10);

  // One datagram read in pieces: nothing of it is lost.
  uint8_t buffer[32] = {};
  int32_t count = -1;
  ASSERT_TRUE(link.driver->ReadBytes(link.handle, buffer, 1, &count, 1000));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(buffer[0], '0');
  ASSERT_TRUE(link.driver->ReadEcho(link.handle, buffer, 4, 1000));
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "1234");
  char text[5001] = {};
  EXPECT_EQ(link.driver->ReadCommDataString(link.handle, text), 5);
  EXPECT_STREQ(text, "56789");
  EXPECT_EQ(link.driver->GetInputCount(link.handle), 0);

  EXPECT_FALSE(link.driver->WaitForInput(link.handle, 1, 100));
  EXPECT_EQ(link.driver->GetLastErrCode(), 1) << "ran out of time";
  // With no input left an exact read fails and sets the count to 0, replacing the 1 of the earlier
  // read.
  EXPECT_FALSE(link.driver->ReadBytes(link.handle, buffer, 3, &count, 100));
  EXPECT_EQ(count, 0);
  // The buffer really has room for 25601 bytes, so the refusal comes from the size asked for and
  // not from the memory behind it.
  std::vector<uint8_t> big(25601);
  EXPECT_FALSE(link.driver->ReadBytes(link.handle, big.data(), 25601, &count, 100)) << "more than a read may ask for";
  EXPECT_GE(link.driver->GetOutputCount(link.handle), 0);
}

TEST_P(OldRawReads, TextReadsAndSingleBytes) {
  OldLink link(GetParam());
  ASSERT_TRUE(link.ready());
  link.AnswerRaw("RT", Bytes{'A', 'B', 'C', '!', 'x'});
  ASSERT_TRUE(link.driver->WriteText(link.handle, "RT", 0));
  ASSERT_TRUE(link.driver->WaitForInput(link.handle, 5, 1000));
  uint8_t one = 0;
  ASSERT_TRUE(link.driver->ReadByte(link.handle, &one, 1));
  EXPECT_EQ(one, 'A');
  uint8_t buffer[8] = {};
  int32_t count = 0;
  ASSERT_TRUE(link.driver->ReadText(link.handle, buffer, 2, &count, 1000));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(count)), "BC");
  // Asking for 8 with two bytes left succeeds with a count of 2: ReadText accepts less than it was
  // asked for, so callers have to use the count.
  ASSERT_TRUE(link.driver->ReadText(link.handle, buffer, 8, &count, 1000));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(count)), "!x");
}

class RecordingErrors : public IOldErrorSink {
 public:
  // Caption and text are joined by a bar, so the "|6" expected below is an empty caption with the
  // text 6.
  void ShowMessage(const std::string& caption, const std::string& text) override { shown.push_back(caption + "|" + text); }
  void Beep(uint32_t, uint32_t) override {}
  std::vector<std::string> shown;
};

TEST(OldSerialSlots, AFailedPortQueryIsReportedToTheErrorSink) {
  OldLink link(Wire::kPty, 6);
  ASSERT_TRUE(link.ready());
  RecordingErrors errors;
  // The sink is shared by the whole program and points at a local object here. It has to be set
  // back to null before errors goes out of scope, or a later report would reach a destroyed
  // object.
  SetOldErrorSink(&errors);
  std::vector<uint8_t> buffer(kOldSlotBufferSize);
  EXPECT_FALSE(link.driver->ReadBlock(999, buffer.data()));  // no such descriptor
  SetOldErrorSink(nullptr);
  EXPECT_EQ(errors.shown, std::vector<std::string>{"|6"});
  // No slot belongs to handle 999, so the error codes go to slot 0. The second query overwrites
  // the code of the first, which is why each code is checked right after its call.
  EXPECT_EQ(link.driver->GetOutputCount(999), -1);
  EXPECT_EQ(link.driver->GetSlotErrCode(0), kOldOutputCountFailed);
  EXPECT_EQ(link.driver->GetInputCount(999), -1);
  EXPECT_EQ(link.driver->GetSlotErrCode(0), kOldReadFailed);
}

}  // namespace
}  // namespace qv::testing
