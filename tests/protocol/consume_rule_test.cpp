// The consumption-rule text: rendering the terminal's rule blocks, parsing text into write
// blocks, both against the simulated terminal, and the keyword translation on GBK text.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "sim/aeproto/settings.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using Rules = DriverOnUdpSimDevice;

// The read and translate calls take no buffer size, so the tests hand over buffers of this size
// and expect the driver to stop there.
constexpr size_t kText = 10240;

struct ReadResult {
  int32_t result = -1;
  int32_t count = -1;
  int32_t value = -1;
  std::string text;
};

// The outputs start at -1 and the buffer at 'x', so a field the driver leaves alone shows. The
// check on the last byte applies to short texts too: the driver must write the buffer's final
// byte, not merely end the string.
ReadResult Read(IQVProtocol& driver, int32_t selector = 0, int32_t start = 0, int32_t amount = 100) {
  ReadResult r;
  std::string buffer(kText, 'x');
  r.result = driver.ReadConsumeStrategy(selector, start, amount, &r.count, &r.value, buffer.data());
  EXPECT_EQ(buffer.back(), '\0');
  r.text = buffer.c_str();
  return r;
}

TEST_F(Rules, RenderedBlocks) {
  struct Case {
    const char* what;
    Bytes reply;
    const char* text;
  };
  // A reply is the block count, a value, then blocks of code, L and L bytes that open with the use
  // range. In the first case L = 4 covers 01 01 5A 00: use range 1, tag 1 with 0x5A = 90, tag 0
  // for the finish. After an unknown tag the rest of the block is skipped and L finds the next
  // one. Four-byte values are signed (FF FF FF FF is -1), two-byte ones unsigned (FF FF is 65535),
  // and time bytes 07 30 print as their hex digits.
  const Case cases[] = {
      {"one block", {0x01, 0x00, 0x03, 0x04, 0x01, 0x01, 0x5A, 0x00},
       "<CustomCode 3><UseRange 1><Discount 90><Finish>"},
      {"unknown tag, then the next block", {0x02, 0x07, 0x03, 0x03, 0x01, 0x0C, 0x00, 0x04, 0x02, 0x02, 0x00},
       "<CustomCode 3><UseRange 1><ERROR>\r\n<CustomCode 4><UseRange 2><Finish>"},
      {"every item",
       {0x01, 0x00, 0x09, 38,   0x02, 0x02, 0x00, 0x00, 0x01, 0x00, 0x03, 0x05, 0x04, 0x00, 0x00, 0x00,
        0x64, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0x00, 0x00, 0x07, 0x07, 0x30, 0x08, 0x13,
        0x45, 0x09, 0x00, 0x02, 0x0A, 0xFF, 0xFF, 0x0B, 0x01, 0x00},
       "<CustomCode 9><UseRange 2><DiscountRate 256><Roundto 5><MinAmount  100><MaxAmount  -1><MinLimit  0>"
       "<BeginTime 0730><EndTime 1345><PerDayCount 2><PerDayLimitCount 65535><PerDayMinCount 256>"},
      {"block ends without finish", {0x01, 0x00, 0x03, 0x03, 0x01, 0x01, 0x5A}, "<CustomCode 3><UseRange 1><Discount 90>"},
      {"no blocks", {0x00, 0x05}, ""},
  };
  for (const auto& c : cases) {
    Answer(0x021E, c.reply);
    // The request packs these arguments into one, two and one bytes, high byte first, so start
    // 0x0203 becomes the 02 03 in the middle.
    const ReadResult r = Read(*driver_.get(), 1, 0x0203, 4);
    EXPECT_EQ(r.result, 0) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(r.count, c.reply[0]) << c.what;
    EXPECT_EQ(r.value, c.reply[1]) << c.what;
    EXPECT_EQ(LastSent(), (Bytes{0x01, 0x02, 0x03, 0x04})) << c.what;
  }
}

// A broken block voids the whole answer: in the first case the complete rule for code 3 is dropped
// too. In the third, L = 3 leaves one byte for a value that needs four, and the spare byte after
// the block does not help.
TEST_F(Rules, BlocksThatRunPastTheReplyGive9) {
  const Bytes cases[] = {
      {0x02, 0x00, 0x03, 0x04, 0x01, 0x01, 0x5A, 0x00},  // two announced, one carried
      {0x01, 0x00, 0x03, 0x09, 0x01, 0x01, 0x5A, 0x00},  // L past the data
      {0x01, 0x00, 0x03, 0x03, 0x01, 0x02, 0x00, 0x00},  // a 4-byte value past its block
      {0x01, 0x00, 0x03, 0x00, 0x01},                    // no room for the use range
      {0x01, 0x00, 0x03},
  };
  for (const auto& reply : cases) {
    Answer(0x021E, reply);
    const ReadResult r = Read(*driver_.get());
    EXPECT_EQ(r.result, 9);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.count, 0);
  }
}

TEST_F(Rules, LongRenderingIsCutToTheBuffer) {
  // A serial link carries replies longer than a datagram read: seven blocks of 84 items
  // "<PerDayLimitCount 65535>" render to far more than 10240 bytes.
  sim::PtyCarrier pty(device_);
  ASSERT_TRUE(pty.Start());
  MapComPort(9, pty.slave_path());
  const TConnectParams params = SerialParams(9, 115200);
  ComPtr<ICommClass> serial = MakeComm();
  ASSERT_EQ(serial->Open(params), 0);
  driver_->SetCommClass(serial.get(), params);

  Bytes reply{7, 0};
  for (int b = 0; b < 7; ++b) {
    // 253 is the use range byte plus 84 items of three bytes, close to the 255 that L can hold.
    // The reply is 2 + 7 * 255 = 1787 bytes, and its items alone render to 7 * 84 * 24 = 14112
    // characters. The cut still counts as success.
    reply.insert(reply.end(), {static_cast<uint8_t>(b), 253, 1});
    for (int i = 0; i < 84; ++i) reply.insert(reply.end(), {0x0A, 0xFF, 0xFF});
  }
  Answer(0x021E, reply);
  const ReadResult r = Read(*driver_.get());
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.text.size(), kText - 1);
  serial->Close();
  pty.Stop();
}

TEST_F(Rules, ParsedTextsSendTheirBlocks) {
  struct Case {
    const char* text;
    Bytes sent;
  };
  // Byte 0 sent counts the blocks and byte 1 is the operation: 0 for add, which is also the
  // default, 1 for edit, 2 for deleteall. Keywords match in either case, items keep the order of
  // the text, and a missing finish is added and counted in L. A deleteall counts as a block
  // itself, so one rule after it makes the count 2.
  const Case cases[] = {
      {"<CustomCode 3><UseRange 1><Discount 90><Finish>", {0x01, 0x00, 0x03, 0x04, 0x01, 0x01, 0x5A, 0x00}},
      {"<add><customcode 3><userange 1><discount 90>", {0x01, 0x00, 0x03, 0x04, 0x01, 0x01, 0x5A, 0x00}},
      {"<deleteall>", {0x01, 0x02, 0x00}},
      {"<EDIT><CustomCode 3><UseRange 1><BeginTime 0730><MinAmount  100><Finish>  ",
       {0x01, 0x01, 0x03, 0x0A, 0x01, 0x07, 0x07, 0x30, 0x04, 0x00, 0x00, 0x00, 0x64, 0x00}},
      {"<deleteall>\r\n<customcode 7><userange 2><perdaycount 300><discountrate -2><finish>\r\n",
       {0x02, 0x02, 0x00, 0x00, 0x07, 0x0A, 0x02, 0x09, 0x01, 0x2C, 0x02, 0xFF, 0xFF, 0xFF, 0xFE, 0x00}},
      // A discount of 0 is a value, not the end of the rule: <finish> is still added.
      {"<customcode 1><userange 1><discount 0>", {0x01, 0x00, 0x01, 0x04, 0x01, 0x01, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    int32_t count = -1, value = -1;
    EXPECT_EQ(driver_->SetConsumeStrategy(c.text, &count, &value), 0) << c.text;
    EXPECT_EQ(LastCommand(), 0x029E) << c.text;
    EXPECT_EQ(LastSent(), c.sent) << c.text;
    EXPECT_EQ(value, 0) << c.text;
  }
}

TEST_F(Rules, TextsThatDoNotParseAreRefusedBeforeSending) {
  const char* cases[] = {
      "<customcode 3> <userange 1>",  // a blank between tags
      " <customcode 3>",
      "<foo 1>",
      "<customcode 3",                // no '>'
      "<discount x>",
      "<discount 256>",               // does not fit its byte
      "<perdaycount 65536>",
      "<customcode -1>",
      "<begintime 07:30>",
      "<begintime 730>",
      "<customcode3>",
      "<finish",
  };
  for (const char* text : cases) {
    // Clearing per text makes the request count below speak for this text alone.
    device_.ClearRequests();
    int32_t count = -1, value = -1;
    EXPECT_EQ(driver_->SetConsumeStrategy(text, &count, &value), 12) << text;
    EXPECT_EQ(RequestCount(), 0u) << text;
  }
  int32_t count = 0, value = 0;
  EXPECT_EQ(driver_->SetConsumeStrategy(nullptr, &count, &value), 12);
}

TEST_F(Rules, RoundTripThroughTheTerminal) {
  const std::string text =
      "<CustomCode 3><UseRange 1><Discount 90><Finish>\r\n"
      "<CustomCode 5><UseRange 2><BeginTime 0730><EndTime 0900><PerDayCount 2><MaxAmount  5000><Finish>";
  int32_t count = -1, value = -1;
  ASSERT_EQ(driver_->SetConsumeStrategy(text.c_str(), &count, &value), 0);
  EXPECT_EQ(count, 2);
  ReadResult r = Read(*driver_.get());
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.text, text);
  EXPECT_EQ(r.count, 2);

  // Edit replaces the stored rule for code 5 as a whole: its times, day count and amount are gone
  // afterwards. Start counts from 0, so start 1 with amount 1 reads just this second rule.
  ASSERT_EQ(driver_->SetConsumeStrategy("<edit><customcode 5><userange 3><roundto 1>", &count, &value), 0);
  r = Read(*driver_.get(), 0, 1, 1);
  EXPECT_EQ(r.text, "<CustomCode 5><UseRange 3><Roundto 1><Finish>");
  ASSERT_EQ(driver_->SetConsumeStrategy("<deleteall>", &count, &value), 0);
  EXPECT_EQ(count, 0);
}

std::string Translate(IQVProtocol& driver, const std::string& text, bool to_english) {
  // The text must fit in kText; the zero padding after it is its terminator.
  std::string in(kText, '\0');
  std::copy(text.begin(), text.end(), in.begin());
  std::string out(kText, 'x');
  EXPECT_EQ(driver.ChangeStrategyCHSorEn(in.c_str(), out.data(), to_english ? 1 : 0), 0);
  return out.c_str();
}

TEST_F(Rules, KeywordsTranslateBothWaysOnGbkText) {
  const std::string english =
      "<Edit><CustomCode 3><UseRange 1><Discount 90><DiscountRate 5><MinAmount  1><MinLimit  2>"
      "<BeginTime 0730><EndTime 0900><Finish>";
  const std::string chinese = platform::Utf8ToGbk(
      "<修改><客户代码 3><使用范围 1><折扣 90><优惠金额 5><最低消费  1><最低消费限度  2>"
      "<开始时间 0730><结束时间 0900><结束>");
  EXPECT_EQ(Translate(*driver_.get(), english, false), chinese);
  EXPECT_EQ(Translate(*driver_.get(), chinese, true), english);
  EXPECT_EQ(Translate(*driver_.get(), "<customcode 1><ADD>", false), platform::Utf8ToGbk("<客户代码 1><增加>"));

  // 0x81 0x41 is one character whose trail byte reads as 'A': "Add" must not be found across it,
  // nor "结束" (BD E1 CA F8) in the bytes 81 BD | E1 CA | F8 A1, which hold it off the boundaries.
  const std::string trail_a = std::string("<CustomCode 1>\x81\x41") + "dd";
  // The literals stay split because 'd' is a hex digit and would be taken into the \x41 escape.
  EXPECT_EQ(Translate(*driver_.get(), trail_a, false), platform::Utf8ToGbk("<客户代码 1>") + "\x81\x41" + "dd");
  const std::string shifted = "\x81\xBD\xE1\xCA\xF8\xA1";
  EXPECT_EQ(Translate(*driver_.get(), shifted, true), shifted);
  // Both traps follow a real keyword here, so the text has to change and still come back byte for
  // byte.
  const std::string round = platform::Utf8ToGbk("<客户代码 1>") + shifted + "\x81\x41" + "DD";
  EXPECT_EQ(Translate(*driver_.get(), Translate(*driver_.get(), round, true), false), round);

  // A text that fills the whole buffer is read only up to it.
  std::string full(kText, 'A');
  std::string out(kText, 'x');
  EXPECT_EQ(driver_->ChangeStrategyCHSorEn(full.data(), out.data(), 1), 0);
  // The last 'A' gives way to the terminator.
  EXPECT_EQ(std::string(out.c_str()).size(), kText - 1);
}

}  // namespace
}  // namespace qv::testing
