// Three simulated old-protocol clocks on one pseudo-terminal: the host side writes raw command
// bytes and reads what the line answers. Every exchange ends with "CALW", whose known reply
// marks the end, so a silent command needs no waiting: its reply would stand before it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/verify.h"
#include "platform/fd.h"
#include "platform/io_wait.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"

namespace qv::sim::ascii {
namespace {

// Commands and text replies share one framing, so the reply builder also makes the commands, with
// or without check bytes.
Bytes Cmd(const std::string& text, bool check) { return TextReply(text, check); }

const Bytes kAck{kAcknowledge};

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Record i is filled with the value first + i: Records(2, 21, 1) gives 21 bytes of 1 and 21 bytes
// of 2, so a swapped order shows.
std::vector<Bytes> Records(size_t count, size_t size, uint8_t first = 0) {
  std::vector<Bytes> r;
  for (size_t i = 0; i < count; ++i) r.emplace_back(size, static_cast<uint8_t>(first + i));
  return r;
}

// The declaration order matters: the carrier refers to the line and the line to the clocks, so
// they are built in that order and taken down in reverse, the host's end first.
struct Line {
  OldClock one{"Quorvanex008C1.20"};
  OldClock two{"QV,K56C,Ver 1.30"};
  OldClock three{"QV,K20C,Ver 2.10,1"};
  MultiDropLine line;
  PtyCarrier carrier{line};
  platform::UniqueFd host;

  Line() {
    // Address 300 is 0x012C and needs the four-digit form of the call; 1 and 2 fit in two digits.
    line.Attach(1, one);
    line.Attach(2, two);
    line.Attach(300, three);
    // host stays invalid when the carrier does not start or the terminal does not open, which the
    // tests assert before use. O_NOCTTY keeps the terminal from becoming the process's controlling
    // one.
    if (carrier.Start()) host.reset(platform::AdoptFd(::open(carrier.slave_path().c_str(), O_RDWR | O_NOCTTY)));
  }

  // Writes the pieces at once, then "CALW"; returns what came back before the CALW reply.
  Bytes Exchange(std::vector<Bytes> pieces, bool check) {
    // The reply to "CALW" lists the attached addresses, so attaching another clock in Line means
    // extending this text.
    const Bytes end = TextReply("#01!#02!#012C", check);
    pieces.push_back(Cmd("CALW", check));
    const Bytes out = Join(pieces);
    EXPECT_EQ(::write(host.get(), out.data(), out.size()), static_cast<ssize_t>(out.size()));
    Bytes in;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // A reply can arrive in pieces, so reading goes on until the tail matches. The size is tested
    // first, because std::equal would run past a shorter buffer.
    while (in.size() < end.size() || !std::equal(end.rbegin(), end.rend(), in.rbegin())) {
      if (platform::WaitReadable(host.get(), platform::MillisecondsLeft(deadline)) != platform::WaitResult::kReady) {
        ADD_FAILURE() << "no CALW reply after " << in.size() << " bytes";
        return in;
      }
      uint8_t buf[512];
      const ssize_t n = ::read(host.get(), buf, sizeof buf);
      if (n <= 0) return in;
      in.insert(in.end(), buf, buf + n);
    }
    in.resize(in.size() - end.size());
    return in;
  }

  Bytes Texts(const std::vector<std::string>& commands, bool check) {
    std::vector<Bytes> pieces;
    for (const auto& c : commands) pieces.push_back(Cmd(c, check));
    return Exchange(pieces, check);
  }
};

Bytes Replies(const std::vector<std::string>& texts, bool check) {
  std::vector<Bytes> parts;
  for (const auto& t : texts) parts.push_back(TextReply(t, check));
  return Join(parts);
}

TEST(MultiDropLine, OnlyTheCalledClockAnswers) {
  struct Case {
    const char* name;
    std::vector<std::string> commands;
    std::vector<std::string> replies;
  };
  // An address has two or four hex digits; with one, five or none, or with other letters, the text
  // is not taken as a call and gets no reply. A call to an absent address is silent too but drops
  // the selection, so the "CK" after it stays unanswered.
  const Case cases[] = {
      {"first", {"CALL01", "CK"}, {"#OK", "Quorvanex008C1.20"}},
      {"second", {"CALL02", "CK"}, {"#OK", "QV,K56C,Ver 1.30"}},
      {"four digits", {"CALL012C", "CK"}, {"#OK", "QV,K20C,Ver 2.10,1"}},
      {"lower-case hex", {"CALL012c", "CK"}, {"#OK", "QV,K20C,Ver 2.10,1"}},
      {"small address in four digits", {"CALL0002", "CK"}, {"#OK", "QV,K56C,Ver 1.30"}},
      {"call moves the selection", {"CALL01", "CALL02", "CK"}, {"#OK", "#OK", "QV,K56C,Ver 1.30"}},
      {"absent address", {"CALL03", "CK", "END"}, {}},
      {"absent address drops the selection", {"CALL01", "CALL03", "CK"}, {"#OK"}},
      {"end drops the selection", {"CALL01", "END", "CK", "END"}, {"#OK", "#OK"}},
      {"nothing called", {"CK", "CH5", "CA2"}, {}},
      {"not a call", {"CALL1", "CALL00001", "CALLXY", "CALL", "CK"}, {}},
      {"unknown command of the called clock", {"CALL02", "QZZ", "CK"}, {"#OK", "QV,K56C,Ver 1.30"}},
  };
  for (const bool check : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (check ? " with check bytes" : " without"));
      // A new line for each case, as the selection would otherwise carry over.
      Line l;
      ASSERT_TRUE(l.host.valid());
      EXPECT_EQ(l.Texts(c.commands, check), Replies(c.replies, check));
    }
  }
}

TEST(MultiDropLine, CommandsAreRecordedPerClockAndForTheLine) {
  Line l;
  ASSERT_TRUE(l.host.valid());
  // The "CK" after "END" reaches no clock but is still logged for the line, as is the closing
  // "CALW" that Exchange adds.
  l.Texts({"CALL012C", "CK", "END", "CK", "CALL02", "CD"}, true);
  auto texts = [](const std::vector<Command>& cs) {
    std::vector<std::string> t;
    for (const auto& c : cs) t.push_back(c.text);
    return t;
  };
  EXPECT_TRUE(l.one.commands().empty());
  EXPECT_EQ(texts(l.two.commands()), (std::vector<std::string>{"CALL02", "CD"}));
  EXPECT_EQ(texts(l.three.commands()), (std::vector<std::string>{"CALL012C", "CK", "END"}));
  EXPECT_TRUE(l.three.commands()[1].had_check);
  EXPECT_EQ(texts(l.line.commands()), (std::vector<std::string>{"CALL012C", "CK", "END", "CK", "CALL02", "CD", "CALW"}));
  EXPECT_EQ(l.line.selected(), 2);
}

TEST(MultiDropLine, CallWithoutAddressListsEveryClock) {
  Line l;
  ASSERT_TRUE(l.host.valid());
  // The exchange's own closing "CALW" is checked by Exchange; a lone one answers the list only.
  EXPECT_TRUE(l.Texts({}, true).empty());
  l.line.SetCheckMode(CheckMode::kNever);
  EXPECT_TRUE(l.Texts({}, false).empty());
  EXPECT_EQ(MultiDropLine::AddressText(300), "012C");
  EXPECT_EQ(MultiDropLine::AddressText(0xAB), "AB");
}

TEST(MultiDropLine, FaultsSpoilTheNextReplyOnly) {
  Line l;
  ASSERT_TRUE(l.host.valid());
  // The fault is spent on the "#OK". The CALW reply has to come back intact, or Exchange would not
  // find its end.
  l.carrier.Arm(Fault::kBadCheck);
  Bytes spoiled = TextReply("#OK", true);
  spoiled.back() ^= 0xFF;
  EXPECT_EQ(l.Texts({"CALL01"}, true), spoiled);
  // A silenced call still selects the clock.
  l.carrier.Arm(Fault::kSilence);
  EXPECT_EQ(l.Texts({"CALL02", "CK"}, true), Replies({"QV,K56C,Ver 1.30"}, true));
}

TEST(OldClock, AnswersItsSettingsAndTestHandlers) {
  struct Case {
    std::vector<std::string> commands;
    std::vector<std::string> replies;
  };
  // "CIC" and "CIR" take two hex digits, so "CIC6", "CIC0x" and "CIRzz" are errors. "CKQV 2.00" is
  // acknowledged, yet "CK" still answers the old version text.
  const Case cases[] = {
      {{"CALL02", "CH5"}, {"#OK", "1A2B"}},
      {{"CALL01", "CH5"}, {"#OK", "NSPT"}},
      {{"CALL01", "CIC06", "CIC6", "CIC0x"}, {"#OK", "#OK", "ERROR", "ERROR"}},
      {{"CALL01", "CIR0b", "CIRzz"}, {"#OK", "#OK", "ERROR"}},
      {{"CALL01", "CKQV 2.00", "CK"}, {"#OK", "#OK", "Quorvanex008C1.20"}},
      {{"CALL01", "CI01", "CI02"}, {"#OK", "123", "NSPT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands[1]);
    Line l;
    ASSERT_TRUE(l.host.valid());
    l.two.SetClientCode(0x1A2B);
    l.one.Handle("CI01", [](const Command&, Device&) { return std::optional<std::string>("123"); });
    EXPECT_EQ(l.Texts(c.commands, true), Replies(c.replies, true));
  }
  Line l;
  ASSERT_TRUE(l.host.valid());
  l.Texts({"CALL01", "CIC06", "CIR0b"}, true);
  EXPECT_EQ(l.one.baud_code(), 6);
  EXPECT_EQ(l.one.card_timeout_code(), 0x0B);
  EXPECT_FALSE(l.two.baud_code());
}

TEST(OldClock, RecordBlocksAdvanceOnlyWhenAcknowledged) {
  Line l;
  ASSERT_TRUE(l.host.valid());
  std::vector<Bytes> records;
  for (uint8_t i = 0; i < 20; ++i) {
    l.one.AddRecord(Bytes{i, 0xA5, 0x5A});  // filled up to 16 bytes with zeros
    records.push_back(Bytes{i, 0xA5, 0x5A});
    records.back().resize(16, 0);
  }
  // A block holds up to 16 of these records, so 20 give one of 16 and one of 4.
  const std::vector<Bytes> first(records.begin(), records.begin() + 16), rest(records.begin() + 16, records.end());
  const bool check = true;
  const Bytes called = TextReply("#OK", check);
  // "CA3" repeats the last block, which is empty before the first "CA2". Without an acknowledge,
  // the second "CA2" sends the same 16 records again and none count as delivered.
  EXPECT_EQ(l.Exchange({Cmd("CALL01", check), Cmd("CA3", check), Cmd("CA2", check), Cmd("CA2", check)}, check),
            Join({called, Device::Block({}, check), Device::Block(first, check), Device::Block(first, check)}));
  EXPECT_EQ(l.one.delivered(), 0u);
  // The closing "CALW" of the exchange before left clock 1 selected, so no new call is needed. The
  // acknowledge has no reply of its own; it moves the memory on by 16, and the 4 records left come
  // next.
  EXPECT_EQ(l.Exchange({kAck, Cmd("CA2", check), Cmd("CA3", check)}, check),
            Join({Device::Block(rest, check), Device::Block(rest, check)}));
  // Empty memory left: count 0 and sum 0; "CA3" still repeats the last block with records.
  EXPECT_EQ(l.Exchange({kAck, Cmd("CA2", check), Cmd("CA3", check)}, check),
            Join({Bytes{0, 0}, Device::Block(rest, check)}));
  EXPECT_EQ(l.one.delivered(), 20u);
  EXPECT_EQ(l.one.acknowledges().size(), 2u);
  EXPECT_TRUE(l.two.acknowledges().empty());
}

TEST(OldClock, BlockSizeFollowsTheRecordFormatAndTheCommandsCheckByte) {
  Line l;
  ASSERT_TRUE(l.host.valid());
  // The size in bytes is half the format number: 42 gives 21.
  EXPECT_EQ(OldClock::RecordSize(42), 21u);
  EXPECT_EQ(OldClock::RecordSize(64), 32u);
  EXPECT_EQ(OldClock::RecordSize(128), 64u);
  l.two.SetRecordFormat(42);
  const auto records = Records(2, 21, 1);
  for (const auto& r : records) l.two.AddRecord(r);
  // Without check bytes an empty block is the count alone, a single 0, where the checked form adds
  // a sum.
  EXPECT_EQ(l.Texts({"CALL02", "CA2", "CALL012C", "CA2"}, false),
            Join({TextReply("#OK", false), Device::Block(records, false), TextReply("#OK", false), Bytes{0}}));
  // An acknowledge with no clock called reaches none.
  EXPECT_EQ(l.Exchange({Cmd("END", false), kAck}, false), TextReply("#OK", false));
  EXPECT_EQ(l.line.stray_acknowledges(), 1u);
  // The stray acknowledge must not confirm the block that clock 2 sent before "END".
  EXPECT_EQ(l.two.delivered(), 0u);
}

}  // namespace
}  // namespace qv::sim::ascii
