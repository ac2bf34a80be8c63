// CPU card security commands (group 0x06) through the driver's export against the simulated
// device. Keys and passwords are made at run time; the card-key text comes from configuration.
// Comparisons of key bytes never print them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "sim/aeproto/card_settings.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::Fault;
using sim::ae::CpuCardStore;

constexpr char kCardKeyVariable[] = "QV_KEYS_CARDKEYTEXT";

class CpuCardSecurity : public ::testing::Test {
 protected:
  // The driver reads the card-key text from the environment; the simulated device is given the
  // same one.
  CpuCardSecurity() : card_key_(secrets_.Text(9)) {
    setenv(kCardKeyVariable, card_key_.c_str(), 1);
    sim_.device().With<CpuCardStore>([&](CpuCardStore& s) { s.card_key_text = card_key_; });
  }
  ~CpuCardSecurity() override { unsetenv(kCardKeyVariable); }

  IQVProtocol& driver() { return sim_.driver(); }
  template <class F>
  auto Store(F&& f) {
    return sim_.device().With<CpuCardStore>(std::forward<F>(f));
  }
  // The scrambled form of a hex text's bytes, as the device must receive them.
  Bytes Scrambled(std::string_view hex) const {
    Bytes b = HexBytes(hex);
    for (size_t i = 0; i < b.size(); ++i) b[i] ^= static_cast<uint8_t>(card_key_[i % 9]);
    return b;
  }
  Bytes CardKeyInDevice(uint8_t selector) {
    return Store([&](CpuCardStore& s) { return s.card_keys[selector]; });
  }

  TestSecrets secrets_{20};
  std::string card_key_;
  SimDriver sim_;
};

TEST_F(CpuCardSecurity, TransactionFileInformation) {
  Store([](CpuCardStore& s) {
    s.transaction_file = 1;
    s.transaction_value = 21;
    s.transaction_data = {0xAB, 0xCD};
  });
  int32_t file = 0, value = 0, count = 0;
  char text[1024];
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(driver().ReadCPUTransactionFileInfo(&file, &value, text, &count), 0);
  EXPECT_EQ(file, 1);
  EXPECT_EQ(value, 21);
  EXPECT_EQ(std::string(text), "ABCD");
  EXPECT_EQ(count, 2);
  sim_.ReplyOnce(0x060B, {});
  EXPECT_EQ(driver().ReadCPUTransactionFileInfo(&file, &value, text, &count), 9);

  ASSERT_EQ(driver().SetCPUTransactionFileInfo(1, 21, "abcd", 99), 0);
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x01, 0x00, 0x15, 0x02, 0xAB, 0xCD}));
  struct Case {
    Bytes reply;
    int32_t result;
  };
  const Case cases[] = {
      {{0x01, 0x00, 0x15, 0x02, 0xAB, 0x00}, 0},  // the last data byte is not compared
      {{0x01, 0x00, 0x16, 0x02, 0xAB, 0xCD}, 9},
      {{0x01, 0x00, 0x15, 0x02}, 9},
      {{}, 9},
  };
  for (const auto& c : cases) {
    sim_.ReplyOnce(0x068B, c.reply);
    EXPECT_EQ(driver().SetCPUTransactionFileInfo(1, 21, "ABCD", 0), c.result) << c.reply.size();
  }
  // An odd last digit is left out; more bytes than the count byte holds are refused.
  ASSERT_EQ(driver().SetCPUTransactionFileInfo(2, 0x1234, "ABC", 0), 0);
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x02, 0x12, 0x34, 0x01, 0xAB}));
  const size_t before = sim_.RequestCount();
  EXPECT_EQ(driver().SetCPUTransactionFileInfo(1, 1, std::string(512, 'A').c_str(), 0), 12);
  EXPECT_EQ(sim_.RequestCount(), before);
}

// The password's digit pairs go out XORed with the configured card-key text; the simulated
// device, configured alike, gets the password back.
TEST_F(CpuCardSecurity, RFIDPasswordIsScrambledWithTheConfiguredCardKey) {
  const std::string password = secrets_.Hex(13);  // odd length: six bytes
  ASSERT_EQ(driver().WriteRFIDCardPassword(3, password.c_str(), 13), 0);
  const Bytes sent = sim_.LastSent();
  ASSERT_EQ(sent.size(), 8u);
  EXPECT_EQ(sent[0], 3);
  EXPECT_EQ(sent[1], 6);
  const Bytes expected = Scrambled(password.substr(0, 12));
  EXPECT_TRUE(Bytes(sent.begin() + 2, sent.end()) == expected) << "scrambled password differs";
  EXPECT_TRUE(CardKeyInDevice(3) == HexBytes(password.substr(0, 12))) << "device did not get the password";

  // A shorter length sends fewer bytes; 0 sends none.
  ASSERT_EQ(driver().WriteRFIDCardPassword(4, password.c_str(), 5), 0);
  EXPECT_EQ(sim_.LastSent().size(), 4u);
  ASSERT_EQ(driver().WriteRFIDCardPassword(4, password.c_str(), 0), 0);
  EXPECT_EQ(sim_.LastSent(), (Bytes{0x04, 0x00}));

  // The reply must repeat the whole request.
  Bytes wrong = sent;
  wrong.back() ^= 1;
  sim_.ReplyOnce(0x06C4, wrong);
  EXPECT_EQ(driver().WriteRFIDCardPassword(3, password.c_str(), 13), 9);
}

TEST_F(CpuCardSecurity, CardKeyFromTheSettingsFile) {
  unsetenv(kCardKeyVariable);
  sim_.WriteSettingsFile("[Keys]\r\nCardKeyText=" + card_key_ + "\r\n");
  const std::string password = secrets_.Hex(8);
  ASSERT_EQ(driver().WriteRFIDCardPassword(1, password.c_str(), 8), 0);
  const Bytes sent = sim_.LastSent();
  EXPECT_TRUE(Bytes(sent.begin() + 2, sent.end()) == Scrambled(password)) << "scrambled password differs";
}

// Without a usable card-key text the 0x06C4 operations fail with 9 and send nothing.
TEST_F(CpuCardSecurity, MissingCardKeyFailsWithoutTraffic) {
  const std::string password = secrets_.Hex(16);
  const std::string wrong_length = secrets_.Text(8);
  for (const char* configured : {static_cast<const char*>(nullptr), wrong_length.c_str()}) {
    if (configured) setenv(kCardKeyVariable, configured, 1);
    else unsetenv(kCardKeyVariable);
    const size_t before = sim_.RequestCount();
    EXPECT_EQ(driver().WriteRFIDCardPassword(1, password.c_str(), 16), 9);
    EXPECT_EQ(driver().setStaticAuthor(1, 8, password.c_str()), 9);
    EXPECT_EQ(sim_.RequestCount(), before);
  }
}

TEST_F(CpuCardSecurity, StaticKeyScramblesItsFirstHalf) {
  const std::string key = secrets_.Hex(32);
  ASSERT_EQ(driver().setStaticAuthor(2, 16, key.c_str()), 0);
  const Bytes sent = sim_.LastSent();
  ASSERT_EQ(sent.size(), 18u);
  EXPECT_EQ(sent[0], 2);
  EXPECT_EQ(sent[1], 16);
  EXPECT_TRUE(Bytes(sent.begin() + 2, sent.end()) == Scrambled(key)) << "scrambled key differs";
  EXPECT_TRUE(CardKeyInDevice(2) == HexBytes(key)) << "device did not get the key";

  // A count past the scrambled bytes sends the text's own characters from there on.
  ASSERT_EQ(driver().NewsetStaticAuthor(2, 20, key.c_str()), 0);
  const Bytes longer = sim_.LastSent();
  ASSERT_EQ(longer.size(), 22u);
  EXPECT_TRUE(Bytes(longer.begin() + 18, longer.end()) == Bytes(key.begin() + 16, key.begin() + 20))
      << "text characters differ";

  // The whole echo must match: one differing byte fails, so does a differing count.
  struct Case {
    const char* what;
    size_t at;
  };
  for (const Case& c : {Case{"selector", 0}, Case{"count", 1}, Case{"first key byte", 2}, Case{"last key byte", 17}}) {
    Bytes reply = sent;
    reply[c.at] ^= 0x01;
    sim_.ReplyOnce(0x06C4, reply);
    EXPECT_EQ(driver().setStaticAuthor(2, 16, key.c_str()), 9) << c.what;
  }
  sim_.ReplyOnce(0x06C4, {});
  EXPECT_EQ(driver().setStaticAuthor(2, 16, key.c_str()), 9);

  const size_t before = sim_.RequestCount();
  EXPECT_EQ(driver().setStaticAuthor(2, 33, key.c_str()), 12);  // past the text
  EXPECT_EQ(driver().setStaticAuthor(2, -1, key.c_str()), 12);
  EXPECT_EQ(driver().setStaticAuthor(2, 1, nullptr), 12);
  EXPECT_EQ(sim_.RequestCount(), before);
}

TEST_F(CpuCardSecurity, KeySeedSendsTheSecondTextFirst) {
  const std::string first = secrets_.Hex(32), second = secrets_.Hex(34);
  ASSERT_EQ(driver().SetCPUCardKeySeed2(first.c_str(), second.c_str()), 0);
  Bytes expected = HexBytes(second.substr(0, 32));
  const Bytes first_bytes = HexBytes(first);
  expected.insert(expected.end(), first_bytes.begin(), first_bytes.end());
  EXPECT_TRUE(sim_.LastSent() == expected) << "key seed bytes differ";

  Store([](CpuCardStore& s) { s.key_seed_status = 1; });
  EXPECT_EQ(driver().SetCPUCardKeySeed(first.c_str(), second.c_str()), 9);
  Store([](CpuCardStore& s) { s.key_seed_status = 0; });
  sim_.ReplyOnce(0x06C5, {});
  EXPECT_EQ(driver().SetCPUCardKeySeed(first.c_str(), second.c_str()), 9);

}

// A seed of fewer than 32 hex digits goes out as its bytes followed by zero bytes (an odd last
// digit is left out); an empty text is 16 zero bytes.
TEST_F(CpuCardSecurity, ShortKeySeedsAreFilledWithZeroBytes) {
  const std::string full = secrets_.Hex(32);
  for (size_t digits : {size_t{30}, size_t{7}, size_t{2}, size_t{0}}) {
    const std::string short_seed = secrets_.Hex(digits);
    Bytes padded = HexBytes(short_seed);
    padded.resize(16, 0);
    ASSERT_EQ(driver().SetCPUCardKeySeed2(short_seed.c_str(), full.c_str()), 0) << digits;
    EXPECT_TRUE(sim_.LastSent() == Cat({HexBytes(full), padded})) << digits << " digits: seed bytes differ";
    ASSERT_EQ(driver().SetCPUCardKeySeed(full.c_str(), short_seed.c_str()), 0) << digits;
    EXPECT_TRUE(sim_.LastSent() == Cat({padded, HexBytes(full)})) << digits << " digits: seed bytes differ";
  }
}

// A pair that is not hex makes every operation that takes a hex text fail with 9, unsent.
TEST_F(CpuCardSecurity, HexTextThatCannotBeReadIs9) {
  const std::string good = secrets_.Hex(32);
  std::string bad = secrets_.Hex(30);
  bad.insert(10, "G1");
  const struct {
    const char* what;
    std::function<int32_t(IQVProtocol&)> call;
  } cases[] = {
      {"transaction file", [&](IQVProtocol& d) { return d.SetCPUTransactionFileInfo(1, 1, "G1", 0); }},
      {"static key", [&](IQVProtocol& d) { return d.setStaticAuthor(1, 4, bad.c_str()); }},
      {"RFID password", [&](IQVProtocol& d) { return d.WriteRFIDCardPassword(1, bad.c_str(), 4); }},
      {"key seed, first", [&](IQVProtocol& d) { return d.SetCPUCardKeySeed(bad.c_str(), good.c_str()); }},
      {"key seed, second", [&](IQVProtocol& d) { return d.SetCPUCardKeySeed(good.c_str(), bad.c_str()); }},
  };
  const size_t before = sim_.RequestCount();
  for (const auto& c : cases) EXPECT_EQ(c.call(driver()), 9) << c.what;
  EXPECT_EQ(sim_.RequestCount(), before);
}

// A reply to 0x06C4 with a bad CRC is logged with its data masked: no key byte, scrambled or
// not, and nothing of the card-key text reaches the log.
TEST_F(CpuCardSecurity, BadCrcLogLineCarriesNoKeyBytes) {
  const std::string password = secrets_.Hex(32);
  sim_.carrier().Arm(Fault::kBadCheck);
  EXPECT_EQ(driver().WriteRFIDCardPassword(1, password.c_str(), 32), 1);
  const auto lines = sim_.LogLines();
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0];
  // Head, control, address, length 0x14, command 06 C4, then 18 masked data bytes.
  std::string masked;
  for (int i = 0; i < 18; ++i) masked += "** ";
  const size_t data_at = line.find(" 00 14 06 C4 ");
  ASSERT_NE(data_at, std::string::npos) << "log line lacks the frame header";
  EXPECT_EQ(line.compare(data_at + 13, masked.size(), masked), 0) << "log line shows data bytes";
  EXPECT_EQ(line.find(card_key_), std::string::npos);
  for (const Bytes& secret : {HexBytes(password), Scrambled(password)}) {
    for (size_t i = 0; i + 1 < secret.size(); ++i) {
      const std::string pair = Hex2(secret[i]) + " " + Hex2(secret[i + 1]);
      EXPECT_TRUE(line.find(pair) == std::string::npos || line.find(pair) < data_at + 13)
          << "log line shows key bytes";
    }
  }
}

}  // namespace
}  // namespace qv::testing
