// Identifying, calling and releasing clocks and probing clock ids through the identify object.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "identify_fixture.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"

namespace qv::testing {
namespace {

using sim::ascii::OldClock;

TEST(IdentifyClock, TheCurrentProtocolDeviceIsKindFour) {
  sim::ae::Device device;
  SetUpCurrentDevice(device, 1);
  sim::UdpCarrier carrier{device};
  ASSERT_TRUE(carrier.Start());
  auto identify = MakeIdentify();
  ASSERT_GT(identify->OpenLink(UdpLink(carrier)), 0);
  TClockIdentity id;
  std::memset(&id, 0xEE, sizeof id);
  ASSERT_TRUE(identify->IdentifyClock(1, &id));
  EXPECT_EQ(+id.protocol_kind, kIdentityCurrentProtocol);
  EXPECT_EQ(+id.model_code, 63);
  EXPECT_DOUBLE_EQ(+id.firmware_version, 2.100517);
  EXPECT_STREQ(id.device_type, "063CT");
  EXPECT_EQ(+id.reader, 0);
  EXPECT_EQ(id.unnamed2[0], 0) << "the record is cleared first";
  EXPECT_EQ(identify->CallClock(1), 0);
  char serial[kIdentifySerialBufferSize];
  EXPECT_EQ(identify->ReadSerial(serial), 1);
  EXPECT_STREQ(serial, "2024000000000001");

  char wanted[kIdentifySerialBufferSize] = "2024051700009999";
  EXPECT_EQ(identify->SetSerial(reinterpret_cast<intptr_t>(wanted)), 1);
  const auto stored = device.With<sim::ae::IdentityStore>([](sim::ae::IdentityStore& s) { return s; });
  EXPECT_EQ(stored.serial[7], 0x99);
  EXPECT_EQ(stored.device_id, 1) << "the device keeps its number";
  // Fewer digits are the same number: read back with zeros in front.
  char shorter[kIdentifySerialBufferSize] = "20240517";
  EXPECT_EQ(identify->SetSerial(reinterpret_cast<intptr_t>(shorter)), 1);
  EXPECT_EQ(identify->ReadSerial(serial), 1);
  EXPECT_STREQ(serial, "0000000020240517");
  for (const char* refused : {"2024051A", "20240517000099990", ""}) {
    char bad[kIdentifySerialBufferSize] = {};
    std::strcpy(bad, refused);
    EXPECT_EQ(identify->SetSerial(reinterpret_cast<intptr_t>(bad)), 0) << refused;
  }
  EXPECT_EQ(identify->SetSerial(0), 0);
  carrier.Stop();
}

// Old-protocol identification replies of one, three, four and five fields: kind 1 and what the
// old driver derives from them.
TEST(IdentifyClock, OldProtocolRepliesGiveKindOneAndTheDriversValues) {
  OldTimeoutScale fast(0.2);
  const struct {
    const char* reply;
    int32_t model;
    double version;
    int32_t reader;
    int32_t sub_kind;
    uint8_t verify;
  } kReplies[] = {
      {"Quorvanex008C1.20", 8, 1.2, 1, 1, 0},
      {"QV,K56C,Ver 1.30", 56, 1.3, 1, 1, 1},
      {"QV,K20C,Ver 2.10,1", 20, 2.1, 1, 1, 1},
      {"QV,K09D,Ver 3.00,2,0", 9, 3.0, 0, 2, 1},
  };
  for (const auto& r : kReplies) {
    OldClock clock{r.reply};
    sim::UdpCarrier carrier{clock};
    ASSERT_TRUE(carrier.Start());
    auto identify = MakeIdentify();
    ASSERT_GT(identify->OpenLink(UdpLink(carrier)), 0);
    TClockIdentity id{};
    ASSERT_TRUE(identify->IdentifyClock(1, &id)) << r.reply;
    EXPECT_EQ(+id.protocol_kind, kIdentityOldProtocol) << r.reply;
    EXPECT_EQ(+id.model_code, r.model) << r.reply;
    EXPECT_DOUBLE_EQ(+id.firmware_version, r.version) << r.reply;
    EXPECT_EQ(+id.reader, r.reader) << r.reply;
    EXPECT_EQ(+id.sub_kind, r.sub_kind) << r.reply;
    EXPECT_EQ(identify->GetCmdVerify(), r.verify) << r.reply;
    carrier.Stop();
  }
}

TEST(IdentifyClock, SilenceIsFalseWithinTheDriversTimeOuts) {
  OldTimeoutScale fast(0.2);
  sim::ae::Device nobody;  // no handlers: answers nothing
  sim::UdpCarrier carrier{nobody};
  ASSERT_TRUE(carrier.Start());
  auto identify = MakeIdentify();
  ASSERT_GT(identify->OpenLink(UdpLink(carrier)), 0);
  TClockIdentity id{};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(identify->IdentifyClock(1, &id));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  EXPECT_EQ(+id.protocol_kind, 0);
  EXPECT_FALSE(identify->IdentifyClock(1, nullptr));
  carrier.Stop();
}

// Clock 18 answers only under its hex-digit form 12 on a multi-drop line.
TEST(MultiDropLine, ProbeCallAndReleaseShowOnTheLine) {
  OldTimeoutScale fast(0.2);
  OldClock clock{"QV,K56C,Ver 1.30"};
  sim::ascii::MultiDropLine line;
  line.Attach(12, clock);
  sim::PtyCarrier carrier{line};
  ASSERT_TRUE(carrier.Start());
  auto identify = MakeIdentify();
  ASSERT_GT(identify->OpenLink(SerialParamsAt(6, carrier.slave_path())), 0);

  EXPECT_FALSE(identify->ProbeClockId(18, 0));
  EXPECT_TRUE(identify->ProbeClockId(12, 1));
  TClockIdentity id{};
  ASSERT_TRUE(identify->IdentifyClock(12, &id));
  EXPECT_EQ(+id.protocol_kind, kIdentityOldProtocol);
  EXPECT_EQ(+id.model_code, 56);
  EXPECT_EQ(identify->CallClock(12), 0);
  EXPECT_EQ(line.selected(), std::optional<uint16_t>(12));
  EXPECT_EQ(identify->UnCallClock(), 0);
  EXPECT_EQ(line.selected(), std::nullopt);
  EXPECT_EQ(identify->CallClock(18), -1) << "nobody answers as 18";

  std::vector<std::string> heard;
  for (const auto& c : line.commands()) heard.push_back(c.text);
  // A call may follow the bytes of a current-protocol probe nobody answered.
  auto count = [&](const std::string& text) {
    return std::count_if(heard.begin(), heard.end(), [&](const std::string& h) { return h.ends_with(text); });
  };
  EXPECT_GE(count("CALL12"), 1);
  EXPECT_GE(count("CALL0C"), 2) << "probe, identification and call";
  EXPECT_GE(count("END"), 2);
  carrier.Stop();
}

// Bytes of the current protocol's frames on a line the old protocol's texts share: the 0xAE
// frame carries bytes with the high bit set, an old-protocol command never does.
size_t CurrentProtocolBytes(const sim::Carrier& carrier, size_t from_piece) {
  const auto pieces = carrier.received();
  size_t count = 0;
  for (size_t i = from_piece; i < pieces.size(); ++i)
    count += static_cast<size_t>(std::count_if(pieces[i].begin(), pieces[i].end(), [](uint8_t b) { return b >= 0x80; }));
  return count;
}

// A device the test swaps behind one link (the same port), as when a clock is replaced.
class SwappableDevice : public sim::Responder {
 public:
  explicit SwappableDevice(sim::Responder& first) : device_(&first) {}
  void Swap(sim::Responder& next) { device_.store(&next); }
  std::vector<Bytes> Feed(ByteView bytes, bool datagram) override { return device_.load()->Feed(bytes, datagram); }
  void Spoil(sim::Fault fault, Bytes& reply) override { device_.load()->Spoil(fault, reply); }

 private:
  std::atomic<sim::Responder*> device_;
};

// Only the first identification of an old-protocol clock on a link asks the current protocol:
// the link opened again, by a new identify object as the device API makes one per open,
// remembers which protocol answered.
TEST(IdentifyClock, AnOldClockIsAskedInItsOwnProtocolWhenTheLinkOpensAgain) {
  OldTimeoutScale fast(0.2);
  OldClock clock{"QV,K56C,Ver 1.30"};
  sim::ascii::MultiDropLine line;
  line.Attach(1, clock);
  sim::PtyCarrier carrier{line};
  ASSERT_TRUE(carrier.Start());
  auto identify = MakeIdentify();
  const TConnectParams link = SerialParamsAt(7, carrier.slave_path());
  ASSERT_GT(identify->OpenLink(link), 0);
  TClockIdentity id{};
  ASSERT_TRUE(identify->IdentifyClock(1, &id));
  EXPECT_GT(CurrentProtocolBytes(carrier, 0), 0u) << "the first identification probes the current protocol";
  identify->CloseLink();

  for (int open = 0; open < 2; ++open) {
    identify = MakeIdentify();
    ASSERT_GT(identify->OpenLink(link), 0);
    const size_t before = carrier.received().size();
    TClockIdentity again{};
    ASSERT_TRUE(identify->IdentifyClock(1, &again));
    EXPECT_EQ(+again.protocol_kind, kIdentityOldProtocol);
    EXPECT_EQ(+again.model_code, 56);
    EXPECT_EQ(CurrentProtocolBytes(carrier, before), 0u) << "open " << open;
    EXPECT_EQ(identify->CallClock(1), 0);
    EXPECT_EQ(identify->UnCallClock(), 0);
    identify->CloseLink();
  }
  carrier.Stop();
}

// The remembered protocol is asked first, not only: a current-protocol device that took the old
// clock's place is found, and one on another link starts afresh.
TEST(IdentifyClock, AReplacedClockIsFoundInTheOtherProtocol) {
  OldTimeoutScale fast(0.2);
  OldClock clock{"Quorvanex008C1.20"};
  sim::ae::Device device;
  SetUpCurrentDevice(device, 1);
  SwappableDevice behind{clock};
  sim::UdpCarrier carrier{behind};
  ASSERT_TRUE(carrier.Start());
  auto identify = MakeIdentify();
  ASSERT_GT(identify->OpenLink(UdpLink(carrier)), 0);
  TClockIdentity id{};
  ASSERT_TRUE(identify->IdentifyClock(1, &id));
  EXPECT_EQ(+id.protocol_kind, kIdentityOldProtocol);
  identify->CloseLink();

  behind.Swap(device);
  identify = MakeIdentify();
  ASSERT_GT(identify->OpenLink(UdpLink(carrier)), 0);
  ASSERT_TRUE(identify->IdentifyClock(1, &id));
  EXPECT_EQ(+id.protocol_kind, kIdentityCurrentProtocol);
  EXPECT_EQ(+id.model_code, 63);
  EXPECT_EQ(identify->CallClock(1), 0);
  char serial[kIdentifySerialBufferSize];
  EXPECT_EQ(identify->ReadSerial(serial), 1) << "the device is called in the current protocol";
  EXPECT_STREQ(serial, "2024000000000001");
  carrier.Stop();
}

// Clocks behind a serial converter on a UDP link answer only when called: the component calls
// them for probes, identification and selection, and ends the call on release.
TEST(ConverterLink, OldClocksAreCalledOnANetworkLink) {
  OldTimeoutScale fast(0.2);
  OldClock first{"Quorvanex008C1.20"};
  OldClock second{"QV,K56C,Ver 1.30"};
  sim::ascii::MultiDropLine converter;
  converter.Attach(1, first);
  converter.Attach(2, second);
  sim::UdpCarrier carrier{converter};
  ASSERT_TRUE(carrier.Start());
  auto identify = MakeIdentify();
  ASSERT_GT(identify->OpenLink(UdpLink(carrier)), 0);

  EXPECT_TRUE(identify->ProbeClockId(2, 0));
  EXPECT_FALSE(identify->ProbeClockId(44, 0)) << "a socket's time-out is no device status";
  TClockIdentity id{};
  EXPECT_FALSE(identify->IdentifyClock(44, &id)) << "no clock 44 behind the converter";
  ASSERT_TRUE(identify->IdentifyClock(2, &id));
  EXPECT_EQ(+id.protocol_kind, kIdentityOldProtocol);
  EXPECT_EQ(+id.model_code, 56);
  EXPECT_EQ(converter.selected(), std::nullopt) << "the identification ends its call";
  EXPECT_EQ(identify->CallClock(2), 0);
  EXPECT_EQ(converter.selected(), std::optional<uint16_t>(2));
  EXPECT_EQ(identify->UnCallClock(), 0);
  EXPECT_EQ(converter.selected(), std::nullopt);
  EXPECT_EQ(converter.commands().back().text, "END");
  EXPECT_TRUE(first.commands().empty()) << "clock 1 was never called";
  carrier.Stop();
}

}  // namespace
}  // namespace qv::testing
