// Network settings over the link against the simulated device: LAN settings, the upload server
// (address and name forms), the online address and WIFI.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sim/aeproto/network.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::Fault;
using sim::ae::NetworkStore;

// Size of the caller's output buffers for addresses, names and extra bytes. The LAN test also
// relies on it for the cleared tail: 4 address bytes leave kText - 4 = 1020 zeros.
constexpr size_t kText = 1024;

// The two helpers copy the simulated device's stored blocks straight out of its NetworkStore, so a
// write can be checked without going through the driver's own read methods.
class Network : public DriverOnSimDevice {
 protected:
  Bytes Lan() { return device_.With<NetworkStore>([](NetworkStore& n) { return n.lan; }); }
  Bytes UploadBlock() { return device_.With<NetworkStore>([](NetworkStore& n) { return n.upload_server; }); }
};

// The address outputs are 1024-byte buffers: each is cleared whole, then takes 4 raw bytes.
TEST_P(Network, LanSettingsRead) {
  // The 0xEE fill makes each byte the driver fails to clear visible in the whole-buffer
  // comparisons below.
  std::vector<uint8_t> ip(kText, 0xEE), mask(kText, 0xEE), gateway(kText, 0xEE);
  uint8_t mac[6];
  int32_t port1 = 0, port2 = 0;
  uint8_t setting = 9;
  ASSERT_EQ(driver_->ReadLanIP2(ip.data(), mask.data(), gateway.data(), &port1, &port2, &setting, mac), 0);
  EXPECT_EQ(Bytes(ip.begin(), ip.end()), Cat({Bytes{192, 168, 1, 100}, Fill(kText - 4, 0)}));
  EXPECT_EQ(Bytes(mask.begin(), mask.end()), Cat({Bytes{255, 255, 255, 0}, Fill(kText - 4, 0)}));
  EXPECT_EQ(Bytes(gateway.begin(), gateway.end()), Cat({Bytes{192, 168, 1, 1}, Fill(kText - 4, 0)}));
  EXPECT_EQ(port1, 5000);
  EXPECT_EQ(port2, 2000);
  EXPECT_EQ(setting, 0);
  EXPECT_EQ(Bytes(mac, mac + 6), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
  EXPECT_EQ(LastCommand(), 0x0003);

  // A block cut short is no reading; the outputs stay cleared.
  Answer(0x0003, Fill(22, 0x77));
  std::fill(gateway.begin(), gateway.end(), 0xEE);
  EXPECT_EQ(driver_->CmdReadLanIP(ip.data(), mask.data(), gateway.data(), &port1, &port2, &setting, mac), 9);
  EXPECT_EQ(Bytes(ip.begin(), ip.begin() + 4), Fill(4, 0));
  EXPECT_EQ(Bytes(gateway.begin(), gateway.end()), Fill(kText, 0));
  EXPECT_EQ(port1, 0);
}

// Each selector names one field and the text is parsed to suit it: 1 to 3 take dotted addresses, 4
// and 5 ports, 6 a single byte. The request is the selector followed by the value, highest byte
// first, so port 8000 travels as 04 1F 40. Text that does not parse gives 12 and sends nothing.
TEST_P(Network, LanFieldsFromTexts) {
  struct Case {
    int32_t selector;
    const char* text;
    int32_t result;
    Bytes sent;  // empty: nothing goes out
  };
  // The port rows sit on the accepted edges: 1999 and 65535 are refused, while 8000 and 65534
  // pass. An address needs four parts of at most 255. Selector 6 keeps only the low byte, so 258
  // (0x102) goes out as 02, but an empty text is refused. Selectors 0 and 7 lie outside the range.
  const Case cases[] = {
      {4, "1999", 12, {}},
      {4, "8000", 0, {0x04, 0x1F, 0x40}},
      {5, "65534", 0, {0x05, 0xFF, 0xFE}},
      {5, "65535", 12, {}},
      {1, "10.0.0.7", 0, {0x01, 10, 0, 0, 7}},
      {2, "255.255.0.0", 0, {0x02, 255, 255, 0, 0}},
      {3, "10.0.0", 12, {}},
      {3, "10.0.0.256", 12, {}},
      {1, "10.0.0.x", 12, {}},
      {6, "258", 0, {0x06, 0x02}},
      {6, "", 12, {}},
      {7, "1", 12, {}},
      {0, "1", 12, {}},
  };
  for (const auto& c : cases) {
    // Without this a refused case would be compared with the frame left by the case before it.
    device_.ClearRequests();
    EXPECT_EQ(driver_->InsideNewSetLanIP(c.selector, c.text), c.result) << c.selector << " " << c.text;
    EXPECT_EQ(LastSent(), c.sent) << c.selector << " " << c.text;
  }
  EXPECT_EQ(driver_->InsideNewSetLanIP(1, nullptr), 12);
  EXPECT_EQ(Slice(Lan(), 0, 16), (Bytes{10, 0, 0, 7, 255, 255, 0, 0, 192, 168, 1, 1, 0x1F, 0x40, 0xFF, 0xFE}));

  // The device answers with its whole new block: anything else is a failure.
  Answer(0x0083, Fill(22, 0));
  EXPECT_EQ(driver_->InsideNewSetLanIP(4, "8000"), 9);
  Answer(0x0083, Fill(24, 0));
  EXPECT_EQ(driver_->InsideNewSetLanIP(4, "8000"), 9);
}

// The block is four address bytes, the port highest byte first and a flag byte. For the first call
// the flag byte is 0xC3: 0x03 for upload on, 0x40 from the third argument being 1, and 0x80 from
// the fourth being 0, so that last bit is inverted. The final argument, 99, leaves no trace in the
// block.
TEST_P(Network, UploadServerByAddress) {
  ASSERT_EQ(driver_->SetUpLoadRemoteIP("10.1.2.3", 8080, 1, 0, 99), 0);
  EXPECT_EQ(UploadBlock(), (Bytes{10, 1, 2, 3, 0x1F, 0x90, 0xC3}));
  char address[kText];
  int32_t port = 0, mode = 0, bit6 = 0, use = 9, rest_length = -1;
  uint8_t rest[kText];
  ASSERT_EQ(driver_->ReadRemoteIPEx(address, &port, &mode, &bit6, &use, rest, &rest_length), 0);
  EXPECT_STREQ(address, "10.1.2.3");
  EXPECT_EQ(port, 8080);
  EXPECT_EQ(mode, 3);
  // This method hands out the masked bit itself, 0x40, whereas ReadRemoteIPorDNS reports the same
  // bit as 1. Callers should test for nonzero rather than compare with 1.
  EXPECT_EQ(bit6, 0x40);
  EXPECT_EQ(use, 0);
  EXPECT_EQ(rest_length, 0);

  // With the two flag arguments swapped to 0 and 1 neither high bit is set, which leaves 0x03
  // alone.
  ASSERT_EQ(driver_->SetUpLoadRemoteIP("10.1.2.3", 8080, 0, 1, 0), 0);
  EXPECT_EQ(UploadBlock()[6], 0x03);
  // Disabling overwrites the whole block with seven zeros, so the address and port are lost too
  // and must be set again to resume uploading.
  ASSERT_EQ(driver_->DisableDeviceUpLoad(), 0);
  EXPECT_EQ(UploadBlock(), Fill(7, 0));

  // The request count is taken first so that the check after the bad addresses proves they were
  // refused before anything was sent.
  const size_t sent = Requests().size();
  EXPECT_EQ(driver_->SetUpLoadRemoteIP("10.1.2.300", 8080, 0, 1, 0), 12);
  EXPECT_EQ(driver_->SetUpLoadRemoteIP("10.1.2", 8080, 0, 1, 0), 12);
  EXPECT_EQ(Requests().size(), sent);
}

// Replies laid out as the upload-server block is documented, fed as they stand rather than as the
// simulated device stores what the driver wrote: in the name-only form the name begins at byte 8
// (right behind the form byte 02), in the other form at byte 16 behind the two addresses.
TEST_P(Network, UploadServerNameReadFromTheDocumentedBlock) {
  // The flag byte 0x23 is 0x03 for upload on plus 0x20 for the name form. Only form byte 02
  // selects name-only; 03 and even 00 are read as two addresses followed by a name, as the last
  // row shows.
  const struct {
    const char* what;
    Bytes reply;
    int32_t name_only;
    const char* name;
    const char* first;
    const char* second;
  } cases[] = {
      {"name only", Cat({Bytes{0, 0, 0, 0, 0x1F, 0x90, 0x23, 0x02}, Bytes{'s', 'e', 'r', 'v', 'e', 'r', '.', 'l', 'a', 'n', 0}}),
       1, "server.lan", "", ""},
      {"two addresses", Cat({Bytes{0, 0, 0, 0, 0x1F, 0x90, 0x23, 0x03, 10, 1, 2, 3, 10, 1, 2, 4}, Bytes{'h', 'o', 's', 't', 0}}),
       0, "host", "10.1.2.3", "10.1.2.4"},
      {"another form byte", Cat({Bytes{0, 0, 0, 0, 0x1F, 0x90, 0x23, 0x00, 10, 1, 2, 3, 10, 1, 2, 4}, Bytes{'h', 0}}),
       0, "h", "10.1.2.3", "10.1.2.4"},
  };
  for (const auto& c : cases) {
    ReplyOnce(0x0005, c.reply);
    // bit6 and name_only start at 9, a value the driver does not hand out here, so an output left
    // unwritten would fail the comparison with 0 or 1.
    int32_t on = 0, port = 0, bit6 = 9, use = 0, dns = 0, name_only = 9;
    // The text buffers start uninitialised, so an expected empty string also shows that the driver
    // writes the terminator when a form has no addresses.
    char address[kText], name[kText], first[kText], second[kText];
    ASSERT_EQ(driver_->ReadRemoteIPorDNS(&on, address, &port, &bit6, &use, &dns, name, &name_only, first, second), 0)
        << c.what;
    EXPECT_EQ(on, 1) << c.what;
    EXPECT_EQ(port, 8080) << c.what;
    EXPECT_EQ(dns, 1) << c.what;
    EXPECT_EQ(name_only, c.name_only) << c.what;
    EXPECT_STREQ(name, c.name) << c.what;
    EXPECT_STREQ(first, c.first) << c.what;
    EXPECT_STREQ(second, c.second) << c.what;
  }
}

// Writes both name forms, checks the stored bytes and reads them back through the driver. The
// cases share one set of output variables, so each read must overwrite what the previous one left,
// including clearing a name or address that no longer applies.
TEST_P(Network, UploadServerByNameReadsBackWhereItWasWritten) {
  // Name only: 02 and the name from byte 8, two zero bytes behind.
  ASSERT_EQ(driver_->SetUpLoadRemoteDNS("upload.example", 9000, 0, 1, 1, nullptr, nullptr), 0);
  // Port 9000 is 0x2328. The address bytes stay zero because the server is given by name, and the
  // block ends up 8 + 14 + 2 = 24 bytes long.
  EXPECT_EQ(UploadBlock(), Cat({Bytes{0, 0, 0, 0, 0x23, 0x28, 0x23, 0x02}, Bytes{'u', 'p', 'l', 'o', 'a', 'd', '.', 'e',
                                                                               'x', 'a', 'm', 'p', 'l', 'e', 0, 0}}));
  int32_t on = 0, port = 0, bit6 = 9, use = 0, dns = 0, name_only = 0;
  char address[kText], name[kText], first[kText], second[kText];
  ASSERT_EQ(driver_->ReadRemoteIPorDNS(&on, address, &port, &bit6, &use, &dns, name, &name_only, first, second), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(port, 9000);
  EXPECT_EQ(bit6, 0);
  EXPECT_EQ(use, 1);
  EXPECT_EQ(dns, 1);
  EXPECT_EQ(name_only, 1);
  EXPECT_STREQ(name, "upload.example");
  EXPECT_STREQ(first, "");

  // Two addresses and the name from byte 16, one zero byte behind.
  ASSERT_EQ(driver_->SetUpLoadRemoteDNS("upload.example", 9000, 1, 0, 0, "10.0.0.1", "10.0.0.2"), 0);
  const Bytes block = UploadBlock();
  // 16 bytes stand in front of the name and one zero behind it, which makes 17 plus the 14
  // characters of upload.example: 31 bytes.
  EXPECT_EQ(block.size(), 14u + 17u);
  // 0xE3 is 0x03 for upload on, 0x20 for the name form, 0x40 for the third argument being 1 and
  // 0x80 for the fourth being 0.
  EXPECT_EQ(Slice(block, 4, 12), (Bytes{0x23, 0x28, 0xE3, 0x03, 10, 0, 0, 1, 10, 0, 0, 2}));
  ASSERT_EQ(driver_->ReadRemoteIPorDNS(&on, address, &port, &bit6, &use, &dns, name, &name_only, first, second), 0);
  EXPECT_EQ(bit6, 1);
  EXPECT_EQ(use, 0);
  EXPECT_EQ(name_only, 0);
  EXPECT_STREQ(first, "10.0.0.1");
  EXPECT_STREQ(second, "10.0.0.2");
  EXPECT_STREQ(name, "upload.example");

  // Upload off: no name form is read, whatever the bits say.
  Answer(0x0005, Cat({Bytes{1, 2, 3, 4, 0, 80, 0x21, 0x02}, Bytes{'n', 'a', 'm', 'e'}}));
  ASSERT_EQ(driver_->ReadRemoteIPorDNS(&on, address, &port, &bit6, &use, &dns, name, &name_only, first, second), 0);
  // 0x21 lacks only the 0x02 bit of the 0x23 used above, and that is enough to count as off. The
  // 0x20 bit is then disregarded and the first four bytes are still handed out as the address.
  EXPECT_EQ(on, 0);
  EXPECT_EQ(dns, 0);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(address, "1.2.3.4");

  const size_t sent = Requests().size();
  // A name of nine characters is refused with 9, the code otherwise seen for failed exchanges,
  // although nothing was sent. A malformed address gives 12, so the code alone does not tell
  // whether the device was contacted.
  EXPECT_EQ(driver_->SetUpLoadRemoteDNS("nine.char", 9000, 0, 1, 1, nullptr, nullptr), 9);
  EXPECT_EQ(driver_->SetUpLoadRemoteDNS("upload.example", 9000, 0, 1, 0, "10.0.0.1", "10.0.0"), 12);
  EXPECT_EQ(Requests().size(), sent);
}

// These methods take the flag byte as it is and append the caller's extra bytes unchanged, unlike
// SetUpLoadRemoteIP, which builds the flags itself. Port 5000 travels as 13 88.
TEST_P(Network, UploadServerRawBlockWithExtraBytes) {
  const uint8_t extra[] = {9, 8};
  ASSERT_EQ(driver_->NewSetRemoteIP("1.2.3.4", 5000, 3, extra, 2), 0);
  EXPECT_EQ(LastSent(), (Bytes{1, 2, 3, 4, 0x13, 0x88, 0x03, 9, 8}));
  char address[kText];
  int32_t port = 0, rest_length = 0;
  uint8_t flags = 0;
  uint8_t rest[kText];
  ASSERT_EQ(driver_->NewReadRemoteIP(address, &port, &flags, rest, &rest_length), 0);
  EXPECT_STREQ(address, "1.2.3.4");
  EXPECT_EQ(port, 5000);
  EXPECT_EQ(flags, 3);
  EXPECT_EQ(rest_length, 2);
  // The third byte shows that a zero follows the two extra bytes; rest_length does not count it.
  EXPECT_EQ(Bytes(rest, rest + 3), (Bytes{9, 8, 0}));

  // The Ex form merges its two flag arguments into the given flags: 0x03 with 0x40 and the
  // inverted 0x80 gives 0xC3. The length 5 is disregarded because the pointer is null.
  ASSERT_EQ(driver_->SetRemoteIPEx("1.2.3.4", 5000, 3, 1, 0, nullptr, 5), 0);  // no block: no extra bytes
  EXPECT_EQ(LastSent(), (Bytes{1, 2, 3, 4, 0x13, 0x88, 0xC3}));

  // The device must give back what was sent.
  Answer(0x0085, {1, 2, 3, 4, 0x13, 0x88, 0x04});
  // Only the flag byte differs, 04 instead of 03. The next reply leaves it out altogether, and
  // both are failures.
  EXPECT_EQ(driver_->SetRemoteIP("1.2.3.4", 5000, 3, nullptr, 0), 9);
  Answer(0x0085, {1, 2, 3, 4, 0x13, 0x88});
  EXPECT_EQ(driver_->SetRemoteIP("1.2.3.4", 5000, 3, nullptr, 0), 9);
  Answer(0x0005, {1, 2, 3, 4, 0x13, 0x88});
  // Seven bytes are the least a read accepts; six would leave no flag byte to hand out.
  EXPECT_EQ(driver_->ReadRemoteIP(address, &port, &flags, rest, &rest_length), 9);

  const size_t sent = Requests().size();
  for (const char* bad : {"1.2.3", "1.2.3.4.5", "1.2.x.4", "", "1.2.3.256"})
    EXPECT_EQ(driver_->SetRemoteIP(bad, 5000, 3, nullptr, 0), 12) << bad;
  EXPECT_EQ(driver_->SetRemoteIP(nullptr, 5000, 3, nullptr, 0), 12);
  EXPECT_EQ(driver_->SetRemoteIP("1.2.3.4", 5000, 3, extra, -1), 12);
  EXPECT_EQ(Requests().size(), sent);
}

TEST_P(Network, OnlineAddress) {
  ASSERT_EQ(driver_->SetOnlineIP("192.168.0.10", 9000), 0);
  // The block ends with a zero byte behind the port 9000 (23 28), giving seven bytes in all.
  EXPECT_EQ(LastSent(), (Bytes{192, 168, 0, 10, 0x23, 0x28, 0}));
  const size_t sent = Requests().size();
  // Malformed parts are refused instead of travelling as zeros.
  for (const char* bad : {"192.168.0.x", "192.168.0", "192.168.0.10.1", "192.168.0.300"})
    EXPECT_EQ(driver_->SetOnlineIP(bad, 9000), 12) << bad;
  EXPECT_EQ(Requests().size(), sent);
  // Every failed exchange is 9.
  carrier_->Arm(Fault::kSilence);
  EXPECT_EQ(driver_->SetOnlineIP("192.168.0.10", 9000), 9);
  carrier_->Arm(Fault::kBadCheck);
  EXPECT_EQ(driver_->SetOnlineIP("192.168.0.10", 9000), 9);
}

// The request is the index, the network name with its zero byte, the security byte, then the key
// with its zero byte. The security byte therefore has no fixed place: for "office" it is at offset
// 1 + 6 + 1 = 8.
TEST_P(Network, WifiSettingsRoundTrip) {
  ASSERT_EQ(driver_->SetClockWIFI(1, 4, "office", "secret"), 0);
  EXPECT_EQ(LastSent(), Cat({Bytes{0x01, 'o', 'f', 'f', 'i', 'c', 'e', 0, 0x04}, Bytes{'s', 'e', 'c', 'r', 'e', 't', 0}}));
  uint8_t index = 1, security = 0;
  char network[32], key[32];
  // Filling the buffer with 'x' leaves no zero byte in it, so the string comparison below holds
  // only if the driver terminates the name.
  std::memset(network, 'x', sizeof network);
  ASSERT_EQ(driver_->ReadClockWIFI(&index, &security, network, key), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(security, 4);
  EXPECT_STREQ(network, "office");
  EXPECT_STREQ(key, "secret");
  EXPECT_EQ(LastSent(), (Bytes{0x01}));
  EXPECT_EQ(driver_->ReadClockWIFI(&index, nullptr, nullptr, nullptr), 0);  // outputs not given are skipped
  // The index is input as well as output, since it is the one byte of the request. A null index is
  // therefore refused, while the other pointers may be null.
  EXPECT_EQ(driver_->ReadClockWIFI(nullptr, &security, network, key), 12);

  // The device must repeat the security byte where it was sent; no data is accepted.
  Answer(0x0087, {0x01, 'o', 'f', 'f', 'i', 'c', 'e', 0, 0x05});
  EXPECT_EQ(driver_->SetClockWIFI(1, 4, "office", "secret"), 9);
  Answer(0x0087, {});
  EXPECT_EQ(driver_->SetClockWIFI(1, 4, "office", "secret"), 0);
  carrier_->Arm(Fault::kWrongSequence);
  EXPECT_EQ(driver_->SetClockWIFI(1, 4, "office", "secret"), 9);

  // Only the low byte of the number is sent, so 0x107 is stored and read back as 7.
  ASSERT_EQ(driver_->SetClockWIFIID(0x107), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x07}));
  uint8_t id = 0;
  ASSERT_EQ(driver_->GetClockWIFIID(&id), 0);
  EXPECT_EQ(id, 7);
  Answer(0x0008, {});
  // A read has to bring its byte, so an empty reply fails here although SetClockWIFI accepts one.
  EXPECT_EQ(driver_->GetClockWIFIID(&id), 9);
}

INSTANTIATE_TEST_SUITE_P(Links, Network, ::testing::Values(Link::kUdp), LinkName);

}  // namespace
}  // namespace qv::testing
